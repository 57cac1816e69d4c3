#include "RenderCommand.h"

#include "BackgroundSaves.h"
#include "LoadCounts.h"
#include "Magnification.h"
#include "PngFile.h"
#include "StartThreads.h"

#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/PixelBuffer.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace trelvo::app {

namespace {

// Each side of an image, in pixels; together they stay within the largest image a chart may have.
constexpr int kMaxSide = 16384;
static_assert(std::int64_t{kMaxSide} * kMaxSide <= PixelBuffer::kMaxImagePixels);
constexpr int kMaxFrames = 100000;
// The saves of a sequence at once, and the bytes of images waiting for them.
constexpr std::size_t kSavingThreads = 8;
// The threads that draw and encode the frames of a sequence.
constexpr unsigned kDrawingThreads = 8;
constexpr std::size_t kMaxQueuedBytes = std::size_t{16} << 20;

/// A command line or a run that cannot go on: the exit status and what to
/// say, which runRender prefixes once with the command's name.
struct Refusal {
    // 2 for a command line that makes no sense, 1 for a figure that is missing or does not load.
    int status;
    std::string message;
    bool withUsage = false;
};

using Setting = std::function<void(Trelvoctl&)>;

struct Options {
    std::vector<std::string> figures;
    std::vector<std::string> outputs;
    int width = 640;
    int height = 480;
    int frames = 1;
    std::optional<double> turn;
    bool border = false;
    bool fileRanges = true;
    bool stretch = false;
    bool zoom = false;
    std::optional<double> magnify;
    std::vector<Setting> settings;
    // Kept apart from settings because render() applies these after all of those, wherever they
    // stood on the command line.
    std::vector<Setting> view;
};

// from_chars() accepts no leading plus, so one is skipped here: "+2.5" gives 2.5. The whole text
// must be used up, which refuses "2.5x", and infinities and NaN are refused too. On false, v may
// already have been overwritten.
bool parseDouble(const std::string& s, double& v)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e && std::isfinite(v);
}

// Empty text, a leading plus, trailing characters and a number too large for int all give false.
bool parseInt(const std::string& s, int& v)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first x, so "640x480x2" fails when "480x2" is read as a number. w and h may have
// changed even when the result is false; parse() then throws and drops them.
bool parseSize(const std::string& s, int& w, int& h)
{
    const auto x = s.find('x');
    return x != std::string::npos && parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h) && w > 0 && h > 0
        && w <= kMaxSide && h <= kMaxSide;
}

