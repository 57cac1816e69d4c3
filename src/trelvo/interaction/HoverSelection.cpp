#include "trelvo/interaction/HoverSelection.h"

#include "trelvo/interaction/PointOnSegment.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/host/ScreenMetrics.h"

#include <cstdint>

namespace trelvo {

namespace {

constexpr Color32 kMarkRed = 255;
constexpr std::int16_t kTransparentFill = 1;
constexpr std::int16_t kMarkWidth = 3;

/// A canvas coordinate as a whole pixel counted from the canvas origin.
std::int32_t toPixel(double v, double pixelsPerUnit)
{
    return roundToInt<std::int32_t>(v * pixelsPerUnit + 0.5, "Hover selection: pixel position");
}

} // namespace

void HoverSelection::hoverPass(double x, double y)
{
    // The chart's pen comes back on every path: a pass that fails part-way
    // must not leave later drawing in the not-xor pen.
    Surface& chart = m_chart.chart();
    PenGuard pen(chart, PenGuard::Fill | PenGuard::Mode | PenGuard::Width);
    chart.setFillStyle(kTransparentFill);
    chart.setDrawWidth(kMarkWidth);
    chart.setDrawMode(kNotXorPen);

    bool point = false;
    if (m_chart.actions().SelectPointByMouse() != 0)
        point = pointPass(x, y);
    if (m_chart.actions().SelectLineByMouse() != 0) {
        // With a pick tolerance a point found keeps its mark over the segments it ends, so a
        // connect drag can start from it; a segment mark left over goes.
        if (point && InteractionOptions::effectivePickTolerance(m_chart.options().pickTolerance) > 0)
            unmarkLine(0);
        else
            segmentPass(x, y);
    }
}

bool HoverSelection::pointPass(double x, double y)
{
    const TwoPixelBox box = m_chart.measureBox();
    const ScreenPositions& screen = m_chart.screen();
    Marks& marks = m_chart.marks();
    int i = 1;
    for (; i <= screen.count(); ++i) {
        if (!box.contains(screen.at(i), x, y))
            continue;
        unmarkLine(0);
        unmarkPoint(0);
        drawPointMark(i, box);
        marks.m_markedPoint = static_cast<std::int16_t>(i);
        marks.m_markedPointAt = screen.at(i);
        raisePointSelected(i);
        break;
    }
    // After a hit this names the marked point and keeps it; after none it is
    // one past the table and takes a leftover mark away.
    unmarkPoint(static_cast<std::int16_t>(i));
    return i <= screen.count();
}

void HoverSelection::segmentPass(double x, double y)
{
    const char* what = "Hover selection";
    Surface& chart = m_chart.chart();
    const double kx = checkedDivide(checkedDivide(chart.Width(), g_twipsPerPixelX, what), chart.ScaleWidth(),
                                    what);
    const double ky = checkedDivide(checkedDivide(-chart.Height(), g_twipsPerPixelY, what),
                                    chart.ScaleHeight(), what);
    const Figure& figure = m_chart.figure();
    const ScreenPositions& screen = m_chart.screen();
    Marks& marks = m_chart.marks();
    int i = 1;
    for (; i <= figure.lineCount(); ++i) {
        // A segment with an end that names no point has no place on the chart.
        if (!figure.lineIsWhole(i))
            continue;
        const Segment3D segment = figure.line(i);
        const ScreenPoint from = screen.at(segment.p1);
        const ScreenPoint to = screen.at(segment.p2);
        const std::int32_t px = toPixel(from.x, kx);
        const std::int32_t py = toPixel(from.y, ky);
        const std::int32_t qx = toPixel(to.x, kx);
        const std::int32_t qy = toPixel(to.y, ky);
        const std::int32_t tx = toPixel(x, kx);
        const std::int32_t ty = toPixel(y, ky);
        if (pointOnSegment(px, py, qx, qy, tx, ty) != 2)
            continue;
        unmarkLine(0);
        unmarkPoint(0);
        drawSegmentMark(i);
        marks.m_markedLine = static_cast<std::int16_t>(i);
        marks.m_markedLineFrom = from;
        marks.m_markedLineTo = to;
        raiseLineSelected(i);
        break;
    }
    unmarkLine(static_cast<std::int16_t>(i));
}

void HoverSelection::unmarkPoint(std::int16_t i)
{
    Marks& marks = m_chart.marks();
    const std::int16_t marked = marks.m_markedPoint;
    if (marked <= 0)
        return;
    // A mark that names no stored point is dropped without being read.
    const bool stored = m_chart.figure().hasPoint(marked);
    if (i == marked && stored)
        return;
    if (stored && marks.m_markedPointAt == m_chart.screen().at(marked))
        drawPointMark(marked, m_chart.measureBox());
    marks.m_markedPoint = 0;
    marks.m_markedPointAt = m_chart.parkedPosition();
}

void HoverSelection::unmarkLine(std::int16_t i)
{
    Marks& marks = m_chart.marks();
    const Figure& figure = m_chart.figure();
    const std::int16_t marked = marks.m_markedLine;
    if (marked <= 0)
        return;
    const bool whole = figure.lineIsWhole(marked);
    if (i == marked && whole)
        return;
    if (whole) {
        const Segment3D& segment = figure.line(marked);
        const ScreenPositions& screen = m_chart.screen();
        if (marks.m_markedLineFrom == screen.at(segment.p1) && marks.m_markedLineTo == screen.at(segment.p2))
            m_chart.chart().Line(marks.m_markedLineFrom.x, marks.m_markedLineFrom.y, marks.m_markedLineTo.x,
                                      marks.m_markedLineTo.y, kMarkRed);
    }
    // Cleared even when the ends have been drawn elsewhere and nothing could
    // be drawn away: a mark the user no longer sees must not be deleted later.
    marks.m_markedLine = 0;
    marks.m_markedLineFrom = m_chart.parkedPosition();
    marks.m_markedLineTo = marks.m_markedLineFrom;
}

void HoverSelection::drawPointMark(int i, const TwoPixelBox& box)
{
    Surface& chart = m_chart.chart();
    const ScreenPoint at = m_chart.screen().at(i);
    chart.PSet(at.x, at.y, m_chart.figure().point(i).color);
    chart.LineBoxRelative(-box.tolX, -box.tolY, 2 * box.tolX, 2 * box.tolY, kMarkRed);
}

void HoverSelection::drawSegmentMark(int i)
{
    const Segment3D& segment = m_chart.figure().line(i);
    const ScreenPoint from = m_chart.screen().at(segment.p1);
    const ScreenPoint to = m_chart.screen().at(segment.p2);
    m_chart.chart().Line(from.x, from.y, to.x, to.y, kMarkRed);
}

void HoverSelection::raisePointSelected(int i)
{
    EventSink* events = m_chart.actions().events();
    if (!events)
        return;
    // The host gets the point's own fields; what its handler writes is stored at once.
    m_chart.lendPoint(i, [&](Point3D& point) {
        events->PointSelected(point.x, point.y, point.z, point.width, point.color);
    });
}

void HoverSelection::raiseLineSelected(int i)
{
    EventSink* events = m_chart.actions().events();
    if (!events)
        return;
    // The ends' coordinates are copies, whose changes are dropped; width and colour are the segment's own.
    const Figure& figure = m_chart.figure();
    const Segment3D& segment = figure.line(i);
    const Point3D& a = figure.point(segment.p1);
    const Point3D& b = figure.point(segment.p2);
    double x1 = a.x, y1 = a.y, z1 = a.z;
    double x2 = b.x, y2 = b.y, z2 = b.z;
    m_chart.lendSegment(i, [&](Segment3D& record) {
        events->LineSelected(x1, y1, z1, x2, y2, z2, record.width, record.color);
    });
}

} // namespace trelvo
