#pragma once
#include "trelvo/interaction/ChartInteraction.h"

namespace trelvo {

/// Turning the view by dragging. A press arms a 300 ms hold gate; the first
/// move after the gate has run out clears the chart and shows the reference
/// frame alone as a preview (in the not-xor pen, without names); each further
/// move turns one view angle by 3 degrees and draws the preview again; the
/// release redraws the whole chart with the new angles.
///
/// A live turn (a comfort) has no gate and no preview: every move turns the
/// view and draws the whole chart, as Show3D does.
class MouseRotation {
public:
    explicit MouseRotation(ChartInteraction& chart) : m_chart(chart) {}

    /// The press that does not start a connect drag.
    void armHoldGate(float x, float y);
    /// A move while a button is held and no connect drag runs. Returns
    /// whether the host hears of the move (not within the hold gate).
    bool move(float x, float y);
    /// The release when no connect drag runs: within the gate a click,
    /// otherwise the end of the rotation and a full redraw. Raises nothing.
    void release();
    /// The hold gate's tick: switches the gate off.
    void holdGateTick();

    /// The press of a live turn (in place of armHoldGate).
    void startLiveTurn(float x, float y);
    /// A move of a live turn: one step, as rotateByMouse turns, and the whole chart drawn.
    void turnLive(float x, float y);

    /// One rotation step: erases the preview frame, turns `angle1` (a mostly
    /// horizontal move) or `angle2` by 3 degrees, recomputes the view and
    /// draws the frame again.
    void rotateByMouse(float x, float y);

private:
    void startPreview();
    /// Turns `angle1` (a mostly horizontal move from the last position) or
    /// `angle2` by one step and recomputes the view.
    void turn(float x, float y);

    ChartInteraction& m_chart;
};

} // namespace trelvo
