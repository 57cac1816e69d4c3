/*
 * Converts between a Picture in memory and the bytes of a Windows bitmap, and wraps both
 * directions for files. Encoding appends a header, an optional palette and padded rows to one
 * growing byte vector. Decoding checks the header fields, reads the palette, verifies that the
 * whole pixel array is present and only then unpacks the rows. Numbers in the file are
 * little-endian and go through small helpers, of which the reader checks bounds. Failures leave as
 * Error exceptions, so no half-decoded picture is returned.
 */
#include "trelvo/platform/raster/Bitmap.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/files/InputFile.h"

#include <cstring>
#include <new>
#include <string>

namespace trelvo {

namespace {

void put16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

// Reads n bytes, lowest first, so the bytes 34 12 with n = 2 give 0x1234. Running past the end
// throws, which lets decodeBmp read palette entries without a check of its own.
std::uint32_t get(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    if (at + n > b.size())
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: truncated bitmap");
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const Picture& picture)
{
    // Only a palette of exactly 256 entries selects 8 bits; a picture with any other palette is
    // written as 24-bit colour.
    const bool indexed = picture.palette.size() == 256;
    const int bpp = indexed ? 8 : 24;
    // Rows are rounded up to whole 32-bit units. Five pixels at 24 bits are 120 bits: (120 + 31) /
    // 32 = 4 units, so 16 bytes, of which 15 hold pixels.
    const std::uint32_t rowBytes = ((picture.width * bpp + 31) / 32) * 4;
    const std::uint32_t paletteBytes = indexed ? 256 * 4 : 0;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = rowBytes * picture.height;

    std::vector<std::uint8_t> b;
    try {
        // Reserving the full size up front brings an allocation failure here, where it can be
        // reported with the picture's dimensions.
        b.reserve(std::size_t{offset} + imageBytes);
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCategory::OutOfMemory, "Out of memory: the bitmap of " + std::to_string(picture.width) + " x "
                                                    + std::to_string(picture.height) + " pixels needs "
                                                    + std::to_string(std::size_t{offset} + imageBytes) + " bytes");
    }
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, picture.width);
    put32(b, picture.height);
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0);
    put32(b, imageBytes);
    put32(b, 3780);
    put32(b, 3780);
    put32(b, indexed ? 256 : 0);
    put32(b, 0);
    if (indexed)
        for (std::uint32_t c : picture.palette)
            put32(b, c & 0xFFFFFF);
    // The height is written as a positive number, which means the bottom row comes first, so the
    // rows go out in reverse.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::size_t rowStart = b.size();
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t c = picture.pixel(x, y);
            if (indexed) {
                // nearest palette entry; a captured picture's pixels come from its palette
                int best = 0;
                // Any real distance is at most 3 * 255 * 255 = 195075, so entry 0 always replaces
                // this start value. The strict comparison below keeps the lowest index among
                // equally near entries.
                std::uint32_t bestD = ~0u;
                for (int i = 0; i < 256; ++i) {
                    std::uint32_t p = picture.palette[i];
                    int dr = int((p >> 16) & 0xFF) - int((c >> 16) & 0xFF);
                    int dg = int((p >> 8) & 0xFF) - int((c >> 8) & 0xFF);
                    int db = int(p & 0xFF) - int(c & 0xFF);
                    std::uint32_t d = dr * dr + dg * dg + db * db;
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                        // An exact match cannot be beaten, so the search stops early.
                        if (d == 0)
                            break;
                    }
                }
                b.push_back(static_cast<std::uint8_t>(best));
            } else {
                b.push_back(c & 0xFF);
                b.push_back((c >> 8) & 0xFF);
                b.push_back((c >> 16) & 0xFF);
            }
        }
        // Padding up to rowBytes keeps the data equal to the image size already written in the
        // header.
        while (b.size() - rowStart < rowBytes)
            b.push_back(0);
    }
    return b;
}

