// The viewer program, trelvo-viewer: the Qt side of the trelvo program,
// which starts it for the viewer window and for the images only Qt writes.
#include "ChartDrawing.h"
#include "ImageFile.h"
#include "ProgramUsage.h"
#include "RenderCommand.h"
#include "Viewer.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/control/Trelvoctl.h"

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

/// The chart through Qt: vectors (SVG, PDF) from the primitives of the
/// chart drawn again, images (JPEG) through Qt's image writers, which take
/// the raster device's pixels as they are.
trelvo::app::ImageEncoder qtEncoder(const std::string& extension)
{
    const QString name = QStringLiteral("image.") + QString::fromStdString(extension);
    if (const QByteArray vector = trelvo::app::vectorFormatFor(name); !vector.isEmpty())
        return [vector](trelvo::Trelvoctl& control, const std::string& fileName) {
            return trelvo::app::encodeVectorFile(trelvo::app::recordChart(control), vector, fileName).toStdString();
        };
    const QByteArray format = trelvo::app::imageFormatFor(name);
    return [format](trelvo::Trelvoctl& control, const std::string& fileName) {
        const auto& device = static_cast<const trelvo::RasterDevice&>(control.PictWChart().device());
        const QByteArray bytes =
            trelvo::app::encodeImage(trelvo::wrapPixels(device.buffer(), device.windowPixels()), format, fileName);
        return bytes.toStdString();
    };
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "render") {
        // Rendering needs no display at all.
        if (!std::getenv("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int qargc = 1;
        QGuiApplication app(qargc, argv);
        trelvo::app::ImageEncoders encoders;
        for (const std::string& e : trelvo::app::viewerImageExtensions())
            encoders[e] = qtEncoder(e);
        std::string out, err;
        const int status = trelvo::app::runRender({args.begin() + 1, args.end()}, out, err, encoders);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return status;
    }
    if (const int status = trelvo::app::answerHelpOrVersion(args); status >= 0)
        return status;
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
