#include "trelvo-qt/QImageDevice.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace trelvo {

QImageDevice::QImageDevice()
{
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(12);
}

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

void QImageDevice::setFont(const QFont& font)
{
    m_font = font;
    m_textRuns.clear();
}

QImageDevice::TextRun QImageDevice::renderText(std::string_view text, Rgb color) const
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(m_font);
    // Room around the advance for glyphs that reach beyond it.
    const int pad = metrics.height();
    QImage canvas(metrics.horizontalAdvance(s) + 2 * pad, metrics.height() + 2 * pad,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setFont(m_font);
        p.setPen(toQColor(color));
        p.drawText(QPoint(pad, pad + metrics.ascent()), s);
    }
    int left = canvas.width(), right = -1, top = canvas.height(), bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    TextRun run;
    run.text.assign(text);
    run.color = color;
    if (right >= 0) {
        run.image = canvas.copy(left, top, right - left + 1, bottom - top + 1);
        run.offset = QPoint(left - pad, top - pad);
    }
    return run;
}

void QImageDevice::blendRun(const TextRun& run, int x, int y)
{
    if (run.image.isNull())
        return;
    // The run's image is premultiplied ARGB, 32 bits a pixel, rows 4-byte aligned.
    const PixelView source{reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(run.image.constBits())),
                           run.image.width(), run.image.height(), run.image.bytesPerLine() / 4};
    blend(source, x + run.offset.x(), y + run.offset.y());
}

void QImageDevice::text(int x, int y, std::string_view text, Rgb color)
{
    if (width() == 0 || height() == 0 || text.empty())
        return;
    // Short texts (the axis names) are rendered once and kept; laying out and
    // rasterising them again at every redraw would cost more than the frame.
    constexpr std::size_t kKeptLength = 64, kKeptRuns = 32;
    if (text.size() > kKeptLength) {
        blendRun(renderText(text, color), x, y);
        return;
    }
    for (const TextRun& run : m_textRuns)
        if (run.color == color && run.text == text) {
            blendRun(run, x, y);
            return;
        }
    if (m_textRuns.size() == kKeptRuns)
        m_textRuns.erase(m_textRuns.begin());
    m_textRuns.push_back(renderText(text, color));
    blendRun(m_textRuns.back(), x, y);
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
