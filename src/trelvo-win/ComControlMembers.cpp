// The slots of `_Trelvoctl`: each calls the control's member of the same
// name on the shown control; an error the control raises comes back as its
// result code with the thread's error object set.
#include "trelvo-win/ComControl.h"

#include "trelvo-win/ComVariant.h"
#include "trelvo/control/Trelvoctl.h"

namespace trelvo::win {

namespace {

// Every by-reference parameter must name a variable.
template <typename... T>
bool given(T*... p)
{
    // The fold stops at the first null pointer, so given(x, y) with a null y is false. The slots
    // below run it before they build the call, because their lambdas dereference the pointers with
    // no further test.
    return (... && (p != nullptr));
}

// The cast changes the type and does not normalise the value: -1 comes out as -1, which is
// VARIANT_TRUE, and 0 as VARIANT_FALSE. Code that needs exactly one of these two values must get
// it from the control.
VARIANT_BOOL flag(Flag16 v)
{
    return static_cast<VARIANT_BOOL>(v);
}

} // namespace

// Two kinds of null meet here. A null pointer to the variable is refused with E_POINTER before the
// control is touched, while a variable that holds a null BSTR is valid and reaches the control as
// empty text through fromBstr.
HRESULT ComControl::SaveFigure(BSTR* filename)
{
    if (!given(filename))
        return E_POINTER;
    return member([&] { control().SaveFigure(fromBstr(*filename)); });
}

HRESULT ComControl::LoadFigure(BSTR* filename, VARIANT_BOOL* changeXYZranges)
{
    // The second parameter is optional: a caller that leaves it out passes null.
    if (!given(filename))
        return E_POINTER;
    // A missing flag becomes kFalse, and a given one is passed with the value its variable holds.
    // The null test has to stay beside the dereference, since given() above covers the file name
    // alone.
    return member([&] { control().LoadFigure(fromBstr(*filename), changeXYZranges ? *changeXYZranges : kFalse); });
}

HRESULT ComControl::SaveImage(BSTR* filename)
{
    if (!given(filename))
        return E_POINTER;
    // The conversion runs inside the lambda, so an exception from fromBstr takes the same way out
    // through member as one from the control.
    return member([&] { control().SaveImage(fromBstr(*filename)); });
}

HRESULT ComControl::PrintImage()
{
    return member([&] { control().PrintImage(); });
}

// The lambda is what reaches the control, so nothing is asked of it until getter runs the lambda.
// The handle travels as a LONG, which has 32 bits in a 64-bit process too, so a client there must
// widen it back to a handle type.
HRESULT ComControl::get_hwnd(LONG* result)
{
    return getter(result, [&] { return control().hwnd(); });
}

HRESULT ComControl::get_hDC(LONG* result)
{
    return getter(result, [&] { return control().hDC(); });
}

HRESULT ComControl::get_Xmin(double* result)
{
    return getter(result, [&] { return control().Xmin(); });
}

// Property values arrive by value, so there is no pointer to test. No range is checked here
// either: how the new limit relates to Xmax is left to setXmin, and the same holds for the other
// five limits.
HRESULT ComControl::put_Xmin(double New_Xmin)
{
    return member([&] { control().setXmin(New_Xmin); });
}

HRESULT ComControl::get_Xmax(double* result)
{
    return getter(result, [&] { return control().Xmax(); });
}

HRESULT ComControl::put_Xmax(double New_Xmax)
{
    // Each limit is set by its own call, so a client that moves a whole range passes through a
    // state with one new and one old limit. Going from 0..1 to 5..6 by Xmin first gives 5..1 in
    // between, if the control accepts it.
    return member([&] { control().setXmax(New_Xmax); });
}

HRESULT ComControl::get_Ymin(double* result)
{
    return getter(result, [&] { return control().Ymin(); });
}

HRESULT ComControl::put_Ymin(double New_Ymin)
{
    return member([&] { control().setYmin(New_Ymin); });
}

HRESULT ComControl::get_Ymax(double* result)
{
    return getter(result, [&] { return control().Ymax(); });
}

HRESULT ComControl::put_Ymax(double New_Ymax)
{
    return member([&] { control().setYmax(New_Ymax); });
}

HRESULT ComControl::get_Zmin(double* result)
{
    return getter(result, [&] { return control().Zmin(); });
}

HRESULT ComControl::put_Zmin(double New_Zmin)
{
    return member([&] { control().setZmin(New_Zmin); });
}

HRESULT ComControl::get_Zmax(double* result)
{
    return getter(result, [&] { return control().Zmax(); });
}

HRESULT ComControl::put_Zmax(double New_Zmax)
{
    return member([&] { control().setZmax(New_Zmax); });
}

HRESULT ComControl::draw3Dsystem()
{
    return member([&] { control().draw3Dsystem(); });
}

// One null among the three is enough for E_POINTER, and the control is then not called at all, so
// a bad argument list has no partial effect.
HRESULT ComControl::vector(double* a1, double* a2, double* a3)
{
    if (!given(a1, a2, a3))
        return E_POINTER;
    return member([&] { control().vector(*a1, *a2, *a3); });
}

HRESULT ComControl::showVector(double* x, double* y)
{
    if (!given(x, y))
        return E_POINTER;
    return member([&] { control().showVector(*x, *y); });
}

// The angle is passed on in the unit the caller gave, with no conversion or wrapping to a single
// turn here: 370 reaches the control as 370.
HRESULT ComControl::rotateByZaxe(double* angleDegrees)
{
    if (!given(angleDegrees))
        return E_POINTER;
    return member([&] { control().rotateByZaxe(*angleDegrees); });
}

HRESULT ComControl::Zoom(double* mult)
{
    if (!given(mult))
        return E_POINTER;
    // The factor is not checked here, so zero and negative values reach the control as they are.
    return member([&] { control().Zoom(*mult); });
}

HRESULT ComControl::Show3D(VARIANT_BOOL* withoutTrails)
{
    // This flag is required, unlike the second parameter of LoadFigure: null is an error here and
    // does not stand for false.
    if (!given(withoutTrails))
        return E_POINTER;
    return member([&] { control().Show3D(*withoutTrails); });
}

HRESULT ComControl::rotateByXaxe(double* angleDegrees)
{
    if (!given(angleDegrees))
        return E_POINTER;
    return member([&] { control().rotateByXaxe(*angleDegrees); });
}

HRESULT ComControl::rotateByYaxe(double* angleDegrees)
{
    if (!given(angleDegrees))
        return E_POINTER;
    return member([&] { control().rotateByYaxe(*angleDegrees); });
}

HRESULT ComControl::get_show3DplaneXY(VARIANT_BOOL* result)
{
    // The conversion by flag happens inside the lambda, so getter receives a value that already
    // has the type result points to.
    return getter(result, [&] { return flag(control().show3DplaneXY()); });
}

HRESULT ComControl::put_show3DplaneXY(VARIANT_BOOL New_show3DplaneXY)
{
    // The VARIANT_BOOL goes to the setter unchanged, so a client that passes 1 instead of
    // VARIANT_TRUE hands the control a 1.
    return member([&] { control().setShow3DplaneXY(New_show3DplaneXY); });
}

HRESULT ComControl::get_angle1(double* result)
{
    return getter(result, [&] { return control().angle1(); });
}

HRESULT ComControl::put_angle1(double New_angle1)
{
    return member([&] { control().setAngle1(New_angle1); });
}

HRESULT ComControl::get_angle2(double* result)
{
    return getter(result, [&] { return control().angle2(); });
}

HRESULT ComControl::put_angle2(double New_angle2)
{
    return member([&] { control().setAngle2(New_angle2); });
}

// The return value of the control's method becomes the last, by-reference parameter, and the
// HRESULT tells only whether the call itself went through. A client must read both: S_OK may come
// with a false result.
HRESULT ComControl::AddPoint3D(double* x1, double* y1, double* z1, short* width, LONG* color, VARIANT_BOOL* result)
{
    if (!given(x1, y1, z1, width, color, result))
        return E_POINTER;
    // The assignment runs after the control returns. If the control throws, *result keeps what the
    // caller had in it, so it means nothing after a failed call.
    return member([&] { *result = flag(control().AddPoint3D(*x1, *y1, *z1, *width, *color)); });
}

HRESULT ComControl::RemovePoint3D(double* x1, double* y1, double* z1, VARIANT_BOOL* updateGraphArea,
                                  VARIANT_BOOL* result)
{
    // result is tested along with the inputs because the lambda writes through it. Found null only
    // after the call, it would leave a point removed and the caller told of an error.
    if (!given(x1, y1, z1, updateGraphArea, result))
        return E_POINTER;
    return member([&] { *result = flag(control().RemovePoint3D(*x1, *y1, *z1, *updateGraphArea)); });
}

HRESULT ComControl::AddLine3D(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2, short* width,
                              LONG* color, VARIANT_BOOL* result)
{
    if (!given(x1, y1, z1, x2, y2, z2, width, color, result))
        return E_POINTER;
    // The order of the arguments is start point, end point, width, colour. Six of them are doubles
    // in a row, so a swapped pair would still compile.
    return member([&] { *result = flag(control().AddLine3D(*x1, *y1, *z1, *x2, *y2, *z2, *width, *color)); });
}

// The indexes are shorts, so a client can name no index above 32767 through this slot. They are
// passed on without a range check, which leaves an unknown index for the control to judge.
HRESULT ComControl::AddLine3DbyPoints(short* PointIndex1, short* PointIndex2, short* width, LONG* color,
                                      VARIANT_BOOL* result)
{
    if (!given(PointIndex1, PointIndex2, width, color, result))
        return E_POINTER;
    return member([&] { *result = flag(control().AddLine3DbyPoints(*PointIndex1, *PointIndex2, *width, *color)); });
}

HRESULT ComControl::RemoveLine3D(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2,
                                 VARIANT_BOOL* updateGraphArea, VARIANT_BOOL* result)
{
    if (!given(x1, y1, z1, x2, y2, z2, updateGraphArea, result))
        return E_POINTER;
    // As in AddLine3D, the answer is stored only when the control returns normally, and
    // updateGraphArea must be given even when the client wants no update.
    return member(
        [&] { *result = flag(control().RemoveLine3D(*x1, *y1, *z1, *x2, *y2, *z2, *updateGraphArea)); });
}

HRESULT ComControl::get_drawXYZproportional2Ranges(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().drawXYZproportional2Ranges()); });
}

