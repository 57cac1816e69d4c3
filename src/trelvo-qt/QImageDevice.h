#pragma once
#include "trelvo/platform/RasterDevice.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <string>
#include <vector>

namespace trelvo {

/// The pixel device of the Qt platform: the core's raster device, whose
/// pixels it shows as QImages over the same memory (no copy), and text drawn
/// with QPainter in the device's font, once per text and colour; later prints
/// of the same text blend that rendering in.
class QImageDevice : public RasterDevice {
public:
    QImageDevice();

    void text(int x, int y, std::string_view text, Rgb color) override;

    /// The persistent image, inside the border. It shares the device's
    /// pixels, which later drawing changes: copy() it to keep a picture.
    const QImage& image() const { return m_image; }
    /// What the window shows: the image and its border, over the same pixels.
    const QImage& windowImage() const { return m_windowImage; }
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }

protected:
    void bufferReplaced() override;

private:
    /// A text as QPainter draws it in one colour, on a transparent ground.
    struct TextRun {
        std::string text;
        Rgb color = 0;
        QImage image;   // premultiplied ARGB, cut to the pixels the text covers
        QPoint offset;  // of the image's top-left from the text's top-left
    };
    TextRun renderText(std::string_view text, Rgb color) const;
    void blendRun(const TextRun& run, int x, int y);

    QImage m_image;
    QImage m_windowImage;
    QFont m_font;
    std::vector<TextRun> m_textRuns;
};

/// A view of pixels as a QImage over the same memory, which it keeps alive.
QImage wrapPixels(const std::shared_ptr<PixelBuffer>& buffer, const PixelView& view);

/// A Picture as a QImage (a copy) and back.
QImage toQImage(const Picture& picture);
Picture fromQImage(const QImage& image);

/// A device colour as a QColor and back.
QColor toQColor(Rgb rgb);
Rgb fromQColor(const QColor& color);

} // namespace trelvo
