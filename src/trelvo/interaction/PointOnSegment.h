#pragma once
#include <cstdint>

namespace trelvo {

/// Where the pixel T = (tx, ty) lies with respect to the segment from
/// P = (px, py) to Q = (qx, qy), within a band about one pixel wide, on
/// 32-bit integers with no square root and no division:
/// 0 off the line, 1 on the line beyond P, 3 on the line beyond Q, 2 on the
/// segment (both ends included). A segment whose ends coincide has no line,
/// so it gives 0. An intermediate value outside the 32-bit range gives 0.
std::int16_t pointOnSegment(std::int32_t px, std::int32_t py, std::int32_t qx, std::int32_t qy, std::int32_t tx,
                            std::int32_t ty);

} // namespace trelvo