// Looks at the file name alone, so a dot in a folder name does not count: "out.d/chart" has no
// extension. Neither has ".png", whose only dot comes first. "Chart.PNG" gives "png", the form in
// which the encoders are keyed.
std::string lowerExtension(const std::string& fileName)
{
    const std::string name = std::filesystem::path(fileName).filename().string();
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string e = name.substr(dot + 1);
    // tolower() is undefined for negative values other than EOF, so each byte has to pass as an
    // unsigned char.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

const std::vector<std::string>& ownImageExtensions()
{
    static const std::vector<std::string> extensions{"bmp", "png"};
    return extensions;
}

bool isOneOf(const std::string& e, const std::vector<std::string>& list)
{
    return std::find(list.begin(), list.end(), e) != list.end();
}

std::string extensionList()
{
    std::string s;
    for (const auto* list : {&ownImageExtensions(), &viewerImageExtensions()})
        for (const std::string& e : *list)
            s += (s.empty() ? "." : ", .") + e;
    return s;
}

const RasterDevice& chartDevice(Trelvoctl& control)
{
    // The render's host gives every surface a raster device.
    return static_cast<const RasterDevice&>(control.PictWChart().device());
}

std::string bmpFile(Trelvoctl& control, const std::string&)
{
    const std::vector<std::uint8_t> bytes = encodeBmp(chartDevice(control).snapshot());
    // The length is given explicitly because the image bytes contain zeros, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string pngFile(Trelvoctl& control, const std::string&)
{
    return encodePng(chartDevice(control).windowPixels());
}

// The length of the field of an output name that starts at pattern[i], a
// per cent sign: %f, %d, %0Nd or %%; 0 for none.
std::size_t fieldLength(const std::string& pattern, std::size_t i)
{
    // Past the end this reads as a zero character, so a pattern that ends in a lone per cent sign
    // yields 0 instead of an access out of range.
    auto at = [&](std::size_t k) { return k < pattern.size() ? pattern[k] : '\0'; };
    const char c = at(i + 1);
    if (c == 'f' || c == 'd' || c == '%')
        return 2;
    // The width is a single digit from 1 to 9, so the field is four characters long; %3d and %010d
    // are no fields.
    if (c == '0' && at(i + 2) >= '1' && at(i + 2) <= '9' && at(i + 3) == 'd')
        return 4;
    return 0;
}

/// The fields of an output name that stands for several images.
struct Pattern {
    bool figure = false; // %f
    bool frame = false;  // %d, %0Nd
};

Pattern fieldsOf(const std::string& pattern)
{
    Pattern p;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        const std::size_t n = fieldLength(pattern, i);
        if (n == 0)
            throw Refusal{2, "'" + pattern + "' has '" + pattern.substr(i, 2)
                                 + "', which is no field of an output name (%f the figure's name, %d or %03d the "
                                   "frame, %% a per cent sign)"};
        p.figure = p.figure || pattern[i + 1] == 'f';
        // Both %d and %0Nd end in d, so the last character of the field decides.
        p.frame = p.frame || pattern[i + n - 1] == 'd';
        // Steps over the rest of the field, the loop adding the last 1. In "%%d" the second sign
        // therefore starts no field, and the name gets a plain "%d" with no frame in it.
        i += n - 1;
    }
    return p;
}

/// The name of one image of a pattern whose fields fieldsOf() has checked:
/// %f the figure file's name without its folder and extension, %d the frame
/// counting from 0 (%03d: three digits at least), %% a per cent sign.
std::string expand(const std::string& pattern, const std::string& figure, int frame)
{
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t n = pattern[i] == '%' ? fieldLength(pattern, i) : 0;
        if (n == 0) {
            name += pattern[i];
            continue;
        }
        const char field = pattern[i + n - 1];
        if (field == 'f') {
            name += std::filesystem::path(figure).stem().string();
        } else if (field == '%') {
            name += '%';
        } else {
            // For %03d and frame 7, digits is 3 and two zeros go before the "7", giving "007";
            // frame 1234 is longer than the width and stays whole. The comparison before the
            // subtraction keeps the unsigned difference from wrapping round.
            const std::size_t digits = n == 4 ? static_cast<std::size_t>(pattern[i + 2] - '0') : 0;
            const std::string number = std::to_string(frame);
            name += std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
        }
        i += n - 1;
    }
    return name;
}

Options parse(const std::vector<std::string>& args, bool& help)
{
    using Setter = void (Trelvoctl::*)(double);
    using FlagSetter = void (Trelvoctl::*)(Flag16);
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
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --option=value as well as --option value.
        std::string a = args[i];
        std::optional<std::string> attached;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        auto value = [&] {
            if (attached)
                return *attached;
            if (i + 1 >= args.size())
                throw Refusal{2, a + " needs a value", true};
            return args[++i];
        };
        // A switch takes no value.
        const auto noValue = [&] {
            if (attached)
                throw Refusal{2, a + " takes no value, not '" + *attached + "'", true};
        };
        auto number = [&](const std::string& what) {
            const std::string v = value();
            double d = 0;
            if (!parseDouble(v, d))
                throw Refusal{2, a + " takes " + what + ", not '" + v + "'"};
            return d;
        };
        if (a == "-o" || a == "--output") {
            o.outputs.push_back(value());
        } else if (a == "--size") {
            const std::string v = value();
            if (!parseSize(v, o.width, o.height))
                throw Refusal{2, "--size takes WIDTHxHEIGHT in pixels, each side 1 to " + std::to_string(kMaxSide)
                                     + ", not '" + v + "'"};
        } else if (numeric.count(a)) {
            const double d = number("a number");
            o.settings.push_back([s = numeric.at(a), d](Trelvoctl& c) { (c.*s)(d); });
        } else if (switches.count(a)) {
            noValue();
            o.stretch = o.stretch || a == "--stretch";
            o.settings.push_back([s = switches.at(a)](Trelvoctl& c) { (c.*s.first)(s.second); });
        } else if (a == "--border") {
            noValue();
            o.border = true;
        } else if (a == "--zoom" || a == "--magnify") {
            const std::string v = value();
            double d = 0;
            if (!parseDouble(v, d) || d <= 0)
                throw Refusal{2, a + " takes a number above 0, not '" + v + "'"};
            if (a == "--zoom") {
                o.zoom = true;
                o.view.push_back([d](Trelvoctl& c) { c.Zoom(d); });
            } else {
                o.magnify = d;
                o.view.push_back([d, v](Trelvoctl& c) {
                    const double zoom = zoomForMagnification(c, d);
                    if (zoom <= 0)
                        throw Refusal{1, "--magnify " + v + ": the figure's ranges leave nothing to magnify"};
                    c.Zoom(zoom / c.zoom());
                });
            }
        } else if (a == "--pan") {
            const std::string v = value();
            const auto comma = v.find(',');
            double x = 0, y = 0;
            if (comma == std::string::npos || !parseDouble(v.substr(0, comma), x) || !parseDouble(v.substr(comma + 1), y))
                throw Refusal{2, "--pan takes X,Y, not '" + v + "'"};
            o.view.push_back([x, y](Trelvoctl& c) { c.showVector(x, y); });
        } else if (a == "--frames") {
            const std::string v = value();
            if (!parseInt(v, o.frames) || o.frames < 1 || o.frames > kMaxFrames)
                throw Refusal{2, "--frames takes a whole number 1 to " + std::to_string(kMaxFrames) + ", not '" + v + "'"};
        } else if (a == "--turn") {
            o.turn = number("degrees");
        } else if (a == "--file-ranges") {
            noValue();
            o.fileRanges = true;
        } else if (a == "--keep-ranges") {
            noValue();
            o.fileRanges = false;
        } else if (a == "-h" || a == "--help") {
            help = true;
            return o;
        } else if (!a.empty() && a[0] == '-') {
            throw Refusal{2, "unknown option '" + a + "'", true};
        } else {
            o.figures.push_back(a);
        }
    }
    return o;
}

