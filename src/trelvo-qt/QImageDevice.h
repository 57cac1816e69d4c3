#pragma once
#include "trelvo/platform/RasterDevice.h"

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

protected:
    void bufferReplaced() override;

private:
    QImage m_image;
    QImage m_windowImage;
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
