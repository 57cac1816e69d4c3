/*
 * Holds the control's property getters and setters. The getters return stored values; the setters
 * store a value, bring the view or the chart up to date and then announce the property by name.
 * Most view values share setViewRange or setSwitch, which ignore a value equal to the stored one,
 * while the angles and distanceO spell out the same pattern because they also affect the
 * projection. Changes to the ranges, angles, distances and perspective are reported to the
 * listener as well.
 */
#include "trelvo/control/Trelvoctl.h"

#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

double Trelvoctl::Xmin() const { return d->m_settings.m_Xmin; }
double Trelvoctl::Xmax() const { return d->m_settings.m_Xmax; }
double Trelvoctl::Ymin() const { return d->m_settings.m_Ymin; }
double Trelvoctl::Ymax() const { return d->m_settings.m_Ymax; }
double Trelvoctl::Zmin() const { return d->m_settings.m_Zmin; }
double Trelvoctl::Zmax() const { return d->m_settings.m_Zmax; }
double Trelvoctl::angle1() const { return d->m_settings.m_angle1; }
double Trelvoctl::angle2() const { return d->m_settings.m_angle2; }
double Trelvoctl::distanceP() const { return d->m_settings.m_distanceP; }
double Trelvoctl::distanceO() const { return d->m_settings.m_distanceO; }
Flag16 Trelvoctl::isPerspective() const { return d->m_settings.m_isPerspective; }
Flag16 Trelvoctl::show3DplaneXY() const { return d->m_settings.m_show3DplaneXY; }
Flag16 Trelvoctl::show3Dboundaries() const { return d->m_settings.m_show3Dboundaries; }
Flag16 Trelvoctl::show3Daxes() const { return d->m_settings.m_show3Daxes; }
Flag16 Trelvoctl::show3DaxesNames() const { return d->m_settings.m_show3DaxesNames; }
Flag16 Trelvoctl::drawXYZproportional2Ranges() const { return d->m_settings.m_drawXYZproportional2Ranges; }
Flag16 Trelvoctl::SelectLineByMouse() const { return d->m_SelectLineByMouse; }
Flag16 Trelvoctl::SelectPointByMouse() const { return d->m_SelectPointByMouse; }
Color32 Trelvoctl::LineColor() const { return d->m_LineColor; }
// Returns the control's own copy, while setBackColor compares a new value with the colour the
// chart has.
Color32 Trelvoctl::BackColor() const { return d->m_BackColor; }
std::string Trelvoctl::PictureFileName() const { return d->m_PictureFileName; }
std::int16_t Trelvoctl::BorderStyle() const { return d->m_BorderStyle; }

// A set that stores ends with notifyChanged; the host's change notice for a
// view value follows it.
void TrelvoctlPrivate::setViewRange(double& field, double value, const char* name, unsigned values)
{
    // An equal value ends here, with no recalculation and no notice, so a caller may repeat a set
    // freely.
    if (value == field)
        return;
    field = value;
    // setRanges3D takes no arguments and works from the stored settings, so the field must be
    // assigned first. The notices come last, so whoever receives them finds the new range already
    // applied.
    setRanges3D();
    notify(name);
    viewChanged(values);
}

void TrelvoctlPrivate::setSwitch(Flag16& field, Flag16 value, const char* name, unsigned values)
{
    if (value == field)
        return;
    field = value;
    // A switch changes what is drawn, not the ranges, so a redraw replaces the recalculation done
    // in setViewRange.
    q.Show3D(kTrue);
    notify(name);
    // Zero, the default, marks a switch that is not reported as a view value; only
    // setIsPerspective passes a group.
    if (values != 0)
        viewChanged(values);
}

// The order of minimum and maximum is not checked in these setters. A caller that moves both must
// choose the order of its calls, as fitToFigure does.
void Trelvoctl::setXmin(double New_Xmin) { d->setViewRange(d->m_settings.m_Xmin, New_Xmin, "Xmin", ViewValue::Ranges); }
void Trelvoctl::setXmax(double New_Xmax) { d->setViewRange(d->m_settings.m_Xmax, New_Xmax, "Xmax", ViewValue::Ranges); }
void Trelvoctl::setYmin(double New_Ymin) { d->setViewRange(d->m_settings.m_Ymin, New_Ymin, "Ymin", ViewValue::Ranges); }
void Trelvoctl::setYmax(double New_Ymax) { d->setViewRange(d->m_settings.m_Ymax, New_Ymax, "Ymax", ViewValue::Ranges); }
void Trelvoctl::setZmin(double New_Zmin) { d->setViewRange(d->m_settings.m_Zmin, New_Zmin, "Zmin", ViewValue::Ranges); }
void Trelvoctl::setZmax(double New_Zmax) { d->setViewRange(d->m_settings.m_Zmax, New_Zmax, "Zmax", ViewValue::Ranges); }
// Can share the path of the ranges because distanceP is not part of the projection's coefficients;
// only the reported group differs.
void Trelvoctl::setDistanceP(double New_distanceP) { d->setViewRange(d->m_settings.m_distanceP, New_distanceP, "distanceP", ViewValue::Distances); }

