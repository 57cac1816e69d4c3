/*
 * Builds the description of the type library in memory and prints it as IDL. The control's
 * interface is derived from the member table and the event interface from a fixed list;
 * trelvoTypeLibrary puts them together once, and the accessors hand out parts of that single
 * instance. writeIdl walks a description and leaves each interface to writeInterface, which
 * composes its members from the small idl helpers. Guid's text form, used by both the IDL and the
 * registration records, is written and parsed here as well.
 */
#include "trelvo/automation/TypeLibrary.h"

#include "trelvo/automation/MemberTable.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace trelvo {

// These are the lasting identities that clients bind to. The class id also names the registration
// file, so a changed one would no longer find records written under the old.
const Guid kTrelvoLibraryId{0x00AAD609, 0xCDAC, 0x45C8, {0xAB, 0x31, 0x3A, 0xAD, 0xB6, 0xD8, 0x9C, 0xA1}};
const Guid kTrelvoctlClassId{0x3A265512, 0xA428, 0x42B8, {0xA1, 0xD2, 0xE8, 0x45, 0x11, 0xF6, 0xAB, 0x07}};
const Guid kTrelvoctlInterfaceId{0x6DCBE41E, 0x1DBF, 0x47B3, {0xA7, 0xC6, 0x7F, 0xA8, 0x49, 0x51, 0xC0, 0xEE}};
const Guid kTrelvoctlEventsId{0xBED3A22B, 0x2D78, 0x49CE, {0x8E, 0x46, 0xB0, 0x86, 0x36, 0xF2, 0xD3, 0x6A}};

// The result has 38 characters, braces included, so with its terminator it fits the buffer.
std::string Guid::toString() const
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(data1),
                  static_cast<unsigned>(data2), static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3],
                  data4[4], data4[5], data4[6], data4[7]);
    return buf;
}

// Takes 36 characters bare or 38 with both braces, in either letter case. A single brace makes 37
// and is refused, like any other length.
std::optional<Guid> Guid::parse(std::string_view text)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return std::nullopt;
    std::uint8_t bytes[16];
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The dashes stand at fixed places. The other 32 characters form 16 pairs, which fill
        // bytes exactly.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            // tolower is undefined for negative values other than EOF, hence the detour through
            // unsigned char.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        // The groups have even lengths (8, 4, 4, 4, 12), so a pair never straddles an expected
        // dash and the last one starts at 34, keeping i + 1 in range. A dash in the wrong place is
        // no hex digit and is refused.
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
    }
    Guid g;
    // The text gives the first three fields with their highest byte first, so they are put
    // together by shifts and do not depend on the machine's byte order: 00 AA D6 09 becomes
    // 0x00AAD609.
    g.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    g.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    return g;
}

const char* idlTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Void: return "void";
    case ValueType::Int16: return "short";
    case ValueType::Int32: return "long";
    case ValueType::Single: return "float";
    case ValueType::Double: return "double";
    case ValueType::Flag16: return "VARIANT_BOOL";
    case ValueType::String: return "BSTR";
    // The bag of the two never-raised property events is a late-bound object:
    // no library of a control framework that would supply a bag type exists
    // where the type library is compiled, so only stdole2.tlb is imported.
    case ValueType::PropertyBag: return "IDispatch*";
    }
    return "void";
}

