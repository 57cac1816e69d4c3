#include "trelvo-win/ErrorInfo.h"

#include "trelvo-win/ComVariant.h"
#include "trelvo/automation/Dispatch.h"

namespace trelvo::win {

// Builds a COM error object and makes it the calling thread's current one. If the object cannot be
// created it returns silently, leaving the thread's earlier error object in place.
void setErrorInfo(REFGUID iface, const std::string& description)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    BSTR text = toBstr(description);
    create->SetGUID(iface);
    create->SetSource(const_cast<LPOLESTR>(kErrorSource));
    create->SetDescription(text);
    SysFreeString(text);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // The thread keeps its own reference, so the local ones are released afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

void fillExcepInfo(EXCEPINFO* info, HRESULT code, const std::string& description)
{
    if (!info)
        return;
    *info = EXCEPINFO{};
    info->scode = code;
    // Whoever receives the filled structure owns both strings and frees them.
    info->bstrSource = SysAllocString(kErrorSource);
    info->bstrDescription = toBstr(description);
}

HRESULT reportError(REFGUID iface, const Error& error)
{
    // The error object carries only text, source and interface; the number travels in the returned
    // code.
    setErrorInfo(iface, error.what());
    return static_cast<HRESULT>(errorCode(error.category()));
}

} // namespace trelvo::win
