/*
 * Exercises what a pointer move with no button held does to the chart. The move runs a pass that
 * first looks for a point in a small box around the pointer, then for a segment under it; a hit is
 * marked and raises PointSelected or LineSelected. Marks are drawn with a NotXor pen, so drawing
 * the same shape a second time takes it away, and the pass remembers index and screen position for
 * that purpose. The tests set stored screen positions directly, move, then compare the marks, the
 * event log and the recorded device calls. Log and calls are cleared just before the move because
 * building the scene can add to them.
 */
#include "InteractionFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

using Op = RecordingDevice::Op;

// A mark that is taken away gets this position along with index 0; for a segment mark both ends
// are set to it.
const ScreenPoint kParked{-110, 100}; // (ScaleLeft - 10, ScaleTop) of the unit box

/// Just inside the box of 1 canvas unit.
const double kInside = std::nextafter(1.0, 0.0);

// Offset of the point from a pointer at (0, 0), in canvas units, and whether the move should
// select it.
struct BoxCase {
    double dx, dy;
    bool hit;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of BoxCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const BoxCase& b, std::ostream* os)
{
    *os << "point at (" << b.dx << ", " << b.dy << ") from the pointer";
}

class HoverBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(HoverBox, IsOpenOnEverySide)
{
    const BoxCase& b = GetParam();
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(b.dx, b.dy);
    t.log.heard.clear();

    t.move(0, 0);

    EXPECT_EQ(t.marks().m_markedPoint, b.hit ? 1 : 0);
    // A pass that completes raises no MouseMove, whether it hits or not, so a miss leaves the log
    // empty.
    EXPECT_EQ(t.log.heard, b.hit ? Heard{"PointSelected"} : Heard{});
}

// The box is open: an offset of exactly 1 misses, while the largest double below 1 hits. Both axes
// must be inside, so {kInside, 1} misses although its x alone would do.
INSTANTIATE_TEST_SUITE_P(HoverSelection, HoverBox,
                         ::testing::Values(BoxCase{1, 0, false}, BoxCase{-1, 0, false}, BoxCase{0, 1, false},
                                           BoxCase{0, -1, false}, BoxCase{kInside, 1, false},
                                           BoxCase{kInside, kInside, true}, BoxCase{-kInside, -kInside, true},
                                           BoxCase{0, 0, true}));

// The search stops at the first point inside the box and does not compare distances. Point 2 is
// 0.5 away and wins over point 3, which lies exactly under the pointer; one event and one
// rectangle show that point 3 was not handled as well.
TEST(HoverSelection, TheFirstHitInIndexOrderWins)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(5, 5);     // 1: outside
    t.addPointAt(0.5, 0);   // 2
    t.addPointAt(0, 0);     // 3: nearer, but later
    t.log.heard.clear();

    t.move(0, 0);

    EXPECT_EQ(t.marks().m_markedPoint, 2);
    EXPECT_EQ(t.marks().m_markedPointAt, (ScreenPoint{0.5, 0}));
    EXPECT_EQ(t.log.heard, (Heard{"PointSelected"}));
    EXPECT_EQ(t.count(Op::Rectangle), 1);
}

