#include "trelvo-qt/QImageDevice.h"

#include <QPen>
#include <algorithm>

namespace trelvo {

namespace {

QColor qcolor(Rgb c)
{
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

} // namespace

QImageDevice::QImageDevice() : m_image(0, 0, QImage::Format_RGB32)
{
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(12);
}

QImageDevice::~QImageDevice()
{
    end();
}

void QImageDevice::end() const
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

QPainter& QImageDevice::painter()
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setFont(m_font);
        m_painter->setBrush(Qt::NoBrush);
        m_penValid = false;
    }
    return *m_painter;
}

void QImageDevice::setPen(int width, Rgb color, PenMode mode)
{
    QPainter& p = painter();
    if (m_penValid && width == m_penWidth && color == m_penColor && mode == m_penMode)
        return;
    QPen pen(qcolor(color));
    pen.setWidth(width);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setCompositionMode(mode == PenMode::NotXor ? QPainter::RasterOp_NotSourceXorDestination
                                                 : QPainter::CompositionMode_SourceOver);
    m_penWidth = width;
    m_penColor = color;
    m_penMode = mode;
    m_penValid = true;
}

void QImageDevice::resize(int width, int height, Rgb fill)
{
    end();
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_image.width() && height == m_image.height())
        return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(qcolor(fill));
    if (!m_image.isNull() && width > 0 && height > 0) {
        QPainter p(&next);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(next);
}

void QImageDevice::clear(Rgb color, const Picture* background)
{
    if (m_image.isNull())
        return;
    end();
    m_image.fill(qcolor(color));
    if (background && background->width > 0 && background->height > 0) {
        QPainter p(&m_image);
        // The picture's pixels are 0xFFRRGGBB: wrap them without a copy.
        QImage view(reinterpret_cast<const uchar*>(background->pixels.data()), background->width,
                    background->height, background->width * 4, QImage::Format_RGB32);
        p.drawImage(0, 0, view);
    }
}

void QImageDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    setPen(diameter, color, mode);
    painter().drawPoint(x, y);
}

void QImageDevice::line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    setPen(width, color, mode);
    painter().drawLine(x1, y1, x2, y2);
}

void QImageDevice::rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    setPen(width, color, mode);
    QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    // drawRect covers the corners once, so the not-xor pen restores them on the second draw.
    painter().drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
}

void QImageDevice::text(int x, int y, std::string_view text, Rgb color)
{
    if (m_image.isNull())
        return;
    setPen(1, color, PenMode::Copy);
    QPainter& p = painter();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), s);
}

const QImage& QImageDevice::image() const
{
    end();
    return m_image;
}

void QImageDevice::setFont(const QFont& font)
{
    m_font = font;
    if (m_painter)
        m_painter->setFont(font);
}

Picture QImageDevice::snapshot() const
{
    return fromQImage(image());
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
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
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
