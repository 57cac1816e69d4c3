// The interaction's redraws beside a bare Cls of the same surface: one
// rotation step (the preview frame erased and drawn again) and one hover
// pass over 16 points and 16 segments that moves a mark.
#include "BenchSupport.h"

#include "trelvo/testing/TrelvoctlInternals.h"

using namespace trelvo;
using namespace trelvo::bench;

namespace {

void move(Trelvoctl& c, float x, float y, std::int16_t button)
{
    std::int16_t shift = 0;
    c.PictWChart_MouseMove(button, shift, x, y);
}

/// The two draw3Dsystem calls of a step with the button held, and nothing else.
void BM_RotationStep_TwoFrameDraws(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Trelvoctl& c = chart.c();
    RotationState& rotation = whitebox::TrelvoctlInternals::rotation(c);
    rotation.m_buttonHeld = kTrue;
    rotation.m_rotating = kTrue;
    c.PictWChart().Cls();
    c.draw3Dsystem();
    measureAgainstCls(state, c.PictWChart(), [&] {
        c.draw3Dsystem();
        c.draw3Dsystem();
    });
}

/// A whole mouse move in the Previewing state: erase, turn 3 degrees, draw, and the host's MouseMove.
void BM_RotationStep_MouseMove(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Trelvoctl& c = chart.c();
    std::int16_t button = 1, shift = 0;
    float x = 0, y = 0;
    c.PictWChart_MouseDown(button, shift, x, y);
    chart.host.advance(300); // the hold gate opens: Armed
    move(c, 0, 0, 1);        // the preview starts: Previewing
    // Left and right in turn, so the view swings to and fro by one step.
    float to = 1;
    measureAgainstCls(state, c.PictWChart(), [&] {
        to = -to;
        move(c, to, 0, 1);
    });
}

/// The pointer goes from one place to another, each a point or the middle of
/// a segment: the pass takes the old mark away and draws the new one.
void hoverBetween(benchmark::State& state, bool points)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Trelvoctl& c = chart.c();
    auto at = [&](int i) {
        if (points)
            return c.screen(i);
        const Segment3D& s = c.figure().line(i);
        const ScreenPoint a = c.screen(s.p1), b = c.screen(s.p2);
        return ScreenPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    const ScreenPoint spots[2] = {at(3), at(11)};
    int next = 0;
    move(c, static_cast<float>(spots[1].x), static_cast<float>(spots[1].y), 0);
    measureAgainstCls(state, c.PictWChart(), [&] {
        const ScreenPoint p = spots[next];
        next ^= 1;
        move(c, static_cast<float>(p.x), static_cast<float>(p.y), 0);
    });
    if (c.markedPoint() == 0 && c.markedLine() == 0)
        state.SkipWithError("the pass marked nothing");
}

void BM_HoverPass_PointToPoint(benchmark::State& state)
{
    hoverBetween(state, true);
}

void BM_HoverPass_SegmentToSegment(benchmark::State& state)
{
    hoverBetween(state, false);
}

} // namespace

BENCHMARK(BM_RotationStep_TwoFrameDraws)->Apply(chartSizes);
BENCHMARK(BM_RotationStep_MouseMove)->Apply(chartSizes);
BENCHMARK(BM_HoverPass_PointToPoint)->Apply(chartSizes);
BENCHMARK(BM_HoverPass_SegmentToSegment)->Apply(chartSizes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
