/*
 * Drives the chart's mouse rotation with simulated presses, host time, moves and releases, then
 * reads back the phase, the events heard, the recorded drawing calls, the pointer changes and the
 * angles. A press starts a gate of 300; once it ticks, the next move starts a preview, later moves
 * turn the view, and the release redraws the full picture. The table tests bring a fresh chart to
 * a phase by real input, clear the logs, apply one input and compare the outcome. The remaining
 * tests cover where rotation meets the connect drag, the host's handlers and the focus.
 */
#include "InteractionFixture.h"

#include <gtest/gtest.h>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

// Idle has nothing held, Holding has a press whose gate is still running, Armed has a gate that
// ticked with no move since, and Previewing has the turning frame on screen.
enum class Phase { Idle, Holding, Armed, Previewing };

// The texts also become parts of generated test names, where GoogleTest accepts only letters,
// digits and underscores. The question mark is reached only by a value outside the enumeration.
const char* name(Phase p)
{
    switch (p) {
    case Phase::Idle: return "Idle";
    case Phase::Holding: return "Holding";
    case Phase::Armed: return "Armed";
    case Phase::Previewing: return "Previewing";
    }
    return "?";
}

/// The rotation phase the three values make, or "inconsistent".
std::string phaseOf(InteractionChart& t)
{
    // Three yes-or-no values make eight combinations, of which four are phases. The other four,
    // such as a running gate with nothing held, yield a text that equals no phase name, so the
    // comparing test fails.
    const bool held = t.held() != 0, on = t.gate().enabled(), rotating = t.rotating() != 0;
    if (!held && !on && !rotating)
        return name(Phase::Idle);
    if (held && on && !rotating)
        return name(Phase::Holding);
    if (held && !on && !rotating)
        return name(Phase::Armed);
    if (held && !on && rotating)
        return name(Phase::Previewing);
    return "inconsistent";
}

// Expects a fresh, idle chart, since each phase is reached through the ones before it: press at
// the origin, let the gate tick, then move. The button is left down, so a caller can go on with a
// move or a release.
void driveTo(InteractionChart& t, Phase p)
{
    if (p == Phase::Idle)
        return;
    t.press(0, 0);
    if (p == Phase::Holding)
        return;
    t.host.advance(300);
    if (p == Phase::Armed)
        return;
    // The position is that of the press, and this first move after the tick starts the preview
    // without turning an angle.
    t.move(0, 0, 1);
}

enum class Input { Press, Tick, Move, Release };

// One row of the state table: the input applied in a phase, the phase it must lead to and what it
// alone may cause, as the logs are cleared after the phase is reached.
struct Transition {
    Phase from;
    Input input;
    Phase to;
    Heard heard;
    int clears;                        // redraws and previews both start with Cls
    std::vector<std::int16_t> pointer; // application pointer changes
};

struct TransitionName {
    std::string operator()(const ::testing::TestParamInfo<Transition>& info) const
    {
        // Indexed by the value of Input, so the order here must follow the enumeration. A row from
        // Idle with Press is named IdlePress, which stays unique as long as no pair of phase and
        // input occurs twice.
        static const char* const inputs[] = {"Press", "Tick", "Move", "Release"};
        return std::string(name(info.param.from)) + inputs[static_cast<int>(info.param.input)];
    }
};

class RotationTransitions : public ::testing::TestWithParam<Transition> {};

