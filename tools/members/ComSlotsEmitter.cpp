// The Windows server's slots of the dual interface `_Trelvoctl`, in the
// interface's order. Two outputs: the declarations, which ComControl's class
// body includes, and the definitions, which ComControlMembers.cpp includes
// beside the helpers they use (given, flag, newBstr, getter, member).
#include "Emitter.h"

#include <sstream>

namespace trelvo::members {

// Named apart from the other emitters, with which a unity build compiles it.
namespace comslots {

std::string comType(ValueType type)
{
    switch (type) {
    case ValueType::Double: return "double";
    case ValueType::Single: return "float";
    case ValueType::Int16: return "short";
    case ValueType::Int32: return "LONG";
    case ValueType::Flag16: return "VARIANT_BOOL";
    case ValueType::String: return "BSTR";
    case ValueType::PropertyBag: return "IDispatch*";
    case ValueType::Void: break;
    }
    return "void";
}

// A slot's value as the control takes it, and the control's result as the slot gives it.
std::string toControl(ValueType type, const std::string& e)
{
    return type == ValueType::String ? "fromBstr(" + e + ")" : e;
}

std::string fromControl(ValueType type, const std::string& e)
{
    if (type == ValueType::Flag16)
        return "flag(" + e + ")";
    if (type == ValueType::String)
        return "newBstr(" + e + ")";
    return e;
}

struct Slot {
    std::string signature; // name and parameters
    std::string body;
};

std::string putParam(const MemberEntry& m)
{
    return std::string("New_") + m.name;
}

std::vector<Slot> slots()
{
    std::vector<Slot> out;
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (m.isProperty()) {
            out.push_back({std::string("get_") + m.name + "(" + comType(m.type) + "* result)",
                           "    return getter(result, [&] { return "
                               + fromControl(m.type, std::string("control().") + m.name + "()") + "; });\n"});
            if (m.isWritable())
                out.push_back({std::string("put_") + m.name + "(" + comType(m.type) + " " + putParam(m) + ")",
                               "    return member([&] { control()." + setterName(m) + "("
                                   + toControl(m.type, putParam(m)) + "); });\n"});
            continue;
        }
        std::string params, required, args;
        for (const MethodParam& p : m.params) {
            params += (params.empty() ? "" : ", ") + comType(p.type) + "* " + p.name;
            // A caller that leaves an optional parameter out passes null.
            const std::string value = p.isOptional()
                                          ? std::string("(") + p.name + " ? *" + p.name + " : "
                                                + cppLiteral(p.defaultValue) + ")"
                                          : std::string("*") + p.name;
            if (!p.isOptional())
                required += (required.empty() ? "" : ", ") + std::string(p.name);
            args += (args.empty() ? "" : ", ") + toControl(p.type, value);
        }
        if (m.type != ValueType::Void) {
            params += (params.empty() ? "" : ", ") + comType(m.type) + "* result";
            required += (required.empty() ? "" : ", ") + std::string("result");
        }
        std::string body;
        // Every by-reference parameter must name a variable.
        if (!required.empty())
            body += "    if (!given(" + required + "))\n        return E_POINTER;\n";
        const std::string callee = std::string("control().") + m.name + "(" + args + ")";
        body += m.type == ValueType::Void ? "    return member([&] { " + callee + "; });\n"
                                          : "    return member([&] { *result = " + fromControl(m.type, callee)
                                                + "; });\n";
        out.push_back({std::string(m.name) + "(" + params + ")", body});
    }
    return out;
}

std::string declarations()
{
    std::ostringstream h;
    h << generatedBanner("com-slots") << "// Included in the body of ComControl, in a public section.\n";
    for (const Slot& s : slots())
        h << "    HRESULT STDMETHODCALLTYPE " << s.signature << " override;\n";
    return h.str();
}

std::string definitions()
{
    std::ostringstream cpp;
    cpp << generatedBanner("com-slots")
        << "// Included in ComControlMembers.cpp: each slot calls the control's member of the same\n"
           "// name on the shown control; an error comes back as its result code.\n\n";
    for (const Slot& s : slots())
        cpp << "HRESULT ComControl::" << s.signature << "\n{\n" << s.body << "}\n\n";
    return cpp.str();
}

} // namespace comslots

const Emitter& comSlotsEmitter()
{
    static const Emitter e{
        "com-slots",
        {"ComControl's slot declarations, for its class body", "their definitions, for ComControlMembers.cpp"},
        [] { return std::vector<std::string>{comslots::declarations(), comslots::definitions()}; },
    };
    return e;
}

} // namespace trelvo::members
