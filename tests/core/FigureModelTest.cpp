/*
 * Drives the control through its calls and checks what that leaves in the figure's point and
 * segment tables, the screen slots and the recorded drawing calls. Elements are numbered from 1,
 * and segments name their points by these numbers, so a point that changes slots must have its
 * segment ends changed too. A removal runs in two steps: the call refills the freed slot from the
 * last one, and the table is shortened later, on a timer tick that the tests bring about with
 * f.host.advance(1). Tests that look at drawing empty f.rec().calls just before the step they
 * examine.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trelvo;
using trelvo::testing::ShownControl;
using trelvo::testing::Internals;
using Op = RecordingDevice::Op;

namespace {

// Points are stored along the x axis from 0, so in an empty figure point number i lies at x = i -
// 1. A failed ASSERT here leaves just this helper, and the calling test goes on.
void fillPoints(Trelvoctl& c, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c.AddPoint3D(i, 0, 0, 1, 0), kTrue);
}

Segment3D seg(const Trelvoctl& c, int i)
{
    return c.figure().line(i);
}

} // namespace

TEST(Insertion, FullTablesRefuseWithoutDrawingOrChanging)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 16);
    // The sixteen successful insertions may have drawn, so their calls are dropped before the
    // refused one is tried.
    f.rec().calls.clear();
    EXPECT_EQ(c.AddPoint3D(99, 0, 0, 1, 0), kFalse);
    EXPECT_TRUE(f.rec().calls.empty());
    EXPECT_EQ(c.figure().pointCount(), 16);
    EXPECT_EQ(c.screenCount(), 16);

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(c.AddLine3DbyPoints(1, 2, 2, 0), kTrue);
    // The sixteen accepted segments all join points 1 and 2, so duplicates are allowed and it is
    // the full table that refuses this one. Its width of 5 must not replace the 2 set by the last
    // accepted segment.
    EXPECT_EQ(c.AddLine3DbyPoints(1, 2, 5, 0), kFalse);
    EXPECT_EQ(c.lineWidth(), 2); // a refused insertion leaves it
    c.ClearAll3D();
    fillPoints(c, 3);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(c.AddLine3DbyPoints(1, 2, 1, 0), kTrue);
    // With 3 of 16 points in use there is room for both new ends, so the refusal comes from the
    // segment table. The point count must stay 3: ends stored before that check would be left
    // behind without a segment.
    EXPECT_EQ(c.AddLine3D(50, 50, 50, 60, 60, 60, 1, 0), kFalse);
    EXPECT_EQ(c.figure().pointCount(), 3);
}

TEST(Insertion, AddLine3DScanCases)
{
    // Each case starts with A, B, A as points 1, 2 and 3. The scan lets a later match replace an
    // earlier one, but stops once both ends are found. A to B therefore ends at point 2 with A
    // still 1, while A to C runs through the table, takes A as 3 and appends C as 4. Two equal new
    // ends are not merged and become 4 and 5.
    const Point3D A{1, 2, 3, 1, 0}, B{4, 5, 6, 1, 0};
    struct Case {
        const char* what;
        Coord3D e1, e2;
        Segment3D expected; // p1, p2
        int pointsAfter;
    } cases[] = {
        {"A to B stops at B", {1, 2, 3}, {4, 5, 6}, {1, 2, 0, 0}, 3},
        {"A to new C: later A wins", {1, 2, 3}, {7, 7, 7}, {3, 4, 0, 0}, 4},
        {"A to A", {1, 2, 3}, {1, 2, 3}, {1, 1, 0, 0}, 3},
        {"both new and equal", {9, 9, 9}, {9, 9, 9}, {4, 5, 0, 0}, 5},
        {"a hair off A is new", {1, 2, 3.0000000001}, {4, 5, 6}, {4, 2, 0, 0}, 4},
    };
    for (const Case& k : cases) {
        ShownControl f;
        Trelvoctl& c = f.c();
        for (const Point3D& p : {A, B, A})
            c.AddPoint3D(p.x, p.y, p.z, p.width, p.color);
        ASSERT_EQ(c.AddLine3D(k.e1.x, k.e1.y, k.e1.z, k.e2.x, k.e2.y, k.e2.z, 3, 0x00FF00), kTrue) << k.what;
        EXPECT_EQ(seg(c, 1).p1, k.expected.p1) << k.what;
        EXPECT_EQ(seg(c, 1).p2, k.expected.p2) << k.what;
        EXPECT_EQ(c.figure().pointCount(), k.pointsAfter) << k.what;
        EXPECT_EQ(c.lineWidth(), 3);
        // Points from 4 on were created by AddLine3D. They take the segment's colour, but their
        // width is 1 and not the segment's 3.
        for (int i = 4; i <= c.figure().pointCount(); ++i) {
            EXPECT_EQ(c.figure().point(i).width, 1) << k.what;
            EXPECT_EQ(c.figure().point(i).color, 0x00FF00) << k.what;
        }
    }
}

TEST(Insertion, SegmentsNeverNameMissingPoints)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 2);
    // Two points are stored, so the pairs try an end at 0, one just past the count, a negative one
    // and one beyond the table's 16 slots. One bad end is enough to refuse the segment, whichever
    // end it is.
    for (auto [a, b] : {std::pair<int, int>{0, 1}, {1, 3}, {-1, 2}, {2, 17}})
        EXPECT_EQ(c.AddLine3DbyPoints(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), 1, 0), kFalse);
    EXPECT_EQ(c.figure().lineCount(), 0);
    // Both ends may name the same point.
    EXPECT_EQ(c.AddLine3DbyPoints(2, 2, 1, 0), kTrue);

    // Two new ends but one free slot: nothing at all is added.
    fillPoints(c, 13);
    EXPECT_EQ(c.figure().pointCount(), 15);
    EXPECT_EQ(c.AddLine3D(70, 0, 0, 80, 0, 0, 1, 0), kFalse);
    EXPECT_EQ(c.figure().pointCount(), 15);
    EXPECT_EQ(c.figure().lineCount(), 1);
    // The origin is already stored, so just the other end needs a slot, and 15 + 1 fills the table
    // exactly.
    EXPECT_EQ(c.AddLine3D(0, 0, 0, 80, 0, 0, 1, 0), kTrue);
    EXPECT_EQ(c.figure().pointCount(), 16);
}

TEST(Insertion, ClearingKeepsTheParkedSlotAndRedraws)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    // Slot 0 belongs to no point and screenCount leaves it out: after one insertion the count is
    // 1. Clearing must bring back the same value there.
    const ScreenPoint parked = c.screen(0);
    fillPoints(c, 3);
    c.AddLine3DbyPoints(1, 2, 1, 0);
    const ScreenPoint s2 = c.screen(2);
    c.ClearAll3Dsegments();
    EXPECT_EQ(c.figure().lineCount(), 0);
    EXPECT_EQ(c.figure().pointCount(), 3);
    EXPECT_EQ(c.screen(2), s2);
    f.rec().calls.clear();
    c.ClearAll3D();
    EXPECT_EQ(f.count(Op::Clear), 1);
    // The segment table was already empty before ClearAll3D, so none of these lines is a stored
    // segment.
    EXPECT_EQ(f.count(Op::Line), 19);
    EXPECT_EQ(c.figure().pointCount(), 0);
    EXPECT_EQ(c.screen(0), parked);
    EXPECT_EQ(c.AddPoint3D(1, 1, 1, 1, 0), kTrue);
    EXPECT_EQ(c.screenCount(), 1);
}

TEST(Insertion, ANewPointsScreenSlotStartsAtTheCentreWhateverWasDrawnThereBefore)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 2);
    // Makes sure slot 2 held something other than the centre; otherwise the last check would pass
    // even if the old position were kept.
    ASSERT_NE(c.screen(2), (ScreenPoint{0, 0}));
    ASSERT_EQ(c.RemovePoint3D(1, 0, 0, kFalse), kTrue);
    // Point 2 was copied into slot 1 by the removal. This tick cuts slot 2 off, and the next
    // insertion brings it back into use.
    f.host.advance(1);
    ASSERT_EQ(c.screenCount(), 1);
    // A dot of width 0 is stored but cannot be drawn, so its slot keeps what it started with.
    EXPECT_EQ(c.AddPoint3D(7, 7, 7, 0, 0), kFalse);
    EXPECT_EQ(c.screenCount(), 2);
    EXPECT_EQ(c.screen(2), (ScreenPoint{0, 0}));
}

TEST(Removal, ToleranceIsStrictlyBelowOneTenThousandth)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(1, 2, 3, 1, 0);
    // 1.001 is 0.001 away from the stored x and misses; 1.00005 is 0.00005 away and matches.
    EXPECT_EQ(c.RemovePoint3D(1.001, 2, 3, kFalse), kFalse);
    EXPECT_EQ(c.RemovePoint3D(1.00005, 2, 3, kFalse), kTrue);
    // Two near points: the lower index goes.
    f.host.advance(1);
    c.AddPoint3D(5, 5, 5, 1, 0);
    c.AddPoint3D(5.00002, 5, 5, 1, 0);
    c.AddPoint3D(9, 9, 9, 1, 0);
    // 5.00001 is within the tolerance of points 1 and 2. Point 1 goes and the last point, at 9,
    // takes its slot, so the near twin is still point 2 afterwards.
    EXPECT_EQ(c.RemovePoint3D(5.00001, 5, 5, kFalse), kTrue);
    f.host.advance(1);
    EXPECT_EQ(c.figure().point(1).x, 9);
    EXPECT_EQ(c.figure().point(2).x, 5.00002);
}

TEST(Removal, PointTakesItsSegmentsAtOnceAndTheTickCompacts)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 5); // points at x = 0..4
    // Segment 4 (last) also uses point 1, and is moved into a freed slot.
    c.AddLine3DbyPoints(1, 2, 1, 0); // 1
    c.AddLine3DbyPoints(3, 5, 1, 0); // 2: uses the last point
    c.AddLine3DbyPoints(2, 1, 1, 0); // 3
    c.AddLine3DbyPoints(1, 4, 1, 0); // 4
    // Segments 1, 3 and 4 name point 1 and go. A segment moved into a freed slot has to be tested
    // as well, or segment 4 would survive in slot 1. What is left is the old segment 2, now in
    // slot 1.
    ASSERT_EQ(c.RemovePoint3D(0, 0, 0, kTrue), kTrue);

    // Pending: the segment table has already lost three, the point table is as long as before.
    EXPECT_EQ(c.figure().lineCount(), 1);
    EXPECT_EQ(c.figure().pointCount(), 5);
    // Slot 1 already holds a copy of point 5, in the figure and on the screen side, but the
    // surviving segment still names 5. That works because slot 5 stays until the tick.
    EXPECT_EQ(c.figure().point(1), c.figure().point(5));
    EXPECT_EQ(c.screen(1), c.screen(5));
    EXPECT_EQ(seg(c, 1).p2, 5);
    EXPECT_TRUE(c.TimerRedim3Dpoints().enabled());

    f.rec().calls.clear();
    f.host.advance(1);
    EXPECT_FALSE(c.TimerRedim3Dpoints().enabled());
    EXPECT_EQ(c.figure().pointCount(), 4);
    EXPECT_EQ(c.screenCount(), 4);
    EXPECT_EQ(seg(c, 1).p1, 3);
    EXPECT_EQ(seg(c, 1).p2, 1); // re-pointed to the hole
    EXPECT_EQ(c.figure().point(1).x, 4);
    EXPECT_EQ(f.count(Op::Clear), 1); // updateGraphArea True: a full redraw
}

TEST(Removal, ErasesInTheChartsBackgroundAndLastPointMovesNothing)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 3);
    f.rec().calls.clear();
    ASSERT_EQ(c.RemovePoint3D(2, 0, 0, kFalse), kTrue);
    // The single call is the removed dot painted over. Nothing else is drawn, neither now nor on
    // the tick.
    ASSERT_EQ(f.rec().calls.size(), 1u);
    EXPECT_EQ(f.rec().calls[0].op, Op::Dot);
    EXPECT_EQ(f.rec().calls[0].color, f.host.systemColor(5));
    f.rec().calls.clear();
    f.host.advance(1);
    EXPECT_TRUE(f.rec().calls.empty()); // no redraw asked for
    EXPECT_EQ(c.figure().pointCount(), 2);
    EXPECT_EQ(c.figure().point(1).x, 0);
    EXPECT_EQ(c.figure().point(2).x, 1);
}

TEST(Removal, SegmentEitherOrderFirstOfTwo)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 3);
    c.AddLine3DbyPoints(1, 2, 1, 10);
    c.AddLine3DbyPoints(2, 1, 1, 20);
    c.AddLine3DbyPoints(2, 3, 1, 30);
    // The ends are given as point 2, then point 1, and match segments 1 and 2 in either direction.
    // The lower one goes, and segment 3 with colour 30 is copied into slot 1.
    EXPECT_EQ(c.RemoveLine3D(1, 0, 0, 0, 0, 0, kFalse), kTrue);
    EXPECT_EQ(c.figure().lineCount(), 3); // deferred
    EXPECT_EQ(seg(c, 1).color, 30);
    f.host.advance(1);
    EXPECT_EQ(c.figure().lineCount(), 2);
    EXPECT_EQ(seg(c, 2).color, 20);
    EXPECT_EQ(c.RemoveLine3D(5, 5, 5, 0, 0, 0, kFalse), kFalse);
}

TEST(Removal, LatestFlagDecidesTheRedraw)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 2);
    c.RemovePoint3D(0, 0, 0, kTrue);
    // Nothing lies at this place, yet the call's kFalse replaces the kTrue of the removal still
    // pending, so the tick compacts without a full redraw.
    EXPECT_EQ(c.RemovePoint3D(50, 50, 50, kFalse), kFalse);
    f.rec().calls.clear();
    f.host.advance(1);
    EXPECT_EQ(f.count(Op::Clear), 0);
}

TEST(Removal, SecondRemovalAndInsertionWhilePendingLoseNothing)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 4); // 0 1 2 3
    c.AddLine3DbyPoints(3, 4, 1, 0);
    ASSERT_EQ(c.RemovePoint3D(0, 0, 0, kFalse), kTrue); // 3 1 2 [3]
    // The first removal's spare last slot has to be dropped before the second picks its own last
    // point. Otherwise the copy of 3 would be taken again and the point at 2 could be lost.
    ASSERT_EQ(c.RemovePoint3D(1, 0, 0, kFalse), kTrue); // 3 2 [2]
    ASSERT_EQ(c.AddPoint3D(7, 0, 0, 1, 0), kTrue);      // 3 2 7
    f.host.advance(1);
    ASSERT_EQ(c.figure().pointCount(), 3);
    EXPECT_EQ(c.figure().point(1).x, 3);
    EXPECT_EQ(c.figure().point(2).x, 2);
    EXPECT_EQ(c.figure().point(3).x, 7);
    ASSERT_EQ(c.figure().lineCount(), 1);
    // The ends are compared by coordinate because their numbers changed: the segment was stored as
    // 3 to 4 and now reads 2 to 1.
    EXPECT_EQ(c.figure().point(seg(c, 1).p1).x, 2);
    EXPECT_EQ(c.figure().point(seg(c, 1).p2).x, 3);
}

TEST(Removal, ClearWhilePendingLeavesATickWithNothingToCut)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 2);
    c.AddLine3DbyPoints(1, 2, 1, 0);
    c.RemoveLine3D(0, 0, 0, 1, 0, 0, kTrue);
    c.RemovePoint3D(0, 0, 0, kTrue);
    c.ClearAll3D();
    c.AddPoint3D(5, 5, 5, 1, 0);
    // Both removals were pending when the figure was cleared. A tick that still cut one slot would
    // take the new point at 5 with it.
    f.host.advance(1);
    EXPECT_EQ(c.figure().pointCount(), 1);
    EXPECT_EQ(c.figure().lineCount(), 0);
    EXPECT_EQ(c.figure().point(1).x, 5);
}

TEST(Removal, MarksNamingRemovedOrClearedElementsAreForgotten)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    fillPoints(c, 3);
    c.AddLine3DbyPoints(1, 2, 1, 0);
    c.AddLine3DbyPoints(2, 3, 1, 0);
    // The marks are set directly, on the last point and the last segment, which are the ones that
    // change slots when point 1 and its segment go.
    f.marks().m_markedPoint = 3;
    f.marks().m_markedLine = 2;
    c.RemovePoint3D(0, 0, 0, kFalse); // point 3 moves into slot 1
    f.host.advance(1);
    EXPECT_EQ(Internals::marks(c).m_markedPoint, 1); // the mark follows the moved point
    EXPECT_TRUE(c.figure().hasLine(Internals::marks(c).m_markedLine) || Internals::marks(c).m_markedLine == 0);
    c.ClearAll3D();
    EXPECT_EQ(Internals::marks(c).m_markedPoint, 0);
    EXPECT_EQ(Internals::marks(c).m_markedLine, 0);
    // With nothing marked, the mark's position is ten units to the left of the chart's ScaleLeft.
    EXPECT_EQ(Internals::marks(c).m_markedPointAt, (ScreenPoint{c.PictWChart().ScaleLeft() - 10, c.PictWChart().ScaleTop()}));
}

TEST(Removal, WidthZeroPointCanStillBeRemoved)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    // kFalse here does not mean refused: the point count of 1 tells this case from a full table.
    EXPECT_EQ(c.AddPoint3D(1, 1, 1, 0, 255), kFalse); // stored, but its dot cannot be drawn
    EXPECT_EQ(c.figure().pointCount(), 1);
    EXPECT_EQ(c.RemovePoint3D(1, 1, 1, kFalse), kTrue);
    f.host.advance(1);
    EXPECT_EQ(c.figure().pointCount(), 0);
}

TEST(Transforms, QuarterTurnAndTolerance)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(1, 0, 0, 1, 0);
    c.rotateByZaxe(90);
    const Point3D& p = c.figure().point(1);
    EXPECT_EQ(p.y, 1);
    EXPECT_NE(p.x, 0);
    // The cosine of 90 degrees in doubles is a tiny value instead of 0. The search for a segment's
    // ends compares exactly, so (0, 1, 0) misses the turned point and both ends are stored as new:
    // 1 + 2 = 3.
    EXPECT_LT(std::fabs(p.x), 1e-16);
    c.AddLine3D(0, 1, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(c.figure().pointCount(), 3); // the exact match missed
    f.rec().calls.clear();
    EXPECT_EQ(c.RemovePoint3D(0, 1, 0, kFalse), kTrue);
}

TEST(Transforms, RotationsRoundTripAndMoveNothingOnScreen)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(1, 2, 3, 1, 0);
    c.AddPoint3D(-4, 5, -6, 1, 0);
    f.rec().calls.clear();
    // Each axis is turned by 30 degrees and straight back, so rounding is the one difference left,
    // hence the tolerance of 1e-12.
    for (auto rotate : {&Trelvoctl::rotateByXaxe, &Trelvoctl::rotateByYaxe, &Trelvoctl::rotateByZaxe}) {
        (c.*rotate)(30);
        (c.*rotate)(-30);
    }
    EXPECT_NEAR(c.figure().point(2).x, -4, 1e-12);
    EXPECT_NEAR(c.figure().point(2).z, -6, 1e-12);
    // Directions: +X turns Y toward Z, +Y turns Z toward X, +Z turns X toward Y.
    c.ClearAll3D();
    c.AddPoint3D(0, 1, 0, 1, 0);
    const ScreenPoint s1 = c.screen(1);
    c.rotateByXaxe(90);
    EXPECT_NEAR(c.figure().point(1).z, 1, 1e-15);
    c.rotateByYaxe(90);
    EXPECT_NEAR(c.figure().point(1).x, 1, 1e-15);
    c.rotateByZaxe(90);
    EXPECT_NEAR(c.figure().point(1).y, 1, 1e-15);
    // The screen slots keep where the points were last drawn until a redraw.
    EXPECT_EQ(c.screen(1), s1);
}

TEST(Transforms, ZoomAndPan)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    // Zero, negative, neutral and NaN factors all leave the zoom at 1 and raise no error.
    for (double m : {0.0, -2.0, 1.0, std::nan("")})
        c.Zoom(m);
    EXPECT_EQ(Internals::geometry(c).m_zoom, 1);
    c.Zoom(2);
    c.Zoom(0.25);
    EXPECT_EQ(Internals::geometry(c).m_zoom, 0.5);
    // A product too small for a double would leave a zoom of 0, which no later zoom could undo.
    c.Zoom(1e-200);
    // The zoom is 5e-201 by now, and another 1e-200 would give 5e-401, which rounds to 0 in a
    // double. The failing call must leave the old value, so that the factor 1e200 leads back to
    // 0.5.
    EXPECT_THROW(c.Zoom(1e-200), Error);
    c.Zoom(1e200);
    EXPECT_DOUBLE_EQ(Internals::geometry(c).m_zoom, 0.5);
    c.showVector(0, 0);
    c.showVector(1.5, -2);
    c.showVector(1.5, -2);
    // Pans add up: 0 + 1.5 + 1.5 is 3, and twice -2 is -4.
    EXPECT_EQ(Internals::geometry(c).m_panX, 3);
    EXPECT_EQ(Internals::geometry(c).m_panY, -4);
    // None of them draws.
    f.rec().calls.clear();
    c.vector(1, 1, 1);
    c.rotateByXaxe(10);
    EXPECT_TRUE(f.rec().calls.empty());
    // Overflow is an error to the caller.
    c.AddPoint3D(1e308, 0, 0, 1, 0);
    // 1e308 fits a double, but the sum of 2e308 is above the largest one, about 1.8e308.
    EXPECT_THROW(c.vector(1e308, 0, 0), Error);
}
