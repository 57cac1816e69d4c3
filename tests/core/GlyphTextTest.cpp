// Text on the raster device, from the glyph atlas built into the library:
// where it lands, how its edges blend, what is cut at the image's edges, and
// characters the atlas has no glyph for.
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/GlyphAtlas.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

constexpr Rgb kGround = 0xF0F0F0, kInk = 0x204080;

std::uint32_t channel(std::uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

/// The pixels a text leaves on a fresh w x h image, drawn at (x, y).
std::vector<std::uint32_t> drawn(int w, int h, int x, int y, const std::string& text, Rgb ink = kInk)
{
    RasterDevice d;
    d.resize(w, h, kGround);
    d.text(x, y, text, ink);
    std::vector<std::uint32_t> pixels;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            pixels.push_back(d.pixels().row(py)[px]);
    return pixels;
}

struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, inked = 0;
};

Box inkBox(const std::vector<std::uint32_t>& pixels, int w)
{
    Box b;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != (0xFF000000u | kGround)) {
            const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            ++b.inked;
        }
    return b;
}

} // namespace

TEST(GlyphAtlas, IsDejaVuSansWithEveryPrintableCharacterOfLatin1)
{
    const GlyphAtlas& atlas = glyphAtlas();
    EXPECT_STREQ(atlas.family, "DejaVu Sans");
    EXPECT_EQ(atlas.pixelSize, 12);
    EXPECT_GT(atlas.ascent, 8);
    EXPECT_LE(atlas.ascent, 12);
    const AtlasGlyph& replacement = atlas.glyphs[atlas.replacement];
    for (char32_t c = 33; c <= 255; ++c) {
        if ((c >= 127 && c <= 160) || c == 173) // controls, the no-break space, the soft hyphen
            continue;
        const AtlasGlyph& g = atlas.glyph(c);
        EXPECT_NE(&g, &replacement) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_GT(g.width * g.height, 0) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_GT(g.advance, 0);
    }
    EXPECT_EQ(atlas.glyph(U' ').width, 0) << "a space shows nothing";
    EXPECT_GT(atlas.glyph(U' ').advance, 0);
    EXPECT_EQ(textAdvance(" x"), atlas.glyph(U' ').advance + atlas.glyph(U'x').advance);
}

TEST(GlyphText, HasItsTopLeftAtThePointAndBlendsItsEdgesWithTheGround)
{
    const GlyphAtlas& atlas = glyphAtlas();
    const int w = 60, h = 30, x = 10, y = 5;
    const auto pixels = drawn(w, h, x, y, "Hx");
    const Box b = inkBox(pixels, w);
    ASSERT_GT(b.inked, 20);
    // "H" stands on the baseline with its stems at the left: its top is a
    // cap height above the baseline, its foot on it.
    EXPECT_GE(b.left, x);
    EXPECT_LE(b.left, x + 2);
    EXPECT_GE(b.top, y);
    EXPECT_LE(b.top, y + 3);
    EXPECT_EQ(b.bottom, y + atlas.ascent - 1);
    EXPECT_LT(b.right, x + textAdvance("Hx"));
    int full = 0, partial = 0;
    for (std::uint32_t p : pixels) {
        if (p == (0xFF000000u | kGround))
            continue;
        if (p == (0xFF000000u | kInk)) {
            ++full;
            continue;
        }
        ++partial;
        // Between the ground and the ink, channel by channel.
        for (int shift : {16, 8, 0}) {
            const std::uint32_t lo = std::min(channel(kGround, shift), channel(kInk, shift));
            const std::uint32_t hi = std::max(channel(kGround, shift), channel(kInk, shift));
            EXPECT_GE(channel(p, shift), lo);
            EXPECT_LE(channel(p, shift), hi);
        }
    }
    EXPECT_GE(full, 5) << "the crossbar of the H is in the ink itself";
    EXPECT_GT(partial, 0) << "the edges are smoothed";
}

