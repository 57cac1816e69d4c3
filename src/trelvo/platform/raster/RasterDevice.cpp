#include "trelvo/platform/raster/RasterDevice.h"

#include "trelvo/platform/raster/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace trelvo {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A pen `width` pixels wide covers offsets lo..hi around its centre line.
int penLow(int width) { return -((width - 1) / 2); }
int penHigh(int width) { return width / 2; }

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

// A run of n >= 1 pixels of one value from p on, in as few stores as may
// be (the stores, waiting on the cache, set the pace). Runs of 2 to 4
// pixels are one class, two overlapping pairs: a thin wide pen's rows are
// 2 or 3 pixels, then 3 or 4, by turns, and a branch between those lengths
// would guess wrong as often as not.
inline void fillRun(std::uint32_t* p, int n, std::uint32_t value)
{
    if (static_cast<unsigned>(n - 2) <= 2) {
        const std::uint64_t two = (std::uint64_t{value} << 32) | value;
        std::memcpy(p, &two, 8);
        std::memcpy(p + n - 2, &two, 8);
    } else if (n == 1) {
        *p = value;
    } else if (n <= 8) {
        const std::uint32_t four[4] = {value, value, value, value};
        std::memcpy(p, four, 16);
        std::memcpy(p + n - 4, four, 16);
    } else {
        std::fill_n(p, n, value);
    }
}

// floor(a / b) and ceil(a / b) for b > 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return q - ((a % b != 0) && (a < 0));
}

inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return q + ((a % b != 0) && (a > 0));
}

// The largest e >= 0 with e * e <= n, for 0 <= n < 2^62.
inline std::int64_t floorSqrt(std::int64_t n)
{
    auto e = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (e * e > n)
        --e;
    while ((e + 1) * (e + 1) <= n)
        ++e;
    return e;
}

// n >= 1 pixels from p on in the pen.
template <bool NotXor>
inline void putRun(std::uint32_t* p, int n, std::uint32_t color)
{
    if (NotXor) {
        for (int i = 0; i < n; ++i)
            plot<true>(p[i], color);
    } else {
        fillRun(p, n, kOpaque | color);
    }
}

} // namespace

RasterDevice::RasterDevice(PixelBufferFactory factory) : m_factory(std::move(factory)) {}

void RasterDevice::SpanNotes::grow(std::size_t n)
{
    const std::size_t capacity = std::max({m_size + n, 2 * m_capacity, std::size_t{256}});
    // Left uninitialised, as make_unique_for_overwrite would (not in every C++ library here: Emscripten's).
    std::unique_ptr<Span[]> data(new Span[capacity]);
    std::copy_n(m_data.get(), m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
}

void RasterDevice::setBorder(int width)
{
    m_nextBorder = std::max(0, width);
}

void RasterDevice::resize(int width, int height, Rgb fill)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (m_buffer && width == m_image.width && height == m_image.height && m_nextBorder == m_border)
        return;
    const int b = m_nextBorder;
    const int outerWidth = width + 2 * b, outerHeight = height + 2 * b;
    // The image's first pixel on a cache line.
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(b) * outerWidth + b;
    std::shared_ptr<PixelBuffer> next;
    try {
        next = m_factory ? m_factory(outerWidth, outerHeight, first)
                         : PixelBuffer::allocate(outerWidth, outerHeight, first);
        if (!next)
            throw std::bad_alloc();
    } catch (...) {
        // Nothing is shown rather than an image of another size; the old one's
        // memory goes back at once.
        m_buffer.reset();
        m_window = PixelView{};
        m_image = PixelView{};
        m_border = b;
        forgetDrawn();
        m_damage = Rect{};
        m_wholeWindowDamaged = true;
        bufferReplaced();
        try {
            throw;
        } catch (const std::bad_alloc&) {
            throw PixelBuffer::outOfMemory(outerWidth, outerHeight, "cannot be allocated");
        }
    }
    const PixelView window = next->view();
    const PixelView image = window.area(b, b, width, height);
    const PixelView kept = m_image.area(0, 0, width, height);
    std::swap(m_buffer, next);
    m_window = window;
    m_image = image;
    m_border = b;
    forgetDrawn();
    m_damage = Rect{};
    m_wholeWindowDamaged = true;
    drawBorder(m_window, m_border);
    fillImage(fill);
    for (int y = 0; y < kept.height; ++y)
        std::memcpy(image.row(y), kept.row(y), static_cast<std::size_t>(kept.width) * 4);
    bufferReplaced();
}

