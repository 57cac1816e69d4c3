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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool haveDisplay()
{
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

constexpr const char* kWithoutDisplay = "  Run it under a virtual display:  xvfb-run -a trelvo [FIGURE]\n"
                                        "  Or render a figure without one:  trelvo render FIGURE -o OUT.png\n";

/// What Qt says while it starts its window system, held back: a display
/// that cannot be reached ends in Qt's fatal message, which is replaced by
/// the viewer's own and its usual exit status rather than an abort.
class PlatformStart {
public:
    PlatformStart()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&PlatformStart::handle);
    }
    /// Started: what Qt said goes on as it would have.
    ~PlatformStart()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
        for (const Held& h : m_held)
            m_previous ? m_previous(h.type, QMessageLogContext(nullptr, 0, nullptr, h.category.constData()), h.text)
                       : qt_message_output(h.type, QMessageLogContext(nullptr, 0, nullptr, h.category.constData()),
                                           h.text);
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg) {
            s_self->m_held.push_back({type, QByteArray(context.category ? context.category : ""), text});
            return;
        }
        std::fprintf(stderr, "trelvo: cannot open the viewer on %s: no window system answers there.\n",
                     displayName().c_str());
        // Qt's own words on the connection, without its plugin list and its advice to reinstall.
        for (const Held& h : s_self->m_held)
            if (h.category.startsWith("qt.qpa") && h.category != "qt.qpa.plugin")
                std::fprintf(stderr, "  (%s)\n", qPrintable(h.text));
        std::fputs(kWithoutDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }

    static std::string displayName()
    {
        if (const char* p = std::getenv("QT_QPA_PLATFORM"); p && *p)
            return std::string("the platform '") + p + "'";
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            return std::string("the display '") + d + "'";
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w)
            return std::string("the Wayland display '") + w + "'";
        return "the display";
    }

    static inline PlatformStart* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::vector<Held> m_held;
};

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
    // Past a file-size limit a write fails, and the save says so and keeps the
    // earlier file, rather than the limit's signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "render") {
        // Rendering needs no display at all, whatever platform the environment names.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nor a runtime folder: Qt only looks there for a Wayland socket, and says so when there is none.
        static QtMessageHandler qtOwn = nullptr;
        qtOwn = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
                qtOwn ? qtOwn(type, context, text) : qt_message_output(type, context, text);
        });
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
        std::fputs("trelvo: there is no display to open the viewer on (DISPLAY is not set).\n", stderr);
        std::fputs(kWithoutDisplay, stderr);
        return 1;
    }
    std::optional<PlatformStart> starting(std::in_place);
    QApplication app(argc, argv);
    starting.reset();
    return trelvo::app::runViewer(app);
}
