#include "trelvo/control/Trelvoctl.h"

#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

// An insertion stores in the figure, then draws the new element on top of the picture.
Flag16 Trelvoctl::AddPoint3D(double x1, double y1, double z1, std::int16_t width, Color32 color)
{
    try {
        const std::int16_t n = d->m_figure.storePoint({x1, y1, z1, width, color});
        if (n == 0)
            return kFalse;
        d->m_renderer.drawPoint3D(n);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 TrelvoctlPrivate::drawStoredSegment(std::int16_t n, std::int16_t width)
{
    if (n == 0)
        return kFalse;
    m_renderer.drawLine3D(n);
    m_figure.setLineWidth(width);
    return kTrue;
}

Flag16 Trelvoctl::AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                                    Color32 color)
{
    try {
        return d->drawStoredSegment(d->m_figure.storeSegment({PointIndex1, PointIndex2, width, color}), width);
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 Trelvoctl::AddLine3D(double x1, double y1, double z1, double x2, double y2, double z2, std::int16_t width,
                            Color32 color)
{
    try {
        Figure::Ends ends = d->m_figure.endsFor({x1, y1, z1}, {x2, y2, z2});
        if (!ends.fit)
            return kFalse;
        // A new end is the point just stored; one that could not be stored
        // (a locked table) leaves no segment to some other point.
        const auto addEnd = [&](int& end, double x, double y, double z) {
            if (end != -1)
                return true;
            const std::int16_t before = d->m_figure.pointCount();
            AddPoint3D(x, y, z, 1, color);
            end = d->m_figure.pointCount();
            return end != before;
        };
        if (!addEnd(ends.end1, x1, y1, z1) || !addEnd(ends.end2, x2, y2, z2))
            return kFalse;
        const Segment3D segment{static_cast<std::int16_t>(ends.end1), static_cast<std::int16_t>(ends.end2), width,
                                color};
        return d->drawStoredSegment(d->m_figure.storeSegment(segment), width);
    } catch (const Error&) {
        return kFalse;
    }
}

void Trelvoctl::ClearAll3D()
{
    d->m_figure.clear();
    Show3D(kTrue);
}

void Trelvoctl::ClearAll3Dsegments()
{
    d->m_figure.clearSegments();
    Show3D(kTrue);
}

// A removal has the renderer paint its element over in the chart's own
// background colour, and leaves the shortening of its table to the compaction tick.
Flag16 Trelvoctl::RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea)
{
    try {
        if (d->m_figure.removePoint({x1, y1, z1}, updateGraphArea, d->m_renderer) == 0)
            return kFalse;
        d->m_timerPoints->setEnabled(true);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 Trelvoctl::RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                               Flag16 updateGraphArea)
{
    try {
        if (d->m_figure.removeSegment({x1, y1, z1}, {x2, y2, z2}, updateGraphArea, d->m_renderer) == 0)
            return kFalse;
        d->m_timerLines->setEnabled(true);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

void Trelvoctl::completePendingCompactions()
{
    d->m_figure.completePendingCompactions();
}

void Trelvoctl::TimerRedim3Dpoints_Timer()
{
    d->m_timerPoints->setEnabled(false);
    if (d->m_figure.pointsPinned()) {
        // An event holds a reference into the table: come back when it has returned.
        d->m_timerPoints->setEnabled(true);
        return;
    }
    if (d->m_figure.pointTick())
        Show3D(kTrue);
}

void Trelvoctl::TimerRedim3Dlines_Timer()
{
    d->m_timerLines->setEnabled(false);
    if (d->m_figure.linesPinned()) {
        d->m_timerLines->setEnabled(true);
        return;
    }
    if (d->m_figure.lineTick())
        Show3D(kTrue);
}

void Trelvoctl::vector(double a1, double a2, double a3)
{
    d->m_figure.vector(a1, a2, a3);
}

void Trelvoctl::rotateByXaxe(double angleDegrees)
{
    d->m_figure.rotate(Axis::X, angleDegrees, "rotateByXaxe");
}

void Trelvoctl::rotateByYaxe(double angleDegrees)
{
    d->m_figure.rotate(Axis::Y, angleDegrees, "rotateByYaxe");
}

void Trelvoctl::rotateByZaxe(double angleDegrees)
{
    d->m_figure.rotate(Axis::Z, angleDegrees, "rotateByZaxe");
}

void Trelvoctl::Zoom(double mult)
{
    if (!(mult > 0))
        return;
    double& field = d->m_geometry.m_zoom;
    const double before = field;
    const double zoom = checkedValue(field * mult, "Zoom");
    // A zoom that underflows to 0 could never be scaled back.
    if (zoom == 0 && before != 0)
        throw Error(ErrorCategory::Overflow, "Zoom: the zoom would become 0");
    field = zoom;
    if (field != before)
        d->viewChanged(ViewValue::Zoom);
}

void Trelvoctl::showVector(double x, double y)
{
    if (d->m_geometry.pan(x, y, "showVector"))
        d->viewChanged(ViewValue::Pan);
}

} // namespace trelvo
