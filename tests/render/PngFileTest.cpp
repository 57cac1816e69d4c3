// The render command's PNG encoder, read back with libpng: a palette image
// while the pixels hold at most 256 colours, RGB past that, the same pixels
// either way, from a view whose rows lie apart in memory.
#include "PngFile.h"

#include "trelvo/platform/basics/Error.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

using namespace trelvo;

namespace {

struct Decoded {
    int width = 0, height = 0;
    int bitDepth = 0, colorType = -1;
    std::vector<std::uint32_t> pixels; // 0xFFRRGGBB
};

Decoded decode(const std::string& file)
{
    Decoded d;
    EXPECT_EQ(file.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << "no PNG signature";
    // IHDR: width, height, bit depth, colour type right after the signature and the chunk header.
    d.bitDepth = static_cast<unsigned char>(file[24]);
    d.colorType = static_cast<unsigned char>(file[25]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return d;
    }
    image.format = PNG_FORMAT_BGRA;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    if (!png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr))
        ADD_FAILURE() << image.message;
    return d;
}

/// width x height pixels of `colours` colours, in a buffer `pad` pixels wider than the view.
struct Pixels {
    std::vector<std::uint32_t> memory;
    PixelView view;
    Pixels(int width, int height, int colours, int pad)
        : memory(static_cast<std::size_t>(width + pad) * height, 0xDEADBEEF)
    {
        view = PixelView{memory.data(), width, height, width + pad};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                view.row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(((y * width + x) % colours) * 0x010203 + 0x405060);
    }
    std::vector<std::uint32_t> packed() const
    {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < view.height; ++y)
            v.insert(v.end(), view.row(y), view.row(y) + view.width);
        return v;
    }
};

} // namespace

TEST(PngFile, HoldsTheSamePixelsAsAPaletteImageUpTo256ColoursAndAsRgbPastThat)
{
    const struct {
        int width, height, colours, pad;
        int colorType;
    } cases[] = {
        {1, 1, 1, 0, PNG_COLOR_TYPE_PALETTE},
        {640, 480, 7, 0, PNG_COLOR_TYPE_PALETTE},
        {33, 17, 256, 5, PNG_COLOR_TYPE_PALETTE},
        {33, 17, 257, 5, PNG_COLOR_TYPE_RGB},
        {200, 100, 20000, 3, PNG_COLOR_TYPE_RGB},
    };
    for (const auto& c : cases) {
        const Pixels p(c.width, c.height, c.colours, c.pad);
        const Decoded d = decode(app::encodePng(p.view));
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.bitDepth, 8);
        EXPECT_EQ(d.colorType, c.colorType) << c.colours << " colours";
        EXPECT_TRUE(d.pixels == p.packed()) << c.width << "x" << c.height << ", " << c.colours << " colours";
    }
}

TEST(PngFile, AChartCompressesToAFractionOfItsPixels)
{
    // Long runs of one ground colour with a few lines across them.
    Pixels p(640, 480, 1, 0);
    for (int x = 0; x < 640; ++x)
        p.view.row(x * 479 / 639)[x] = 0xFF0000FF;
    const std::string file = app::encodePng(p.view);
    EXPECT_LT(file.size(), 640u * 480u / 20);
    EXPECT_TRUE(decode(file).pixels == p.packed());
}

TEST(PngFile, AnImageOfNoPixelsIsRefused)
{
    std::uint32_t one = 0;
    EXPECT_THROW(app::encodePng(PixelView{&one, 0, 5, 0}), Error);
    EXPECT_THROW(app::encodePng(PixelView{&one, 5, 0, 5}), Error);
}
