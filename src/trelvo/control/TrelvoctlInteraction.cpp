#include "trelvo/control/Trelvoctl.h"

#include "trelvo/interaction/ChartActions.h"
#include "trelvo/interaction/KeyboardCommands.h"
#include "trelvo/interaction/MouseRotation.h"

namespace trelvo {

/// Lends the control to the interaction layer for one event.
class Trelvoctl::Interaction final : public ChartActions {
public:
    explicit Interaction(Trelvoctl& control) : m_c(control) {}

    Surface& PictWChart() override { return *m_c.m_chart; }
    Host& host() override { return m_c.m_host; }
    Timer& Timer3DMouseMoved() override { return *m_c.m_timerMouse; }
    double twipsPerPixelX() const override { return g_twipsPerPixelX; }
    double twipsPerPixelY() const override { return g_twipsPerPixelY; }
    ScreenPoint parkedPosition() const override { return m_c.parkedPosition(); }
    EventSink* events() override { return m_c.m_events; }

    FigureTables& tables() override { return m_c.m_tables; }
    Marks& marks() override { return m_c.m_marks; }
    ConnectDragState& drag() override { return m_c.m_drag; }
    RotationState& rotation() override { return m_c.m_rotation; }
    RedrawFlags& redrawFlags() override { return m_c.m_redrawFlags; }
    ViewSettings& settings() override { return m_c.m_settings; }
    ViewGeometry& geometry() override { return m_c.m_geometry; }
    Flag16 hasFocus() const override { return m_c.m_hasFocus; }
    Flag16 SelectPointByMouse() const override { return m_c.m_SelectPointByMouse; }
    Flag16 SelectLineByMouse() const override { return m_c.m_SelectLineByMouse; }
    std::int16_t lineWidth() const override { return m_c.m_lineWidth; }
    Color32 LineColor() const override { return m_c.m_LineColor; }

    void setProjection3D() override { m_c.setProjection3D(); }
    void Show3D(Flag16 withoutTrails) override { m_c.Show3D(withoutTrails); }
    void draw3Dsystem() override { m_c.draw3Dsystem(); }
    Flag16 AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                             Color32 color) override
    {
        return m_c.AddLine3DbyPoints(PointIndex1, PointIndex2, width, color);
    }
    Flag16 RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea) override
    {
        return m_c.RemovePoint3D(x1, y1, z1, updateGraphArea);
    }
    Flag16 RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                        Flag16 updateGraphArea) override
    {
        return m_c.RemoveLine3D(x1, y1, z1, x2, y2, z2, updateGraphArea);
    }
    void vector(double a1, double a2, double a3) override { m_c.vector(a1, a2, a3); }
    void rotateByXaxe(double angleDegrees) override { m_c.rotateByXaxe(angleDegrees); }
    void rotateByYaxe(double angleDegrees) override { m_c.rotateByYaxe(angleDegrees); }
    void rotateByZaxe(double angleDegrees) override { m_c.rotateByZaxe(angleDegrees); }
    void showVector(double x, double y) override { m_c.showVector(x, y); }

private:
    Trelvoctl& m_c;
};

void Trelvoctl::PictWChart_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    Interaction chart(*this);
    MouseRotation(chart).mouseDown(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    Interaction chart(*this);
    MouseRotation(chart).mouseMove(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    Interaction chart(*this);
    MouseRotation(chart).mouseUp(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    Interaction chart(*this);
    KeyboardCommands(chart).keyDown(KeyCode, Shift);
}

void Trelvoctl::Timer3DMouseMoved_Timer()
{
    Interaction chart(*this);
    MouseRotation(chart).holdGateTick();
}

} // namespace trelvo