Picture decodeBmp(const std::vector<std::uint8_t>& b)
{
    // With 54 bytes present, none of the fixed header reads below can run past the end.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: not a Windows bitmap");
    std::uint32_t offset = get(b, 10, 4);
    std::uint32_t header = get(b, 14, 4);
    if (header < 40)
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: unsupported bitmap header");
    // 64 bits: a height of -2^31 has no 32-bit magnitude.
    std::int64_t width = static_cast<std::int32_t>(get(b, 18, 4));
    std::int64_t height = static_cast<std::int32_t>(get(b, 22, 4));
    int bpp = static_cast<int>(get(b, 28, 2));
    std::uint32_t compression = get(b, 30, 4);
    std::uint32_t colors = get(b, 46, 4);
    // A negative height marks rows stored from the top down; its magnitude is the real height.
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    // These limits also bound the later int arithmetic: x * bpp stays small, and the pixel count
    // is at most 2^26.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || width * height > (1 << 26))
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: bitmap size out of range");
    if (compression != 0 && !(compression == 3 && bpp == 32))
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: compressed bitmaps are not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: unsupported bit depth");

    // The palette follows the header, which must end within the file.
    const std::uint64_t paletteAt = std::uint64_t{14} + header;
    if (paletteAt > b.size())
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: truncated bitmap");
    Picture p;
    p.width = static_cast<int>(width);
    p.height = static_cast<int>(height);
    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        // A colour count of zero stands for the full range of the depth, for example 16 entries at
        // 4 bits.
        std::uint32_t n = colors ? colors : (1u << bpp);
        if (n > 256)
            throw Error(ErrorCategory::InvalidPicture, "Invalid picture: palette too large");
        for (std::uint32_t i = 0; i < n; ++i)
            palette.push_back(get(b, paletteAt + 4 * i, 4) & 0xFFFFFF);
        // Only a full palette is kept with the picture, since that is the size encodeBmp writes
        // back as 8 bits; a shorter one serves just to look up colours here.
        if (n == 256)
            p.palette = palette;
    }
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    // This one check covers every row, padding included, and the pixel loop below reads raw
    // pointers relying on it. The sum is done in 64 bits.
    if (offset + rowBytes * height > b.size())
        throw Error(ErrorCategory::InvalidPicture, "Invalid picture: truncated bitmap");
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int row = 0; row < p.height; ++row) {
        // In a bottom-up file of height 3, stored row 0 becomes y = 2.
        int y = topDown ? row : p.height - 1 - row;
        const std::uint8_t* src = b.data() + offset + rowBytes * row;
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t c = 0;
            if (bpp == 24 || bpp == 32) {
                const std::uint8_t* q = src + x * (bpp / 8);
                c = (static_cast<std::uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
            } else {
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8: byte 1, shifted by 8 - 4 - 0 = 4. For x = 3 the shift is 0, giving the
                // low half of the same byte.
                int bit = x * bpp;
                int idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                // An index past a short palette reads as black instead of going outside the
                // vector.
                c = idx < static_cast<int>(palette.size()) ? palette[idx] : 0;
            }
            // Every decoded pixel gets a full top byte; the fourth byte of a 32-bit pixel is
            // ignored.
            p.pixels[static_cast<std::size_t>(y) * p.width + x] = 0xFF000000u | c;
        }
    }
    return p;
}

std::shared_ptr<const Picture> readBitmapFile(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    InputFile file(fileName, ErrorCategory::InvalidPicture, "LoadPicture");
    // The limit passed here bounds how much is read before decoding; errors from either step pass
    // on to the caller.
    return std::make_shared<Picture>(decodeBmp(file.readAll(kMaxBitmapFileBytes)));
}

void writeBitmapFile(const Picture& picture, const std::string& fileName)
{
    // Encoding finishes before the file is touched, so running out of memory there leaves an
    // existing file as it was. The vector must outlive the call below, which gets only a view of
    // it.
    const std::vector<std::uint8_t> bytes = encodeBmp(picture);
    writeFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        "SavePicture");
}

} // namespace trelvo
