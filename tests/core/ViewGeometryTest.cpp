/*
 * Checks the path from a 3D point to the plane of the chart: projection, centring of the ranges
 * and the scale given to the surface. Most tests start from one view, a cube from -10 to 10 seen
 * at distance 120 under the angles -35 and 65, and compare it with values worked out by hand. The
 * rest cover input that cannot be projected or fitted. The last test goes through the whole
 * control to see that a failed fit leaves the chart cleared.
 */
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RecordingDevice.h"
#include "trelvo/view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trelvo;

namespace {

ViewSettings defaultRanges()
{
    ViewSettings s;
    s.m_Xmin = s.m_Ymin = s.m_Zmin = -10;
    s.m_Xmax = s.m_Ymax = s.m_Zmax = 10;
    s.m_drawXYZproportional2Ranges = kTrue;
    return s;
}

ViewGeometry defaultView()
{
    ViewGeometry g;
    g.setProjection3D(120, -35, 65);
    g.m_zoom = 1;
    g.setRanges(defaultRanges());
    return g;
}

} // namespace

TEST(Projection, WorkedValuesParallelAndPerspective)
{
    // For the point (10, 0, 0), x is 10 * sin 35 = 5.7358 and y is -10 * cos 35 * cos 65 =
    // -3.4619. In perspective both are multiplied by 100 and divided by the depth 112.576, which
    // gives 5.0950 and -3.0752.
    const ViewGeometry g = defaultView();
    struct Case {
        Coord3D p;
        Flag16 perspective;
        double x, y;
    } cases[] = {
        {{10, 0, 0}, kFalse, 5.7358, -3.4619},
        {{0, 10, 0}, kFalse, 8.1915, 2.4240},
        {{0, 0, 10}, kFalse, 0, 9.0631},
        {{10, 0, 0}, kTrue, 5.0950, -3.0752},
        {{0, 0, 0}, kTrue, 0, 0},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        EXPECT_EQ(g.project3D(c.p, x, y, c.perspective, 100), kTrue);
        EXPECT_NEAR(x, c.x, 1e-4) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(y, c.y, 1e-4) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    // The depth of the x-axis end in perspective.
    const double d = 10 * g.m_e31 + g.m_viewDistance;
    EXPECT_NEAR(d, 112.5760, 1e-4);
}

TEST(Projection, DepthZeroFailsAndLeavesOutputsAsPassed)
{
    ViewGeometry g = defaultView();
    // The eye sits at the distance along the line of sight: a point there has depth 0.
    const Coord3D eye{-120 * g.m_e31, -120 * g.m_e32, -120 * g.m_e33};
    // Values no projection here would leave by chance, so an output written before the failure is
    // noticed.
    double x = 7, y = 8;
    EXPECT_EQ(g.project3D(eye, x, y, kTrue, 100), kFalse);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    // Parallel projection has no depth division.
    EXPECT_EQ(g.project3D(eye, x, y, kFalse, 100), kTrue);
}

TEST(Projection, OverflowFailsAndInfiniteInputFails)
{
    ViewGeometry g = defaultView();
    double x = 1, y = 2;
    // Each coordinate is finite, but the rotated x is about 1.39 * 1.7e308, beyond the largest
    // double. The result is what has to be checked, not just the input.
    EXPECT_EQ(g.project3D({1.7e308, 1.7e308, 0}, x, y, kFalse, 100), kFalse);
    EXPECT_EQ(g.project3D({std::numeric_limits<double>::quiet_NaN(), 0, 0}, x, y, kFalse, 100), kFalse);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST(Projection, DistancesDoNotMoveParallelProjection)
{
    ViewGeometry g = defaultView();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g.project3D({3, 4, 5}, x1, y1, kFalse, 100);
    g.m_viewDistance = 7;
    g.project3D({3, 4, 5}, x2, y2, kFalse, 3);
    // Compared exactly, not within a tolerance: neither the view distance nor the last argument
    // may enter the parallel formula.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
}

TEST(Projection, SideViewAxes)
{
    ViewGeometry g;
    g.setProjection3D(120, 0, 90);
    double x = 0, y = 0;
    g.project3D({0, 1, 0}, x, y, kFalse, 100);
    // The cosine of 90 degrees is not exactly 0 in floating point, hence the tiny tolerance.
    EXPECT_NEAR(x, 1, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    g.project3D({0, 0, 1}, x, y, kFalse, 100);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
    // The depth falls as x grows: the eye is on the +x side.
    EXPECT_LT(g.m_e31, 0);
}

TEST(Ranges, OffsetRangesPutThePlaneOnTheBottomFace)
{
    ViewSettings s;
    s.m_Xmin = s.m_Ymin = s.m_Zmin = 0;
    s.m_Xmax = s.m_Ymax = s.m_Zmax = 10;
    ViewGeometry g;
    g.setRanges(s);
    // The centre is stored negated, as the shift that brings the middle of 0 to 10 onto the
    // origin. The box then runs from -5 to 5.
    EXPECT_EQ(g.m_centre, (Coord3D{-5, -5, -5}));
    // Corners are numbered from 1, not 0.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(g.m_planeXY[i], g.m_box[i]);
    EXPECT_EQ(g.m_axisOrigin, g.m_box[2]);
    EXPECT_EQ(g.m_box[5].z, 5);
}

class CanvasFit : public ::testing::Test {
protected:
    // Replaces the surface made before, so a reference from an earlier call must not be used
    // again.
    Surface& chart(double widthTwips, double heightTwips)
    {
        m_surface = std::make_unique<Surface>(m_host, SurfaceRole::Chart);
        m_surface->Move(0, 0, widthTwips, heightTwips);
        return *m_surface;
    }
    HeadlessHost m_host;
    std::unique_ptr<Surface> m_surface;
};

TEST_F(CanvasFit, WorkedTable)
{
    // The half diagonals are sqrt(200) = 14.1421 in XY and sqrt(300) = 17.3205 in space. A plain
    // fit uses them as they are. A proportional fit widens one side by the shape of the chart:
    // 6000 by 3000 gives 17.3205 * 2 = 34.6410 across, 3000 by 6000 gives 14.1421 * 2 = 28.2843
    // upwards. In the zoom 2 row the top is 2 * sqrt(28.2843^2 + 10^2) = 60, so it more than
    // doubles.
    struct Case {
        Flag16 proportional;
        double w, h, zoom;
        double left, top;
    } cases[] = {
        {kFalse, 3000, 1500, 1, -14.1421, 17.3205},
        {kTrue, 3000, 3000, 1, -17.3205, 17.3205},
        {kTrue, 6000, 3000, 1, -34.6410, 17.3205},
        {kTrue, 3000, 6000, 1, -14.1421, 28.2843},
        {kFalse, 3000, 3000, 2, -28.2843, 60.0},
        {1, 6000, 3000, 1, -14.1421, 17.3205}, // only -1 is proportional
    };
    for (const Case& c : cases) {
        ViewGeometry g = defaultView();
        g.m_zoom = c.zoom;
        ViewSettings s = defaultRanges();
        s.m_drawXYZproportional2Ranges = c.proportional;
        Surface& surface = chart(c.w, c.h);
        g.canvasFit(surface, s);
        EXPECT_NEAR(surface.ScaleLeft(), c.left, 1e-4);
        EXPECT_NEAR(surface.ScaleTop(), c.top, 1e-4);
        // The far edges mirror the near ones, so the origin stays in the middle; the height is
        // negative because y grows upwards.
        EXPECT_NEAR(surface.ScaleLeft() + surface.ScaleWidth(), -c.left, 1e-4);
        EXPECT_NEAR(surface.ScaleTop() + surface.ScaleHeight(), -c.top, 1e-4);
    }
}

TEST_F(CanvasFit, FailsOnEmptyExtentsZeroZoomAndZeroHeight)
{
    Surface& surface = chart(3000, 3000);
    struct Case {
        const char* what;
        double zoom;
        bool flatXY;
        Flag16 proportional;
        double height;
    } cases[] = {
        {"flat XY, plain", 1, true, kFalse, 3000},
        {"flat XY, proportional", 1, true, kTrue, 3000},
        {"zoom 0", 0, false, kTrue, 3000},
        {"zero height, proportional", 1, false, kTrue, 0},
    };
    for (const Case& c : cases) {
        // View and settings are built anew for each case, so only the surface carries over.
        ViewGeometry g = defaultView();
        g.m_zoom = c.zoom;
        ViewSettings s = defaultRanges();
        if (c.flatXY) {
            // Both extents must vanish for the XY diagonal to be 0.
            s.m_Xmax = s.m_Xmin;
            s.m_Ymax = s.m_Ymin;
        }
        s.m_drawXYZproportional2Ranges = c.proportional;
        surface.Move(0, 0, 3000, c.height);
        EXPECT_THROW(g.canvasFit(surface, s), Error) << c.what;
    }
}

TEST(CanvasFitInControl, FailedFitDrawsNothing)
{
    HeadlessHost host;
    Trelvoctl c(host);
    c.InitProperties();
    c.Show();
    c.AddPoint3D(1, 1, 1, 3, 0);
    auto& rec = static_cast<RecordingDevice&>(c.PictWChart().device());
    c.setXmax(-10);
    c.setYmax(-10); // both XY extents are now 0: the redraw clears and stops
    ASSERT_FALSE(rec.calls.empty());
    // A last call of Clear means nothing was drawn after it, although there is a point to draw. An
    // Error leaving either setter would also fail the test.
    EXPECT_EQ(rec.calls.back().op, RecordingDevice::Op::Clear);
}
