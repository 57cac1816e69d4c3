/*
 * Measures UTF-8 text by adding glyph advances, counting each ill-formed byte as U+FFFD.
 */
#include "trelvo/platform/raster/GlyphAtlas.h"

namespace trelvo {

int textAdvance(std::string_view utf8)
{
    const GlyphAtlas& atlas = glyphAtlas();
    int width = 0;
    forEachCharacter(utf8, [&](char32_t code) { width += atlas.glyph(code).advance; });
    return width;
}

} // namespace trelvo
