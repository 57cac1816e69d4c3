#pragma once
#include "trelvo/platform/raster/RecordingDevice.h"

#include <QImage>
#include <QString>
#include <string>
#include <vector>

class QPainter;

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::app {

/// One full redraw of a chart as the primitives the control draws on its
/// pixel device (in device pixels of the inner image), and what lies round
/// them: the window's size, its single-line border, the background picture.
struct ChartDrawing {
    int width = 0, height = 0; ///< of the window, border included
    int border = 0;
    QImage background;
    std::vector<RecordingDevice::Call> calls;
};

/// The drawing a recording device holds (the calls since it was last
/// emptied), in a window with a border of that width.
ChartDrawing drawingOf(const RecordingDevice& device, int border);

/// Draws `control`'s chart again, as it stands, into a recording device of
/// the same size: the same properties, figure, zoom and pan on a control of
/// its own, so the chart itself is not touched.
ChartDrawing recordChart(Trelvoctl& control);

/// Replays the drawing on a painter whose unit is one device pixel, as
/// vectors: dots as discs, lines with round ends, rectangles as outlines,
/// text in the font the chart's text comes from.
void paintDrawing(QPainter& painter, const ChartDrawing& drawing);

/// Whether the name asks for a vector file: "svg", "pdf", or empty.
QByteArray vectorFormatFor(const QString& fileName);

/// The drawing as the bytes of an SVG or PDF file (`format` "svg" or "pdf"),
/// one unit a pixel. Throws trelvo::Error naming the file `name`.
QByteArray encodeVectorFile(const ChartDrawing& drawing, const QByteArray& format, const std::string& name);

/// Writes the drawing as SVG or PDF by the extension, one unit a pixel,
/// through the atomic save. Throws trelvo::Error naming the file.
void saveVectorFile(const ChartDrawing& drawing, const QString& fileName);

} // namespace trelvo::app
