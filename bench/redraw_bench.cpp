// A full redraw (Show3D with 16 points, 16 segments and the whole frame)
// beside a bare Cls of the same surface, on the headless host and in the
// shown Qt widget, where every primitive also tells the window to repaint.
#include "BenchSupport.h"

#include "trelvo-qt/TrelvoWidget.h"

#include <QApplication>
#include <QTest>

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

void BM_FullShow3D_Widget(benchmark::State& state)
{
    TrelvoWidget widget;
    widget.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        state.SkipWithError("the widget was not shown");
        return;
    }
    Trelvoctl& c = widget.control();
    addFullFigure(c);
    QApplication::processEvents();
    // The window paints between redraws, as in a running program, outside the timing.
    measureAgainstCls(
        state, c.PictWChart(), [&] { c.Show3D(kTrue); }, [] { QApplication::processEvents(); });
}

} // namespace

BENCHMARK(BM_Cls)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_OverThePicture)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_AxisNames)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_Widget)->Apply(chartSizes);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
