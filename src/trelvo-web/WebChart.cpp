/*
 * Carries calls between a page element and the chart control on its web host. Values become the
 * control's variants on the way in and page values on the way out, and errors become plain objects
 * or go to the host. Events travel the other way: raise hands them to the page and keeps their
 * arguments open for writes until the handlers return. Calls that can draw end in present, which
 * copies changed pixels to an RGBA mirror and has the page put them on its canvas.
 */
#include "trelvo-web/WebChart.h"

#include "trelvo-web/SvgExport.h"

#include "trelvo/automation/MemberTable.h"
#include "trelvo/platform/host/PropertyBag.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <cmath>
#include <type_traits>

namespace trelvo::web {

using emscripten::val;

namespace {

// A CSS pixel is 1/96 inch, 15 twips.
constexpr double kTwipsPerCssPixel = 15;

// Page numbers arrive as doubles, whole or not. null needs its own test because its typeof is
// "object"; it and undefined become an empty variant, while arrays, other objects and functions
// throw.
Variant fromPage(const val& v)
{
    const std::string type = v.typeOf().as<std::string>();
    if (type == "number")
        return v.as<double>();
    if (type == "boolean")
        return Bool16{v.as<bool>() ? kTrue : kFalse};
    if (type == "string")
        return v.as<std::string>();
    if (type == "undefined" || v.isNull())
        return {};
    throw Error(ErrorCategory::TypeMismatch, "Type mismatch: a " + type + " is no value of the control's");
}

// Numeric types leave as doubles, JavaScript's own number; an empty variant becomes undefined,
// which fromPage reads back as empty.
val toPage(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty: return val::undefined();
    case VarType::String: return val(v.toString());
    case VarType::Bool: return val(v.toFlag16() != 0);
    default: return val(v.toDouble());
    }
}

val errorObject(std::int32_t code, const std::string& description)
{
    val error = val::object();
    error.set("code", code);
    error.set("number", classicNumber(code));
    error.set("description", description);
    return error;
}

/// The element's attributes as the control's property bag: a missing
/// attribute is the default; a present one is its text.
class AttributeBag : public PropertyBag {
public:
    explicit AttributeBag(val attributes) : m_attributes(std::move(attributes)) {}
    Variant ReadProperty(std::string_view name, const Variant& defaultValue) override
    {
        const val v = m_attributes[std::string(name)];
        // An attribute with empty text is present and passes on as a string, which lets
        // attributeText write a switch that is on as "".
        if (v.isUndefined() || v.isNull())
            return defaultValue;
        return v.as<std::string>();
    }
    void WriteProperty(std::string_view, const Variant&, const Variant&) override {}

private:
    val m_attributes;
};

// The control reads its size when it is made.
WebHost& sizeHost(WebHost& host, double cssWidth, double cssHeight)
{
    host.setControlSize(cssWidth * kTwipsPerCssPixel, cssHeight * kTwipsPerCssPixel);
    return host;
}

RasterDevice& rasterOf(Surface& surface)
{
    return static_cast<RasterDevice&>(surface.device()); // the web host makes only raster devices
}

} // namespace

// The chart's input reports its own errors to the host; what else no caller
// takes (a resize, a load from a file the user gave) is reported here.
template <typename F>
auto WebChart::input(F&& f)
{
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
        try {
            f();
        } catch (...) {
            m_host.reportError(std::current_exception(), "chart input");
        }
        present();
    } else {
        // Value-initialised, so that for the bool calls a failure reads as false: the chart did
        // not take the event.
        Result r{};
        try {
            r = f();
        } catch (...) {
            m_host.reportError(std::current_exception(), "chart input");
        }
        // Also after an error, as f may have drawn before it threw.
        present();
        return r;
    }
}

// Members are built in the order the class declares them: the host, then the control, for which
// sizeHost first sets the size, then the dispatch that wraps the control. With a pixel ratio of 2
// a device pixel is 7.5 twips, so 400 CSS pixels (6000 twips) make 800 device pixels.
WebChart::WebChart(val page, double cssWidth, double cssHeight, double pixelRatio)
    : m_page(page), m_host(page, kTwipsPerCssPixel / pixelRatio), m_control(sizeHost(m_host, cssWidth, cssHeight)),
      m_dispatch(m_control), m_events([this](DispId id, std::span<VariantRef> args) { raise(id, args); })
{
    // Attached last, so what the control does while it is being made raises nothing on the page.
    m_control.setEventSink(&m_events);
}

WebChart::~WebChart()
{
    // m_events is destroyed before m_control, so the control must let go of it first, or its own
    // teardown could raise into a dead sink.
    m_control.setEventSink(nullptr);
}

val WebChart::start(val attributes)
{
    val result = val::object();
    try {
        if (attributes.isNull() || attributes.isUndefined()) {
            m_control.InitProperties();
        } else {
            AttributeBag bag(attributes);
            m_control.ReadProperties(bag);
        }
    } catch (const Error& e) {
        result.set("error", errorObject(errorCode(e.category()), e.what()));
    }
    // The control is shown even when its properties failed, so the element still has a chart to
    // draw; the test below keeps the first error as the one reported.
    try {
        m_control.Show();
        m_control.Resize();
    } catch (const Error& e) {
        if (result["error"].isUndefined())
            result.set("error", errorObject(errorCode(e.category()), e.what()));
    }
    present();
    return result;
}

