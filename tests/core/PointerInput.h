#pragma once
#include "trelvo/control/Trelvoctl.h"

#include <cstdint>

namespace trelvo::testing {

// The chart's mouse handlers take their arguments by reference; these pass
// copies, as the platform does, with no modifier held.
inline void pointerDown(Trelvoctl& c, float x, float y, std::int16_t button = 1)
{
    std::int16_t shift = 0;
    c.PictWChart_MouseDown(button, shift, x, y);
}

inline void pointerMove(Trelvoctl& c, float x, float y, std::int16_t button = 0)
{
    std::int16_t shift = 0;
    c.PictWChart_MouseMove(button, shift, x, y);
}

inline void pointerUp(Trelvoctl& c, float x, float y, std::int16_t button = 1)
{
    std::int16_t shift = 0;
    c.PictWChart_MouseUp(button, shift, x, y);
}

} // namespace trelvo::testing
