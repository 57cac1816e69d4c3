/*
 * Links the chart's input events to the interaction part and gives that part its way back into the
 * control. The event handlers pass their arguments straight to m_interaction, which acts on the
 * control through the ChartActions interface that Actions implements. Actions forwards to the
 * public members where their full behaviour is wanted, and works on the private state for view
 * steps, the absolute zoom and the notices. fitToFigure runs the other way: it drives the view
 * itself, through the public setters.
 */
#include "trelvo/control/Trelvoctl.h"

#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/interaction/ChartActions.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/view/FigureFit.h"

#include <algorithm>
#include <memory>

namespace trelvo {

namespace {

/// What the interaction asks of the control.
class Actions final : public ChartActions {
public:
    // Both references point into the control, so this object must not be used after the control is
    // gone; the control owns it through m_actions.
    explicit Actions(TrelvoctlPrivate& control) : m_d(control), m_c(control.q) {}

    void Show3D() override { m_c.Show3D(kTrue); }
    void draw3Dsystem() override { m_c.draw3Dsystem(); }
    void setProjection3D() override { m_d.setProjection3D(); }
    // Scales the current zoom and ignores a factor that is not above 0, whereas setZoomFactor
    // below sets the zoom outright.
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
    // The value is checked before it is assigned, so a throw from the check leaves the old zoom in
    // place. The notice goes out even if the zoom is unchanged, and no redraw is started here.
    void setZoomFactor(double zoom, const char* what) override
    {
        m_d.m_geometry.m_zoom = checkedValue(zoom, what);
        m_d.viewChanged(ViewValue::Zoom);
    }
    void setMousePointer(std::int16_t pointer) override { m_d.m_host.setMousePointer(pointer); }
    // Null until a sink has been set, since m_events starts as nullptr.
    EventSink* events() override { return m_d.m_events; }
    void viewChanged(unsigned values) override { m_d.viewChanged(values); }
    void viewAdjusted() override { m_d.viewAdjusted(); }
    Flag16 SelectPointByMouse() const override { return m_d.m_SelectPointByMouse; }
    Flag16 SelectLineByMouse() const override { return m_d.m_SelectLineByMouse; }
    Color32 LineColor() const override { return m_d.m_LineColor; }

private:
    TrelvoctlPrivate& m_d;
    Trelvoctl& m_c;
};

// Returns a reference so that stepView can change the setting in place. DistanceO leaves the
// switch to reach the final return, which gives every path a result.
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

// Keys and the mouse write the view values straight into the fields: no
// setter, no property notice, only the host's view notice.
void Actions::stepView(ViewStep value, double amount, const char* what)
{
    double& field = fieldOf(m_d.m_settings, value);
    // The sum is checked before it is stored: a step of 5 on an angle of 40 stores 45, while a
    // throw from the check leaves 40.
    field = checkedValue(field + amount, what);
    const bool angle = value == ViewStep::Angle1 || value == ViewStep::Angle2;
    m_d.viewChanged(angle ? ViewValue::Angles : ViewValue::Distances);
    // distanceP enters the projection of each point, not its coefficients.
    if (value != ViewStep::DistanceP)
        m_d.setProjection3D();
}

} // namespace

// Actions is local to this source, so other sources can obtain one only through this function and
// see it only as a ChartActions.
std::unique_ptr<ChartActions> makeChartActions(TrelvoctlPrivate& control)
{
    return std::make_unique<Actions>(control);
}

void Trelvoctl::PictWChart_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    d->m_interaction.mouseDown(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    d->m_interaction.mouseMove(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    d->m_interaction.mouseUp(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    d->m_interaction.keyDown(KeyCode, Shift);
}

void Trelvoctl::Timer3DMouseMoved_Timer()
{
    d->m_interaction.holdGateTick();
}

void Trelvoctl::deleteMarked()
{
    d->m_interaction.deleteMarked();
}

// With a zoom of 49, scaling by 1/49 would give 0.9999999999999999 in double arithmetic. A zoom
// already at 1 sends no notice.
void TrelvoctlPrivate::resetZoom()
{
    // Set, not scaled by its reciprocal: a product with it need not be 1.
    if (m_geometry.m_zoom != 1)
        m_actions->setZoomFactor(1, "Zoom");
}

void Trelvoctl::fitToFigure()
{
    // Without ranges to fit, the view stays exactly as it is: the pan and zoom are reset only
    // after this test.
    const std::optional<Ranges> fit = rangesToFit(d->m_figure);
    if (!fit)
        return;
    // Panning by the negated offsets cancels the pan, and going through showVector sends the Pan
    // notice if anything moved.
    showVector(-d->m_geometry.m_panX, -d->m_geometry.m_panY);
    d->resetZoom();
    // Widened before narrowed, so no step leaves a minimum above its maximum.
    setXmin(std::min(fit->Xmin, Xmin()));
    // From 0..10 to a fit of 20..30, the minimum first stays at min(20, 0) = 0, the maximum
    // becomes 30, then the minimum rises to 20. For a fit of -5..3 the minimum drops to -5 at
    // once, and the last set finds it equal and does nothing.
    setXmax(fit->Xmax);
    setXmin(fit->Xmin);
    setYmin(std::min(fit->Ymin, Ymin()));
    setYmax(fit->Ymax);
    setYmin(fit->Ymin);
    setZmin(std::min(fit->Zmin, Zmin()));
    setZmax(fit->Zmax);
    setZmin(fit->Zmin);
    Show3D(kTrue);
    // Sent once, after the separate notices of the pan, the zoom and the ranges, when the whole
    // fit is in place.
    d->viewAdjusted();
}

} // namespace trelvo
