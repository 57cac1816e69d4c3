// `trelvo render` of a sample figure as a whole process, start-up included:
// its wall time, beside a bare Cls of a chart of the image's size measured
// in this program, and its peak resident memory (peak_MB, the largest of
// all runs; the goal is under 30 MB).
#include "BenchSupport.h"

#include <QGuiApplication>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace trelvo;
using namespace trelvo::bench;
namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

Run render(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TRELVO_RENDER_PROGRAM));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, TRELVO_RENDER_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.seconds = secondsSince(start);
            run.peakKb = usage.ru_maxrss;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void BM_RenderProcess(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::string dir = (fs::temp_directory_path() / "trelvo-render-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string out = (fs::path(dir) / "house.png").string();
    const std::vector<std::string> args{
        "render", std::string(TRELVO_SAMPLES_DIR) + "/house.txt", "-o", out,
        "--size", std::to_string(w) + "x" + std::to_string(h)};

    Chart chart(w, h);
    Surface& surface = chart.c().PictWChart();
    std::vector<double> cls;
    for (int i = 0; i < 5; ++i)
        cls.push_back(clsSeconds(surface, 40));
    double total = 0;
    long peakKb = 0, n = 0;
    for (auto _ : state) {
        const Run run = render(args);
        if (!run.ok) {
            state.SkipWithError("trelvo render failed (run it by hand to see why)");
            break;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        peakKb = std::max(peakKb, run.peakKb);
        ++n;
    }
    for (int i = 0; i < 5; ++i)
        cls.push_back(clsSeconds(surface, 40));
    const double clsMedian = median(cls);
    const double mean = n ? total / n : 0;
    state.counters["Cls_us"] = clsMedian * 1e6;
    state.counters["work_us"] = mean * 1e6;
    state.counters["x_Cls"] = clsMedian > 0 ? mean / clsMedian : 0;
    state.counters["peak_MB"] = peakKb / 1024.0;
    fs::remove_all(dir);
}

} // namespace

// 640 x 480 is the command's default size.
BENCHMARK(BM_RenderProcess)
    ->Args({640, 480})
    ->Apply(chartSizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
