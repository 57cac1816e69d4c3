#include "trelvo-qt/DevicePrimitives.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/platform/raster/GlyphAtlas.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace trelvo {

namespace {

// The rasteriser's pen lies across whole pixels: a band from -((width - 1) / 2)
// to width / 2 about the pixel, whose centre is that far from the pixel's edge.
double penCentre(int width)
{
    return (-((width - 1) / 2) + width / 2 + 1) / 2.0;
}

} // namespace

void paintDeviceDot(QPainter& painter, int x, int y, int diameter, Rgb color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(color));
    if (diameter <= 1) {
        painter.drawRect(QRectF(x, y, 1, 1));
        return;
    }
    // An even dot is centred half a pixel on, as the rasteriser centres it.
    const double centre = diameter % 2 == 0 ? 1.0 : 0.5;
    painter.drawEllipse(QPointF(x + centre, y + centre), diameter / 2.0, diameter / 2.0);
}

void paintDeviceLine(QPainter& painter, int x1, int y1, int x2, int y2, int width, Rgb color)
{
    painter.setPen(QPen(toQColor(color), std::max(width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (x1 == x2 && y1 == y2)
        painter.drawPoint(QPointF(x1 + 0.5, y1 + 0.5));
    else
        painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

void paintDeviceRectangle(QPainter& painter, int x1, int y1, int x2, int y2, int width, Rgb color)
{
    const int w = std::max(width, 1);
    painter.setPen(QPen(toQColor(color), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double m = penCentre(w);
    painter.drawRect(QRectF(std::min(x1, x2) + m, std::min(y1, y2) + m, std::abs(x2 - x1), std::abs(y2 - y1)));
}

void paintDeviceText(QPainter& painter, int x, int y, std::string_view text, Rgb color)
{
    const GlyphAtlas& atlas = glyphAtlas();
    QFont font(QString::fromLatin1(atlas.family));
    font.setPixelSize(atlas.pixelSize);
    painter.setFont(font);
    painter.setPen(toQColor(color));
    painter.drawText(QPointF(x, y + atlas.ascent),
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace trelvo
