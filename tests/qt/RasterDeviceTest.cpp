// The Qt raster device against what its primitives mean: a pen wider than
// one pixel covers exactly the pixels whose centres lie closer than half its
// width to the segment (an even width centred half a pixel on), a one-pixel
// line covers the same pixels wherever the image cuts it, and the not-xor pen
// drawn twice leaves every pixel as it was.
#include "QtTestSupport.h"

#include "trelvo-qt/QImageDevice.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

constexpr Rgb kGround = 0x102030, kInk = 0xE0C0A0;

struct Primitive {
    int x1, y1, x2, y2, width;
    bool dot;
    std::string text() const
    {
        return (dot ? "dot " : "line ") + std::to_string(x1) + "," + std::to_string(y1) +
               (dot ? "" : " to " + std::to_string(x2) + "," + std::to_string(y2)) + " width " + std::to_string(width);
    }
};

/// Whether the centre of pixel (x, y) lies in the pen's shape, in exact
/// integer arithmetic on doubled coordinates (128 bits: ends may lie far off).
bool covers(const Primitive& p, int x, int y)
{
    using Wide = __int128;
    const Wide w = p.width, o = (p.width % 2 == 0) ? 1 : 0;
    const Wide ax = 2 * Wide{p.x1} + o, ay = 2 * Wide{p.y1} + o;
    const Wide dx = p.dot ? 0 : 2 * (Wide{p.x2} - p.x1), dy = p.dot ? 0 : 2 * (Wide{p.y2} - p.y1);
    const Wide ex = 2 * Wide{x} - ax, ey = 2 * Wide{y} - ay;
    if (ex * ex + ey * ey < w * w)
        return true;
    if ((ex - dx) * (ex - dx) + (ey - dy) * (ey - dy) < w * w)
        return true;
    const Wide len2 = dx * dx + dy * dy, along = ex * dx + ey * dy, cross = ex * dy - ey * dx;
    return len2 > 0 && along >= 0 && along <= len2 && cross * cross < w * w * len2;
}

QImage drawn(const Primitive& p, int w, int h, PenMode mode = PenMode::Copy)
{
    QImageDevice d;
    d.resize(w, h, kGround);
    d.clear(kGround, nullptr);
    if (p.dot)
        d.dot(p.x1, p.y1, p.width, kInk, mode);
    else
        d.line(p.x1, p.y1, p.x2, p.y2, p.width, kInk, mode);
    return d.image().copy();
}

std::vector<Primitive> widePens()
{
    std::vector<Primitive> v = {
        // Along the axes, on the diagonals, Pythagorean slopes whose edges meet pixel centres exactly.
        {10, 20, 70, 20, 2, false}, {10, 20, 70, 20, 3, false}, {30, 5, 30, 70, 4, false},
        {5, 5, 65, 65, 2, false},   {65, 5, 5, 65, 5, false},   {10, 10, 40, 50, 2, false},
        {10, 10, 58, 74, 4, false}, {70, 10, 25, 70, 6, false}, {10, 40, 62, 49, 3, false},
        // Short ones, where the ends decide every row.
        {40, 40, 41, 40, 2, false}, {40, 40, 41, 42, 5, false}, {40, 40, 40, 40, 7, false},
        // Cut by the image's edges.
        {-20, 30, 100, 40, 3, false}, {30, -15, 45, 90, 2, false}, {-5, -5, 3, 3, 9, false},
        // Ends far beyond the image, within and beyond the reach of the band's whole-number walk.
        {-1000000, 35, 1000000, 45, 4, false}, {37, -3000000, 43, 3000000, 3, false},
        {-40000000, 20, 40000000, 60, 5, false}, {30, -40000000, 50, 40000000, 2, false},
        // Either side of where the whole-number rule on doubled coordinates gives way to the general one.
        {-1048576, 30, 1048576, 52, 3, false}, {-1048577, 30, 1048576, 52, 3, false},
        {33, -1048576, 47, 1048576, 2, false}, {33, -1048576, 47, 1048577, 4, false},
        {-20, 10, 100, 70, 256, false}, {-20, 10, 100, 70, 257, false}, {40, 40, 41, 41, 255, false},
        // Level, upright and single-pixel steps, where the band's edges take no carry or one every row.
        {5, 33, 74, 33, 4, false}, {5, 34, 74, 34, 5, false}, {47, 3, 47, 76, 3, false}, {10, 10, 70, 71, 2, false},
    };
    for (int width = 2; width <= 9; ++width)
        v.push_back({40, 40, 0, 0, width, true});
    v.push_back({0, 79, 0, 0, 5, true});
    // And a fixed sample of any.
    std::mt19937 rng(20260101);
    auto coord = [&] { return static_cast<int>(rng() % 110) - 15; };
    for (int i = 0; i < 300; ++i)
        v.push_back({coord(), coord(), coord(), coord(), 2 + static_cast<int>(rng() % 11), rng() % 8 == 0});
    return v;
}

} // namespace

