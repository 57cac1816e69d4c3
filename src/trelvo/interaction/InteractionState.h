#pragma once
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/basics/Types.h"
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

/// Comforts a host may switch on; the defaults are the control's own behaviour.
struct InteractionOptions {
    /// Moving over the chart gives it the keyboard focus.
    bool focusFollowsPointer = true;
    /// The half-size in pixels of the box in which the pointer finds a point
    /// (and a press starts a connect drag); above 0 it replaces the two-pixel
    /// box, and a point found wins over a segment under the pointer.
    double pickTolerance = 0;
    /// Above 0: a drag turns the view by this many degrees a pixel moved,
    /// instead of 3 degrees a motion event.
    double turnDegreesPerPixel = 0;
};

/// The mouse rotation: the held and rotating flags (the redraw reads them
/// as its RedrawFlags) and the last pointer position.
struct RotationState : RedrawFlags {
    ScreenPoint m_lastMouse;
};

} // namespace trelvo
