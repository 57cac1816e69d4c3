#pragma once
#include "trelvo/interaction/ChartInteraction.h"
#include "trelvo/interaction/TwoPixelBox.h"

#include <cstdint>

namespace trelvo {

/// The hover pass: while no button is held and no connect drag runs, marks
/// the point and then the segment under the pointer with a red figure in the
/// not-xor pen, and reports each find to the host (`PointSelected`,
/// `LineSelected`). Also the two routines that take a mark away and the mark
/// figures themselves, which the connect drag draws too.
class HoverSelection {
public:
    explicit HoverSelection(ChartInteraction& chart) : m_chart(chart) {}

    /// One pass with the pointer at (x, y), canvas units. Raises no mouse
    /// event. An error leaves the hover pen on the chart and goes to the caller.
    void hoverPass(double x, double y);

    /// Takes the point mark away unless `i` names the marked point: draws it
    /// again when the point is still drawn where it was marked, then clears
    /// `m_markedPoint` and parks `m_markedPointAt`.
    void unmarkPoint(std::int16_t i);
    /// Takes the segment mark away unless `i` names the marked segment: draws
    /// it again when its ends are still drawn where they were marked, then
    /// clears `m_markedLine` and parks both stored ends.
    void unmarkLine(std::int16_t i);

    /// The point mark of point i with the chart's current pen: a dot in the
    /// point's colour at its `m_screen` slot and a red square of half-size
    /// tolX, tolY around it.
    void drawPointMark(int i, const TwoPixelBox& box);
    /// The segment mark of segment i: a red line between its ends' `m_screen` slots.
    void drawSegmentMark(int i);

private:
    /// True when it found a point.
    bool pointPass(double x, double y);
    void segmentPass(double x, double y);
    void raisePointSelected(int i);
    void raiseLineSelected(int i);

    ChartInteraction& m_chart;
};

} // namespace trelvo