void RasterDevice::fillImage(Rgb color)
{
    const PixelView& v = m_image;
    if (v.width == 0 || v.height == 0)
        return;
    if (v.stride == v.width) {
        fillPixelRun(v.bits, static_cast<std::size_t>(v.width) * v.height, color);
        return;
    }
    // Between the image's rows lie only the border's columns (and row padding),
    // all in the window's buffer: one run over everything, then the border
    // again, costs far less than a run a row.
    fillPixelRun(v.bits, static_cast<std::size_t>(v.height - 1) * v.stride + v.width, color);
    const std::uint32_t border = 0xFF000000u | kBorderColor;
    for (int y = 0; y + 1 < v.height; ++y) {
        std::uint32_t* row = v.row(y);
        for (std::ptrdiff_t x = v.width; x < v.stride; ++x)
            row[x] = border;
    }
}

void RasterDevice::setEraseDrawnOnly(bool on)
{
    m_eraseDrawnOnly = on;
    if (!on)
        forgetDrawn();
}

void RasterDevice::forgetDrawn()
{
    if (m_tiles.on)
        tilesForgetting();
    m_drawn.known = false;
    m_drawn.budget = 0;
    m_drawn.bounds = Rect{};
    m_drawn.spans.clear();
    m_drawn.lines.clear();
}

inline void RasterDevice::note(int y, int x0, int x1)
{
    m_drawn.budget -= x1 - x0 + 1;
    if (m_drawn.budget < 0)
        forgetDrawn();
    else
        m_drawn.spans.push_back({y, x0, x1});
}

void RasterDevice::noteLine(int x1, int y1, int x2, int y2)
{
    const std::int64_t longer = std::max(std::abs(std::int64_t{x2} - x1), std::abs(std::int64_t{y2} - y1));
    m_drawn.budget -= std::min<std::int64_t>(longer, m_image.width + m_image.height) + 1;
    if (m_drawn.budget < 0)
        forgetDrawn();
    else
        m_drawn.lines.push_back({x1, y1, x2, y2});
}

void RasterDevice::eraseDrawn()
{
    const std::uint32_t color = m_drawn.color, value = kOpaque | color;
    m_drawn.known = false; // drawing the lines again must not note them again
    for (const Span& s : m_drawn.spans) {
        const int n = s.x1 - s.x0 + 1;
        if (n < 64)
            fillRun(m_image.row(s.y) + s.x0, n, value);
        else
            fillPixelRun(m_image.row(s.y) + s.x0, static_cast<std::size_t>(n), color);
    }
    for (const ThinLine& l : m_drawn.lines)
        bresenham<false>(l.x1, l.y1, l.x2, l.y2, color);
}

void RasterDevice::touched(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    const int l = static_cast<int>(std::max<std::int64_t>(x0, 0));
    const int t = static_cast<int>(std::max<std::int64_t>(y0, 0));
    const int r = static_cast<int>(std::min<std::int64_t>(x1 + 1, m_image.width));
    const int b = static_cast<int>(std::min<std::int64_t>(y1 + 1, m_image.height));
    if (r <= l || b <= t)
        return;
    auto grow = [&](Rect& into) {
        if (into.empty()) {
            into = {l, t, r, b};
            return;
        }
        into.left = std::min(into.left, l);
        into.top = std::min(into.top, t);
        into.right = std::max(into.right, r);
        into.bottom = std::max(into.bottom, b);
    };
    grow(m_damage);
    grow(m_drawn.bounds);
    // Noted drawing gives its tiles from the notes.
    if (m_tiles.on && !m_drawn.known)
        m_tiles.changed.addRect(l + m_border, t + m_border, r - 1 + m_border, b - 1 + m_border);
}

