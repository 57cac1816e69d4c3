/*
 * Carries a late-bound call from a name or dispatch id to the function bound to that slot of the
 * interface. The constructor lines the bindings up with the interface's members, so one index
 * serves both lists. The Invoke overloads narrow down to the one taking an id, which finds the
 * slot and passes it to invokeMember; that converts the arguments, runs the function, converts its
 * result and writes changed arguments back through VariantRef::set. Errors thrown by the bound
 * function come back as an InvokeResult with a code, which errorCode derives from the error's
 * category.
 */
#include "trelvo/automation/Dispatch.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace trelvo {

// Stores into the live typed variable first and moves the value last, since the conversions still
// need to read it. When the conversion throws, the live variable keeps its old content. A by-value
// argument has no target, so the value lands in its own m_value.
void VariantRef::set(Variant value)
{
    // A value that does not convert stays in the copy, where the caller's
    // write-back reports it.
    try {
        // m_liveType stays Void unless the reference was made from a typed variable, so the
        // default case keeps a null m_live from being written through.
        switch (m_liveType) {
        case ValueType::Double: *static_cast<double*>(m_live) = value.toDouble(); break;
        case ValueType::Single: *static_cast<float*>(m_live) = value.toSingle(); break;
        case ValueType::Int16: *static_cast<std::int16_t*>(m_live) = value.toInt16(); break;
        case ValueType::Int32: *static_cast<std::int32_t*>(m_live) = value.toInt32(); break;
        default: break;
        }
    } catch (const Error&) {
    }
    (m_target ? *m_target : m_value) = std::move(value);
}

std::int32_t errorCode(ErrorCategory category)
{
    // Stays 0 for a category that no case names, which gives the bare 0x800A0000, still a failure
    // code.
    int number = 0;
    switch (category) {
    case ErrorCategory::InvalidArgument: number = 5; break;
    case ErrorCategory::OutOfMemory: number = 7; break;
    case ErrorCategory::Overflow: number = 6; break;
    case ErrorCategory::OutOfRange: number = 9; break;
    case ErrorCategory::TableLocked: number = 10; break;
    case ErrorCategory::DivisionByZero: number = 11; break;
    case ErrorCategory::TypeMismatch: number = 13; break;
    case ErrorCategory::FileNotFound: number = 53; break;
    case ErrorCategory::IoError: number = 57; break;
    case ErrorCategory::PathNotFound: number = 76; break;
    case ErrorCategory::InvalidPropertyValue: number = 380; break;
    case ErrorCategory::MemberNotFound: number = 438; break;
    case ErrorCategory::InvalidPicture: number = 481; break;
    case ErrorCategory::PrinterError: number = 482; break;
    }
    // Every number here fits in the low 16 bits, which the base leaves zero, so the OR acts as an
    // addition: a type mismatch, 13, gives 0x800A000D.
    return static_cast<std::int32_t>(0x800A0000u | static_cast<std::uint32_t>(number));
}

Variant coerceTo(const Variant& value, ValueType type)
{
    switch (type) {
    case ValueType::Int16: return value.toInt16();
    case ValueType::Int32: return value.toInt32();
    case ValueType::Single: return value.toSingle();
    case ValueType::Double: return value.toDouble();
    case ValueType::Flag16: return Bool16{value.toFlag16()};
    case ValueType::String: return value.toString();
    case ValueType::Void:
    case ValueType::PropertyBag: break;
    }
    // Reached for Void and PropertyBag, so a member with no result must not have its value sent
    // through here; invokeMember tests for Void first.
    throw Error(ErrorCategory::TypeMismatch, "Type mismatch: no value converts to this type");
}

namespace {

const char* kindName(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Method: return "method";
    case MemberKind::PropertyGet: return "property get";
    case MemberKind::PropertyPut: return "property put";
    }
    return "member";
}

InvokeResult failure(std::int32_t code, ErrorCategory category, std::string message)
{
    return {Variant(), ErrorResult{code, category, std::move(message)}};
}

// The cast makes a negative id print as its two's complement, so -4 reads 0xFFFFFFFC; prefix,
// eight digits and terminator fit the buffer.
std::string hexId(DispId id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(id));
    return buf;
}

} // namespace

// Matches on name and kind together, because a property's get and put share a name but fill
// separate slots. The name comparison is exact here, so a binding must use the interface's own
// spelling and case.
Dispatch::Dispatch(const InterfaceDesc& iface, std::vector<Binding> bindings) : m_iface(iface)
{
    m_functions.resize(iface.members.size());
    for (Binding& b : bindings) {
        bool placed = false;
        for (std::size_t i = 0; i < iface.members.size(); ++i) {
            const MemberDesc& m = iface.members[i];
            if (m.name != b.name || m.kind != b.kind)
                continue;
            if (m_functions[i])
                throw std::logic_error("Dispatch: two bindings for " + m.name);
            m_functions[i] = std::move(b.function);
            placed = true;
            break;
        }
        if (!placed)
            throw std::logic_error("Dispatch: " + std::string(b.name) + " is no " + kindName(b.kind) + " of "
                                   + iface.name);
    }
    // A slot still empty would otherwise surface only when somebody called it; an empty function
    // passed as a binding is caught here too.
    for (std::size_t i = 0; i < m_functions.size(); ++i)
        if (!m_functions[i])
            throw std::logic_error("Dispatch: no binding for the " + std::string(kindName(iface.members[i].kind))
                                   + " " + iface.members[i].name);
}

