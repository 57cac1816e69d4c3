/*
 * Sends key codes to the control and checks what each one changes, by how much, and in which order
 * it redraws and raises KeyDown. One table pairs each key with a function that reads the affected
 * value, so a single test body serves moves, turns, distances, pan, angles and zoom. The Delete
 * tests set the marks by hand, press the key and then advance the host's time, because the
 * removals are carried out and redrawn at later ticks.
 */
#include "InteractionFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

using Op = RecordingDevice::Op;

// Bits of the shift argument, which can be combined with a bitwise or.
constexpr std::int16_t kShift = 1, kCtrl = 2, kAlt = 4;

// The arctangent of 1 is an eighth of a turn, so 45 divided by it converts radians to degrees: (y,
// x) = (1, 0) gives 90.
double degrees(double y, double x)
{
    return std::atan2(y, x) * 45 / std::atan(1.0);
}

/// One value a key command changes, read from the control.
using Reading = double (*)(Trelvoctl&);

// These readers look at point 1, so the figure must hold a point before they are called.
double pointX(Trelvoctl& c) { return c.figure().point(1).x; }
double pointY(Trelvoctl& c) { return c.figure().point(1).y; }
double pointZ(Trelvoctl& c) { return c.figure().point(1).z; }
// The result jumps at 180 degrees, so a difference of two readings is the turn only if that edge
// is not crossed. Point (1, 2, 3) starts near 63, 56 and 18 degrees about Z, X and Y, far enough
// for steps of 10.
double aboutZ(Trelvoctl& c) { return degrees(pointY(c), pointX(c)); } // X towards Y
double aboutX(Trelvoctl& c) { return degrees(pointZ(c), pointY(c)); } // Y towards Z
double aboutY(Trelvoctl& c) { return degrees(pointX(c), pointZ(c)); } // Z towards X
double distanceP(Trelvoctl& c) { return c.distanceP(); }
double distanceO(Trelvoctl& c) { return c.distanceO(); }
double panX(Trelvoctl& c) { return Internals::geometry(c).m_panX; }
double panY(Trelvoctl& c) { return Internals::geometry(c).m_panY; }
double angle1(Trelvoctl& c) { return c.angle1(); }
double angle2(Trelvoctl& c) { return c.angle2(); }
// The zoom changes by a factor; its logarithm changes by a sum, so the zoom keys fit the same
// before-and-after difference as the others.
double logZoom(Trelvoctl& c) { return std::log(Internals::geometry(c).m_zoom); }

// A key with its shift state, the value to read and the amount that must be added to it.
struct KeyRow {
    const char* what;
    std::int16_t code, shift;
    Reading read;
    double change;
};

class KeyCommands : public ::testing::TestWithParam<KeyRow> {};

TEST_P(KeyCommands, ChangeTheirValueRedrawAndThenRaiseKeyDown)
{
    const KeyRow& k = GetParam();
    InteractionChart t;
    t.c().AddPoint3D(1, 2, 3, 1, 0);
    t.host.notifications.clear();
    t.forgetCalls();
    const double before = k.read(t.c());
    // Stays -1 if KeyDown is not raised. The handler takes the count of clears at the moment of
    // the event, which tells a redraw before KeyDown from one after it.
    int clearsAtKeyDown = -1;
    t.log.onKeyDown = [&] { clearsAtKeyDown = t.count(Op::Clear); };

    t.key(k.code, k.shift);

    EXPECT_NEAR(k.read(t.c()) - before, k.change, 1e-9);
    EXPECT_EQ(t.log.heard, (Heard{"KeyDown"}));
    EXPECT_EQ(clearsAtKeyDown, 1) << "one redraw, before KeyDown";
    EXPECT_EQ(t.count(Op::Clear), 1);
    // Unlike the setup of the control, a key command changes angles and distances without
    // notifying the host.
    EXPECT_TRUE(t.host.notifications.empty());
}

const double kZoomStep = std::log(1.2);

