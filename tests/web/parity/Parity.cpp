// The input script every platform's test runs (tests/support/InputParity.h),
// for the browser suite: each run's actions at their window pixels, and the
// control's events to its host that the headless host gives for them, which
// <trelvo-chart> must give for the same input in Chromium.
#include "../../support/InputParity.h"

#include <emscripten/bind.h>

using namespace trelvo;
using namespace trelvo::parity;
using emscripten::val;

namespace {

const char* kindName(Action::Kind k)
{
    switch (k) {
    case Action::Move: return "move";
    case Action::Press: return "press";
    case Action::Release: return "release";
    case Action::DoubleClick: return "doubleClick";
    case Action::Wheel: return "wheel";
    case Action::KeyDown: return "keyDown";
    case Action::KeyUp: return "keyUp";
    }
    return "";
}

val runsOfTheScript()
{
    val out = val::array();
    for (const Run& run : runs()) {
        val actions = val::array();
        val lines = val::array();
        const std::vector<std::string> all = headless(run, 15, [&](const Action& a, int x, int y) {
            val action = val::object();
            action.set("kind", kindName(a.kind));
            action.set("x", x);
            action.set("y", y);
            action.set("button", a.button);
            action.set("modifiers", a.modifiers);
            action.set("delta", a.delta);
            action.set("keyCode", a.keyCode);
            action.set("text", static_cast<int>(a.text));
            actions.call<void>("push", action);
        });
        // The control's events to its host: the chart surface's are not the page's to see.
        for (const std::string& line : all)
            if (line.rfind("host ", 0) == 0)
                lines.call<void>("push", line);
        const InteractionOptions& o = run.options;
        val options = val::object();
        options.set("wheelZoom", o.wheelZoom);
        options.set("zoomAboutPointer", o.zoomAboutPointer);
        options.set("ctrlDragPans", o.ctrlDragPans);
        options.set("liveTurning", o.liveTurning);
        options.set("modifiedKeysToHost", o.modifiedKeysToHost);
        val r = val::object();
        r.set("name", run.name);
        r.set("options", options);
        r.set("actions", actions);
        r.set("lines", lines);
        out.call<void>("push", r);
    }
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(trelvo_web_parity)
{
    emscripten::function("runs", &runsOfTheScript);
}
