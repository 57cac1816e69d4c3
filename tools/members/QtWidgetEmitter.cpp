// TrelvoWidget's share of the control's members: each property as a
// Q_PROPERTY with its accessors and change signal, each method as a
// Q_INVOKABLE, each event as a signal. Two outputs: the declarations, which
// the class body includes right after Q_OBJECT (moc reads them there), and
// the definitions, which TrelvoWidget.cpp includes where its `call` is known.
#include "Emitter.h"

#include <sstream>

namespace trelvo::members {

// Named apart from the other emitters, with which a unity build compiles it.
namespace qtwidget {

// Flag16 shares qint16 with Int16, so a flag crosses the widget as its 16-bit number, not as a
// bool. Void leaves the switch and gives the return type of a method without a result.
std::string qtType(ValueType type)
{
    switch (type) {
    case ValueType::Double: return "double";
    case ValueType::Single: return "float";
    case ValueType::Int16:
    case ValueType::Flag16: return "qint16";
    case ValueType::Int32: return "qint32";
    case ValueType::String: return "QString";
    case ValueType::PropertyBag: return "trelvo::PropertyBag";
    case ValueType::Void: break;
    }
    return "void";
}

// How a value is taken by a function of the widget.
std::string qtParam(ValueType type, const std::string& name)
{
    // Only a string goes by const reference: a String named New_X gives "const QString& New_X", a
    // Double gives "double New_X".
    return type == ValueType::String ? "const QString& " + name : qtType(type) + " " + name;
}

// A widget's string as the control's, and back: a file name in the platform's encoding, or UTF-8.
std::string toControl(ValueType type, ValueRole role, const std::string& e)
{
    if (type != ValueType::String)
        return e;
    // The conversion is put behind the expression as it stands, so a compound one would need its
    // own parentheses; the callers here pass bare parameter names.
    return role == ValueRole::FileName ? "QtHost::toFileName(" + e + ")" : e + ".toStdString()";
}

std::string fromControl(ValueType type, ValueRole role, const std::string& e)
{
    if (type != ValueType::String)
        return e;
    return role == ValueRole::FileName ? "QtHost::fromFileName(" + e + ")" : "QString::fromStdString(" + e + ")";
}

std::string putParam(const MemberEntry& m)
{
    return std::string("New_") + m.name;
}

// Puts ", " between what each returns for the parameters, in their order; no parameters give an
// empty string. The separator depends on out being non-empty, so the first piece must not be
// empty.
template <typename F>
std::string joined(std::span<const MethodParam> params, F&& each)
{
    std::string out;
    for (const MethodParam& p : params)
        out += (out.empty() ? "" : ", ") + each(p);
    return out;
}

// Walks the table once for each section of the class body. A Q_PROPERTY names its functions by the
// same expressions that declare them further down, so a change of naming must be made in both
// places and in definitions().
std::string declarations()
{
    std::ostringstream h;
    h << generatedBanner("qt-widget")
      << "// Included in the body of TrelvoWidget right after Q_OBJECT; the access after it is public.\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isProperty())
            continue;
        h << "    Q_PROPERTY(" << qtType(m.type) << " " << m.name << " READ " << m.name;
        // WRITE and NOTIFY come together: a read-only property gets neither a setter nor a Changed
        // signal below, and moc's code would not compile if it named one here.
        if (m.isWritable())
            h << " WRITE " << setterName(m) << " NOTIFY " << m.name << "Changed";
        // Property browsers leave out what the type library marks non-browsable.
        if (m.flags & kFuncFlagNonBrowsable)
            h << " DESIGNABLE false";
        h << ")\n";
    }