// For the letters that go both ways, Shift alone means plus; no shift, Ctrl with Shift or Alt with
// Shift means minus. L, R, D and U have a fixed direction whatever the shift state. The pad digits
// act like the arrows, and Page Down and pad minus multiply the zoom while Page Up and pad plus
// divide it.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyCommands,
    ::testing::Values(
        KeyRow{"A with Shift", 'A', kShift, pointX, 1}, KeyRow{"A alone", 'A', 0, pointX, -1},
        KeyRow{"A with Ctrl", 'A', kCtrl, pointX, -1}, KeyRow{"A with Ctrl Shift", 'A', kCtrl | kShift, pointX, -1},
        KeyRow{"A with Alt Shift", 'A', kAlt | kShift, pointX, -1},
        KeyRow{"B with Shift", 'B', kShift, pointY, 1}, KeyRow{"B alone", 'B', 0, pointY, -1},
        KeyRow{"C with Shift", 'C', kShift, pointZ, 1}, KeyRow{"C with Ctrl Shift", 'C', kCtrl | kShift, pointZ, -1},
        KeyRow{"Z with Shift", 'Z', kShift, aboutZ, 10}, KeyRow{"Z alone", 'Z', 0, aboutZ, -10},
        KeyRow{"X with Shift", 'X', kShift, aboutX, 10}, KeyRow{"X alone", 'X', 0, aboutX, -10},
        KeyRow{"Y with Shift", 'Y', kShift, aboutY, 10}, KeyRow{"Y with Alt", 'Y', kAlt, aboutY, -10},
        KeyRow{"P with Shift", 'P', kShift, distanceP, 1}, KeyRow{"P alone", 'P', 0, distanceP, -1},
        KeyRow{"O with Shift", 'O', kShift, distanceO, 1}, KeyRow{"O alone", 'O', 0, distanceO, -1},
        KeyRow{"L", 'L', 0, panX, -1}, KeyRow{"L with Shift", 'L', kShift, panX, -1},
        KeyRow{"R", 'R', 0, panX, 1}, KeyRow{"R with Ctrl", 'R', kCtrl, panX, 1},
        KeyRow{"D", 'D', 0, panY, -1}, KeyRow{"D with Shift", 'D', kShift, panY, -1},
        KeyRow{"U", 'U', 0, panY, 1}, KeyRow{"U with Shift", 'U', kShift, panY, 1},
        KeyRow{"Left", 37, 0, angle1, 5}, KeyRow{"pad 4", 100, kShift, angle1, 5},
        KeyRow{"Right", 39, 0, angle1, -5}, KeyRow{"pad 6", 102, 0, angle1, -5},
        KeyRow{"Up", 38, 0, angle2, 5}, KeyRow{"pad 8", 104, 0, angle2, 5},
        KeyRow{"Down", 40, kShift, angle2, -5}, KeyRow{"pad 2", 98, 0, angle2, -5},
        KeyRow{"pad minus", 109, 0, logZoom, kZoomStep}, KeyRow{"Page Down", 34, 0, logZoom, kZoomStep},
        KeyRow{"pad plus", 107, 0, logZoom, -kZoomStep}, KeyRow{"Page Up", 33, kShift, logZoom, -kZoomStep}),
    ByWhat());

class UnhandledKeys : public ::testing::TestWithParam<std::int16_t> {};

// Among the codes, 321 is 'A' plus 256 and 46 + 256 is Delete's code plus 256, so a handler that
// looked at the low byte alone would act on them and fail here.
TEST_P(UnhandledKeys, OnlyRaiseKeyDown)
{
    InteractionChart t;
    t.c().AddPoint3D(1, 2, 3, 1, 0);
    const Point3D point = t.figure().point(1);
    const double a1 = t.c().angle1(), a2 = t.c().angle2(), zoom = Internals::geometry(t.c()).m_zoom;
    t.forgetCalls();

    t.key(GetParam(), kShift);

    // An ignored key must not even redraw.
    EXPECT_TRUE(t.rec().calls.empty());
    EXPECT_EQ(t.log.heard, (Heard{"KeyDown"}));
    EXPECT_EQ(t.figure().point(1), point);
    EXPECT_EQ(t.c().angle1(), a1);
    EXPECT_EQ(t.c().angle2(), a2);
    EXPECT_EQ(Internals::geometry(t.c()).m_zoom, zoom);
}

