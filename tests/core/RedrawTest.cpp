/*
 * Checks what a redraw sends to the drawing surface by reading back the calls that a recording
 * device collected. Each test builds its own ShownControl, and where calls are counted it empties
 * the list first, so that drawing done during set-up stays out of the totals. The counts rest on
 * the bare frame: 19 lines with its axes, 16 without, and 10 dots.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trelvo;
using trelvo::testing::Internals;
using trelvo::testing::ShownControl;
using Op = RecordingDevice::Op;

TEST(Redraw, EmptyTablesShowTheFrameAloneWithItsDots)
{
    ShownControl f;
    f.rec().calls.clear();
    f.c().Show3D(kTrue);
    EXPECT_EQ(f.count(Op::Clear), 1);
    EXPECT_EQ(f.count(Op::Line), 19);
    EXPECT_EQ(f.count(Op::Dot), 10);
    EXPECT_EQ(f.count(Op::Text), 0);
}

TEST(Redraw, AxesOnlyForExactlyTrueAndNamesAfterEachAxis)
{
    ShownControl f;
    // 1 is not kTrue, so the axes stay off and the 19 frame lines drop by three to 16.
    f.c().setShow3Daxes(1);
    f.rec().calls.clear();
    f.c().Show3D(kTrue);
    EXPECT_EQ(f.count(Op::Line), 16);

    // No Show3D call follows because the setters redraw by themselves. The names must turn up just
    // once, so the pass of the first setter may not print them.
    f.c().setShow3Daxes(kTrue);
    f.c().setShow3DaxesNames(kTrue);
    const auto& calls = f.rec().calls;
    const Rgb textColor = f.chart().resolve(f.chart().ForeColor());
    std::vector<std::string> names;
    const RecordingDevice::Call* lastLine = nullptr;
    for (const auto& k : calls) {
        if (k.op == Op::Line)
            lastLine = &k;
        if (k.op == Op::Text) {
            names.push_back(k.text);
            // printed right after its axis, with its top-left corner at the axis's end, in the text colour
            ASSERT_NE(lastLine, nullptr);
            EXPECT_EQ(k.x1, lastLine->x2) << k.text;
            EXPECT_EQ(k.y1, lastLine->y2) << k.text;
            EXPECT_NE(k.color, lastLine->color) << k.text;
            EXPECT_EQ(k.color, textColor) << k.text;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{" x", " y", " z"}));

    f.rotation().m_rotating = kTrue;
    f.rec().calls.clear();
    f.c().Show3D(kTrue);
    EXPECT_EQ(f.count(Op::Text), 0);
}

TEST(Redraw, FramePenStateAndColourAreRestored)
{
    ShownControl f;
    Surface& s = f.c().PictWChart();
    f.rotation().m_buttonHeld = kTrue;
    // A value set by hand, so a pass that reset the colour to a default instead of restoring it
    // would be noticed.
    Internals::renderer(f.c()).m_frameColor = 3;
    f.rec().calls.clear();
    f.c().draw3Dsystem();
    for (const auto& k : f.rec().calls) {
        if (k.op == Op::Line) {
            EXPECT_EQ(k.mode, PenMode::NotXor);
        }
    }
    EXPECT_EQ(s.DrawMode(), kCopyPen);
    EXPECT_EQ(Internals::renderer(f.c()).m_frameColor, 3);

    f.c().setShow3DplaneXY(kFalse);
    f.c().setShow3Dboundaries(kFalse);
    f.c().setShow3Daxes(kFalse);
    f.rec().calls.clear();
    f.c().draw3Dsystem();
    EXPECT_TRUE(f.rec().calls.empty());
}

TEST(Redraw, WidthZeroPointIsNotDrawnAndKeepsItsScreenSlot)
{
    ShownControl f;
    ASSERT_EQ(f.c().AddPoint3D(2, 2, 2, 3, 0), kTrue);
    const ScreenPoint before = f.c().screen(1);
    f.pointRecord(1).width = 0;
    // The point is moved without being redrawn. A pass that still projected it would store a new
    // position, so the unchanged slot shows it was passed over.
    f.pointRecord(1).x = 8;
    f.rec().calls.clear();
    f.c().Show3D(kTrue);
    EXPECT_EQ(f.count(Op::Dot), 10); // the frame's dots alone
    EXPECT_EQ(f.c().screen(1), before);
    EXPECT_EQ(f.c().PictWChart().DrawWidth(), 1);
}

TEST(Redraw, SegmentsOfWidthZeroOrWithAMissingEndAreLeftOutAndThePassGoesOn)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(0, 0, 0, 1, 0);
    c.AddPoint3D(5, 0, 0, 1, 0);
    for (std::int16_t width : {1, 2, 3})
        ASSERT_EQ(c.AddLine3DbyPoints(1, 2, width, 0), kTrue);
    f.lineRecord(1).width = 0;
    // Segment 1 now has no width and segment 2 no second end, so segment 3 of width 3 is the one
    // line added to the frame's 19.
    f.lineRecord(2).p2 = 9; // no such slot in m_screen
    f.forgetCalls();
    c.Show3D(kTrue);
    EXPECT_EQ(f.count(Op::Line), 19 + 1);
    EXPECT_EQ(f.rec().calls.back().width, 3);
    EXPECT_EQ(c.PictWChart().DrawWidth(), 1);
}

TEST(Redraw, PerspectiveDepthZeroDrawsAtTheCentre)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.setIsPerspective(kTrue);
    const ViewGeometry& g = Internals::geometry(c);
    const Coord3D eye{-120 * g.m_e31, -120 * g.m_e32, -120 * g.m_e33};
    c.AddPoint3D(eye.x, eye.y, eye.z, 2, 0);
    EXPECT_EQ(c.screen(1), (ScreenPoint{0, 0}));
}

TEST(Redraw, SegmentsJoinWherePointsWereLastDrawn)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    c.AddPoint3D(0, 0, 0, 1, 0);
    c.AddPoint3D(5, 0, 0, 1, 0);
    const ScreenPoint a = c.screen(1), b = c.screen(2);
    c.vector(1, 0, 0);
    // The segment is added after the call to vector but must end at the positions read before it:
    // it takes the stored screen slots and does not project the points afresh.
    ASSERT_EQ(c.AddLine3DbyPoints(1, 2, 1, 0), kTrue);
    const auto& line = f.rec().calls.back();
    Surface& s = c.PictWChart();
    // Scale units become pixels. With a left edge of -100, a width of 200 and 400 pixels, position
    // 0 gives 100 * 400 / 200 = 200. floor, unlike a plain cast, sends -0.5 to -1.
    EXPECT_EQ(line.x1, static_cast<int>(std::floor((a.x - s.ScaleLeft()) * s.device().width() / s.ScaleWidth())));
    EXPECT_EQ(line.x2, static_cast<int>(std::floor((b.x - s.ScaleLeft()) * s.device().width() / s.ScaleWidth())));
}

TEST(Redraw, WithoutTrailsFalseDoesNotClear)
{
    ShownControl f;
    f.rec().calls.clear();
    f.c().Show3D(kFalse);
    EXPECT_EQ(f.count(Op::Clear), 0);
    EXPECT_EQ(f.count(Op::Line), 19);
}
