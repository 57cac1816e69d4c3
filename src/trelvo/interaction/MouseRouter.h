#pragma once
#include "trelvo/interaction/ChartInteraction.h"

#include <cstdint>

namespace trelvo {

/// Routes the chart's press, move and release by the control's state and the
/// pointer position, never by the button: a press on the marked point starts
/// a connect drag, any other press arms the rotation's hold gate; moves go to
/// the connect drag while it runs, else to the hover pass while no button is
/// held, else to the rotation; the release ends the drag or the rotation.
/// The host's mouse events are raised last, and only where a branch raises them.
class MouseRouter {
public:
    explicit MouseRouter(ChartInteraction& chart) : m_chart(chart) {}

    /// Every failing step is skipped; always raises `MouseDown`.
    void mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    /// Focus follows the pointer. The first error abandons the work and
    /// `MouseMove` is raised. The hover pass and a move within the hold gate
    /// raise nothing.
    void mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    /// Every error reaches the caller. Raises `MouseUp` only at the end of a connect drag.
    void mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);

private:
    ChartInteraction& m_chart;
};

} // namespace trelvo
