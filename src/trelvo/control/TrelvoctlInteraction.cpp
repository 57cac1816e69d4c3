#include "trelvo/control/Trelvoctl.h"

#include "trelvo/interaction/ChartActions.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/view/FigureFit.h"

#include <algorithm>
#include <memory>

namespace trelvo {

/// What the interaction asks of the control.
class Trelvoctl::Actions final : public ChartActions {
public:
    explicit Actions(Trelvoctl& control) : m_c(control) {}

    void Show3D() override { m_c.Show3D(kTrue); }
    void draw3Dsystem() override { m_c.draw3Dsystem(); }
    void setProjection3D() override { m_c.setProjection3D(); }
    void Zoom(double mult) override { m_c.Zoom(mult); }
    void showVector(double x, double y) override { m_c.showVector(x, y); }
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
    void stepView(ViewStep value, double amount, const char* what) override;
    void setZoomFactor(double zoom, const char* what) override
    {
        m_c.m_geometry.m_zoom = checkedValue(zoom, what);
        m_c.viewChanged(ViewValue::Zoom);
    }
    void setMousePointer(std::int16_t pointer) override { m_c.m_host.setMousePointer(pointer); }
    EventSink* events() override { return m_c.m_events; }
    void viewChanged(unsigned values) override { m_c.viewChanged(values); }
    void viewAdjusted() override
    {
        if (m_c.m_listener)
            m_c.m_listener->viewAdjusted();
    }
    Flag16 SelectPointByMouse() const override { return m_c.m_SelectPointByMouse; }
    Flag16 SelectLineByMouse() const override { return m_c.m_SelectLineByMouse; }
    Color32 LineColor() const override { return m_c.m_LineColor; }

private:
    Trelvoctl& m_c;
};

namespace {

double& fieldOf(ViewSettings& s, ViewStep value)
{
    switch (value) {
    case ViewStep::Angle1: return s.m_angle1;
    case ViewStep::Angle2: return s.m_angle2;
    case ViewStep::DistanceP: return s.m_distanceP;
    case ViewStep::DistanceO: break;
    }
    return s.m_distanceO;
}

} // namespace

// Keys and the mouse write the view values straight into the fields: no
// setter, no property notice, only the host's view notice.
void Trelvoctl::Actions::stepView(ViewStep value, double amount, const char* what)
{
    double& field = fieldOf(m_c.m_settings, value);
    field = checkedValue(field + amount, what);
    const bool angle = value == ViewStep::Angle1 || value == ViewStep::Angle2;
    m_c.viewChanged(angle ? ViewValue::Angles : ViewValue::Distances);
    // distanceP enters the projection of each point, not its coefficients.
    if (value != ViewStep::DistanceP)
        m_c.setProjection3D();
}

std::unique_ptr<ChartActions> Trelvoctl::makeActions(Trelvoctl& control)
{
    return std::make_unique<Actions>(control);
}

void Trelvoctl::PictWChart_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    m_interaction.mouseDown(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    m_interaction.mouseMove(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    m_interaction.mouseUp(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    m_interaction.keyDown(KeyCode, Shift);
}

void Trelvoctl::Timer3DMouseMoved_Timer()
{
    m_interaction.holdGateTick();
}

void Trelvoctl::deleteMarked()
{
    m_interaction.deleteMarked();
}

void Trelvoctl::resetZoom()
{
    // Set, not scaled by its reciprocal: a product with it need not be 1.
    if (m_geometry.m_zoom != 1)
        m_actions->setZoomFactor(1, "Zoom");
}

void Trelvoctl::fitToFigure()
{
    const std::optional<Ranges> fit = rangesToFit(m_figure);
    if (!fit)
        return;
    showVector(-m_geometry.m_panX, -m_geometry.m_panY);
    resetZoom();
    // Widened before narrowed, so no step leaves a minimum above its maximum.
    setXmin(std::min(fit->Xmin, Xmin()));
    setXmax(fit->Xmax);
    setXmin(fit->Xmin);
    setYmin(std::min(fit->Ymin, Ymin()));
    setYmax(fit->Ymax);
    setYmin(fit->Ymin);
    setZmin(std::min(fit->Zmin, Zmin()));
    setZmax(fit->Zmax);
    setZmin(fit->Zmin);
    Show3D(kTrue);
    if (m_listener)
        m_listener->viewAdjusted();
}

} // namespace trelvo