TEST(HoverSelection, TheMarkIsARedSquareAroundADotInThePointsColourInTheHoverPen)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(10, 20, 0x00FF00);
    t.chart().setDrawWidth(2);
    t.forgetCalls();

    // The pointer is 0.2 units off the point on both axes, well inside the box.
    t.move(10.2f, 20.2f);

    const auto& calls = t.rec().calls;
    // An assertion that stops the test, because the lines below index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, Op::Dot);
    EXPECT_EQ(calls[0].width, 3);
    EXPECT_EQ(calls[0].color, 0x00FF00u); // device colours are 0xRRGGBB: green either way
    EXPECT_EQ(calls[0].mode, PenMode::NotXor);
    EXPECT_EQ(calls[1].op, Op::Rectangle);
    EXPECT_EQ(calls[1].color, 0xFF0000u);
    EXPECT_EQ(calls[1].width, 3);
    EXPECT_EQ(calls[1].mode, PenMode::NotXor);
    // Half-size 1 canvas unit = 2 pixels around the point's pixel.
    const int cx = calls[0].x1, cy = calls[0].y1;
    // The square spans 2 canvas units, and 2 x 2 pixels = 4. Absolute differences and minima are
    // used so that the check does not depend on which corners the device is given, as y runs
    // upwards in this scale.
    EXPECT_EQ(std::abs(calls[1].x2 - calls[1].x1), 4);
    EXPECT_EQ(std::abs(calls[1].y2 - calls[1].y1), 4);
    EXPECT_EQ(std::min(calls[1].x1, calls[1].x2), cx - 2);
    EXPECT_EQ(std::min(calls[1].y1, calls[1].y2), cy - 2);
    // The pass leaves the chart's own pen as it found it.
    EXPECT_EQ(t.chart().DrawWidth(), 2);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.chart().FillStyle(), 1);
}

// Each further move on a marked point first draws the old mark again, which erases it, and then
// draws the new one. Two moves therefore give 2 x 2 = 4 rectangles, and an even number leaves the
// mark visible.
TEST(HoverSelection, StayingOnAPointRedrawsItsMarkAndReportsItEveryTime)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.move(0, 0);
    t.log.heard.clear();
    t.forgetCalls();

    t.move(0.3f, 0);
    t.move(-0.3f, 0.3f);

    EXPECT_EQ(t.log.heard, (Heard{"PointSelected", "PointSelected"}));
    EXPECT_EQ(t.count(Op::Rectangle), 4); // each move: away and back
    EXPECT_EQ(t.marks().m_markedPoint, 1);
}

TEST(HoverSelection, LeavingAPointTakesItsMarkAwaySilently)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.move(0, 0);
    // The rectangle is the last call of a hit, after the dot. It is copied by value because
    // forgetCalls() below empties the list it comes from.
    const RecordingDevice::Call mark = t.rec().calls.back();
    t.log.heard.clear();
    t.forgetCalls();

    t.move(30, 30);

    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.marks().m_markedPointAt, kParked);
    EXPECT_TRUE(t.log.heard.empty());
    ASSERT_EQ(t.count(Op::Rectangle), 1);
    const RecordingDevice::Call& again = t.rec().calls.back();
    // NotXor drawing restores the pixels only if the second rectangle has exactly the corners of
    // the first.
    EXPECT_EQ((std::array{again.x1, again.y1, again.x2, again.y2}), (std::array{mark.x1, mark.y1, mark.x2, mark.y2}));
}

// The point pass runs before the segment pass, so both events are heard in that order. When the
// segment is hit, the point mark just drawn is taken away again, which leaves index 0 for the
// point and 1 for the segment.
TEST(HoverSelection, APointOnASegmentReportsBothAndLeavesTheSegmentMarked)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(20, 0);
    t.join(1, 2);
    t.log.heard.clear();
    t.forgetCalls();

    t.move(0, 0);

    EXPECT_EQ(t.log.heard, (Heard{"PointSelected", "LineSelected"}));
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.marks().m_markedLine, 1);
    EXPECT_EQ(t.marks().m_markedLineFrom, (ScreenPoint{0, 0}));
    EXPECT_EQ(t.marks().m_markedLineTo, (ScreenPoint{20, 0}));
    // The point mark went on and off again; the segment mark stays.
    EXPECT_EQ(t.count(Op::Rectangle), 2);
    EXPECT_EQ(t.count(Op::Line), 1);
}

// The stored screen positions of the two ends, the pointer position, and whether the segment
// should be selected.
struct SegmentCase {
    // Used in failure messages and, through ByWhat, as the test name. Names must still differ once
    // other characters than letters and digits have become underscores: "2.5 to 2" turns into
    // 2_5_to_2.
    const char* what;
    ScreenPoint from, to;
    float x, y;
    bool hit;
};

