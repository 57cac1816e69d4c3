#include "trelvo-qt/QImageDevice.h"

#include <QFontMetrics>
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

namespace {

template <bool NotXor>
inline void plot(std::uint32_t& p, std::uint32_t color)
{
    p = NotXor ? (kOpaque | (~(p ^ color) & 0xFFFFFFu)) : (kOpaque | color);
}

// floor(v) + 1 and ceil(v) - 1 for the first and last pixel strictly inside
// an open interval, for values already held within the image's reach.
inline int firstInside(double v)
{
    int i = static_cast<int>(v);
    return (i > v ? i - 1 : i) + 1;
}

inline int lastInside(double v)
{
    int i = static_cast<int>(v);
    return (i < v ? i + 1 : i) - 1;
}

} // namespace

template <bool NotXor>
void QImageDevice::fill(int y, int x0, int x1, std::uint32_t color)
{
    if (y < 0 || y >= m_image.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_image.width() - 1);
    if (x0 > x1)
        return;
    std::uint32_t* p = m_bits + static_cast<std::ptrdiff_t>(y) * m_stride + x0;
    std::uint32_t* end = p + (x1 - x0 + 1);
    if (!NotXor) {
        std::fill(p, end, kOpaque | color);
    } else {
        for (; p != end; ++p)
            plot<true>(*p, color);
    }
}

void QImageDevice::span(int y, int x0, int x1, std::uint32_t color, PenMode mode)
{
    if (mode == PenMode::Copy)
        fill<false>(y, x0, x1, color);
    else
        fill<true>(y, x0, x1, color);
}

void QImageDevice::capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color, PenMode mode)
{
    if (mode == PenMode::Copy)
        capsule<false>(ax, ay, bx, by, width, color);
    else
        capsule<true>(ax, ay, bx, by, width, color);
}

template <bool NotXor>
void QImageDevice::capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color)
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
    const double rlen = r * std::sqrt(len2);
    const int y0 = std::max(static_cast<int>(std::floor(std::min(ay, by) - r)) + 1, 0);
    const int y1 = std::min(static_cast<int>(std::ceil(std::max(ay, by) + r)) - 1, m_image.height() - 1);
    // Bounds of a span beyond these only cost time: the span is cut to the image.
    const double reachLo = -1.0, reachHi = m_image.width();
    auto fillRow = [&](int y, double lo, double hi) {
        if (lo < hi && hi > reachLo && lo < reachHi) {
            // Held to the image's reach, the span needs no further cut.
            const int i0 = firstInside(std::max(lo, reachLo)), i1 = lastInside(std::min(hi, reachHi));
            std::uint32_t* row = m_bits + static_cast<std::ptrdiff_t>(y) * m_stride;
            for (int x = i0; x <= i1; ++x)
                plot<NotXor>(row[x], color);
        }
    };
    auto anyRow = [&](int y) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        // The two end discs.
        const double ea = y - ay, ha = r2 - ea * ea;
        if (ha > 0) {
            const double s = std::sqrt(ha);
            lo = ax - s;
            hi = ax + s;
        }
        const double eb = y - by, hb = r2 - eb * eb;
        if (hb > 0) {
            const double s = std::sqrt(hb);
            lo = std::min(lo, bx - s);
            hi = std::max(hi, bx + s);
        }
        if (len2 > 0) {
            // The band between them: |cross| < r*len and 0 <= dot <= len2, each linear in x.
            double slo = -HUGE_VAL, shi = HUGE_VAL;
            bool empty = false;
            if (dy != 0) {
                const double c0 = (ea * dx - rlen) / dy + ax, c1 = (ea * dx + rlen) / dy + ax;
                slo = std::min(c0, c1);
                shi = std::max(c0, c1);
            } else if (std::fabs(ea * dx) >= rlen) {
                empty = true;
            }
            if (dx != 0) {
                const double d0 = (0 - ea * dy) / dx + ax, d1 = (len2 - ea * dy) / dx + ax;
                slo = std::max(slo, std::min(d0, d1));
                shi = std::min(shi, std::max(d0, d1));
            } else if (ea * dy < 0 || ea * dy > len2) {
                empty = true;
            }
            if (!empty && slo < shi) {
                lo = std::min(lo, slo);
                hi = std::max(hi, shi);
            }
        }
        fillRow(y, lo, hi);
    };
    // Rows more than r from both ends cross neither end disc nor end line:
    // only the band's two edges bound them (every row lies at least half a
    // pixel from those limits, so nothing else could cut them). Such rows
    // exist only where |dy| > 2r, so dy is not 0 there.
    const int inner0 = std::max(y0, firstInside(std::min(ay, by) + r));
    const int inner1 = std::min(y1, lastInside(std::max(ay, by) - r));
    if (inner0 > inner1) {
        for (int y = y0; y <= y1; ++y)
            anyRow(y);
        return;
    }
    for (int y = y0; y < inner0; ++y)
        anyRow(y);
    bandRows<NotXor>(ax, ay, bx, by, width, inner0, inner1, color);
    for (int y = inner1 + 1; y <= y1; ++y)
        anyRow(y);
}

