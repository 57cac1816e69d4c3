/*
 * Each input event is handed to a short-lived handler object built over this context, so whatever
 * must outlast an event is kept in the members here. The figure reports slot changes through
 * moved, removed and cleared, which keep the hover marks and the connect drag's start in step with
 * the tables. Slot 0 stands for no element, and a forgotten mark's positions are parked beside the
 * chart.
 */
#include "trelvo/interaction/ChartInteraction.h"

#include "trelvo/interaction/KeyboardCommands.h"
#include "trelvo/interaction/MouseRotation.h"
#include "trelvo/interaction/MouseRouter.h"
#include "trelvo/platform/host/ScreenMetrics.h"

namespace trelvo {

ChartInteraction::ChartInteraction(ChartActions& actions, Surface& chart, Timer& holdGate, Figure& figure,
                                   const ViewSettings& settings, const ViewGeometry& geometry,
                                   const ScreenPositions& screen)
    : m_actions(actions), m_chart(chart), m_holdGate(holdGate), m_figure(figure), m_settings(settings),
      m_geometry(geometry), m_screen(screen)
{
}

// Leaves the interaction options and the drag's saved draw mode as they were.
void ChartInteraction::initialize(const ScreenPoint& parked)
{
    m_rotation.m_buttonHeld = kFalse;
    m_rotation.m_turningLive = false;
    m_rotation.m_turnedLive = false;
    m_marks.m_markedPoint = 0;
    m_marks.m_markedLine = 0;
    m_marks.m_markedPointAt = parked;
    m_marks.m_markedLineFrom = parked;
    m_marks.m_markedLineTo = parked;
    m_hasFocus = kFalse;
    m_drag.m_connecting = kFalse;
    m_drag.m_connectFrom = 0;
}

void ChartInteraction::mouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    MouseRouter(*this).mouseDown(Button, Shift, x, y);
}

void ChartInteraction::mouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    MouseRouter(*this).mouseMove(Button, Shift, x, y);
}

void ChartInteraction::mouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    MouseRouter(*this).mouseUp(Button, Shift, x, y);
}

void ChartInteraction::keyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    KeyboardCommands(*this).keyDown(KeyCode, Shift);
}

void ChartInteraction::deleteMarked()
{
    KeyboardCommands(*this).deleteMarked();
}

void ChartInteraction::holdGateTick()
{
    MouseRotation(*this).holdGateTick();
}

// Measured from the current scale, so a position parked earlier can differ after a scale change.
ScreenPoint ChartInteraction::parkedPosition() const
{
    return {m_chart.ScaleLeft() - 10, m_chart.ScaleTop()};
}

TwoPixelBox ChartInteraction::measureBox() const
{
    TwoPixelBox box = TwoPixelBox::measure(m_chart, g_twipsPerPixelX, g_twipsPerPixelY);
    // A tolerance of 0 keeps the measured box; 6 makes it 6 / 2 = 3 times as large each way.
    if (const double tolerance = InteractionOptions::effectivePickTolerance(m_options.pickTolerance)) {
        // The box is two pixels each way; the tolerance scales it.
        box.tolX *= tolerance / 2;
        box.tolY *= tolerance / 2;
    }
    return box;
}

void ChartInteraction::forgetPointMark()
{
    m_marks.m_markedPoint = 0;
    m_marks.m_markedPointAt = parkedPosition();
}

void ChartInteraction::forgetLineMark()
{
    m_marks.m_markedLine = 0;
    m_marks.m_markedLineFrom = parkedPosition();
    m_marks.m_markedLineTo = m_marks.m_markedLineFrom;
}

// With point 9 marked, moved(Points, 9, 4) makes the mark name 4. `from` must be a real slot,
// since 0 would match an empty mark.
void ChartInteraction::moved(FigureTable table, int from, int to)
{
    if (table == FigureTable::Points) {
        if (m_marks.m_markedPoint == from)
            m_marks.m_markedPoint = static_cast<std::int16_t>(to);
        // Tested separately, because one point can be both marked and the drag's start.
        if (m_drag.m_connectFrom == from)
            m_drag.m_connectFrom = static_cast<std::int16_t>(to);
    } else if (m_marks.m_markedLine == from) {
        m_marks.m_markedLine = static_cast<std::int16_t>(to);
    }
}

// When another element then fills the slot, this must run before its moved, or the mark that
// followed it there would be dropped. m_connecting stays set, so a drag without a start still ends
// at its release.
void ChartInteraction::removed(FigureTable table, int slot)
{
    if (table == FigureTable::Points) {
        if (m_marks.m_markedPoint == slot)
            forgetPointMark();
        // A drag whose start point went has nothing left to join.
        if (m_drag.m_connectFrom == slot)
            m_drag.m_connectFrom = 0;
    } else if (m_marks.m_markedLine == slot) {
        forgetLineMark();
    }
}

void ChartInteraction::cleared(FigureTable table)
{
    if (table == FigureTable::Points) {
        // Without a mark the stored positions stay as they are, with no new parking.
        if (m_marks.m_markedPoint != 0)
            forgetPointMark();
        m_drag.m_connectFrom = 0;
    } else if (m_marks.m_markedLine != 0) {
        forgetLineMark();
    }
}

} // namespace trelvo