class HoverSegment : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(HoverSegment, HitsOnlyOnTheSegment)
{
    const SegmentCase& s = GetParam();
    InteractionChart t;
    t.useUnitBox();
    // With point selection on, a pointer on an end, as in the case at (20, 0), would raise
    // PointSelected too and spoil the comparison of the log.
    t.c().setSelectPointByMouse(kFalse);
    t.addPointAt(s.from.x, s.from.y);
    t.addPointAt(s.to.x, s.to.y);
    t.join(1, 2);
    t.log.heard.clear();

    t.move(s.x, s.y);

    EXPECT_EQ(t.marks().m_markedLine, s.hit ? 1 : 0) << s.what;
    EXPECT_EQ(t.log.heard, s.hit ? Heard{"LineSelected"} : Heard{}) << s.what;
}

// One canvas unit is 2 pixels; each value v becomes round(2v + 0.5), halves to even.
INSTANTIATE_TEST_SUITE_P(
    HoverSelection, HoverSegment,
    ::testing::Values(SegmentCase{"middle", {-20, 0}, {20, 0}, 0, 0, true},
                      SegmentCase{"an end", {-20, 0}, {20, 0}, 20, 0, true},
                      SegmentCase{"one pixel off", {-20, 0}, {20, 0}, 0, 0.5f, false},
                      SegmentCase{"beyond the first end", {-20, 0}, {20, 0}, -25, 0, false},
                      SegmentCase{"beyond the second end", {-20, 0}, {20, 0}, 25, 0, false},
                      SegmentCase{"slanted, on it", {0, 0}, {10, 10}, 5, 5, true},
                      SegmentCase{"ends on one pixel", {0, 0}, {-0.1, -0.1}, 0, 0, false},
                      // 2 x 1.0 + 0.5 = 2.5 rounds to 2, the row of a segment at 2 x 0.75 + 0.5 = 2
                      SegmentCase{"2.5 to 2", {-20, 0.75}, {20, 0.75}, 0, 1.0f, true},
                      SegmentCase{"2.5 not to 3", {-20, 1.25}, {20, 1.25}, 0, 1.0f, false},
                      // 2 x 1.5 + 0.5 = 3.5 rounds to 4, the row of a segment at 2 x 1.75 + 0.5 = 4
                      SegmentCase{"3.5 to 4", {-20, 1.75}, {20, 1.75}, 0, 1.5f, true},
                      SegmentCase{"3.5 not to 3", {-20, 1.25}, {20, 1.25}, 0, 1.5f, false},
                      // Every pixel fits 32 bits, their differences and products do not.
                      SegmentCase{"ends 2^32 pixels apart", {-1.07e9, -1.07e9}, {1.07e9, 1.07e9}, 1.07e9f,
                                  1.07e9f, false}),
    ByWhat());

// PointSelected passes references into the stored point, so what the handler assigns changes the
// figure at once. The stored screen position is not recomputed by that, so the mark can still be
// found and erased where it was drawn.
TEST(HoverSelection, APointSelectedHandlerWritesIntoThePointsOwnRecord)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.move(0, 0);
    const RecordingDevice::Call mark = t.rec().calls.back();
    const Point3D before = t.figure().point(1);
    t.log.onPointSelected = [&](double& x, double&, double& z, std::int16_t& width, std::int32_t& color) {
        // Comparing addresses proves that the handler sees the record itself; equal values would
        // also be true of a copy.
        EXPECT_EQ(&x, &t.figure().point(1).x);
        EXPECT_EQ(&color, &t.figure().point(1).color);
        z = 5;
        width = 6;
    };

    t.move(0.2f, 0);

    EXPECT_EQ(t.figure().point(1).z, 5);
    EXPECT_EQ(t.figure().point(1).width, 6);
    EXPECT_EQ(t.figure().point(1).x, before.x);
    EXPECT_EQ(t.screen(1), (ScreenPoint{0, 0})); // shown where it was until the next redraw

    // The handler captures locals by reference and holds expectations for a hit, so it is removed
    // before the move that leaves the point.
    t.log.onPointSelected = nullptr;
    t.forgetCalls();
    t.move(30, 30);
    ASSERT_EQ(t.count(Op::Rectangle), 1);
    const RecordingDevice::Call& again = t.rec().calls.back();
    EXPECT_EQ(again.x1, mark.x1);
    EXPECT_EQ(again.y1, mark.y1);
}