RasterDevice::Rect RasterDevice::takeDamage()
{
    Rect d;
    if (m_wholeWindowDamaged)
        d = {0, 0, m_window.width, m_window.height};
    else if (!m_damage.empty())
        d = {m_damage.left + m_border, m_damage.top + m_border, m_damage.right + m_border, m_damage.bottom + m_border};
    m_damage = Rect{};
    m_wholeWindowDamaged = false;
    if (m_tiles.on) {
        syncTiles();
        foldNotes();
        m_tiles.changed.clear();
    }
    return d;
}

void RasterDevice::clear(Rgb color, const Picture* background)
{
    if (m_image.width == 0 || m_image.height == 0)
        return;
    const bool plain = !background || background->width <= 0 || background->height <= 0;
    if (plain && m_drawn.known && m_drawn.color == color) {
        damageErased();
        eraseDrawn();
    } else {
        fillImage(color);
        damageImage();
    }
    forgetDrawn();
    m_drawn.known = plain && m_eraseDrawnOnly;
    m_drawn.color = color;
    // Beyond an eighth of the image, putting pixels back one run at a time
    // costs more than a fill of the whole: the next clear fills it.
    m_drawn.budget = static_cast<std::int64_t>(m_image.width) * m_image.height / 8;
    if (!plain) {
        const int w = std::min(background->width, m_image.width);
        const int h = std::min(background->height, m_image.height);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_image.row(y), background->pixels.data() + static_cast<std::size_t>(y) * background->width,
                        static_cast<std::size_t>(w) * 4);
    }
}

template <bool NotXor>
void RasterDevice::fill(int y, int x0, int x1, std::uint32_t color)
{
    if (y < 0 || y >= m_image.height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_image.width - 1);
    if (x0 > x1)
        return;
    if (m_drawn.known)
        note(y, x0, x1);
    putRun<NotXor>(m_image.row(y) + x0, x1 - x0 + 1, color);
}

void RasterDevice::span(int y, int x0, int x1, std::uint32_t color, PenMode mode)
{
    if (mode == PenMode::Copy)
        fill<false>(y, x0, x1, color);
    else
        fill<true>(y, x0, x1, color);
}

void RasterDevice::capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color, PenMode mode)
{
    if (mode == PenMode::Copy)
        capsule<false>(ax, ay, bx, by, width, color);
    else
        capsule<true>(ax, ay, bx, by, width, color);
}