namespace {

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Equal lengths also keep b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// The kind is needed because the get and the put of a property share one id. The pointer refers
// into members and holds only while that vector is unchanged.
const MemberDesc* InterfaceDesc::find(DispId dispId, MemberKind kind) const
{
    for (const MemberDesc& m : members)
        if (m.dispId == dispId && m.kind == kind)
            return &m;
    return nullptr;
}

// Names are matched without regard to case, as late-bound callers expect. The first hit will do,
// since a property's get and put carry the same id.
std::optional<DispId> InterfaceDesc::dispIdOf(std::string_view name) const
{
    for (const MemberDesc& m : members)
        if (equalNoCase(m.name, name))
            return m.dispId;
    return std::nullopt;
}

// Unlike dispIdOf, this compares the exact case.
const InterfaceDesc* TypeLibrary::findInterface(std::string_view name) const
{
    for (const InterfaceDesc& i : interfaces)
        if (i.name == name)
            return &i;
    return nullptr;
}

std::string TypeLibrary::versionString() const
{
    return std::to_string(majorVersion) + "." + std::to_string(minorVersion);
}

namespace {

using VT = ValueType;

// A required parameter passed by reference, without a default; inOut("width", VT::Int16) ends up
// in the IDL as "[in, out] short* width".
ParamDesc inOut(std::string name, ValueType type)
{
    return {std::move(name), type, true, false, std::nullopt};
}

// Appends methods that have neither flags nor help text to an interface it only refers to, which
// must outlive the builder.
class InterfaceBuilder {
public:
    explicit InterfaceBuilder(InterfaceDesc& iface) : m_iface(iface) {}

    void method(DispId id, std::string name, std::vector<ParamDesc> params = {}, ValueType result = VT::Void)
    {
        m_iface.members.push_back({std::move(name), MemberKind::Method, id, std::move(params), result, 0, {}});
    }

private:
    InterfaceDesc& m_iface;
};

// The slots of each member of the table: a method's or a get's one, a read-write property's get then put.
InterfaceDesc buildControlInterface()
{
    InterfaceDesc iface;
    iface.name = "_Trelvoctl";
    iface.id = kTrelvoctlInterfaceId;
    iface.dual = true;
    iface.hidden = true;
    iface.nonExtensible = true;

    // The order of the table becomes the order of the members, and in a dual interface that is the
    // order of the vtable slots. Moving an entry therefore breaks clients compiled against the
    // earlier layout.
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isProperty()) {
            std::vector<ParamDesc> params;
            for (const MethodParam& p : m.params) {
                // A parameter is optional exactly when the table gives it a default, so the IDL
                // shows both attributes or neither.
                const bool optional = !p.defaultValue.isNone();
                params.push_back({p.name, p.type, true, optional,
                                  optional ? std::optional<Variant>(p.defaultValue.toVariant()) : std::nullopt});
            }
            iface.members.push_back({m.name, MemberKind::Method, m.dispId, std::move(params), m.type, m.flags,
                                     m.helpString});
            continue;
        }
        iface.members.push_back({m.name, MemberKind::PropertyGet, m.dispId, {}, m.type, m.flags, m.helpString});
        if (m.isWritable()) {
            // The new value is passed by value, unlike the parameters of methods, so its IDL
            // attribute is plain "in".
            ParamDesc value{std::string("New_") + m.name, m.type, false, false, std::nullopt};
            iface.members.push_back(
                {m.name, MemberKind::PropertyPut, m.dispId, {value}, VT::Void, m.flags, m.helpString});
        }
    }
    return iface;
}

InterfaceDesc buildEventInterface()
{
    InterfaceDesc iface;
    iface.name = "__Trelvoctl";
    iface.id = kTrelvoctlEventsId;
    iface.hidden = true;
    iface.nonExtensible = true;

    const auto d = [](const char* n) { return inOut(n, VT::Double); };
    const auto i16 = [](const char* n) { return inOut(n, VT::Int16); };
    const auto sng = [](const char* n) { return inOut(n, VT::Single); };
    const std::vector<ParamDesc> mouse{i16("Button"), i16("Shift"), sng("x"), sng("y")};
    const std::vector<ParamDesc> key{i16("KeyCode"), i16("Shift")};

    InterfaceBuilder b(iface);
    // The ids are set by hand here, not taken from the member table. Event handlers tell events
    // apart by id, so an existing number has to stay with its event.
    b.method(1, "LineSelected",
             {d("x1"), d("y1"), d("z1"), d("x2"), d("y2"), d("z2"), i16("width"), inOut("color", VT::Int32)});
    b.method(2, "PointSelected", {d("x"), d("y"), d("z"), i16("width"), inOut("color", VT::Int32)});
    b.method(3, "WriteProperties", {inOut("PropBag", VT::PropertyBag)});
    b.method(4, "Resize");
    b.method(5, "ReadProperties", {inOut("PropBag", VT::PropertyBag)});
    b.method(6, "Paint");
    b.method(7, "MouseUp", mouse);
    b.method(8, "MouseMove", mouse);
    b.method(9, "MouseDown", mouse);
    b.method(10, "KeyUp", key);
    b.method(11, "KeyPress", {i16("KeyAscii")});
    b.method(12, "KeyDown", key);
    b.method(13, "InitProperties");
    b.method(14, "DblClick");
    b.method(15, "Click");
    b.method(16, "Change");
    return iface;
}

