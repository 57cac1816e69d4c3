#pragma once
#include "trelvo/automation/TypeLibrary.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/basics/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// One argument of a late-bound call: a value of its own, or a reference to
/// the caller's variable. Where the interface passes a parameter by
/// reference, a change the callee makes lands in that variable.
class VariantRef {
public:
    /// By value: the callee reads it and the caller sees no change.
    VariantRef(Variant value = {}) : m_value(std::move(value)) {}
    /// By reference to `variable`, which must outlive the call.
    static VariantRef to(Variant& variable)
    {
        VariantRef r;
        r.m_target = &variable;
        return r;
    }
    /// By reference to `variable`, a copy of the typed variable `live`: a set
    /// stores into `live` at once (when the value converts), and a callee
    /// that writes the type itself may write `live` directly, so the caller
    /// sees the change while the call still runs.
    static VariantRef to(Variant& variable, double& live) { return typed(variable, ValueType::Double, &live); }
    static VariantRef to(Variant& variable, float& live) { return typed(variable, ValueType::Single, &live); }
    static VariantRef to(Variant& variable, std::int16_t& live) { return typed(variable, ValueType::Int16, &live); }
    static VariantRef to(Variant& variable, std::int32_t& live) { return typed(variable, ValueType::Int32, &live); }

    bool isByRef() const { return m_target != nullptr; }
    const Variant& get() const { return m_target ? *m_target : m_value; }
    void set(Variant value);

    /// The typed variable behind the reference, when it is of that type.
    double* liveDouble() const { return static_cast<double*>(live(ValueType::Double)); }
    float* liveSingle() const { return static_cast<float*>(live(ValueType::Single)); }
    std::int16_t* liveInt16() const { return static_cast<std::int16_t*>(live(ValueType::Int16)); }
    std::int32_t* liveInt32() const { return static_cast<std::int32_t*>(live(ValueType::Int32)); }

private:
    static VariantRef typed(Variant& variable, ValueType type, void* live)
    {
        VariantRef r = to(variable);
        r.m_liveType = type;
        r.m_live = live;
        return r;
    }
    void* live(ValueType type) const { return m_liveType == type ? m_live : nullptr; }

    Variant m_value;
    Variant* m_target = nullptr;
    ValueType m_liveType = ValueType::Void;
    void* m_live = nullptr;
};

/// Result codes of late-bound calls (32-bit, negative for a failure).
namespace result_code {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kMemberNotFound = static_cast<std::int32_t>(0x80020003u);
inline constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x80020005u);
inline constexpr std::int32_t kUnknownName = static_cast<std::int32_t>(0x80020006u);
inline constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x8002000Au);
inline constexpr std::int32_t kBadParamCount = static_cast<std::int32_t>(0x8002000Eu);
inline constexpr std::int32_t kParamNotOptional = static_cast<std::int32_t>(0x8002000Fu);
inline constexpr std::int32_t kUnexpected = static_cast<std::int32_t>(0x8000FFFFu);
} // namespace result_code

/// The result code of an error the control raises: 0x800A0000 plus the
/// error's number (53 file not found, 13 type mismatch, 6 overflow, ...).
std::int32_t errorCode(ErrorCategory category);

/// A failed late-bound call: its result code, the error's category and its message.
struct ErrorResult {
    std::int32_t code = result_code::kUnexpected;
    ErrorCategory category = ErrorCategory::InvalidArgument;
    std::string message;
};

/// The outcome of Invoke: the member's result (empty for members that give none) or an error.
struct InvokeResult {
    Variant value;
    std::optional<ErrorResult> error;
    bool ok() const { return !error; }
};

/// A value converted to one of the interface's types, as the automation
/// runtime converts; fails with a type-mismatch or overflow error.
Variant coerceTo(const Variant& value, ValueType type);

/// Late-bound access to an object through one interface of the type library.
/// Names, dispatch ids, parameter types, by-reference passing, optional
/// parameters and defaults all come from the interface description; the
/// bindings only connect each slot to the object. No exception leaves Invoke.
class Dispatch {
public:
    /// A slot's implementation. It receives the arguments already converted
    /// to the parameters' types, omitted optional ones filled with their
    /// defaults; it may change them (by-reference parameters carry the change
    /// back to the caller) and gives the member's result.
    using Function = std::function<Variant(std::span<Variant> args)>;
    struct Binding {
        std::string_view name;
        MemberKind kind;
        Function function;
    };

    /// Every slot of `iface` needs exactly one binding of its name and kind;
    /// a missing or unknown binding is a programming error (std::logic_error).
    /// `iface` must outlive the dispatch.
    Dispatch(const InterfaceDesc& iface, std::vector<Binding> bindings);

    const InterfaceDesc& interfaceDesc() const { return m_iface; }

    /// The dispatch id of a member name, compared without regard to case; none for an unknown name.
    std::optional<DispId> GetIDsOfNames(std::string_view name) const;

    /// Calls a member. `args` are in the order of the parameters; trailing
    /// optional ones may be left out. A property put takes one argument.
    InvokeResult Invoke(DispId dispId, MemberKind kind, std::span<VariantRef> args);
    InvokeResult Invoke(DispId dispId, MemberKind kind);

    /// GetIDsOfNames, then Invoke; an unknown name gives an error result.
    InvokeResult Invoke(std::string_view name, MemberKind kind, std::span<VariantRef> args);
    InvokeResult Invoke(std::string_view name, MemberKind kind);

private:
    InvokeResult invokeMember(const MemberDesc& member, const Function& function, std::span<VariantRef> args);

    const InterfaceDesc& m_iface;
    /// Indexed like the interface's members.
    std::vector<Function> m_functions;
};

} // namespace trelvo
