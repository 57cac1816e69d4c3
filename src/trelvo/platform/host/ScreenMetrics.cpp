#include "trelvo/platform/host/ScreenMetrics.h"

namespace trelvo {

std::int16_t g_twipsPerPixelX = 0;
std::int16_t g_twipsPerPixelY = 0;

} // namespace trelvo
