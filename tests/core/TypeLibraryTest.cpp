/*
 * Pins the published shape of the automation type library: names, order, dispatch ids, parameter
 * passing, flags and the IDL text written from it. Each member description is flattened into one
 * line of text and compared with two hand-written tables, one for the main interface and one for
 * the events. Further tests check the rules that tie ids to names, the text forms of a GUID, and
 * that the IDL repeats what the descriptions hold. A change to the interface therefore has to be
 * made in the library and in these tables together.
 */
#include "trelvo/automation/TypeLibrary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

// The switch has no default, so the question mark is reached only by a value outside the listed
// ones; it then shows up as a mismatch in the compared signature.
std::string typeName(ValueType t)
{
    switch (t) {
    case ValueType::Void: return "void";
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Single: return "single";
    case ValueType::Double: return "double";
    case ValueType::Flag16: return "Flag16";
    case ValueType::String: return "string";
    case ValueType::PropertyBag: return "PropertyBag";
    }
    return "?";
}

// "kind name(&byRefParam:type, valueParam:type, &optionalParam:type?=default) -> result"
std::string signature(const MemberDesc& m)
{
    // Indexed by the numeric value of the kind, so this order must follow MemberKind: method 0,
    // get 1, put 2.
    static const char* kinds[] = {"method ", "get ", "put "};
    std::string s = kinds[static_cast<int>(m.kind)] + m.name + "(";
    for (std::size_t i = 0; i < m.params.size(); ++i) {
        const ParamDesc& p = m.params[i];
        if (i)
            s += ", ";
        // The ampersand marks a by-reference parameter. The optional mark and the default are
        // written independently, so a parameter that has one without the other is told apart: an
        // optional False flag ends in "?=False".
        s += (p.byRef ? "&" : "") + p.name + ":" + typeName(p.type);
        if (p.optional)
            s += "?";
        if (p.defaultValue)
            s += "=" + p.defaultValue->toString();
    }
    s += ")";
    // A void result leaves the arrow out, so a method that starts or stops returning a value
    // changes its line.
    if (m.result != ValueType::Void)
        s += " -> " + typeName(m.result);
    return s;
}

// The position in this list is the slot, so entries must not be sorted or regrouped. Methods take
// their parameters by reference, while a property put takes its one value directly. Some long
// entries are two adjacent literals joined by the language, with no comma between them; a comma
// there would make two slots of one.
const std::vector<std::string> kSlots = {
    "method SaveFigure(&filename:string)",
    "method LoadFigure(&filename:string, &changeXYZranges:Flag16?=False)",
    "method SaveImage(&filename:string)",
    "method PrintImage()",
    "get hwnd() -> int32",
    "get hDC() -> int32",
    "get Xmin() -> double",
    "put Xmin(New_Xmin:double)",
    "get Xmax() -> double",
    "put Xmax(New_Xmax:double)",
    "get Ymin() -> double",
    "put Ymin(New_Ymin:double)",
    "get Ymax() -> double",
    "put Ymax(New_Ymax:double)",
    "get Zmin() -> double",
    "put Zmin(New_Zmin:double)",
    "get Zmax() -> double",
    "put Zmax(New_Zmax:double)",
    "method draw3Dsystem()",
    "method vector(&a1:double, &a2:double, &a3:double)",
    "method showVector(&x:double, &y:double)",
    "method rotateByZaxe(&angleDegrees:double)",
    "method Zoom(&mult:double)",
    "method Show3D(&withoutTrails:Flag16)",
    "method rotateByXaxe(&angleDegrees:double)",
    "method rotateByYaxe(&angleDegrees:double)",
    "get show3DplaneXY() -> Flag16",
    "put show3DplaneXY(New_show3DplaneXY:Flag16)",
    "get angle1() -> double",
    "put angle1(New_angle1:double)",
    "get angle2() -> double",
    "put angle2(New_angle2:double)",
    "method AddPoint3D(&x1:double, &y1:double, &z1:double, &width:int16, &color:int32) -> Flag16",
    "method RemovePoint3D(&x1:double, &y1:double, &z1:double, &updateGraphArea:Flag16) -> Flag16",
    "method AddLine3D(&x1:double, &y1:double, &z1:double, &x2:double, &y2:double, &z2:double, &width:int16, "
    "&color:int32) -> Flag16",
    "method AddLine3DbyPoints(&PointIndex1:int16, &PointIndex2:int16, &width:int16, &color:int32) -> Flag16",
    "method RemoveLine3D(&x1:double, &y1:double, &z1:double, &x2:double, &y2:double, &z2:double, "
    "&updateGraphArea:Flag16) -> Flag16",
    "get drawXYZproportional2Ranges() -> Flag16",
    "put drawXYZproportional2Ranges(New_drawXYZproportional2Ranges:Flag16)",
    "get show3Dboundaries() -> Flag16",
    "put show3Dboundaries(New_show3Dboundaries:Flag16)",
    "get show3Daxes() -> Flag16",
    "put show3Daxes(New_show3Daxes:Flag16)",
    "method ClearAll3Dsegments()",
    "method ClearAll3D()",
    "get isPerspective() -> Flag16",
    "put isPerspective(New_isPerspective:Flag16)",
    "get LineColor() -> int32",
    "put LineColor(New_LineColor:int32)",
    "get BackColor() -> int32",
    "put BackColor(New_BackColor:int32)",
    "get PictureFileName() -> string",
    "put PictureFileName(New_PictureFileName:string)",
    "get distanceP() -> double",
    "put distanceP(New_distanceP:double)",
    "get distanceO() -> double",
    "put distanceO(New_distanceO:double)",
    "get BorderStyle() -> int16",
    "put BorderStyle(New_BorderStyle:int16)",
    "get show3DaxesNames() -> Flag16",
    "put show3DaxesNames(New_show3DaxesNames:Flag16)",
    "get SelectLineByMouse() -> Flag16",
    "put SelectLineByMouse(New_SelectLineByMouse:Flag16)",
    "get SelectPointByMouse() -> Flag16",
    "put SelectPointByMouse(New_SelectPointByMouse:Flag16)",
};

