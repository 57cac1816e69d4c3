// The redraw in the shown Qt widget: Show3D there (its paints between the
// redraws, untimed), and the visible redraw: the redraw and the repaint that
// puts it on the screen, also with the view turning, as a drag turns it;
// under them the repaint of one tile, and of a turning redraw's tiles with
// nothing drawn again. Offscreen unless QT_QPA_PLATFORM says
// otherwise (xcb under Xvfb for the X server's figures).
#include "BenchSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace trelvo;
using namespace trelvo::bench;

namespace {

/// A shown widget of the benchmark's size holding the full figure; null
/// (and the benchmark skipped) when it could not be shown.
std::unique_ptr<TrelvoWidget> shownWidget(benchmark::State& state)
{
    auto widget = std::make_unique<TrelvoWidget>();
    widget->resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get())) {
        state.SkipWithError("the widget was not shown");
        return nullptr;
    }
    addFullFigure(widget->control());
    QApplication::processEvents();
    return widget;
}

void BM_FullShow3D_Widget(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    Trelvoctl& c = widget->control();
    // The window paints between redraws, as in a running program, outside the timing.
    measureAgainstCls(
        state, c.PictWChart(), [&] { c.Show3D(kTrue); }, [] { QApplication::processEvents(); });
}

/// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

/// Runs `change`, then the event loop until the window has painted.
void untilPainted(PaintCounter& counter, const std::function<void()>& change)
{
    const int before = counter.paints;
    change();
    while (counter.paints == before)
        QApplication::processEvents();
}

/// The chart window asked to repaint one 16x16 tile, and the event loop
/// until it has: what Qt's repaint costs however little changed, a floor
/// under every visible redraw (x_tile).
OwnFloor oneTile(QWidget& window, PaintCounter& counter)
{
    return {"tile", [&window, &counter] { untilPainted(counter, [&] { window.update(QRect(16, 16, 16, 16)); }); }};
}

/// Show3D in the shown widget, then the event loop until the chart window has painted.
void BM_VisibleRedraw(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    Trelvoctl& c = widget->control();
    PaintCounter counter(widget->chartWindow());
    measureAgainstCls(
        state, c.PictWChart(), [&] { untilPainted(counter, [&] { c.Show3D(kTrue); }); },
        [] { QApplication::processEvents(); }, oneTile(widget->chartWindow(), counter));
}

/// The same with the view turning 3.6 degrees a call, as a drag turns it.
void BM_VisibleRedraw_Turning(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    Trelvoctl& c = widget->control();
    PaintCounter counter(widget->chartWindow());
    Turn turn(c);
    measureAgainstCls(
        state, c.PictWChart(), [&] { untilPainted(counter, [&] { turn.next(c); }); },
        [] { QApplication::processEvents(); }, oneTile(widget->chartWindow(), counter));
}

/// The tiles each step of a turn damages, as regions of the chart window: a
/// chart of the benchmark's size on the headless host turned as
/// BM_VisibleRedraw_Turning turns it.
std::vector<QRegion> turningDamage(int width, int height)
{
    Chart chart(width, height);
    Trelvoctl& c = chart.c();
    auto& device = static_cast<RasterDevice&>(c.PictWChart().device());
    device.takeDamageTiles(); // the new image's whole window
    Turn turn(c);
    std::vector<QRegion> regions;
    std::vector<PixelRect> rects;
    for (int k = 0; k < Turn::kSteps; ++k) {
        turn.next(c);
        device.takeDamageTiles().rects(rects);
        QRegion region;
        for (const PixelRect& r : rects)
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        regions.push_back(region);
    }
    return regions;
}

/// A turning redraw's tiles repainted with nothing drawn again: what Qt and
/// the window system take to show them, the least a visible turning redraw
/// costs on the platform whatever the drawing costs.
void BM_RepaintTurningDamage(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    const std::vector<QRegion> regions =
        turningDamage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PaintCounter counter(widget->chartWindow());
    std::size_t at = 0;
    double area = 0;
    for (const QRegion& r : regions)
        for (const QRect& rect : r)
            area += static_cast<double>(rect.width()) * rect.height();
    measureAgainstCls(
        state, widget->control().PictWChart(),
        [&] {
            untilPainted(counter, [&] { widget->chartWindow().update(regions[at]); });
            at = (at + 1) % regions.size();
        },
        [] { QApplication::processEvents(); }, oneTile(widget->chartWindow(), counter));
    state.counters["tiled_share"] = area / regions.size() / (state.range(0) * state.range(1));
}

/// One tile's repaint alone, as the visible redraws' floor is timed.
void BM_RepaintOneTile(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    PaintCounter counter(widget->chartWindow());
    const OwnFloor tile = oneTile(widget->chartWindow(), counter);
    measureAgainstCls(state, widget->control().PictWChart(), tile.run, [] { QApplication::processEvents(); });
}

} // namespace

BENCHMARK(BM_FullShow3D_Widget)->Apply(chartSizes);
BENCHMARK(BM_VisibleRedraw)->Apply(chartSizes);
BENCHMARK(BM_VisibleRedraw_Turning)->Apply(chartSizes);
BENCHMARK(BM_RepaintOneTile)->Apply(chartSizes);
BENCHMARK(BM_RepaintTurningDamage)->Apply(chartSizes);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
