/*
 * Drives the control with values at the limits of its arithmetic, such as NaN, infinities, 1e308
 * and a size of zero, and checks the state it is left in. A bad value may spoil its own element,
 * but the pass has to finish and the pen must be as it was before. Further tests cover timers
 * still running at destruction, and stored point and segment numbers that must follow when
 * removals renumber the tables. Internals is used to read or plant state inside the control.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trelvo;
using trelvo::testing::Internals;
using trelvo::testing::ShownControl;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Robustness, HostileCoordinatesAreSkippedNotFatal)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    const double bad[] = {kNaN, kInf, -kInf, 1e308, -1e308};
    for (double v : bad) {
        c.AddPoint3D(v, 0, 0, 3, 0);
        c.AddPoint3D(0, v, v, 3, 0);
    }
    // Five values with two calls each make 10 points. Bad coordinates are stored like others, so
    // the drawing passes below have to cope with them.
    EXPECT_EQ(c.figure().pointCount(), 10);
    c.AddLine3DbyPoints(1, 2, 2, 0);
    c.AddLine3D(kNaN, 0, 0, 1e308, 1e308, 1e308, 2, 0);
    c.Show3D(kTrue);
    c.setIsPerspective(kTrue);
    c.Show3D(kTrue);
    // A failing element lands at the centre or is not drawn; the rest of the pass goes on.
    EXPECT_EQ(f.rec().calls.back().op, RecordingDevice::Op::Line);
    // NaN is not equal even to itself, so a search by equality finds no point. The call must still
    // return normally.
    EXPECT_NO_THROW(c.RemovePoint3D(kNaN, 0, 0, kTrue));
    EXPECT_NO_THROW(c.RemoveLine3D(kInf, 0, 0, 0, 0, 0, kTrue));
    // Moves the host's clock on, so that a tick left by the calls above runs while the bad
    // coordinates are still stored.
    f.host.advance(1);
}

TEST(Robustness, HostileRangesAnglesAndZoomDrawNothingOrSomething)
{
    // These changes must not throw. In the first, 1e308 - (-1e308) is beyond the largest double,
    // about 1.8e308, but the sum of the two ends is 0, so the centre stays finite.
    struct Case {
        const char* what;
        std::function<void(Trelvoctl&)> apply;
    } cases[] = {
        {"huge range", [](Trelvoctl& c) { c.setXmax(1e308); c.setXmin(-1e308); }},
        {"NaN angle", [](Trelvoctl& c) { c.setAngle1(kNaN); c.Show3D(kTrue); }},
        {"huge angle", [](Trelvoctl& c) { c.setAngle2(1e308); c.Show3D(kTrue); }},
        {"zoom to nothing", [](Trelvoctl& c) { c.Zoom(1e-320); c.Show3D(kTrue); }},
        {"huge zoom", [](Trelvoctl& c) { c.Zoom(1e300); c.Show3D(kTrue); }},
        {"NaN distances", [](Trelvoctl& c) { c.setIsPerspective(kTrue); c.setDistanceO(kNaN); c.setDistanceP(kInf); }},
        {"inverted ranges", [](Trelvoctl& c) { c.setXmin(10); c.setXmax(-10); }},
        {"huge pan", [](Trelvoctl& c) { c.showVector(1e308, -1e308); c.Show3D(kTrue); }},
    };
    for (const Case& k : cases) {
        // A fresh control for each case, so that no bad range, angle or zoom carries over into the
        // next.
        ShownControl f;
        f.c().AddPoint3D(1, 2, 3, 4, 0);
        f.c().AddLine3D(0, 0, 0, 1, 2, 3, 2, 0);
        EXPECT_NO_THROW(k.apply(f.c())) << k.what;
        EXPECT_NO_THROW(f.c().Show3D(kTrue)) << k.what;
        EXPECT_EQ(f.c().PictWChart().DrawWidth(), 1) << k.what;
        EXPECT_EQ(f.c().PictWChart().DrawMode(), kCopyPen) << k.what;
        EXPECT_EQ(Internals::renderer(f.c()).m_frameColor, 0) << k.what;
    }
}

TEST(Robustness, ARangeWhoseCentreIsNoNumberFailsItsSetAndKeepsTheFrame)
{
    // The first case sets both ends to 1.7e308. Each fits a double, but their sum of 3.4e308 does
    // not, so the centre is infinite and the second set has to fail.
    struct Case {
        const char* what;
        std::function<void(Trelvoctl&)> before, failing;
        const char* name;
        std::function<double(const Trelvoctl&)> stored;
        double value;
    } cases[] = {
        {"two huge ranges", [](Trelvoctl& c) { c.setXmax(1.7e308); }, [](Trelvoctl& c) { c.setXmin(1.7e308); },
         "Xmin", [](const Trelvoctl& c) { return c.Xmin(); }, 1.7e308},
        {"NaN range", [](Trelvoctl&) {}, [](Trelvoctl& c) { c.setYmax(kNaN); }, "Ymax",
         [](const Trelvoctl& c) { return c.Ymax(); }, kNaN},
        {"infinite range", [](Trelvoctl&) {}, [](Trelvoctl& c) { c.setZmin(-kInf); }, "Zmin",
         [](const Trelvoctl& c) { return c.Zmin(); }, -kInf},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShownControl f;
        k.before(f.c());
        // A copy and not a reference, since a reference would follow the changes and compare the
        // frame with itself.
        const ViewGeometry frame = Internals::geometry(f.c());
        f.host.notifications.clear();
        // The recorded calls are not emptied here, so the count so far serves as the baseline.
        const int clears = f.count(RecordingDevice::Op::Clear);
        try {
            k.failing(f.c());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::Overflow) << e.what();
        }
        // Stored, not drawn, not notified; the frame is still the one of the earlier ranges.
        const double stored = k.stored(f.c());
        // A stored NaN never compares equal, so it needs the separate isnan test.
        EXPECT_TRUE(stored == k.value || (std::isnan(stored) && std::isnan(k.value)));
        EXPECT_TRUE(f.host.notifications.empty());
        EXPECT_EQ(f.count(RecordingDevice::Op::Clear), clears);
        EXPECT_EQ(Internals::geometry(f.c()).m_centre, frame.m_centre);
        EXPECT_EQ(Internals::geometry(f.c()).m_box, frame.m_box);
        EXPECT_EQ(Internals::geometry(f.c()).m_planeXY, frame.m_planeXY);
        EXPECT_EQ(Internals::geometry(f.c()).m_axisEndX, frame.m_axisEndX);
        for (const Coord3D& p : Internals::geometry(f.c()).m_box)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(Robustness, ZeroSizedControl)
{
    HeadlessHost host;
    host.setControlSize(0, 0);
    Trelvoctl c(host);
    c.InitProperties();
    c.Show();
    c.Resize();
    EXPECT_EQ(c.AddPoint3D(1, 1, 1, 3, 0), kTrue);
    c.Show3D(kTrue);
    c.setDrawXYZproportional2Ranges(kFalse);
    c.Show3D(kTrue);
    // Now one side alone is zero. The test has no check on the drawing: getting through every pass
    // without an exception is what counts.
    host.setControlSize(3000, 0);
    c.Resize();
    c.Show3D(kTrue);
}

TEST(Robustness, DestroyedWithTicksPendingNoTickReachesIt)
{
    HeadlessHost host;
    {
        // The inner block destroys the control while the host and its clock live on.
        Trelvoctl c(host);
        c.InitProperties();
        c.Show();
        c.AddPoint3D(1, 1, 1, 1, 0);
        c.AddPoint3D(2, 2, 2, 1, 0);
        c.AddLine3DbyPoints(1, 2, 1, 0);
        c.RemoveLine3D(1, 1, 1, 2, 2, 2, kTrue);
        c.RemovePoint3D(1, 1, 1, kTrue);
        // This timer is started by hand. Together with the removals made with kTrue, it brings the
        // host to three running timers.
        Internals::Timer3DMouseMoved(c).setEnabled(true);
        EXPECT_EQ(host.enabledTimers(), 3);
    }
    EXPECT_EQ(host.enabledTimers(), 0);
    // A tick that still reached the control would now run on a destroyed object.
    host.advance(1000);
}

TEST(Robustness, AFailingHoverPassPutsThePenBack)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(1, 1, 1, 1, 0);
    c.AddPoint3D(2, 2, 2, 1, 0);
    c.AddLine3DbyPoints(1, 2, 1, 0);
    // A stored position whose pixel does not fit 32 bits makes the segment pass fail.
    Internals::screen(c).set(2, {1e300, 1e300});
    std::int16_t button = 0, shift = 0;
    float x = 0, y = 0;
    c.PictWChart_MouseMove(button, shift, x, y);
    // The error must not leave MouseMove either, since an exception passing through would end the
    // test before these checks.
    EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);
    EXPECT_EQ(c.PictWChart().DrawWidth(), 1);
    EXPECT_EQ(c.PictWChart().FillStyle(), 1);
}

TEST(Robustness, RemovingTheDragStartOrTheMarkedSegmentsPointForgetsThem)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    for (int i = 0; i < 4; ++i)
        c.AddPoint3D(i, 0, 0, 1, 0);
    c.AddLine3DbyPoints(1, 2, 1, 10);
    c.AddLine3DbyPoints(3, 4, 1, 20);
    c.AddLine3DbyPoints(2, 3, 1, 30);
    f.marks().m_markedLine = 3; // (2, 3)
    // Point 1 is the one removed next. The drag start must become 0 and not go on to name
    // whichever point has number 1 afterwards.
    Internals::drag(c).m_connectFrom = 1;
    c.RemovePoint3D(0, 0, 0, kFalse); // takes segment 1; segment 3 moves into slot 1
    EXPECT_EQ(Internals::drag(c).m_connectFrom, 0);
    ASSERT_EQ(Internals::marks(c).m_markedLine, 1);
    // The colour identifies the segment whatever its slot, so 30 shows that the mark followed the
    // third segment from 3 to 1.
    EXPECT_EQ(c.figure().line(1).color, 30);
    // Removal goes by coordinates, so the renumbering above does not matter here.
    c.RemovePoint3D(2, 0, 0, kFalse); // point 3 goes with segment (2, 3)
    EXPECT_EQ(Internals::marks(c).m_markedLine, 0);
}
