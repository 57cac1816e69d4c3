#pragma once
#include <cmath>

namespace trelvo::app {

/// A view angle as the viewer shows it, in (-180, 180]. The control keeps
/// angles as they were turned (-395 after enough drags); this is the same
/// direction.
inline double shownAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    double a = std::fmod(degrees, 360.0);
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    return a == 0 ? 0 : a; // no "-0"
}

} // namespace trelvo::app
