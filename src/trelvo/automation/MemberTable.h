#pragma once
#include "trelvo/automation/TypeLibrary.h"
#include "trelvo/platform/basics/Variant.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace trelvo {

class Trelvoctl;

/// A constant of one of the interface's types, as plain data: the value of an
/// omitted optional parameter, or the default a persisted property is given.
struct ConstantValue {
    /// The constant's own type; Void for no constant.
    ValueType type = ValueType::Void;
    /// The value of a numeric or Flag16 constant.
    double number = 0;
    /// The value of a string constant.
    const char* text = "";

    bool isNone() const { return type == ValueType::Void; }
    /// The constant as a value of its own type (Bool16 for a Flag16); empty for none.
    Variant toVariant() const;
};

enum class MemberShape : std::uint8_t {
    Method,
    /// A get and a put slot under one dispatch id.
    Property,
    /// A get slot only.
    ReadOnlyProperty,
};

/// What a property's value stands for, beyond its type: the platforms give
/// each its own editor or conversion (no type of the interface declares it).
enum class ValueRole : std::uint8_t {
    Plain,
    /// An int32 Color32 (0x00BBGGRR or a system-colour reference).
    Colour,
    /// A string that names a file, in the platform's file-name encoding.
    FileName,
};

/// A parameter of a method. Every method parameter is passed by reference.
struct MethodParam {
    const char* name;
    ValueType type;
    /// What an omitted optional parameter takes; none for a required parameter.
    ConstantValue defaultValue{};
    ValueRole role = ValueRole::Plain;

    bool isOptional() const { return !defaultValue.isNone(); }
};

/// How a new instance (InitProperties) takes a property's default.
enum class InitBy : std::uint8_t {
    /// Straight into the field: no effect, no notification.
    Field,
    /// Through the property's set, with its effect and notification.
    Setter,
};

/// One member of the control's automation interface `_Trelvoctl`, with all
/// that the type library, the late-bound dispatch, the property bag and the
/// platforms need of it. The table of these is the one place a member is
/// declared: the type library, the dispatch bindings, the persisted keys,
/// a new instance's defaults and the platforms' members (the Qt widget's
/// properties and methods, the Windows server's interface slots) are all
/// derived from it, the platforms' at build time (tools/members).
///
/// The C++ names follow from the member's name: a method and a property's
/// get are the control's functions of that name, a property's set is "set"
/// with the name's first letter upper-cased (`Xmin`, `setXmin`).
struct MemberEntry {
    const char* name;
    DispId dispId;
    MemberShape shape;
    /// A property's type; a method's result (Void for none).
    ValueType type;
    /// A method's parameters, without its result.
    std::span<const MethodParam> params;
    /// Function flags of the member's slots (kFuncFlagNonBrowsable).
    std::uint16_t flags;
    /// The help string of the member's slots; empty for none.
    const char* helpString;

    /// A persisted property's place among the property bag's keys, from 1,
    /// in the order in which both handlers visit them; 0 when not persisted.
    /// The key is the property's name and the value is stored as its type.
    int persistOrder;
    /// A read-write property's default: what a new instance takes, and what
    /// the bag is handed (in the constant's own type) beside the value.
    ConstantValue defaultValue;
    /// How a new instance takes the default.
    InitBy initBy;
    /// The view notices (bits of ViewValue) that may come with a new value
    /// of this property: a host that hears of those values reads it again.
    unsigned notices;
    ValueRole role;

    /// A method: calls it with the arguments converted to the parameters'
    /// types (by-reference parameters may be changed) and gives its result.
    Variant (*invoke)(Trelvoctl& control, std::span<Variant> args);
    /// A property's get: the value in the property's type (Bool16 for a Flag16).
    Variant (*get)(const Trelvoctl& control);
    /// A read-write property's set, with its comparison, effects and notification.
    /// The value is of the property's type.
    void (*put)(Trelvoctl& control, const Variant& value);
    /// A read-write property: converts the value to the property's type and
    /// stores it straight into the field, with no setter, effect or
    /// notification, as the property bag's reader does. Fails as the
    /// conversion fails, storing nothing.
    void (*store)(Trelvoctl& control, const Variant& value);

    bool isProperty() const { return shape != MemberShape::Method; }
    bool isWritable() const { return shape == MemberShape::Property; }
    bool isPersisted() const { return persistOrder != 0; }
    bool hasDefault() const { return !defaultValue.isNone(); }
    /// The interface slots the member takes: two for a read-write property, else one.
    int slotCount() const { return isWritable() ? 2 : 1; }
};

/// The members of `_Trelvoctl` in slot order: 43 names in 65 slots.
std::span<const MemberEntry> trelvoctlMembers();

/// The persisted properties (22) in the property bag's order.
std::span<const MemberEntry* const> trelvoctlPersistedProperties();

/// The member of that name (exact case), or null.
const MemberEntry* findTrelvoctlMember(std::string_view name);

} // namespace trelvo
