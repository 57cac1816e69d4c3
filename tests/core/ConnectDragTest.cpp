/*
 * Joins two figure points by dragging from one to the other, and checks the marks, pen, recorded
 * drawing calls and events at each stage. A fixture puts three points on the unit box and can
 * start a drag from point 1, emptying the event log and recorded calls so that a test sees only
 * what follows. The order counts: a hover marks the start point, the press on it begins the drag,
 * moves look for a target and the release stores a segment or drops the drag. Two parameterised
 * suites vary the path and the release.
 */
#include "InteractionFixture.h"

#include <gtest/gtest.h>

#include <array>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

using Op = RecordingDevice::Op;
// bands() knows the rubber band by this colour alone, so a segment drawn in the same colour would
// be counted as a band.
constexpr Rgb kMagenta = 0xFF00FF;

/// Points 1 (0, 0), 2 (20, 0), 3 (20.5, 0) on the unit box, where the boxes
/// of 2 and 3 overlap; a drag started from point 1.
struct Dragging : InteractionChart {
    // Passing false leaves the drag unstarted, for tests that must add segments, set the pen or
    // watch the press itself.
    explicit Dragging(bool start = true)
    {
        useUnitBox();
        addPointAt(0, 0);
        addPointAt(20, 0);
        addPointAt(20.5, 0);
        if (start) {
            // The hover has to come first: it marks point 1, and it is the press on a marked point
            // that starts a connection.
            move(0, 0);
            press(0.25f, 0);
        }
        log.heard.clear();
        forgetCalls();
    }
    // The band is drawn in a NotXor pen, so drawing it a second time in the same place removes it.
    // The list therefore alternates between drawing and taking away. With a drag started by the
    // constructor, the press's own band is already forgotten.
    std::vector<RecordingDevice::Call> bands()
    {
        std::vector<RecordingDevice::Call> out;
        for (const auto& k : rec().calls)
            if (k.op == Op::Line && k.color == kMagenta)
                out.push_back(k);
        return out;
    }
};

TEST(ConnectDrag, APressOnTheMarkedPointStartsTheDrag)
{
    Dragging t(false);
    // A width other than the connect pen's 1, so that the later check on DrawWidth shows the press
    // changed it.
    t.chart().setDrawWidth(2);
    t.move(0, 0);
    t.log.heard.clear();
    t.forgetCalls();

    t.press(0.5f, -0.5f);

    const ConnectDragState& d = Internals::drag(t.c());
    EXPECT_EQ(d.m_connecting, kTrue);
    EXPECT_EQ(d.m_connectFrom, 1);
    EXPECT_EQ(d.m_savedDrawMode, kCopyPen);
    // The band's loose end begins at the press position, not at the centre of the point.
    EXPECT_EQ(d.m_rubberEnd, (ScreenPoint{0.5, -0.5}));
    EXPECT_EQ(t.chart().DrawMode(), kNotXorPen);
    EXPECT_EQ(t.chart().DrawWidth(), 1);
    // The hover mark is taken away with the pen it was drawn with.
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    const auto& calls = t.rec().calls;
    // The dot and rectangle undo the hover mark at width 3, and only then comes the first band at
    // width 1. Changing the pen before undoing the mark would leave part of it on the chart.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, Op::Dot);
    EXPECT_EQ(calls[0].width, 3);
    EXPECT_EQ(calls[1].op, Op::Rectangle);
    EXPECT_EQ(calls[1].width, 3);
    EXPECT_EQ(calls[2].op, Op::Line);
    EXPECT_EQ(calls[2].color, kMagenta);
    EXPECT_EQ(calls[2].width, 1);
    EXPECT_EQ(calls[2].mode, PenMode::NotXor);
    // No rotation gate.
    EXPECT_FALSE(t.gate().enabled());
    EXPECT_EQ(t.held(), kFalse);
    EXPECT_EQ(t.log.heard, (Heard{"MouseDown"}));
}

// The moves are made with button 1 held. A target of 0 means that no point is marked at the end of
// the path.
struct TargetPath {
    const char* what;
    std::vector<std::pair<float, float>> moves;
    std::int16_t target;
};

class ConnectTargets : public ::testing::TestWithParam<TargetPath> {};

TEST_P(ConnectTargets, AreFoundUnderThePointer)
{
    const TargetPath& path = GetParam();
    Dragging t;
    for (auto [x, y] : path.moves)
        t.move(x, y, 1);

    EXPECT_EQ(t.marks().m_markedPoint, path.target) << path.what;
    if (path.target > 0) {
        EXPECT_EQ(t.marks().m_markedPointAt, t.screen(path.target));
    }
    // Every move is reported, and no target is ever "selected".
    EXPECT_EQ(t.log.heard, Heard(path.moves.size(), "MouseMove"));
}