HRESULT ComControl::put_drawXYZproportional2Ranges(VARIANT_BOOL New_drawXYZproportional2Ranges)
{
    // The setter is called even when the new value equals the current one, so any shortcut for an
    // unchanged value has to be in the control.
    return member([&] { control().setDrawXYZproportional2Ranges(New_drawXYZproportional2Ranges); });
}

HRESULT ComControl::get_show3Dboundaries(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().show3Dboundaries()); });
}

HRESULT ComControl::put_show3Dboundaries(VARIANT_BOOL New_show3Dboundaries)
{
    return member([&] { control().setShow3Dboundaries(New_show3Dboundaries); });
}

HRESULT ComControl::get_show3Daxes(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().show3Daxes()); });
}

HRESULT ComControl::put_show3Daxes(VARIANT_BOOL New_show3Daxes)
{
    return member([&] { control().setShow3Daxes(New_show3Daxes); });
}

HRESULT ComControl::ClearAll3Dsegments()
{
    // With no parameters there is nothing to test, but the call still goes through member, because
    // an exception must not cross a COM interface into the client.
    return member([&] { control().ClearAll3Dsegments(); });
}

HRESULT ComControl::ClearAll3D()
{
    return member([&] { control().ClearAll3D(); });
}

HRESULT ComControl::get_isPerspective(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().isPerspective()); });
}