TEST(GlyphText, IsCutAtTheImagesEdgesAndShowsThePartInside)
{
    // The text drawn whole in a large image, and cut in a small window onto it.
    const std::string text = " x y z";
    const int bigW = 80, bigH = 40, at = 20;
    const auto whole = drawn(bigW, bigH, at, at, text);
    for (auto [dx, dy] : {std::pair{-25, -25}, {-30, -14}, {-14, -30}, {-5, -3}}) {
        const int w = 16, h = 9;
        const auto cut = drawn(w, h, at + dx, at + dy, text);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(cut[y * w + x], whole[(y - dy) * bigW + (x - dx)]) << dx << "," << dy << " at " << x << "," << y;
    }
    // Far away on every side, and near the ends of an int: nothing drawn, nothing touched outside.
    for (auto [x, y] : {std::pair{-1000, 5}, {5, -1000}, {1000, 5}, {5, 1000}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
                        {INT_MAX - 3, 0}, {INT_MIN, 0}}) {
        const auto far = drawn(16, 9, x, y, text);
        EXPECT_EQ(inkBox(far, 16).inked, 0) << x << "," << y;
    }
}

TEST(GlyphText, CharactersWithoutAGlyphShowTheReplacementAndBrokenUtf8DoesNoHarm)
{
    const GlyphAtlas& atlas = glyphAtlas();
    const auto replacement = drawn(30, 16, 2, 2, "\xEF\xBF\xBD"); // U+FFFD itself
    EXPECT_GT(inkBox(replacement, 30).inked, 0);
    // Outside the atlas (the euro sign), a lone continuation byte, a cut-off
    // sequence, an overlong form, a surrogate: each one replacement glyph.
    for (const std::string s : {"\xE2\x82\xAC", "\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"}) {
        std::string replacements;
        forEachCharacter(s, [&](char32_t c) {
            EXPECT_EQ(&atlas.glyph(c), &atlas.glyphs[atlas.replacement]);
            replacements += "\xEF\xBF\xBD";
        });
        EXPECT_FALSE(replacements.empty());
        EXPECT_EQ(drawn(60, 16, 2, 2, s), drawn(60, 16, 2, 2, replacements));
    }
    EXPECT_EQ(drawn(30, 16, 2, 2, "\xE2\x82\xAC"), replacement);
    // Latin-1 has glyphs of its own: "é" is not "e" and not the replacement.
    const auto eAcute = drawn(30, 16, 2, 2, "\xC3\xA9");
    EXPECT_NE(eAcute, drawn(30, 16, 2, 2, "e"));
    EXPECT_NE(eAcute, replacement);
    int count = 0;
    forEachCharacter("a\xC3\xA9\xF0\x9F\x99\x82z", [&](char32_t) { ++count; });
    EXPECT_EQ(count, 4) << "a, é, one emoji, z";
}

TEST(GlyphText, TheAxisNamesArePrintedInTheSurfacesTextColour)
{
    HeadlessHost host([](SurfaceRole) { return std::make_unique<RasterDevice>(); });
    host.setControlSize(200 * host.twipsPerPixelX(), 150 * host.twipsPerPixelY());
    Trelvoctl control(host);
    control.InitProperties();
    control.setBorderStyle(0);
    control.Show();
    control.Resize();
    const auto& device = static_cast<const RasterDevice&>(control.PictWChart().device());
    auto pixels = [&] {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                v.push_back(device.pixels().row(y)[x]);
        return v;
    };
    control.Show3D(kTrue);
    const auto without = pixels();
    // A text colour found nowhere else in the picture: yellow.
    control.PictWChart().setForeColor(0x00FFFF);
    control.setShow3DaxesNames(kTrue);
    const auto with = pixels();
    int changed = 0, yellow = 0;
    for (std::size_t i = 0; i < with.size(); ++i) {
        changed += with[i] != without[i];
        yellow += with[i] == 0xFFFFFF00u;
    }
    EXPECT_GT(changed, 3 * 12) << "three names";
    EXPECT_GT(yellow, 3) << "in the surface's text colour, not the axes'";
    control.setShow3DaxesNames(kFalse);
    EXPECT_EQ(pixels(), without);
}