TypeLibrary buildTypeLibrary()
{
    TypeLibrary lib;
    lib.name = "Trelvo";
    lib.id = kTrelvoLibraryId;
    lib.majorVersion = 1;
    lib.minorVersion = 0;
    lib.locale = 0x409;
    lib.helpString = "Trelvo";
    lib.control = true;
    lib.imports = {{"stdole2.tlb", "OLE Automation"}};
    // The order is fixed: trelvoctlInterface takes element 0 and trelvoctlEvents element 1.
    lib.interfaces = {buildControlInterface(), buildEventInterface()};
    // The class refers to its interfaces by name, so these strings must equal the names set in the
    // two build functions.
    lib.coclasses = {{"Trelvoctl", kTrelvoctlClassId, true, "_Trelvoctl", "__Trelvoctl"}};
    return lib;
}

// Quotes and backslashes get a backslash, so that neither can end the IDL string early: a"b is
// written as "a\"b".
std::string idlQuoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The cast to unsigned prints a negative id in two's complement, always with eight digits: 1 gives
// 0x00000001 and -1 gives 0xFFFFFFFF.
std::string hexId(DispId id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(id));
    return buf;
}

// IDL's uuid attribute takes the identifier without the braces that toString puts around it.
std::string idlGuid(const Guid& g)
{
    std::string s = g.toString();
    return s.substr(1, s.size() - 2);
}

// Strings are quoted and flags go out as their number, not as a word; other types use their plain
// text.
std::string idlDefault(const Variant& v)
{
    switch (v.type()) {
    case VarType::String: return idlQuoted(v.toString());
    case VarType::Bool: return std::to_string(v.toFlag16());
    default: return v.toString();
    }
}

std::string idlParam(const ParamDesc& p)
{
    std::string attrs = p.byRef ? "in, out" : "in";
    if (p.optional)
        attrs += ", optional";
    if (p.defaultValue)
        attrs += ", defaultvalue(" + idlDefault(*p.defaultValue) + ")";
    return "[" + attrs + "] " + idlTypeName(p.type) + (p.byRef ? "* " : " ") + p.name;
}

// In a dual interface the function itself returns an HRESULT, so the result becomes a last [out,
// retval] parameter. A dispinterface states the result as the return type, and its caller passes
// false.
std::string idlParams(const MemberDesc& m, bool withResult)
{
    std::string out;
    for (const ParamDesc& p : m.params) {
        if (!out.empty())
            out += ", ";
        out += idlParam(p);
    }
    if (withResult && m.result != VT::Void) {
        if (!out.empty())
            out += ", ";
        out += std::string("[out, retval] ") + idlTypeName(m.result) + "* result";
    }
    return out;
}

// Get and put appear under the same name and id, and propget or propput is what separates them. An
// event without flags or help text gets just its id, as in "[id(0x00000001)]".
std::string memberAttributes(const MemberDesc& m)
{
    std::string attrs = "id(" + hexId(m.dispId) + ")";
    if (m.kind == MemberKind::PropertyGet)
        attrs += ", propget";
    if (m.kind == MemberKind::PropertyPut)
        attrs += ", propput";
    if (m.flags & kFuncFlagNonBrowsable)
        attrs += ", nonbrowsable";
    if (!m.helpString.empty())
        attrs += ", helpstring(" + idlQuoted(m.helpString) + ")";
    return "[" + attrs + "]";
}

