#pragma once
#include "trelvo/figure/Figure.h"
#include "trelvo/figure/FigureEraser.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/view/ScreenPositions.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>

namespace trelvo {

namespace whitebox {
class TrelvoctlInternals;
}

/// The redraw pipeline: clears the chart when asked, fits the canvas, draws
/// the reference frame, every point (recording where it landed in
/// `m_screen`) and every segment between the recorded positions of its ends.
/// The frame is drawn as the rotation flags of the moment want it.
///
/// As the figure's eraser it paints a removed element over in the chart's
/// background colour.
class Renderer : public FigureEraser {
public:
    Renderer(Surface& chart, const ViewSettings& settings, ViewGeometry& geometry, const Figure& figure);

    void Show3D(Flag16 withoutTrails, const RedrawFlags& flags);
    void paintFigure3D(const RedrawFlags& flags);
    void draw3Dsystem(const RedrawFlags& flags);
    void drawAxes3D(const RedrawFlags& flags);
    void penTo3D(const Coord3D& p);
    void lineTo3D(const Coord3D& p);
    /// Draws point i at its projection and stores where it landed; throws on failure.
    void drawPoint3D(int i);
    /// Draws segment i between the stored positions of its ends; throws on failure.
    void drawLine3D(int i);

    /// Where the points were last drawn.
    const ScreenPositions& screen() const { return m_screen; }
    /// Slot 0 of `m_screen`: where marks that are nowhere rest.
    void park(const ScreenPoint& parked) { m_screen.park(parked); }
    /// `m_screen` follows the figure's point slots (the figure's slot notices).
    void pointStored(int slot) { m_screen.pointStored(slot); }
    void pointCopied(int from, int to) { m_screen.pointCopied(from, to); }

    // FigureEraser.
    Color32 backgroundColor() const override { return m_chart.BackColor(); }
    /// Draws the element again in the colour it now has; one that cannot be
    /// drawn (a width below 1) shows nothing to paint over, which is no failure.
    void paintOver(FigureTable table, int slot) override;

    /// The palette index in which penTo3D and lineTo3D draw.
    std::int32_t m_frameColor = 0;

private:
    friend class whitebox::TrelvoctlInternals;

    Surface& m_chart;
    const ViewSettings& m_settings;
    ViewGeometry& m_geometry;
    const Figure& m_figure;
    ScreenPositions m_screen;
};

} // namespace trelvo
