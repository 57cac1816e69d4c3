#pragma once
#include "trelvo/platform/raster/PixelBuffer.h"

#include <string>

namespace trelvo::app {

/// The pixels as a PNG file: 8-bit palette when they hold at most 256
/// colours (a chart nearly always does), else 24-bit RGB; compressed fast
/// (zlib level 1 finding runs only, no row filter), since a chart's long
/// runs of one colour compress well anyway. Throws trelvo::Error (out of
/// memory) when the encoder cannot have its memory.
std::string encodePng(const PixelView& pixels);

} // namespace trelvo::app
