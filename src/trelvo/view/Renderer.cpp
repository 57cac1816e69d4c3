/*
 * Turns the figure and the view geometry into drawing calls on the chart. A redraw fits the scale
 * first, because what follows is drawn in its units, then draws the frame, the points and the
 * segments. Points must precede segments: drawing a point records its position in m_screen, and a
 * segment reads only those records. Errors are caught per element, so one that fails does not stop
 * the rest.
 */
#include "trelvo/view/Renderer.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

namespace {

/// Puts the frame colour back on scope exit.
class FrameColorGuard {
public:
    // Holds a reference to the colour, so the variable must outlive the guard.
    explicit FrameColorGuard(std::int32_t& color) : m_color(color), m_saved(color) {}
    ~FrameColorGuard() { m_color = m_saved; }
    FrameColorGuard(const FrameColorGuard&) = delete;
    FrameColorGuard& operator=(const FrameColorGuard&) = delete;

private:
    std::int32_t& m_color;
    std::int32_t m_saved;
};

constexpr int kPlaneColor = 5;
constexpr int kBoxColor = 7;

} // namespace

// Chart, settings, geometry and figure are held by reference and must outlive the renderer.
Renderer::Renderer(Surface& chart, const ViewSettings& settings, ViewGeometry& geometry, const Figure& figure)
    : m_chart(chart), m_settings(settings), m_geometry(geometry), m_figure(figure), m_screen(figure)
{
}

void Renderer::Show3D(Flag16 withoutTrails, const RedrawFlags& flags)
{
    if (withoutTrails != 0)
        m_chart.Cls();
    paintFigure3D(flags);
}

void Renderer::paintFigure3D(const RedrawFlags& flags)
{
    try {
        m_geometry.canvasFit(m_chart, m_settings);
    } catch (const Error&) {
        // Without a valid scale nothing is drawn; a clear done by Show3D stays done.
        return;
    }
    try {
        draw3Dsystem(flags);
    } catch (const Error&) {
    }
    for (int i = 1; i <= m_figure.pointCount(); ++i) {
        try {
            drawPoint3D(i);
        } catch (const Error&) {
        }
    }
    for (int i = 1; i <= m_figure.lineCount(); ++i) {
        try {
            drawLine3D(i);
        } catch (const Error&) {
        }
    }
}

void Renderer::draw3Dsystem(const RedrawFlags& flags)
{
    FrameColorGuard colorGuard(m_frameColor);
    PenGuard pen(m_chart, PenGuard::Mode | PenGuard::Style);
    m_chart.setDrawStyle(0);
    // Drawing the same line a second time with the not-xor pen brings back the pixels under it, so
    // a moving frame can be taken away without a full repaint.
    if (flags.m_buttonHeld != 0)
        m_chart.setDrawMode(kNotXorPen);
    if (m_settings.m_show3DplaneXY != 0) {
        m_frameColor = kPlaneColor;
        const auto& c = m_geometry.m_planeXY;
        penTo3D(c[1]);
        lineTo3D(c[2]);
        lineTo3D(c[3]);
        lineTo3D(c[4]);
        lineTo3D(c[1]);
    }
    if (m_settings.m_show3Dboundaries != 0) {
        m_frameColor = kBoxColor;
        const auto& b = m_geometry.m_box;
        penTo3D(b[1]);
        lineTo3D(b[2]);
        lineTo3D(b[3]);
        lineTo3D(b[4]);
        lineTo3D(b[1]);
        penTo3D(b[5]);
        lineTo3D(b[6]);
        lineTo3D(b[7]);
        lineTo3D(b[8]);
        lineTo3D(b[5]);
        // Joins each lower corner to the one above it. This relies on setRanges numbering them i
        // and i + 4.
        for (int i = 1; i <= 4; ++i) {
            penTo3D(b[i]);
            lineTo3D(b[i + 4]);
        }
    }
    drawAxes3D(flags);
}

void Renderer::drawAxes3D(const RedrawFlags& flags)
{
    // Needs exactly kTrue, whereas the plane and the box accept any nonzero switch.
    if (m_settings.m_show3Daxes != kTrue)
        return;
    FrameColorGuard colorGuard(m_frameColor);
    struct Axis {
        int color;
        const Coord3D* end;
        const char* name;
    };
    const Axis axes[3] = {
        {9, &m_geometry.m_axisEndX, " x"},
        {10, &m_geometry.m_axisEndY, " y"},
        {12, &m_geometry.m_axisEndZ, " z"},
    };
    for (const Axis& axis : axes) {
        m_frameColor = axis.color;
        penTo3D(m_geometry.m_axisOrigin);
        lineTo3D(*axis.end);
        // The test is bitwise: with m_rotating 0 the mask is all ones and any nonzero setting
        // prints the name; with -1 the mask is 0 and none is printed.
        if ((m_settings.m_show3DaxesNames & ~flags.m_rotating) != 0)
            m_chart.Print(axis.name);
    }
}

void Renderer::penTo3D(const Coord3D& p)
{
    try {
        // Both start at 0 because a failed projection may leave either unwritten.
        double x = 0, y = 0;
        m_geometry.project3D(p, x, y, m_settings.m_isPerspective, m_settings.m_distanceP);
        m_chart.PSet(x, y, Surface::QBColor(m_frameColor));
    } catch (const Error&) {
    }
}

// Continues from where the previous penTo3D or lineTo3D left the pen, so the order of calls shapes
// the outline.
void Renderer::lineTo3D(const Coord3D& p)
{
    try {
        double x = 0, y = 0;
        m_geometry.project3D(p, x, y, m_settings.m_isPerspective, m_settings.m_distanceP);
        m_chart.LineTo(x, y, Surface::QBColor(m_frameColor));
    } catch (const Error&) {
    }
}

void Renderer::drawPoint3D(int i)
{
    PenGuard pen(m_chart, PenGuard::Width);
    const Point3D& point = m_figure.point(i);
    const Coord3D& c = m_geometry.m_centre;
    // Moves the point into centred coordinates: with an x range of 0 to 10 the offset is -5, and x
    // = 7 becomes 2.
    const Coord3D q{checkedValue(point.x + c.x, "drawPoint3D"), checkedValue(point.y + c.y, "drawPoint3D"),
                    checkedValue(point.z + c.z, "drawPoint3D")};
    double x = 0, y = 0;
    m_geometry.project3D(q, x, y, m_settings.m_isPerspective, m_settings.m_distanceP);
    m_chart.setDrawWidth(point.width);
    m_chart.PSet(x, y, point.color);
    // Reached only if nothing above threw. Otherwise the slot keeps its earlier position, and
    // segments ending here are still drawn to that one.
    m_screen.set(i, {x, y});
}

void Renderer::drawLine3D(int i)
{
    PenGuard pen(m_chart, PenGuard::Width);
    const Segment3D& segment = m_figure.line(i);
    m_chart.setDrawWidth(segment.width);
    // An end outside the table throws before anything is drawn; an end of 0 is within it and takes
    // the parked position.
    const ScreenPoint a = m_screen.at(segment.p1);
    const ScreenPoint b = m_screen.at(segment.p2);
    m_chart.Line(a.x, a.y, b.x, b.y, segment.color);
}

// A segment is covered exactly only while the recorded positions of its ends are those it was
// drawn with.
void Renderer::paintOver(FigureTable table, int slot)
{
    try {
        if (table == FigureTable::Points)
            drawPoint3D(slot);
        else
            drawLine3D(slot);
    } catch (const Error&) {
    }
}

} // namespace trelvo
