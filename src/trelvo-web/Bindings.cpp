// The module's face to JavaScript: the chart object of each element, and the
// member table as data, from which the element's members and type
// declarations are made.
#include "trelvo-web/WebChart.h"

#include "trelvo/automation/MemberTable.h"
#include "trelvo/automation/TypeLibrary.h"

#include <emscripten/bind.h>

namespace trelvo::web {

namespace {

using emscripten::val;

const char* typeName(ValueType type)
{
    switch (type) {
    case ValueType::Void: return "void";
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Single: return "single";
    case ValueType::Double: return "double";
    case ValueType::Flag16: return "flag16";
    case ValueType::String: return "string";
    case ValueType::PropertyBag: return "propertyBag";
    }
    return "void";
}

val constant(const ConstantValue& c)
{
    if (c.isNone())
        return val::undefined();
    if (c.type == ValueType::String)
        return val(std::string(c.text));
    if (c.type == ValueType::Flag16)
        return val(c.number != 0);
    return val(c.number);
}

val params(const std::vector<ParamDesc>& list)
{
    val out = val::array();
    for (const ParamDesc& p : list) {
        val param = val::object();
        param.set("name", p.name);
        param.set("type", typeName(p.type));
        param.set("optional", p.optional);
        param.set("byRef", p.byRef);
        out.call<void>("push", param);
    }
    return out;
}

/// The members (with their parameters' defaults), the events and the
/// persisted properties, as the member table and the type library hold them.
val describe()
{
    val members = val::array();
    for (const MemberEntry& m : trelvoctlMembers()) {
        val member = val::object();
        member.set("name", std::string(m.name));
        member.set("dispId", m.dispId);
        member.set("shape", m.shape == MemberShape::Method ? "method"
                                                            : (m.isWritable() ? "property" : "readonly"));
        member.set("type", typeName(m.type));
        member.set("help", std::string(m.helpString));
        val ps = val::array();
        for (const MethodParam& p : m.params) {
            val param = val::object();
            param.set("name", std::string(p.name));
            param.set("type", typeName(p.type));
            param.set("optional", !p.defaultValue.isNone());
            param.set("default", constant(p.defaultValue));
            ps.call<void>("push", param);
        }
        member.set("params", ps);
        if (m.isPersisted()) {
            member.set("persistOrder", m.persistOrder);
            member.set("persistDefault", constant(m.persistDefault));
        }
        members.call<void>("push", member);
    }
    val events = val::array();
    for (const MemberDesc& e : trelvoctlEvents().members) {
        val event = val::object();
        event.set("name", e.name);
        event.set("id", e.dispId);
        event.set("help", e.helpString);
        event.set("params", params(e.params));
        events.call<void>("push", event);
    }
    val out = val::object();
    out.set("slots", static_cast<int>(trelvoctlInterface().members.size()));
    out.set("members", members);
    out.set("events", events);
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(trelvo_web)
{
    emscripten::function("describe", &describe);
    emscripten::class_<WebChart>("WebChart")
        .constructor<val, double, double, double>()
        .function("start", &WebChart::start)
        .function("resize", &WebChart::resize)
        .function("call", &WebChart::call)
        .function("setEventArgument", &WebChart::setEventArgument)
        .function("persistedAttributes", &WebChart::persistedAttributes)
        .function("loadFigureReport", &WebChart::loadFigureReport)
        .function("setOption", &WebChart::setOption)
        .function("pointerDown", &WebChart::pointerDown)
        .function("pointerMove", &WebChart::pointerMove)
        .function("pointerUp", &WebChart::pointerUp)
        .function("keyDown", &WebChart::keyDown)
        .function("keyPress", &WebChart::keyPress)
        .function("keyUp", &WebChart::keyUp)
        .function("focus", &WebChart::focus)
        .function("hasFocus", &WebChart::hasFocus)
        .function("timerDue", &WebChart::timerDue)
        .function("present", &WebChart::present);
}

} // namespace trelvo::web
