#pragma once
#include "trelvo-web/WebHost.h"

#include "trelvo/automation/DispatchEventSink.h"
#include "trelvo/automation/TrelvoctlDispatch.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/raster/DamageTiles.h"

#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace trelvo::web {

/// One control behind a <trelvo-chart> element: the control on its web host,
/// its late-bound interface and its events, and the canvas it shows.
///
/// The element calls in with the page's values (numbers, booleans, strings)
/// and gets back plain objects; after every call that may draw, the tiles of
/// the chart that changed are put into the canvas (page.put(x, y, w, h) over
/// the RGBA mirror the page wraps as an ImageData: page.resizeCanvas(w, h,
/// address)). Events reach page.event(id, values, raise); a handler's write
/// to an argument comes back through setEventArgument at once.
class WebChart {
public:
    /// cssWidth x cssHeight CSS pixels at `pixelRatio` device pixels a CSS pixel.
    WebChart(emscripten::val page, double cssWidth, double cssHeight, double pixelRatio);
    ~WebChart();

    /// A new instance (attributes null) or one restored from the element's
    /// attributes (name -> text), then shown. Fails as ReadProperties fails.
    emscripten::val start(emscripten::val attributes);
    /// The element's new size in CSS pixels.
    void resize(double cssWidth, double cssHeight);

    /// A member by name: kind 0 a method, 1 a property get, 2 a put.
    /// { value } or { error: { code, number, description } }.
    emscripten::val call(const std::string& name, int kind, emscripten::val args);
    /// A handler wrote the argument `index` of the event raised as `raise`
    /// (while it is being raised; afterwards nothing). An error object when
    /// the value has no form of the control's.
    emscripten::val setEventArgument(int raise, int index, emscripten::val value);
    /// The persisted properties that differ from their defaults, as attribute texts.
    emscripten::val persistedAttributes();
    /// One persisted property's attribute text; undefined when it holds its default.
    emscripten::val persistedAttribute(const std::string& name);
    /// Loads a figure file as LoadFigure does and tells why it stopped early (empty when it did not).
    std::string loadFigureReport(const std::string& fileName, bool takeRanges);
    /// The view of a new instance again: pan 0, zoom 1, the default angles and distances.
    void resetView();
    /// The chart as SVG vectors.
    std::string svg();
    /// Frames the figure: the zoom and the pan that show it whole.
    void fitToFigure();
    /// A comfort of the chart's input (InteractionOptions), by its name; false for no such comfort.
    bool setOption(const std::string& name, double value);

    // Raw input, as the page gets it, at pixels of the chart's window; it
    // goes to the core's input of the chart, which makes the control's
    // events of it. Modifiers are bits 1 Shift, 2 Ctrl, 4 Alt, 8 Meta;
    // buttons 1 left, 2 right, 4 middle; times in milliseconds. The calls
    // that return a bool say whether the chart took the event.
    /// kind 0 a press, 1 a move, 2 a release.
    void pointer(int kind, double x, double y, int button, int buttons, int modifiers, double time);
    bool wheel(double x, double y, int delta, int modifiers, double time);
    bool key(bool down, int keyCode, int modifiers, bool autoRepeat);
    bool text(int codePoint, int modifiers);
    void focus(bool gained);
    /// The control holds the keyboard focus (the page's canvas should too).
    bool hasFocus() const;

    void timerDue(int id);
    /// Puts what changed since the last time into the canvas.
    void present();

private:
    void raise(DispId id, std::span<VariantRef> args);
    template <typename F>
    auto input(F&& f);
    WindowInput& chartInput();

    emscripten::val m_page;
    WebHost m_host;
    Trelvoctl m_control;
    TrelvoctlDispatch m_dispatch;
    DispatchEventSink m_events;
    struct Raising {
        int serial;
        std::span<VariantRef> args;
    };
    std::vector<Raising> m_raising; // the events being raised, the innermost last
    int m_raises = 0;
    std::vector<std::uint32_t> m_mirror; // RGBA bytes of the window, as the canvas takes them
    int m_mirrorWidth = 0, m_mirrorHeight = 0;
    std::vector<PixelRect> m_rects;
};

} // namespace trelvo::web