// Unlike the point event, this one passes the six coordinates as copies, while width and colour
// refer to the segment's record. The handler writes to both kinds, and only width and colour
// arrive in the figure.
TEST(HoverSelection, ALineSelectedHandlerGetsCopiesOfTheEndsAndTheSegmentsOwnWidthAndColour)
{
    InteractionChart t;
    t.useUnitBox();
    t.c().setSelectPointByMouse(kFalse);
    // Six different coordinates make a swapped end or axis visible. place() then sets the screen
    // positions, so the hit does not depend on how these coordinates are projected.
    t.c().AddPoint3D(1, 2, 3, 1, 0);
    t.c().AddPoint3D(4, 5, 6, 1, 0);
    t.place(1, -20, 0);
    t.place(2, 20, 0);
    t.join(1, 2, 0x00FF00);
    t.log.onLineSelected = [&](double& x1, double& y1, double& z1, double& x2, double& y2, double& z2,
                               std::int16_t& width, std::int32_t& color) {
        EXPECT_EQ((std::array{x1, y1, z1, x2, y2, z2}), (std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
        x1 = 100;
        z2 = 100;
        width = 4;
        color = 0;
    };

    t.move(0, 0);

    EXPECT_EQ(t.figure().point(1).x, 1);
    EXPECT_EQ(t.figure().point(2).z, 6);
    EXPECT_EQ(t.figure().line(1).width, 4);
    EXPECT_EQ(t.figure().line(1).color, 0);
}

// The pen is switched before the handlers are called and put back after the pass. A handler that
// makes the control draw therefore draws in NotXor mode with width 3.
TEST(HoverSelection, TheHostsHandlersRunWithTheHoverPenInForce)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(20, 0);
    t.addPointAt(-20, 0);
    // Runs from (20, 0) to (-20, 0), so it passes under the pointer without having point 1 as an
    // end.
    t.join(2, 3);
    std::vector<std::array<int, 3>> pens;
    auto pen = [&] { pens.push_back({t.chart().DrawMode(), t.chart().DrawWidth(), t.chart().FillStyle()}); };
    std::vector<RecordingDevice::Call> added;
    t.log.onPointSelected = [&](double&, double&, double&, std::int16_t&, std::int32_t&) {
        pen();
        // What the handler makes the control draw is drawn with that pen too.
        t.forgetCalls();
        // The new segment from (0, 0) to (20, 0) also lies under the pointer, yet LineSelected is
        // heard once, since one segment is selected per pass.
        EXPECT_EQ(t.c().AddLine3DbyPoints(1, 2, 1, 0), kTrue);
        added = t.rec().calls;
    };
    t.log.onLineSelected = [&](double&, double&, double&, double&, double&, double&, std::int16_t&, std::int32_t&) {
        pen();
    };

    t.move(0, 0);

    EXPECT_EQ(t.log.heard, (Heard{"PointSelected", "LineSelected"}));
    // Two equal entries, one per event, each holding draw mode, width and fill style.
    EXPECT_EQ(pens, (std::vector<std::array<int, 3>>(2, {kNotXorPen, 3, 1})));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].op, Op::Line);
    EXPECT_EQ(added[0].mode, PenMode::NotXor);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.chart().DrawWidth(), 1);
}