// The position gives the dispatch id, counted from 1: LineSelected is 1 and Change is 16.
// Inserting an entry anywhere but at the end shifts the ids expected of those after it.
const std::vector<std::string> kEvents = {
    "method LineSelected(&x1:double, &y1:double, &z1:double, &x2:double, &y2:double, &z2:double, &width:int16, "
    "&color:int32)",
    "method PointSelected(&x:double, &y:double, &z:double, &width:int16, &color:int32)",
    "method WriteProperties(&PropBag:PropertyBag)",
    "method Resize()",
    "method ReadProperties(&PropBag:PropertyBag)",
    "method Paint()",
    "method MouseUp(&Button:int16, &Shift:int16, &x:single, &y:single)",
    "method MouseMove(&Button:int16, &Shift:int16, &x:single, &y:single)",
    "method MouseDown(&Button:int16, &Shift:int16, &x:single, &y:single)",
    "method KeyUp(&KeyCode:int16, &Shift:int16)",
    "method KeyPress(&KeyAscii:int16)",
    "method KeyDown(&KeyCode:int16, &Shift:int16)",
    "method InitProperties()",
    "method DblClick()",
    "method Click()",
    "method Change()",
};

} // namespace

TEST(TypeLibrary, LibraryClassAndInterfaceAttributes)
{
    const TypeLibrary& lib = trelvoTypeLibrary();
    EXPECT_EQ(lib.name, "Trelvo");
    EXPECT_EQ(lib.versionString(), "1.0");
    EXPECT_EQ(lib.locale, 0x409u);
    EXPECT_EQ(lib.helpString, "Trelvo");
    EXPECT_TRUE(lib.control);

    // The size is asserted before the first class is used, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(lib.coclasses.size(), 1u);
    const CoClassDesc& cls = lib.coclasses[0];
    EXPECT_EQ(cls.name, "Trelvoctl");
    EXPECT_TRUE(cls.control);
    EXPECT_EQ(cls.defaultInterface, "_Trelvoctl");
    EXPECT_EQ(cls.defaultSource, "__Trelvoctl");

    // The class refers to its interfaces by name only, so both names must also resolve in the
    // library. The main one is dual, the event one is for dispatch only.
    const InterfaceDesc* main = lib.findInterface("_Trelvoctl");
    const InterfaceDesc* events = lib.findInterface("__Trelvoctl");
    ASSERT_TRUE(main && events);
    EXPECT_TRUE(main->dual && main->hidden && main->nonExtensible);
    EXPECT_TRUE(!events->dual && events->hidden && events->nonExtensible);

    // A set drops duplicates, so the four identifiers and the nil one give 5 entries only if they
    // all differ. Two equal identifiers, or one that is nil, would leave 4.
    const std::set<std::string> ids = {lib.id.toString(), cls.id.toString(), main->id.toString(),
                                       events->id.toString(), Guid{}.toString()};
    EXPECT_EQ(ids.size(), 5u) << "identifiers must be distinct and not nil";
}

