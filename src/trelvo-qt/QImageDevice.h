#pragma once
#include "trelvo/platform/PixelDevice.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

namespace trelvo {

/// The pixel device of the Qt platform: a persistent QImage painted with one
/// long-lived QPainter, aliased, with the not-xor pen as
/// RasterOp_NotSourceXorDestination.
class QImageDevice : public PixelDevice {
public:
    QImageDevice();
    ~QImageDevice() override;

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    void resize(int width, int height, Rgb fill) override;
    void clear(Rgb color, const Picture* background) override;
    void dot(int x, int y, int diameter, Rgb color, PenMode mode) override;
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) override;
    void text(int x, int y, std::string_view text, Rgb color) override;
    Picture snapshot() const override;

    /// The image as it stands; painting is flushed first.
    const QImage& image() const;
    void setFont(const QFont& font);

private:
    QPainter& painter();
    void setPen(int width, Rgb color, PenMode mode);
    void end() const;

    QImage m_image;
    QFont m_font;
    mutable std::unique_ptr<QPainter> m_painter;
    // What the painter is set to, so unchanged pens cost nothing.
    int m_penWidth = -1;
    Rgb m_penColor = 0;
    PenMode m_penMode = PenMode::Copy;
    bool m_penValid = false;
};

/// A Picture as a QImage (a copy) and back.
QImage toQImage(const Picture& picture);
Picture fromQImage(const QImage& image);

} // namespace trelvo
