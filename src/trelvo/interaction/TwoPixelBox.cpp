/*
 * Turns two screen pixels into canvas units and tests whether a position is nearer than that.
 */
#include "trelvo/interaction/TwoPixelBox.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/host/Surface.h"

#include <cmath>

namespace trelvo {

TwoPixelBox TwoPixelBox::measure(const Surface& chart, double twipsPerPixelX, double twipsPerPixelY)
{
    const char* what = "Two-pixel box";
    TwoPixelBox box;
    box.tolX = checkedDivide(checkedValue(2 * chart.ScaleWidth() * twipsPerPixelX, what), chart.Width(), what);
    // ScaleHeight is negative when canvas y grows upwards, so the factor -2 makes tolY positive:
    // -2 * -10 * 15 / 6000 = 0.05.
    box.tolY = checkedDivide(checkedValue(-2 * chart.ScaleHeight() * twipsPerPixelY, what), chart.Height(), what);
    return box;
}

bool TwoPixelBox::contains(const ScreenPoint& p, double x, double y) const
{
    return std::fabs(x - p.x) < tolX && std::fabs(y - p.y) < tolY;
}

} // namespace trelvo
