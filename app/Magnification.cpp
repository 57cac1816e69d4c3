#include "Magnification.h"

#include "trelvo/control/Trelvoctl.h"

#include <algorithm>
#include <cmath>

namespace trelvo::app {

namespace {

/// The canvas extents of the fit at a zoom: the width a takes the zoom once,
/// the height c takes it again on top of a.
struct Extents {
    double dxy, dz, aspect; ///< the XY diagonal, the Z range, the chart's width over its height
    bool proportional;

    double width(double zoom) const { return zoom * dxy; }
    double height(double zoom) const
    {
        const double a = width(zoom);
        return zoom * std::sqrt(dz * dz + a * a);
    }
    /// The canvas height of the proportional fit, which sets its scale on both axes.
    double shownHeight(double zoom) const { return std::max(height(zoom), width(zoom) / aspect); }
};

Extents extentsOf(const Trelvoctl& c)
{
    const Surface& chart = c.PictWChart();
    return {std::hypot(c.Xmax() - c.Xmin(), c.Ymax() - c.Ymin()), c.Zmax() - c.Zmin(),
            chart.Height() > 0 ? chart.Width() / chart.Height() : 0, c.drawXYZproportional2Ranges() == kTrue};
}

double ratio(double atOne, double now)
{
    const double r = atOne / now;
    return std::isfinite(r) && r > 0 ? r : 0;
}

} // namespace

bool Magnification::uniform() const
{
    return std::fabs(across - up) <= 1e-12 * std::max(across, up);
}

Magnification magnificationOf(const Trelvoctl& control)
{
    const Extents e = extentsOf(control);
    const double zoom = control.zoom();
    if (e.proportional) {
        const double m = e.aspect > 0 ? ratio(e.shownHeight(1), e.shownHeight(zoom)) : 0;
        return {m, m};
    }
    return {ratio(e.width(1), e.width(zoom)), ratio(e.height(1), e.height(zoom))};
}

double zoomForMagnification(const Trelvoctl& control, double factor)
{
    const Extents e = extentsOf(control);
    if (!(factor > 0) || !(e.dxy > 0) || !(e.aspect > 0) || !std::isfinite(e.dz))
        return 0;
    // The shown height is the larger of two extents that grow with the zoom:
    // the zoom wanted is the smaller of the two that give the height wanted.
    const double wanted = e.shownHeight(1) / factor;
    const double byWidth = wanted * e.aspect / e.dxy;
    // z^2 (dz^2 + z^2 dxy^2) = wanted^2, a quadratic in z^2, in the form that loses no digits.
    const double dz2 = e.dz * e.dz;
    const double byHeight =
        std::sqrt(2 * wanted * wanted / (dz2 + std::sqrt(dz2 * dz2 + 4 * e.dxy * e.dxy * wanted * wanted)));
    const double zoom = std::min(byWidth, byHeight);
    return std::isfinite(zoom) && zoom > 0 ? zoom : 0;
}

} // namespace trelvo::app