// While a handler holds references into a table, adding to that table is refused with kFalse. The
// pin covers one table at a time: a point can be added during LineSelected, whose coordinates are
// copies.
TEST(HoverSelection, TheReferencedTableCannotChangeLengthDuringTheEvent)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(20, 0);
    t.join(1, 2);
    Flag16 pointDuringPointSelected = 0, pointDuringLineSelected = 0, lineDuringLineSelected = 0;
    t.log.onPointSelected = [&](double&, double&, double&, std::int16_t&, std::int32_t&) {
        pointDuringPointSelected = t.c().AddPoint3D(9, 9, 9, 1, 0);
    };
    t.log.onLineSelected = [&](double&, double&, double&, double&, double&, double&, std::int16_t&, std::int32_t&) {
        lineDuringLineSelected = t.c().AddLine3DbyPoints(2, 1, 1, 0);
        pointDuringLineSelected = t.c().AddPoint3D(9, 9, 9, 1, 0);
    };

    t.move(0, 0);

    EXPECT_EQ(pointDuringPointSelected, kFalse);
    EXPECT_EQ(lineDuringLineSelected, kFalse);
    EXPECT_EQ(pointDuringLineSelected, kTrue); // the points are free while the segment is referenced
    // The same call that was refused inside the handler succeeds now, so the pin ended with the
    // event.
    EXPECT_EQ(t.c().AddLine3DbyPoints(2, 1, 1, 0), kTrue);
    EXPECT_FALSE(t.figure().pointsPinned() || t.figure().linesPinned());
}

// The handler removes the very point it was called for. The pass then drops the mark and does not
// report segment 1-2, although it runs through the pointer.
TEST(HoverSelection, AHandlerThatRemovesThePointLeavesThePassConsistent)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(20, 0);
    t.addPointAt(-20, 0);
    t.join(1, 2);
    t.log.onPointSelected = [&](double& x, double& y, double& z, std::int16_t&, std::int32_t&) {
        t.c().RemovePoint3D(x, y, z, kFalse);
    };
    t.log.heard.clear();

    t.move(0, 0);

    // No error abandoned the pass: no MouseMove, and the pen is back.
    EXPECT_EQ(t.log.heard, (Heard{"PointSelected"}));
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    // The removed point leaves the table when the host's clock advances and a timer runs, not
    // inside the handler. Three points become two, and the segment that used the removed one goes
    // with it.
    t.host.advance(1);
    EXPECT_EQ(t.figure().pointCount(), 2);
    EXPECT_EQ(t.figure().lineCount(), 0);
}

// A segment mark is erased by drawing it again only if its ends are still at the remembered
// positions. If an end has moved, a second drawing would not cancel the first, so the pass just
// resets the index and parks both ends.
TEST(HoverSelection, ASegmentMarkIsClearedWhenLeftEvenIfItsEndsHaveMoved)
{
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "ends drawn elsewhere" : "ends in place");
        InteractionChart t;
        t.useUnitBox();
        t.addPointAt(-20, 0);
        t.addPointAt(20, 0);
        t.join(1, 2);
        t.move(0, 0);
        ASSERT_EQ(t.marks().m_markedLine, 1);
        if (moved)
            t.place(1, -20, 10);
        t.forgetCalls();

        t.move(0, 30);

        EXPECT_EQ(t.marks().m_markedLine, 0);
        EXPECT_EQ(t.marks().m_markedLineFrom, kParked);
        EXPECT_EQ(t.marks().m_markedLineTo, kParked);
        // Drawn away only where it is still drawn.
        EXPECT_EQ(t.count(Op::Line), moved ? 0 : 1);
    }
}

// The same rule for a point: the mark was drawn at (0, 0) but the point is now stored at (5, 5),
// so the mark is forgotten without a rectangle.
TEST(HoverSelection, APointMarkWhosePointMovedIsClearedWithoutDrawing)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.move(0, 0);
    t.place(1, 5, 5);
    t.forgetCalls();

    t.move(30, 30);

    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.marks().m_markedPointAt, kParked);
    EXPECT_EQ(t.count(Op::Rectangle), 0);
}