TEST_P(RotationTransitions, FollowTheStateTable)
{
    const Transition& row = GetParam();
    InteractionChart t;
    t.c().setShow3Daxes(kTrue);
    driveTo(t, row.from);
    ASSERT_EQ(phaseOf(t), name(row.from));
    // Reaching the phase has itself raised events, changed the pointer and drawn, so all three
    // records are emptied before the input under test.
    t.log.heard.clear();
    t.host.pointerChanges.clear();
    t.forgetCalls();
    const double angle1 = t.c().angle1(), angle2 = t.c().angle2();

    // The press lands away from the origin used by driveTo, so the stored mouse position shown
    // below can only come from this press. The move has no displacement, yet in a running preview
    // it still turns the second angle by -3.
    switch (row.input) {
    case Input::Press: t.press(4, -3, 2); break;
    case Input::Tick: t.host.advance(300); break;
    case Input::Move: t.move(0, 0, 1); break;
    case Input::Release: t.release(0, 0); break;
    }

    EXPECT_EQ(phaseOf(t), name(row.to));
    EXPECT_EQ(t.log.heard, row.heard);
    EXPECT_EQ(t.count(RecordingDevice::Op::Clear), row.clears);
    EXPECT_EQ(t.host.pointerChanges, row.pointer);
    // Only a step of the running preview turns the view.
    const bool stepped = row.from == Phase::Previewing && row.input == Input::Move;
    EXPECT_EQ(t.c().angle1() != angle1 || t.c().angle2() != angle2, stepped);
    if (row.input == Input::Press) {
        EXPECT_EQ(Internals::rotation(t.c()).m_lastMouse, (ScreenPoint{4, -3}));
    }
}

// A press during the preview goes back to Holding and needs a new tick. Moves while the gate runs
// raise no MouseMove, and a release there is a plain click without redraw or pointer change. Once
// the gate has ticked, a release clears once and restores the arrow, whether or not a preview was
// started.
INSTANTIATE_TEST_SUITE_P(
    MouseRotation, RotationTransitions,
    ::testing::Values(
        Transition{Phase::Idle, Input::Press, Phase::Holding, {"MouseDown"}, 0, {}},
        Transition{Phase::Previewing, Input::Press, Phase::Holding, {"MouseDown"}, 0, {}},
        Transition{Phase::Holding, Input::Tick, Phase::Armed, {}, 0, {}},
        Transition{Phase::Holding, Input::Move, Phase::Holding, {}, 0, {}},
        Transition{Phase::Holding, Input::Release, Phase::Idle, {}, 0, {}},
        Transition{Phase::Armed, Input::Move, Phase::Previewing, {"MouseMove"}, 1, {kPointerSize}},
        Transition{Phase::Previewing, Input::Move, Phase::Previewing, {"MouseMove"}, 0, {}},
        Transition{Phase::Armed, Input::Release, Phase::Idle, {}, 1, {kPointerArrow}},
        Transition{Phase::Previewing, Input::Release, Phase::Idle, {}, 1, {kPointerArrow}},
        Transition{Phase::Idle, Input::Move, Phase::Idle, {}, 0, {}},
        Transition{Phase::Idle, Input::Release, Phase::Idle, {}, 0, {}}),
    TransitionName());

// A press inside the marked point's box starts a connect drag instead of a rotation. Held flag,
// gate and rotating flag must stay as they were, so after Armed the phase still reads Armed.
TEST(MouseRotation, PressThatMeetsTheConnectTestLeavesTheRotationStateAlone)
{
    for (Phase from : {Phase::Idle, Phase::Armed}) {
        SCOPED_TRACE(name(from));
        InteractionChart t;
        t.useUnitBox();
        t.addPointAt(30, 30);
        // Set directly, without a hover. The press made by driveTo at the origin is 30 units from
        // the point, so it still starts the gate, while the later press is half a unit off each
        // way and falls inside the box.
        t.marks().m_markedPoint = 1;
        driveTo(t, from);
        t.log.heard.clear();

        t.press(30.5f, 29.5f, 2);

        EXPECT_EQ(phaseOf(t), name(from));
        EXPECT_EQ(Internals::drag(t.c()).m_connecting, kTrue);
        EXPECT_EQ(t.log.heard, (Heard{"MouseDown"}));
    }
}

