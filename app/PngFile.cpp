#include "PngFile.h"

#include "RunDeflate.h"

#include "trelvo/platform/basics/Error.h"

#include <png.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace trelvo::app {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    bool full = false;
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Outside the handler: the error leaves by longjmp.
    if (full)
        png_error(png, "out of memory");
}

void flush(png_structp) {}

[[noreturn]] void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp) {}

struct Layout {
    int width, height;
    png_bytep* rows;
};

// A libpng error comes back here by longjmp, so nothing in this frame may
// need its destructor run.
bool writeImage(png_structp png, png_infop info, const Layout& l)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(l.width), static_cast<png_uint_32>(l.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 1 and runs only: fast, and a chart's runs pack well anyway.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, l.rows);
    png_write_end(png, info);
    return true;
}

Error outOfMemory(const PixelView& pixels)
{
    return Error(ErrorCategory::OutOfMemory, "Out of memory: the PNG encoder of an image of " +
                                                 std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                                                 " pixels cannot have its memory");
}

/// A PNG chunk: its length, type, data and CRC.
void appendChunk(std::string& file, const char* type, const std::string& data)
{
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<char>(length >> shift));
    const std::size_t from = file.size();
    file.append(type, 4);
    file += data;
    const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0),
                                                      reinterpret_cast<const Bytef*>(file.data() + from), 4 + length));
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<char>(crc >> shift));
}

/// The end of the run of pixels equal to *p (p < end).
inline const std::uint32_t* runOf(const std::uint32_t* p, const std::uint32_t* end)
{
    const std::uint32_t first = *p++;
#if defined(__SSE2__)
    // Four pixels a step.
    const __m128i want = _mm_set1_epi32(static_cast<int>(first));
    for (; end - p >= 4; p += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(four, want)));
        if (same != 0xFFFF)
            return p + __builtin_ctz(~same) / 4;
    }
#endif
    while (p != end && *p == first)
        ++p;
    return p;
}

/// The pixels as an 8-bit palette PNG of the colours in the order met, or
/// an empty string when they hold more than 256. Each row is its filter
/// byte (none) and its palette indices, which go to the deflater as runs:
/// a chart is long runs of one colour, so the cost follows the runs rather
/// than the pixels.
std::string encodePalette(const PixelView& v)
{
    // Open addressing over 1024 slots, at most a quarter of them used; a
    // pixel is never 0 (its alpha is 0xFF), so 0 marks a free slot.
    constexpr std::uint32_t kSlots = 1024;
    std::uint32_t keys[kSlots] = {};
    std::uint8_t values[kSlots] = {};
    std::string palette;
    RunDeflater deflater;
    // The colour of the last run, which the next one often has again.
    std::uint32_t lastColour = 0;
    std::uint8_t lastIndex = 0;
    for (int y = 0; y < v.height; ++y) {
        deflater.run(0, 1);
        const std::uint32_t* p = v.row(y);
        const std::uint32_t* const end = p + v.width;
        while (p != end) {
            // A run of one colour takes one look-up.
            const std::uint32_t first = *p, colour = first | 0xFF000000u;
            const std::uint32_t* const runEnd = runOf(p, end);
            if (colour != lastColour) {
                std::uint32_t slot = (colour * 0x9E3779B1u) >> 22;
                while (keys[slot] != 0 && keys[slot] != colour)
                    slot = (slot + 1) & (kSlots - 1);
                if (keys[slot] == 0) {
                    if (palette.size() == 3 * 256)
                        return {};
                    keys[slot] = colour;
                    values[slot] = static_cast<std::uint8_t>(palette.size() / 3);
                    palette.push_back(static_cast<char>(colour >> 16));
                    palette.push_back(static_cast<char>(colour >> 8));
                    palette.push_back(static_cast<char>(colour));
                }
                lastColour = colour;
                lastIndex = values[slot];
            }
            deflater.run(lastIndex, static_cast<std::size_t>(runEnd - p));
            p = runEnd;
        }
    }
    std::string header;
    for (const std::uint32_t side : {static_cast<std::uint32_t>(v.width), static_cast<std::uint32_t>(v.height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>(side >> shift));
    // 8 bits a pixel, a palette, deflate, the basic filters, no interlace.
    header += std::string("\x08\x03\x00\x00\x00", 5);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    appendChunk(file, "IHDR", header);
    appendChunk(file, "PLTE", palette);
    appendChunk(file, "IDAT", deflater.finish());
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace

std::string encodePng(const PixelView& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        throw Error(ErrorCategory::InvalidPicture, "an image of no pixels cannot be a PNG file");
    try {
        if (std::string file = encodePalette(pixels); !file.empty())
            return file;
    } catch (const std::bad_alloc&) {
        throw outOfMemory(pixels);
    }
    // More than 256 colours: 24-bit RGB through libpng.
    const auto w = static_cast<std::size_t>(pixels.width), h = static_cast<std::size_t>(pixels.height);
    const std::size_t rowBytes = 3 * w;
    std::vector<std::uint8_t> bytes(rowBytes * h);
    std::uint8_t* out = bytes.data();
    for (int y = 0; y < pixels.height; ++y)
        for (const std::uint32_t* p = pixels.row(y); p != pixels.row(y) + pixels.width; ++p) {
            *out++ = static_cast<std::uint8_t>(*p >> 16);
            *out++ = static_cast<std::uint8_t>(*p >> 8);
            *out++ = static_cast<std::uint8_t>(*p);
        }
    std::vector<png_bytep> rows(h);
    for (std::size_t y = 0; y < h; ++y)
        rows[y] = bytes.data() + y * rowBytes;

    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info) {
        png_set_write_fn(png, &file, append, flush);
        written = writeImage(png, info, Layout{pixels.width, pixels.height, rows.data()});
    }
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw outOfMemory(pixels);
    return file;
}

} // namespace trelvo::app
