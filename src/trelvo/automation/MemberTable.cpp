#include "trelvo/automation/MemberTable.h"

#include "trelvo/control/Trelvoctl.h"

#include <algorithm>
#include <array>

namespace trelvo {

Variant ConstantValue::toVariant() const
{
    switch (type) {
    case ValueType::Int16: return static_cast<std::int16_t>(number);
    case ValueType::Int32: return static_cast<std::int32_t>(number);
    case ValueType::Single: return static_cast<float>(number);
    case ValueType::Double: return number;
    case ValueType::Flag16: return Bool16{static_cast<Flag16>(number)};
    case ValueType::String: return std::string(text);
    case ValueType::Void:
    case ValueType::PropertyBag: break;
    }
    return {};
}

namespace {

using VT = ValueType;
using Args = std::span<Variant>;
using Invoke = Variant (*)(Trelvoctl&, Args);
using Get = Variant (*)(const Trelvoctl&);
using Put = void (*)(Trelvoctl&, const Variant&);

constexpr ConstantValue kNone{};
constexpr ConstantValue int16Default(double v) { return {VT::Int16, v, ""}; }
constexpr ConstantValue int32Default(double v) { return {VT::Int32, v, ""}; }
constexpr ConstantValue flagDefault(Flag16 v) { return {VT::Flag16, static_cast<double>(v), ""}; }
constexpr ConstantValue kEmptyString{VT::String, 0, ""};

constexpr MemberEntry method(const char* name, DispId id, std::span<const MethodParam> params, ValueType result,
                             Invoke invoke)
{
    return {name, id, MemberShape::Method, result, params, 0, "", 0, kNone, invoke, nullptr, nullptr, nullptr};
}

constexpr MemberEntry readOnly(const char* name, DispId id, ValueType type, Get get)
{
    return {name, id, MemberShape::ReadOnlyProperty, type, {}, 0, "", 0, kNone, nullptr, get, nullptr, nullptr};
}

struct Persisted {
    int order;
    ConstantValue defaultValue;
};

constexpr MemberEntry property(const char* name, DispId id, ValueType type, Persisted persisted, Get get, Put put,
                               Put store, std::uint16_t flags = 0, const char* help = "")
{
    return {name, id, MemberShape::Property, type, {}, flags, help, persisted.order, persisted.defaultValue,
            nullptr, get, put, store};
}

constexpr MethodParam byRef(const char* name, ValueType type) { return {name, type, kNone}; }

constexpr std::array<MethodParam, 1> kFilename{{byRef("filename", VT::String)}};
constexpr std::array<MethodParam, 2> kLoadFigure{
    {byRef("filename", VT::String), {"changeXYZranges", VT::Flag16, flagDefault(kFalse)}}};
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
Variant flag(Flag16 v) { return Bool16{v}; }

constexpr const char* kBackColorHelp =
    "Returns/sets the background color used to display text and graphics in an object.";
constexpr const char* kBorderStyleHelp = "Returns/sets the border style for an object.";

} // namespace

// A friend of the control: the stores write its fields.
std::span<const MemberEntry> trelvoctlMembers()
{
    using C = Trelvoctl;
    using V = const Variant&;
    // The dispatch ids are this library's own and part of its binary contract: never renumber them.
    static constexpr MemberEntry kMembers[] = {
        method("SaveFigure", 0x101, kFilename, VT::Void,
               [](C& c, Args a) { c.SaveFigure(a[0].toString()); return Variant(); }),
        method("LoadFigure", 0x102, kLoadFigure, VT::Void,
               [](C& c, Args a) { c.LoadFigure(a[0].toString(), f16(a[1])); return Variant(); }),
        method("SaveImage", 0x103, kFilename, VT::Void,
               [](C& c, Args a) { c.SaveImage(a[0].toString()); return Variant(); }),
        method("PrintImage", 0x104, {}, VT::Void, [](C& c, Args) { c.PrintImage(); return Variant(); }),
        readOnly("hwnd", 0x105, VT::Int32, [](const C& c) { return Variant(c.hwnd()); }),
        readOnly("hDC", 0x106, VT::Int32, [](const C& c) { return Variant(c.hDC()); }),
        property("Xmin", 0x107, VT::Double, {1, int16Default(-10)}, [](const C& c) { return Variant(c.Xmin()); },
                 [](C& c, V v) { c.setXmin(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Xmin = v.toDouble(); }),
        property("Xmax", 0x108, VT::Double, {2, int16Default(10)}, [](const C& c) { return Variant(c.Xmax()); },
                 [](C& c, V v) { c.setXmax(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Xmax = v.toDouble(); }),
        property("Ymin", 0x109, VT::Double, {3, int16Default(-10)}, [](const C& c) { return Variant(c.Ymin()); },
                 [](C& c, V v) { c.setYmin(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Ymin = v.toDouble(); }),
        property("Ymax", 0x10A, VT::Double, {4, int16Default(10)}, [](const C& c) { return Variant(c.Ymax()); },
                 [](C& c, V v) { c.setYmax(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Ymax = v.toDouble(); }),
        property("Zmin", 0x10B, VT::Double, {5, int16Default(-10)}, [](const C& c) { return Variant(c.Zmin()); },
                 [](C& c, V v) { c.setZmin(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Zmin = v.toDouble(); }),
        property("Zmax", 0x10C, VT::Double, {6, int16Default(10)}, [](const C& c) { return Variant(c.Zmax()); },
                 [](C& c, V v) { c.setZmax(dbl(v)); }, [](C& c, V v) { c.m_settings.m_Zmax = v.toDouble(); }),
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
        property("show3DplaneXY", 0x115, VT::Flag16, {7, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.show3DplaneXY()); }, [](C& c, V v) { c.setShow3DplaneXY(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_show3DplaneXY = v.toFlag16(); }),
        property("angle1", 0x116, VT::Double, {11, int16Default(-35)}, [](const C& c) { return Variant(c.angle1()); },
                 [](C& c, V v) { c.setAngle1(dbl(v)); }, [](C& c, V v) { c.m_settings.m_angle1 = v.toDouble(); },
                 kFuncFlagNonBrowsable),
        property("angle2", 0x117, VT::Double, {12, int16Default(65)}, [](const C& c) { return Variant(c.angle2()); },
                 [](C& c, V v) { c.setAngle2(dbl(v)); }, [](C& c, V v) { c.m_settings.m_angle2 = v.toDouble(); },
                 kFuncFlagNonBrowsable),
        method("AddPoint3D", 0x118, kAddPoint, VT::Flag16,
               [](C& c, Args a) { return flag(c.AddPoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), i16(a[3]), i32(a[4]))); }),
        method("RemovePoint3D", 0x119, kRemovePoint, VT::Flag16,
               [](C& c, Args a) { return flag(c.RemovePoint3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), f16(a[3]))); }),
        method("AddLine3D", 0x11A, kAddLine, VT::Flag16,
               [](C& c, Args a) {
                   return flag(c.AddLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]),
                                           i16(a[6]), i32(a[7])));
               }),
        method("AddLine3DbyPoints", 0x11B, kAddLineByPoints, VT::Flag16,
               [](C& c, Args a) { return flag(c.AddLine3DbyPoints(i16(a[0]), i16(a[1]), i16(a[2]), i32(a[3]))); }),
        method("RemoveLine3D", 0x11C, kRemoveLine, VT::Flag16,
               [](C& c, Args a) {
                   return flag(c.RemoveLine3D(dbl(a[0]), dbl(a[1]), dbl(a[2]), dbl(a[3]), dbl(a[4]), dbl(a[5]),
                                              f16(a[6])));
               }),
        property("drawXYZproportional2Ranges", 0x11D, VT::Flag16, {8, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.drawXYZproportional2Ranges()); },
                 [](C& c, V v) { c.setDrawXYZproportional2Ranges(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_drawXYZproportional2Ranges = v.toFlag16(); }),
        property("show3Dboundaries", 0x11E, VT::Flag16, {9, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.show3Dboundaries()); },
                 [](C& c, V v) { c.setShow3Dboundaries(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_show3Dboundaries = v.toFlag16(); }),
        property("show3Daxes", 0x11F, VT::Flag16, {10, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.show3Daxes()); }, [](C& c, V v) { c.setShow3Daxes(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_show3Daxes = v.toFlag16(); }),
        method("ClearAll3Dsegments", 0x120, {}, VT::Void, [](C& c, Args) { c.ClearAll3Dsegments(); return Variant(); }),
        method("ClearAll3D", 0x121, {}, VT::Void, [](C& c, Args) { c.ClearAll3D(); return Variant(); }),
        property("isPerspective", 0x122, VT::Flag16, {13, flagDefault(kFalse)},
                 [](const C& c) { return flag(c.isPerspective()); }, [](C& c, V v) { c.setIsPerspective(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_isPerspective = v.toFlag16(); }),
        property("LineColor", 0x123, VT::Int32, {14, int16Default(0)},
                 [](const C& c) { return Variant(c.LineColor()); },
                 [](C& c, V v) { c.setLineColor(i32(v)); }, [](C& c, V v) { c.m_LineColor = v.toInt32(); }),
        property("BackColor", 0x124, VT::Int32, {15, int32Default(0xFFFFFF)},
                 [](const C& c) { return Variant(c.BackColor()); }, [](C& c, V v) { c.setBackColor(i32(v)); },
                 [](C& c, V v) { c.m_BackColor = v.toInt32(); }, 0, kBackColorHelp),
        property("PictureFileName", 0x125, VT::String, {16, kEmptyString},
                 [](const C& c) { return Variant(c.PictureFileName()); },
                 [](C& c, V v) { c.setPictureFileName(v.toString()); },
                 [](C& c, V v) { c.m_PictureFileName = v.toString(); }),
        property("distanceP", 0x126, VT::Double, {17, int16Default(100)},
                 [](const C& c) { return Variant(c.distanceP()); }, [](C& c, V v) { c.setDistanceP(dbl(v)); },
                 [](C& c, V v) { c.m_settings.m_distanceP = v.toDouble(); }),
        property("distanceO", 0x127, VT::Double, {18, int16Default(120)},
                 [](const C& c) { return Variant(c.distanceO()); }, [](C& c, V v) { c.setDistanceO(dbl(v)); },
                 [](C& c, V v) { c.m_settings.m_distanceO = v.toDouble(); }),
        property("BorderStyle", 0x128, VT::Int16, {19, int16Default(1)},
                 [](const C& c) { return Variant(c.BorderStyle()); }, [](C& c, V v) { c.setBorderStyle(i16(v)); },
                 [](C& c, V v) { c.m_BorderStyle = v.toInt16(); }, 0, kBorderStyleHelp),
        property("show3DaxesNames", 0x129, VT::Flag16, {20, flagDefault(kFalse)},
                 [](const C& c) { return flag(c.show3DaxesNames()); },
                 [](C& c, V v) { c.setShow3DaxesNames(f16(v)); },
                 [](C& c, V v) { c.m_settings.m_show3DaxesNames = v.toFlag16(); }),
        property("SelectLineByMouse", 0x12A, VT::Flag16, {21, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.SelectLineByMouse()); },
                 [](C& c, V v) { c.setSelectLineByMouse(f16(v)); },
                 [](C& c, V v) { c.m_SelectLineByMouse = v.toFlag16(); }),
        property("SelectPointByMouse", 0x12B, VT::Flag16, {22, flagDefault(kTrue)},
                 [](const C& c) { return flag(c.SelectPointByMouse()); },
                 [](C& c, V v) { c.setSelectPointByMouse(f16(v)); },
                 [](C& c, V v) { c.m_SelectPointByMouse = v.toFlag16(); }),
    };
    return kMembers;
}

std::span<const MemberEntry* const> trelvoctlPersistedProperties()
{
    static const auto persisted = [] {
        std::array<const MemberEntry*, 22> list{};
        for (const MemberEntry& m : trelvoctlMembers())
            if (m.isPersisted())
                list.at(static_cast<std::size_t>(m.persistOrder - 1)) = &m;
        return list;
    }();
    return persisted;
}

const MemberEntry* findTrelvoctlMember(std::string_view name)
{
    const std::span<const MemberEntry> members = trelvoctlMembers();
    auto it = std::find_if(members.begin(), members.end(), [name](const MemberEntry& m) { return m.name == name; });
    return it == members.end() ? nullptr : &*it;
}

} // namespace trelvo
