#pragma once
// Counting the pixels of a colour, in the core's pixel buffers and (in tests
// that have Qt) in QImages.
#include "trelvo/platform/raster/PixelBuffer.h"

#include <cstdint>
#ifdef QT_CORE_LIB
#include <QImage>
#endif

namespace trelvo::test {

/// The number of opaque pixels (0xFFRRGGBB) among `height` rows of `width`,
/// `row(y)` giving row y, whose colour (0xRRGGBB) satisfies `pred`.
template <typename Row, typename Pred>
int countPixels(int width, int height, Row row, Pred pred)
{
    int n = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* pixels = row(y);
        for (int x = 0; x < width; ++x)
            n += (pixels[x] >> 24) == 0xFF && pred(pixels[x] & 0xFFFFFFu) ? 1 : 0;
    }
    return n;
}

template <typename Pred>
int countPixels(const PixelView& view, Pred pred)
{
    return countPixels(view.width, view.height, [&](int y) { return view.row(y); }, pred);
}

/// The number of pixels of exactly that colour (0xRRGGBB).
inline int countColor(const PixelView& view, std::uint32_t rgb)
{
    return countPixels(view, [rgb](std::uint32_t c) { return c == rgb; });
}

#ifdef QT_CORE_LIB
/// Whatever the image's format.
template <typename Pred>
int countPixels(const QImage& image, Pred pred)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    return countPixels(
        img.width(), img.height(), [&](int y) { return reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)); },
        pred);
}

inline int countColor(const QImage& image, std::uint32_t rgb)
{
    return countPixels(image, [rgb](std::uint32_t c) { return c == rgb; });
}
#endif

} // namespace trelvo::test
