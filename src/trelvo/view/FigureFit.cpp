/*
 * Scans the points once for the lowest and highest value on each axis, then widens all three axes
 * by one common margin.
 */
#include "trelvo/view/FigureFit.h"

#include <algorithm>
#include <cmath>

namespace trelvo {

std::optional<Ranges> rangesToFit(const Figure& figure)
{
    if (figure.pointCount() == 0)
        return std::nullopt;
    double lo[3], hi[3];
    for (int i = 1; i <= figure.pointCount(); ++i) {
        const Point3D& p = figure.point(i);
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            // Point 1 seeds both bounds, so neither is read before it is set.
            lo[k] = i == 1 ? v[k] : std::min(lo[k], v[k]);
            hi[k] = i == 1 ? v[k] : std::max(hi[k], v[k]);
        }
    }
    double extent = 0;
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, hi[k] - lo[k]);
    // Extents 10, 4 and 0 give margin 1; a lone point at x = 50 gives 5.
    const double margin = extent > 0 ? extent / 10 : std::max(1.0, std::fabs(lo[0]) / 10);
    return Ranges{lo[0] - margin, hi[0] + margin, lo[1] - margin, hi[1] + margin, lo[2] - margin, hi[2] + margin};
}

} // namespace trelvo
