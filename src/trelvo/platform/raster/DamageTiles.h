#pragma once
#include <cstdint>
#include <vector>

namespace trelvo {

/// A rectangle of pixels, right and bottom excluded.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

/// A set of the tiles of an area of pixels, kTileWidth x kTileHeight: where
/// the pixels of a window changed, at a grain coarse enough to note cheaply
/// and fine enough that showing the change copies little beyond it (a tile
/// row is a cache line of pixels), in few enough rectangles that the window
/// system's own cost for each stays small.
class DamageTiles {
public:
    static constexpr int kColumnShift = 4;
    static constexpr int kRowShift = 4;
    static constexpr int kTileWidth = 1 << kColumnShift;
    static constexpr int kTileHeight = 1 << kRowShift;

    /// An empty set over an area of width x height pixels.
    void reset(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool sameArea(int width, int height) const { return width == m_width && height == m_height; }

    bool empty() const { return m_top >= m_bottom; }
    void clear();

    /// The tiles of pixels x0..x1 of row y, cut to the area.
    void addSpan(int y, int x0, int x1)
    {
        if (y < 0 || y >= m_height)
            return;
        x0 = x0 < 0 ? 0 : x0;
        x1 = x1 >= m_width ? m_width - 1 : x1;
        if (x0 > x1)
            return;
        markRow(y >> kRowShift, x0 >> kColumnShift, x1 >> kColumnShift);
    }
    /// The tiles of the pixels from (x0, y0) to (x1, y1), both included, cut to the area.
    void addRect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    /// The tiles of every pixel a 1-pixel line from (x1, y1) to (x2, y2) may
    /// cover, both ends included: those within a rounding of the line.
    void addLine(int x1, int y1, int x2, int y2);
    void addAll();
    /// Adds the tiles of `other`, a set over the same area.
    void add(const DamageTiles& other);
    /// Adds the tiles of `other` (over the same area) and leaves in `fresh`
    /// those this set did not hold yet; whether there were any.
    bool addNew(const DamageTiles& other, DamageTiles& fresh);
    bool contains(int x, int y) const;

    /// The set as rectangles of pixels, cut to the area: each row of tiles
    /// as its runs of neighbouring tiles, left to right, and rows of the
    /// same runs one after another as one; top to bottom. So the rectangles
    /// are banded as a region of y-x sorted rectangles wants them.
    void rects(std::vector<PixelRect>& out) const;

private:
    void markRow(int row, int c0, int c1)
    {
        std::uint64_t* w = m_bits.data() + static_cast<std::size_t>(row) * m_words;
        const int w0 = c0 >> 6, w1 = c1 >> 6;
        const std::uint64_t lo = ~std::uint64_t{0} << (c0 & 63);
        const std::uint64_t hi = ~std::uint64_t{0} >> (63 - (c1 & 63));
        if (w0 == w1) {
            w[w0] |= lo & hi;
        } else {
            w[w0] |= lo;
            for (int i = w0 + 1; i < w1; ++i)
                w[i] = ~std::uint64_t{0};
            w[w1] |= hi;
        }
        m_top = row < m_top ? row : m_top;
        m_bottom = row >= m_bottom ? row + 1 : m_bottom;
    }
    const std::uint64_t* row(int r) const { return m_bits.data() + static_cast<std::size_t>(r) * m_words; }

    int m_width = 0, m_height = 0;
    int m_columns = 0, m_rows = 0, m_words = 0; // tiles, and 64-bit words a row
    std::vector<std::uint64_t> m_bits;
    int m_top = 0, m_bottom = 0; // the rows of tiles that may hold any
};

} // namespace trelvo
