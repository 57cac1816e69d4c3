// Renders the glyphs of a font through FreeType, once, and writes them as a
// C++ source of the core library's glyph atlas (trelvo/platform/raster/GlyphAtlas.h):
// printable ASCII, Latin-1 and a replacement glyph, each a coverage bitmap in
// 16 levels with its place and advance.
//   trelvo-glyph-atlas FONT.ttf PIXEL_SIZE OUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int code = 0;
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::size_t offset = 0;
};

// The codes with a slot in the atlas: space to the end of Latin-1, of which
// the C1 controls (127 to 159) have no glyph.
constexpr int kFirst = 32, kLast = 255;
constexpr int kReplacementCharacter = 0xFFFD;

bool hasSlot(int code)
{
    return code >= kFirst && code <= kLast && (code < 127 || code > 159);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "trelvo-glyph-atlas: %s\n", message.c_str());
    return 1;
}

// 0..255 in 16 even steps: a glyph's edge keeps its shape, and a text in one
// colour over one ground has a few colours only.
unsigned quantize(unsigned coverage)
{
    return (coverage * 15 + 127) / 255 * 17;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: trelvo-glyph-atlas FONT.ttf PIXEL_SIZE OUT.cpp");
    const std::string fontFile = argv[1], outFile = argv[3];
    const int pixelSize = std::atoi(argv[2]);
    if (pixelSize < 4 || pixelSize > 64)
        return fail("the pixel size must be 4 to 64, not '" + std::string(argv[2]) + "'");

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return fail("FreeType does not start");
    // The font's own hinting, rows snapped to whole pixels and columns kept
    // smooth; named, so that the glyphs do not change with FreeType's default.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return fail("cannot read the font '" + fontFile + "'");
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return fail("the font has no size of " + std::to_string(pixelSize) + " pixels");
    }
    // The font's own ascent and descent at this size, rounded to whole pixels
    // (the size's metrics are rounded outwards by the hinter).
    const FT_Long yScale = face->size->metrics.y_scale;
    const int ascent = static_cast<int>((FT_MulFix(face->ascender, yScale) + 32) >> 6);
    const int descent = static_cast<int>((FT_MulFix(-face->descender, yScale) + 32) >> 6);

    std::vector<Glyph> glyphs;
    std::vector<unsigned> coverage;
    auto render = [&](int code) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL) != 0
            || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width > 255 || bitmap.rows > 255)
            return false;
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.offset = coverage.size();
        // Cut to the rows and columns that show something.
        int x0 = static_cast<int>(bitmap.width), x1 = -1, y0 = static_cast<int>(bitmap.rows), y1 = -1;
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x)
                if (quantize(bitmap.buffer[y * bitmap.pitch + x]) != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= 0) {
            g.left = slot->bitmap_left + x0;
            g.top = ascent - slot->bitmap_top + y0;
            g.width = x1 - x0 + 1;
            g.height = y1 - y0 + 1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    coverage.push_back(quantize(bitmap.buffer[y * bitmap.pitch + x]));
        }
        glyphs.push_back(g);
        return true;
    };

    std::vector<int> index(kLast - kFirst + 1, -1);
    for (int code = kFirst; code <= kLast; ++code)
        if (hasSlot(code) && render(code))
            index[code - kFirst] = static_cast<int>(glyphs.size()) - 1;
    int replacement = static_cast<int>(glyphs.size());
    if (!render(kReplacementCharacter)) {
        if (index['?' - kFirst] < 0) {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return fail("the font has neither U+FFFD nor '?'");
        }
        replacement = index['?' - kFirst];
    }
    const std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (index['A' - kFirst] < 0)
        return fail("the font has no Latin letters");

    std::ostringstream s;
    s << "// Made by trelvo-glyph-atlas from " << family << " at " << pixelSize << " pixels. Do not edit.\n"
      << "#include \"trelvo/platform/raster/GlyphAtlas.h\"\n\n"
      << "namespace trelvo {\n\nnamespace {\n\n"
      << "const std::uint8_t kCoverage[] = {";
    for (std::size_t i = 0; i < coverage.size(); ++i)
        s << (i % 24 == 0 ? "\n    " : " ") << coverage[i] << ",";
    s << "\n    0};\n\nconst AtlasGlyph kGlyphs[] = {\n";
    for (const Glyph& g : glyphs)
        s << "    {" << g.left << ", " << g.top << ", " << g.width << ", " << g.height << ", " << g.advance << ", "
          << g.offset << "}, // U+" << std::hex << g.code << std::dec << "\n";
    s << "};\n\nconst std::int16_t kIndex[] = {";
    for (std::size_t i = 0; i < index.size(); ++i)
        s << (i % 16 == 0 ? "\n    " : " ") << index[i] << ",";
    s << "\n};\n\n} // namespace\n\n"
      << "const GlyphAtlas& glyphAtlas()\n{\n"
      << "    static constexpr GlyphAtlas atlas{\"" << family << "\", " << pixelSize << ", " << ascent << ", "
      << descent << ", " << kFirst << ", " << kLast << ", kIndex, kGlyphs, " << glyphs.size() << ", " << replacement
      << ", kCoverage};\n    return atlas;\n}\n\n} // namespace trelvo\n";

    // Written whole or not at all: a failed run leaves no half source behind.
    const std::string temporary = outFile + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << s.str();
        out.close();
        if (!out)
            return fail("cannot write '" + temporary + "'");
    }
    if (std::rename(temporary.c_str(), outFile.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot write '" + outFile + "'");
    }
    return 0;
}
