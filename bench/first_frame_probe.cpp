// How long a program takes from its start to a chart on the screen: it is
// started, and the X server's root window is read every millisecond until a
// pixel of the chart's own colour (pure blue, the cube's corners in both
// trelvo and gnuplot) shows; then the program and every client of the X
// server are ended. With --vs a second program runs in turn with the first, A B A B,
// and the ratio is taken pair by pair, so a slow spell of the machine
// weighs on both sides alike.
//
//   first_frame_probe [-n RUNS] [--colour RRGGBB] -- PROGRAM ARGS... [--vs PROGRAM ARGS...]
//
// Needs DISPLAY, an X server of its own (an Xvfb): nothing else may show
// the colour there, and every client of it is ended after each run. Prints each side's median, min and max in milliseconds
// and the median of the pairs' ratios.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
    std::vector<std::string> args;
};

/// Whether any pixel of the root window has the colour.
bool showsColour(Display* display, Window root, int width, int height, unsigned long colour)
{
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < height && !found; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < width; ++x)
                if ((row[x] & 0xFFFFFFu) == colour) {
                    found = true;
                    break;
                }
        }
    } else {
        for (int y = 0; y < height && !found; ++y)
            for (int x = 0; x < width && !found; ++x)
                found = (XGetPixel(image, x, y) & 0xFFFFFFu) == colour;
    }
    XDestroyImage(image);
    return found;
}

/// Milliseconds from the start of `c` to the colour on the screen; -1 when
/// it never showed within the time allowed or the program ended first.
double firstFrame(Display* display, const Command& c, unsigned long colour, double timeoutSeconds)
{
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    if (showsColour(display, root, width, height, colour)) {
        std::fprintf(stderr, "first_frame_probe: the screen shows the colour before the program starts\n");
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& a : c.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    setpgid(pid, pid);
    double ms = -1;
    for (;;) {
        if (showsColour(display, root, width, height, colour)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            std::fprintf(stderr, "first_frame_probe: %s ended before its chart showed\n", argv[0]);
            return -1;
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() > timeoutSeconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // What the program started outside its group (gnuplot's window program)
    // loses its connection to the server, and its windows go before the next
    // run looks at the screen.
    Window parent = 0, unused = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &unused, &parent, &children, &count)) {
        for (unsigned k = 0; k < count; ++k)
            XKillClient(display, children[k]);
        XFree(children);
    }
    XSync(display, False);
    const auto gone = Clock::now() + std::chrono::seconds(5);
    while (showsColour(display, root, width, height, colour) && Clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ms;
}

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

int usage()
{
    std::fprintf(stderr, "usage: first_frame_probe [-n RUNS] [--colour RRGGBB] [--timeout S] -- PROGRAM ARGS... "
                         "[--vs PROGRAM ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10;
    unsigned long colour = 0x0000FF;
    double timeout = 20;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "-n")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--colour")
            colour = std::strtoul(argv[++i], nullptr, 16);
        else if (a == "--timeout")
            timeout = std::atof(argv[++i]);
        else
            return usage();
    }
    std::vector<Command> commands(1);
    for (++i; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vs") == 0)
            commands.emplace_back();
        else
            commands.back().args.push_back(argv[i]);
    }
    if (commands.size() > 2 || std::any_of(commands.begin(), commands.end(), [](const Command& c) { return c.args.empty(); }))
        return usage();
    // A window gone meanwhile, or one the server owns, is no error here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame_probe: cannot open the display (DISPLAY)\n");
        return 1;
    }
    // One run of each, not counted: the files it reads are then in memory.
    for (const Command& c : commands)
        firstFrame(display, c, colour, timeout);
    std::vector<std::vector<double>> times(commands.size());
    std::vector<double> ratios;
    for (int r = 0; r < runs; ++r) {
        std::vector<double> pair;
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const double ms = firstFrame(display, commands[k], colour, timeout);
            if (ms < 0) {
                std::fprintf(stderr, "first_frame_probe: no chart from %s\n", commands[k].args[0].c_str());
                return 1;
            }
            times[k].push_back(ms);
            pair.push_back(ms);
        }
        if (pair.size() == 2)
            ratios.push_back(pair[0] / pair[1]);
    }
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const Spread s = spread(times[k]);
        std::printf("%c first frame ms   median %8.1f   min %8.1f   max %8.1f   (%s)\n", static_cast<char>('A' + k),
                    s.median, s.min, s.max, commands[k].args[0].c_str());
    }
    if (!ratios.empty()) {
        const Spread s = spread(ratios);
        std::printf("A/B               median %8.3f   min %8.3f   max %8.3f   (%d pairs)\n", s.median, s.min, s.max,
                    runs);
    }
    XCloseDisplay(display);
    return 0;
}
