// The module's face to JavaScript: the chart object behind each element.
#include "trelvo-web/WebChart.h"

#include <emscripten/bind.h>

namespace trelvo::web {

EMSCRIPTEN_BINDINGS(trelvo_web)
{
    emscripten::class_<WebChart>("WebChart")
        .constructor<emscripten::val, double, double, double>()
        .function("start", &WebChart::start)
        .function("resize", &WebChart::resize)
        .function("call", &WebChart::call)
        .function("setEventArgument", &WebChart::setEventArgument)
        .function("persistedAttributes", &WebChart::persistedAttributes)
        .function("loadFigureReport", &WebChart::loadFigureReport)
        .function("setOption", &WebChart::setOption)
        .function("resetView", &WebChart::resetView)
        .function("svg", &WebChart::svg)
        .function("fitToFigure", &WebChart::fitToFigure)
        .function("pointer", &WebChart::pointer)
        .function("wheel", &WebChart::wheel)
        .function("key", &WebChart::key)
        .function("text", &WebChart::text)
        .function("focus", &WebChart::focus)
        .function("hasFocus", &WebChart::hasFocus)
        .function("timerDue", &WebChart::timerDue)
        .function("present", &WebChart::present);
}

} // namespace trelvo::web
