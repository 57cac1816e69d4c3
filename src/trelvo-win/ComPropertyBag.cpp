/*
 * Reads and writes a control's named properties through a container's IPropertyBag, turning each
 * VARIANT into the library's own value and back. Names are widened for each call, and the VARIANT
 * in between is cleared however the call ends. Missing values fall back to the caller's default,
 * and other failures are thrown as errors naming the property.
 */
#include "trelvo-win/ComPropertyBag.h"

#include "trelvo-win/ComVariant.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <cstdio>

namespace trelvo::win {

namespace {

std::string hresultText(HRESULT hr)
{
    char buf[16];
    // E_FAIL, for example, reads 0x80004005; those ten characters and the terminator fit the
    // buffer.
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

/// Clears a VARIANT on every path.
struct ScopedVariant {
    VARIANT v;
    ScopedVariant() { VariantInit(&v); }
    ~ScopedVariant() { VariantClear(&v); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
};

} // namespace

Variant ComPropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue)
{
    const std::wstring key = toWide(name);
    ScopedVariant value;
    // VT_EMPTY asks for the value in whatever type the bag keeps it.
    const HRESULT hr = m_bag.Read(key.c_str(), &value.v, m_log);
    // Bags answer E_INVALIDARG for a name they do not hold, so this is no failure.
    if (hr == E_INVALIDARG)
        return defaultValue;
    if (FAILED(hr))
        throw Error(ErrorCategory::IoError, "ReadProperties: the property bag cannot read '" + std::string(name)
                                                + "' (" + hresultText(hr) + ")");
    Variant out;
    // The bag's read succeeded here, so a failure means a type that readVariant does not take,
    // such as an array.
    if (!readVariant(value.v, out))
        throw Error(ErrorCategory::TypeMismatch,
                    "ReadProperties: '" + std::string(name) + "' holds a value of no type the control reads");
    return out;
}

void ComPropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue)
{
    // A value left out reads back as the default, so reader and writer must pass the same one.
    if (!m_saveAll && equalsDefault(value, defaultValue))
        return;
    const std::wstring key = toWide(name);
    ScopedVariant v;
    if (FAILED(writeVariant(value, v.v)))
        throw Error(ErrorCategory::OutOfMemory, "WriteProperties: no memory for '" + std::string(name) + "'");
    const HRESULT hr = m_bag.Write(key.c_str(), &v.v);
    if (FAILED(hr))
        throw Error(ErrorCategory::IoError, "WriteProperties: the property bag cannot write '" + std::string(name)
                                                + "' (" + hresultText(hr) + ")");
}

} // namespace trelvo::win