// Unlike distanceP, this distance enters the coefficients, so the projection is recomputed as well
// as the ranges. It is the one setter here that runs both steps.
void Trelvoctl::setDistanceO(double New_distanceO)
{
    if (New_distanceO == d->m_settings.m_distanceO)
        return;
    d->m_settings.m_distanceO = New_distanceO;
    d->setProjection3D();
    d->setRanges3D();
    d->notify("distanceO");
    d->viewChanged(ViewValue::Distances);
}

// The angle is stored as given, without wrapping: 370 stays 370. Unlike a step by key or mouse,
// this also sends the property notice.
void Trelvoctl::setAngle1(double New_angle1)
{
    if (New_angle1 == d->m_settings.m_angle1)
        return;
    d->m_settings.m_angle1 = New_angle1;
    d->setProjection3D();
    d->notify("angle1");
    d->viewChanged(ViewValue::Angles);
}

void Trelvoctl::setAngle2(double New_angle2)
{
    if (New_angle2 == d->m_settings.m_angle2)
        return;
    d->m_settings.m_angle2 = New_angle2;
    d->setProjection3D();
    d->notify("angle2");
    d->viewChanged(ViewValue::Angles);
}

void Trelvoctl::setIsPerspective(Flag16 v) { d->setSwitch(d->m_settings.m_isPerspective, v, "isPerspective", ViewValue::Projection); }
void Trelvoctl::setShow3Daxes(Flag16 v) { d->setSwitch(d->m_settings.m_show3Daxes, v, "show3Daxes"); }
void Trelvoctl::setShow3DaxesNames(Flag16 v) { d->setSwitch(d->m_settings.m_show3DaxesNames, v, "show3DaxesNames"); }
void Trelvoctl::setShow3DplaneXY(Flag16 v) { d->setSwitch(d->m_settings.m_show3DplaneXY, v, "show3DplaneXY"); }
void Trelvoctl::setShow3Dboundaries(Flag16 v) { d->setSwitch(d->m_settings.m_show3Dboundaries, v, "show3Dboundaries"); }
void Trelvoctl::setDrawXYZproportional2Ranges(Flag16 v)
{
    d->setSwitch(d->m_settings.m_drawXYZproportional2Ranges, v, "drawXYZproportional2Ranges");
}

// There is no comparison here, so setting the same value again still sends a notice. Nothing is
// redrawn; the interaction reads the current flag through Actions.
void Trelvoctl::setSelectLineByMouse(Flag16 New_SelectLineByMouse)
{
    d->m_SelectLineByMouse = New_SelectLineByMouse;
    d->notify("SelectLineByMouse");
}

void Trelvoctl::setSelectPointByMouse(Flag16 New_SelectPointByMouse)
{
    d->m_SelectPointByMouse = New_SelectPointByMouse;
    d->notify("SelectPointByMouse");
}

// Existing segments carry their own colour, so this does not recolour them. The interaction reads
// the value through Actions::LineColor.
void Trelvoctl::setLineColor(Color32 New_LineColor)
{
    d->m_LineColor = New_LineColor;
    d->notify("LineColor");
}

void Trelvoctl::setBorderStyle(std::int16_t New_BorderStyle)
{
    if (New_BorderStyle == d->m_BorderStyle)
        return;
    d->m_BorderStyle = New_BorderStyle;
    // The style goes to the chart before the notice, and this setter asks for no redraw of the
    // figure.
    d->m_chart->setBorderStyle(New_BorderStyle);
    d->notify("BorderStyle");
}

void Trelvoctl::setBackColor(Color32 New_BackColor)
{
    // The only set that traps: an error ends it quietly with the steps before it done.
    try {
        if (New_BackColor == d->m_chart->BackColor())
            return;
        d->m_chart->setBackColor(New_BackColor);
        Show3D(kTrue);
        // The stored copy and the notice follow the redraw, so they are reached only if the chart
        // took the colour and Show3D ended without an error.
        d->m_BackColor = New_BackColor;
        d->notify("BackColor");
    } catch (const Error&) {
    }
}

// The name is not compared with the old one, so setting the same name loads the picture again. The
// name is stored before the load, and errors are not caught here: a throw from the load leaves the
// new name stored, with no redraw and no notice.
void Trelvoctl::setPictureFileName(const std::string& New_PictureFileName)
{
    d->m_PictureFileName = New_PictureFileName;
    d->m_chart->setPicture(d->m_host.loadPicture(d->m_PictureFileName));
    Show3D(kTrue);
    d->notify("PictureFileName");
}

} // namespace trelvo
