#pragma once
#include <atomic>
#include <cstdint>

namespace trelvo {

/// The screen's twips per pixel, rounded to the nearest integer (halves to
/// even); process-wide, set again by every control's Initialize, so atomic:
/// controls may live on threads of their own.
extern std::atomic<std::int16_t> g_twipsPerPixelX;
extern std::atomic<std::int16_t> g_twipsPerPixelY;

} // namespace trelvo
