// What the benchmark programs share: a chart holding the full figure, and a
// cost reported as a multiple of two floors measured in the same rounds: a
// memset of the chart image's bytes and a Cls that fills the whole image.
// The core's alone: the programs that need no widget build without Qt.
#pragma once
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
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

/// A shown control of w x h pixels on the headless host, painting with the
/// core's raster device (which the Qt widget's device is, under its QImage).
/// `devices` gives the host's pixel devices (raster devices unless told).
struct Chart {
    HeadlessHost host;
    std::unique_ptr<Trelvoctl> control;

    Chart(int w, int h, HeadlessHost::DeviceFactory devices = {})
        : host(devices ? std::move(devices)
                       : [](SurfaceRole) -> std::unique_ptr<PixelDevice> { return std::make_unique<RasterDevice>(); })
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

/// A turn of the view in steps of 3.6 degrees, a hundred to the whole turn:
/// the redraw a user's drag makes, each picture another than the last.
struct Turn {
    static constexpr int kSteps = 100;
    static constexpr double kStep = 3.6;
    double first;
    int step = 0;
    explicit Turn(Trelvoctl& c) : first(c.angle1()) {}
    /// Turns the view on by one step and draws it.
    void next(Trelvoctl& c)
    {
        step = (step + 1) % kSteps;
        c.setAngle1(first + step * kStep);
        c.Show3D(kTrue);
    }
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

/// A memset of as many bytes as the surface's image, in memory of its own,
/// 64-byte aligned as the image is.
class MemsetFloor {
public:
    explicit MemsetFloor(const Surface& surface)
        : m_bytes(static_cast<std::size_t>(surface.device().width()) * surface.device().height() * 4),
          m_memory(static_cast<unsigned char*>(::operator new(std::max<std::size_t>(m_bytes, 1), std::align_val_t{64})))
    {
    }
    ~MemsetFloor() { ::operator delete(m_memory, std::align_val_t{64}); }
    MemsetFloor(const MemsetFloor&) = delete;
    MemsetFloor& operator=(const MemsetFloor&) = delete;

    /// The mean cost of one memset over `n` calls.
    double seconds(int n)
    {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            std::memset(m_memory, 0x40 + (i & 1), m_bytes);
            benchmark::ClobberMemory();
        }
        return secondsSince(start) / n;
    }

private:
    std::size_t m_bytes;
    unsigned char* m_memory;
};

/// The mean cost of one Cls of `surface` over `n` calls, each filling the
/// whole image (as a clear did before it learned to put back only what was
/// drawn). The surface is left cleared, ready to erase only what comes next.
inline double clsSeconds(Surface& surface, int n)
{
    auto* raster = dynamic_cast<RasterDevice*>(&surface.device());
    if (raster)
        raster->setEraseDrawnOnly(false);
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i)
        surface.Cls();
    const double seconds = secondsSince(start) / n;
    if (raster) {
        raster->setEraseDrawnOnly(true);
        surface.Cls();
    }
    return seconds;
}

/// A floor of a benchmark's own, timed in the same rounds as its work and
/// reported as NAME_us and x_NAME.
struct OwnFloor {
    const char* name = nullptr;
    std::function<void()> run;
};

/// Runs `work` under the benchmark and reports its cost (work_us) beside a
/// memset of the image's bytes (memset_us) and a whole-image Cls of
/// `surface` (Cls_us), and as ratios to them (x_memset, x_Cls), and beside
/// `own` when it is given. They are measured in alternating rounds and
/// every figure is the median over the rounds, so a slow spell of the
/// machine touches both sides of a ratio alike. `prepare`, when given, runs
/// untimed before each `work`, and before each call of the own floor.
inline void measureAgainstCls(benchmark::State& state, Surface& surface, const std::function<void()>& work,
                              const std::function<void()>& prepare = {}, const OwnFloor& own = {})
{
    // A round is at least 16 calls and 200 us of work, then 8 Cls and 8 memset calls.
    constexpr int kMinPerRound = 16, kFloorPerRound = 8;
    constexpr double kMinRoundSeconds = 200e-6;
    MemsetFloor memsetFloor(surface);
    std::vector<double> works, clss, memsets, clsRatios, memsetRatios, owns, ownRatios;
    // The own floor: as many calls as the work's in a round, at least 8.
    auto ownSeconds = [&](int n) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            if (prepare)
                prepare();
            const auto start = Clock::now();
            own.run();
            total += secondsSince(start);
        }
        return total / n;
    };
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
            const double cls = clsSeconds(surface, kFloorPerRound);
            const double set = memsetFloor.seconds(kFloorPerRound);
            const double each = round / inRound;
            works.push_back(each);
            clss.push_back(cls);
            memsets.push_back(set);
            clsRatios.push_back(each / cls);
            memsetRatios.push_back(each / set);
            if (own.run) {
                const double floor = ownSeconds(std::max(kFloorPerRound, inRound));
                owns.push_back(floor);
                ownRatios.push_back(each / floor);
            }
            round = 0;
            inRound = 0;
            state.ResumeTiming();
        }
    }
    state.counters["Cls_us"] = median(clss) * 1e6;
    state.counters["memset_us"] = median(memsets) * 1e6;
    state.counters["work_us"] = median(works) * 1e6;
    state.counters["x_Cls"] = median(clsRatios);
    state.counters["x_memset"] = median(memsetRatios);
    if (own.run) {
        state.counters[std::string(own.name) + "_us"] = median(owns) * 1e6;
        state.counters[std::string("x_") + own.name] = median(ownRatios);
    }
}

/// The two chart sizes every figure is given at.
inline void chartSizes(benchmark::internal::Benchmark* b)
{
    b->Args({800, 600})->Args({1920, 1080});
}

} // namespace trelvo::bench