template <bool NotXor>
void QImageDevice::bandRows(double ax, double ay, double bx, double by, int width, int first, int last,
                            std::uint32_t color)
{
    // A pixel lies in the band when |cross| < r * len, cross = (y - ay) dx - (x - ax) dy.
    // Four times cross is a whole number that moves by 2 dy per pixel and 2 dx
    // per row, so each row's span follows from the last one's by a few whole
    // steps, compared with 2 r len = width * len; no division per row.
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double dx = bx - ax, dy = by - ay;
    const double limit = width * std::sqrt(dx * dx + dy * dy);
    const double stepX = 2 * dy, stepY = 2 * dx;
    auto cross4 = [&](double x, double y) { return 2 * (y - ay) * dx - 2 * (x - ax) * dy; };
    // The first row's ends from the formula, set exact by the steps below.
    const double ea = first - ay;
    int i0 = static_cast<int>(std::floor((ea * dx - limit / 2) / dy + ax)) + 1;
    int i1 = static_cast<int>(std::ceil((ea * dx + limit / 2) / dy + ax)) - 1;
    double c0 = cross4(i0, first), c1 = cross4(i1, first);
    const int w = m_image.width();
    for (int y = first;; ) {
        // i0: the first x with cross4 < limit; i1: the last with cross4 > -limit.
        while (c0 >= limit) {
            ++i0;
            c0 -= stepX;
        }
        while (c0 + stepX < limit) {
            --i0;
            c0 += stepX;
        }
        while (c1 <= -limit) {
            --i1;
            c1 += stepX;
        }
        while (c1 - stepX > -limit) {
            ++i1;
            c1 -= stepX;
        }
        const int x0 = std::max(i0, 0), x1 = std::min(i1, w - 1);
        std::uint32_t* row = m_bits + static_cast<std::ptrdiff_t>(y) * m_stride;
        for (int x = x0; x <= x1; ++x)
            plot<NotXor>(row[x], color);
        if (++y > last)
            break;
        c0 += stepY;
        c1 += stepY;
    }
}

void QImageDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    if (m_image.isNull())
        return;
    m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_stride = static_cast<int>(m_image.bytesPerLine() / 4);
    if (diameter <= 1) {
        span(y, x, x, color, mode);
        return;
    }
    // A dot's shape depends on its diameter alone (its centre is a whole
    // pixel, or half a pixel on for an even diameter): worked out once, it is
    // laid down row by row.
    if (m_dot.diameter != diameter) {
        const double off = (diameter % 2 == 0) ? 0.5 : 0.0;
        const double r = diameter / 2.0;
        m_dot.diameter = diameter;
        m_dot.top = static_cast<int>(std::floor(off - r)) + 1;
        m_dot.rows.clear();
        for (int dy = m_dot.top; dy <= static_cast<int>(std::ceil(off + r)) - 1; ++dy) {
            const double e = dy - off, h = r * r - e * e;
            const double half = h > 0 ? std::sqrt(h) : -1;
            m_dot.rows.emplace_back(static_cast<int>(std::floor(off - half)) + 1,
                                    static_cast<int>(std::ceil(off + half)) - 1);
        }
    }
    for (std::size_t k = 0; k < m_dot.rows.size(); ++k)
        span(y + m_dot.top + static_cast<int>(k), x + m_dot.rows[k].first, x + m_dot.rows[k].second, color, mode);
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
    if (mode == PenMode::Copy)
        bresenham<false>(x1, y1, x2, y2, color);
    else
        bresenham<true>(x1, y1, x2, y2, color);
}

