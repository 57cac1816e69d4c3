#include "trelvo/interaction/PointOnSegment.h"

#include <algorithm>
#include <limits>

namespace trelvo {

namespace {

/// 32-bit arithmetic with the overflow the test treats as "off the line":
/// every step is exact in 64 bits and then checked against the 32-bit range.
class Int32Steps {
public:
    std::int64_t operator()(std::int64_t v)
    {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            m_overflow = true;
        return v;
    }
    bool overflowed() const { return m_overflow; }

private:
    bool m_overflow = false;
};

} // namespace

std::int16_t pointOnSegment(std::int32_t px, std::int32_t py, std::int32_t qx, std::int32_t qy, std::int32_t tx,
                            std::int32_t ty)
{
    Int32Steps s;
    const std::int64_t dx = s(std::int64_t{qx} - px);
    const std::int64_t dy = s(std::int64_t{qy} - py);
    const std::int64_t ex = s(std::int64_t{tx} - px);
    const std::int64_t ey = s(std::int64_t{ty} - py);
    // Differences beyond 32 bits could overflow even the 64-bit products.
    if (s.overflowed())
        return 0;
    const std::int64_t m = std::max(s(dx < 0 ? -dx : dx), s(dy < 0 ? -dy : dy));
    const std::int64_t a = s(dy * ex);
    const std::int64_t b = s(ey * dx);
    const std::int64_t d = s(a - b);
    const std::int64_t c = s(d < 0 ? -d : d);
    if (s.overflowed())
        return 0;

    if (c >= m)
        return 0;
    if ((qx < px && px < tx) || (qy < py && py < ty))
        return 1;
    if ((tx < px && px < qx) || (ty < py && py < qy))
        return 1;
    if ((px < qx && qx < tx) || (py < qy && qy < ty))
        return 3;
    if ((tx < qx && qx < px) || (ty < qy && qy < py))
        return 3;
    return 2;
}

} // namespace trelvo
