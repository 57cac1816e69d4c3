/*
 * Converts between automation's VARIANT and BSTR and the library's Variant and strings. Reading
 * strips one level of reference and then hands the type and the address of the data to a single
 * scalar reader, which widens or narrows to the types the core has. Writing either fills a new
 * VARIANT or stores through a reference the caller supplied, releasing what was there. Strings are
 * copied in both directions, so neither side depends on the other's memory.
 */
#include "trelvo-win/ComVariant.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <cmath>
#include <limits>

namespace trelvo::win {

std::string fromBstr(const BSTR text)
{
    // The stored length is used rather than a terminator, so embedded null characters survive. A
    // null BSTR counts as an empty string.
    return text ? fromWide(std::wstring_view(text, SysStringLen(text))) : std::string();
}

BSTR toBstr(const std::string& text)
{
    // Failures of the conversion and of the allocation both come back as null, so callers have one
    // thing to test. The caller owns the result.
    try {
        const std::wstring wide = toWide(text);
        return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

namespace {

// A whole number the core's 32-bit integer holds stays one; others become a double.
Variant wholeNumber(long long v)
{
    // 2147483647 stays an integer, while 2147483648 becomes a double. Beyond 2^53 a double can no
    // longer hold each whole number exactly.
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(v);
    return static_cast<double>(v);
}

bool readScalar(VARTYPE type, const void* p, Variant& out)
{
    switch (type) {
    case VT_EMPTY: out = Variant(); return true;
    case VT_I2: out = *static_cast<const SHORT*>(p); return true;
    case VT_I4: out = static_cast<std::int32_t>(*static_cast<const LONG*>(p)); return true;
    case VT_INT: out = static_cast<std::int32_t>(*static_cast<const INT*>(p)); return true;
    case VT_R4: out = *static_cast<const FLOAT*>(p); return true;
    case VT_R8: out = *static_cast<const DOUBLE*>(p); return true;
    case VT_BOOL: out = Bool16{*static_cast<const VARIANT_BOOL*>(p)}; return true;
    case VT_BSTR: out = fromBstr(*static_cast<const BSTR*>(p)); return true;
    // The 8-bit types are widened to 16 bits, signed or unsigned, so a BYTE of 200 stays 200.
    case VT_I1: out = static_cast<std::int16_t>(*static_cast<const CHAR*>(p)); return true;
    case VT_UI1: out = static_cast<std::int16_t>(*static_cast<const BYTE*>(p)); return true;
    case VT_UI2: out = static_cast<std::int32_t>(*static_cast<const USHORT*>(p)); return true;
    case VT_UI4: out = wholeNumber(*static_cast<const ULONG*>(p)); return true;
    case VT_UINT: out = wholeNumber(*static_cast<const UINT*>(p)); return true;
    case VT_I8: out = wholeNumber(*static_cast<const LONGLONG*>(p)); return true;
    case VT_UI8: {
        const ULONGLONG v = *static_cast<const ULONGLONG*>(p);
        // Values above the signed 64-bit maximum go straight to a double, because the cast to long
        // long would turn them negative.
        out = v > static_cast<ULONGLONG>(std::numeric_limits<long long>::max()) ? Variant(static_cast<double>(v))
                                                                               : wholeNumber(static_cast<long long>(v));
        return true;
    }
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL: {
        // Through the runtime's own conversion to a double.
        VARIANT in, d;
        VariantInit(&in);
        VariantInit(&d);
        in.vt = type;
        if (type == VT_CY)
            in.cyVal = *static_cast<const CY*>(p);
        else if (type == VT_DATE)
            in.date = *static_cast<const DATE*>(p);
        else
            in.decVal = *static_cast<const DECIMAL*>(p);
        // A DECIMAL overlays the whole VARIANT, type field included, so the assignment above has
        // overwritten vt and it must be set again.
        if (type == VT_DECIMAL)
            in.vt = VT_DECIMAL;
        if (FAILED(VariantChangeType(&d, &in, 0, VT_R8)))
            return false;
        out = d.dblVal;
        return true;
    }
    // Arrays, objects, errors and VT_NULL end up here, and the caller learns that nothing was
    // read.
    default: return false;
    }
}

} // namespace

bool readVariant(const VARIANT& value, Variant& out)
{
    VARTYPE type = value.vt;
    // One level of indirection is followed. An inner value may itself be a typed reference such as
    // VT_BYREF | VT_I4, but a second reference to a VARIANT is refused, which keeps the recursion
    // from running on in a circle.
    if (type == (VT_BYREF | VT_VARIANT))
        return value.pvarVal && !(value.pvarVal->vt == (VT_BYREF | VT_VARIANT)) && readVariant(*value.pvarVal, out);
    if (type & VT_BYREF) {
        if (!value.byref)
            return false;
        // Without the flag, VT_BYREF | VT_I4 is read as VT_I4 from the address the reference
        // holds.
        return readScalar(static_cast<VARTYPE>(type & ~VT_BYREF), value.byref, out);
    }
    // A DECIMAL starts at the beginning of the VARIANT, not where the other values lie, so it
    // needs its own address.
    if (type == VT_DECIMAL)
        return readScalar(VT_DECIMAL, &value.decVal, out);
    // The other values share one place in the union, so the address of lVal serves whichever type
    // is read.
    return readScalar(type, &value.lVal, out);
}

HRESULT writeVariant(const Variant& value, VARIANT& out)
{
    // This initializes without freeing, so out must not own anything on entry. On failure it is
    // left empty.
    VariantInit(&out);
    switch (value.type()) {
    case VarType::Empty: return S_OK;
    case VarType::Int16: out.vt = VT_I2; out.iVal = value.toInt16(); return S_OK;
    case VarType::Int32: out.vt = VT_I4; out.lVal = value.toInt32(); return S_OK;
    case VarType::Single: out.vt = VT_R4; out.fltVal = value.toSingle(); return S_OK;
    case VarType::Double: out.vt = VT_R8; out.dblVal = value.toDouble(); return S_OK;
    case VarType::Bool: out.vt = VT_BOOL; out.boolVal = value.toFlag16(); return S_OK;
    case VarType::String: {
        BSTR s = toBstr(value.toString());
        if (!s)
            return E_OUTOFMEMORY;
        // The type is set once the string exists, so a failed allocation does not leave a VT_BSTR
        // behind. The caller frees the string with VariantClear.
        out.vt = VT_BSTR;
        out.bstrVal = s;
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

HRESULT writeThroughReference(const Variant& value, VARIANT& reference)
{
    if (reference.vt == (VT_BYREF | VT_VARIANT)) {
        if (!reference.pvarVal)
            return E_POINTER;
        VARIANT fresh;
        const HRESULT hr = writeVariant(value, fresh);
        if (FAILED(hr))
            return hr;
        // The new value is complete before the old one is released, so running out of memory
        // leaves the caller's variable as it was. The plain copy that follows hands over
        // ownership, and fresh must not be cleared.
        VariantClear(reference.pvarVal);
        *reference.pvarVal = fresh;
        return S_OK;
    }
    if (!(reference.vt & VT_BYREF) || !reference.byref)
        return E_INVALIDARG;
    // A typed reference takes the value in its own type; the values come converted to the
    // parameter's type already, so these conversions hold.
    try {
        switch (reference.vt & ~VT_BYREF) {
        case VT_I2: *reference.piVal = value.toInt16(); return S_OK;
        case VT_I4: *reference.plVal = value.toInt32(); return S_OK;
        case VT_R4: *reference.pfltVal = value.toSingle(); return S_OK;
        case VT_R8: *reference.pdblVal = value.toDouble(); return S_OK;
        case VT_BOOL: *reference.pboolVal = value.toFlag16(); return S_OK;
        case VT_BSTR: {
            BSTR s = toBstr(value.toString());
            if (!s)
                return E_OUTOFMEMORY;
            // Freed only after the new string has been allocated, so a failure keeps the caller's
            // old one. The reference must hold a valid BSTR or null, which SysFreeString accepts.
            SysFreeString(*reference.pbstrVal);
            *reference.pbstrVal = s;
            return S_OK;
        }
        default: return DISP_E_TYPEMISMATCH;
        }
    } catch (const Error&) {
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace trelvo::win
