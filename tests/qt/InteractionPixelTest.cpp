/*
 * Drives the chart control with pointer input and judges the result by the exact pixels of its
 * QImage. A test moves, presses and releases through the PixelChart helpers, then compares the
 * picture with one taken earlier, or with that of a second chart set up by direct calls. Pointer
 * positions are in the scale units of the chart surface; pixelOf() turns them into image pixels
 * where single pixels are looked at. Since image() hands out a copy, a picture taken earlier stays
 * as it was while the control paints on.
 */
#include "../core/ControlFixture.h"
#include "../core/PointerInput.h"
#include "../support/ColorCount.h"
#include "trelvo-qt/QImageDevice.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace trelvo;
using trelvo::test::countColor;
using trelvo::testing::Internals;

namespace {

// Without an alpha byte, so a value from QImage::pixel() has to be masked with 0xFFFFFF before it
// is compared with these.
constexpr QRgb kRed = 0xFF0000, kMagenta = 0xFF00FF;

/// A shown control painting into a real QImage, with no window, holding a
/// small figure: points 1 to 4, segments 1-2 and 2-3; point 4 is on no segment.
struct PixelChart : trelvo::testing::ShownControl {
    explicit PixelChart(bool withFigure = true)
        : ShownControl(400, 300, [](SurfaceRole) { return std::make_unique<QImageDevice>(); })
    {
        if (withFigure) {
            c().AddPoint3D(-6, -6, 0, 3, 0xFF0000);
            c().AddPoint3D(6, -6, 0, 3, 0x008000);
            c().AddPoint3D(6, 6, 4, 3, 0x800000);
            c().AddPoint3D(-6, 6, -4, 3, 0x000000);
            c().AddLine3DbyPoints(1, 2, 2, 0x808000);
            c().AddLine3DbyPoints(2, 3, 1, 0x000080);
        }
        c().Show3D(kTrue);
    }
    // The unchecked cast holds because the constructor's factory makes a QImageDevice for every
    // surface role.
    QImage image() { return static_cast<QImageDevice&>(c().PictWChart().device()).image().copy(); }
    ScreenPoint at(int i) { return c().screen(i); }
    // Halfway between the two screen positions, not between the points in space, so the result
    // lies on the segment as drawn.
    ScreenPoint between(int i, int j) { return {(at(i).x + at(j).x) / 2, (at(i).y + at(j).y) / 2}; }
    /// Far from every point and segment.
    ScreenPoint empty() { return {c().PictWChart().ScaleLeft() + 1, c().PictWChart().ScaleTop() - 1}; }

