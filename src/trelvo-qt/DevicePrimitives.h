#pragma once
#include "trelvo/platform/basics/Types.h"

#include <string_view>

class QPainter;

namespace trelvo {

/// The pixel device's primitives painted with a QPainter whose unit is one
/// device pixel, on the geometry the core's rasteriser uses (pixel centres at
/// +0.5; a pen band of `width` pixels about its line): the same figures as
/// smooth vectors, for vector files, printing and the smooth-lines chart.

/// A round dot `diameter` pixels across on the pixel (x, y).
void paintDeviceDot(QPainter& painter, int x, int y, int diameter, Rgb color);
/// A line with round ends, `width` pixels wide, between two pixels.
void paintDeviceLine(QPainter& painter, int x1, int y1, int x2, int y2, int width, Rgb color);
/// The outline of the rectangle with corners on the pixels (x1, y1) and (x2, y2).
void paintDeviceRectangle(QPainter& painter, int x1, int y1, int x2, int y2, int width, Rgb color);
/// Text in the font of the library's glyph atlas, its top-left corner at (x, y).
void paintDeviceText(QPainter& painter, int x, int y, std::string_view text, Rgb color);

} // namespace trelvo
