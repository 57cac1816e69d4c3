// Show3D in the WebAssembly build against a memset of the image's bytes in
// the same module, in paired rounds: the cube (8 points, 12 segments) with
// the whole frame, the view turning 3.6 degrees a call, on the core's raster
// device. The page calls showVsMemset(width, height, rounds).
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace trelvo;
using emscripten::val;

namespace {

volatile unsigned sink = 0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

val showVsMemset(int width, int height, int rounds)
{
    HeadlessHost host([](SurfaceRole) { return std::make_unique<RasterDevice>(); });
    host.setControlSize(width * host.twipsPerPixelX(), height * host.twipsPerPixelY());
    Trelvoctl chart(host);
    chart.InitProperties();
    chart.setBorderStyle(0);
    chart.Show();
    chart.Resize();
    const double c[8][3] = {{-5, -5, -5}, {5, -5, -5}, {5, 5, -5}, {-5, 5, -5},
                            {-5, -5, 5},  {5, -5, 5},  {5, 5, 5},  {-5, 5, 5}};
    for (const auto& p : c)
        chart.AddPoint3D(p[0], p[1], p[2], 3, 0x0000FF);
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (const auto& e : edges)
        chart.AddLine3DbyPoints(static_cast<std::int16_t>(e[0]), static_cast<std::int16_t>(e[1]), 1, 0x000000);

    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    void* memory = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    double angle = chart.angle1();
    std::vector<double> shows, memsets, ratios;
    for (int r = 0; r < rounds; ++r) {
        // A round: at least 16 redraws and 5 ms of them, then at least 8
        // memsets and 5 ms of them (the page's clock ticks in 0.1 ms).
        int n = 0;
        const double t0 = emscripten_get_now();
        double t1 = t0;
        while (n < 16 || t1 - t0 < 5) {
            angle += 3.6;
            chart.setAngle1(angle);
            chart.Show3D(kTrue);
            ++n;
            t1 = emscripten_get_now();
        }
        const double show = (t1 - t0) / n;
        int m = 0;
        const double m0 = emscripten_get_now();
        double m1 = m0;
        while (m < 8 || m1 - m0 < 5) {
            std::memset(memory, 0x40 + (m & 1), bytes);
            sink = sink + static_cast<volatile unsigned char*>(memory)[(m * 4099) % bytes]; // the stores stay
            ++m;
            m1 = emscripten_get_now();
        }
        const double memset = (m1 - m0) / m;
        shows.push_back(show * 1000);
        memsets.push_back(memset * 1000);
        ratios.push_back(show / memset);
    }
    std::free(memory);
    val out = val::object();
    out.set("show_us", median(shows));
    out.set("memset_us", median(memsets));
    out.set("x_memset", median(ratios));
    out.set("rounds", rounds);
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(trelvo_web_bench)
{
    emscripten::function("showVsMemset", &showVsMemset);
}
