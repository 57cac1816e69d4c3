#include "trelvo/interaction/MouseRotation.h"

#include "trelvo/interaction/ConnectDrag.h"
#include "trelvo/interaction/HoverSelection.h"
#include "trelvo/platform/Checked.h"
#include "trelvo/platform/Error.h"

#include <cmath>

namespace trelvo {

namespace {

constexpr double kStepDegrees = 3;

} // namespace

void MouseRotation::mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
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
    else
        armHoldGate(x, y);

    try {
        if (EventSink* events = m_chart.events())
            events->MouseDown(Button, Shift, x, y);
    } catch (const Error&) {
    }
}

void MouseRotation::armHoldGate(float x, float y)
{
    m_chart.Timer3DMouseMoved().setEnabled(true);
    m_chart.redrawFlags().m_buttonHeld = kTrue;
    m_chart.rotation().m_lastMouse = {x, y};
    m_chart.redrawFlags().m_rotating = kFalse;
}

void MouseRotation::mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    bool raise = true;
    try {
        if (m_chart.hasFocus() == kFalse)
            m_chart.PictWChart().SetFocus();
        const RedrawFlags& flags = m_chart.redrawFlags();
        const Timer& gate = m_chart.Timer3DMouseMoved();
        if (m_chart.drag().m_connecting != 0) {
            ConnectDrag(m_chart).move(x, y);
        } else if (flags.m_buttonHeld == 0) {
            HoverSelection(m_chart).hoverPass(x, y);
            raise = false;
        } else if (!gate.enabled() && flags.m_rotating == 0) {
            startPreview();
        } else if (gate.enabled()) {
            raise = false;
        } else {
            rotateByMouse(x, y);
            m_chart.rotation().m_lastMouse = {x, y};
        }
    } catch (const Error&) {
        // Abandoned where it failed; what was done stays done, and the host still hears of the move.
        raise = true;
    }
    if (raise) {
        if (EventSink* events = m_chart.events())
            events->MouseMove(Button, Shift, x, y);
    }
}

void MouseRotation::startPreview()
{
    m_chart.redrawFlags().m_rotating = kTrue;
    m_chart.host().setMousePointer(kPointerSize);
    m_chart.PictWChart().Cls();
    // Held and rotating: the frame goes on in the not-xor pen, without names.
    m_chart.draw3Dsystem();
}

void MouseRotation::rotateByMouse(float x, float y)
{
    const char* what = "rotateByMouse";
    m_chart.draw3Dsystem();
    const ScreenPoint last = m_chart.rotation().m_lastMouse;
    ViewSettings& settings = m_chart.settings();
    if (std::fabs(last.x - x) > std::fabs(last.y - y)) {
        const double step = x < last.x ? kStepDegrees : -kStepDegrees;
        settings.m_angle1 = checkedValue(settings.m_angle1 + step, what);
    } else {
        // Canvas y grows upwards, so a move up raises angle2; no move at all lowers it.
        const double step = y > last.y ? kStepDegrees : -kStepDegrees;
        settings.m_angle2 = checkedValue(settings.m_angle2 + step, what);
    }
    m_chart.setProjection3D();
    m_chart.draw3Dsystem();
}

void MouseRotation::mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    if (m_chart.drag().m_connecting != 0) {
        ConnectDrag(m_chart).release(Button, Shift, x, y);
        return;
    }
    RedrawFlags& flags = m_chart.redrawFlags();
    Timer& gate = m_chart.Timer3DMouseMoved();
    if (gate.enabled()) {
        // Released within the gate: a click, not a rotation.
        gate.setEnabled(false);
        flags.m_buttonHeld = kFalse;
        flags.m_rotating = kFalse;
    }
    if (flags.m_buttonHeld == 0)
        return;
    // The flags go first so that the final picture has the copy pen and the axis names.
    flags.m_rotating = kFalse;
    flags.m_buttonHeld = kFalse;
    m_chart.host().setMousePointer(kPointerArrow);
    m_chart.setProjection3D();
    m_chart.Show3D(kTrue);
}

void MouseRotation::holdGateTick()
{
    m_chart.Timer3DMouseMoved().setEnabled(false);
}

} // namespace trelvo
