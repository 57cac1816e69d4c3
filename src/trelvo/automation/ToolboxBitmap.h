#pragma once
#include "trelvo/platform/host/Picture.h"

#include <cstdint>
#include <vector>

namespace trelvo {

/// The resource number of the toolbox bitmap.
inline constexpr int kToolboxBitmapId = 30000;
inline constexpr int kToolboxBitmapWidth = 16;
inline constexpr int kToolboxBitmapHeight = 15;

/// The picture a form designer shows for the control in its toolbox: a
/// small wireframe box with red front, blue back and green depth edges on
/// light grey (192, 192, 192). It carries no palette.
Picture toolboxBitmap();

/// The toolbox bitmap as a 24-bit Windows bitmap file.
std::vector<std::uint8_t> toolboxBitmapFile();

} // namespace trelvo
