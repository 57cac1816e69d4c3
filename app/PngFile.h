#pragma once
#include "trelvo/platform/raster/PixelBuffer.h"

#include <string>

namespace trelvo::app {

/// The pixels as a PNG file: 8-bit palette when they hold at most 256
/// colours (a chart nearly always does), compressed by its runs of one
/// colour at a cost that follows the runs, not the pixels; else 24-bit RGB
/// through zlib's fastest level, finding runs only. No row filter either
/// way: a chart's long runs of one colour compress well as they are. Throws trelvo::Error (out of
/// memory) when the encoder cannot have its memory.
std::string encodePng(const PixelView& pixels);

} // namespace trelvo::app
