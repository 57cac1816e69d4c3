// SaveFigure and LoadFigure of the full figure beside a bare Cls of the
// chart. The save is atomic (a temporary file, flushed to disk, renamed), so
// its cost depends on the file system of the temporary folder.
#include "BenchSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace trelvo;
using namespace trelvo::bench;
namespace fs = std::filesystem;

namespace {

std::string figurePath()
{
    static const std::string path = [] {
        std::string dir = (fs::temp_directory_path() / "trelvo-bench-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        return (fs::path(dir) / "figure.txt").string();
    }();
    return path;
}

void BM_SaveFigure(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = figurePath();
    measureAgainstCls(state, chart.c().PictWChart(), [&] { chart.c().SaveFigure(path); });
}

/// Into an emptied chart, so that all 16 points and 16 segments are added and drawn.
void BM_LoadFigure(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = figurePath();
    chart.c().SaveFigure(path);
    measureAgainstCls(
        state, chart.c().PictWChart(), [&] { chart.c().LoadFigure(path); }, [&] { chart.c().ClearAll3D(); });
    if (chart.c().figure().lineCount() != 16)
        state.SkipWithError("the figure did not load whole");
}

void BM_SaveAndLoadFigure(benchmark::State& state)
{
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Chart into(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = figurePath();
    measureAgainstCls(
        state, chart.c().PictWChart(),
        [&] {
            chart.c().SaveFigure(path);
            into.c().LoadFigure(path);
        },
        [&] { into.c().ClearAll3D(); });
}

} // namespace

BENCHMARK(BM_SaveFigure)->Apply(chartSizes);
BENCHMARK(BM_LoadFigure)->Apply(chartSizes);
BENCHMARK(BM_SaveAndLoadFigure)->Apply(chartSizes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(fs::path(figurePath()).parent_path());
    return 0;
}