HRESULT ComControl::put_isPerspective(VARIANT_BOOL New_isPerspective)
{
    return member([&] { control().setIsPerspective(New_isPerspective); });
}

HRESULT ComControl::get_LineColor(LONG* result)
{
    // The colour passes as a plain LONG in both directions, with no translation here, so what the
    // getter gives can be handed back to the setter as it is.
    return getter(result, [&] { return control().LineColor(); });
}

HRESULT ComControl::put_LineColor(LONG New_LineColor)
{
    return member([&] { control().setLineColor(New_LineColor); });
}

HRESULT ComControl::get_BackColor(LONG* result)
{
    return getter(result, [&] { return control().BackColor(); });
}

HRESULT ComControl::put_BackColor(LONG New_BackColor)
{
    return member([&] { control().setBackColor(New_BackColor); });
}

// This getter goes through member and tests result itself, because the text needs an allocation
// that can fail after the control has answered. On success the caller owns the new string and
// frees it with SysFreeString.
HRESULT ComControl::get_PictureFileName(BSTR* result)
{
    if (!result)
        return E_POINTER;
    return member([&] {
        BSTR name = toBstr(control().PictureFileName());
        // Empty text gives a non-null BSTR of length zero, so null here means failure and not an
        // empty name. Throwing inside the lambda lets member turn it into a result code, and
        // *result is not written.
        if (!name)
            throw std::bad_alloc();
        *result = name;
    });
}

