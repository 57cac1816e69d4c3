#include "trelvo-win/Module.h"

#include "trelvo/control/TrelvoctlObject.h"

#include <atomic>
#include <vector>

namespace trelvo::win {

HINSTANCE Module::s_instance = nullptr;

namespace {

std::atomic<long> g_locks{0};
// Loaded once on first use; objects share it.
ITypeLib* g_typeLibrary = nullptr;

} // namespace

HINSTANCE Module::handle()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(&Module::handle), &self))
            s_instance = self;
    }
    return s_instance;
}

std::wstring Module::path()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(handle(), name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        if (n < name.size())
            return std::wstring(name.data(), n);
        name.resize(name.size() * 2);
    }
}

void Module::lock()
{
    ++g_locks;
}

void Module::unlock()
{
    --g_locks;
}

bool Module::canUnload()
{
    if (g_locks.load() != 0 || TrelvoctlObject::liveObjects() != 0)
        return false;
    if (g_typeLibrary) {
        g_typeLibrary->Release();
        g_typeLibrary = nullptr;
    }
    return true;
}

HRESULT Module::typeLibrary(ITypeLib** library)
{
    if (!library)
        return E_POINTER;
    *library = nullptr;
    if (!g_typeLibrary) {
        // The library's own file holds it as resource 1; nothing is registered by loading it.
        const HRESULT hr = LoadTypeLibEx(path().c_str(), REGKIND_NONE, &g_typeLibrary);
        if (FAILED(hr))
            return hr;
    }
    g_typeLibrary->AddRef();
    *library = g_typeLibrary;
    return S_OK;
}

HRESULT Module::typeInfo(REFGUID id, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    ITypeLib* library = nullptr;
    HRESULT hr = typeLibrary(&library);
    if (FAILED(hr))
        return hr;
    hr = library->GetTypeInfoOfGuid(id, info);
    library->Release();
    return hr;
}

} // namespace trelvo::win
