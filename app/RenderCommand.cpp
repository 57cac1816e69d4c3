#include "RenderCommand.h"

#include "ChartDrawing.h"
#include "ImageFile.h"
#include "LoadCounts.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/Bitmap.h"
#include "trelvo/platform/Error.h"
#include "trelvo/platform/HeadlessHost.h"
#include "trelvo/platform/PixelBuffer.h"

#include <QByteArray>
#include <QFileInfo>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <new>

namespace trelvo::app {

namespace {

struct Options {
    std::string figure;
    std::string output;
    int width = 640;
    int height = 480;
    std::vector<std::function<void(Trelvoctl&)>> settings;
    std::vector<std::function<void(Trelvoctl&)>> view;
};

bool parseDouble(const std::string& s, double& v)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e && std::isfinite(v);
}

// Each side of an image, in pixels; together they stay within the largest image a chart may have.
constexpr int kMaxSide = 16384;
static_assert(std::int64_t{kMaxSide} * kMaxSide <= PixelBuffer::kMaxImagePixels);

bool parseSize(const std::string& s, int& w, int& h)
{
    const auto x = s.find('x');
    if (x == std::string::npos)
        return false;
    const std::string a = s.substr(0, x), b = s.substr(x + 1);
    auto [p1, e1] = std::from_chars(a.data(), a.data() + a.size(), w);
    auto [p2, e2] = std::from_chars(b.data(), b.data() + b.size(), h);
    return e1 == std::errc() && e2 == std::errc() && p1 == a.data() + a.size() && p2 == b.data() + b.size()
        && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

using Setter = void (Trelvoctl::*)(double);
using FlagSetter = void (Trelvoctl::*)(Flag16);

} // namespace

std::string renderUsage()
{
    return "usage: trelvo render FIGURE -o OUT.{bmp,png,jpg,svg,pdf} [options]\n"
           "  --size WxH            image size in pixels (default 640x480; each side 1 to 16384,\n"
           "                        at least 3 with --border)\n"
           "  --angle1 DEG          first view angle (default -35)\n"
           "  --angle2 DEG          second view angle (default 65)\n"
           "  --distanceO D         eye distance (default 120)\n"
           "  --distanceP D         image-plane distance (default 100)\n"
           "  --perspective         perspective projection (default parallel)\n"
           "  --zoom F              zoom factor; above 1 shows the figure smaller\n"
           "  --pan X,Y             pan offset in canvas units\n"
           "  --no-plane --no-box --no-axes --axis-names --stretch --border\n"
           "  --file-ranges / --keep-ranges   take the file's ranges (default) or keep -10..10\n";
}

int runRender(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    Options o;
    bool fileRanges = true;
    const std::map<std::string, Setter> numeric{
        {"--angle1", &Trelvoctl::setAngle1},
        {"--angle2", &Trelvoctl::setAngle2},
        {"--distanceO", &Trelvoctl::setDistanceO},
        {"--distanceP", &Trelvoctl::setDistanceP},
    };
    const std::map<std::string, std::pair<FlagSetter, Flag16>> switches{
        {"--perspective", {&Trelvoctl::setIsPerspective, kTrue}},
        {"--no-plane", {&Trelvoctl::setShow3DplaneXY, kFalse}},
        {"--no-box", {&Trelvoctl::setShow3Dboundaries, kFalse}},
        {"--no-axes", {&Trelvoctl::setShow3Daxes, kFalse}},
        {"--axis-names", {&Trelvoctl::setShow3DaxesNames, kTrue}},
        {"--stretch", {&Trelvoctl::setDrawXYZproportional2Ranges, kFalse}},
    };
    bool border = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                err = "trelvo render: " + a + " needs a value\n" + renderUsage();
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "-o" || a == "--output") {
            if (!value(o.output))
                return 2;
        } else if (a == "--size") {
            if (!value(v))
                return 2;
            if (!parseSize(v, o.width, o.height)) {
                err = "trelvo render: --size takes WIDTHxHEIGHT in pixels, each side 1 to " + std::to_string(kMaxSide)
                    + ", not '" + v + "'\n";
                return 2;
            }
        } else if (numeric.count(a)) {
            if (!value(v))
                return 2;
            double d = 0;
            if (!parseDouble(v, d)) {
                err = "trelvo render: " + a + " takes a number, not '" + v + "'\n";
                return 2;
            }
            Setter s = numeric.at(a);
            o.settings.push_back([s, d](Trelvoctl& c) { (c.*s)(d); });
        } else if (switches.count(a)) {
            auto [s, f] = switches.at(a);
            o.settings.push_back([s = s, f = f](Trelvoctl& c) { (c.*s)(f); });
        } else if (a == "--border") {
            border = true;
        } else if (a == "--zoom") {
            if (!value(v))
                return 2;
            double d = 0;
            if (!parseDouble(v, d) || d <= 0) {
                err = "trelvo render: --zoom takes a number above 0, not '" + v + "'\n";
                return 2;
            }
            o.view.push_back([d](Trelvoctl& c) { c.Zoom(d); });
        } else if (a == "--pan") {
            if (!value(v))
                return 2;
            const auto comma = v.find(',');
            double x = 0, y = 0;
            if (comma == std::string::npos || !parseDouble(v.substr(0, comma), x) || !parseDouble(v.substr(comma + 1), y)) {
                err = "trelvo render: --pan takes X,Y, not '" + v + "'\n";
                return 2;
            }
            o.view.push_back([x, y](Trelvoctl& c) { c.showVector(x, y); });
        } else if (a == "--file-ranges") {
            fileRanges = true;
        } else if (a == "--keep-ranges") {
            fileRanges = false;
        } else if (a == "-h" || a == "--help") {
            out = renderUsage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            err = "trelvo render: unknown option '" + a + "'\n" + renderUsage();
            return 2;
        } else if (o.figure.empty()) {
            o.figure = a;
        } else {
            err = "trelvo render: more than one figure file given ('" + o.figure + "', '" + a + "')\n";
            return 2;
        }
    }
    if (border && (o.width < 3 || o.height < 3)) {
        err = "trelvo render: --border needs a size of at least 3x3, to leave room for the chart inside it, not "
            + std::to_string(o.width) + "x" + std::to_string(o.height) + "\n";
        return 2;
    }
    if (o.figure.empty() || o.output.empty()) {
        err = "trelvo render: a figure file and -o OUT are needed\n" + renderUsage();
        return 2;
    }
    const QByteArray vector = vectorFormatFor(QString::fromStdString(o.output));
    const QByteArray format = vector.isEmpty() ? imageFormatFor(QString::fromStdString(o.output)) : vector;
    if (format.isEmpty()) {
        err = "trelvo render: the output must end in " + imageExtensions().toStdString() + ", .svg or .pdf: '"
            + o.output + "'\n";
        return 2;
    }
    if (!QFileInfo::exists(QString::fromStdString(o.figure))) {
        err = "trelvo render: cannot open '" + o.figure + "': no such file\n";
        return 1;
    }

    // An image too large for memory fails as the control's surface is laid
    // out or copied: that is an error of this run, never a crash.
    try {
        // Vectors are the primitives the raster device would draw, kept instead of drawn.
        HeadlessHost host([&vector](SurfaceRole) -> std::unique_ptr<PixelDevice> {
            if (!vector.isEmpty())
                return std::make_unique<RecordingDevice>();
            return std::make_unique<QImageDevice>();
        });
        host.setControlSize(o.width * host.twipsPerPixelX(), o.height * host.twipsPerPixelY());
        Trelvoctl control(host);
        control.InitProperties();
        if (!border)
            control.setBorderStyle(0);
        control.Show();
        control.Resize();
        const std::string problem = control.loadFigureReport(o.figure, fileRanges ? kTrue : kFalse);
        if (!problem.empty()) {
            err = "trelvo render: " + o.figure + ": " + problem + "\n";
            return 1;
        }
        // The picture is still made of what fits; the warning says what did not.
        if (const LoadCounts counts = countLoad(o.figure, control, 0, 0); counts.droppedAny())
            err += "trelvo render: warning: " + o.figure + ": " + counts.describe() + "\n";
        for (auto& s : o.settings)
            s(control);
        for (auto& v : o.view)
            v(control);
        if (!vector.isEmpty()) {
            auto& recording = static_cast<RecordingDevice&>(control.PictWChart().device());
            recording.calls.clear();
            control.Show3D(kTrue);
            saveVectorFile(drawingOf(recording, border ? 1 : 0), QString::fromStdString(o.output));
            out = "wrote " + o.output + " (" + std::to_string(o.width) + "x" + std::to_string(o.height) + ")\n";
            return 0;
        }
        control.Show3D(kTrue);

        // What the chart window shows: its image inside the single-line border when there is one.
        const auto& device = static_cast<const QImageDevice&>(control.PictWChart().device());
        const QImage& image = device.windowImage();
        if (image.width() != o.width || image.height() != o.height)
            throw PixelBuffer::outOfMemory(o.width, o.height, "was not drawn");
        if (format == "bmp")
            host.savePicture(device.snapshot(), o.output);
        else
            saveImageFile(image, QString::fromStdString(o.output));
    } catch (const Error& e) {
        err = std::string("trelvo render: ") + e.what() + "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err = "trelvo render: out of memory for an image of " + std::to_string(o.width) + " x " + std::to_string(o.height)
            + " pixels\n";
        return 1;
    }
    out = "wrote " + o.output + " (" + std::to_string(o.width) + "x" + std::to_string(o.height) + ")\n";
    return 0;
}

} // namespace trelvo::app