/// Tells whether two output names name one file: an existing file by its
/// device and inode (so "./x", "a/../x", links and hard links are all "x"),
/// a new one by the file a chain of links names, in its folder's own path.
class FileIdentities {
public:
    std::string of(const std::string& name)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path path = name;
        for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
            const fs::path link = fs::read_symlink(path, ec);
            if (ec)
                break;
            path = link.is_absolute() ? link : path.parent_path() / link;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        return "name " + (folder(path.parent_path()) / path.filename()).string();
    }

private:
    // The folder as the file system knows it; folders repeat across a sequence.
    const std::filesystem::path& folder(const std::filesystem::path& f)
    {
        auto [at, fresh] = m_folders.try_emplace(f.string());
        if (fresh) {
            std::error_code ec;
            at->second = std::filesystem::weakly_canonical(std::filesystem::absolute(f.empty() ? "." : f, ec), ec);
            if (ec)
                at->second = std::filesystem::absolute(f.empty() ? "." : f, ec).lexically_normal();
        }
        return at->second;
    }
    std::map<std::string, std::filesystem::path> m_folders;
};

void check(const Options& o, const ImageEncoders& encoders)
{
    if (o.magnify && o.zoom)
        throw Refusal{2, "--magnify and --zoom both set the size of the figure: give one of them"};
    if (o.magnify && o.stretch)
        throw Refusal{2, "--magnify keeps the figure's shape, which --stretch gives up (the width and the height "
                         "then grow apart): give --zoom instead"};
    if (o.border && (o.width < 3 || o.height < 3))
        throw Refusal{2, "--border needs a size of at least 3x3, to leave room for the chart inside it, not "
                             + std::to_string(o.width) + "x" + std::to_string(o.height)};
    if (o.figures.empty() || o.outputs.empty())
        throw Refusal{2, "a figure file and -o OUT are needed", true};
    if (o.outputs.size() != 1 && o.outputs.size() != o.figures.size())
        throw Refusal{2, countOf(static_cast<int>(o.figures.size()), "figure", "figures") + " and "
                             + countOf(static_cast<int>(o.outputs.size()), "output", "outputs")
                             + ": give one -o for each figure, or one name with %f for them all"};
    if (o.turn && o.frames == 1)
        throw Refusal{2, "--turn turns the view from one frame to the next: give --frames N too"};
    for (const std::string& output : o.outputs) {
        const std::string e = lowerExtension(output);
        if (!encoders.count(e))
            throw Refusal{2, "the output must end in " + extensionList() + ": '" + output + "'"};
    }
    // Every name is a pattern, whatever the number of images; every image gets a name of its own.
    const bool shared = o.outputs.size() == 1 && o.figures.size() > 1;
    // Each file once: the figure and the name that claimed it.
    std::map<std::string, std::pair<std::string, std::string>> taken;
    FileIdentities identities;
    for (std::size_t f = 0; f < o.figures.size(); ++f) {
        const std::string& output = o.outputs[shared ? 0 : f];
        const Pattern p = fieldsOf(output);
        if (o.frames > 1 && !p.frame)
            throw Refusal{2, "--frames " + std::to_string(o.frames) + " makes several images of a figure: the "
                                 "output name needs %d or %03d for the frame, not '" + output + "'"};
        if (shared && !p.figure)
            throw Refusal{2, "several figures and one output: the name needs %f for the figure's name, or give "
                             "one -o for each figure, not '" + output + "'"};
        for (int k = 0; k < o.frames; ++k) {
            const std::string name = expand(output, o.figures[f], k);
            auto [at, fresh] = taken.emplace(identities.of(name), std::pair(o.figures[f], name));
            if (!fresh) {
                const auto& [figure, claimed] = at->second;
                throw Refusal{2, "'" + figure + "' and '" + o.figures[f] + "' would both be written to '" + claimed
                                     + "'" + (claimed == name ? "" : " (as '" + name + "')")};
            }
        }
    }
    for (const std::string& figure : o.figures) {
        std::error_code ec;
        if (!std::filesystem::exists(figure, ec))
            throw Refusal{1, "cannot open '" + figure + "': no such file"};
    }
}