// Switching point selection off skips the whole point part of the pass, including the clearing of
// an old mark. The index stays 1, and a later press uses it to begin connecting.
TEST(HoverSelection, WithPointSelectionOffAnEarlierPointMarkStays)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.move(0, 0);
    t.c().setSelectPointByMouse(kFalse);
    t.forgetCalls();
    t.log.heard.clear();

    t.move(30, 30);
    t.move(0, 0);

    EXPECT_EQ(t.marks().m_markedPoint, 1);
    EXPECT_TRUE(t.rec().calls.empty());
    EXPECT_TRUE(t.log.heard.empty());
    t.press(0, 0);
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kTrue); // still where a connect drag starts
}

TEST(HoverSelection, WithBothSwitchesOffThePassOnlySavesAndRestoresThePen)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(20, 0);
    t.join(1, 2);
    t.c().setSelectPointByMouse(kFalse);
    t.c().setSelectLineByMouse(kFalse);
    // Fill style 0 and width 2 differ from the hover pen's 1 and 3, so a missing restore would
    // show.
    t.chart().setFillStyle(0);
    t.chart().setDrawWidth(2);
    t.forgetCalls();

    t.move(0, 0);

    EXPECT_TRUE(t.rec().calls.empty());
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.marks().m_markedLine, 0);
    EXPECT_EQ(t.chart().FillStyle(), 0);
    EXPECT_EQ(t.chart().DrawWidth(), 2);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
}

// Show3D leaves the point at the same screen position, so the remembered position still matches
// and the pass draws the rectangle once on leaving. This test keeps the chart's own scale and
// reads the position the control computed.
TEST(HoverSelection, AfterARedrawInPlaceTheMarkIsDrawnOnceMoreWhenLeft)
{
    InteractionChart t;
    t.c().AddPoint3D(0, 0, 0, 2, 0);
    const ScreenPoint at = t.screen(1);
    t.move(static_cast<float>(at.x), static_cast<float>(at.y));
    ASSERT_EQ(t.marks().m_markedPoint, 1);
    t.c().Show3D(kTrue);
    ASSERT_EQ(t.screen(1), at);
    t.forgetCalls();

    t.move(static_cast<float>(at.x) + 1000, static_cast<float>(at.y));

    EXPECT_EQ(t.count(Op::Rectangle), 1);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
}

// Indices kept in marks and segments may be stale, so the pass checks them before use. Point mark
// 3 exceeds the two stored points and segment 1 names point 9; neither is drawn, and the single
// line is the new mark on segment 2.
TEST(HoverSelection, MarksAndSegmentsThatNameNoStoredElementAreLeftAlone)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(-20, 0);
    t.addPointAt(20, 0);
    t.join(1, 2);
    t.join(2, 1);
    t.lineRecord(1).p2 = 9; // an end that names no point
    t.marks().m_markedPoint = 3;
    t.marks().m_markedLine = 1;
    t.forgetCalls();
    t.log.heard.clear();

    t.move(0, 0);

    // Segment 1 is skipped, segment 2 is hit; no error abandoned the pass.
    EXPECT_EQ(t.marks().m_markedLine, 2);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.log.heard, (Heard{"LineSelected"}));
    EXPECT_EQ(t.count(Op::Line), 1);
    EXPECT_EQ(t.count(Op::Rectangle), 0);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
}

// At 2 pixels per unit, 2e9 becomes 4e9, above the 32-bit maximum of about 2.147e9, so converting
// the segment's end fails. The point mark set earlier in the same move stays, because the segment
// pass did not get as far as a hit.
TEST(HoverSelection, APixelPositionBeyond32BitsAbandonsTheMove)
{
    InteractionChart t;
    t.useUnitBox();
    t.addPointAt(0, 0);
    t.addPointAt(2e9, 0); // 4e9 pixels
    t.join(1, 2);
    t.log.heard.clear();

    t.move(0, 0);

    // The point pass ran and reported; the segment pass failed and the move was
    // reported. The chart's own pen is back, so later drawing is not xor-ed.
    EXPECT_EQ(t.log.heard, (Heard{"PointSelected", "MouseMove"}));
    EXPECT_EQ(t.marks().m_markedPoint, 1);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.chart().DrawWidth(), 1);
}

} // namespace
