#include "trelvo/control/Trelvoctl.h"

#include "trelvo/platform/basics/Error.h"

namespace trelvo {

// A set that stores ends with notifyChanged; the host's change notice for a
// view value follows it.
void Trelvoctl::setViewRange(double& field, double value, const char* name, unsigned values)
{
    if (value == field)
        return;
    field = value;
    setRanges3D();
    notify(name);
    viewChanged(values);
}

void Trelvoctl::setSwitch(Flag16& field, Flag16 value, const char* name, unsigned values)
{
    if (value == field)
        return;
    field = value;
    Show3D(kTrue);
    notify(name);
    if (values != 0)
        viewChanged(values);
}

void Trelvoctl::setXmin(double New_Xmin) { setViewRange(m_settings.m_Xmin, New_Xmin, "Xmin", ViewValue::Ranges); }
void Trelvoctl::setXmax(double New_Xmax) { setViewRange(m_settings.m_Xmax, New_Xmax, "Xmax", ViewValue::Ranges); }
void Trelvoctl::setYmin(double New_Ymin) { setViewRange(m_settings.m_Ymin, New_Ymin, "Ymin", ViewValue::Ranges); }
void Trelvoctl::setYmax(double New_Ymax) { setViewRange(m_settings.m_Ymax, New_Ymax, "Ymax", ViewValue::Ranges); }
void Trelvoctl::setZmin(double New_Zmin) { setViewRange(m_settings.m_Zmin, New_Zmin, "Zmin", ViewValue::Ranges); }
void Trelvoctl::setZmax(double New_Zmax) { setViewRange(m_settings.m_Zmax, New_Zmax, "Zmax", ViewValue::Ranges); }
void Trelvoctl::setDistanceP(double New_distanceP) { setViewRange(m_settings.m_distanceP, New_distanceP, "distanceP", ViewValue::Distances); }

void Trelvoctl::setDistanceO(double New_distanceO)
{
    if (New_distanceO == m_settings.m_distanceO)
        return;
    m_settings.m_distanceO = New_distanceO;
    setProjection3D();
    setRanges3D();
    notify("distanceO");
    viewChanged(ViewValue::Distances);
}

void Trelvoctl::setAngle1(double New_angle1)
{
    if (New_angle1 == m_settings.m_angle1)
        return;
    m_settings.m_angle1 = New_angle1;
    setProjection3D();
    notify("angle1");
    viewChanged(ViewValue::Angles);
}

void Trelvoctl::setAngle2(double New_angle2)
{
    if (New_angle2 == m_settings.m_angle2)
        return;
    m_settings.m_angle2 = New_angle2;
    setProjection3D();
    notify("angle2");
    viewChanged(ViewValue::Angles);
}

void Trelvoctl::setIsPerspective(Flag16 v) { setSwitch(m_settings.m_isPerspective, v, "isPerspective", ViewValue::Projection); }
void Trelvoctl::setShow3Daxes(Flag16 v) { setSwitch(m_settings.m_show3Daxes, v, "show3Daxes"); }
void Trelvoctl::setShow3DaxesNames(Flag16 v) { setSwitch(m_settings.m_show3DaxesNames, v, "show3DaxesNames"); }
void Trelvoctl::setShow3DplaneXY(Flag16 v) { setSwitch(m_settings.m_show3DplaneXY, v, "show3DplaneXY"); }
void Trelvoctl::setShow3Dboundaries(Flag16 v) { setSwitch(m_settings.m_show3Dboundaries, v, "show3Dboundaries"); }
void Trelvoctl::setDrawXYZproportional2Ranges(Flag16 v)
{
    setSwitch(m_settings.m_drawXYZproportional2Ranges, v, "drawXYZproportional2Ranges");
}

void Trelvoctl::setSelectLineByMouse(Flag16 New_SelectLineByMouse)
{
    m_SelectLineByMouse = New_SelectLineByMouse;
    notify("SelectLineByMouse");
}

void Trelvoctl::setSelectPointByMouse(Flag16 New_SelectPointByMouse)
{
    m_SelectPointByMouse = New_SelectPointByMouse;
    notify("SelectPointByMouse");
}

void Trelvoctl::setLineColor(Color32 New_LineColor)
{
    m_LineColor = New_LineColor;
    notify("LineColor");
}

void Trelvoctl::setBorderStyle(std::int16_t New_BorderStyle)
{
    if (New_BorderStyle == m_BorderStyle)
        return;
    m_BorderStyle = New_BorderStyle;
    m_chart->setBorderStyle(New_BorderStyle);
    notify("BorderStyle");
}

void Trelvoctl::setBackColor(Color32 New_BackColor)
{
    // The only set that traps: an error ends it quietly with the steps before it done.
    try {
        if (New_BackColor == m_chart->BackColor())
            return;
        m_chart->setBackColor(New_BackColor);
        Show3D(kTrue);
        m_BackColor = New_BackColor;
        notify("BackColor");
    } catch (const Error&) {
    }
}

void Trelvoctl::setPictureFileName(const std::string& New_PictureFileName)
{
    m_PictureFileName = New_PictureFileName;
    m_chart->setPicture(m_host.loadPicture(m_PictureFileName));
    Show3D(kTrue);
    notify("PictureFileName");
}

} // namespace trelvo
