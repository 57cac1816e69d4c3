// The host's comforts of the chart's input, each off by default: a wider box
// for points, turning by the distance dragged, and a focus that stays put.
#include "InteractionFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

// 400 x 400 pixels over -100..100: a canvas unit is 2 pixels, the control's box 1 unit each way.
struct OptionsChart : InteractionChart {
    OptionsChart()
    {
        useUnitBox();
        addPointAt(0, 0);
        addPointAt(40, 0);
        join(1, 2);
        log.heard.clear();
    }
    InteractionOptions& options() { return c().interactionOptions(); }
};

} // namespace

TEST(InteractionOptions, TheDefaultsAreTheControlsOwnBehaviour)
{
    OptionsChart t;
    EXPECT_TRUE(t.options().focusFollowsPointer);
    EXPECT_EQ(t.options().pickTolerance, 0);
    EXPECT_EQ(t.options().turnDegreesPerPixel, 0);
    // Five pixels from point 1, on its segment: the segment is found, the point is not.
    t.move(2.5f, 0);
    EXPECT_EQ(t.log.heard, (Heard{"LineSelected"}));
    EXPECT_EQ(t.marks().m_markedPoint, 0);
}

TEST(InteractionOptions, APickToleranceFindsThePointInItsWiderBoxOverTheSegmentsItEnds)
{
    OptionsChart t;
    t.options().pickTolerance = 6; // three canvas units
    t.move(2.5f, 0);
    EXPECT_EQ(t.log.heard, (Heard{"PointSelected"}));
    EXPECT_EQ(t.marks().m_markedPoint, 1);
    EXPECT_EQ(t.marks().m_markedLine, 0);
    // The mark's square has the box's size: six pixels each way, not the control's two.
    int side = 0;
    for (const auto& k : t.rec().calls)
        if (k.op == RecordingDevice::Op::Rectangle)
            side = std::abs(k.x2 - k.x1);
    EXPECT_GE(side, 11);
    EXPECT_LE(side, 12);
    // A press there starts a connect drag, and a release on point 2 joins them.
    t.press(2.5f, 0);
    EXPECT_EQ(Internals::drag(t.c()).m_connecting, kTrue);
    t.move(39, 1, 1);
    t.release(39, 1);
    ASSERT_EQ(t.figure().lineCount(), 2);
    EXPECT_EQ(t.figure().line(2), (Segment3D{1, 2, 1, 0}));
    // Beyond the box, nothing.
    t.log.heard.clear();
    t.move(0, 3.5f);
    EXPECT_EQ(t.marks().m_markedPoint, 0);
}

TEST(InteractionOptions, TurnByDistanceTurnsByThePixelsMovedWhateverTheEvents)
{
    for (const int events : {1, 4}) {
        OptionsChart t;
        t.options().turnDegreesPerPixel = 0.5;
        const double angle1 = t.c().angle1(), angle2 = t.c().angle2();
        t.press(0, 0);
        t.host.advance(300);
        t.move(0, 0, 1); // starts the preview
        // 20 canvas units left, 40 pixels, in one event or in four.
        for (int k = 1; k <= events; ++k)
            t.move(-20.0f * k / events, 0, 1);
        const double pixels = 20 * t.chart().innerWidthPixels() / t.chart().ScaleWidth();
        t.release(-20, 0);
        EXPECT_NEAR(t.c().angle1(), angle1 + 0.5 * pixels, 1e-9) << events << " events";
        EXPECT_EQ(t.c().angle2(), angle2) << "a move with no displacement turns nothing";
    }
}

TEST(InteractionOptions, WithoutFocusFollowingThePointerMovesLeaveTheFocusWhereItIs)
{
    OptionsChart t;
    t.options().focusFollowsPointer = false;
    t.c().PicToPrint().SetFocus();
    ASSERT_EQ(t.c().hasFocus(), kFalse);
    t.move(60, 60);
    t.press(60, 60);
    t.move(61, 60, 1);
    t.release(61, 60);
    EXPECT_EQ(t.c().hasFocus(), kFalse);
    t.options().focusFollowsPointer = true;
    t.move(60, 60);
    EXPECT_EQ(t.c().hasFocus(), kTrue);
}

TEST(InteractionOptions, ABoxOrRateThatIsNoSizeLeavesTheControlsOwnAndAnAbsurdOneIsBounded)
{
    // However a host sets them (a widget's property, an element's attribute,
    // the field itself), they take effect alike.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double tolerance : {inf, -inf, nan, -6.0, 0.0}) {
        OptionsChart t;
        t.options().pickTolerance = tolerance;
        t.move(2.5f, 0);
        EXPECT_EQ(t.log.heard, (Heard{"LineSelected"})) << "pick tolerance " << tolerance;
        EXPECT_EQ(InteractionOptions::effectivePickTolerance(tolerance), 0) << tolerance;
    }
    EXPECT_EQ(InteractionOptions::effectivePickTolerance(6), 6);
    EXPECT_EQ(InteractionOptions::effectivePickTolerance(1e300), InteractionOptions::kMaxPickTolerance);

    for (const double rate : {inf, nan, -1.0, 1e308}) {
        OptionsChart t;
        t.options().turnDegreesPerPixel = rate;
        const double angle1 = t.c().angle1();
        t.press(0, 0);
        t.host.advance(300);
        t.move(0, 0, 1); // starts the preview
        t.move(-20, 0, 1);
        const double pixels = 20 * t.chart().innerWidthPixels() / t.chart().ScaleWidth();
        t.release(-20, 0);
        const double turned = rate == 1e308 ? InteractionOptions::kMaxTurnDegreesPerPixel * pixels : 3;
        EXPECT_NEAR(t.c().angle1(), angle1 + turned, 1e-6) << "turn rate " << rate;
    }
}
