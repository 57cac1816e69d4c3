#pragma once
#include <QImage>
#include <cstdint>

namespace trelvo::test {

/// The number of pixels whose colour (0xRRGGBB) satisfies `pred`, whatever the image's format.
template <typename Pred>
int countPixels(const QImage& image, Pred pred)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += pred(row[x] & 0xFFFFFFu) ? 1 : 0;
    }
    return n;
}

/// The number of pixels of exactly that colour (0xRRGGBB).
inline int countColor(const QImage& image, std::uint32_t rgb)
{
    return countPixels(image, [rgb](std::uint32_t c) { return c == rgb; });
}

} // namespace trelvo::test
