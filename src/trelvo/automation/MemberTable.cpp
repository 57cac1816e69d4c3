/*
 * Holds the constant table that binds each member name and dispatch id of the control to code that
 * runs it. Methods become small lambdas that unpack a span of variants; properties become
 * instances of getVia, putVia and storeVia, which convert through As<T> and reach the control's
 * functions or its private fields. The helpers method, readOnly and property fill the entries, so
 * the table lists only what differs. Two lookups are built on that table: the persisted properties
 * sorted by persistOrder, and a search by name. The entries have static storage, so pointers to
 * them stay valid while the library is loaded.
 */
#include "trelvo/automation/MemberTable.h"

#include "trelvo/control/Trelvoctl.h"
#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/platform/host/ChangeListener.h"

#include <algorithm>
#include <array>
#include <vector>

namespace trelvo {

// The number is kept as a double whatever the type, and is narrowed here to the constant's own
// type: int16Default(-10) holds -10.0 and comes out as the int16 -10. The caller gets the
// constant's type, which need not be the property's type.
Variant ConstantValue::toVariant() const
{
    switch (type) {
    case ValueType::Int16: return static_cast<std::int16_t>(number);
    case ValueType::Int32: return static_cast<std::int32_t>(number);
    case ValueType::Single: return static_cast<float>(number);
    case ValueType::Double: return number;
    // Wrapped in Bool16, as As<VT::Flag16> does, so that a flag default and a flag value take the
    // same variant form.
    case ValueType::Flag16: return Bool16{static_cast<Flag16>(number)};
    case ValueType::String: return std::string(text);
    case ValueType::Void:
    case ValueType::PropertyBag: break;
    }
    // Reached for Void, which means no constant, and for PropertyBag, which has no constant form.
    return {};
}

namespace {

using VT = ValueType;
using Args = std::span<Variant>;
using Invoke = Variant (*)(Trelvoctl&, Args);

// Its type is Void, so isNone() is true: it marks a required parameter, or a property without a
// default.
constexpr ConstantValue kNone{};
// The constant's type is independent of the property's. Xmin is a Double whose default is the
// Int16 -10, so code that applies a default has to go through a conversion, as storeVia does.
constexpr ConstantValue int16Default(double v) { return {VT::Int16, v, ""}; }
// Needed where a default does not fit 16 bits: BackColor's 0xFFFFFF is 16777215, far above the
// int16 limit of 32767. A double holds every int32 exactly, so nothing is lost on the way.
constexpr ConstantValue int32Default(double v) { return {VT::Int32, v, ""}; }
// Stores the flag as a number; toVariant casts it back to Flag16.
constexpr ConstantValue flagDefault(Flag16 v) { return {VT::Flag16, static_cast<double>(v), ""}; }
// An empty string is still a default: the type is String, so isNone() is false and hasDefault() is
// true.
constexpr ConstantValue kEmptyString{VT::String, 0, ""};

// Builds the entry of a method. The values are positional and must follow the field order of
// MemberEntry. A persistOrder of 0 keeps methods out of the persisted list, and the three property
// bindings are null, so a caller must look at the shape before it uses one. The invoke function
// indexes its arguments without a check, so it needs a span with one value for each entry of
// params, omitted optional ones filled in.
constexpr MemberEntry method(const char* name, DispId id, std::span<const MethodParam> params, ValueType result,
                             Invoke invoke)
{
    return {name, id, MemberShape::Method, result, params, 0, "", 0, kNone, InitBy::Field, 0, ValueRole::Plain,
            invoke, nullptr, nullptr, nullptr};
}

// A property's value as the variant of its type, and back.
template <ValueType T>
struct As;
// Only the types specialised here can be used for a property; a table entry with another ValueType
// does not compile, because the general template has no definition.
template <>
struct As<VT::Double> {
    static double from(const Variant& v) { return v.toDouble(); }
    static Variant to(double v) { return v; }
};
template <>
struct As<VT::Flag16> {
    static Flag16 from(const Variant& v) { return v.toFlag16(); }
    // A bare Flag16 would not carry the boolean form that MemberEntry::get promises, so it is
    // wrapped.
    static Variant to(Flag16 v) { return Bool16{v}; }
};
template <>
struct As<VT::Int16> {
    static std::int16_t from(const Variant& v) { return v.toInt16(); }
    static Variant to(std::int16_t v) { return v; }
};
template <>
struct As<VT::Int32> {
    static std::int32_t from(const Variant& v) { return v.toInt32(); }
    static Variant to(std::int32_t v) { return v; }
};
template <>
struct As<VT::String> {
    static std::string from(const Variant& v) { return v.toString(); }
    static Variant to(std::string v) { return v; }
};

// The bindings of a property: its get and its set are the control's own
// functions; the store writes the field a path of members leads to, from the
// control's private implementation.
template <ValueType T, auto Getter>
Variant getVia(const Trelvoctl& c)
{
    // The getter is a template argument, so each property gets its own plain function whose
    // address fits MemberEntry::get, with no object to hold state.
    return As<T>::to((c.*Getter)());
}

// Sets a property through the control's own setter. The conversion runs first, so a value that
// does not convert throws before the setter is entered and the control stays unchanged.
template <ValueType T, auto Setter>
void putVia(Trelvoctl& c, const Variant& v)
{
    (c.*Setter)(As<T>::from(v));
}

// Follows the member pointers from left to right. For Xmin the path is m_settings, then m_Xmin, so
// the fold becomes (private .* m_settings) .* m_Xmin = value; for BackColor it is the single step
// m_BackColor. Setter effects and notifications do not happen on this path.
template <ValueType T, auto... Field>
void storeVia(Trelvoctl& c, const Variant& v)
{
    // Converted first: a value that does not convert stores nothing.
    auto value = As<T>::from(v);
    (TrelvoctlPrivate::get(c) .* ... .* Field) = std::move(value);
}

/// What a read-write property has besides its name, id and bindings.
struct PropertyTraits {
    // Left at 0, the property is not persisted; the places in use run from 1 to 22 and must stay
    // distinct to give a definite order.
    int persistOrder = 0;
    ConstantValue defaultValue{};
    InitBy initBy = InitBy::Field;
    // Bits of ViewValue, 0 when no view notice brings a new value of the property.
    unsigned notices = 0;
    ValueRole role = ValueRole::Plain;
    std::uint16_t flags = 0;
    const char* help = "";
};

// Builds the entry of a property that has a getter alone. Its put and store are null, so callers
// must check isWritable() before using them.
template <ValueType T, auto Getter>
constexpr MemberEntry readOnly(const char* name, DispId id)
{
    return {name, id, MemberShape::ReadOnlyProperty, T, {}, 0, "", 0, kNone, InitBy::Field, 0, ValueRole::Plain,
            nullptr, &getVia<T, Getter>, nullptr, nullptr};
}

// Builds the entry of a read-write property. Getter and setter are the control's functions, while
// Field is the path that storeVia follows and may have one step or more. PropertyTraits is filled
// by designated initialisers in the table, so an entry names just the traits that differ from the
// defaults.
template <ValueType T, auto Getter, auto Setter, auto... Field>
constexpr MemberEntry property(const char* name, DispId id, PropertyTraits t)
{
    return {name,
            id,
            MemberShape::Property,
            T,
            {},
            t.flags,
            t.help,
            t.persistOrder,
            t.defaultValue,
            t.initBy,
            t.notices,
            t.role,
            nullptr,
            &getVia<T, Getter>,
            &putVia<T, Setter>,
            &storeVia<T, Field...>};
}

// Gives a required parameter, since its default is kNone.
constexpr MethodParam byRef(const char* name, ValueType type) { return {name, type, kNone}; }
constexpr MethodParam kFileNameParam{"filename", VT::String, kNone, ValueRole::FileName};

// The entries keep spans over these arrays, not copies, so the arrays must have static storage.
// Methods with the same parameters share one: kFilename serves SaveFigure and SaveImage, and
// kAngle the three rotate methods.
constexpr std::array<MethodParam, 1> kFilename{{kFileNameParam}};
// The second parameter is the only optional one in the table; when omitted it takes kFalse.
// LoadFigure's lambda reads a[1] regardless, so the default must be in the span before the call.
constexpr std::array<MethodParam, 2> kLoadFigure{{kFileNameParam, {"changeXYZranges", VT::Flag16, flagDefault(kFalse)}}};
constexpr std::array<MethodParam, 3> kVector{
    {byRef("a1", VT::Double), byRef("a2", VT::Double), byRef("a3", VT::Double)}};
constexpr std::array<MethodParam, 2> kShowVector{{byRef("x", VT::Double), byRef("y", VT::Double)}};
constexpr std::array<MethodParam, 1> kAngle{{byRef("angleDegrees", VT::Double)}};
constexpr std::array<MethodParam, 1> kZoom{{byRef("mult", VT::Double)}};
constexpr std::array<MethodParam, 1> kShow3D{{byRef("withoutTrails", VT::Flag16)}};
constexpr std::array<MethodParam, 5> kAddPoint{{byRef("x1", VT::Double), byRef("y1", VT::Double),
                                                byRef("z1", VT::Double), byRef("width", VT::Int16),
                                                byRef("color", VT::Int32)}};
constexpr std::array<MethodParam, 4> kRemovePoint{{byRef("x1", VT::Double), byRef("y1", VT::Double),
                                                   byRef("z1", VT::Double), byRef("updateGraphArea", VT::Flag16)}};
// The order here is the order in which the lambda reads the arguments: indexes 0 to 5 are the two
// end points, 6 the width and 7 the color. Changing one side means changing the other.
constexpr std::array<MethodParam, 8> kAddLine{{byRef("x1", VT::Double), byRef("y1", VT::Double),
                                               byRef("z1", VT::Double), byRef("x2", VT::Double),
                                               byRef("y2", VT::Double), byRef("z2", VT::Double),
                                               byRef("width", VT::Int16), byRef("color", VT::Int32)}};
constexpr std::array<MethodParam, 4> kAddLineByPoints{{byRef("PointIndex1", VT::Int16),
                                                       byRef("PointIndex2", VT::Int16), byRef("width", VT::Int16),
                                                       byRef("color", VT::Int32)}};
constexpr std::array<MethodParam, 7> kRemoveLine{{byRef("x1", VT::Double), byRef("y1", VT::Double),
                                                  byRef("z1", VT::Double), byRef("x2", VT::Double),
                                                  byRef("y2", VT::Double), byRef("z2", VT::Double),
                                                  byRef("updateGraphArea", VT::Flag16)}};

// The arguments arrive converted to the parameters' types, so these reads cannot fail.
double dbl(const Variant& v) { return v.toDouble(); }
std::int16_t i16(const Variant& v) { return v.toInt16(); }
std::int32_t i32(const Variant& v) { return v.toInt32(); }
Flag16 f16(const Variant& v) { return v.toFlag16(); }
// Puts a method's Flag16 result into the same Bool16 form that flag properties use.
Variant flag(Flag16 v) { return Bool16{v}; }

constexpr const char* kBackColorHelp =
    "Returns/sets the background color used to display text and graphics in an object.";
constexpr const char* kBorderStyleHelp = "Returns/sets the border style for an object.";

} // namespace

// Gives the table in slot order. Its place in the array therefore matters, and is separate from
// persistOrder, which puts the keys of the property bag in order. The ids run from 0x101 to 0x12B
// without a gap, which makes 43 members.
std::span<const MemberEntry> trelvoctlMembers()
{
    using C = Trelvoctl;
    using P = TrelvoctlPrivate;
    using S = ViewSettings;
    // Properties that share a notice are read again together: all six range limits carry kRanges,
    // so a host that hears of new ranges refreshes each of them.
    constexpr unsigned kRanges = ViewValue::Ranges;
    constexpr unsigned kAngles = ViewValue::Angles;
    constexpr unsigned kDistances = ViewValue::Distances;
    // The dispatch ids are this library's own and part of its binary contract: never renumber them.
    static constexpr MemberEntry kMembers[] = {
        method("SaveFigure", 0x101, kFilename, VT::Void,
               [](C& c, Args a) { c.SaveFigure(a[0].toString()); return Variant(); }),
        method("LoadFigure", 0x102, kLoadFigure, VT::Void,
               [](C& c, Args a) { c.LoadFigure(a[0].toString(), f16(a[1])); return Variant(); }),
        method("SaveImage", 0x103, kFilename, VT::Void,
               [](C& c, Args a) { c.SaveImage(a[0].toString()); return Variant(); }),
        method("PrintImage", 0x104, {}, VT::Void, [](C& c, Args) { c.PrintImage(); return Variant(); }),
        readOnly<VT::Int32, &C::hwnd>("hwnd", 0x105),
        readOnly<VT::Int32, &C::hDC>("hDC", 0x106),
        property<VT::Double, &C::Xmin, &C::setXmin, &P::m_settings, &S::m_Xmin>(
            "Xmin", 0x107, {.persistOrder = 1, .defaultValue = int16Default(-10), .notices = kRanges}),
        property<VT::Double, &C::Xmax, &C::setXmax, &P::m_settings, &S::m_Xmax>(
            "Xmax", 0x108, {.persistOrder = 2, .defaultValue = int16Default(10), .notices = kRanges}),
        property<VT::Double, &C::Ymin, &C::setYmin, &P::m_settings, &S::m_Ymin>(
            "Ymin", 0x109, {.persistOrder = 3, .defaultValue = int16Default(-10), .notices = kRanges}),
        property<VT::Double, &C::Ymax, &C::setYmax, &P::m_settings, &S::m_Ymax>(
            "Ymax", 0x10A, {.persistOrder = 4, .defaultValue = int16Default(10), .notices = kRanges}),
        property<VT::Double, &C::Zmin, &C::setZmin, &P::m_settings, &S::m_Zmin>(
            "Zmin", 0x10B, {.persistOrder = 5, .defaultValue = int16Default(-10), .notices = kRanges}),
        property<VT::Double, &C::Zmax, &C::setZmax, &P::m_settings, &S::m_Zmax>(
            "Zmax", 0x10C, {.persistOrder = 6, .defaultValue = int16Default(10), .notices = kRanges}),
        method("draw3Dsystem", 0x10D, {}, VT::Void, [](C& c, Args) { c.draw3Dsystem(); return Variant(); }),
        method("vector", 0x10E, kVector, VT::Void,
               [](C& c, Args a) { c.vector(dbl(a[0]), dbl(a[1]), dbl(a[2])); return Variant(); }),
        method("showVector", 0x10F, kShowVector, VT::Void,
               [](C& c, Args a) { c.showVector(dbl(a[0]), dbl(a[1])); return Variant(); }),
        method("rotateByZaxe", 0x110, kAngle, VT::Void,
               [](C& c, Args a) { c.rotateByZaxe(dbl(a[0])); return Variant(); }),
        method("Zoom", 0x111, kZoom, VT::Void, [](C& c, Args a) { c.Zoom(dbl(a[0])); return Variant(); }),
        method("Show3D", 0x112, kShow3D, VT::Void, [](C& c, Args a) { c.Show3D(f16(a[0])); return Variant(); }),
        method("rotateByXaxe", 0x113, kAngle, VT::Void,
               [](C& c, Args a) { c.rotateByXaxe(dbl(a[0])); return Variant(); }),
        method("rotateByYaxe", 0x114, kAngle, VT::Void,
               [](C& c, Args a) { c.rotateByYaxe(dbl(a[0])); return Variant(); }),
        property<VT::Flag16, &C::show3DplaneXY, &C::setShow3DplaneXY, &P::m_settings, &S::m_show3DplaneXY>(
            "show3DplaneXY", 0x115, {.persistOrder = 7, .defaultValue = flagDefault(kTrue)}),
        property<VT::Double, &C::angle1, &C::setAngle1, &P::m_settings, &S::m_angle1>(
            "angle1", 0x116,
            {.persistOrder = 11, .defaultValue = int16Default(-35), .notices = kAngles, .flags = kFuncFlagNonBrowsable}),
        property<VT::Double, &C::angle2, &C::setAngle2, &P::m_settings, &S::m_angle2>(
            "angle2", 0x117,
            {.persistOrder = 12, .defaultValue = int16Default(65), .notices = kAngles, .flags = kFuncFlagNonBrowsable}),
        method("AddPoint3D", 0x118, kAddPoint, VT::Flag16,
               [](C& c, Args a) { return flag(c.AddPoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), i16(a[3]), i32(a[4]))); }),
        method("RemovePoint3D", 0x119, kRemovePoint, VT::Flag16,
               [](C& c, Args a) { return flag(c.RemovePoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), f16(a[3]))); }),
        method("AddLine3D", 0x11A, kAddLine, VT::Flag16,
               [](C& c, Args a) {
                   // Six coordinates, then an int16 width and an int32 color, matching kAddLine.
                   return flag(c.AddLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]),
                                           i16(a[6]), i32(a[7])));
               }),
        method("AddLine3DbyPoints", 0x11B, kAddLineByPoints, VT::Flag16,
               [](C& c, Args a) { return flag(c.AddLine3DbyPoints(i16(a[0]), i16(a[1]), i16(a[2]), i32(a[3]))); }),
        method("RemoveLine3D", 0x11C, kRemoveLine, VT::Flag16,
               [](C& c, Args a) {
                   // Index 6 is the updateGraphArea flag here, where AddLine3D has its width, so
                   // the two argument lists are not interchangeable.
                   return flag(c.RemoveLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]),
                                              f16(a[6])));
               }),
        property<VT::Flag16, &C::drawXYZproportional2Ranges, &C::setDrawXYZproportional2Ranges, &P::m_settings,
                 &S::m_drawXYZproportional2Ranges>("drawXYZproportional2Ranges", 0x11D,
                                                   {.persistOrder = 8, .defaultValue = flagDefault(kTrue)}),
        property<VT::Flag16, &C::show3Dboundaries, &C::setShow3Dboundaries, &P::m_settings, &S::m_show3Dboundaries>(
            "show3Dboundaries", 0x11E, {.persistOrder = 9, .defaultValue = flagDefault(kTrue)}),
        property<VT::Flag16, &C::show3Daxes, &C::setShow3Daxes, &P::m_settings, &S::m_show3Daxes>(
            "show3Daxes", 0x11F, {.persistOrder = 10, .defaultValue = flagDefault(kTrue)}),
        method("ClearAll3Dsegments", 0x120, {}, VT::Void, [](C& c, Args) { c.ClearAll3Dsegments(); return Variant(); }),
        method("ClearAll3D", 0x121, {}, VT::Void, [](C& c, Args) { c.ClearAll3D(); return Variant(); }),
        property<VT::Flag16, &C::isPerspective, &C::setIsPerspective, &P::m_settings, &S::m_isPerspective>(
            "isPerspective", 0x122,
            {.persistOrder = 13, .defaultValue = flagDefault(kFalse), .notices = ViewValue::Projection}),
        property<VT::Int32, &C::LineColor, &C::setLineColor, &P::m_LineColor>(
            "LineColor", 0x123, {.persistOrder = 14, .defaultValue = int16Default(0), .role = ValueRole::Colour}),
        property<VT::Int32, &C::BackColor, &C::setBackColor, &P::m_BackColor>(
            "BackColor", 0x124,
            {.persistOrder = 15, .defaultValue = int32Default(0xFFFFFF), .role = ValueRole::Colour, .help = kBackColorHelp}),
        property<VT::String, &C::PictureFileName, &C::setPictureFileName, &P::m_PictureFileName>(
            "PictureFileName", 0x125, {.persistOrder = 16, .defaultValue = kEmptyString, .role = ValueRole::FileName}),
        property<VT::Double, &C::distanceP, &C::setDistanceP, &P::m_settings, &S::m_distanceP>(
            "distanceP", 0x126, {.persistOrder = 17, .defaultValue = int16Default(100), .notices = kDistances}),
        property<VT::Double, &C::distanceO, &C::setDistanceO, &P::m_settings, &S::m_distanceO>(
            "distanceO", 0x127, {.persistOrder = 18, .defaultValue = int16Default(120), .notices = kDistances}),
        // A new instance takes its border through the set, so the chart gets it at once.
        property<VT::Int16, &C::BorderStyle, &C::setBorderStyle, &P::m_BorderStyle>(
            "BorderStyle", 0x128,
            {.persistOrder = 19, .defaultValue = int16Default(1), .initBy = InitBy::Setter, .help = kBorderStyleHelp}),
        property<VT::Flag16, &C::show3DaxesNames, &C::setShow3DaxesNames, &P::m_settings, &S::m_show3DaxesNames>(
            "show3DaxesNames", 0x129, {.persistOrder = 20, .defaultValue = flagDefault(kFalse)}),
        property<VT::Flag16, &C::SelectLineByMouse, &C::setSelectLineByMouse, &P::m_SelectLineByMouse>(
            "SelectLineByMouse", 0x12A, {.persistOrder = 21, .defaultValue = flagDefault(kTrue)}),
        property<VT::Flag16, &C::SelectPointByMouse, &C::setSelectPointByMouse, &P::m_SelectPointByMouse>(
            "SelectPointByMouse", 0x12B, {.persistOrder = 22, .defaultValue = flagDefault(kTrue)}),
    };
    // The span refers to the static array, so it outlives the call and the addresses of its
    // entries never change.
    return kMembers;
}

