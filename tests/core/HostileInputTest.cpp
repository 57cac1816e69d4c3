// Hostile numbers that reach the control through its input rather than its
// properties: pointer positions that are not numbers or not finite, zoom and
// distance keys pressed until the values give out.
#include "ControlFixture.h"
#include "PointerInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trelvo;
using trelvo::testing::ShownControl;
using trelvo::testing::Internals;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Pointer {
    Trelvoctl& c;
    void move(float x, float y, std::int16_t button = 0) { trelvo::testing::pointerMove(c, x, y, button); }
    void press(float x, float y) { trelvo::testing::pointerDown(c, x, y); }
    void release(float x, float y) { trelvo::testing::pointerUp(c, x, y); }
    void at(int point, std::int16_t button = 0)
    {
        const ScreenPoint p = c.screen(point);
        move(static_cast<float>(p.x), static_cast<float>(p.y), button);
    }
    void key(std::int16_t code, std::int16_t shift = 0) { c.PictWChart_KeyDown(code, shift); }
};

/// Two points apart from each other, no segments: hover marks a point.
void twoPoints(Trelvoctl& c)
{
    c.AddPoint3D(-5, -5, 0, 3, 0);
    c.AddPoint3D(5, 5, 0, 3, 0);
}

} // namespace

TEST(HostileInput, PointerPositionsThatAreNotFiniteLeaveNoPhaseStuck)
{
    const float bad[][2] = {{kNaN, 0}, {0, kNaN}, {kInf, kInf}, {-kInf, 0}, {3e38f, -3e38f}};
    struct Phase {
        const char* what;
        std::function<void(ShownControl&, Pointer&)> enter;
    };
    const Phase phases[] = {
        {"hovering", [](ShownControl&, Pointer&) {}},
        {"dragging from a point",
         [](ShownControl&, Pointer& p) {
             p.at(1);
             const ScreenPoint s = p.c.screen(1);
             p.press(static_cast<float>(s.x), static_cast<float>(s.y));
             ASSERT_NE(Internals::drag(p.c).m_connecting, 0);
         }},
        {"rotating",
         [](ShownControl& f, Pointer& p) {
             p.press(0, 0);
             f.host.advance(300);
             p.move(0, 0, 1);
             ASSERT_NE(Internals::rotation(p.c).m_rotating, 0);
         }},
    };
    for (const Phase& phase : phases)
        for (const auto& xy : bad) {
            SCOPED_TRACE(std::string(phase.what) + " at (" + std::to_string(xy[0]) + ", " + std::to_string(xy[1]) + ")");
            ShownControl f;
            Trelvoctl& c = f.c();
            twoPoints(c);
            Pointer p{c};
            phase.enter(f, p);
            if (::testing::Test::HasFatalFailure())
                return;
            // Moves, a press and the release at the hostile position.
            EXPECT_NO_THROW(p.move(xy[0], xy[1], 1));
            EXPECT_NO_THROW(p.move(xy[0], xy[1], 1));
            EXPECT_NO_THROW(p.press(xy[0], xy[1]));
            try {
                p.release(xy[0], xy[1]);
            } catch (const Error&) {
                // An error of the release reaches the caller; what matters is where it leaves the control.
            }
            EXPECT_EQ(Internals::drag(c).m_connecting, 0);
            EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);
            // A release at a sane place ends whatever the press began.
            p.release(0, 0);
            EXPECT_EQ(Internals::rotation(c).m_buttonHeld, 0);
            EXPECT_EQ(Internals::drag(c).m_connecting, 0);
            EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);
            EXPECT_EQ(c.PictWChart().FillStyle(), 1);
            // And the pointer marks points again.
            p.at(2);
            EXPECT_EQ(Internals::marks(c).m_markedPoint, 2);
        }
}

TEST(HostileInput, ZoomKeysPressedUntilTheZoomGivesOut)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    twoPoints(c);
    Pointer p{c};
    // Page Down multiplies the zoom by 1.2 with no limit: it overflows after
    // some 3900 presses, and that press fails without changing the zoom.
    bool overflowed = false;
    for (int i = 0; i < 5000 && !overflowed; ++i) {
        const double before = Internals::geometry(c).m_zoom;
        try {
            p.key(34);
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::Overflow) << e.what();
            EXPECT_EQ(Internals::geometry(c).m_zoom, before);
            overflowed = true;
        }
        ASSERT_TRUE(std::isfinite(Internals::geometry(c).m_zoom)) << "after " << i + 1 << " presses";
        if (i % 500 == 0)
            f.rec().calls.clear();
    }
    EXPECT_TRUE(overflowed);
    EXPECT_NO_THROW(c.Show3D(kTrue));
    // Page Up divides it back and on towards nothing, where the canvas is too
    // small to hold the figure: the presses draw what they can and never fail.
    for (int i = 0; i < 9000; ++i) {
        ASSERT_NO_THROW(p.key(33)) << "press " << i + 1;
        ASSERT_TRUE(std::isfinite(Internals::geometry(c).m_zoom) && Internals::geometry(c).m_zoom >= 0);
        if (i % 500 == 0)
            f.rec().calls.clear();
    }
    EXPECT_LT(Internals::geometry(c).m_zoom, 1e-300);
    // And Page Down brings the figure back.
    for (int i = 0; i < 9000 && Internals::geometry(c).m_zoom < 1; ++i) {
        ASSERT_NO_THROW(p.key(34));
        if (i % 500 == 0)
            f.rec().calls.clear();
    }
    ASSERT_GE(Internals::geometry(c).m_zoom, 1);
    p.at(1);
    EXPECT_EQ(Internals::marks(c).m_markedPoint, 1);
}

