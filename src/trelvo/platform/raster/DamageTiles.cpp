/*
 * Records which 16 x 16 pixel tiles of an area have changed, one bit a tile, with each row of
 * tiles starting on a new 64-bit word. After reset fixes the area, rectangles and lines are
 * clipped to it and marked through markRow, whole sets are merged word by word, and rects turns
 * the bits back into pixel rectangles. All of them share one invariant: rows of tiles outside
 * m_top to m_bottom hold no set bits. Clearing, merging and listing rely on it to visit only that
 * range.
 */
#include "trelvo/platform/raster/DamageTiles.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace trelvo {

namespace {

// floor(a / b) for b > 0.
std::int64_t floorDivide(std::int64_t a, std::int64_t b)
{
    // Division in C++ truncates towards zero, so a negative inexact quotient needs one less: -7 /
    // 2 gives -3 with a remainder, and the result is -4.
    const std::int64_t q = a / b;
    return q - ((a % b != 0) && (a < 0));
}

} // namespace

void DamageTiles::reset(int width, int height)
{
    // Negative sizes count as zero. Partial tiles at the edges count as whole ones: a width of 100
    // gives (100 + 15) >> 4 = 7 columns, held in one word.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_columns = (m_width + kTileWidth - 1) >> kColumnShift;
    m_rows = (m_height + kTileHeight - 1) >> kRowShift;
    m_words = (m_columns + 63) >> 6;
    m_bits.assign(static_cast<std::size_t>(m_rows) * m_words, 0);
    // The empty range is top at its highest and bottom at zero, so the first marked row sets both
    // through a plain minimum and maximum.
    m_top = m_rows;
    m_bottom = 0;
}

void DamageTiles::clear()
{
    // Wiping only the rows in range suffices because the others are already zero; the range must
    // be reset after the fill, not before.
    if (m_top < m_bottom)
        std::fill(m_bits.begin() + static_cast<std::ptrdiff_t>(m_top) * m_words,
                  m_bits.begin() + static_cast<std::ptrdiff_t>(m_bottom) * m_words, 0);
    m_top = m_rows;
    m_bottom = 0;
}

void DamageTiles::addRect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    // Clipping happens in 64 bits before narrowing to int, so far-off coordinates cannot wrap. In
    // an empty area the upper limit is -1, and the test below returns.
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, m_width - 1);
    y1 = std::min<std::int64_t>(y1, m_height - 1);
    if (x0 > x1 || y0 > y1)
        return;
    const int c0 = static_cast<int>(x0 >> kColumnShift), c1 = static_cast<int>(x1 >> kColumnShift);
    for (int r = static_cast<int>(y0 >> kRowShift); r <= static_cast<int>(y1 >> kRowShift); ++r)
        markRow(r, c0, c1);
}