TEST(TypeLibrary, MembersInSlotOrder)
{
    const InterfaceDesc& iface = trelvoctlInterface();
    // Equal sizes are a precondition of the loop, which indexes both lists with the same number.
    ASSERT_EQ(iface.members.size(), kSlots.size());
    for (std::size_t i = 0; i < kSlots.size(); ++i)
        EXPECT_EQ(signature(iface.members[i]), kSlots[i]) << "slot " << i + 1;
}

TEST(TypeLibrary, DispatchIdsShareGetAndPutAndAreDistinctPerName)
{
    const InterfaceDesc& iface = trelvoctlInterface();
    std::map<std::string, DispId> byName;
    std::set<DispId> ids;
    for (const MemberDesc& m : iface.members) {
        // The first sight of a name must bring an id no other name has used. The second sight, the
        // other half of a property, must bring the same id again: the get of Xmin adds it and the
        // put of Xmin only compares.
        auto [it, inserted] = byName.emplace(m.name, m.dispId);
        if (inserted)
            EXPECT_TRUE(ids.insert(m.dispId).second) << m.name << " reuses a dispatch id";
        else
            EXPECT_EQ(it->second, m.dispId) << m.name << ": get and put differ";
        // Compares addresses, not contents. Since get and put share an id, the lookup has to use
        // the kind as well, or asking for a put could return the get.
        EXPECT_EQ(iface.find(m.dispId, m.kind), &m);
    }
    // The table has 65 slots, and 22 of them are the put half of a property that also has a get:
    // 65 - 22 = 43. The other two properties, hwnd and hDC, can only be read.
    EXPECT_EQ(byName.size(), 43u); // 24 properties, 19 methods
}

TEST(TypeLibrary, OnlyTheAnglesAreNonBrowsableAndOnlyTwoPropertiesCarryHelp)
{
    const std::map<std::string, std::string> help = {
        {"BackColor", "Returns/sets the background color used to display text and graphics in an object."},
        {"BorderStyle", "Returns/sets the border style for an object."},
    };
    // The loop visits get and put separately, so both halves of a property must carry the same
    // flag and help text. The flags are compared whole, so any further bit fails too.
    for (const MemberDesc& m : trelvoctlInterface().members) {
        const bool angle = m.name == "angle1" || m.name == "angle2";
        EXPECT_EQ(m.flags, angle ? kFuncFlagNonBrowsable : 0) << m.name;
        auto it = help.find(m.name);
        EXPECT_EQ(m.helpString, it == help.end() ? "" : it->second) << m.name;
    }
}

TEST(TypeLibrary, EventsHaveIdsOneToSixteenAndPassEverythingByReference)
{
    const InterfaceDesc& events = trelvoctlEvents();
    ASSERT_EQ(events.members.size(), kEvents.size());
    for (std::size_t i = 0; i < kEvents.size(); ++i) {
        const MemberDesc& e = events.members[i];
        // The ids follow the table without gaps.
        EXPECT_EQ(e.dispId, static_cast<DispId>(i + 1)) << e.name;
        EXPECT_EQ(signature(e), kEvents[i]);
    }
}