/// A control of the render's size showing a figure in the options' view.
struct FigureChart {
    HeadlessHost host{[](SurfaceRole) { return std::make_unique<RasterDevice>(); }};
    Trelvoctl control{host};

    FigureChart(const Options& o, const std::string& figure)
    {
        host.setControlSize(o.width * host.twipsPerPixelX(), o.height * host.twipsPerPixelY());
        control.InitProperties();
        if (!o.border)
            control.setBorderStyle(0);
        control.Show();
        control.Resize();
        const std::string problem = control.loadFigureReport(figure, o.fileRanges ? kTrue : kFalse);
        if (!problem.empty())
            throw Refusal{1, figure + ": " + problem};
        for (const Setting& s : o.settings)
            s(control);
        for (const Setting& v : o.view)
            v(control);
    }
};

/// Runs work(thread) on `threads` threads, this one among them, and throws
/// the first failure once all have ended. work takes its jobs from a
/// shared count and stops taking them once `failed` is set.
void onThreads(int threads, const std::function<void(int)>& work, std::atomic<bool>& failed)
{
    std::mutex mutex;
    std::exception_ptr failure;
    auto guarded = [&](int t) {
        try {
            work(t);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    // Fewer threads than asked: those there are do all the work.
    std::vector<std::thread> others;
    startThreads(others, threads - 1, [&](int t) { guarded(t + 1); });
    guarded(0);
    for (std::thread& t : others)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

/// Draws one figure in each of its views and writes every image; returns
/// what it wrote, in a line, and adds to `warnings` what it had to leave out.
std::string render(const Options& o, const std::string& figure, const std::string& output,
                   const ImageEncoders& encoders, BackgroundSaves* saves, std::string& warnings)
{
    auto chart = std::make_unique<FigureChart>(o, figure);
    // The picture is still made of what fits; the warning says what did not.
    if (const LoadCounts counts = countLoad(figure, chart->control, 0, 0); counts.droppedAny())
        warnings += "trelvo render: warning: " + figure + ": " + counts.describe() + "\n";
    const std::string extension = lowerExtension(output);
    const ImageEncoder& encode = encoders.at(extension);
    // The turntable: angle 1 moves on by the turn from one frame to the next.
    const double first = chart->control.angle1();
    const double turn = o.turn.value_or(360.0 / o.frames);
    auto frame = [&](Trelvoctl& control, int k) {
        if (k > 0)
            control.setAngle1(first + k * turn);
        control.Show3D(kTrue);
        const PixelView& shown = chartDevice(control).windowPixels();
        if (shown.width != o.width || shown.height != o.height)
            throw PixelBuffer::outOfMemory(o.width, o.height, "was not drawn");
        const std::string name = expand(output, figure, k);
        if (saves)
            saves->save(name, encode(control, name), "save image");
        else
            writeFileAtomically(name, encode(control, name), "save image");
    };
    // The frames of a sequence are drawn and encoded on a few threads, each
    // with a chart of its own, when the encoder is the command's own (the
    // viewer's go through Qt, on its thread alone). Each frame is drawn
    // whole, so its pixels do not depend on the frame drawn before it.
    const int threads = isOneOf(extension, ownImageExtensions())
                            ? static_cast<int>(std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()),
                                                                   kDrawingThreads,
                                                                   static_cast<unsigned>(o.frames)}))
                            : 1;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    onThreads(threads, [&](int t) {
        std::unique_ptr<FigureChart> own;
        Trelvoctl& control = t == 0 ? chart->control : (own = std::make_unique<FigureChart>(o, figure))->control;
        for (int k; !failed && (k = next++) < o.frames;)
            frame(control, k);
    }, failed);
    if (saves)
        saves->finish();
    const std::string size = " (" + std::to_string(o.width) + "x" + std::to_string(o.height) + ")";
    const std::string last = expand(output, figure, o.frames - 1);
    if (o.frames == 1)
        return "wrote " + last + size + "\n";
    return "wrote " + std::to_string(o.frames) + " images, " + expand(output, figure, 0) + " to " + last + size + "\n";
}

} // namespace

