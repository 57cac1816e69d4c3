/*
 * Draws the control into an in-memory QImage, with no window, and checks single pixels or the
 * whole picture. A test takes a picture, acts on the control and takes another, and where the
 * moment matters it moves the fixture's host clock on with advance() to let a pending tick run.
 * Positions come from the control as projected canvas points and go through pixelOf to find the
 * pixel to read. Colours are passed in as 0x00BBGGRR but read back as 0xRRGGBB, so 0x0000FF goes
 * in as red and is found as 0xFF0000.
 */
#include "../core/ControlFixture.h"
#include "trelvo-qt/QImageDevice.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace trelvo;

namespace {

/// A shown control painting into a real QImage, with no window.
struct RasterControl : trelvo::testing::ShownControl {
    // The role is ignored, so whatever surface is asked for gets a QImageDevice. The static_cast
    // in image() relies on this.
    explicit RasterControl(int w = 400, int h = 300)
        : ShownControl(w, h, [](SurfaceRole) { return std::make_unique<QImageDevice>(); })
    {
    }
    // The device's QImage shares the device's pixels. Without the copy, a picture kept as "before"
    // would change with the next drawing.
    QImage image() { return static_cast<QImageDevice&>(control->PictWChart().device()).image().copy(); }
    // Takes the distance from the scale's origin times pixels per canvas unit. A negative
    // ScaleHeight, for y upwards, works too: with top 10, height -20 and 300 rows, y = 5 gives -5
    // * 300 / -20 = row 75. Flooring puts a point just left of the image at -1, where truncation
    // would give 0.
    QPoint pixelOf(const ScreenPoint& p)
    {
        Surface& s = c().PictWChart();
        return {static_cast<int>(std::floor((p.x - s.ScaleLeft()) * s.device().width() / s.ScaleWidth())),
                static_cast<int>(std::floor((p.y - s.ScaleTop()) * s.device().height() / s.ScaleHeight()))};
    }
};

std::set<QRgb> colours(const QImage& image)
{
    // The mask drops the alpha byte, so the values compare with plain 0xRRGGBB constants.
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

/// Writes both pictures beside the test output so a person can look.
void keepForInspection(const char* name, const QImage& actual, const QImage& expected)
{
    QDir().mkpath(QStringLiteral("pixel-failures"));
    actual.save(QStringLiteral("pixel-failures/%1-actual.png").arg(name));
    expected.save(QStringLiteral("pixel-failures/%1-expected.png").arg(name));
}

// Writes the two files only on a mismatch, under the working directory.
bool samePixels(const char* name, const QImage& actual, const QImage& expected)
{
    if (actual == expected)
        return true;
    keepForInspection(name, actual, expected);
    return false;
}

} // namespace

TEST(RasterFrame, DrawnInItsPaletteColours)
{
    RasterControl f;
    const std::set<QRgb> found = colours(f.image());
    // background, plane, box, the three axes
    const std::set<QRgb> expected{0xFFFFFF, 0x800080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000};
    // Equality of the sets also fails on one extra colour, such as a blend at a smoothed edge.
    EXPECT_EQ(found, expected);

    // The z axis runs straight up from the centre in the default view.
    const QImage img = f.image();
    const QPoint origin = f.pixelOf({0, 0});
    const QPoint zEnd = f.pixelOf({0, 9.0631});
    EXPECT_EQ(img.pixel(origin.x(), (origin.y() + zEnd.y()) / 2) & 0xFFFFFF, 0xFF0000u);
}

TEST(RasterFrame, TwoDrawsWithAButtonHeldRestoreThePicture)
{
    RasterControl f;
    f.c().AddPoint3D(3, 3, 3, 5, 0x00AA00);
    f.c().AddLine3D(0, 0, 0, 3, 3, 3, 2, 0x0000AA);
    const QImage before = f.image();
    f.rotation().m_buttonHeld = kTrue;
    f.c().draw3Dsystem();
    // Shows that the first draw left a mark. Otherwise two draws that did nothing would pass.
    EXPECT_NE(f.image(), before);
    f.c().draw3Dsystem();
    EXPECT_TRUE(samePixels("button-held-frame", f.image(), before));
}

TEST(RasterFigure, InsertionDrawsAtOnceAndRemovalLeavesAGapUntilTheTick)
{
    RasterControl f;
    Trelvoctl& c = f.c();
    const QImage empty = f.image();
    ASSERT_EQ(c.AddPoint3D(4, -4, 2, 5, 0x0000FF), kTrue); // red dot (0x00BBGGRR)
    // Kept as a pixel because the point can't be looked up by its number once it is removed.
    const QPoint dot = f.pixelOf(c.screen(1));
    EXPECT_EQ(f.image().pixel(dot) & 0xFFFFFF, 0xFF0000u);
    ASSERT_EQ(c.AddLine3D(-6, -6, 0, 6, 6, 0, 1, 0x00FF00), kTrue);
    const QPoint mid = f.pixelOf({(c.screen(2).x + c.screen(3).x) / 2,
                                  (c.screen(2).y + c.screen(3).y) / 2});
    // The rounded midpoint may fall one pixel beside a line of width 1, hence the 3 x 3 search.
    bool green = false;
    const QImage withLine = f.image();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            green |= (withLine.pixel(mid.x() + dx, mid.y() + dy) & 0xFFFFFF) == 0x00FF00u;
    EXPECT_TRUE(green);

    ASSERT_EQ(c.RemovePoint3D(4, -4, 2, kFalse), kTrue);
    EXPECT_EQ(f.image().pixel(dot) & 0xFFFFFF, 0xFFFFFFu);
    f.host.advance(1); // no redraw asked for
    EXPECT_EQ(f.image().pixel(dot) & 0xFFFFFF, 0xFFFFFFu);

    // With a redraw asked for, the tick repaints the whole chart.
    ASSERT_EQ(c.RemoveLine3D(-6, -6, 0, 6, 6, 0, kTrue), kTrue);
    c.ClearAll3Dsegments();
    c.AddPoint3D(0, 0, 0, 1, 0);
    c.RemovePoint3D(0, 0, 0, kTrue);
    f.host.advance(1);
    QImage expected;
    {
        // The expected picture is a full repaint of a fresh control holding the line's two ends as
        // points, since removing the line leaves them in the figure. image() returns a copy, so it
        // outlives g.
        RasterControl g;
        g.c().AddPoint3D(-6, -6, 0, 1, 0x00FF00);
        g.c().AddPoint3D(6, 6, 0, 1, 0x00FF00);
        g.c().Show3D(kTrue);
        expected = g.image();
    }
    EXPECT_TRUE(samePixels("tick-redraw", f.image(), expected));
    (void)empty;
}

TEST(RasterFigure, RemovalPaintsOverOnlyItsOwnElementWhereItIsNowProjected)
{
    RasterControl f;
    Trelvoctl& c = f.c();
    const auto middle = [&](int segment) {
        const Figure& t = c.figure();
        const ScreenPoint a = c.screen(t.line(segment).p1), b = c.screen(t.line(segment).p2);
        return f.pixelOf({(a.x + b.x) / 2, (a.y + b.y) / 2});
    };
    const auto shownNear = [&](QPoint at, QRgb colour) {
        const QImage img = f.image();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((img.pixel(at.x() + dx, at.y() + dy) & 0xFFFFFF) == colour)
                    return true;
        return false;
    };
    ASSERT_EQ(c.AddLine3D(-6, -6, 0, 6, -6, 0, 1, 0x00FF00), kTrue);  // points 1, 2
    ASSERT_EQ(c.AddPoint3D(0, 6, 0, 5, 0x0000FF), kTrue);             // point 3, red
    ASSERT_EQ(c.AddLine3DbyPoints(1, 3, 1, 0xFF0000), kTrue);         // blue
    // Found before the removal, which deletes both segments and renumbers the points.
    const QPoint green = middle(1), blue = middle(2);
    ASSERT_TRUE(shownNear(green, 0x00FF00) && shownNear(blue, 0x0000FF));

    // Point 1 takes both segments with it at once, but only its dot is painted over.
    const QPoint dot1 = f.pixelOf(c.screen(1));
    ASSERT_EQ(c.RemovePoint3D(-6, -6, 0, kFalse), kTrue);
    EXPECT_EQ(c.figure().lineCount(), 0);
    EXPECT_EQ(f.image().pixel(dot1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(shownNear(green, 0x00FF00));
    EXPECT_TRUE(shownNear(blue, 0x0000FF));
    f.host.advance(1);
    EXPECT_TRUE(shownNear(green, 0x00FF00)) << "no redraw was asked for";

    // After a view change that is not yet drawn, the dot is painted over where
    // it would now be projected: where it is shown it stays.
    const QPoint shown = f.pixelOf(c.screen(1)); // point 3 moved into slot 1
    // Changes the angle without drawing, so the picture and the projection now disagree.
    c.setAngle1(c.angle1() + 60);
    ASSERT_TRUE(shownNear(shown, 0xFF0000));
    ASSERT_EQ(c.RemovePoint3D(0, 6, 0, kFalse), kTrue);
    EXPECT_TRUE(shownNear(shown, 0xFF0000));
    f.host.advance(1);
    // The full repaint clears the old dot, which the removal had missed.
    c.Show3D(kTrue);
    EXPECT_FALSE(shownNear(shown, 0xFF0000));
}
