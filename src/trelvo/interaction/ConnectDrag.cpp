#include "trelvo/interaction/ConnectDrag.h"

#include "trelvo/interaction/HoverSelection.h"
#include "trelvo/platform/basics/Error.h"

namespace trelvo {

namespace {

constexpr Color32 kRubberBandMagenta = 0x00FF00FF;
constexpr std::int16_t kHoverMarkWidth = 3;
constexpr std::int16_t kConnectPenWidth = 1;

// The start runs under the press's rule: a failing step is skipped.
template <typename Step>
void skipOnError(Step step)
{
    try {
        step();
    } catch (const Error&) {
    }
}

} // namespace

bool ConnectDrag::pressStartsDrag(double x, double y)
{
    const std::int16_t marked = m_chart.marks().m_markedPoint;
    if (marked <= 0 || m_chart.drag().m_connecting != 0)
        return false;
    if (!m_chart.figure().hasPoint(marked))
        return false;
    return m_chart.measureBox().contains(m_chart.screen().at(marked), x, y);
}

void ConnectDrag::start(double x, double y)
{
    Surface& chart = m_chart.chart();
    ConnectDragState& drag = m_chart.drag();
    drag.m_connecting = kTrue;
    drag.m_connectFrom = m_chart.marks().m_markedPoint;
    drag.m_savedDrawMode = chart.DrawMode();
    chart.setDrawMode(kNotXorPen);
    chart.setDrawWidth(kHoverMarkWidth);
    // The hover mark was drawn at width 3 with the same pen: this takes it away.
    skipOnError([&] { HoverSelection(m_chart).unmarkPoint(0); });
    chart.setDrawWidth(kConnectPenWidth);
    drag.m_rubberEnd = {x, y};
    skipOnError([&] { drawRubberBand(); });
}

void ConnectDrag::move(double x, double y)
{
    HoverSelection hover(m_chart);
    const TwoPixelBox box = m_chart.measureBox();
    const ScreenPositions& screen = m_chart.screen();
    Marks& marks = m_chart.marks();
    ConnectDragState& drag = m_chart.drag();

    bool found = false;
    for (int i = 1; i <= screen.count(); ++i) {
        if (i == drag.m_connectFrom || !box.contains(screen.at(i), x, y))
            continue;
        found = true;
        if (i != marks.m_markedPoint) {
            if (marks.m_markedPoint > 0)
                dropTarget(box);
            hover.drawPointMark(i, box);
            marks.m_markedPoint = static_cast<std::int16_t>(i);
            marks.m_markedPointAt = screen.at(i);
        }
        break;
    }
    if (!found && marks.m_markedPoint > 0)
        dropTarget(box);

    drawRubberBand();
    drag.m_rubberEnd = {x, y};
    drawRubberBand();
}

void ConnectDrag::release(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    const Figure& figure = m_chart.figure();
    Marks& marks = m_chart.marks();
    ConnectDragState& drag = m_chart.drag();

    // An error of the release reaches the caller, but the drag ends on every path: a band
    // or mark that cannot be drawn (a pointer position that is no number)
    // would otherwise fail every later release too and hold the chart in the
    // drag and its pen for good.
    class EndOfDrag {
    public:
        explicit EndOfDrag(ChartInteraction& chart) : m_chart(chart) {}
        ~EndOfDrag()
        {
            Marks& marks = m_chart.marks();
            ConnectDragState& drag = m_chart.drag();
            if (marks.m_markedPoint > 0) {
                marks.m_markedPoint = 0;
                marks.m_markedPointAt = m_chart.screen().at(0); // as in dropTarget
            }
            drag.m_connecting = kFalse;
            drag.m_connectFrom = 0;
            // A mode read from the chart is a valid one: setting it back cannot fail.
            m_chart.chart().setDrawMode(drag.m_savedDrawMode);
        }

    private:
        ChartInteraction& m_chart;
    };
    {
        EndOfDrag end(m_chart);
        drawRubberBand();
        if (marks.m_markedPoint > 0) {
            const std::int16_t target = marks.m_markedPoint;
            if (figure.hasPoint(target)) {
                HoverSelection hover(m_chart);
                hover.drawPointMark(target, m_chart.measureBox());
            }
            // The host may have removed either end meanwhile: then there is nothing to join.
            if (figure.hasPoint(drag.m_connectFrom) && figure.hasPoint(target))
                m_chart.actions().AddLine3DbyPoints(drag.m_connectFrom, target, figure.lineWidth(),
                                                    m_chart.actions().LineColor());
        }
    }

    if (EventSink* events = m_chart.actions().events())
        events->MouseUp(Button, Shift, x, y);
}

void ConnectDrag::drawRubberBand()
{
    const ConnectDragState& drag = m_chart.drag();
    if (!m_chart.figure().hasPoint(drag.m_connectFrom))
        return;
    const ScreenPoint from = m_chart.screen().at(drag.m_connectFrom);
    m_chart.chart().Line(from.x, from.y, drag.m_rubberEnd.x, drag.m_rubberEnd.y, kRubberBandMagenta);
}

void ConnectDrag::dropTarget(const TwoPixelBox& box)
{
    Marks& marks = m_chart.marks();
    if (m_chart.figure().hasPoint(marks.m_markedPoint))
        HoverSelection(m_chart).drawPointMark(marks.m_markedPoint, box);
    marks.m_markedPoint = 0;
    // Slot 0 of m_screen, parked at Initialize, not the edge unmarkPoint measures now: both are off the chart.
    marks.m_markedPointAt = m_chart.screen().at(0);
}

} // namespace trelvo