template <bool NotXor>
void RasterDevice::capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color)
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
    const int y1 = std::min(static_cast<int>(std::ceil(std::max(ay, by) + r)) - 1, m_image.height - 1);
    // Bounds of a span beyond these only cost time: the span is cut to the image.
    const double reachLo = -1.0, reachHi = m_image.width;
    auto fillRow = [&](int y, double lo, double hi) {
        if (lo < hi && hi > reachLo && lo < reachHi) {
            // Held to the image's reach, the span needs no further cut.
            const int i0 = firstInside(std::max(lo, reachLo)), i1 = lastInside(std::min(hi, reachHi));
            if (i0 > i1)
                return;
            if (m_drawn.known)
                note(y, i0, i1);
            putRun<NotXor>(m_image.row(y) + i0, i1 - i0 + 1, color);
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
    // The band's whole-number walk stays within 64 bits for ends this near
    // (the surface passes on none farther than a few image sizes); beyond,
    // each row is worked out alone.
    constexpr double kWalkReach = 536870912.0;
    const double farthest = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
    if (farthest < kWalkReach && width <= 65536) {
        bandRows<NotXor>(ax, ay, bx, by, width, inner0, inner1, color);
    } else {
        for (int y = inner0; y <= inner1; ++y)
            anyRow(y);
    }
    for (int y = inner1 + 1; y <= y1; ++y)
        anyRow(y);
}

template <bool NotXor>
void RasterDevice::nearCapsule(int x1, int y1, int x2, int y2, int width, std::uint32_t color)
{
    // The pixels whose centres lie closer than width / 2 to the segment, in
    // whole numbers on doubled coordinates: pixel (x, y) is (2x, 2y), an end
    // (2x + o, 2y + o), o = 1 for an even width (centred half a pixel on).
    // With e = (2x - ax, 2y - ay) from end a, a pixel is in when
    //   e.e < w^2 (end a's disc), or the same from end b, or
    //   0 <= e.d <= d.d and |e x d| < w |d| (the band between the ends).
    const std::int64_t o = width % 2 == 0 ? 1 : 0, w = width, w2 = w * w;
    std::int64_t ax = 2 * std::int64_t{x1} + o, ay = 2 * std::int64_t{y1} + o;
    std::int64_t bx = 2 * std::int64_t{x2} + o, by = 2 * std::int64_t{y2} + o;
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const std::int64_t height = m_image.height, right = m_image.width - 1;
    // The rows the discs reach: |2y - ay| < w above, |2y - by| < w below.
    const std::int64_t first = std::max<std::int64_t>(floorDiv(ay - w, 2) + 1, 0);
    const std::int64_t last = std::min<std::int64_t>(ceilDiv(by + w, 2) - 1, height - 1);
    if (first > last)
        return;
    if (m_disc.width != width) {
        m_disc.width = width;
        m_disc.reach.assign(static_cast<std::size_t>(2 * width), -1);
        for (std::int64_t ey = 1 - w; ey < w; ++ey)
            m_disc.reach[static_cast<std::size_t>(ey + w)] = static_cast<int>(floorSqrt(w2 - ey * ey - 1));
    }
    const int* const reach = m_disc.reach.data() + width;
    // |cross| < w |d| for a whole cross exactly when |cross| <= t; the band's
    // edges on row y are ceil((k - t) / D) and floor((k + t) / D), with
    // D = 2 dy and k = ax dy + (2y - ay) dx, which grows by 2 dx a row.
    const std::int64_t t = len2 > 0 ? floorSqrt(w2 * len2 - 1) : -1;
    const std::int64_t den = 2 * dy, rise = 2 * dx;
    std::int64_t k = ax * dy + (2 * first - ay) * dx;
    auto put = [&](std::int64_t y, std::int64_t lo, std::int64_t hi) {
        lo = std::max<std::int64_t>(lo, 0);
        hi = std::min(hi, right);
        if (lo > hi)
            return;
        if (m_drawn.known)
            note(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi));
        putRun<NotXor>(m_image.row(static_cast<int>(y)) + lo, static_cast<int>(hi - lo + 1), color);
    };
    // A row near an end: the discs, and the band cut by the ends' lines.
    // `s0` and `s1` are the band's edges on the row (any, when it has no slope).
    auto endRow = [&](std::int64_t y, std::int64_t s0, std::int64_t s1) {
        std::int64_t lo = INT64_MAX, hi = INT64_MIN;
        auto disc = [&](std::int64_t cx, std::int64_t ey) {
            if (ey <= -w || ey >= w)
                return;
            const std::int64_t e = reach[ey];
            lo = std::min(lo, (cx - e + 1) >> 1);
            hi = std::max(hi, (cx + e) >> 1);
        };
        const std::int64_t ey = 2 * y - ay;
        disc(ax, ey);
        disc(bx, 2 * y - by);
        if (len2 > 0) {
            if (den == 0 && std::abs(ey * dx) > t)
                s1 = s0 - 1;
            // Between the ends' lines: 0 <= 2x dx - l <= d.d.
            const std::int64_t l = ax * dx - ey * dy;
            if (dx > 0) {
                s0 = std::max(s0, ceilDiv(l, rise));
                s1 = std::min(s1, floorDiv(l + len2, rise));
            } else if (dx < 0) {
                s0 = std::max(s0, ceilDiv(-(l + len2), -rise));
                s1 = std::min(s1, floorDiv(-l, -rise));
            } else if (l > 0 || l + len2 < 0) {
                s1 = s0 - 1;
            }
            if (s0 <= s1) {
                lo = std::min(lo, s0);
                hi = std::max(hi, s1);
            }
        }
        if (lo <= hi)
            put(y, lo, hi);
    };
    if (den == 0) {
        // Level, or a dot: no row lies far from both ends.
        for (std::int64_t y = first; y <= last; ++y)
            endRow(y, INT64_MIN / 4, INT64_MAX / 4);
        return;
    }
    // The edges from row to row: a whole step and a carry each, no division.
    std::int64_t e0 = ceilDiv(k - t, den), e1 = floorDiv(k + t, den);
    std::int64_t r0 = e0 * den - (k - t), r1 = (k + t) - e1 * den; // in [0, D)
    const std::int64_t whole = floorDiv(rise, den), part = rise - whole * den;
    auto step = [&] {
        // Which way a carry goes follows the slope's fraction row by row,
        // which a branch predictor cannot learn.
        e0 += whole;
        r0 -= part;
        const std::int64_t c0 = r0 < 0;
        e0 += c0;
        r0 += den & -c0;
        e1 += whole;
        r1 += part;
        const std::int64_t c1 = r1 >= den;
        e1 += c1;
        r1 -= den & -c1;
    };
    // Rows at least w / 2 below a and above b cross neither disc nor the
    // ends' lines: the band alone bounds them.
    const std::int64_t inner0 = std::max(ceilDiv(ay + w, 2), first), inner1 = std::min(floorDiv(by - w, 2), last);
    std::int64_t y = first;
    for (; y < inner0 && y <= last; ++y, step())
        endRow(y, e0, e1);
    if (y <= inner1) {
        // The pen's reach about the segment tells whether any row is cut by the image's sides.
        const bool inside = std::min(x1, x2) - width >= 0 && std::max(x1, x2) + width <= right;
        const int rows = static_cast<int>(inner1 - y);
        const std::ptrdiff_t stride = m_image.stride;
        auto walk = [&](auto clip, auto noting) {
            constexpr bool kClip = decltype(clip)::value, kNoting = decltype(noting)::value;
            const std::uint32_t ink = color;
            std::uint32_t* row = m_image.row(static_cast<int>(y));
            Span* notes = kNoting ? m_drawn.spans.room(static_cast<std::size_t>(rows + 1)) : nullptr;
            Span* const firstNote = notes;
            for (int ny = static_cast<int>(y), n = rows;; ++ny, --n) {
                const std::int64_t lo = kClip ? std::max<std::int64_t>(e0, 0) : e0;
                const std::int64_t hi = kClip ? std::min(e1, right) : e1;
                if (!kClip || lo <= hi) {
                    if constexpr (kNoting)
                        *notes++ = {ny, static_cast<int>(lo), static_cast<int>(hi)};
                    putRun<NotXor>(row + lo, static_cast<int>(hi - lo + 1), ink);
                }
                step();
                if (n == 0)
                    break;
                row += stride;
            }
            if constexpr (kNoting) {
                std::int64_t noted = 0;
                for (const Span* s = firstNote; s != notes; ++s)
                    noted += s->x1 - s->x0 + 1;
                m_drawn.spans.done(notes);
                m_drawn.budget -= noted;
                if (m_drawn.budget < 0)
                    forgetDrawn();
            }
        };
        using Yes = std::true_type;
        using No = std::false_type;
        if (m_drawn.known)
            inside ? walk(No{}, Yes{}) : walk(Yes{}, Yes{});
        else
            inside ? walk(No{}, No{}) : walk(Yes{}, No{});
        y = inner1 + 1;
    }
    for (; y <= last; ++y, step())
        endRow(y, e0, e1);
}