// The move that starts the preview clears once and then draws with the not-xor pen alone. Names
// stay out even though they are switched on.
TEST(MouseRotation, ThePreviewShowsTheFrameAloneInTheNotXorPenWithoutNames)
{
    InteractionChart t;
    t.c().setShow3Daxes(kTrue);
    t.c().setShow3DaxesNames(kTrue);
    t.c().AddPoint3D(1, 2, 3, 4, 255);
    driveTo(t, Phase::Armed);
    t.forgetCalls();

    t.move(0, 0, 1);

    const auto& calls = t.rec().calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, RecordingDevice::Op::Clear);
    // Starts at 1 because call 0 is the Clear, whose pen mode does not matter here.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_NE(calls[i].op, RecordingDevice::Op::Text);
        EXPECT_EQ(calls[i].mode, PenMode::NotXor);
        // No point: every dot of the frame is one pixel, the figure's point is four.
        if (calls[i].op == RecordingDevice::Op::Dot) {
            EXPECT_EQ(calls[i].width, 1);
        }
    }
    // The mode must be back to the copy pen after the preview's drawing, or whatever is drawn next
    // would mix with the pixels beneath it.
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
}

// The names left out of the preview return with the release, one text for each of the three axes,
// and no call may still carry the preview's pen.
TEST(MouseRotation, ReleaseRedrawsWithTheCopyPenAndTheNames)
{
    InteractionChart t;
    t.c().setShow3Daxes(kTrue);
    t.c().setShow3DaxesNames(kTrue);
    driveTo(t, Phase::Previewing);
    t.move(-5, 0, 1);
    t.forgetCalls();

    t.release(-5, 0);

    EXPECT_EQ(t.count(RecordingDevice::Op::Clear), 1);
    EXPECT_EQ(t.count(RecordingDevice::Op::Text), 3);
    for (const auto& call : t.rec().calls)
        EXPECT_EQ(call.mode, PenMode::Copy);
}

