/*
 * Hands each mouse event to a helper built for that one call; what must last from press to release
 * is kept in the drag and rotation state of the shared chart. mouseDown chooses the gesture, and
 * mouseMove and mouseUp then read that state to carry it on or end it.
 */
#include "trelvo/interaction/MouseRouter.h"

#include "trelvo/interaction/ConnectDrag.h"
#include "trelvo/interaction/HoverSelection.h"
#include "trelvo/interaction/MouseRotation.h"
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

void MouseRouter::mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    ConnectDrag drag(m_chart);
    bool connect = false;
    try {
        connect = drag.pressStartsDrag(x, y);
    } catch (const Error&) {
        // A box that cannot be measured holds no point: the press arms the gate.
    }
    if (connect)
        drag.start(x, y);
    else if (m_chart.options().liveTurning)
        MouseRotation(m_chart).startLiveTurn(x, y);
    else
        MouseRotation(m_chart).armHoldGate(x, y);

    try {
        if (EventSink* events = m_chart.actions().events())
            events->MouseDown(Button, Shift, x, y);
    } catch (const Error&) {
    }
}

void MouseRouter::mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    bool raise = true;
    try {
        if (m_chart.hasFocus() == kFalse && m_chart.options().focusFollowsPointer)
            m_chart.chart().SetFocus();
        if (m_chart.drag().m_connecting != 0) {
            ConnectDrag(m_chart).move(x, y);
        } else if (m_chart.rotation().m_turningLive) {
            // Tested before m_buttonHeld, because a live turn leaves that flag False and its moves
            // would otherwise fall to the hover pass.
            MouseRotation(m_chart).turnLive(x, y);
        } else if (m_chart.rotation().m_buttonHeld == 0) {
            HoverSelection(m_chart).hoverPass(x, y);
            // Reached only when the hover pass did not throw; a failed pass still raises
            // MouseMove.
            raise = false;
        } else {
            raise = MouseRotation(m_chart).move(x, y);
        }
    } catch (const Error&) {
        // Abandoned where it failed; what was done stays done, and the host still hears of the move.
        raise = true;
    }
    if (raise) {
        // Outside the try, so an error from the host's handler reaches the caller, unlike in
        // mouseDown.
        if (EventSink* events = m_chart.actions().events())
            events->MouseMove(Button, Shift, x, y);
    }
}

void MouseRouter::mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    if (m_chart.drag().m_connecting != 0) {
        ConnectDrag(m_chart).release(Button, Shift, x, y);
        return;
    }
    MouseRotation(m_chart).release();
}

} // namespace trelvo
