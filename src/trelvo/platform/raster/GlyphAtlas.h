#pragma once
#include <cstdint>
#include <string_view>

namespace trelvo {

/// One glyph of the built-in font: a coverage bitmap and where it lies from
/// the pen, whose place is the text's top-left corner moved on by the
/// advances of the glyphs before it.
struct AtlasGlyph {
    std::int16_t left;    ///< the bitmap's first column, right of the pen
    std::int16_t top;     ///< its first row, below the text's top
    std::uint8_t width;   ///< 0 for a glyph that shows nothing (a space)
    std::uint8_t height;
    std::uint8_t advance; ///< how far the pen moves on
    std::uint32_t offset; ///< of the bitmap's first byte in the coverage, rows one after another
};

/// The font the drawing surface prints text in: glyphs rendered from a real
/// font once, when the library is built, so that text costs no font lookup
/// and has the same pixels on every platform. Coverage is 0 (none) to 255
/// (full) in 16 even steps.
struct GlyphAtlas {
    const char* family;
    int pixelSize;
    int ascent;  ///< from the text's top to the baseline
    int descent; ///< from the baseline to the bottom of the lowest glyph
    char32_t first, last;
    const std::int16_t* index; ///< code - first to a glyph, or -1 when the font has none
    const AtlasGlyph* glyphs;
    int glyphCount;
    int replacement; ///< the glyph shown for a code the atlas has no glyph for
    const std::uint8_t* coverage;

    const AtlasGlyph& glyph(char32_t code) const
    {
        if (code >= first && code <= last && index[code - first] >= 0)
            return glyphs[index[code - first]];
        return glyphs[replacement];
    }
};

/// The library's own font: DejaVu Sans, 12 pixels high.
const GlyphAtlas& glyphAtlas();

/// Calls `visit(code)` for each character of UTF-8 text, in order. A byte
/// that starts no well-formed sequence stands for one character U+FFFD.
template <typename Visit>
void forEachCharacter(std::string_view utf8, Visit&& visit)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (int k = 1; k < length; ++k) {
            const auto next = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes past U+10FFFF are not characters.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length == 0 || code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            visit(char32_t{0xFFFD});
            ++i;
            continue;
        }
        visit(code);
        i += static_cast<std::size_t>(length);
    }
}

/// The width in pixels of a text in the atlas's font: the sum of its advances.
int textAdvance(std::string_view utf8);

} // namespace trelvo
