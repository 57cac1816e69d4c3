// A full redraw (Show3D with 16 points, 16 segments and the whole frame)
// beside a memset of the image's bytes and a whole-image Cls, on the
// headless host, also with the view turning, as a drag turns it. Floors
// under it: the redraw's pixel stores alone (in drawing order, and from one
// turned picture to the next in address order) and the control's work
// alone. The same redraw in the shown Qt widget is widget_redraw_bench's.
#include "BenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <memory>
#include <string_view>
#include <vector>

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

/// One dot or line of a redraw, as the control hands it to its device.
struct Primitive {
    bool line;
    int x1, y1, x2, y2, width;
};

/// A raster device that draws as usual, or also keeps the dots and lines it
/// is given, or draws nothing at all (so what is left is the control's work).
class ProbeDevice : public RasterDevice {
public:
    enum class Mode { Draw, Keep, DrawNothing };
    Mode mode = Mode::Draw;
    std::vector<Primitive> kept;
    bool keptAll = true; // false once a rectangle or text came while keeping

    void dot(int x, int y, int diameter, Rgb color, PenMode pen) override
    {
        if (mode == Mode::Keep)
            kept.push_back({false, x, y, x, y, diameter});
        if (mode != Mode::DrawNothing)
            RasterDevice::dot(x, y, diameter, color, pen);
    }
    void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode pen) override
    {
        if (mode == Mode::Keep)
            kept.push_back({true, x1, y1, x2, y2, width});
        if (mode != Mode::DrawNothing)
            RasterDevice::line(x1, y1, x2, y2, width, color, pen);
    }
    void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode pen) override
    {
        keptAll = keptAll && mode != Mode::Keep;
        if (mode != Mode::DrawNothing)
            RasterDevice::rectangle(x1, y1, x2, y2, width, color, pen);
    }
    void text(int x, int y, std::string_view text, Rgb color) override
    {
        keptAll = keptAll && mode != Mode::Keep;
        if (mode != Mode::DrawNothing)
            RasterDevice::text(x, y, text, color);
    }
};

/// The benchmark's chart on probe devices.
struct ProbeChart {
    ProbeDevice* device = nullptr; // the chart's
    Chart chart;

    ProbeChart(int w, int h)
        : chart(w, h, [this](SurfaceRole role) -> std::unique_ptr<PixelDevice> {
              auto d = std::make_unique<ProbeDevice>();
              if (role == SurfaceRole::Chart)
                  device = d.get();
              return d;
          })
    {
    }
};

/// The pixels the primitives store, as offsets into an image of w x h pixels
/// whose rows lie `stride` apart: primitive after primitive, each one's rows
/// in the order its line walks them.
std::vector<std::ptrdiff_t> storedPixels(const std::vector<Primitive>& primitives, int w, int h,
                                         std::ptrdiff_t stride)
{
    constexpr Rgb kPaper = 0xFFFFFF;
    RasterDevice scratch;
    scratch.resize(w, h, kPaper);
    const PixelView& v = scratch.pixels();
    std::vector<std::ptrdiff_t> offsets, mine;
    for (const Primitive& p : primitives) {
        scratch.clear(kPaper, nullptr);
        if (p.line)
            scratch.line(p.x1, p.y1, p.x2, p.y2, p.width, 0, PenMode::Copy);
        else
            scratch.dot(p.x1, p.y1, p.width, 0, PenMode::Copy);
        const int reach = p.width + 1;
        const int x0 = std::max(std::min(p.x1, p.x2) - reach, 0), x1 = std::min(std::max(p.x1, p.x2) + reach, w - 1);
        const int y0 = std::max(std::min(p.y1, p.y2) - reach, 0), y1 = std::min(std::max(p.y1, p.y2) + reach, h - 1);
        mine.clear();
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if ((v.row(y)[x] & 0xFFFFFFu) != kPaper)
                    mine.push_back(y * stride + x);
        if (p.line && p.y2 < p.y1)
            std::reverse(mine.begin(), mine.end());
        offsets.insert(offsets.end(), mine.begin(), mine.end());
    }
    return offsets;
}