// A displacement from the stored mouse position and the change it must make to each angle.
struct Step {
    float dx, dy;
    double dAngle1, dAngle2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Step.
// Without it a failing row would be reported as raw bytes.
void PrintTo(const Step& s, std::ostream* os)
{
    *os << "move (" << s.dx << ", " << s.dy << ")";
}

class RotateByMouse : public ::testing::TestWithParam<Step> {};

TEST_P(RotateByMouse, TurnsOneAngleByThreeDegrees)
{
    const Step& s = GetParam();
    InteractionChart t;
    t.press(10, 10);
    t.host.advance(300);
    t.move(10, 10, 1); // starts the preview, turns nothing
    const double a1 = t.c().angle1(), a2 = t.c().angle2();

    t.move(10 + s.dx, 10 + s.dy, 1);

    EXPECT_DOUBLE_EQ(t.c().angle1() - a1, s.dAngle1);
    EXPECT_DOUBLE_EQ(t.c().angle2() - a2, s.dAngle2);
    // Each step stores its own position, so the next one is measured from here and not from the
    // press.
    EXPECT_EQ(Internals::rotation(t.c()).m_lastMouse, (ScreenPoint{10 + s.dx, 10 + s.dy}));
    // The view coefficients follow the angles at once.
    ViewGeometry expected;
    // A fresh geometry computed from the same distance and angles must agree exactly, which shows
    // that the control recomputed its coefficients during the move.
    expected.setProjection3D(t.c().distanceO(), t.c().angle1(), t.c().angle2());
    EXPECT_EQ(Internals::geometry(t.c()).m_e21, expected.m_e21);
    EXPECT_EQ(Internals::geometry(t.c()).m_e33, expected.m_e33);
}

// The larger displacement picks the angle: (-5, 1) is mostly leftward and adds 3 to the first, (1,
// 5) adds 3 to the second. A tie such as (2, 2) goes to the second angle, whose sign follows dy.
// With (0, 0) dy is not positive, so it counts as -3.
INSTANTIATE_TEST_SUITE_P(MouseRotation, RotateByMouse,
                         ::testing::Values(Step{-5, 1, 3, 0}, Step{5, -1, -3, 0}, Step{1, 5, 0, 3},
                                           Step{-1, -5, 0, -3}, Step{2, 2, 0, 3}, Step{2, -2, 0, -3},
                                           Step{0, 0, 0, -3}));

// The move that starts the preview does not replace the stored position. From the press the next
// displacement is (1, 5), which adds 3 to the second angle; from (-20, 0) it would be (21, 5) and
// take 3 from the first.
TEST(MouseRotation, TheFirstStepIsMeasuredFromThePressNotFromThePreviewMove)
{
    InteractionChart t;
    t.press(0, 0);
    t.host.advance(300);
    t.move(-20, 0, 1);
    const double a1 = t.c().angle1(), a2 = t.c().angle2();

    t.move(1, 5, 1); // from (0, 0): up; from (-20, 0) it would be right

    EXPECT_EQ(t.c().angle1(), a1);
    EXPECT_EQ(t.c().angle2(), a2 + 3);
}

// Each of the 120 moves goes one unit right and takes 3 degrees, 360 in all, so the first angle
// ends at -395 instead of returning to -35. Construction notifies the host of both angles, hence
// the list is emptied first.
TEST(MouseRotation, AnglesAreNeitherWrappedNorNotified)
{
    InteractionChart t;
    t.host.notifications.clear();
    t.press(0, 0);
    t.host.advance(300);
    t.move(0, 0, 1);
    for (int i = 1; i <= 120; ++i)
        t.move(static_cast<float>(i), 0, 1);
    t.release(120, 0);

    EXPECT_DOUBLE_EQ(t.c().angle1(), -35.0 - 360.0);
    EXPECT_TRUE(t.host.notifications.empty());
}

// One past the interval the hold is armed, and that alone commits the release to a redraw and an
// arrow pointer, though the view has not changed.
TEST(MouseRotation, AHoldReleasedWithoutAMoveStillRedrawsOnce)
{
    InteractionChart t;
    t.press(0, 0);
    t.host.advance(301);
    t.host.pointerChanges.clear();
    t.forgetCalls();

    t.release(0, 0);

    EXPECT_EQ(t.count(RecordingDevice::Op::Clear), 1);
    EXPECT_EQ(t.host.pointerChanges, (std::vector<std::int16_t>{kPointerArrow}));
    EXPECT_DOUBLE_EQ(t.c().angle1(), -35);
}

// At 299 the tick is still one away. The release must also stop the gate, as the long wait
// afterwards would otherwise arm a hold with no button down.
TEST(MouseRotation, AClickWithinTheGateRaisesOnlyMouseDown)
{
    InteractionChart t;
    t.log.heard.clear();
    t.press(0, 0);
    t.host.advance(299);
    t.release(0, 0);
    t.host.advance(1000);

    EXPECT_EQ(t.log.heard, (Heard{"MouseDown"}));
    EXPECT_TRUE(t.host.pointerChanges.empty());
    EXPECT_EQ(phaseOf(t), "Idle");
}

// The last move lies three units left of the press, a single step of +3 from the initial -35.
TEST(MouseRotation, EveryButtonBehavesAlike)
{
    for (std::int16_t button : {1, 2, 4}) {
        SCOPED_TRACE(button);
        InteractionChart t;
        t.press(0, 0, button);
        t.host.advance(300);
        t.move(0, 0, button);
        t.move(-3, 0, button);
        t.release(-3, 0, button);
        EXPECT_DOUBLE_EQ(t.c().angle1(), -32);
    }
}

// Here the mark comes from a real hover. A press that misses the box starts a rotation hold but
// does not take the mark away.
TEST(MouseRotation, APressAwayFromTheMarkedPointArmsTheGateAndKeepsTheMark)
{
    // The box is 1 canvas unit each way and open: exactly 1 away is outside.
    for (auto [x, y] : {std::pair{31.0f, 30.0f}, std::pair{30.0f, 29.0f}, std::pair{28.0f, 30.0f}}) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        InteractionChart t;
        t.useUnitBox();
        t.addPointAt(30, 30);
        t.move(30, 30);
        ASSERT_EQ(t.marks().m_markedPoint, 1);

        t.press(x, y);

        EXPECT_EQ(phaseOf(t), "Holding");
        EXPECT_EQ(Internals::drag(t.c()).m_connecting, kFalse);
        EXPECT_EQ(t.marks().m_markedPoint, 1);
    }
}

