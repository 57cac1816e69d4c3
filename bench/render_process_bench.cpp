// `trelvo render` as a whole process, spawn to exit, and gnuplot's png
// terminal drawing the same scene, run by turns in the same benchmark:
//   BM_RenderProcess          samples/house.txt at each size: wall time and peak memory;
//   BM_CubeVsGnuplot          samples/cube.txt at 640x480 (8 dots of 6 pixels, 12 segments, the
//                             whole frame, axis names) beside the same cube in gnuplot;
//   BM_TurntableVsGnuplot     the cube through 360 views in one process each, frames per second.
// Peak memory is each child's largest resident set (ru_maxrss from wait4).
// Without gnuplot (Debian's gnuplot-nox) the gnuplot pairs are skipped with a
// message. TRELVO_RENDER_PROGRAM=PATH measures another build of trelvo (an
// earlier one, for a before and after in one session).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    double peakMB = 0;
    bool ok = false;
};

Run spawn(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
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
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            run.peakMB = usage.ru_maxrss / 1024.0;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// A fresh folder for a benchmark's images, removed with it.
struct Scratch {
    std::string dir = (fs::temp_directory_path() / "trelvo-render-XXXXXX").string();
    bool ok = mkdtemp(dir.data()) != nullptr;
    ~Scratch()
    {
        if (ok)
            fs::remove_all(dir);
    }
    std::string file(const std::string& name) const { return (fs::path(dir) / name).string(); }
};

const std::string& trelvoProgram()
{
    static const std::string program = [] {
        const char* other = std::getenv("TRELVO_RENDER_PROGRAM");
        return std::string(other && *other ? other : TRELVO_RENDER_PROGRAM);
    }();
    return program;
}

bool haveGnuplot()
{
    return spawn("gnuplot", {"--version"}).ok;
}

/// The cube of samples/cube.txt as gnuplot draws it: the same ranges, the
/// whole box, the XY plane at z = 0, three axes with their names, the
/// twelve edges in black and the eight corners as blue dots about 6 pixels
/// across. With `frames` above 1, the view turns 360 / frames degrees from
/// one image to the next, each written to its own file.
std::string gnuplotScript(const std::string& output, int frames)
{
    std::string s =
        "set terminal png size 640,480\n"
        "unset key\nunset tics\n"
        "set border 4095 lc rgb '#c0c0c0'\n"
        "set xrange [-10:10]\nset yrange [-10:10]\nset zrange [-10:10]\n"
        "set xyplane at -10\nset view equal xyz\n"
        "$edges << EOD\n";
    const int c[8][3] = {{-5, -5, -5}, {5, -5, -5}, {5, 5, -5}, {-5, 5, -5},
                         {-5, -5, 5},  {5, -5, 5},  {5, 5, 5},  {-5, 5, 5}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    auto corner = [&](int i) {
        return std::to_string(c[i][0]) + " " + std::to_string(c[i][1]) + " " + std::to_string(c[i][2]) + "\n";
    };
    for (const auto& e : edges)
        s += corner(e[0]) + corner(e[1]) + "\n";
    s += "EOD\n$corners << EOD\n";
    for (int i = 0; i < 8; ++i)
        s += corner(i);
    s += "EOD\n$plane << EOD\n-10 -10 0\n10 -10 0\n10 10 0\n-10 10 0\n-10 -10 0\nEOD\n"
         "set arrow 1 from 0,0,0 to 10,0,0 nohead lc rgb 'blue'\n"
         "set arrow 2 from 0,0,0 to 0,10,0 nohead lc rgb 'green'\n"
         "set arrow 3 from 0,0,0 to 0,0,10 nohead lc rgb 'red'\n"
         "set label 1 ' x' at 10,0,0\nset label 2 ' y' at 0,10,0\nset label 3 ' z' at 0,0,10\n";
    const std::string plot = "splot $plane with lines lc rgb '#800080', $edges with lines lc rgb 'black', "
                             "$corners with points pt 7 ps 1.2 lc rgb 'blue'\n";
    if (frames == 1)
        return s + "set view 65, 35\nset output '" + output + "'\n" + plot;
    // gnuplot takes the turn about z within 0 to 360 degrees only.
    return s + "do for [i=0:" + std::to_string(frames - 1) + "] {\n  a = 35 + i * 360.0 / " + std::to_string(frames) +
           "\n  set view 65, (a >= 360 ? a - 360 : a)\n  set output sprintf('" + output + "', i)\n  " + plot + "}\n";
}

std::string writeScript(const Scratch& scratch, const std::string& output, int frames)
{
    const std::string script = scratch.file("cube.gp");
    std::ofstream(script) << gnuplotScript(output, frames);
    return script;
}

void BM_RenderProcess(benchmark::State& state)
{
    Scratch scratch;
    const std::vector<std::string> args{"render", TRELVO_SAMPLES_DIR "/house.txt", "-o", scratch.file("house.png"),
                                        "--size", std::to_string(state.range(0)) + "x" + std::to_string(state.range(1))};
    std::vector<double> times;
    double peak = 0;
    for (auto _ : state) {
        const Run run = spawn(trelvoProgram(), args);
        if (!run.ok) {
            state.SkipWithError("trelvo render failed (run it by hand to see why)");
            return;
        }
        state.SetIterationTime(run.seconds);
        times.push_back(run.seconds);
        peak = std::max(peak, run.peakMB);
    }
    state.counters["trelvo_ms"] = median(times) * 1e3;
    state.counters["peak_MB"] = peak;
}

/// Runs trelvo and gnuplot by turns, each making the same images; the time
/// reported is trelvo's.
void pairWithGnuplot(benchmark::State& state, const std::vector<std::string>& trelvoArgs, const std::string& script,
                     int frames)
{
    if (!haveGnuplot()) {
        state.SkipWithError("gnuplot not found: install Debian's gnuplot-nox to compare with it");
        return;
    }
    std::vector<double> trelvo, gnuplot, ratio;
    double trelvoPeak = 0, gnuplotPeak = 0;
    for (auto _ : state) {
        const Run t = spawn(trelvoProgram(), trelvoArgs);
        const Run g = spawn("gnuplot", {script});
        if (!t.ok || !g.ok) {
            state.SkipWithError(!t.ok ? "trelvo render failed (run it by hand to see why)"
                                      : "gnuplot failed on the cube's script");
            return;
        }
        state.SetIterationTime(t.seconds);
        trelvo.push_back(t.seconds);
        gnuplot.push_back(g.seconds);
        ratio.push_back(t.seconds / g.seconds);
        trelvoPeak = std::max(trelvoPeak, t.peakMB);
        gnuplotPeak = std::max(gnuplotPeak, g.peakMB);
    }
    state.counters["trelvo_ms"] = median(trelvo) * 1e3;
    state.counters["gnuplot_ms"] = median(gnuplot) * 1e3;
    // The median of the ratios of the pairs: a slow spell of the machine weighs on both.
    state.counters["x_gnuplot"] = median(ratio);
    state.counters["trelvo_peak_MB"] = trelvoPeak;
    state.counters["gnuplot_peak_MB"] = gnuplotPeak;
    if (frames > 1) {
        state.counters["trelvo_fps"] = frames / median(trelvo);
        state.counters["gnuplot_fps"] = frames / median(gnuplot);
    }
}

void BM_CubeVsGnuplot(benchmark::State& state)
{
    Scratch scratch;
    pairWithGnuplot(state,
                    {"render", TRELVO_SAMPLES_DIR "/cube.txt", "-o", scratch.file("cube.png"), "--size", "640x480",
                     "--axis-names"},
                    writeScript(scratch, scratch.file("cube-gnuplot.png"), 1), 1);
}

void BM_TurntableVsGnuplot(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scratch scratch;
    pairWithGnuplot(state,
                    {"render", TRELVO_SAMPLES_DIR "/cube.txt", "-o", scratch.file("cube-%03d.png"), "--size", "640x480",
                     "--axis-names", "--frames", std::to_string(frames)},
                    writeScript(scratch, scratch.file("cube-gnuplot-%03d.png"), frames), frames);
}

} // namespace

// 640 x 480 is the command's default size.
BENCHMARK(BM_RenderProcess)
    ->Args({640, 480})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_CubeVsGnuplot)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_TurntableVsGnuplot)->Arg(100)->Arg(360)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

BENCHMARK_MAIN();