    h << "\npublic:\n    // The control's properties.\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isProperty())
            continue;
        h << "    " << qtType(m.type) << " " << m.name << "() const;\n";
        if (m.isWritable())
            h << "    void " << setterName(m) << "(" << qtParam(m.type, putParam(m)) << ");\n";
    }
    h << "\n    // The control's methods.\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (m.isProperty())
            continue;
        h << "    Q_INVOKABLE " << qtType(m.type) << " " << m.name << "("
          << joined(m.params,
                    [](const MethodParam& p) {
                        std::string s = qtParam(p.type, p.name);
                        // The default stands in the declaration alone, since C++ does not let the
                        // definition repeat it. Parameters after one with a default need one too,
                        // so the table must keep the optional ones last.
                        if (p.isOptional())
                            s += " = " + cppLiteral(p.defaultValue);
                        return s;
                    })
          << ");\n";
    }

    h << "\nsignals:\n    // The control's events, ids 1 to 16; arguments by reference.\n";
    for (const MemberDesc& e : events().members) {
        std::string params;
        // Event arguments are non-const references, strings too, so a directly connected slot can
        // change the emitter's variable; qtParam() would rule that out.
        for (const ParamDesc& p : e.params)
            params += (params.empty() ? "" : ", ") + qtType(p.type) + "& " + p.name;
        h << "    void " << e.name << "(" << params << ");\n";
    }
    h << "\n    // The control's properties changed.\n";
    // Relies on isWritable() being false for methods, as isProperty() is not asked first.
    // definitions() writes no bodies for signals because moc does.
    for (const MemberEntry& m : trelvoctlMembers())
        if (m.isWritable())
            h << "    void " << m.name << "Changed();\n";
    h << "\npublic:\n";
    return h.str();
}

std::string definitions()
{
    std::ostringstream cpp;
    cpp << generatedBanner("qt-widget")
        << "// Included in TrelvoWidget.cpp: a set or a method runs through call(), which gives a\n"
           "// host that has not chosen a new or a stored instance a new one first, and records errors.\n\n";
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isProperty())
            continue;
        // The getter is const and reads m_control directly, outside call(). For a plain string
        // property X it returns QString::fromStdString(m_control->X()).
        cpp << qtType(m.type) << " TrelvoWidget::" << m.name << "() const\n{\n    return "
            << fromControl(m.type, m.role, std::string("m_control->") + m.name + "()") << ";\n}\n\n";
        if (!m.isWritable())
            continue;
        cpp << "void TrelvoWidget::" << setterName(m) << "(" << qtParam(m.type, putParam(m)) << ")\n{\n"
            << "    call([&] { m_control->" << setterName(m) << "(" << toControl(m.type, m.role, putParam(m))
            << "); });\n}\n\n";
    }
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (m.isProperty())
            continue;
        const std::string params =
            joined(m.params, [](const MethodParam& p) { return qtParam(p.type, p.name); });
        const std::string args =
            joined(m.params, [](const MethodParam& p) { return toControl(p.type, p.role, p.name); });
        const std::string callee = std::string("m_control->") + m.name + "(" + args + ")";
        cpp << qtType(m.type) << " TrelvoWidget::" << m.name << "(" << params << ")\n{\n";
        // A method with a result returns what call() hands back from the lambda. A string result
        // is converted as Plain, whatever role the table gives, so it is read as UTF-8.
        if (m.type == ValueType::Void)
            cpp << "    call([&] { " << callee << "; });\n";
        else
            cpp << "    return call([&] { return " << fromControl(m.type, ValueRole::Plain, callee) << "; });\n";
        cpp << "}\n\n";
    }
    return cpp.str();
}

} // namespace qtwidget

const Emitter& qtWidgetEmitter()
{
    // Built at the first call and kept until the program ends, so the reference stays valid. The
    // texts must follow the order of the descriptions, because main() pairs them with the file
    // names by position.
    static const Emitter e{
        "qt-widget",
        {"TrelvoWidget's member declarations, for its class body", "their definitions, for TrelvoWidget.cpp"},
        [] { return std::vector<std::string>{qtwidget::declarations(), qtwidget::definitions()}; },
    };
    return e;
}

} // namespace trelvo::members