template <bool NotXor>
void RasterDevice::bandRows(double ax, double ay, double bx, double by, int width, int first, int last,
                            std::uint32_t color)
{
    // A pixel lies in the band when |cross| < r * len, cross = (y - ay) dx - (x - ax) dy.
    // The ends are whole or half pixels, so four times cross is a whole
    // number, falling by 2 dy a pixel and growing by 2 dx a row, and it is
    // below 2 r len = width * len exactly when it is below that bound's
    // ceiling. Each edge of a row's span then follows from the last row's by
    // a whole step and one carry, with no division and no rounding.
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t twoAx = std::llround(2 * ax), twoAy = std::llround(2 * ay);
    const std::int64_t dx = std::llround(bx - ax), dy = std::llround(by - ay);
    const auto bound = static_cast<std::int64_t>(
        std::ceil(width * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)));
    const std::int64_t stepX = 2 * dy, stepY = 2 * dx;
    // cross4(x, y) = (2y - 2ay) dx - (2x - 2ax) dy; on the first row:
    const std::int64_t rowPart = (2 * std::int64_t{first} - twoAy) * dx;
    auto cross4 = [&](std::int64_t x) { return rowPart - (2 * x - twoAx) * dy; };
    // i0: the first x with cross4 < bound; i1: the last with cross4 > -bound.
    std::int64_t i0 = floorDiv(rowPart - bound + twoAx * dy, stepX) + 1;
    std::int64_t i1 = ceilDiv(rowPart + bound + twoAx * dy, stepX) - 1;
    // How far each edge lies inside its limit, in (0, stepX].
    std::int64_t in0 = bound - cross4(i0), in1 = cross4(i1) + bound;
    const std::int64_t whole = floorDiv(stepY, stepX), carry = stepY - whole * stepX;
    const std::int64_t w = m_image.width;
    const std::ptrdiff_t stride = m_image.stride;
    std::uint32_t* row = m_image.row(first);
    // The rows' notes go straight in; the budget is charged once the rows are down.
    Span* notes = m_drawn.known ? m_drawn.spans.room(static_cast<std::size_t>(last - first + 1)) : nullptr;
    std::int64_t noted = 0;
    for (int y = first;; ) {
        const std::int64_t x0 = std::max<std::int64_t>(i0, 0), x1 = std::min(i1, w - 1);
        if (x0 <= x1) {
            if (notes) {
                *notes++ = {y, static_cast<int>(x0), static_cast<int>(x1)};
                noted += x1 - x0 + 1;
            }
            putRun<NotXor>(row + x0, static_cast<int>(x1 - x0 + 1), color);
        }
        if (++y > last)
            break;
        row += stride;
        // The carries without a branch: which way they go follows the slope's
        // fraction row by row, which a predictor cannot learn.
        i0 += whole;
        in0 -= carry;
        const std::int64_t c0 = in0 <= 0;
        i0 += c0;
        in0 += stepX & -c0;
        i1 += whole;
        in1 += carry;
        const std::int64_t c1 = in1 > stepX;
        i1 += c1;
        in1 -= stepX & -c1;
    }
    if (notes) {
        m_drawn.spans.done(notes);
        m_drawn.budget -= noted;
        if (m_drawn.budget < 0)
            forgetDrawn();
    }
}

void RasterDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    if (m_image.width == 0 || m_image.height == 0)
        return;
    touched(std::int64_t{x} - diameter, std::int64_t{y} - diameter, std::int64_t{x} + diameter,
            std::int64_t{y} + diameter);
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

void RasterDevice::line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.width == 0 || m_image.height == 0)
        return;
    touched(std::int64_t{std::min(x1, x2)} - width, std::int64_t{std::min(y1, y2)} - width,
            std::int64_t{std::max(x1, x2)} + width, std::int64_t{std::max(y1, y2)} + width);
    if (width > 1) {
        // Ends this near and pens this narrow keep every product of the
        // exact rule within 64 bits.
        constexpr int kNear = 1 << 20;
        auto near = [](int v) { return v >= -kNear && v <= kNear; };
        if (width <= 256 && near(x1) && near(y1) && near(x2) && near(y2)) {
            if (mode == PenMode::Copy)
                nearCapsule<false>(x1, y1, x2, y2, width, color);
            else
                nearCapsule<true>(x1, y1, x2, y2, width, color);
        } else {
            capsule(x1, y1, x2, y2, width, color, mode);
        }
        return;
    }
    if (mode == PenMode::Copy)
        bresenham<false>(x1, y1, x2, y2, color);
    else
        bresenham<true>(x1, y1, x2, y2, color);
}

