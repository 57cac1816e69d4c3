#include "trelvo-win/DispatchInvoke.h"

#include "trelvo-win/ComVariant.h"
#include "trelvo-win/ErrorInfo.h"

#include <algorithm>
#include <vector>

namespace trelvo::win {

namespace {

bool isMissing(const VARIANTARG& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// Which slot of a dispatch id the flags ask for; null when the id has none of them.
const MemberDesc* chooseMember(const InterfaceDesc& iface, DISPID id, WORD flags, MemberKind& kind)
{
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // Properties take values, not object references.
        kind = MemberKind::PropertyPut;
        return (flags & DISPATCH_PROPERTYPUT) ? iface.find(id, kind) : nullptr;
    }
    if (flags & DISPATCH_METHOD) {
        kind = MemberKind::Method;
        if (const MemberDesc* m = iface.find(id, kind))
            return m;
    }
    if (flags & DISPATCH_PROPERTYGET) {
        kind = MemberKind::PropertyGet;
        return iface.find(id, kind);
    }
    return nullptr;
}

/// The caller's arguments in parameter order, each a value or a reference to its variable.
class Arguments {
public:
    /// Reads the arguments; on failure *argumentError names the one at fault.
    HRESULT read(const MemberDesc& member, const DISPPARAMS& params, UINT* argumentError)
    {
        const UINT count = params.cArgs;
        const UINT named = params.cNamedArgs;
        if (named > count || (count && !params.rgvarg) || (named && !params.rgdispidNamedArgs))
            return E_INVALIDARG;

        // Where each parameter's argument sits in rgvarg (which runs from the last to the first).
        std::vector<int> place;
        if (member.kind == MemberKind::PropertyPut) {
            if (count != 1)
                return DISP_E_BADPARAMCOUNT;
            if (named != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
            place.push_back(0);
        } else {
            const UINT positional = count - named;
            place.assign(positional, -1);
            for (UINT i = 0; i < positional; ++i)
                place[i] = static_cast<int>(count - 1 - i);
            for (UINT i = 0; i < named; ++i) {
                const DISPID p = params.rgdispidNamedArgs[i];
                if (p < 0 || static_cast<std::size_t>(p) >= member.params.size()) {
                    if (argumentError)
                        *argumentError = i;
                    return DISP_E_PARAMNOTFOUND;
                }
                if (static_cast<std::size_t>(p) >= place.size())
                    place.resize(static_cast<std::size_t>(p) + 1, -1);
                if (place[p] >= 0)
                    return DISP_E_PARAMNOTFOUND;
                place[p] = static_cast<int>(i);
            }
        }
        // Omitted arguments at the end are left out; the dispatch gives them their defaults.
        while (!place.empty() && (place.back() < 0 || isMissing(params.rgvarg[place.back()])))
            place.pop_back();
        if (place.size() > member.params.size() && member.kind != MemberKind::PropertyPut)
            return DISP_E_BADPARAMCOUNT;

        m_values.assign(place.size(), Variant());
        m_targets.assign(place.size(), nullptr);
        m_refs.clear();
        m_refs.reserve(place.size());
        m_places = place;
        for (std::size_t i = 0; i < place.size(); ++i) {
            if (place[i] < 0 || isMissing(params.rgvarg[place[i]])) {
                // Omitted before a given one: only an optional parameter may be.
                const ParamDesc& p = member.params[i];
                if (!p.optional)
                    return DISP_E_PARAMNOTOPTIONAL;
                m_values[i] = p.defaultValue ? *p.defaultValue : Variant();
                m_refs.push_back(VariantRef(m_values[i]));
                continue;
            }
            VARIANTARG& arg = params.rgvarg[place[i]];
            if (!readVariant(arg, m_values[i])) {
                if (argumentError)
                    *argumentError = static_cast<UINT>(place[i]);
                return DISP_E_TYPEMISMATCH;
            }
            if (arg.vt & VT_BYREF) {
                m_targets[i] = &arg;
                m_refs.push_back(VariantRef::to(m_values[i]));
            } else {
                m_refs.push_back(VariantRef(m_values[i]));
            }
        }
        m_before = m_values;
        return S_OK;
    }

    std::span<VariantRef> refs() { return m_refs; }

    /// The place in rgvarg of the first argument that does not convert to its parameter's type.
    UINT failingArgument(const MemberDesc& member) const
    {
        for (std::size_t i = 0; i < m_values.size() && i < member.params.size(); ++i) {
            try {
                coerceTo(m_values[i], member.params[i].type);
            } catch (const Error&) {
                return m_places[i] < 0 ? 0u : static_cast<UINT>(m_places[i]);
            }
        }
        return 0;
    }

    /// Stores what the member changed into the caller's variables.
    HRESULT writeBack()
    {
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            if (!m_targets[i] || m_values[i] == m_before[i])
                continue;
            const HRESULT hr = writeThroughReference(m_values[i], *m_targets[i]);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }

private:
    std::vector<Variant> m_values;
    std::vector<Variant> m_before;
    std::vector<VARIANTARG*> m_targets;
    std::vector<VariantRef> m_refs;
    std::vector<int> m_places;
};

// A by-reference argument points at `live` when there is one, else at a
// slot holding `value`; whether it is live.
template <typename T>
bool pointAt(T*& pointer, T* live, T& slot, T value)
{
    slot = value;
    pointer = live ? live : &slot;
    return live != nullptr;
}

} // namespace

HRESULT invokeThrough(Dispatch& dispatch, REFGUID iface, DISPID id, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError)
{
    try {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const DISPPARAMS& given = params ? *params : none;
        MemberKind kind = MemberKind::Method;
        const MemberDesc* member = chooseMember(dispatch.interfaceDesc(), id, flags, kind);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;

        Arguments args;
        HRESULT hr = args.read(*member, given, argumentError);
        if (FAILED(hr))
            return hr;

        InvokeResult outcome = dispatch.Invoke(id, kind, args.refs());
        if (!outcome.ok()) {
            const ErrorResult& e = *outcome.error;
            if (HRESULT_FACILITY(e.code) == FACILITY_DISPATCH) {
                if ((e.code == DISP_E_TYPEMISMATCH || e.code == DISP_E_OVERFLOW) && argumentError)
                    *argumentError = args.failingArgument(*member);
                return e.code;
            }
            setErrorInfo(iface, e.message);
            fillExcepInfo(exception, e.code, e.message);
            return DISP_E_EXCEPTION;
        }
        hr = args.writeBack();
        if (FAILED(hr))
            return hr;
        if (result) {
            VariantInit(result);
            if (member->result != ValueType::Void)
                return writeVariant(outcome.value, *result);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

EventCall::EventCall(const MemberDesc& event, std::span<VariantRef> args) : m_args(args)
{
    const std::size_t n = std::min(args.size(), event.params.size());
    m_slots.resize(n);
    m_variants.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The sink sees the arguments from the last to the first.
        VARIANTARG& v = m_variants[n - 1 - i];
        VariantInit(&v);
        Slot& s = m_slots[i];
        const Variant& value = args[i].get();
        // Where the control's own variable is of the type, the sink writes
        // it directly: the change is there while the sink still runs (a sink
        // that saves the figure from its handler saves what it set).
        switch (event.params[i].type) {
        case ValueType::Double:
            v.vt = VT_BYREF | VT_R8;
            s.live = pointAt(v.pdblVal, args[i].liveDouble(), s.r8, value.toDouble());
            break;
        case ValueType::Single:
            v.vt = VT_BYREF | VT_R4;
            s.live = pointAt(v.pfltVal, args[i].liveSingle(), s.r4, value.toSingle());
            break;
        case ValueType::Int16:
            v.vt = VT_BYREF | VT_I2;
            s.live = pointAt(v.piVal, args[i].liveInt16(), s.i2, value.toInt16());
            break;
        case ValueType::Int32:
            static_assert(sizeof(LONG) == sizeof(std::int32_t));
            v.vt = VT_BYREF | VT_I4;
            s.live = pointAt(v.plVal, reinterpret_cast<LONG*>(args[i].liveInt32()), s.i4, LONG{value.toInt32()});
            break;
        case ValueType::Flag16: s.flag = value.toFlag16(); v.vt = VT_BYREF | VT_BOOL; v.pboolVal = &s.flag; break;
        case ValueType::String:
            s.text = toBstr(value.toString());
            v.vt = VT_BYREF | VT_BSTR;
            v.pbstrVal = &s.text;
            break;
        case ValueType::PropertyBag:
        case ValueType::Void: v.vt = VT_BYREF | VT_DISPATCH; v.ppdispVal = &s.object; break;
        }
    }
    m_params.rgvarg = m_variants.data();
    m_params.cArgs = static_cast<UINT>(n);
}

EventCall::~EventCall()
{
    for (Slot& s : m_slots) {
        SysFreeString(s.text);
        if (s.object)
            s.object->Release();
    }
}

void EventCall::writeBack()
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].live)
            continue;
        Variant now;
        // The property-bag argument has no value to hand back.
        if (!readVariant(m_variants[m_slots.size() - 1 - i], now))
            continue;
        if (!(now == m_args[i].get()))
            m_args[i].set(now);
    }
}

} // namespace trelvo::win
