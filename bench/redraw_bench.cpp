// Redraw costs beside a bare Cls of the same surface, measured in the same run.
#include "trelvo-qt/QImageDevice.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/HeadlessHost.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

using namespace trelvo;

namespace {

struct Chart {
    HeadlessHost host{[](SurfaceRole) { return std::make_unique<QImageDevice>(); }};
    std::unique_ptr<Trelvoctl> control;

    Chart(int w, int h)
    {
        host.setControlSize(w * 15.0, h * 15.0);
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
        for (int i = 0; i < 16; ++i) {
            const double a = i * 0.3926990817;
            control->AddPoint3D(8 * std::cos(a), 8 * std::sin(a), (i % 4) * 2.0 - 3, 3, 0x2040C0);
        }
        for (int i = 1; i <= 16; ++i)
            control->AddLine3DbyPoints(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i % 16 + 1), 2, 0x8000);
    }
};

double secondsPer(int n, const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

/// Runs the work under the benchmark and reports its cost as a multiple of a Cls of the same surface.
void measureAgainstCls(benchmark::State& state, Chart& chart, const std::function<void()>& work)
{
    Surface& s = chart.control->PictWChart();
    const double cls = secondsPer(300, [&] { s.Cls(); });
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    state.counters["Cls_us"] = cls * 1e6;
    state.counters["x_Cls"] = n ? (total / n) / cls : 0;
}

void BM_Cls(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Surface& s = chart.control->PictWChart();
    for (auto _ : state)
        s.Cls();
}

void BM_FullShow3D(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    measureAgainstCls(state, chart, [&] { chart.control->Show3D(kTrue); });
}

} // namespace

BENCHMARK(BM_Cls)->Args({800, 600})->Args({1920, 1080});
BENCHMARK(BM_FullShow3D)->Args({800, 600})->Args({1920, 1080});

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
