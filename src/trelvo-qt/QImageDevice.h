#pragma once
#include "trelvo/platform/raster/RasterDevice.h"

#include <QColor>
#include <QImage>
#include <memory>

namespace trelvo {

/// The pixel device of the Qt platform: the core's raster device, whose
/// pixels it shows as QImages over the same memory (no copy).
class QImageDevice : public RasterDevice {
public:
    /// The persistent image, inside the border. It shares the device's
    /// pixels, which later drawing changes: copy() it to keep a picture.
    const QImage& image() const { return m_image; }
    /// What the window shows: the image and its border, over the same pixels.
    const QImage& windowImage() const { return m_windowImage; }

    /// Dots, lines and rectangles of the copy pen antialiased; the not-xor
    /// pen (marks, rubber band, rotation preview) stays exact, so what it
    /// draws over the smooth picture comes away exactly. Off by default.
    void setSmoothLines(bool on)
    {
        m_smooth = on;
        // Smoothed edges are not the rasteriser's to put back: each clear fills the whole image.
        setEraseDrawnOnly(!on);
    }
    bool smoothLines() const { return m_smooth; }

    void dot(int x, int y, int diameter, Rgb color, PenMode mode) override;
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;

protected:
    void bufferReplaced() override;

private:
    template <typename F>
    void paintSmooth(F&& paint);
    void changedSmoothly(int x1, int y1, int x2, int y2, int width);

    QImage m_image;
    QImage m_windowImage;
    bool m_smooth = false;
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
