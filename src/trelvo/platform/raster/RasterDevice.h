#pragma once
#include "trelvo/platform/raster/DamageTiles.h"
#include "trelvo/platform/raster/PixelBuffer.h"
#include "trelvo/platform/raster/PixelDevice.h"

#include <memory>
#include <utility>
#include <vector>

namespace trelvo {

/// The pixel device that draws: a persistent image of 32-bit pixels inside
/// the window's border, in one buffer that holds what the window shows.
/// Dots, lines and rectangles are rasterised straight into the pixels,
/// aliased, each pixel at most once per primitive, so the not-xor pen (each
/// pixel becomes NOT (pixel XOR colour)) restores the picture when a figure
/// is drawn twice. Text comes from the library's glyph atlas, laid over the
/// picture by each pixel's coverage. Every platform shows these same pixels.
///
/// A clear puts the clear colour back only on the pixels drawn since the
/// image was last cleared whole, when that is the same colour with no
/// background picture and the drawing was small; the pixels are the same as
/// a fill of the whole image. So drawing changes the pixels only through the
/// device's own calls; the views are for reading.
class RasterDevice : public PixelDevice {
public:
    /// The buffer comes from `factory`, or from PixelBuffer::allocate.
    explicit RasterDevice(PixelBufferFactory factory = {});

    int width() const override { return m_image.width; }
    int height() const override { return m_image.height; }
    void setBorder(int width) override;
    void resize(int width, int height, Rgb fill) override;
    void clear(Rgb color, const Picture* background) override;
    void dot(int x, int y, int diameter, Rgb color, PenMode mode) override;
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void text(int x, int y, std::string_view text, Rgb color) override;
    Picture snapshot() const override;

    /// The persistent image, inside the border.
    const PixelView& pixels() const { return m_image; }
    /// What the window shows: the image and its border.
    const PixelView& windowPixels() const { return m_window; }
    int border() const { return m_border; }
    /// The buffer behind both views; it lives as long as someone holds it.
    const std::shared_ptr<PixelBuffer>& buffer() const { return m_buffer; }

    /// A rectangle of the window's pixels, right and bottom excluded.
    using Rect = PixelRect;
    /// Whether the window's pixels changed since the last takeDamage().
    bool damaged() const { return m_wholeWindowDamaged || !m_damage.empty(); }
    /// The rectangle of the window's pixels that changed since the last
    /// takeDamage(): what was erased and what was drawn. Empty when nothing
    /// changed; the damage starts again from nothing.
    Rect takeDamage();
    /// The same damage as tiles of the window's pixels, and the damage
    /// starts again from nothing as with takeDamage(): the tiles of what was
    /// erased and drawn, from the notes the device keeps for its next clear
    /// (the rectangle of a drawing where it keeps none). The set is kept
    /// until the next call. The first call starts the tiles' bookkeeping,
    /// which costs a little with every clear and every take from then on.
    const DamageTiles& takeDamageTiles();

    /// Whether a clear may put back only what was drawn (true, the default)
    /// or always fills the whole image.
    void setEraseDrawnOnly(bool on);
    bool eraseDrawnOnly() const { return m_eraseDrawnOnly; }

protected:
    /// A resize replaced the buffer; views of the old one are gone.
    virtual void bufferReplaced() {}
    /// Pixels from (x0, y0) to (x1, y1) of the image, both included, were
    /// changed by a subclass's own drawing.
    void changedByPlatform(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

private:
    void fillImage(Rgb color);
    void note(int y, int x0, int x1);
    void noteLine(int x1, int y1, int x2, int y2);
    void forgetDrawn();
    void eraseDrawn();
    /// Pixels from (x0, y0) to (x1, y1) of the image, both included, may have changed.
    void touched(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // The damage's tiles (RasterDeviceDamage.cpp).
    void damageErased();
    void damageImage();
    void tilesForgetting();
    /// The tiles of the rectangle of what changed since the last take.
    void tileDamageRect();
    void syncTiles();
    void foldNotes();
    void span(int y, int x0, int x1, std::uint32_t color, PenMode mode);
    template <bool NotXor>
    void fill(int y, int x0, int x1, std::uint32_t color);
    void capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color, PenMode mode);
    template <bool NotXor>
    void capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color);
    template <bool NotXor>
    void nearCapsule(int x1, int y1, int x2, int y2, int width, std::uint32_t color);
    template <bool NotXor>
    void bandRows(double ax, double ay, double bx, double by, int width, int first, int last, std::uint32_t color);
    template <bool NotXor>
    void bresenham(int x1, int y1, int x2, int y2, std::uint32_t color);

    /// The rows of a round dot of one diameter, as spans about its centre.
    struct DotShape {
        int diameter = 0;
        int top = 0;
        std::vector<std::pair<int, int>> rows;
    };

    /// How far a wide pen's end disc reaches to either side of its centre,
    /// row by row, in doubled coordinates: reach[ey + width] for |ey| < width.
    struct DiscReach {
        int width = 0;
        std::vector<int> reach;
    };

    struct Span {
        int y, x0, x1;
    };
    /// The spans noted since the last whole clear. A primitive writes its
    /// rows' notes straight in (room for them first, then where they end),
    /// so the loops that lay the rows down keep the end in a register.
    class SpanNotes {
    public:
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        const Span& operator[](std::size_t i) const { return m_data[i]; }
        const Span* begin() const { return m_data.get(); }
        const Span* end() const { return m_data.get() + m_size; }
        void clear() { m_size = 0; }
        void push_back(const Span& s) { *room(1) = s; ++m_size; }
        /// Room for `n` more spans, written from the pointer on and kept by done().
        Span* room(std::size_t n)
        {
            if (m_capacity - m_size < n)
                grow(n);
            return m_data.get() + m_size;
        }
        void done(const Span* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }

    private:
        void grow(std::size_t n);
        std::unique_ptr<Span[]> m_data;
        std::size_t m_size = 0, m_capacity = 0;
    };
    struct ThinLine {
        int x1, y1, x2, y2;
    };
    /// What the image holds beyond its clear colour since it was last cleared
    /// whole: rows of pixels, and 1-pixel lines, which are drawn again to erase them.
    struct Drawn {
        bool known = false;
        Rgb color = 0;
        std::int64_t budget = 0; // pixels that may still be noted
        Rect bounds;             // of where it was drawn, in the image

        SpanNotes spans;
        std::vector<ThinLine> lines;
    };

    /// The damage as tiles of the window, kept once someone asks for it.
    struct TileDamage {
        bool on = false;
        DamageTiles changed; // since the last take, but for the notes not folded in yet
        DamageTiles drawn;   // the notes folded in since the image was last cleared whole
        DamageTiles taken;
        DamageTiles fresh;   // the notes being folded in
        std::size_t spans = 0, lines = 0; // notes folded in so far
    };

    PixelBufferFactory m_factory;
    Drawn m_drawn;
    TileDamage m_tiles;
    bool m_eraseDrawnOnly = true;
    Rect m_damage; // in the image
    bool m_wholeWindowDamaged = true; // a new buffer: border and all
    std::shared_ptr<PixelBuffer> m_buffer;
    PixelView m_window;
    PixelView m_image;
    int m_border = 0;
    int m_nextBorder = 0;
    DotShape m_dot;
    DiscReach m_disc;
};

} // namespace trelvo
