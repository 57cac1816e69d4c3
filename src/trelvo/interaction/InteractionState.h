#pragma once
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/InteractionOptions.h"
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
/// as its RedrawFlags) and the last pointer position. A live turn (a
/// comfort) keeps both flags False, so that every step draws the chart as
/// Show3D does, and has flags of its own.
struct RotationState : RedrawFlags {
    ScreenPoint m_lastMouse;
    /// A live turn runs: from its press to the release.
    bool m_turningLive = false;
    /// The live turn has turned the view (it moved since the press).
    bool m_turnedLive = false;
};

} // namespace trelvo
