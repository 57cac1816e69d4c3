#pragma once
#include "trelvo/interaction/ChartActions.h"

#include <cstdint>

namespace trelvo {

/// The chart's three mouse handlers. They decide by the control's state and
/// the pointer position, never by the button: a press on the marked point
/// starts a connect drag, any other press arms the 300 ms hold gate; moves go
/// to the connect drag while it runs, else to the hover pass while no button
/// is held, else to the rotation (preview of the frame, then 3-degree steps);
/// the release ends the drag or redraws with the new angles. The host's mouse
/// events are raised last, and only where a branch raises them.
class MouseRotation {
public:
    explicit MouseRotation(ChartActions& chart) : m_chart(chart) {}

    /// Every failing step is skipped; always raises `MouseDown`.
    void mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    /// The first error abandons the work and `MouseMove` is raised. The hover
    /// pass and a move within the hold gate raise nothing.
    void mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    /// Every error reaches the caller. Raises `MouseUp` only at the end of a connect drag.
    void mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    /// The hold gate's tick: switches the gate off.
    void holdGateTick();

    /// One rotation step: erases the preview frame, turns `angle1` (a mostly
    /// horizontal move) or `angle2` by 3 degrees, recomputes the view and
    /// draws the frame again.
    void rotateByMouse(float x, float y);

private:
    void armHoldGate(float x, float y);
    void startPreview();

    ChartActions& m_chart;
};

} // namespace trelvo
