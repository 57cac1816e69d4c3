/*
 * Inspects the raw bytes of a picture file, without decoding pixels, to learn its declared size
 * and whether its data was cut short. The leading bytes select BMP, PNG, JPEG or GIF, and each
 * format is then read from fixed header fields or by walking its blocks. The integer readers check
 * no bounds, so every caller must compare the length first. Size limits are a separate step that
 * throws, while the inspecting functions report trouble through their return values.
 */
#include "trelvo/platform/raster/PictureData.h"

#include "trelvo/platform/basics/Error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace trelvo {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Lowest byte first, as BMP and GIF store numbers. The caller must have checked that n bytes exist
// at this position.
std::uint32_t le(Bytes d, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
    return v;
}

// Highest byte first, as PNG and JPEG store numbers, with the same precondition on the length.
std::uint32_t be(Bytes d, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | d[at + i];
    return v;
}

bool startsWith(Bytes d, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return d.size() >= n && std::memcmp(d.data(), magic, n) == 0;
}

bool isBmp(Bytes d)
{
    return startsWith(d, "BM");
}
bool isJpeg(Bytes d)
{
    return d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8;
}
bool isGif(Bytes d)
{
    return startsWith(d, "GIF87a") || startsWith(d, "GIF89a");
}
bool isPng(Bytes d)
{
    return startsWith(d, "\x89PNG\r\n\x1a\n");
}

std::int64_t magnitude(std::uint32_t v)
{
    // Widening before taking the absolute value matters for -2^31, whose magnitude 2147483648 does
    // not fit in 32 bits.
    return std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(v)));
}

/// A bitmap's width, height, bits per pixel, compression and stated image size; false when cut short.
bool bmpHeader(Bytes d, std::uint64_t& width, std::uint64_t& height, std::uint64_t& bpp, std::uint64_t& compression,
               std::uint64_t& imageBytes)
{
    if (d.size() < 26)
        return false;
    compression = imageBytes = 0;
    // The 12-byte header has 16-bit fields and no compression field, so the zeros set above stand.
    // It ends at 14 + 12 = 26 bytes, which the first check guarantees.
    if (le(d, 14, 4) == 12) {
        width = le(d, 18, 2);
        height = le(d, 20, 2);
        bpp = le(d, 24, 2);
        return true;
    }
    if (d.size() < 54)
        return false;
    width = magnitude(le(d, 18, 4));
    height = magnitude(le(d, 22, 4));
    bpp = le(d, 28, 2);
    compression = le(d, 30, 4);
    imageBytes = le(d, 34, 4);
    return true;
}

bool bmpComplete(Bytes d)
{
    std::uint64_t width = 0, height = 0, bpp = 0, compression = 0, imageBytes = 0;
    if (!bmpHeader(d, width, height, bpp, compression, imageBytes))
        return false;
    const std::uint64_t offset = le(d, 10, 4);
    // For these kinds the size follows from the dimensions, and the stated image size is not
    // consulted. Three pixels at 24 bits take (72 + 31) / 32 = 3 units, so 12 bytes a row.
    if (compression == 0 || compression == 3 || compression == 6) {
        const std::uint64_t rowBytes = ((width * bpp + 31) / 32) * 4;
        return offset + rowBytes * height <= d.size();
    }
    // Run-length or embedded data: its stated size must be there.
    return offset < d.size() && offset + imageBytes <= d.size();
}