// Writes one of two forms: a dual interface derived from IDispatch, or a dispinterface for
// everything else.
void writeInterface(std::ostream& out, const InterfaceDesc& iface)
{
    std::vector<std::string> attrs{"uuid(" + idlGuid(iface.id) + ")"};
    if (iface.hidden)
        attrs.push_back("hidden");
    if (iface.dual) {
        attrs.push_back("dual");
        // An IDL compiler takes nonextensible on an interface only, not on a dispinterface.
        if (iface.nonExtensible)
            attrs.push_back("nonextensible");
        attrs.push_back("oleautomation");
    }
    out << "    [\n";
    // The attributes are collected first because which of them comes last depends on the flags,
    // and the last takes no comma.
    for (std::size_t i = 0; i < attrs.size(); ++i)
        out << "      " << attrs[i] << (i + 1 < attrs.size() ? ",\n" : "\n");
    if (iface.dual) {
        out << "    ]\n    interface " << iface.name << " : IDispatch {\n";
        for (const MemberDesc& m : iface.members)
            out << "        " << memberAttributes(m) << "\n        HRESULT " << m.name << "(" << idlParams(m, true)
                << ");\n";
    } else {
        // The properties section stays empty, since each member is written as a method.
        out << "    ]\n    dispinterface " << iface.name << " {\n        properties:\n        methods:\n";
        for (const MemberDesc& m : iface.members)
            out << "            " << memberAttributes(m) << "\n            " << idlTypeName(m.result) << " "
                << m.name << "(" << idlParams(m, false) << ");\n";
    }
    out << "    };\n\n";
}

} // namespace

// Built on the first call and kept until the program ends, so references into it stay valid. C++
// makes this initialisation thread-safe, and building late also means the member table is not read
// during static initialisation unless someone asks then.
const TypeLibrary& trelvoTypeLibrary()
{
    static const TypeLibrary library = buildTypeLibrary();
    return library;
}

const InterfaceDesc& trelvoctlInterface()
{
    return trelvoTypeLibrary().interfaces[0];
}

const InterfaceDesc& trelvoctlEvents()
{
    return trelvoTypeLibrary().interfaces[1];
}

// The order follows what IDL needs: the import, the library's attributes, forward declarations,
// the interfaces in full, and last the classes that name them.
std::string writeIdl(const TypeLibrary& library)
{
    std::ostringstream out;
    char locale[16];
    // Padded to four digits, so 0x409 appears as 0x0409 here but as 0x409 in a registration
    // record.
    std::snprintf(locale, sizeof locale, "0x%04X", static_cast<unsigned>(library.locale));
    // The base interfaces (IDispatch) come from the platform's IDL files.
    out << "import \"oaidl.idl\";\n\n";
    out << "[\n  uuid(" << idlGuid(library.id) << "),\n  version(" << library.versionString() << "),\n  lcid("
        << locale << "),\n  helpstring(" << idlQuoted(library.helpString) << ")";
    if (library.control)
        out << ",\n  control";
    out << "\n]\nlibrary " << library.name << "\n{\n";
    for (const ImportedLibrary& import : library.imports)
        out << "    // " << import.description << "\n    importlib(" << idlQuoted(import.fileName) << ");\n";
    out << "\n";
    // With every interface declared up front, the bodies that follow can refer to each other in
    // any order.
    for (const InterfaceDesc& iface : library.interfaces)
        out << "    " << (iface.dual ? "interface " : "dispinterface ") << iface.name << ";\n";
    out << "\n";
    for (const InterfaceDesc& iface : library.interfaces)
        writeInterface(out, iface);
    for (const CoClassDesc& c : library.coclasses) {
        out << "    [\n      uuid(" << idlGuid(c.id) << "),\n      version(" << library.versionString() << ")";
        if (c.control)
            out << ",\n      control";
        out << "\n    ]\n    coclass " << c.name << " {\n";
        // An empty name means the class has no such interface, and the line is left out.
        if (!c.defaultInterface.empty())
            out << "        [default] interface " << c.defaultInterface << ";\n";
        if (!c.defaultSource.empty())
            out << "        [default, source] dispinterface " << c.defaultSource << ";\n";
        out << "    };\n";
    }
    out << "};\n";
    return out.str();
}

} // namespace trelvo