TEST(TypeLibrary, GuidTextForms)
{
    const Guid& g = kTrelvoctlClassId;
    const std::string text = g.toString();
    // 32 hex digits, 4 hyphens and 2 braces.
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(Guid::parse(text), g);

    std::string lower;
    // Skips the opening brace and takes the 36 characters before the closing one.
    for (char c : text.substr(1, 36))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Guid::parse(lower), g) << "no braces, lower case";

    // Besides the empty text, each form has a single fault: the closing brace is cut off, the last
    // digit is not hexadecimal, or the first hyphen is a plus. The last form has no braces and
    // keeps the valid length of 36, so only a check of the separators can refuse it.
    for (std::string bad : {std::string(""), text.substr(0, 37), "{" + text.substr(1, 35) + "G}",
                            text.substr(1, 8) + "+" + text.substr(10, 27)})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(TypeLibrary, IdlListsEveryMemberWithItsAttributes)
{
    const std::string idl = writeIdl(trelvoTypeLibrary());
    EXPECT_NE(idl.find("lcid(0x0409)"), std::string::npos);
    EXPECT_NE(idl.find("helpstring(\"Trelvo\"),\n  control\n]\nlibrary Trelvo"), std::string::npos) << idl;

    // Each member as the IDL declares it: attributes, then the declaration.
    const std::regex decl(R"(\[(id\(0x([0-9A-F]{8})\)[^\]\n]*)\]\n\s+(HRESULT|void) (\w+)\()");
    // Holds what the pattern captures: group 1 is the whole attribute text, group 2 the id in
    // hexadecimal and group 4 the name. Group 3, the return type, is not kept. The pattern needs
    // the id first and the attributes on one line; a member written otherwise is not found and the
    // count below fails.
    struct Entry {
        std::string attrs;
        DispId id;
        std::string name;
    };
    std::vector<Entry> found;
    for (auto it = std::sregex_iterator(idl.begin(), idl.end(), decl); it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[1], static_cast<DispId>(std::stoul((*it)[2], nullptr, 16)), (*it)[4]});

    // The IDL has to list the main interface before the events, as the two lists are compared by
    // position.
    std::vector<const MemberDesc*> expected;
    for (const MemberDesc& m : trelvoctlInterface().members)
        expected.push_back(&m);
    for (const MemberDesc& m : trelvoctlEvents().members)
        expected.push_back(&m);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const MemberDesc& m = *expected[i];
        const Entry& e = found[i];
        EXPECT_EQ(e.name, m.name);
        EXPECT_EQ(e.id, m.dispId) << m.name;
        // Each attribute is tested both ways: it must be present when the description calls for it
        // and absent when it does not. A stray propput on a method fails just as a missing one
        // does.
        EXPECT_EQ(e.attrs.find("propget") != std::string::npos, m.kind == MemberKind::PropertyGet) << e.attrs;
        EXPECT_EQ(e.attrs.find("propput") != std::string::npos, m.kind == MemberKind::PropertyPut) << e.attrs;
        EXPECT_EQ(e.attrs.find("nonbrowsable") != std::string::npos, m.flags != 0) << e.attrs;
        EXPECT_EQ(e.attrs.find("helpstring(\"" + m.helpString + "\")") != std::string::npos, !m.helpString.empty())
            << e.attrs;
    }

    // The False default is written as 0, and by-reference parameters become in/out pointers.
    EXPECT_NE(idl.find("HRESULT LoadFigure([in, out] BSTR* filename, [in, out, optional, defaultvalue(0)] "
                       "VARIANT_BOOL* changeXYZranges);"),
              std::string::npos);
    // The result is not the return value in the IDL but a last out parameter, placed after the
    // declared ones.
    EXPECT_NE(idl.find("[in, out] long* color, [out, retval] VARIANT_BOOL* result);"), std::string::npos);
    EXPECT_NE(idl.find("HRESULT Xmin([in] double New_Xmin);"), std::string::npos);
    // Event members return void, where those of the main interface return HRESULT.
    EXPECT_NE(idl.find("void KeyPress([in, out] short* KeyAscii);"), std::string::npos);
    EXPECT_NE(idl.find("[default, source] dispinterface __Trelvoctl;"), std::string::npos);
}

TEST(TypeLibrary, IdlAttributeListsEndWithoutAComma)
{
    // An attribute list ends with its last attribute. widl lets a trailing comma pass, so look at the text.
    const std::string idl = writeIdl(trelvoTypeLibrary());
    // The whitespace class also matches line breaks, so a comma at the end of one line with the
    // bracket on the next is caught.
    const std::regex trailing(R"(,\s*\])");
    std::smatch m;
    // The message is built only when the check fails, that is after a match, so the position is
    // valid when it is read.
    EXPECT_FALSE(std::regex_search(idl, m, trailing)) << "at offset " << m.position() << " of\n" << idl;
}