/// The stores of one full redraw and nothing else: the pixels the clear puts
/// back and those the drawing stores, replayed as plain stores into the
/// chart's own image, with no rasterising and no control. No redraw that
/// erases what it drew and draws it again can cost less.
void BM_FullShow3D_StoresAlone(benchmark::State& state)
{
    ProbeChart probe(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ProbeDevice& device = *probe.device;
    device.mode = ProbeDevice::Mode::Keep;
    probe.chart.c().Show3D(kTrue);
    device.mode = ProbeDevice::Mode::Draw;
    if (!device.keptAll) {
        state.SkipWithError("the figure draws rectangles or text, which are not replayed");
        return;
    }
    const PixelView& image = device.pixels();
    const std::vector<std::ptrdiff_t> offsets = storedPixels(device.kept, image.width, image.height, image.stride);
    std::uint32_t* const bits = image.bits;
    measureAgainstCls(state, probe.chart.c().PictWChart(), [&] {
        for (const std::ptrdiff_t o : offsets)
            bits[o] = 0xFFFFFFFFu;
        benchmark::ClobberMemory();
        for (const std::ptrdiff_t o : offsets)
            bits[o] = 0xFF2040C0u;
        benchmark::ClobberMemory();
    });
    state.counters["pixels"] = static_cast<double>(offsets.size());
}

/// Show3D(True) on a device that draws nothing: the control's own work
/// (projection, clipping, pens, the calls) with no pixel stored.
void BM_FullShow3D_ControlAlone(benchmark::State& state)
{
    ProbeChart probe(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    probe.device->mode = ProbeDevice::Mode::DrawNothing;
    Trelvoctl& c = probe.chart.c();
    measureAgainstCls(state, c.PictWChart(), [&] { c.Show3D(kTrue); });
}

/// The floor under a turning redraw: from each picture of the turn to the
/// next, the pixels of the last picture put back to the ground and those
/// of the new one stored, each pixel once with its final value, in address
/// order (the 16-pixel spans a dirty list would hold, one after another),
/// as bare stores into an image of the chart's size in memory of its own.
/// No redraw can change one picture into the next with fewer stores.
class TurnFloor {
public:
    TurnFloor(Trelvoctl& c, const PixelView& image) : m_turn(c)
    {
        const std::size_t pixels = static_cast<std::size_t>(image.height) * image.stride;
        m_memory = static_cast<std::uint32_t*>(::operator new(pixels * 4, std::align_val_t{64}));
        c.PictWChart().Cls();
        const std::uint32_t ground = image.row(0)[0];
        // Each picture's pixels off the ground, in address order.
        std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> pictures(Turn::kSteps);
        for (int k = 0; k < Turn::kSteps; ++k) {
            m_turn.next(c);
            auto& picture = pictures[m_turn.step];
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (const std::uint32_t v = image.row(y)[x]; v != ground)
                        picture.emplace_back(static_cast<std::uint32_t>(y * image.stride + x), v);
            m_pixels += picture.size();
        }
        for (int k = 0; k < Turn::kSteps; ++k) {
            const auto& from = pictures[k];
            const auto& to = pictures[(k + 1) % Turn::kSteps];
            Stores& s = m_stores[k];
            std::size_t i = 0, j = 0;
            while (i < from.size() || j < to.size()) {
                if (j == to.size() || (i < from.size() && from[i].first < to[j].first)) {
                    s.offsets.push_back(from[i++].first);
                    s.values.push_back(ground);
                } else {
                    i += i < from.size() && from[i].first == to[j].first;
                    s.offsets.push_back(to[j].first);
                    s.values.push_back(to[j++].second);
                }
            }
            m_storeCount += s.offsets.size();
        }
        std::fill_n(m_memory, pixels, ground);
        for (const auto& [offset, value] : pictures[m_turn.step])
            m_memory[offset] = value;
    }
    ~TurnFloor() { ::operator delete(m_memory, std::align_val_t{64}); }
    TurnFloor(const TurnFloor&) = delete;
    TurnFloor& operator=(const TurnFloor&) = delete;

    /// One step of the turn's stores.
    void step()
    {
        const Stores& s = m_stores[m_at];
        std::uint32_t* const bits = m_memory;
        const std::size_t n = s.offsets.size();
        for (std::size_t i = 0; i < n; ++i)
            bits[s.offsets[i]] = s.values[i];
        benchmark::ClobberMemory();
        m_at = (m_at + 1) % Turn::kSteps;
    }
    /// The pixels of a picture, and the stores of a step, on average.
    double pixelsPerPicture() const { return static_cast<double>(m_pixels) / Turn::kSteps; }
    double storesPerStep() const { return static_cast<double>(m_storeCount) / Turn::kSteps; }
    /// The turn, back where the floor's memory stands.
    Turn& turn() { return m_turn; }

private:
    struct Stores {
        std::vector<std::uint32_t> offsets, values;
    };
    Turn m_turn;
    std::uint32_t* m_memory = nullptr;
    Stores m_stores[Turn::kSteps];
    int m_at = 0;
    std::size_t m_pixels = 0, m_storeCount = 0;
};

/// Show3D with the view turning 3.6 degrees a call, against the floor of
/// its stores (x_floor).
void BM_TurningShow3D(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Trelvoctl& c = chart.c();
    const PixelView& image = static_cast<const RasterDevice&>(c.PictWChart().device()).pixels();
    TurnFloor floor(c, image);
    Turn& turn = floor.turn();
    measureAgainstCls(state, c.PictWChart(), [&] { turn.next(c); }, {}, {"floor", [&] { floor.step(); }});
    state.counters["pixels"] = floor.pixelsPerPicture();
    state.counters["stores"] = floor.storesPerStep();
}

} // namespace

BENCHMARK(BM_Cls)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_OverThePicture)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_AxisNames)->Apply(chartSizes);
BENCHMARK(BM_TurningShow3D)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_StoresAlone)->Apply(chartSizes);
BENCHMARK(BM_FullShow3D_ControlAlone)->Apply(chartSizes);

BENCHMARK_MAIN();