TEST(HostileInput, DistanceKeysDriveTheEyeThroughTheFigureAndPastNumbers)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    twoPoints(c);
    c.setIsPerspective(kTrue);
    Pointer p{c};
    // O without Shift moves the eye 1 nearer: after 120 presses it sits at the
    // centre (depth 0, which fails to project), then passes behind it.
    for (int i = 0; i < 130; ++i) {
        ASSERT_NO_THROW(p.key('O'));
        for (int k = 1; k <= 2; ++k) {
            const ScreenPoint s = c.screen(k);
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << "press " << i + 1 << ", point " << k;
        }
    }
    EXPECT_EQ(c.distanceO(), -10);
    EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);

    // A distance that is not a number: the key's sum is no number either and the key fails.
    c.setDistanceP(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(p.key('P', 1), Error);
    c.setDistanceP(std::numeric_limits<double>::max());
    EXPECT_NO_THROW(p.key('P', 1)) << "max + 1 rounds back to max";
    c.setDistanceO(std::numeric_limits<double>::infinity());
    EXPECT_THROW(p.key('O', 1), Error);
    EXPECT_NO_THROW(c.Show3D(kTrue));
    p.at(2);
    EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);
}

TEST(HostileInput, TheInputStillWorksOnAControlWithNoSizeOrADegenerateView)
{
    struct View {
        const char* what;
        std::function<void(ShownControl&)> make;
    };
    const View views[] = {
        {"no size", [](ShownControl& f) { f.host.setControlSize(0, 0); f.c().Resize(); }},
        {"no height", [](ShownControl& f) { f.host.setControlSize(3000, 0); f.c().Resize(); }},
        {"ranges collapsed to a point",
         [](ShownControl& f) {
             for (auto set : {&Trelvoctl::setXmin, &Trelvoctl::setXmax, &Trelvoctl::setYmin, &Trelvoctl::setYmax,
                              &Trelvoctl::setZmin, &Trelvoctl::setZmax})
                 (f.c().*set)(2);
         }},
        {"the eye at the centre, looking straight down",
         [](ShownControl& f) {
             f.c().setIsPerspective(kTrue);
             f.c().setAngle2(0);
             f.c().setDistanceO(0);
         }},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        ShownControl f;
        Trelvoctl& c = f.c();
        twoPoints(c);
        c.AddLine3DbyPoints(1, 2, 2, 0);
        v.make(f);
        Pointer p{c};
        const ScreenPoint s = c.screen(1);
        const float x = static_cast<float>(s.x), y = static_cast<float>(s.y);
        auto attempt = [](const std::function<void()>& input) {
            try {
                input();
            } catch (const Error&) {
                // An error of the release or of a key reaches the caller.
            }
        };
        attempt([&] { p.move(x, y); });
        attempt([&] { p.press(x, y); });
        attempt([&] { p.move(x + 1, y, 1); });
        attempt([&] { p.release(x + 1, y); });
        attempt([&] { p.press(0, 0); });
        f.host.advance(300);
        attempt([&] { p.move(0, 0, 1); });
        attempt([&] { p.move(-1, 0, 1); });
        attempt([&] { p.release(-1, 0); });
        for (int k : {37, 38, 33, 34, int{'A'}, int{'Z'}, int{'O'}, int{'P'}, int{'U'}, 46})
            attempt([&] { p.key(static_cast<std::int16_t>(k)); });
        f.host.advance(10);
        EXPECT_EQ(Internals::drag(c).m_connecting, 0);
        EXPECT_EQ(Internals::rotation(c).m_buttonHeld, 0);
        EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen);
        EXPECT_EQ(c.PictWChart().FillStyle(), 1);
        for (int i = 1; i <= c.figure().lineCount(); ++i)
            EXPECT_TRUE(c.figure().lineIsWhole(i));
        EXPECT_NO_THROW(c.Show3D(kTrue));
    }
}
