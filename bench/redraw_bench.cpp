// A full redraw (Show3D with 16 points, 16 segments and the whole frame)
// beside a memset of the image's bytes and a whole-image Cls, on the
// headless host and in the shown Qt widget; and the visible redraw there:
// the redraw and the repaint that puts it on the screen.
#include "BenchSupport.h"

#include "trelvo-qt/TrelvoWidget.h"

#include "trelvo-qt/ChartWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <memory>

using namespace trelvo;
using namespace trelvo::bench;

namespace {

void BM_Cls(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Surface& s = chart.c().PictWChart();
    for (auto _ : state)
        s.Cls();
}

void BM_FullShow3D(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    measureAgainstCls(state, chart.c().PictWChart(), [&] { chart.c().Show3D(kTrue); });
}

/// Show3D(False): the same picture drawn over the old one, no clear; what the drawing alone costs.
void BM_FullShow3D_OverThePicture(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    measureAgainstCls(state, chart.c().PictWChart(), [&] { chart.c().Show3D(kFalse); });
}

void BM_FullShow3D_AxisNames(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    chart.c().setShow3DaxesNames(kTrue);
    measureAgainstCls(state, chart.c().PictWChart(), [&] { chart.c().Show3D(kTrue); });
}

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

/// Show3D in the shown widget, then the event loop until the chart window has painted.
void BM_VisibleRedraw(benchmark::State& state)
{
    const auto widget = shownWidget(state);
    if (!widget)
        return;
    Trelvoctl& c = widget->control();
    PaintCounter counter(widget->chartWindow());
    measureAgainstCls(state, c.PictWChart(), [&] {
        const int before = counter.paints;
        c.Show3D(kTrue);
        while (counter.paints == before)
            QApplication::processEvents();
    }, [] { QApplication::processEvents(); });
}

} // namespace

BENCHMARK(BM_Cls)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_OverThePicture)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_AxisNames)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_Widget)->Apply(chartSizes);
BENCHMARK(BM_VisibleRedraw)->Apply(chartSizes);

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise (QT_QPA_PLATFORM=xcb under Xvfb for the X server's figures).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