// Selects and sorts the persisted entries once, on the first call, and hands out the same list
// afterwards. Sorting is needed because the table order differs: angle1 (11) and angle2 (12) stand
// before drawXYZproportional2Ranges (8), and the sort moves them behind show3Daxes (10).
std::span<const MemberEntry* const> trelvoctlPersistedProperties()
{
    static const std::vector<const MemberEntry*> persisted = [] {
        std::vector<const MemberEntry*> list;
        // Bound by reference on purpose: the list keeps the address of the entry, and a copy would
        // be gone after each round.
        for (const MemberEntry& m : trelvoctlMembers())
            if (m.isPersisted())
                list.push_back(&m);
        // Ascending by persistOrder, so Xmin (1) comes first and SelectPointByMouse (22) last.
        std::stable_sort(list.begin(), list.end(),
                         [](const MemberEntry* a, const MemberEntry* b) { return a->persistOrder < b->persistOrder; });
        return list;
    }();
    // The vector is const and static, so a span over it stays valid for later callers.
    return persisted;
}

// Searches the table from the front and returns a pointer into it, which the caller must not free.
// An unknown or empty name gives null.
const MemberEntry* findTrelvoctlMember(std::string_view name)
{
    const std::span<const MemberEntry> members = trelvoctlMembers();
    // The name is a string_view, so this compares the characters and not the pointers.
    auto it = std::find_if(members.begin(), members.end(), [name](const MemberEntry& m) { return m.name == name; });
    return it == members.end() ? nullptr : &*it;
}

} // namespace trelvo
