#pragma once
#include "trelvo/figure/FigureTables.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>

namespace trelvo {

/// The redraw pipeline: clears the chart when asked, fits the canvas, draws
/// the reference frame, every point (recording where it landed) and every
/// segment between the recorded positions of its ends.
class Renderer {
public:
    Renderer(Surface& chart, const ViewSettings& settings, ViewGeometry& geometry, FigureTables& tables,
             const RedrawFlags& flags);

    void Show3D(Flag16 withoutTrails);
    void paintFigure3D();
    void draw3Dsystem();
    void drawAxes3D();
    void penTo3D(const Coord3D& p);
    void lineTo3D(const Coord3D& p);
    /// Draws point i at its projection and stores where it landed; throws on failure.
    void drawPoint3D(int i);
    /// Draws segment i between the stored positions of its ends; throws on failure.
    void drawLine3D(int i);

    /// The palette index in which penTo3D and lineTo3D draw.
    std::int32_t m_frameColor = 0;

private:
    Surface& m_chart;
    const ViewSettings& m_settings;
    ViewGeometry& m_geometry;
    FigureTables& m_tables;
    const RedrawFlags& m_flags;
};

} // namespace trelvo
