// What a client of this architecture gets when it makes the control by its
// programmatic id, as a host does: the library that serves it, the type
// library registered for this architecture, and a late-bound call. One line
// each, for the side-by-side test to compare:
//   bits 32
//   class Z:\...\Trelvo.ocx          (or: class none 0x80040154)
//   typelib Z:\...\Trelvo.ocx        (or: typelib none)
//   Xmin -10
#include "ClientSupport.h"

#include "TrelvoInterfaces.h"

#include <cstdio>

using namespace trelvo::wintest;

namespace {

std::wstring moduleOf(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return L"?";
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, n);
}

} // namespace

int wmain()
{
    ComApartment apartment;
    std::printf("bits %d\n", static_cast<int>(sizeof(void*) * 8));

    CLSID id{};
    ComPtr<IDispatch> control;
    HRESULT hr = CLSIDFromProgID(L"Trelvo.Trelvoctl.1", &id);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)control.GetAddressOf());
    if (FAILED(hr))
        std::printf("class none %s\n", hex(hr).c_str());
    else // the object's vtable lies in the library that made it
        std::printf("class %s\n", narrow(moduleOf(*reinterpret_cast<void**>(control.Get()))).c_str());

    bool found = false;
    const std::wstring typeLibrary = classesValue(L"TypeLib\\" + guidText(LIBID_Trelvo) + L"\\1.0\\409\\"
                                                      + (sizeof(void*) == 8 ? L"win64" : L"win32"),
                                                  nullptr, &found);
    std::printf("typelib %s\n", found ? narrow(typeLibrary).c_str() : "none");

    if (control) {
        LPOLESTR name = const_cast<LPOLESTR>(L"Xmin");
        DISPID dispId = 0;
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{};
        hr = control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispId);
        if (SUCCEEDED(hr))
            hr = control->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr);
        if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&result, &result, 0, VT_I4)))
            std::printf("Xmin %ld\n", static_cast<long>(result.lVal));
        else
            std::printf("Xmin failed %s\n", hex(hr).c_str());
        VariantClear(&result);
    }
    return 0;
}
