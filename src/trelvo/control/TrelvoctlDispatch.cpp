/*
 * Makes the control's members callable by name with Variant arguments. bindingsOf builds a table
 * that pairs a name and a kind (method, property get or property put) with a closure, and the
 * constructor hands that table to the Dispatch base together with trelvoctlInterface(). A call
 * runs one closure, which reads its arguments by position, calls the control and wraps the result
 * in a Variant. The closures hold a reference to the control and no state of their own, so the
 * control must outlive the dispatch object.
 */
#include "trelvo/control/TrelvoctlDispatch.h"

#include "trelvo/control/Trelvoctl.h"

namespace trelvo {

namespace {

using Args = std::span<Variant>;
using Kind = MemberKind;

// Flag results go through Bool16, so the Variant is built from that type and not straight from the
// Flag16. Plain 16-bit numbers such as BorderStyle skip this step.
Variant flag(Flag16 value)
{
    return Bool16{value};
}

// The arguments arrive converted to the parameters' types, so these reads cannot fail.
double dbl(const Variant& v) { return v.toDouble(); }
std::int16_t i16(const Variant& v) { return v.toInt16(); }
std::int32_t i32(const Variant& v) { return v.toInt32(); }
Flag16 f16(const Variant& v) { return v.toFlag16(); }

// The closures outlive this call. Capturing c by reference is still sound because c is itself a
// reference: they refer to the caller's control, not to anything local here.
std::vector<Dispatch::Binding> bindingsOf(Trelvoctl& c)
{
    std::vector<Dispatch::Binding> b;
    // The three helpers differ only in the kind they record. They capture b by reference and so
    // must not leave this function, unlike the closures they store.
    auto method = [&](std::string_view name, Dispatch::Function f) { b.push_back({name, Kind::Method, std::move(f)}); };
    auto get = [&](std::string_view name, Dispatch::Function f) { b.push_back({name, Kind::PropertyGet, std::move(f)}); };
    auto put = [&](std::string_view name, Dispatch::Function f) { b.push_back({name, Kind::PropertyPut, std::move(f)}); };

    // A member without a result still has to return a Variant, so such closures end with an empty
    // one.
    method("SaveFigure", [&c](Args a) { c.SaveFigure(a[0].toString()); return Variant(); });
    // The caller gets an empty Variant whether or not the load succeeded: LoadFigure drops the
    // text that loadFigureReport returns and throws nothing for a failed load. SaveFigure above
    // does let its errors out.
    method("LoadFigure", [&c](Args a) { c.LoadFigure(a[0].toString(), f16(a[1])); return Variant(); });
    method("SaveImage", [&c](Args a) { c.SaveImage(a[0].toString()); return Variant(); });
    method("PrintImage", [&c](Args) { c.PrintImage(); return Variant(); });
    get("hwnd", [&c](Args) { return Variant(c.hwnd()); });
    get("hDC", [&c](Args) { return Variant(c.hDC()); });

    get("Xmin", [&c](Args) { return Variant(c.Xmin()); });
    // A readable and writable property has two entries under one name, told apart by their kind.
    // The put receives the new value as a[0].
    put("Xmin", [&c](Args a) { c.setXmin(dbl(a[0])); return Variant(); });
    get("Xmax", [&c](Args) { return Variant(c.Xmax()); });
    put("Xmax", [&c](Args a) { c.setXmax(dbl(a[0])); return Variant(); });
    get("Ymin", [&c](Args) { return Variant(c.Ymin()); });
    put("Ymin", [&c](Args a) { c.setYmin(dbl(a[0])); return Variant(); });
    get("Ymax", [&c](Args) { return Variant(c.Ymax()); });
    put("Ymax", [&c](Args a) { c.setYmax(dbl(a[0])); return Variant(); });
    get("Zmin", [&c](Args) { return Variant(c.Zmin()); });
    put("Zmin", [&c](Args a) { c.setZmin(dbl(a[0])); return Variant(); });
    get("Zmax", [&c](Args) { return Variant(c.Zmax()); });
    put("Zmax", [&c](Args a) { c.setZmax(dbl(a[0])); return Variant(); });

    method("draw3Dsystem", [&c](Args) { c.draw3Dsystem(); return Variant(); });
    method("vector", [&c](Args a) { c.vector(dbl(a[0]), dbl(a[1]), dbl(a[2])); return Variant(); });
    method("showVector", [&c](Args a) { c.showVector(dbl(a[0]), dbl(a[1])); return Variant(); });
    method("rotateByZaxe", [&c](Args a) { c.rotateByZaxe(dbl(a[0])); return Variant(); });
    method("Zoom", [&c](Args a) { c.Zoom(dbl(a[0])); return Variant(); });
    method("Show3D", [&c](Args a) { c.Show3D(f16(a[0])); return Variant(); });
    method("rotateByXaxe", [&c](Args a) { c.rotateByXaxe(dbl(a[0])); return Variant(); });
    method("rotateByYaxe", [&c](Args a) { c.rotateByYaxe(dbl(a[0])); return Variant(); });

    get("show3DplaneXY", [&c](Args) { return flag(c.show3DplaneXY()); });
    put("show3DplaneXY", [&c](Args a) { c.setShow3DplaneXY(f16(a[0])); return Variant(); });
    get("angle1", [&c](Args) { return Variant(c.angle1()); });
    put("angle1", [&c](Args a) { c.setAngle1(dbl(a[0])); return Variant(); });
    get("angle2", [&c](Args) { return Variant(c.angle2()); });
    put("angle2", [&c](Args a) { c.setAngle2(dbl(a[0])); return Variant(); });

    // Position decides meaning: a[0] to a[2] are the coordinates, a[3] the 16-bit width, a[4] the
    // 32-bit colour. The flag returned is False when the point was not stored.
    method("AddPoint3D", [&c](Args a) {
        return flag(c.AddPoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), i16(a[3]), i32(a[4])));
    });
    // The last argument is the updateGraphArea flag, read with f16, where the matching add takes a
    // width and a colour.
    method("RemovePoint3D",
           [&c](Args a) { return flag(c.RemovePoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), f16(a[3]))); });
    // Two ends of three coordinates each fill a[0] to a[5], so the width comes at a[6] and the
    // colour at a[7].
    method("AddLine3D", [&c](Args a) {
        return flag(c.AddLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]), i16(a[6]),
                                i32(a[7])));
    });
    // The first two arguments are point numbers, which count from 1. Arguments 1, 2, 3, 0 ask for
    // a segment from point 1 to point 2 with width 3 and colour 0.
    method("AddLine3DbyPoints",
           [&c](Args a) { return flag(c.AddLine3DbyPoints(i16(a[0]), i16(a[1]), i16(a[2]), i32(a[3]))); });
    // Here a[6] is the updateGraphArea flag, although the same position in AddLine3D holds the
    // width.
    method("RemoveLine3D", [&c](Args a) {
        return flag(
            c.RemoveLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]), f16(a[6])));
    });

    get("drawXYZproportional2Ranges", [&c](Args) { return flag(c.drawXYZproportional2Ranges()); });
    put("drawXYZproportional2Ranges", [&c](Args a) { c.setDrawXYZproportional2Ranges(f16(a[0])); return Variant(); });
    get("show3Dboundaries", [&c](Args) { return flag(c.show3Dboundaries()); });
    put("show3Dboundaries", [&c](Args a) { c.setShow3Dboundaries(f16(a[0])); return Variant(); });
    get("show3Daxes", [&c](Args) { return flag(c.show3Daxes()); });
    put("show3Daxes", [&c](Args a) { c.setShow3Daxes(f16(a[0])); return Variant(); });

    method("ClearAll3Dsegments", [&c](Args) { c.ClearAll3Dsegments(); return Variant(); });
    method("ClearAll3D", [&c](Args) { c.ClearAll3D(); return Variant(); });

    get("isPerspective", [&c](Args) { return flag(c.isPerspective()); });
    put("isPerspective", [&c](Args a) { c.setIsPerspective(f16(a[0])); return Variant(); });
    get("LineColor", [&c](Args) { return Variant(c.LineColor()); });
    // Colours travel as 32-bit integers in both directions, here and for BackColor.
    put("LineColor", [&c](Args a) { c.setLineColor(i32(a[0])); return Variant(); });
    get("BackColor", [&c](Args) { return Variant(c.BackColor()); });
    put("BackColor", [&c](Args a) { c.setBackColor(i32(a[0])); return Variant(); });
    get("PictureFileName", [&c](Args) { return Variant(c.PictureFileName()); });
    // This put does more than store a string: the setter also loads the picture, gives it to the
    // chart and redraws.
    put("PictureFileName", [&c](Args a) { c.setPictureFileName(a[0].toString()); return Variant(); });
    get("distanceP", [&c](Args) { return Variant(c.distanceP()); });
    put("distanceP", [&c](Args a) { c.setDistanceP(dbl(a[0])); return Variant(); });
    get("distanceO", [&c](Args) { return Variant(c.distanceO()); });
    put("distanceO", [&c](Args a) { c.setDistanceO(dbl(a[0])); return Variant(); });
    get("BorderStyle", [&c](Args) { return Variant(c.BorderStyle()); });
    put("BorderStyle", [&c](Args a) { c.setBorderStyle(i16(a[0])); return Variant(); });
    get("show3DaxesNames", [&c](Args) { return flag(c.show3DaxesNames()); });
    put("show3DaxesNames", [&c](Args a) { c.setShow3DaxesNames(f16(a[0])); return Variant(); });
    get("SelectLineByMouse", [&c](Args) { return flag(c.SelectLineByMouse()); });
    put("SelectLineByMouse", [&c](Args a) { c.setSelectLineByMouse(f16(a[0])); return Variant(); });
    get("SelectPointByMouse", [&c](Args) { return flag(c.SelectPointByMouse()); });
    put("SelectPointByMouse", [&c](Args a) { c.setSelectPointByMouse(f16(a[0])); return Variant(); });
    return b;
}

} // namespace

// The table is built once, here, for this one control; another control needs a dispatch object of
// its own.
TrelvoctlDispatch::TrelvoctlDispatch(Trelvoctl& control) : Dispatch(trelvoctlInterface(), bindingsOf(control)) {}

} // namespace trelvo
