#include "RenderCommand.h"
#include "Viewer.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool haveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "render") {
        // Rendering needs no display at all.
        if (!std::getenv("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int qargc = 1;
        QGuiApplication app(qargc, argv);
        std::vector<std::string> args(argv + 2, argv + argc);
        std::string out, err;
        const int status = trelvo::app::runRender(args, out, err);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return status;
    }
    if (!haveDisplay()) {
        std::fputs("trelvo: there is no display to open the viewer on (DISPLAY is not set).\n"
                   "  Run it under a virtual display:  xvfb-run -a trelvo [FIGURE]\n"
                   "  Or render a figure without one:  trelvo render FIGURE -o OUT.png\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return trelvo::app::runViewer(app);
}