const std::vector<std::string>& viewerImageExtensions()
{
    static const std::vector<std::string> extensions{"jpg", "jpeg", "svg", "pdf"};
    return extensions;
}

bool renderNeedsViewer(const std::vector<std::string>& args)
{
    // Comparing i + 1 with the size also covers an empty list, where size() - 1 would wrap round.
    // A trailing -o without a value is left for parse() to refuse.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if ((args[i] == "-o" || args[i] == "--output") && isOneOf(lowerExtension(args[i + 1]), viewerImageExtensions()))
            return true;
    return false;
}

std::string renderUsage()
{
    return "usage: trelvo render FIGURE... -o OUT [options]\n"
           "  -o, --output OUT      the image: " + extensionList() + " by its name; one for each figure, or\n"
           "                        one for them all; in every name %f is the figure's name (no folder,\n"
           "                        no extension), %d or %03d the frame (from 0) and %% a per cent sign\n"
           "  --size WxH            image size in pixels (default 640x480; each side 1 to "
        + std::to_string(kMaxSide) + ",\n"
           "                        at least 3 with --border)\n"
           "  --frames N            N images of each figure, the view turned from one to the next\n"
           "  --turn DEG            the turn of angle 1 between frames (default 360/N)\n"
           "  --angle1 DEG          first view angle (default -35)\n"
           "  --angle2 DEG          second view angle (default 65)\n"
           "  --distanceO D         eye distance (default 120)\n"
           "  --distanceP D         image-plane distance (default 100)\n"
           "  --perspective         perspective projection (default parallel)\n"
           "  --magnify F           show the figure F times as large as at the default size (2: twice\n"
           "                        as large), keeping its shape\n"
           "  --zoom F              the control's zoom factor: the view's extent grows by F across and by\n"
           "                        F again upwards, so 2 shows the figure 2 to 4 times smaller (3.46\n"
           "                        with the default ranges in a 4:3 image); below 1 enlarges it\n"
           "  --pan X,Y             pan offset in canvas units\n"
           "  --no-plane --no-box --no-axes --axis-names --stretch --border\n"
           "  --file-ranges / --keep-ranges   take the file's ranges (default) or keep -10..10\n"
           "Options that take a value take it as the next argument or after '=' (--angle1=30).\n";
}

int runRender(const std::vector<std::string>& args, std::string& out, std::string& err, const ImageEncoders& more)
{
    ImageEncoders encoders = more;
    encoders["bmp"] = bmpFile;
    encoders["png"] = pngFile;
    Options o;
    try {
        bool help = false;
        o = parse(args, help);
        if (help) {
            out = renderUsage();
            return 0;
        }
        check(o, encoders);
        // A sequence is saved on threads of its own: each file's flush to
        // disk waits on the disk, not on the drawing of the next.
        const std::size_t images = o.figures.size() * static_cast<std::size_t>(o.frames);
        std::optional<BackgroundSaves> saves;
        if (images > 1)
            saves.emplace(static_cast<int>(std::min<std::size_t>(images, kSavingThreads)), kMaxQueuedBytes);
        // One figure after the other; the first that fails ends the run, and
        // what was written before it stays.
        const bool shared = o.outputs.size() == 1;
        for (std::size_t f = 0; f < o.figures.size(); ++f)
            out += render(o, o.figures[f], o.outputs[shared ? 0 : f], encoders, saves ? &*saves : nullptr, err);
        return 0;
    } catch (const Refusal& r) {
        err += "trelvo render: " + r.message + "\n" + (r.withUsage ? renderUsage() : "");
        return r.status;
    } catch (const Error& e) {
        // An image too large for memory fails as the control's surface is laid
        // out or copied: that is an error of this run, never a crash.
        err += std::string("trelvo render: ") + e.what() + "\n";
    } catch (const std::bad_alloc&) {
        err += "trelvo render: out of memory for an image of " + std::to_string(o.width) + " x "
            + std::to_string(o.height) + " pixels\n";
    }
    return 1;
}

} // namespace trelvo::app