TEST(RasterDevice, AWidePenCoversExactlyThePixelsWithinHalfItsWidth)
{
    const std::vector<Primitive> pens = widePens();
    for (std::size_t i = 0; i < pens.size(); ++i) {
        const Primitive& p = pens[i];
        const QImage image = drawn(p, 80, 80);
        QImage expected(80, 80, QImage::Format_RGB32);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                expected.setPixel(x, y, 0xFF000000u | (covers(p, x, y) ? kInk : kGround));
        EXPECT_TRUE(image == expected) << p.text();
        if (image != expected) {
            test::keepForInspection(image, QStringLiteral("wide-pen-%1-actual").arg(i));
            test::keepForInspection(expected, QStringLiteral("wide-pen-%1-expected").arg(i));
        }
    }
}

TEST(RasterDevice, AThinLineCoversTheSamePixelsWhereverTheImageCutsIt)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 400; ++i) {
        const int x1 = static_cast<int>(rng() % 160) - 40, y1 = static_cast<int>(rng() % 160) - 40;
        const int x2 = static_cast<int>(rng() % 160) - 40, y2 = static_cast<int>(rng() % 160) - 40;
        // Drawn inside a larger image shifted by 50, and cut by the 80 x 80 one.
        const QImage whole = drawn({x1 + 50, y1 + 50, x2 + 50, y2 + 50, 1, false}, 180, 180);
        const QImage cut = drawn({x1, y1, x2, y2, 1, false}, 80, 80);
        EXPECT_EQ(cut, whole.copy(50, 50, 80, 80)) << x1 << "," << y1 << " to " << x2 << "," << y2;
        // A line inside the image has one pixel per step of its longer axis, both ends included.
        const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        EXPECT_EQ(test::countColor(whole, kInk), steps + 1);
        EXPECT_EQ(whole.pixel(x1 + 50, y1 + 50) & 0xFFFFFF, kInk);
        EXPECT_EQ(whole.pixel(x2 + 50, y2 + 50) & 0xFFFFFF, kInk);
    }
}

TEST(RasterDevice, TheNotXorPenDrawnTwiceLeavesEveryPixel)
{
    std::vector<Primitive> all = widePens();
    all.push_back({-30, 5, 100, 60, 1, false});
    all.push_back({3, 70, 77, 2, 1, false});
    // Over a picture with detail, not a plain ground.
    QImageDevice d;
    d.resize(80, 80, kGround);
    d.clear(kGround, nullptr);
    for (int k = 0; k < 80; k += 7)
        d.line(0, k, 79, 79 - k, 1 + k % 4, 0x000000FF * (k + 1) + 0x3300, PenMode::Copy);
    const QImage before = d.image().copy();
    for (const Primitive& p : all) {
        for (int twice = 0; twice < 2; ++twice) {
            if (p.dot)
                d.dot(p.x1, p.y1, p.width, kInk, PenMode::NotXor);
            else
                d.line(p.x1, p.y1, p.x2, p.y2, p.width, kInk, PenMode::NotXor);
        }
        ASSERT_EQ(d.image(), before) << p.text();
    }
}

TEST(RasterDevice, TheQtImagesShareTheDevicesPixels)
{
    QImageDevice d;
    d.setBorder(1);
    d.resize(40, 30, kGround);
    EXPECT_EQ(d.image().constBits(), reinterpret_cast<const uchar*>(d.pixels().bits)) << "no copy";
    EXPECT_EQ(d.windowImage().constBits(), reinterpret_cast<const uchar*>(d.windowPixels().bits));
    EXPECT_EQ(d.windowImage().size(), QSize(42, 32));
    d.dot(5, 5, 1, kInk, PenMode::Copy);
    EXPECT_EQ(d.image().pixel(5, 5) & 0xFFFFFF, kInk);
    EXPECT_EQ(d.windowImage().pixel(6, 6) & 0xFFFFFF, kInk);
    // An image kept past a resize keeps the old pixels alive.
    const QImage kept = d.image();
    d.resize(400, 300, kGround);
    EXPECT_EQ(kept.pixel(5, 5) & 0xFFFFFF, kInk);
    EXPECT_EQ(kept.size(), QSize(40, 30));
}
