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
    explicit RasterControl(int w = 400, int h = 300)
        : ShownControl(w, h, [](SurfaceRole) { return std::make_unique<QImageDevice>(); })
    {
    }
    QImage image() { return static_cast<QImageDevice&>(control->PictWChart().device()).image().copy(); }
    QPoint pixelOf(const ScreenPoint& p)
    {
        Surface& s = c().PictWChart();
        return {static_cast<int>(std::floor((p.x - s.ScaleLeft()) * s.device().width() / s.ScaleWidth())),
                static_cast<int>(std::floor((p.y - s.ScaleTop()) * s.device().height() / s.ScaleHeight()))};
    }
};

std::set<QRgb> colours(const QImage& image)
{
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
    const QPoint dot = f.pixelOf(c.tables().screen(1));
    EXPECT_EQ(f.image().pixel(dot) & 0xFFFFFF, 0xFF0000u);
    ASSERT_EQ(c.AddLine3D(-6, -6, 0, 6, 6, 0, 1, 0x00FF00), kTrue);
    const QPoint mid = f.pixelOf({(c.tables().screen(2).x + c.tables().screen(3).x) / 2,
                                  (c.tables().screen(2).y + c.tables().screen(3).y) / 2});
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
        RasterControl g;
        g.c().AddPoint3D(-6, -6, 0, 1, 0x00FF00);
        g.c().AddPoint3D(6, 6, 0, 1, 0x00FF00);
        g.c().Show3D(kTrue);
        expected = g.image();
    }
    EXPECT_TRUE(samePixels("tick-redraw", f.image(), expected));
    (void)empty;
}
