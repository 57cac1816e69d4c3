#include "trelvo-qt/QImageDevice.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace trelvo {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

QColor qcolor(Rgb c)
{
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// A pen `width` pixels wide covers offsets lo..hi around its centre line.
int penLow(int width) { return -((width - 1) / 2); }
int penHigh(int width) { return width / 2; }

} // namespace

QImageDevice::QImageDevice() : m_image(0, 0, QImage::Format_RGB32)
{
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(12);
}

void QImageDevice::resize(int width, int height, Rgb fill)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_image.width() && height == m_image.height())
        return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(qcolor(fill));
    const int w = std::min(width, m_image.width());
    const int h = std::min(height, m_image.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(next.scanLine(y), m_image.constScanLine(y), static_cast<std::size_t>(w) * 4);
    m_image = std::move(next);
}

void QImageDevice::clear(Rgb color, const Picture* background)
{
    if (m_image.isNull())
        return;
    m_image.fill(kOpaque | color);
    if (background && background->width > 0 && background->height > 0) {
        const int w = std::min(background->width, m_image.width());
        const int h = std::min(background->height, m_image.height());
        for (int y = 0; y < h; ++y)
            std::memcpy(m_image.scanLine(y), background->pixels.data() + static_cast<std::size_t>(y) * background->width,
                        static_cast<std::size_t>(w) * 4);
    }
}

void QImageDevice::span(int y, int x0, int x1, std::uint32_t color, PenMode mode)
{
    if (y < 0 || y >= m_image.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_image.width() - 1);
    if (x0 > x1)
        return;
    std::uint32_t* p = m_bits + static_cast<std::ptrdiff_t>(y) * m_stride + x0;
    std::uint32_t* end = p + (x1 - x0 + 1);
    if (mode == PenMode::Copy) {
        std::fill(p, end, kOpaque | color);
    } else {
        for (; p != end; ++p)
            *p = kOpaque | (~(*p ^ color) & 0xFFFFFFu);
    }
}

void QImageDevice::capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color, PenMode mode)
{
    // Every pixel centre closer than width/2 to the segment; an even width is centred half a pixel on.
    const double off = (width % 2 == 0) ? 0.5 : 0.0;
    ax += off;
    ay += off;
    bx += off;
    by += off;
    const double r = width / 2.0;
    const double r2 = r * r;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    const int y0 = static_cast<int>(std::floor(std::min(ay, by) - r)) + 1;
    const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + r)) - 1;
    for (int y = std::max(y0, 0); y <= std::min(y1, m_image.height() - 1); ++y) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto disc = [&](double cx, double cy) {
            const double h = r2 - (y - cy) * (y - cy);
            if (h > 0) {
                const double s = std::sqrt(h);
                lo = std::min(lo, cx - s);
                hi = std::max(hi, cx + s);
            }
        };
        disc(ax, ay);
        disc(bx, by);
        if (len2 > 0) {
            // |cross| < r*len and 0 <= dot <= len2, each linear in x.
            double slo = -HUGE_VAL, shi = HUGE_VAL;
            const double ey = y - ay;
            bool empty = false;
            if (dy != 0) {
                const double c0 = (ey * dx - r * len) / dy + ax, c1 = (ey * dx + r * len) / dy + ax;
                slo = std::max(slo, std::min(c0, c1));
                shi = std::min(shi, std::max(c0, c1));
            } else if (std::fabs(ey * dx) >= r * len) {
                empty = true;
            }
            if (dx != 0) {
                const double d0 = (0 - ey * dy) / dx + ax, d1 = (len2 - ey * dy) / dx + ax;
                slo = std::max(slo, std::min(d0, d1));
                shi = std::min(shi, std::max(d0, d1));
            } else if (ey * dy < 0 || ey * dy > len2) {
                empty = true;
            }
            if (!empty && slo < shi) {
                lo = std::min(lo, slo);
                hi = std::max(hi, shi);
            }
        }
        if (lo < hi) {
            const int i0 = static_cast<int>(std::floor(lo)) + 1;
            const int i1 = static_cast<int>(std::ceil(hi)) - 1;
            span(y, i0, i1, color, mode);
        }
    }
}

void QImageDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_stride = static_cast<int>(m_image.bytesPerLine() / 4);
    if (diameter <= 1)
        span(y, x, x, color, mode);
    else
        capsule(x, y, x, y, diameter, color, mode);
}

void QImageDevice::line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_stride = static_cast<int>(m_image.bytesPerLine() / 4);
    if (width > 1) {
        capsule(x1, y1, x2, y2, width, color, mode);
        return;
    }
    // Bresenham, both ends included.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    const int w = m_image.width(), h = m_image.height();
    for (;;) {
        if (x1 >= 0 && y1 >= 0 && x1 < w && y1 < h) {
            std::uint32_t& p = m_bits[static_cast<std::ptrdiff_t>(y1) * m_stride + x1];
            p = mode == PenMode::Copy ? (kOpaque | color) : (kOpaque | (~(p ^ color) & 0xFFFFFFu));
        }
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void QImageDevice::rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_stride = static_cast<int>(m_image.bytesPerLine() / 4);
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int lo = penLow(width), hi = penHigh(width);
    // The band between the outer and the inner rectangle, each pixel once.
    const int outerL = left + lo, outerR = right + hi, outerT = top + lo, outerB = bottom + hi;
    const int innerL = left + hi, innerR = right + lo, innerT = top + hi, innerB = bottom + lo;
    for (int y = std::max(outerT, 0); y <= std::min(outerB, m_image.height() - 1); ++y) {
        if (y > innerT && y < innerB && innerL + 1 <= innerR - 1) {
            span(y, outerL, innerL, color, mode);
            span(y, innerR, outerR, color, mode);
        } else {
            span(y, outerL, outerR, color, mode);
        }
    }
}

void QImageDevice::text(int x, int y, std::string_view text, Rgb color)
{
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    p.setFont(m_font);
    p.setPen(qcolor(color));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), s);
}

Picture QImageDevice::snapshot() const
{
    return fromQImage(m_image);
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