// The only stored point lies right under the press, so nearness alone is not enough: the mark
// itself must name a stored point before a connect drag starts.
TEST(MouseRotation, APressOnAStaleMarkArmsTheGate)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.marks().m_markedPoint = 7; // names no stored point
    t.log.heard.clear();

    t.press(0, 0);

    EXPECT_EQ(phaseOf(t), "Holding");
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kFalse);
    EXPECT_EQ(t.log.heard, (Heard{"MouseDown"}));
}

// An exception from the host's handler must not leave the control's handler, nor keep the gate
// from starting.
TEST(MouseRotation, MouseDownIgnoresAnErrorFromTheHost)
{
    InteractionChart t;
    t.log.onMouseDown = [] { throw Error(ErrorCategory::Overflow, "host handler"); };
    EXPECT_NO_THROW(t.press(0, 0));
    EXPECT_EQ(phaseOf(t), "Holding");
}

TEST(MouseRotation, TheHostsChangesToTheArgumentsHaveNoEffect)
{
    struct Rewriter : EventLog {
        void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            EventLog::MouseDown(b, s, x, y);
            x = 500;
            y = 500;
        }
    } host;
    // Declared after the sink, so the chart is destroyed first and does not outlive the object its
    // sink pointer names.
    InteractionChart t;
    t.c().setEventSink(&host);
    float x = 3, y = 4;
    std::int16_t button = 1, shift = 0;
    // Called directly, because the arguments are references and the test has to look at its own
    // variables afterwards.
    t.c().PictWChart_MouseDown(button, shift, x, y);
    EXPECT_EQ(x, 500); // the host wrote into the handler's own variables...
    EXPECT_EQ(Internals::rotation(t.c()).m_lastMouse, (ScreenPoint{3, 4})); // ...after the control had used them
}

TEST(MouseRotation, EveryMoveBringsTheFocusToTheChart)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(50, 50);
    // A failed ASSERT inside the lambda returns from the lambda only, and the test goes on.
    auto loseFocus = [&] {
        t.c().PicToPrint().SetFocus();
        ASSERT_EQ(t.c().hasFocus(), kFalse);
    };

    loseFocus();
    t.move(0, 0); // hover
    EXPECT_EQ(t.c().hasFocus(), kTrue);

    t.press(0, 0);
    loseFocus();
    t.move(1, 0, 1); // within the gate
    EXPECT_EQ(t.c().hasFocus(), kTrue);
    t.release(1, 0);

    // The hover marks the point first; without a mark the press would start a rotation hold
    // instead of the connect drag.
    t.move(50, 50);
    t.press(50, 50);
    ASSERT_EQ(Internals::drag(t.c()).m_connecting, kTrue);
    loseFocus();
    t.move(40, 40, 1); // connect drag
    EXPECT_EQ(t.c().hasFocus(), kTrue);
    EXPECT_EQ(t.host.focusWindow(), &t.chart().window());
}

// The second wait covers several more intervals, and the phase must still be Armed.
TEST(MouseRotation, TheGateTicksOnceAndSwitchesItselfOff)
{
    InteractionChart t;
    t.press(0, 0);
    EXPECT_EQ(t.gate().interval(), 300);
    t.host.advance(299);
    EXPECT_TRUE(t.gate().enabled());
    t.host.advance(1);
    EXPECT_FALSE(t.gate().enabled());
    t.host.advance(1000);
    EXPECT_EQ(phaseOf(t), "Armed");
}

} // namespace