// A JPEG is whole when its markers, walked from the start, reach the end-of-image marker.
bool jpegComplete(Bytes d)
{
    const std::size_t n = d.size();
    // Skips the two start bytes, which isJpeg must have matched beforehand.
    std::size_t pos = 2;
    while (pos + 1 < n) {
        if (d[pos] != 0xFF)
            return false;
        while (pos + 1 < n && d[pos + 1] == 0xFF)
            ++pos; // fill bytes
        if (pos + 1 >= n)
            return false;
        const std::uint8_t marker = d[pos + 1];
        pos += 2;
        // Bytes after the end marker are ignored.
        if (marker == 0xD9)
            return true;
        // These markers stand alone, with no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            return false;
        // The length counts its own two bytes, so a value below 2 is malformed.
        const std::size_t length = be(d, pos, 2);
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is not a stuffed
        // byte or a restart marker.
        for (;;) {
            // Reaching the end inside the scan means the file was cut short. Leaving this loop
            // keeps pos on the 0xFF of the next marker, where the outer loop expects it; this also
            // handles files with several scans.
            if (pos + 1 >= n)
                return false;
            if (d[pos] != 0xFF) {
                ++pos;
                continue;
            }
            const std::uint8_t next = d[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                pos += 2;
            else if (next == 0xFF)
                ++pos;
            else
                break;
        }
    }
    return false;
}

// The frame's size, from the first start-of-frame marker before the scan.
std::optional<PictureSize> jpegSize(Bytes d)
{
    std::size_t pos = 2;
    while (pos + 4 <= d.size() && d[pos] == 0xFF) {
        const std::uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const std::size_t length = be(d, pos + 2, 2);
        // C4, C8 and CC lie inside the range of frame markers but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // After the marker come two length bytes and one precision byte, then the height at pos +
        // 5 and the width at pos + 7. Height comes first in the file, hence the swapped order
        // here.
        if (frame)
            return pos + 9 <= d.size() ? std::optional(PictureSize{be(d, pos + 7, 2), be(d, pos + 5, 2)})
                                       : std::nullopt;
        // Once the scan starts without a frame before it, the size is unknown.
        if (marker == 0xDA || length < 2)
            return std::nullopt;
        pos += 2 + length;
    }
    return std::nullopt;
}

bool skipSubBlocks(Bytes d, std::size_t& pos)
{
    for (;;) {
        if (pos >= d.size())
            return false;
        // Each sub-block is a length byte and that many bytes of data; a zero length ends the
        // chain and leaves pos just after it. A jump past the end is caught at the top of the next
        // round.
        const std::size_t size = d[pos++];
        if (size == 0)
            return true;
        pos += size;
    }
}

/// Walks a GIF's blocks, telling `image` of each image's rectangle; whether they reach the trailer (or end cleanly
/// after an image).
template <typename F>
bool walkGif(Bytes d, F&& image)
{
    const std::size_t n = d.size();
    if (n < 13)
        return false;
    std::size_t pos = 13;
    const std::uint8_t flags = d[10];
    // The low three bits give the table size: a value of 1 means 4 colours, so 12 bytes are
    // skipped.
    if (flags & 0x80)
        pos += 3 * (std::size_t(1) << ((flags & 7) + 1));
    bool sawImage = false;
    for (;;) {
        // Ending exactly on a block boundary without a trailer is accepted once an image has been
        // seen.
        if (pos == n)
            return sawImage;
        if (pos > n)
            return false;
        const std::uint8_t block = d[pos];
        if (block == 0x3B)
            return true;
        if (block == 0x21) {
            // Steps over the block byte and the extension's label to its first sub-block.
            pos += 2;
            if (!skipSubBlocks(d, pos))
                return false;
        } else if (block == 0x2C) {
            if (pos + 10 > n)
                return false;
            // Passes the right and bottom edges, that is offset plus size, not the image's own
            // dimensions.
            image(PictureSize{le(d, pos + 1, 2) + std::int64_t(le(d, pos + 5, 2)),
                              le(d, pos + 3, 2) + std::int64_t(le(d, pos + 7, 2))});
            const std::uint8_t local = d[pos + 9];
            pos += 10;
            if (local & 0x80)
                pos += 3 * (std::size_t(1) << ((local & 7) + 1));
            pos += 1; // LZW minimum code size
            if (!skipSubBlocks(d, pos))
                return false;
            sawImage = true;
        } else {
            return false;
        }
    }
}

} // namespace

void invalidPicture(const std::string& fileName, const std::string& why)
{
    // Always throws, so callers need no return after it.
    throw Error(ErrorCategory::InvalidPicture, "LoadPicture: invalid picture '" + fileName + "': " + why);
}

void checkPictureSize(const std::string& fileName, PictureSize size)
{
    // The product is evaluated only when both sides are within their limit, which keeps huge
    // declared sizes out of the multiplication.
    if (size.width > kMaxPictureSide || size.height > kMaxPictureSide || size.width * size.height > kMaxPicturePixels)
        invalidPicture(fileName, std::to_string(size.width) + " x " + std::to_string(size.height)
                                     + " pixels is too large");
}

std::optional<PictureSize> declaredPictureSize(std::span<const std::uint8_t> data)
{
    if (isBmp(data)) {
        std::uint64_t width = 0, height = 0, bpp = 0, compression = 0, imageBytes = 0;
        if (!bmpHeader(data, width, height, bpp, compression, imageBytes))
            return std::nullopt;
        return PictureSize{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
    }
    // The eight signature bytes and the eight bytes of the first chunk's length and type put the
    // width at 16 and the height at 20.
    if (isPng(data))
        return data.size() >= 24 ? std::optional(PictureSize{be(data, 16, 4), be(data, 20, 4)}) : std::nullopt;
    if (isJpeg(data))
        return jpegSize(data);
    if (isGif(data)) {
        if (data.size() < 10)
            return std::nullopt;
        PictureSize size{le(data, 6, 2), le(data, 8, 2)};
        // An image may reach past the declared screen: on a screen 10 wide, one at 8 with width 6
        // widens the size to 14. The walk's result is ignored, so a truncated file still yields a
        // size from what was reached.
        walkGif(data, [&](PictureSize image) {
            size.width = std::max(size.width, image.width);
            size.height = std::max(size.height, image.height);
        });
        return size;
    }
    return std::nullopt;
}

bool pictureDataComplete(std::span<const std::uint8_t> data)
{
    if (isBmp(data))
        return bmpComplete(data);
    if (isJpeg(data))
        return jpegComplete(data);
    if (isGif(data))
        return walkGif(data, [](PictureSize) {});
    // PNG and unrecognised data are not examined, so true here means only that no truncation was
    // detected.
    return true;
}

} // namespace trelvo
