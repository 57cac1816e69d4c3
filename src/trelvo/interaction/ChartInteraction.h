#pragma once
#include "trelvo/figure/Figure.h"
#include "trelvo/figure/FigureObserver.h"
#include "trelvo/interaction/ChartActions.h"
#include "trelvo/interaction/InteractionState.h"
#include "trelvo/interaction/TwoPixelBox.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/view/ScreenPositions.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>
#include <utility>

namespace trelvo {

/// The chart's mouse and keyboard handling and the state it keeps between
/// events: the hover marks, the connect drag, the rotation and the focus
/// flag. As the figure's observer it keeps the marks and the drag's start
/// point naming the element they named (or nothing) when elements change
/// slots or go away.
///
/// The handlers themselves are small classes made for one event
/// (MouseRouter, MouseRotation, HoverSelection, ConnectDrag,
/// KeyboardCommands) over this shared context. They read the figure, the
/// view and the screen positions through const views; what they change
/// there goes through the control's operations (ChartActions) and the
/// figure's loans of a record to an event.
class ChartInteraction : public FigureObserver {
public:
    ChartInteraction(ChartActions& actions, Surface& chart, Timer& holdGate, Figure& figure,
                     const ViewSettings& settings, const ViewGeometry& geometry, const ScreenPositions& screen);

    /// Initialize's part: no marks, no drag, no button held, no focus; every
    /// mark position at `parked`.
    void initialize(const ScreenPoint& parked);

    // The chart's events.
    void mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void keyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    /// The Delete key's command alone: the marked point, then the marked segment.
    void deleteMarked();
    /// The hold gate's tick: switches the gate off.
    void holdGateTick();
    void gotFocus() { m_hasFocus = kTrue; }
    void lostFocus() { m_hasFocus = kFalse; }

    Flag16 hasFocus() const { return m_hasFocus; }
    const Marks& marks() const { return m_marks; }
    Marks& marks() { return m_marks; }
    const ConnectDragState& drag() const { return m_drag; }
    ConnectDragState& drag() { return m_drag; }
    const RotationState& rotation() const { return m_rotation; }
    RotationState& rotation() { return m_rotation; }
    const InteractionOptions& options() const { return m_options; }
    InteractionOptions& options() { return m_options; }

    // What the handlers share.
    ChartActions& actions() { return m_actions; }
    Surface& chart() { return m_chart; }
    const Surface& chart() const { return m_chart; }
    Timer& holdGate() { return m_holdGate; }
    const Figure& figure() const { return m_figure; }
    const ViewSettings& settings() const { return m_settings; }
    const ViewGeometry& geometry() const { return m_geometry; }
    /// `m_screen`: where the points were last drawn.
    const ScreenPositions& screen() const { return m_screen; }
    /// The figure's loans of a record to an event (Figure::lendPoint, Figure::lendSegment).
    template <typename Use>
    void lendPoint(int i, Use&& use)
    {
        m_figure.lendPoint(i, std::forward<Use>(use));
    }
    template <typename Use>
    void lendSegment(int i, Use&& use)
    {
        m_figure.lendSegment(i, std::forward<Use>(use));
    }
    /// Where positions that are nowhere rest: (ScaleLeft - 10, ScaleTop), read now.
    ScreenPoint parkedPosition() const;
    /// The two-pixel box measured on the chart now (or the pick tolerance's box).
    TwoPixelBox measureBox() const;

    // FigureObserver: the marks and the drag's start point follow their elements.
    void moved(FigureTable table, int from, int to) override;
    void removed(FigureTable table, int slot) override;
    void cleared(FigureTable table) override;

private:
    void forgetPointMark();
    void forgetLineMark();

    ChartActions& m_actions;
    Surface& m_chart;
    Timer& m_holdGate;
    Figure& m_figure;
    const ViewSettings& m_settings;
    const ViewGeometry& m_geometry;
    const ScreenPositions& m_screen;

    Marks m_marks;
    ConnectDragState m_drag;
    RotationState m_rotation;
    InteractionOptions m_options;
    Flag16 m_hasFocus = kFalse;
};

} // namespace trelvo
