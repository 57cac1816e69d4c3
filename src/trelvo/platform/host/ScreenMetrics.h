#pragma once
#include <cstdint>

namespace trelvo {

/// The screen's twips per pixel, rounded to the nearest integer (halves to
/// even); process-wide, set again by every control's Initialize.
extern std::int16_t g_twipsPerPixelX;
extern std::int16_t g_twipsPerPixelY;

} // namespace trelvo
