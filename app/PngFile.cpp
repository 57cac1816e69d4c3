#include "PngFile.h"

#include "trelvo/platform/basics/Error.h"

#include <png.h>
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
    int width, height, colorType, paletteSize;
    const png_color* palette;
    png_bytep* rows;
};

// A libpng error comes back here by longjmp, so nothing in this frame may
// need its destructor run.
bool writeImage(png_structp png, png_infop info, const Layout& l)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(l.width), static_cast<png_uint_32>(l.height), 8, l.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (l.paletteSize > 0)
        png_set_PLTE(png, info, l.palette, l.paletteSize);
    // Level 1 and runs only: a chart is long runs of one colour, which this
    // finds as fast as the plainest deflate and packs a third smaller.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The indices come from the palette itself: libpng need not look at
    // every pixel again for one past its end.
    png_set_check_for_invalid_index(png, 0);
    png_write_info(png, info);
    png_write_image(png, l.rows);
    png_write_end(png, info);
    return true;
}

/// The colours of the pixels, in the order met, with each pixel's index
/// among them; false when there are more than 256.
bool indexColours(const PixelView& v, std::vector<png_color>& palette, std::vector<std::uint8_t>& indices)
{
    // Open addressing over 1024 slots, at most a quarter of them used; a
    // pixel is never 0 (its alpha is 0xFF), so 0 marks a free slot.
    constexpr std::uint32_t kSlots = 1024;
    std::vector<std::uint32_t> keys(kSlots, 0);
    std::vector<std::uint8_t> values(kSlots, 0);
    std::uint8_t* out = indices.data();
    for (int y = 0; y < v.height; ++y) {
        const std::uint32_t* p = v.row(y);
        const std::uint32_t* const end = p + v.width;
        while (p != end) {
            // A run of one colour, the usual case in a chart, takes one
            // look-up; it is measured two pixels at a time.
            const std::uint32_t first = *p, colour = first | 0xFF000000u;
            const std::uint64_t two = first * 0x100000001ull;
            const std::uint32_t* runEnd = p + 1;
            for (std::uint64_t next; end - runEnd >= 2 && (std::memcpy(&next, runEnd, 8), next == two);)
                runEnd += 2;
            while (runEnd != end && *runEnd == first)
                ++runEnd;
            std::uint32_t slot = (colour * 0x9E3779B1u) >> 22;
            while (keys[slot] != 0 && keys[slot] != colour)
                slot = (slot + 1) & (kSlots - 1);
            if (keys[slot] == 0) {
                if (palette.size() == 256)
                    return false;
                keys[slot] = colour;
                values[slot] = static_cast<std::uint8_t>(palette.size());
                palette.push_back(png_color{static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                                            static_cast<png_byte>(colour)});
            }
            const std::size_t run = static_cast<std::size_t>(runEnd - p);
            std::memset(out, values[slot], run);
            out += run;
            p = runEnd;
        }
    }
    return true;
}

} // namespace

std::string encodePng(const PixelView& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        throw Error(ErrorCategory::InvalidPicture, "an image of no pixels cannot be a PNG file");
    const auto w = static_cast<std::size_t>(pixels.width), h = static_cast<std::size_t>(pixels.height);
    std::vector<png_color> palette;
    std::vector<std::uint8_t> bytes(w * h);
    std::size_t rowBytes = w;
    int colorType = PNG_COLOR_TYPE_PALETTE;
    if (!indexColours(pixels, palette, bytes)) {
        palette.clear();
        rowBytes = 3 * w;
        colorType = PNG_COLOR_TYPE_RGB;
        bytes.resize(rowBytes * h);
        std::uint8_t* out = bytes.data();
        for (int y = 0; y < pixels.height; ++y)
            for (const std::uint32_t* p = pixels.row(y); p != pixels.row(y) + pixels.width; ++p) {
                *out++ = static_cast<std::uint8_t>(*p >> 16);
                *out++ = static_cast<std::uint8_t>(*p >> 8);
                *out++ = static_cast<std::uint8_t>(*p);
            }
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
        written = writeImage(png, info, Layout{pixels.width, pixels.height, colorType,
                                               static_cast<int>(palette.size()), palette.data(), rows.data()});
    }
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw Error(ErrorCategory::OutOfMemory, "Out of memory: the PNG encoder of an image of " +
                                                    std::to_string(pixels.width) + " x " +
                                                    std::to_string(pixels.height) + " pixels cannot have its memory");
    return file;
}

} // namespace trelvo::app
