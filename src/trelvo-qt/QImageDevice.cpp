/*
 * Shares the raster device's pixels with Qt as QImages and, while smoothing is on, draws copy-pen
 * dots, lines and rectangles with an antialiasing QPainter in place of the base rasteriser. The
 * smooth overrides first report the area about to change to the base class, then paint into the
 * same memory the images show. Free functions at the end convert pictures and colours to and from
 * their Qt counterparts.
 */
#include "trelvo-qt/QImageDevice.h"

#include "trelvo-qt/DevicePrimitives.h"

#include <QPainter>
#include <algorithm>

namespace trelvo {

// Both images are wrapped again because the old ones still show, and keep alive, the previous
// buffer.
void QImageDevice::bufferReplaced()
{
    m_image = wrapPixels(buffer(), pixels());
    m_windowImage = wrapPixels(buffer(), windowPixels());
}

template <typename F>
void QImageDevice::paintSmooth(F&& paint)
{
    const PixelView& view = pixels();
    if (!view.bits || view.width <= 0 || view.height <= 0)
        return;
    // A view of its own over the pixels, so the painting never lands in a detached copy.
    QImage target(reinterpret_cast<uchar*>(view.bits), view.width, view.height,
                  static_cast<qsizetype>(view.stride * sizeof(std::uint32_t)), QImage::Format_RGB32);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
}

void QImageDevice::changedSmoothly(int x1, int y1, int x2, int y2, int width)
{
    // The pen's reach and a pixel of smoothing beyond.
    const std::int64_t reach = std::max(width, 1) + 1;
    // Widening to 64 bits before adding the reach keeps coordinates near the int limits from
    // overflowing. A line from (10, 20) to (30, 20) of width 3 has a reach of 4 and reports (6,
    // 16) to (34, 24).
    changedByPlatform(std::int64_t{std::min(x1, x2)} - reach, std::int64_t{std::min(y1, y2)} - reach,
                      std::int64_t{std::max(x1, x2)} + reach, std::int64_t{std::max(y1, y2)} + reach);
}

void QImageDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    if (!m_smooth || mode != PenMode::Copy || diameter <= 1)
        return RasterDevice::dot(x, y, diameter, color, mode);
    // The margin is the whole diameter, twice the radius, which leaves room for the smoothed edge:
    // a dot of 6 at x = 10 reports 4 to 16.
    changedByPlatform(std::int64_t{x} - diameter, std::int64_t{y} - diameter, std::int64_t{x} + diameter,
                      std::int64_t{y} + diameter);
    paintSmooth([&](QPainter& p) { paintDeviceDot(p, x, y, diameter, color); });
}

void QImageDevice::line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (!m_smooth || mode != PenMode::Copy)
        return RasterDevice::line(x1, y1, x2, y2, width, color, mode);
    changedSmoothly(x1, y1, x2, y2, width);
    paintSmooth([&](QPainter& p) { paintDeviceLine(p, x1, y1, x2, y2, width, color); });
}

void QImageDevice::rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (!m_smooth || mode != PenMode::Copy)
        return RasterDevice::rectangle(x1, y1, x2, y2, width, color, mode);
    changedSmoothly(x1, y1, x2, y2, width);
    paintSmooth([&](QPainter& p) { paintDeviceRectangle(p, x1, y1, x2, y2, width, color); });
}

QImage wrapPixels(const std::shared_ptr<PixelBuffer>& buffer, const PixelView& view)
{
    if (!buffer || !view.bits || view.width <= 0 || view.height <= 0)
        return QImage();
    // The image holds the buffer until its last copy goes.
    auto* keep = new std::shared_ptr<PixelBuffer>(buffer);
    // The stride counts 32-bit pixels while QImage wants bytes a line, so 100 becomes 400.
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
    // This view only borrows the picture's pixels, so a deep copy must be what leaves the
    // function.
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
        // An image already in RGB32 comes through the conversion with its own line length, which
        // may exceed its width, as after wrapPixels. Copying width pixels from each line packs
        // them without gaps.
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::copy(row, row + p.width, p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
    }
    return p;
}

} // namespace trelvo
