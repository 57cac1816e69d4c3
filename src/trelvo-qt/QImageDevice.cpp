#include "trelvo-qt/QImageDevice.h"

#include <algorithm>

namespace trelvo {

void QImageDevice::bufferReplaced()
{
    m_image = wrapPixels(buffer(), pixels());
    m_windowImage = wrapPixels(buffer(), windowPixels());
}

QImage wrapPixels(const std::shared_ptr<PixelBuffer>& buffer, const PixelView& view)
{
    if (!buffer || !view.bits || view.width <= 0 || view.height <= 0)
        return QImage();
    // The image holds the buffer until its last copy goes.
    auto* keep = new std::shared_ptr<PixelBuffer>(buffer);
    return QImage(reinterpret_cast<uchar*>(view.bits), view.width, view.height,
                  static_cast<qsizetype>(view.stride * sizeof(std::uint32_t)), QImage::Format_RGB32,
                  [](void* held) { delete static_cast<std::shared_ptr<PixelBuffer>*>(held); }, keep);
}

QColor toQColor(Rgb rgb)
{
    return QColor::fromRgb(0xFF000000u | rgb);
}

Rgb fromQColor(const QColor& color)
{
    return static_cast<Rgb>(color.rgb() & 0xFFFFFFu);
}

QImage toQImage(const Picture& picture)
{
    QImage view(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                picture.width * 4, QImage::Format_RGB32);
    return view.copy();
}

Picture fromQImage(const QImage& image)
{
    Picture p;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    p.width = rgb.width();
    p.height = rgb.height();
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::copy(row, row + p.width, p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
    }
    return p;
}

} // namespace trelvo
