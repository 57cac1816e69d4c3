#pragma once
#include "trelvo/platform/PixelDevice.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <string>
#include <utility>
#include <vector>

namespace trelvo {

/// The pixel device of the Qt platform: a persistent QImage. Dots, lines and
/// rectangles are rasterised straight into its pixels, aliased, each pixel at
/// most once per primitive, so the not-xor pen (each pixel becomes
/// NOT (pixel XOR colour)) restores the picture when a figure is drawn twice.
/// Text is drawn with QPainter in the device's font, once per text and
/// colour; later prints of the same text blend that rendering in.
class QImageDevice : public PixelDevice {
public:
    QImageDevice();

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    void resize(int width, int height, Rgb fill) override;
    void clear(Rgb color, const Picture* background) override;
    void dot(int x, int y, int diameter, Rgb color, PenMode mode) override;
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void text(int x, int y, std::string_view text, Rgb color) override;
    Picture snapshot() const override;

    const QImage& image() const { return m_image; }
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }

private:
    void span(int y, int x0, int x1, std::uint32_t color, PenMode mode);
    void capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color, PenMode mode);
    template <bool NotXor>
    void capsule(double ax, double ay, double bx, double by, int width, std::uint32_t color);
    template <bool NotXor>
    void bandRows(double ax, double ay, double bx, double by, int width, int first, int last, std::uint32_t color);
    template <bool NotXor>
    void fill(int y, int x0, int x1, std::uint32_t color);
    template <bool NotXor>
    void bresenham(int x1, int y1, int x2, int y2, std::uint32_t color);

    /// A text as QPainter draws it in one colour, on a transparent ground.
    struct TextRun {
        std::string text;
        Rgb color = 0;
        QImage image;   // premultiplied ARGB, cut to the pixels the text covers
        QPoint offset;  // of the image's top-left from the text's top-left
    };
    TextRun renderText(std::string_view text, Rgb color) const;
    void blend(const TextRun& run, int x, int y);

    /// The rows of a round dot of one diameter, as spans about its centre.
    struct DotShape {
        int diameter = 0;
        int top = 0;
        std::vector<std::pair<int, int>> rows;
    };

    QImage m_image;
    QFont m_font;
    std::vector<TextRun> m_textRuns;
    DotShape m_dot;
    std::uint32_t* m_bits = nullptr;
    int m_stride = 0; // in pixels
};

/// A Picture as a QImage (a copy) and back.
QImage toQImage(const Picture& picture);
Picture fromQImage(const QImage& image);

} // namespace trelvo
