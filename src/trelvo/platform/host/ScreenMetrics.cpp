/*
 * Holds the process-wide twips-per-pixel values, 0 until first set.
 */
#include "trelvo/platform/host/ScreenMetrics.h"

namespace trelvo {

std::atomic<std::int16_t> g_twipsPerPixelX{0};
std::atomic<std::int16_t> g_twipsPerPixelY{0};

} // namespace trelvo