// The string stays the caller's: fromBstr makes a copy of its text and frees nothing. A null BSTR
// is a valid way to pass an empty name.
HRESULT ComControl::put_PictureFileName(BSTR New_PictureFileName)
{
    return member([&] { control().setPictureFileName(fromBstr(New_PictureFileName)); });
}

HRESULT ComControl::get_distanceP(double* result)
{
    return getter(result, [&] { return control().distanceP(); });
}

HRESULT ComControl::put_distanceP(double New_distanceP)
{
    return member([&] { control().setDistanceP(New_distanceP); });
}

HRESULT ComControl::get_distanceO(double* result)
{
    return getter(result, [&] { return control().distanceO(); });
}

HRESULT ComControl::put_distanceO(double New_distanceO)
{
    return member([&] { control().setDistanceO(New_distanceO); });
}

HRESULT ComControl::get_BorderStyle(short* result)
{
    // The style is a short from the control to the client, so it needs no conversion, unlike the
    // Boolean properties, which pass through flag.
    return getter(result, [&] { return control().BorderStyle(); });
}

HRESULT ComControl::put_BorderStyle(short New_BorderStyle)
{
    return member([&] { control().setBorderStyle(New_BorderStyle); });
}

HRESULT ComControl::get_show3DaxesNames(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().show3DaxesNames()); });
}

HRESULT ComControl::put_show3DaxesNames(VARIANT_BOOL New_show3DaxesNames)
{
    return member([&] { control().setShow3DaxesNames(New_show3DaxesNames); });
}

HRESULT ComControl::get_SelectLineByMouse(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().SelectLineByMouse()); });
}

HRESULT ComControl::put_SelectLineByMouse(VARIANT_BOOL New_SelectLineByMouse)
{
    // This sets line selection alone. Whether it may be on together with SelectPointByMouse is not
    // decided in these slots.
    return member([&] { control().setSelectLineByMouse(New_SelectLineByMouse); });
}

HRESULT ComControl::get_SelectPointByMouse(VARIANT_BOOL* result)
{
    return getter(result, [&] { return flag(control().SelectPointByMouse()); });
}

HRESULT ComControl::put_SelectPointByMouse(VARIANT_BOOL New_SelectPointByMouse)
{
    return member([&] { control().setSelectPointByMouse(New_SelectPointByMouse); });
}

} // namespace trelvo::win
