#pragma once
#include "trelvo/platform/basics/Variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// A 128-bit identifier of a library, class or interface.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    /// The registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
    std::string toString() const;
    /// Reads the registry form; the braces may be left out and hex digits may be of either case.
    static std::optional<Guid> parse(std::string_view text);

    bool operator==(const Guid&) const = default;
};

/// The dispatch id of a member or an event.
using DispId = std::int32_t;

/// The types of parameters and results of the control's interfaces.
enum class ValueType { Void, Int16, Int32, Single, Double, Flag16, String, PropertyBag };

/// The name of a type as the IDL writes it ("double", "VARIANT_BOOL", ...).
const char* idlTypeName(ValueType type);

enum class MemberKind { Method, PropertyGet, PropertyPut };

/// Function flag of a member that property browsers do not list.
inline constexpr std::uint16_t kFuncFlagNonBrowsable = 0x400;

struct ParamDesc {
    std::string name;
    ValueType type = ValueType::Void;
    /// In-out: the callee may read and write the caller's variable.
    bool byRef = false;
    bool optional = false;
    /// The value an omitted optional parameter takes.
    std::optional<Variant> defaultValue;
};

/// One slot of an interface. A property's get and put are two slots under one dispatch id.
struct MemberDesc {
    std::string name;
    MemberKind kind = MemberKind::Method;
    DispId dispId = 0;
    /// The parameters without the result.
    std::vector<ParamDesc> params;
    /// The result value (the last parameter, marked as the return value, of a dual interface).
    ValueType result = ValueType::Void;
    std::uint16_t flags = 0;
    std::string helpString;
};

struct InterfaceDesc {
    std::string name;
    Guid id;
    /// Dual: callable through its slots and through late-bound dispatch; otherwise a pure dispatch interface.
    bool dual = false;
    bool hidden = false;
    bool nonExtensible = false;
    /// The members in slot order.
    std::vector<MemberDesc> members;

    /// The member of that dispatch id and kind, or null.
    const MemberDesc* find(DispId dispId, MemberKind kind) const;
    /// The dispatch id of a name, compared without regard to case.
    std::optional<DispId> dispIdOf(std::string_view name) const;
};

struct CoClassDesc {
    std::string name;
    Guid id;
    bool control = false;
    std::string defaultInterface;
    std::string defaultSource;
};

/// A library whose types the type library refers to.
struct ImportedLibrary {
    std::string fileName;
    std::string description;
};

/// The description of a library's classes and interfaces that late-bound hosts read.
struct TypeLibrary {
    std::string name;
    Guid id;
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
    std::uint32_t locale = 0;
    std::string helpString;
    bool control = false;
    std::vector<ImportedLibrary> imports;
    std::vector<InterfaceDesc> interfaces;
    std::vector<CoClassDesc> coclasses;

    /// The interface of that name (exact case), or null.
    const InterfaceDesc* findInterface(std::string_view name) const;
    /// "major.minor".
    std::string versionString() const;
};

/// The type library `Trelvo`: the coclass `Trelvoctl`, its dual default
/// interface `_Trelvoctl` (65 slots) and its event interface `__Trelvoctl`
/// (16 events, ids 1 to 16). Built once; lives as long as the library.
const TypeLibrary& trelvoTypeLibrary();

/// The default interface `_Trelvoctl` of the type library.
const InterfaceDesc& trelvoctlInterface();
/// The event interface `__Trelvoctl` of the type library.
const InterfaceDesc& trelvoctlEvents();

/// The identifiers of the library, its class and its interfaces.
extern const Guid kTrelvoLibraryId;
extern const Guid kTrelvoctlClassId;
extern const Guid kTrelvoctlInterfaceId;
extern const Guid kTrelvoctlEventsId;

/// The type library as IDL text, the source an IDL compiler turns into the
/// binary type library: it imports the platform's "oaidl.idl" and the
/// library's own imports by file name (stdole2.tlb), so the compiler needs
/// the folders of both on its search paths.
std::string writeIdl(const TypeLibrary& library);

} // namespace trelvo
