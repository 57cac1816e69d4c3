#include "trelvo/control/Trelvoctl.h"

// Interim handlers until the interaction subsystem lands: they raise the host's events only.
namespace trelvo {

void Trelvoctl::PictWChart_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    if (m_events)
        m_events->MouseDown(Button, Shift, x, y);
}

void Trelvoctl::PictWChart_MouseMove(std::int16_t&, std::int16_t&, float&, float&) {}

void Trelvoctl::PictWChart_MouseUp(std::int16_t&, std::int16_t&, float&, float&) {}

void Trelvoctl::PictWChart_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    if (m_events)
        m_events->KeyDown(KeyCode, Shift);
}

void Trelvoctl::Timer3DMouseMoved_Timer()
{
    m_timerMouse->setEnabled(false);
}

} // namespace trelvo