    // The button state is not remembered from press(): a move that belongs to a drag has to pass
    // 1.
    void move(ScreenPoint p, std::int16_t button = 0)
    {
        trelvo::testing::pointerMove(c(), static_cast<float>(p.x), static_cast<float>(p.y), button);
    }
    void press(ScreenPoint p) { trelvo::testing::pointerDown(c(), static_cast<float>(p.x), static_cast<float>(p.y)); }
    void release(ScreenPoint p) { trelvo::testing::pointerUp(c(), static_cast<float>(p.x), static_cast<float>(p.y)); }
    // The distance from the surface's origin, scaled to the device and rounded down. ScaleHeight
    // may be negative, with y growing upwards: for ScaleTop 10, ScaleHeight -20 and 300 pixels, y
    // = 6 gives -4 * 300 / -20 = row 60.
    QPoint pixelOf(const ScreenPoint& p)
    {
        Surface& s = c().PictWChart();
        return {static_cast<int>(std::floor((p.x - s.ScaleLeft()) * s.device().width() / s.ScaleWidth())),
                static_cast<int>(std::floor((p.y - s.ScaleTop()) * s.device().height() / s.ScaleHeight()))};
    }
};

/// Compares two pictures; on a difference writes both beside the test output.
::testing::AssertionResult samePixels(const char* name, const QImage& actual, const QImage& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // QImage::save() creates no folders, so this one must exist first; it is relative to the
    // working directory.
    QDir().mkpath(QStringLiteral("pixel-failures"));
    actual.save(QStringLiteral("pixel-failures/%1-actual.png").arg(name));
    expected.save(QStringLiteral("pixel-failures/%1-expected.png").arg(name));
    return ::testing::AssertionFailure() << name << ": the pictures differ (see pixel-failures/)";
}

/// The smallest rectangle holding every pixel that differs.
QRect changedArea(const QImage& a, const QImage& b)
{
    // Uniting a null rectangle with another gives the other, so the first difference starts the
    // area and equal pictures leave it null. The loops are bounded by a alone, so b must be at
    // least as large.
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

TEST(InteractionPixels, APointMarkIsARedSquareThatTheNotXorPenTakesAwayExactly)
{
    PixelChart t;
    const QImage before = t.image();

    // Point 4 is on no segment, so no segment mark can take the place of the point mark here.
    t.move(t.at(4));
    ASSERT_EQ(t.c().markedPoint(), 4);
    const QImage marked = t.image();

    // The square's half-size is two pixels and its pen three wide: 7 x 7 pixels around the point.
    const QPoint centre = t.pixelOf(t.at(4));
    // The pen's middle runs two pixels from the centre and its width adds one more, so the mark
    // reaches from -3 to +3.
    const QRect area = changedArea(before, marked);
    EXPECT_EQ(area, QRect(centre - QPoint(3, 3), QSize(7, 7)))
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    // Not-xor on white gives the pen's own colour: 0xFF0000 ^ 0xFFFFFF is 0x00FFFF, and its
    // inverse is 0xFF0000 again. A second draw with the same pen restores what was there.
    EXPECT_EQ(marked.pixel(centre + QPoint(3, 0)) & 0xFFFFFF, kRed);
    EXPECT_EQ(marked.pixel(centre + QPoint(-3, 3)) & 0xFFFFFF, kRed);

    t.move(t.empty());
    EXPECT_EQ(t.c().markedPoint(), 0);
    EXPECT_TRUE(samePixels("point-mark-removed", t.image(), before));
}

TEST(InteractionPixels, ASegmentMarkIsTakenAwayExactly)
{
    PixelChart t;
    const QImage before = t.image();

    t.move(t.between(1, 2));
    ASSERT_EQ(t.c().markedLine(), 1);
    // Counted against the earlier picture, so red that was already there does not matter.
    EXPECT_GT(countColor(t.image(), kRed), countColor(before, kRed));

    t.move(t.empty());
    EXPECT_TRUE(samePixels("segment-mark-removed", t.image(), before));
}

TEST(InteractionPixels, OnAPointAtTheEndOfASegmentOnlyTheSegmentMarkIsLeft)
{
    PixelChart t;
    const QImage before = t.image();

    // Point 3 is also an end of segment 2, so this position hits both, and the segment wins.
    t.move(t.at(3));
    ASSERT_EQ(t.c().markedPoint(), 0);
    ASSERT_EQ(t.c().markedLine(), 2);

    // Taking the segment mark away leaves nothing: no point mark was left behind.
    t.move(t.empty());
    EXPECT_TRUE(samePixels("point-then-segment", t.image(), before));
}

TEST(InteractionPixels, TheRubberBandAndTheTargetMarksLeaveNoTrace)
{
    PixelChart t;
    const QImage before = t.image();

    t.move(t.at(4));
    t.press(t.at(4));
    // A press on the marked point starts a connection, where a press on empty ground would lead to
    // a rotation.
    ASSERT_EQ(Internals::drag(t.c()).m_connecting, kTrue);
    t.move(t.between(4, 1), 1);
    EXPECT_GT(countColor(t.image(), kMagenta), 0);
    t.move(t.at(1), 1);
    EXPECT_EQ(t.c().markedPoint(), 1);
    // Each further move has to erase the previous band and target mark before drawing its own. The
    // release then falls between points 4 and 2, on no point, so the line count stays at 2.
    t.move(t.at(2), 1);
    t.move(t.empty(), 1);
    t.move(t.at(4), 1); // back over the start point
    t.release(t.between(4, 2));

    EXPECT_EQ(t.c().figure().lineCount(), 2);
    EXPECT_TRUE(samePixels("rubber-band", t.image(), before));
}

TEST(InteractionPixels, ASegmentAddedByDraggingIsDrawnWithTheNotXorPen)
{
    PixelChart t;
    t.move(t.at(4));
    t.press(t.at(4));
    t.move(t.at(1), 1);
    t.release(t.at(1));
    ASSERT_EQ(t.c().figure().lineCount(), 3);
    const QImage dragged = t.image();

    // The same segment drawn over the same picture in the not-xor pen.
    PixelChart expected;
    // Set before the call because AddLine3DbyPoints draws at once. The ends are given in the
    // direction of the drag, from 4 to 1.
    expected.c().PictWChart().setDrawMode(kNotXorPen);
    expected.c().AddLine3DbyPoints(4, 1, 1, expected.c().LineColor());
    expected.c().PictWChart().setDrawMode(kCopyPen);
    EXPECT_TRUE(samePixels("dragged-segment", dragged, expected.image()));
}

TEST(InteractionPixels, ThePreviewFrameIsErasedByItsSecondDraw)
{
    PixelChart t;
    t.c().setShow3DaxesNames(kTrue);
    t.press(t.empty());
    // Moves the host's clock past the gate that the press started; only then does a move with the
    // button held begin the preview.
    t.host.advance(300);
    t.move(t.empty(), 1);
    const QImage preview = t.image();

    // The frame alone on a cleared chart, in the not-xor pen, without names.
    PixelChart frameOnly(false);
    frameOnly.c().setShow3DaxesNames(kTrue);
    // Setting both flags by hand puts the control in its turning state without pointer input, so
    // draw3Dsystem() draws the frame as the preview does.
    frameOnly.rotation().m_buttonHeld = kTrue;
    frameOnly.rotation().m_rotating = kTrue;
    frameOnly.c().PictWChart().Cls();
    frameOnly.c().draw3Dsystem();
    EXPECT_TRUE(samePixels("preview", preview, frameOnly.image()));

    // One step left and one back: the frame in between is gone without a trace.
    ScreenPoint p = t.empty();
    p.x -= 2;
    t.move(p, 1);
    EXPECT_FALSE(t.image() == preview);
    // This move is twice as long as the one to the left, yet it also turns by a single step:
    // angle1 goes from -35 to -32 and back to -35.
    p.x += 4;
    t.move(p, 1);
    EXPECT_DOUBLE_EQ(t.c().angle1(), -35);
    EXPECT_TRUE(samePixels("preview-after-steps", t.image(), preview));
}

TEST(InteractionPixels, TheReleaseRedrawsTheWholeChartAtTheNewAngles)
{
    PixelChart t;
    t.press(t.empty());
    t.host.advance(300);
    t.move(t.empty(), 1);
    ScreenPoint p = t.empty();
    p.x -= 2;
    t.move(p, 1);
    t.release(p);

    PixelChart expected;
    // One step to the left adds 3 to the starting angle of -35. Show3D then draws the full chart
    // that the release has to match.
    expected.c().setAngle1(-32);
    expected.c().Show3D(kTrue);
    EXPECT_TRUE(samePixels("after-rotation", t.image(), expected.image()));
}

} // namespace
