#pragma once
#include "trelvo/platform/basics/Variant.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace trelvo::win {

/// The library's UTF-8 text of an automation string (null reads as empty).
std::string fromBstr(const BSTR text);
/// A new automation string; null when the memory cannot be had.
BSTR toBstr(const std::string& text);

/// The value a VARIANT holds, read through a reference, as the core's
/// dispatch takes it. Automation numbers the core has no type of its own
/// for (byte, unsigned, 64-bit, currency, date, decimal) come as the
/// nearest of its types. False for what no parameter can take (null,
/// objects, arrays): the call's type mismatch.
bool readVariant(const VARIANT& value, Variant& out);

/// Puts a value into an empty or cleared VARIANT; E_OUTOFMEMORY when a string cannot be had.
HRESULT writeVariant(const Variant& value, VARIANT& out);

/// Stores a value into the variable a by-reference VARIANT points to, as
/// that variable's type (a variant variable takes the value's own type).
HRESULT writeThroughReference(const Variant& value, VARIANT& reference);

} // namespace trelvo::win
