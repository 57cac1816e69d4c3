// The trelvo program: a small front with no Qt in it. It renders figures
// itself (`trelvo render`, the core's raster device and a PNG or BMP
// encoder) and answers --help and --version; for the viewer, and for the
// image formats only Qt writes, it becomes the viewer program installed
// beside it.
#include "ProgramUsage.h"
#include "RenderCommand.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kViewerProgram = "trelvo-viewer";

/// The viewer program: beside this one.
std::string viewerProgram()
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return kViewerProgram;
    self.resize(static_cast<std::size_t>(n));
    const auto slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kViewerProgram;
}

int startViewer(char** argv)
{
    const std::string viewer = viewerProgram();
    ::execv(viewer.c_str(), argv);
    const int error = errno;
    if (error == ENOENT)
        std::fprintf(stderr,
                     "trelvo: the viewer program '%s' is not there (a build without Qt has none);\n"
                     "  trelvo render writes BMP and PNG images without it\n",
                     viewer.c_str());
    else
        std::fprintf(stderr, "trelvo: cannot start the viewer program '%s': %s\n", viewer.c_str(), std::strerror(error));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails, and the save says so and keeps the
    // earlier file, rather than the limit's signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "render") {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (trelvo::app::renderNeedsViewer(rest))
            return startViewer(argv);
        std::string out, err;
        const int status = trelvo::app::runRender(rest, out, err);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return status;
    }
    if (const int status = trelvo::app::answerHelpOrVersion(args); status >= 0)
        return status;
    return startViewer(argv);
}
