#pragma once
#include "trelvo/platform/host/Picture.h"

#include <windows.h>

namespace trelvo::win {

/// The header of a 32-bit top-down bitmap of that size, as the chart's
/// pixels and pictures keep them (one 0xFFRRGGBB word a pixel).
BITMAPINFO topDownBitmapInfo(int width, int height);

/// Draws the picture into `dc`, stretched to the rectangle (in the context's
/// logical units); false when GDI refuses.
bool stretchPicture(HDC dc, const Picture& picture, int left, int top, int width, int height);

} // namespace trelvo::win
