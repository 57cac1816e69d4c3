#pragma once
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/Types.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>

namespace trelvo {

/// The hover marks: what the user points at, and where its mark was drawn.
struct Marks {
    std::int16_t m_markedPoint = 0;
    ScreenPoint m_markedPointAt;
    std::int16_t m_markedLine = 0;
    ScreenPoint m_markedLineFrom, m_markedLineTo;
};

/// The connect drag: from a marked point to another, with a rubber band.
struct ConnectDragState {
    Flag16 m_connecting = kFalse;
    std::int16_t m_connectFrom = 0;
    ScreenPoint m_rubberEnd;
    std::int16_t m_savedDrawMode = 0;
};

/// The mouse rotation: the held and rotating flags (the redraw reads them
/// as its RedrawFlags) and the last pointer position.
struct RotationState : RedrawFlags {
    ScreenPoint m_lastMouse;
};

} // namespace trelvo
