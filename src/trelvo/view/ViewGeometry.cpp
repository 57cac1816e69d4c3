/*
 * Computes where a 3D point lands on the canvas. setRanges supplies the offset that centres the
 * data and the frame's corners, setProjection3D the view coefficients, and project3D combines the
 * coefficients with the pan for a point already centred. The zoom plays no part in projecting: it
 * acts only through the canvas scale, which canvasFit applies and fittedScale merely reports, both
 * from the same arithmetic.
 */
#include "trelvo/view/ViewGeometry.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/host/Surface.h"

#include <cmath>

namespace trelvo {

bool ViewGeometry::pan(double x, double y, const char* what)
{
    const double panX = m_panX, panY = m_panY;
    m_panX = checkedValue(m_panX + x, what);
    m_panY = checkedValue(m_panY + y, what);
    // Compares the stored results, so a shift too small to alter either offset counts as no
    // change.
    return m_panX != panX || m_panY != panY;
}

void ViewGeometry::setProjection3D(double distanceO, double angle1, double angle2)
{
    // atan(1) is a quarter of pi, so k is pi / 180, degrees to radians.
    const double k = std::atan(1.0) / 45;
    const double a1 = angle1 * k;
    const double a2 = angle2 * k;
    // With angles 0 and 90 a point (x, y, z) lands at about (y, z) with depth distanceO - x, a
    // view along the x axis. There is no coefficient for z in the horizontal sum, so height never
    // moves a point sideways.
    m_e11 = -std::sin(a1);
    m_e12 = std::cos(a1);
    m_e21 = -std::cos(a1) * std::cos(a2);
    m_e22 = -std::sin(a1) * std::cos(a2);
    m_e23 = std::sin(a2);
    m_e31 = -std::cos(a1) * std::sin(a2);
    m_e32 = -std::sin(a1) * std::sin(a2);
    m_e33 = -std::cos(a2);
    m_viewDistance = distanceO;
}

Flag16 ViewGeometry::project3D(const Coord3D& p, double& x, double& y, Flag16 isPerspective, double distanceP) const
{
    auto ok = [](double v) { return std::isfinite(v); };
    const double xs = p.x * m_e11 + p.y * m_e12;
    const double ys = p.x * m_e21 + p.y * m_e22 + p.z * m_e23;
    const double d = p.x * m_e31 + p.y * m_e32 + p.z * m_e33 + m_viewDistance;
    // A depth that is not finite fails the parallel view too, although that view does not use it.
    if (!ok(xs) || !ok(ys) || !ok(d))
        return kFalse;
    if (isPerspective == kFalse) {
        const double nx = xs + m_panX;
        if (!ok(nx))
            return kFalse;
        x = nx;
        const double ny = ys + m_panY;
        if (!ok(ny))
            return kFalse;
        y = ny;
        return kTrue;
    }
    if (d == 0)
        return kFalse;
    const double sx = xs * distanceP;
    if (!ok(sx) || !ok(sx / d) || !ok(sx / d + m_panX))
        return kFalse;
    // Perspective scales by distanceP / d: xs = 6 with distanceP = 2 and d = 4 lands at 3, plus
    // the pan.
    x = sx / d + m_panX;
    const double sy = ys * distanceP;
    if (!ok(sy) || !ok(sy / d) || !ok(sy / d + m_panY))
        return kFalse;
    y = sy / d + m_panY;
    return kTrue;
}

void ViewGeometry::setRanges(const ViewSettings& s)
{
    // Everything is computed and checked before anything is stored, so a
    // failure keeps the frame built from the earlier ranges.
    const char* what = "setRanges3D";
    auto sum = [what](double a, double b) { return checkedValue(a + b, what); };
    // The offset is minus the middle of the range: 2 to 10 gives -6, and the centred range becomes
    // -4 to 4.
    const double cx = -sum(s.m_Xmax, s.m_Xmin) / 2;
    const double cy = -sum(s.m_Ymax, s.m_Ymin) / 2;
    const double cz = -sum(s.m_Zmax, s.m_Zmin) / 2;
    const double xMin = sum(s.m_Xmin, cx), xMax = sum(s.m_Xmax, cx);
    const double yMin = sum(s.m_Ymin, cy), yMax = sum(s.m_Ymax, cy);
    const double zMin = sum(s.m_Zmin, cz), zMax = sum(s.m_Zmax, cz);
    m_centre = {cx, cy, cz};
    // The data's own origin (0, 0, 0) shifted by the offset is the offset itself. It can lie
    // outside the box, as -6 does for the range 2 to 10.
    m_axisOrigin = {cx, cy, cz};
    m_axisEndX = {xMax, cy, cz};
    m_axisEndY = {cx, yMax, cz};
    m_axisEndZ = {cx, cy, zMax};
    m_planeXY[1] = {xMax, yMin, cz};
    m_planeXY[2] = {xMin, yMin, cz};
    m_planeXY[3] = {xMin, yMax, cz};
    m_planeXY[4] = {xMax, yMax, cz};
    // The box repeats the plane's corner order at the lowest and highest z, so corners i and i + 4
    // differ only in height.
    for (int i = 1; i <= 4; ++i) {
        m_box[i] = {m_planeXY[i].x, m_planeXY[i].y, zMin};
        m_box[i + 4] = {m_planeXY[i].x, m_planeXY[i].y, zMax};
    }
}

namespace {

// The canvas fit's arithmetic, handing the scale's corners to `apply`.
template <typename Apply>
void fitScale(const Surface& surface, const ViewSettings& s, double zoom, Apply&& apply)
{
    const char* what = "Canvas fit";
    const double dx = checkedValue(s.m_Xmax - s.m_Xmin, what);
    const double dy = checkedValue(s.m_Ymax - s.m_Ymin, what);
    const double dz = checkedValue(s.m_Zmax - s.m_Zmin, what);
    // The diagonals allow for any rotation: ranges of 3, 4 and 12 at zoom 1 give a = 5 and c = 13.
    const double a = checkedValue(zoom * std::sqrt(checkedValue(dx * dx + dy * dy, what)), what);
    const double c = checkedValue(zoom * std::sqrt(checkedValue(dz * dz + a * a, what)), what);
    if (s.m_drawXYZproportional2Ranges == kTrue) {
        const double r = checkedDivide(a, c, what);
        const double g = checkedDivide(surface.Width(), surface.Height(), what);
        const double h = checkedDivide(r, g, what);
        // Widens one side until the scale has the surface's proportions. With a = 5 and c = 13, a
        // 200 by 100 surface gets a scale 26 wide and 13 high; a 100 by 400 one gets 5 wide and 20
        // high.
        if (r < g) {
            const double half = checkedDivide(a / 2, h, what);
            apply(-half, c / 2, half, -c / 2);
        } else {
            const double half = checkedValue((c / 2) * h, what);
            apply(-a / 2, half, a / 2, -half);
        }
    } else {
        // Fills the surface with a by c, so horizontal and vertical units may differ in size. The
        // top edge is positive, which makes y grow upwards.
        apply(-a / 2, c / 2, a / 2, -c / 2);
    }
}

} // namespace

void ViewGeometry::canvasFit(Surface& surface, const ViewSettings& s) const
{
    fitScale(surface, s, m_zoom, [&](double x1, double y1, double x2, double y2) { surface.Scale(x1, y1, x2, y2); });
}

CanvasScale ViewGeometry::fittedScale(const Surface& surface, const ViewSettings& s) const
{
    CanvasScale scale;
    fitScale(surface, s, m_zoom, [&](double x1, double y1, double x2, double y2) { scale = {x1, y1, x2, y2}; });
    return scale;
}

} // namespace trelvo