// At 20.25 both boxes hold the pointer and point 2, the lower number, wins. At 21.25 the pointer
// is 1.25 from point 2 but 0.75 from point 3, so only the box of 3 holds it. The start point is no
// target for itself.
INSTANTIATE_TEST_SUITE_P(
    ConnectDrag, ConnectTargets,
    ::testing::Values(TargetPath{"onto a point", {{10, 0}, {19.5f, 0.5f}}, 2},
                      TargetPath{"back onto the start point", {{10, 0}, {0, 0}}, 0},
                      TargetPath{"where two boxes overlap", {{20.25f, 0}}, 2},
                      TargetPath{"from one point to the next", {{20, 0}, {21.25f, 0}}, 3},
                      TargetPath{"onto a point and off again", {{20, 0}, {10, 10}}, 0},
                      TargetPath{"staying on a target", {{20, 0}, {20.1f, 0}, {19.9f, 0.1f}}, 2}),
    ByWhat());

TEST(ConnectDrag, TargetMarksAndTheBandAreDrawnInTheConnectPenAndTakenAwayExactly)
{
    Dragging t;
    t.move(20, 0, 1);  // target 2
    t.move(21.25f, 0, 1); // target 3
    t.move(10, 10, 1); // none

    std::vector<RecordingDevice::Call> rects;
    for (const auto& k : t.rec().calls)
        if (k.op == Op::Rectangle)
            rects.push_back(k);
    // 2 on; 2 off, 3 on; 3 off.
    ASSERT_EQ(rects.size(), 4u);
    for (const auto& r : rects) {
        EXPECT_EQ(r.width, 1);
        EXPECT_EQ(r.mode, PenMode::NotXor);
    }
    // A mark must come off at the place it was put on: rectangles 0 and 1 belong to point 2,
    // rectangles 2 and 3 to point 3.
    EXPECT_EQ(rects[0].x1, rects[1].x1);
    EXPECT_EQ(rects[2].x1, rects[3].x1);

    // Each move first draws the band again where the move before drew it.
    const auto bands = t.bands();
    // Three moves give two bands each, one taken away and one drawn. Band 1 is drawn by the first
    // move and repeated as band 2, band 3 is repeated as band 4, and band 5 is still standing.
    ASSERT_EQ(bands.size(), 6u);
    for (std::size_t drawn : {1u, 3u}) {
        const auto& again = bands[drawn + 1];
        EXPECT_EQ((std::array{again.x1, again.y1, again.x2, again.y2}),
                  (std::array{bands[drawn].x1, bands[drawn].y1, bands[drawn].x2, bands[drawn].y2}));
    }
    for (const auto& b : bands) {
        EXPECT_EQ(b.width, 1);
        EXPECT_EQ(b.mode, PenMode::NotXor);
    }
}

TEST(ConnectDrag, ReleaseOnATargetStoresTheSegmentFromTheStartToTheTarget)
{
    Dragging t(false);
    t.c().AddLine3DbyPoints(2, 3, 4, 0); // the last segment stored sets the width
    t.c().setLineColor(0x123456);
    t.move(0, 0);
    t.press(0, 0);
    t.move(20, 0, 1);
    t.log.heard.clear();
    t.forgetCalls();

    t.release(20, 0);

    ASSERT_EQ(t.figure().lineCount(), 2);
    EXPECT_EQ(t.figure().line(2), (Segment3D{1, 2, 4, 0x123456}));
    // Drawn at once, while the connect pen is still set.
    const auto& calls = t.rec().calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().op, Op::Line);
    EXPECT_EQ(calls.back().width, 4);
    EXPECT_EQ(calls.back().mode, PenMode::NotXor);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    // With no point marked, the stored place is that of screen entry 0.
    EXPECT_EQ(t.marks().m_markedPointAt, t.screen(0));
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kFalse);
    EXPECT_EQ(Internals::drag(t.c()).m_connectFrom, 0);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.chart().DrawWidth(), 1);
    EXPECT_EQ(t.log.heard, (Heard{"MouseUp"}));
}

struct ReleaseCase {
    const char* what;
    int segmentsBefore;
    float x, y;
    int segmentsAfter;
};

class ConnectRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ConnectRelease, EndsTheDragWhateverItAdds)
{
    const ReleaseCase& r = GetParam();
    Dragging t(false);
    // The same pair is stored again and again, which fills the table without needing more points.
    for (int i = 0; i < r.segmentsBefore; ++i)
        t.join(2, 3);
    t.chart().setDrawWidth(2);
    t.move(0, 0);
    t.press(0, 0);
    t.move(r.x, r.y, 1);
    t.log.heard.clear();

    t.release(r.x, r.y);

    EXPECT_EQ(t.figure().lineCount(), r.segmentsAfter) << r.what;
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kFalse);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.chart().DrawWidth(), 1); // not restored
    EXPECT_EQ(t.log.heard, (Heard{"MouseUp"}));
    // Nothing is forgotten after the press here. The press draws one band and the move two, so the
    // release must add an odd number for the total to be even.
    EXPECT_TRUE(t.bands().size() % 2 == 0) << "a band is left on the chart";
}

// The table holds 16 segments: the sixteenth is still accepted, a seventeenth is not, and the drag
// ends either way.
INSTANTIATE_TEST_SUITE_P(ConnectDrag, ConnectRelease,
                         ::testing::Values(ReleaseCase{"on a target", 0, 20, 0, 1},
                                           ReleaseCase{"on empty space", 0, 10, 10, 0},
                                           ReleaseCase{"on the start point", 0, 0, 0, 0},
                                           ReleaseCase{"on a target, 15 stored", 15, 20, 0, 16},
                                           ReleaseCase{"on a target, the table full", 16, 20, 0, 16}),
                         ByWhat());

TEST(ConnectDrag, TwoPointsAlreadyJoinedGetASecondSegment)
{
    Dragging t(false);
    t.join(1, 2);
    // Near the point but off the segment, so that the point stays marked.
    t.move(-0.75f, 0.75f);
    ASSERT_EQ(t.marks().m_markedPoint, 1);
    t.press(-0.75f, 0.75f);
    t.move(20, 0, 1);
    t.release(20, 0);
    EXPECT_EQ(t.figure().lineCount(), 2);
    EXPECT_EQ(t.figure().line(1).p1, t.figure().line(2).p1);
    EXPECT_EQ(t.figure().line(1).p2, t.figure().line(2).p2);
}

TEST(ConnectDrag, ASecondButtonArmsTheGateAndTheDragGoesOn)
{
    Dragging t;
    t.press(10, 10, 2);
    EXPECT_TRUE(t.gate().enabled());
    EXPECT_EQ(t.held(), kTrue);
    // Time passes with the gate armed, yet the next move must still go to the drag and not start a
    // rotation.
    t.host.advance(300);

    t.move(20, 0, 3); // still the drag's
    EXPECT_EQ(t.marks().m_markedPoint, 2);
    EXPECT_EQ(t.rotating(), kFalse);
    t.release(20, 0);
    EXPECT_EQ(t.figure().lineCount(), 1);

    // The gate's press is still held: moves now rotate the view.
    const double a2 = t.c().angle2();
    t.move(20, 0, 2);
    EXPECT_EQ(t.rotating(), kTrue);
    t.move(10, 15, 2); // measured from the second press at (10, 10): up
    EXPECT_EQ(t.c().angle2(), a2 + 3);
    t.release(10, 15, 2);
    EXPECT_EQ(t.held(), kFalse);
}

TEST(ConnectDrag, AHostThatClearsTheFigureDuringTheDragBreaksNothing)
{
    Dragging t;
    // The handler removes every point while the drag still names point 1 as its start, so later
    // moves and the release must cope with a start that no longer exists.
    t.log.onMouseMove = [&] { t.c().ClearAll3D(); };
    t.move(20, 0, 1);
    t.log.onMouseMove = nullptr;
    t.move(10, 10, 1);
    t.log.heard.clear();

    t.release(10, 10);

    EXPECT_EQ(t.figure().lineCount(), 0);
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kFalse);
    EXPECT_EQ(t.chart().DrawMode(), kCopyPen);
    EXPECT_EQ(t.log.heard, (Heard{"MouseUp"}));
}

TEST(ConnectDrag, ATargetThatNamesNoPointIsDroppedAtTheRelease)
{
    Dragging t;
    t.move(20, 0, 1);
    // The figure has three points, so 12 is out of range. The release must check the mark before
    // it stores a segment with it.
    t.marks().m_markedPoint = 12;
    t.log.heard.clear();

    t.release(20, 0);

    EXPECT_EQ(t.figure().lineCount(), 0);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.log.heard, (Heard{"MouseUp"}));
}

} // namespace