void WebChart::resize(double cssWidth, double cssHeight)
{
    sizeHost(m_host, cssWidth, cssHeight);
    input([&] { m_control.Resize(); });
}

val WebChart::call(const std::string& name, int kind, val args)
{
    val result = val::object();
    std::vector<VariantRef> refs;
    try {
        // The arguments are all converted before the member runs, so one bad value means nothing
        // was invoked.
        const unsigned n = args["length"].as<unsigned>();
        for (unsigned i = 0; i < n; ++i)
            refs.emplace_back(fromPage(args[i]));
    } catch (const Error& e) {
        result.set("error", errorObject(errorCode(e.category()), e.what()));
        return result;
    }
    const MemberKind memberKind =
        kind == 1 ? MemberKind::PropertyGet : (kind == 2 ? MemberKind::PropertyPut : MemberKind::Method);
    const InvokeResult r = m_dispatch.Invoke(name, memberKind, refs);
    if (r.ok())
        result.set("value", toPage(r.value));
    else
        result.set("error", errorObject(r.error->code, r.error->message));
    present();
    return result;
}

void WebChart::raise(DispId id, std::span<VariantRef> args)
{
    val values = val::array();
    for (const VariantRef& a : args)
        values.call<void>("push", toPage(a.get()));
    const int serial = ++m_raises;
    // The span points at the raiser's variables and is good only until this call returns. A
    // handler may call a member that raises another event, hence a stack; Pop removes the entry as
    // the scope ends, also by a C++ exception.
    m_raising.push_back({serial, args});
    struct Pop {
        std::vector<Raising>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_raising};
    // What a handler draws through the control shows before the event returns.
    present();
    m_page.call<void>("event", id, values, serial);
}

val WebChart::setEventArgument(int raise, int index, val value)
{
    // Only while its own event is being raised: a handler that kept `detail`
    // must not write into a later event's variables.
    for (Raising& r : m_raising) {
        // Matching by serial, not taking the top, lets an outer event's arguments be written while
        // an inner one is being raised.
        if (r.serial != raise)
            continue;
        if (index < 0 || static_cast<std::size_t>(index) >= r.args.size())
            break;
        try {
            r.args[static_cast<std::size_t>(index)].set(fromPage(value));
        } catch (const Error& e) {
            return errorObject(errorCode(e.category()), e.what());
        }
        break;
    }
    return val::undefined();
}

namespace {

// A switch that is on is an empty attribute, one that is off "false".
val attributeText(const Variant& value)
{
    return value.type() == VarType::Bool ? val(value.toFlag16() != 0 ? "" : "false") : val(value.toString());
}

} // namespace

val WebChart::persistedAttributes()
{
    MemoryPropertyBag bag;
    m_control.WriteProperties(bag);
    val out = val::object();
    for (const auto& [name, value] : bag.values())
        out.set(name, attributeText(value));
    return out;
}

val WebChart::persistedAttribute(const std::string& name)
{
    const MemberEntry* m = findTrelvoctlMember(name);
    // An unknown name, a member that is not persisted and a default value all give undefined, so
    // the page can treat undefined as no attribute to write.
    if (!m || !m->isPersisted())
        return val::undefined();
    const Variant value = m->get(m_control);
    return equalsDefault(value, m->defaultValue.toVariant()) ? val::undefined() : attributeText(value);
}

std::string WebChart::loadFigureReport(const std::string& fileName, bool takeRanges)
{
    std::string report;
    input([&] { report = m_control.loadFigureReport(fileName, takeRanges ? kTrue : kFalse); });
    return report;
}

void WebChart::resetView()
{
    input([&] { m_control.resetView(); });
}

std::string WebChart::svg()
{
    return svgOf(recordChart(m_control));
}

void WebChart::fitToFigure()
{
    input([&] { m_control.fitToFigure(); });
}

bool WebChart::setOption(const std::string& name, double value)
{
    InteractionOptions& o = m_control.interactionOptions();
    const bool on = value != 0;
    if (name == "pickTolerance")
        o.pickTolerance = value;
    else if (name == "turnDegreesPerPixel")
        o.turnDegreesPerPixel = value;
    else if (name == "focusFollowsPointer")
        o.focusFollowsPointer = on;
    else if (name == "liveTurning")
        o.liveTurning = on;
    else if (name == "wheelZoom")
        o.wheelZoom = on;
    else if (name == "zoomAboutPointer")
        o.zoomAboutPointer = on;
    else if (name == "ctrlDragPans")
        o.ctrlDragPans = on;
    else if (name == "modifiedKeysToHost")
        o.modifiedKeysToHost = on;
    else
        return false;
    return true;
}

