#include "Emitter.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace trelvo::members {

std::span<const Emitter* const> emitters()
{
    static const Emitter* const all[] = {&idlEmitter(), &qtWidgetEmitter(), &comSlotsEmitter(),
                                          &winResourcesEmitter(), &webElementEmitter()};
    return all;
}

std::string generatedBanner(const char* emitter)
{
    return std::string("// Generated from the control's member table by tools/members (") + emitter
           + "): do not edit.\n";
}

std::string setterName(const MemberEntry& m)
{
    std::string name = m.name;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "set" + name;
}

std::string quotedLiteral(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string cppLiteral(const ConstantValue& c)
{
    switch (c.type) {
    case ValueType::Flag16:
        if (c.number == kTrue)
            return "kTrue";
        if (c.number == kFalse)
            return "kFalse";
        break;
    case ValueType::String: return quotedLiteral(c.text);
    default: break;
    }
    char buf[32];
    if (c.number == std::trunc(c.number))
        std::snprintf(buf, sizeof buf, "%.0f", c.number);
    else
        std::snprintf(buf, sizeof buf, "%.17g", c.number);
    return buf;
}

const InterfaceDesc& events()
{
    return trelvoctlEvents();
}

} // namespace trelvo::members