// Pad 1 reports 97, the code of "a": the letters match upper case only.
INSTANTIATE_TEST_SUITE_P(Keyboard, UnhandledKeys,
                         ::testing::Values(97, 'z', 'E', 112, 0, -1, 321, 46 + 256));

// The O key's new distance of 120 + 1 reaches the geometry at once. The P key's 100 + 1 is stored,
// but the geometry keeps 121.
TEST(Keyboard, TheOKeyRecomputesTheViewAndThePKeyOnlyStoresTheDistance)
{
    InteractionChart t;
    t.key('O', kShift);
    EXPECT_EQ(Internals::geometry(t.c()).m_viewDistance, 121);
    t.key('P', kShift);
    EXPECT_EQ(t.c().distanceP(), 101);
    EXPECT_EQ(Internals::geometry(t.c()).m_viewDistance, 121);
}

// Starting from 1, two steps give 1.2 * 1.2 = 1.44 and one step back gives 1.2, compared with a
// tolerance because 1.2 has no exact binary form.
TEST(Keyboard, ZoomKeysMultiplyAndDivideByOnePointTwo)
{
    InteractionChart t;
    t.key(34);
    t.key(34);
    EXPECT_DOUBLE_EQ(Internals::geometry(t.c()).m_zoom, 1.44);
    t.key(33);
    EXPECT_DOUBLE_EQ(Internals::geometry(t.c()).m_zoom, 1.2);
}

// 1.7e308 * 1.2 exceeds the largest double, about 1.798e308. The error leaves the key handler
// before the new zoom is stored and before KeyDown is raised.
TEST(Keyboard, AZoomThatOverflowsIsAnErrorOfTheHandler)
{
    InteractionChart t;
    Internals::geometry(t.c()).m_zoom = 1.7e308;
    try {
        t.key(34);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::Overflow);
    }
    EXPECT_EQ(Internals::geometry(t.c()).m_zoom, 1.7e308);
    EXPECT_TRUE(t.log.heard.empty());
}

/// Points 1 to 4 and the segments 1-2, 3-4 and 2-3.
struct Figure : InteractionChart {
    // Each point's x equals its first number, which lets hasSegment recognise points after a
    // removal has renumbered them.
    Figure()
    {
        for (int i = 1; i <= 4; ++i)
            c().AddPoint3D(i, 0, 0, 1, 0);
        join(1, 2);
        join(3, 4);
        join(2, 3);
    }
    // Takes original point numbers and compares positions, not indices, in either direction. Exact
    // comparison works because the coordinates are small whole numbers.
    bool hasSegment(std::int16_t a, std::int16_t b)
    {
        const Point3D pa{static_cast<double>(a), 0, 0}, pb{static_cast<double>(b), 0, 0};
        for (int i = 1; i <= figure().lineCount(); ++i) {
            const Segment3D& s = figure().line(i);
            const Point3D& e1 = figure().point(s.p1);
            const Point3D& e2 = figure().point(s.p2);
            if ((e1.x == pa.x && e2.x == pb.x) || (e1.x == pb.x && e2.x == pa.x))
                return true;
        }
        return false;
    }
};

// The marks set before the key, then the counts and the number of redraws expected afterwards.
struct DeleteCase {
    const char* what;
    std::int16_t markedPoint, markedLine;
    int points, lines; // after the compaction ticks
    int redraws;
};

class DeleteKey : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteKey, RemovesWhatIsMarked)
{
    const DeleteCase& d = GetParam();
    Figure t;
    t.marks().m_markedPoint = d.markedPoint;
    t.marks().m_markedLine = d.markedLine;
    t.forgetCalls();

    t.key(46);