WindowInput& WebChart::chartInput()
{
    // The input methods call this inside input, so a chart without input ends as a reported error,
    // not as an exception in the page.
    WindowInput* in = m_control.PictWChart().input();
    if (!in)
        throw Error(ErrorCategory::InvalidArgument, "the chart takes no input");
    return *in;
}

void WebChart::pointer(int kind, double x, double y, int button, int buttons, int modifiers, double time)
{
    PointerEvent e;
    e.x = x;
    e.y = y;
    e.button = static_cast<std::int16_t>(button);
    e.buttons = static_cast<std::int16_t>(buttons);
    e.modifiers = static_cast<unsigned>(modifiers);
    // JavaScript hands the time over as a double; the fraction of a millisecond is cut off, 12.9
    // becoming 12.
    e.time = static_cast<std::int64_t>(time);
    input([&] {
        if (kind == 0)
            chartInput().pointerPressed(e);
        else if (kind == 1)
            chartInput().pointerMoved(e);
        else
            chartInput().pointerReleased(e);
    });
}

bool WebChart::wheel(double x, double y, int delta, int modifiers, double time)
{
    WheelEvent e;
    e.x = x;
    e.y = y;
    e.delta = delta;
    e.modifiers = static_cast<unsigned>(modifiers);
    e.time = static_cast<std::int64_t>(time);
    return input([&] { return chartInput().wheelTurned(e); });
}

bool WebChart::key(bool down, int keyCode, int modifiers, bool autoRepeat)
{
    KeyEvent e;
    e.keyCode = static_cast<std::int16_t>(keyCode);
    e.modifiers = static_cast<unsigned>(modifiers);
    e.autoRepeat = autoRepeat;
    return input([&] { return down ? chartInput().keyPressed(e) : chartInput().keyReleased(e); });
}

bool WebChart::text(int codePoint, int modifiers)
{
    return input([&] {
        return chartInput().textTyped(static_cast<char32_t>(codePoint), static_cast<unsigned>(modifiers)).taken;
    });
}

void WebChart::focus(bool gained)
{
    // Through the host's windows, so that they know where the focus is: a
    // chart that lost it to the page takes it back when asked to.
    input([&] { m_host.moveFocus(gained ? &m_control.PictWChart() : nullptr); });
}

bool WebChart::hasFocus() const
{
    return m_control.hasFocus() != 0;
}

void WebChart::timerDue(int id)
{
    // The host reports a tick's errors itself, so this needs no input wrapper, just the present
    // for what the tick drew.
    m_host.timerDue(id);
    present();
}

void WebChart::present()
{
    RasterDevice& device = rasterOf(m_control.PictWChart());
    const PixelView& window = device.windowPixels();
    // A new size may move the mirror's storage, so the page must get the address and wrap it again
    // before the next put; while the size stays, so does the address.
    if (window.width != m_mirrorWidth || window.height != m_mirrorHeight) {
        m_mirrorWidth = window.width;
        m_mirrorHeight = window.height;
        m_mirror.assign(static_cast<std::size_t>(window.width) * window.height, 0xFF000000u);
        m_page.call<void>("resizeCanvas", window.width, window.height,
                          reinterpret_cast<std::uintptr_t>(m_mirror.data()));
    }
    if (!device.damaged() || window.width == 0 || window.height == 0)
        return;
    device.takeDamageTiles().rects(m_rects);
    for (const PixelRect& r : m_rects) {
        // The device's 0xFFRRGGBB words are B, G, R, A bytes; the canvas takes R, G, B, A.
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* from = window.row(y) + r.left;
            std::uint32_t* to = m_mirror.data() + static_cast<std::size_t>(y) * m_mirrorWidth + r.left;
            for (int x = 0, n = r.right - r.left; x < n; ++x) {
                const std::uint32_t v = from[x];
                // Green and alpha stay, red and blue swap: 0xFF123456 becomes 0xFF563412, which
                // little-endian memory holds as the bytes 12 34 56 FF.
                to[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            }
        }
    }
    // The mirror holds the whole window as it is, so runs of one band of
    // tiles may go into the canvas as one: a put costs about what copying
    // 2700 pixels does, so gaps of up to ten tiles are cheaper put than split.
    constexpr int kJoinedGap = 10 * DamageTiles::kTileWidth;
    PixelRect put{};
    for (const PixelRect& r : m_rects) {
        // Joining needs the rectangles of a band in order from left to right, since the right edge
        // is simply replaced. In tile widths, a run ending at 3 takes in a rectangle starting at
        // 13, a gap of 10, while one starting at 14 begins a new put.
        if (!put.empty() && r.top == put.top && r.bottom == put.bottom && r.left - put.right <= kJoinedGap) {
            put.right = r.right;
            continue;
        }
        if (!put.empty())
            m_page.call<void>("put", put.left, put.top, put.right - put.left, put.bottom - put.top);
        put = r;
    }
    // The loop sends a run when the next one begins, so the last is still to send.
    if (!put.empty())
        m_page.call<void>("put", put.left, put.top, put.right - put.left, put.bottom - put.top);
}

} // namespace trelvo::web