void DamageTiles::addLine(int x1, int y1, int x2, int y2)
{
    // Along the longer axis a, band by band of tiles: the minor coordinate b
    // of the exact line is b1 + (a - a1) db / da, and the line's pixels in a
    // band lie between its floor and its ceiling at the band's two ends,
    // whichever way a step rounds. The quotient and remainder walk from band
    // to band by whole steps.
    const bool yMajor = std::abs(std::int64_t{y2} - y1) >= std::abs(std::int64_t{x2} - x1);
    std::int64_t a1 = yMajor ? y1 : x1, b1 = yMajor ? x1 : y1;
    std::int64_t a2 = yMajor ? y2 : x2, b2 = yMajor ? x2 : y2;
    // Both coordinates swap together so the ends stay paired; afterwards the walk always goes
    // upwards along the longer axis, while db may still be negative.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const std::int64_t da = a2 - a1, db = b2 - b1;
    constexpr std::int64_t kFar = std::int64_t{1} << 30;
    // Since a is the longer axis, da is 0 only for a single point. The cap of 2^30 keeps the
    // products below within 2^60; longer lines mark their whole bounding rectangle instead.
    if (da == 0 || da > kFar || std::abs(db) > kFar) {
        addRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        return;
    }
    const int shift = yMajor ? kRowShift : kColumnShift;
    const std::int64_t first = std::max<std::int64_t>(a1, 0);
    const std::int64_t last = std::min<std::int64_t>(a2, (yMajor ? m_height : m_width) - 1);
    if (first > last)
        return;
    // Gives the minor offset from b1 at a as q + r / da, with r from 0 to da - 1 even when the
    // line falls.
    auto at = [&](std::int64_t a, std::int64_t& q, std::int64_t& r) {
        const std::int64_t n = (a - a1) * db;
        q = floorDivide(n, da);
        r = n - q * da;
    };
    const std::int64_t step = std::int64_t{1} << shift;
    // The advance over one full band and over one pixel, each as quotient and remainder. For da =
    // 40 and db = 10 a band of 16 advances 160 / 40 = 4 exactly, and a pixel advances 0 remainder
    // 10.
    const std::int64_t stepQ = floorDivide(step * db, da), stepR = step * db - stepQ * da;
    const std::int64_t pixelQ = floorDivide(db, da), pixelR = db - pixelQ * da;
    std::int64_t q0 = 0, r0 = 0;
    at(first, q0, r0);
    const int limit = yMajor ? m_width - 1 : m_height - 1;
    for (std::int64_t s = first; s <= last;) {
        const std::int64_t next = ((s >> shift) + 1) << shift;
        // At the next band's start, and at this band's last pixel; the line's end when it ends here.
        std::int64_t q1 = db, r1 = 0, qEnd = db, rEnd = 0;
        if (next <= a2) {
            // The stored step fits only a band entered at its start. A line beginning inside a
            // band is evaluated directly once, and the following bands are aligned.
            if ((s & (step - 1)) == 0) {
                q1 = q0 + stepQ;
                r1 = r0 + stepR;
                if (r1 >= da) {
                    ++q1;
                    r1 -= da;
                }
            } else {
                at(next, q1, r1);
            }
            // One pixel back from the next band's start is this band's last pixel. With the
            // numbers above, 4 remainder 0 less 0 remainder 10 borrows to 3 remainder 30, which is
            // 3.75 at a = 15.
            qEnd = q1 - pixelQ;
            rEnd = r1 - pixelR;
            if (rEnd < 0) {
                --qEnd;
                rEnd += da;
            }
        }
        // A falling line has its smaller end last, hence the minimum and maximum. A nonzero
        // remainder raises the upper end to the ceiling.
        const std::int64_t lo = std::max<std::int64_t>(b1 + std::min(q0, qEnd), 0);
        const std::int64_t hi = std::min<std::int64_t>(b1 + std::max(q0 + (r0 != 0), qEnd + (rEnd != 0)), limit);
        if (lo <= hi) {
            const int band = static_cast<int>(s >> shift);
            // A band of a steep line is one row of tiles and takes a run of columns; otherwise it
            // is one column, marked row by row.
            if (yMajor) {
                markRow(band, static_cast<int>(lo >> kColumnShift), static_cast<int>(hi >> kColumnShift));
            } else {
                for (int r = static_cast<int>(lo >> kRowShift); r <= static_cast<int>(hi >> kRowShift); ++r)
                    markRow(r, band, band);
            }
        }
        s = next;
        q0 = q1;
        r0 = r1;
    }
}

void DamageTiles::addAll()
{
    // Without columns, the last column would be -1, which markRow cannot take.
    if (m_columns == 0)
        return;
    for (int r = 0; r < m_rows; ++r)
        markRow(r, 0, m_columns - 1);
}

void DamageTiles::add(const DamageTiles& other)
{
    // Both sets must cover the same area, as the row numbers and word counts of one are used to
    // index the other.
    for (int r = other.m_top; r < other.m_bottom; ++r) {
        const std::uint64_t* from = other.row(r);
        std::uint64_t* into = m_bits.data() + static_cast<std::size_t>(r) * m_words;
        std::uint64_t any = 0;
        for (int i = 0; i < m_words; ++i) {
            into[i] |= from[i];
            any |= from[i];
        }
        if (any) {
            m_top = std::min(m_top, r);
            m_bottom = std::max(m_bottom, r + 1);
        }
    }
}