    EXPECT_EQ(t.marks().m_markedPoint, 0);
    EXPECT_EQ(t.marks().m_markedLine, 0);
    EXPECT_EQ(t.log.heard, (Heard{"KeyDown"}));
    EXPECT_EQ(t.count(Op::Clear), 0) << "the removals redraw at their ticks";
    // Both removals are due within this single step of time; the counts would be unchanged before
    // it.
    t.host.advance(1);
    EXPECT_EQ(t.figure().pointCount(), d.points);
    EXPECT_EQ(t.figure().lineCount(), d.lines);
    EXPECT_EQ(t.count(Op::Clear), d.redraws);
}

// With both marks on unrelated items, point 1 takes segment 1-2 with it and 3-4 goes separately,
// leaving 2-3 and causing two redraws. A mark that names nothing is reset to 0 without removal or
// redraw.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, DeleteKey,
    ::testing::Values(DeleteCase{"nothing marked", 0, 0, 4, 3, 0},
                      DeleteCase{"a point, with its segment", 1, 0, 3, 2, 1},
                      DeleteCase{"a point, with two segments", 2, 0, 3, 1, 1},
                      DeleteCase{"a segment", 0, 2, 4, 2, 1},
                      DeleteCase{"both", 1, 2, 3, 1, 2},
                      // Removing point 2 takes segments 1 and 3 and refills slot 1 with 3-4, which stays.
                      DeleteCase{"both, the segment uses the point", 2, 1, 3, 1, 1},
                      DeleteCase{"a point mark naming no point", 9, 0, 4, 3, 0},
                      DeleteCase{"a segment mark naming no segment", 0, 9, 4, 3, 0}),
    ByWhat());

// The counts of the table cannot tell which segment survived; this looks at the ends.
TEST(Keyboard, DeleteKeepsTheSegmentsItWasNotAskedToRemove)
{
    Figure t;
    t.marks().m_markedPoint = 2;
    t.marks().m_markedLine = 1; // 1-2, which goes with point 2
    t.key(46);
    t.host.advance(1);
    EXPECT_TRUE(t.hasSegment(3, 4));
    EXPECT_FALSE(t.hasSegment(1, 2));
    EXPECT_FALSE(t.hasSegment(2, 3));
}

// With four points, end 12 names none. The record stays and KeyDown is raised as usual.
TEST(Keyboard, DeleteLeavesASegmentWhoseEndNamesNoPoint)
{
    Figure t;
    t.lineRecord(2).p2 = 12;
    t.marks().m_markedLine = 2;
    t.key(46);
    t.host.advance(1);
    EXPECT_EQ(t.figure().lineCount(), 3);
    EXPECT_EQ(t.log.heard, (Heard{"KeyDown"}));
}

// The Left key turns the view but leaves the mark on the segment, which is now drawn elsewhere. If
// the pointer stays, Delete still removes the segment; after a move far away there is nothing
// marked to delete.
TEST(Keyboard, ASegmentMarkLeftAfterTheViewTurnedIsNotDeleted)
{
    for (bool pointerLeft : {false, true}) {
        SCOPED_TRACE(pointerLeft ? "pointer left the segment" : "pointer stayed");
        InteractionChart t;
        t.c().AddPoint3D(-5, 0, 0, 1, 0);
        t.c().AddPoint3D(5, 0, 0, 1, 0);
        t.join(1, 2);
        t.c().Show3D(kTrue);
        // The midpoint of the projected ends lies on the segment and away from both points, so the
        // hover marks the line.
        const ScreenPoint a = t.screen(1), b = t.screen(2);
        const float midX = static_cast<float>((a.x + b.x) / 2), midY = static_cast<float>((a.y + b.y) / 2);
        t.move(midX, midY);
        ASSERT_EQ(t.marks().m_markedLine, 1);

        t.key(37); // redraws the segment elsewhere
        // If the turn had not moved the end on screen, the rest would prove nothing.
        ASSERT_NE(t.screen(1), a);
        if (pointerLeft)
            t.move(midX + 1000, midY + 1000);
        t.key(46);
        t.host.advance(1);

        EXPECT_EQ(t.figure().lineCount(), pointerLeft ? 1 : 0);
    }
}

} // namespace