template <bool NotXor>
void RasterDevice::bresenham(int x1, int y1, int x2, int y2, std::uint32_t color)
{
    if (m_drawn.known)
        noteLine(x1, y1, x2, y2);
    // Both ends included.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    const int w = m_image.width, h = m_image.height;
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    if (inside(x1, y1) && inside(x2, y2)) {
        // The whole line lies in the image (the usual case): no test per
        // pixel. The loop below steps the longer axis every time; the shorter
        // one is at floor((2 k m + n) / 2n) after k of n steps, where the
        // shorter axis moves m in all: the same pixels, counted directly.
        const bool xMajor = dx >= -dy;
        const int n = xMajor ? dx : -dy, m = xMajor ? -dy : dx;
        const std::ptrdiff_t stepY = sy * m_image.stride;
        const std::ptrdiff_t major = xMajor ? sx : stepY, minor = xMajor ? stepY : sx;
        std::uint32_t* p = m_image.row(y1) + x1;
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
            plot<NotXor>(m_image.row(y1)[x1], color);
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

void RasterDevice::rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    if (m_image.width == 0 || m_image.height == 0)
        return;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int lo = penLow(width), hi = penHigh(width);
    touched(std::int64_t{left} + lo, std::int64_t{top} + lo, std::int64_t{right} + hi, std::int64_t{bottom} + hi);
    // The band between the outer and the inner rectangle, each pixel once.
    const int outerL = left + lo, outerR = right + hi, outerT = top + lo, outerB = bottom + hi;
    const int innerL = left + hi, innerR = right + lo, innerT = top + hi, innerB = bottom + lo;
    for (int y = std::max(outerT, 0); y <= std::min(outerB, m_image.height - 1); ++y) {
        if (y > innerT && y < innerB && innerL + 1 <= innerR - 1) {
            span(y, outerL, innerL, color, mode);
            span(y, innerR, outerR, color, mode);
        } else {
            span(y, outerL, outerR, color, mode);
        }
    }
}

void RasterDevice::text(int x, int y, std::string_view text, Rgb color)
{
    if (m_image.width == 0 || m_image.height == 0)
        return;
    const GlyphAtlas& atlas = glyphAtlas();
    const std::uint32_t ink[3] = {(color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
    // 64 bits: a text far off the image moves its pen without wrapping round.
    std::int64_t pen = x;
    forEachCharacter(text, [&](char32_t code) {
        const AtlasGlyph& g = atlas.glyph(code);
        const std::int64_t left = pen + g.left, top = std::int64_t{y} + g.top;
        pen += g.advance;
        const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min<std::int64_t>(left + g.width, m_image.width);
        const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min<std::int64_t>(top + g.height, m_image.height);
        touched(x0, y0, x1 - 1, y1 - 1);
        for (std::int64_t py = y0; py < y1; ++py) {
            if (m_drawn.known && x0 < x1)
                note(static_cast<int>(py), static_cast<int>(x0), static_cast<int>(x1 - 1));
            const std::uint8_t* cover = atlas.coverage + g.offset + (py - top) * g.width;
            std::uint32_t* row = m_image.row(static_cast<int>(py));
            for (std::int64_t px = x0; px < x1; ++px) {
                const std::uint32_t a = cover[px - left];
                if (a == 0)
                    continue;
                // Each channel from the ink to the picture by the coverage, rounded.
                const std::uint32_t d = row[px], keep = 255 - a;
                const std::uint32_t r = (ink[0] * a + ((d >> 16) & 0xFF) * keep + 127) / 255;
                const std::uint32_t gr = (ink[1] * a + ((d >> 8) & 0xFF) * keep + 127) / 255;
                const std::uint32_t b = (ink[2] * a + (d & 0xFF) * keep + 127) / 255;
                row[px] = kOpaque | (r << 16) | (gr << 8) | b;
            }
        }
    });
}

Picture RasterDevice::snapshot() const
{
    return copyPixels(m_window, 0, 0, m_window.width, m_window.height);
}

} // namespace trelvo