bool DamageTiles::addNew(const DamageTiles& other, DamageTiles& fresh)
{
    // Reuses the storage of `fresh` when its area fits. It must be a different object from this
    // set and from `other`, because it is emptied before either is read.
    if (fresh.sameArea(m_width, m_height))
        fresh.clear();
    else
        fresh.reset(m_width, m_height);
    for (int r = other.m_top; r < other.m_bottom; ++r) {
        const std::uint64_t* from = other.row(r);
        std::uint64_t* into = m_bits.data() + static_cast<std::size_t>(r) * m_words;
        std::uint64_t* out = fresh.m_bits.data() + static_cast<std::size_t>(r) * m_words;
        std::uint64_t any = 0;
        for (int i = 0; i < m_words; ++i) {
            // Bits in `other` but not here: 0110 against a held 0010 leaves 0100. It must be
            // computed before the merge on the next line.
            const std::uint64_t f = from[i] & ~into[i];
            into[i] |= f;
            out[i] = f;
            any |= f;
        }
        if (any) {
            m_top = std::min(m_top, r);
            m_bottom = std::max(m_bottom, r + 1);
            fresh.m_top = std::min(fresh.m_top, r);
            fresh.m_bottom = std::max(fresh.m_bottom, r + 1);
        }
    }
    return !fresh.empty();
}

bool DamageTiles::contains(int x, int y) const
{
    // Positions outside the area are answered here, before they could index outside the bits.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const int c = x >> kColumnShift;
    return (row(y >> kRowShift)[c >> 6] >> (c & 63)) & 1;
}

void DamageTiles::rects(std::vector<PixelRect>& out) const
{
    out.clear();
    // The first column at or after c whose bit is `set`, or m_columns.
    auto next = [&](const std::uint64_t* bits, int c, bool set) {
        // Bits below c are masked off in the first word only. When looking for a clear bit, the
        // unused bits past the last column also match, so the result is capped at m_columns.
        for (int i = c >> 6; i < m_words; ++i) {
            std::uint64_t w = set ? bits[i] : ~bits[i];
            if (i == c >> 6)
                w &= ~std::uint64_t{0} << (c & 63);
            if (w)
                return std::min(i * 64 + std::countr_zero(w), m_columns);
        }
        return m_columns;
    };
    std::size_t band = 0; // the first rectangle of the last row of tiles put out
    // Starting at -2 keeps row 0 from matching a band that does not exist, since its row above
    // would be -1.
    int bandRow = -2;
    for (int r = m_top; r < m_bottom; ++r) {
        const std::uint64_t* bits = row(r);
        const std::size_t start = out.size();
        const int top = r << kRowShift, bottom = std::min((r + 1) << kRowShift, m_height);
        for (int c = next(bits, 0, true); c < m_columns;) {
            const int end = next(bits, c, false);
            out.push_back({c << kColumnShift, top, std::min(end << kColumnShift, m_width), bottom});
            c = next(bits, end, true);
        }
        // A row without tiles leaves bandRow behind, so equal runs on either side of a gap stay
        // separate rectangles.
        if (out.size() == start)
            continue;
        // The same runs as the row just above: that band grows down instead.
        const bool same = bandRow == r - 1 && start - band == out.size() - start
                          && std::equal(out.begin() + static_cast<std::ptrdiff_t>(band),
                                        out.begin() + static_cast<std::ptrdiff_t>(start),
                                        out.begin() + static_cast<std::ptrdiff_t>(start),
                                        [](const PixelRect& a, const PixelRect& b) {
                                            return a.left == b.left && a.right == b.right;
                                        });
        // Equal runs in rows 2 and 3 first give 32 to 48 and 48 to 64; the second set is dropped
        // and the first extended to 64. `band` stays put, so further rows can join.
        if (same) {
            out.resize(start);
            for (std::size_t i = band; i < start; ++i)
                out[i].bottom = bottom;
        } else {
            band = start;
        }
        bandRow = r;
    }
}

} // namespace trelvo
