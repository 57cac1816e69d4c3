// What the benchmark programs share: a chart holding the full figure, and a
// cost reported as a multiple of a bare Cls of the same surface, measured in
// the same run.
#pragma once
#include "trelvo-qt/QImageDevice.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/HeadlessHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace trelvo::bench {

/// 16 points on a ring that zigzags in z, 16 segments joining them in turn.
/// With InitProperties the frame is whole: XY plane, bounding box and axes.
inline void addFullFigure(Trelvoctl& c)
{
    for (int i = 0; i < 16; ++i) {
        const double a = i * 0.3926990817;
        c.AddPoint3D(8 * std::cos(a), 8 * std::sin(a), (i % 4) * 2.0 - 3, 3, 0x2040C0);
    }
    for (int i = 1; i <= 16; ++i)
        c.AddLine3DbyPoints(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i % 16 + 1), 2, 0x8000);
}

/// A shown control of w x h pixels on the headless host, painting into a QImage.
struct Chart {
    HeadlessHost host{[](SurfaceRole) { return std::make_unique<QImageDevice>(); }};
    std::unique_ptr<Trelvoctl> control;

    Chart(int w, int h)
    {
        host.setControlSize(w * host.twipsPerPixelX(), h * host.twipsPerPixelY());
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
        addFullFigure(*control);
        control->Show3D(kTrue);
    }
    Trelvoctl& c() { return *control; }
};

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

/// The mean cost of one Cls of `surface` over `n` calls.
inline double clsSeconds(Surface& surface, int n)
{
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i)
        surface.Cls();
    return secondsSince(start) / n;
}

/// Runs `work` under the benchmark and reports its cost (work_us) beside a
/// bare Cls of `surface` (Cls_us) and as their ratio (x_Cls). The two are
/// measured in alternating rounds and every figure is the median over the
/// rounds, so a slow spell of the machine touches both sides of a ratio
/// alike. `prepare`, when given, runs untimed before each `work`.
inline void measureAgainstCls(benchmark::State& state, Surface& surface, const std::function<void()>& work,
                              const std::function<void()>& prepare = {})
{
    // A round is at least 16 calls and 200 us of work, then 8 Cls calls.
    constexpr int kMinPerRound = 16, kClsPerRound = 8;
    constexpr double kMinRoundSeconds = 200e-6;
    std::vector<double> works, clss, ratios;
    double round = 0;
    int inRound = 0;
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        work();
        round += secondsSince(start);
        if (++inRound >= kMinPerRound && round >= kMinRoundSeconds) {
            state.PauseTiming();
            const double cls = clsSeconds(surface, kClsPerRound);
            works.push_back(round / inRound);
            clss.push_back(cls);
            ratios.push_back(round / inRound / cls);
            round = 0;
            inRound = 0;
            state.ResumeTiming();
        }
    }
    state.counters["Cls_us"] = median(clss) * 1e6;
    state.counters["work_us"] = median(works) * 1e6;
    state.counters["x_Cls"] = median(ratios);
}

/// The two chart sizes every figure is given at.
inline void chartSizes(benchmark::internal::Benchmark* b)
{
    b->Args({800, 600})->Args({1920, 1080});
}

} // namespace trelvo::bench
