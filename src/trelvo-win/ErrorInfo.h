#pragma once
#include "trelvo/platform/basics/Error.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace trelvo::win {

/// The source that the control's errors name (Err.Source in a script).
inline constexpr const wchar_t* kErrorSource = L"Trelvo.Trelvoctl";

/// Makes `description` the thread's error object for a failed call of the
/// interface `iface`, as ISupportErrorInfo promises callers.
void setErrorInfo(REFGUID iface, const std::string& description);

/// Fills an EXCEPINFO (when there is one) with the error's code, source and description.
void fillExcepInfo(EXCEPINFO* info, HRESULT code, const std::string& description);

/// The result code of an error the control raises, its error object set.
HRESULT reportError(REFGUID iface, const Error& error);

/// Runs `f`, turning what it throws into a result code with the thread's
/// error object set: the control's errors as 0x800A0000 plus their number,
/// a lack of memory as E_OUTOFMEMORY, anything else as E_UNEXPECTED.
template <typename F>
HRESULT guarded(REFGUID iface, F&& f) noexcept
{
    try {
        f();
        return S_OK;
    } catch (const Error& e) {
        return reportError(iface, e);
    } catch (const std::bad_alloc&) {
        setErrorInfo(iface, "Out of memory");
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        setErrorInfo(iface, std::string("Unexpected failure: ") + e.what());
        return E_UNEXPECTED;
    } catch (...) {
        setErrorInfo(iface, "Unexpected failure");
        return E_UNEXPECTED;
    }
}

} // namespace trelvo::win