template <bool NotXor>
void QImageDevice::bresenham(int x1, int y1, int x2, int y2, std::uint32_t color)
{
    // Both ends included.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    const int w = m_image.width(), h = m_image.height();
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    if (inside(x1, y1) && inside(x2, y2)) {
        // The whole line lies in the image (the usual case): no test per
        // pixel. The loop below steps the longer axis every time; the shorter
        // one is at floor((2 k m + n) / 2n) after k of n steps, where the
        // shorter axis moves m in all: the same pixels, counted directly.
        const bool xMajor = dx >= -dy;
        const int n = xMajor ? dx : -dy, m = xMajor ? -dy : dx;
        const std::ptrdiff_t stepY = sy * static_cast<std::ptrdiff_t>(m_stride);
        const std::ptrdiff_t major = xMajor ? sx : stepY, minor = xMajor ? stepY : sx;
        std::uint32_t* p = m_bits + static_cast<std::ptrdiff_t>(y1) * m_stride + x1;
        int rest = n;
        for (int k = 0;; ++k) {
            plot<NotXor>(*p, color);
            if (k == n)
                break;
            p += major;
            rest += 2 * m;
            if (rest >= 2 * n) {
                rest -= 2 * n;
                p += minor;
            }
        }
        return;
    }
    for (;;) {
        if (inside(x1, y1))
            plot<NotXor>(m_bits[static_cast<std::ptrdiff_t>(y1) * m_stride + x1], color);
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
        p.setPen(qcolor(color));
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

void QImageDevice::blend(const TextRun& run, int x, int y)
{
    if (run.image.isNull())
        return;
    const int left = x + run.offset.x(), top = y + run.offset.y();
    const int x0 = std::max(left, 0), x1 = std::min(left + run.image.width(), m_image.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + run.image.height(), m_image.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    auto channel = [](std::uint32_t src, std::uint32_t dst, std::uint32_t keep, int shift) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return std::min<std::uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    };
    m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_stride = static_cast<int>(m_image.bytesPerLine() / 4);
    for (int py = y0; py < y1; ++py) {
        const auto* src = reinterpret_cast<const QRgb*>(run.image.constScanLine(py - top));
        std::uint32_t* dst = m_bits + static_cast<std::ptrdiff_t>(py) * m_stride;
        for (int px = x0; px < x1; ++px) {
            const std::uint32_t s = src[px - left];
            const std::uint32_t a = s >> 24;
            if (a == 0)
                continue;
            const std::uint32_t keep = 255 - a, d = dst[px];
            dst[px] = kOpaque | channel(s, d, keep, 16) | channel(s, d, keep, 8) | channel(s, d, keep, 0);
        }
    }
}

void QImageDevice::text(int x, int y, std::string_view text, Rgb color)
{
    if (m_image.isNull() || text.empty())
        return;
    // Short texts (the axis names) are rendered once and kept; laying out and
    // rasterising them again at every redraw would cost more than the frame.
    constexpr std::size_t kKeptLength = 64, kKeptRuns = 32;
    if (text.size() > kKeptLength) {
        blend(renderText(text, color), x, y);
        return;
    }
    for (const TextRun& run : m_textRuns)
        if (run.color == color && run.text == text) {
            blend(run, x, y);
            return;
        }
    if (m_textRuns.size() == kKeptRuns)
        m_textRuns.erase(m_textRuns.begin());
    m_textRuns.push_back(renderText(text, color));
    blend(m_textRuns.back(), x, y);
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