std::optional<DispId> Dispatch::GetIDsOfNames(std::string_view name) const
{
    return m_iface.dispIdOf(name);
}

InvokeResult Dispatch::Invoke(DispId dispId, MemberKind kind)
{
    return Invoke(dispId, kind, std::span<VariantRef>());
}

InvokeResult Dispatch::Invoke(std::string_view name, MemberKind kind)
{
    return Invoke(name, kind, std::span<VariantRef>());
}

InvokeResult Dispatch::Invoke(std::string_view name, MemberKind kind, std::span<VariantRef> args)
{
    std::optional<DispId> id = GetIDsOfNames(name);
    if (!id)
        return failure(result_code::kUnknownName, ErrorCategory::MemberNotFound,
                       "Unknown name: " + m_iface.name + " has no member '" + std::string(name) + "'");
    return Invoke(*id, kind, args);
}

InvokeResult Dispatch::Invoke(DispId dispId, MemberKind kind, std::span<VariantRef> args)
{
    const MemberDesc* member = nullptr;
    std::size_t slot = 0;
    bool idKnown = false;
    for (std::size_t i = 0; i < m_iface.members.size(); ++i) {
        const MemberDesc& m = m_iface.members[i];
        if (m.dispId != dispId)
            continue;
        // The search goes on after an id matches with another kind, since a later member may carry
        // the same id with the kind wanted. The flag only selects the message; both cases return
        // kMemberNotFound.
        idKnown = true;
        if (m.kind == kind) {
            member = &m;
            slot = i;
            break;
        }
    }
    if (!member) {
        std::string what = idKnown ? m_iface.name + " has no " + kindName(kind) + " with dispatch id " + hexId(dispId)
                                   : m_iface.name + " has no member with dispatch id " + hexId(dispId);
        return failure(result_code::kMemberNotFound, ErrorCategory::MemberNotFound, "Member not found: " + what);
    }
    return invokeMember(*member, m_functions[slot], args);
}

InvokeResult Dispatch::invokeMember(const MemberDesc& member, const Function& function, std::span<VariantRef> args)
{
    const std::vector<ParamDesc>& params = member.params;
    // Checked before anything else so that the write-back loop can index params by argument
    // position.
    if (args.size() > params.size())
        return failure(result_code::kBadParamCount, ErrorCategory::InvalidArgument,
                       member.name + ": takes " + std::to_string(params.size()) + " argument(s), "
                           + std::to_string(args.size()) + " given");

    std::vector<Variant> converted;
    converted.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDesc& p = params[i];
        // Arguments are matched by position, so only trailing ones can be missing. An optional
        // parameter without a default reaches the function as an empty Variant, which it must be
        // ready for.
        if (i >= args.size()) {
            if (!p.optional)
                return failure(result_code::kParamNotOptional, ErrorCategory::InvalidArgument,
                               member.name + ": argument '" + p.name + "' is not optional");
            converted.push_back(p.defaultValue ? coerceTo(*p.defaultValue, p.type) : Variant());
            continue;
        }
        try {
            converted.push_back(coerceTo(args[i].get(), p.type));
        } catch (const Error& e) {
            std::int32_t code =
                e.category() == ErrorCategory::Overflow ? result_code::kOverflow : result_code::kTypeMismatch;
            return failure(code, e.category(),
                           member.name + ": argument " + std::to_string(i + 1) + " ('" + p.name + "'): " + e.what());
        }
    }
    // The function changes converted in place, so this copy shows what it really altered. A
    // caller's string "12" passed for an Int16 becomes 12 in both lists; if the function leaves it
    // alone, the caller's variable remains a string.
    const std::vector<Variant> before = converted;

    // Each failure below returns before the write-back loop, so a failed call changes no caller
    // variable through set.
    InvokeResult result;
    try {
        Variant value = function(converted);
        // Done inside the try, so a result that does not convert is reported like an error from
        // the function itself.
        if (member.result != ValueType::Void)
            result.value = coerceTo(value, member.result);
    } catch (const Error& e) {
        return failure(errorCode(e.category()), e.category(), e.what());
    } catch (const std::out_of_range& e) {
        // This handler must precede the std::exception one, its base class, or an out-of-range
        // index would be reported as kUnexpected instead of number 9.
        return failure(errorCode(ErrorCategory::OutOfRange), ErrorCategory::OutOfRange,
                       member.name + ": " + e.what());
    } catch (const std::exception& e) {
        return failure(result_code::kUnexpected, ErrorCategory::InvalidArgument,
                       member.name + ": unexpected failure: " + e.what());
    } catch (...) {
        return failure(result_code::kUnexpected, ErrorCategory::InvalidArgument,
                       member.name + ": unexpected failure");
    }

    // A changed in-out value goes back only where both the interface and the caller pass by reference.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (params[i].byRef && args[i].isByRef() && !(converted[i] == before[i]))
            args[i].set(converted[i]);
    return result;
}

} // namespace trelvo
