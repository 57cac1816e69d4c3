#pragma once
#include "trelvo/control/ChartRecording.h"

#include <string>

namespace trelvo::web {

/// The recorded chart as an SVG document, one unit a device pixel: dots as
/// discs, lines with round ends, rectangles as outlines, text in the font
/// the chart's glyphs come from, the background picture as an image.
std::string svgOf(const ChartRecording& chart);

} // namespace trelvo::web
