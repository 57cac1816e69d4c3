#pragma once
#include "trelvo/interaction/ChartInteraction.h"
#include "trelvo/interaction/TwoPixelBox.h"

#include <cstdint>

namespace trelvo {

/// Connecting two points by dragging: a press on the marked point starts the
/// drag, a magenta rubber band follows the pointer in the not-xor pen, the
/// point under the pointer is marked as the target, and the release stores a
/// segment from the start point to the target.
class ConnectDrag {
public:
    explicit ConnectDrag(ChartInteraction& chart) : m_chart(chart) {}

    /// True when a press at (x, y) starts a drag: a stored point is marked, no
    /// drag runs, and its `m_screen` slot lies within the two-pixel box.
    bool pressStartsDrag(double x, double y);
    /// Starts the drag; a step that fails is skipped.
    void start(double x, double y);
    /// Follows the pointer: target search, then the rubber band.
    void move(double x, double y);
    /// Ends the drag, stores the segment when a target is marked, restores
    /// `DrawMode` (`DrawWidth` stays 1) and raises the host's `MouseUp` last.
    void release(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);

private:
    void drawRubberBand();
    /// Draws the target's mark again and forgets the target.
    void dropTarget(const TwoPixelBox& box);

    ChartInteraction& m_chart;
};

} // namespace trelvo
