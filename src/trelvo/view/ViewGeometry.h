#pragma once
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/basics/Types.h"
#include "trelvo/view/ViewSettings.h"

#include <array>

namespace trelvo {

class Surface;

/// A user scale: the top-left and the bottom-right corner in canvas units.
struct CanvasScale {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

/// The view coefficients, the pan and zoom, the centring offset and the
/// reference-frame points, with the operations that compute them.
class ViewGeometry {
public:
    /// Recomputes the eight coefficients from the angles (degrees) and keeps distanceO.
    void setProjection3D(double distanceO, double angle1, double angle2);
    /// Projects a centred point. False when the projection fails; x is written
    /// before y is computed, and an output not yet written keeps its value.
    Flag16 project3D(const Coord3D& p, double& x, double& y, Flag16 isPerspective, double distanceP) const;
    /// Rebuilds the centring offset and the frame points from the ranges.
    /// Fails with an overflow error, changing nothing, when a sum is not
    /// finite (a range that is infinite or NaN, or two huge ones).
    void setRanges(const ViewSettings& s);
    /// Adds (x, y) canvas units to the pan offsets; true when they changed.
    /// An overflow fails (`what` names the operation), x before y.
    bool pan(double x, double y, const char* what);
    /// Fits the surface's user scale to the ranges and the zoom; throws when it cannot.
    void canvasFit(Surface& surface, const ViewSettings& s) const;
    /// The scale canvasFit would give the surface now, leaving it as it is.
    CanvasScale fittedScale(const Surface& surface, const ViewSettings& s) const;

    double m_e11 = 0, m_e12 = 0, m_e21 = 0, m_e22 = 0, m_e23 = 0, m_e31 = 0, m_e32 = 0, m_e33 = 0;
    double m_viewDistance = 0;
    double m_panX = 0, m_panY = 0;
    double m_zoom = 0;
    Coord3D m_centre;
    Coord3D m_axisOrigin, m_axisEndX, m_axisEndY, m_axisEndZ;
    std::array<Coord3D, 5> m_planeXY{}; ///< corners 1 to 4
    std::array<Coord3D, 9> m_box{};     ///< corners 1 to 8
};

} // namespace trelvo
