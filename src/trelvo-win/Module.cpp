/*
 * Holds what the library shares within its process: its module handle, the server lock count, the
 * cached type library and the names of its window classes. typeInfo goes through typeLibrary,
 * which on first use loads the file named by path, and path in turn relies on handle. canUnload
 * weighs the locks against the live objects and drops the cache when both are zero.
 */
#include "trelvo-win/Module.h"

#include "trelvo/automation/TrelvoctlObject.h"
#include "trelvo/platform/basics/Error.h"

#include <atomic>
#include <vector>

namespace trelvo::win {

HINSTANCE Module::s_instance = nullptr;

namespace {

std::atomic<long> g_locks{0};
// Loaded once on first use; objects share it.
ITypeLib* g_typeLibrary = nullptr;
std::vector<std::wstring> g_windowClasses;

} // namespace

HINSTANCE Module::handle()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        // The address of this very function identifies the module, and the unchanged count keeps
        // the lookup from holding the library in memory.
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
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, 1040) until the path and its terminator fit.
        if (n < name.size())
            return std::wstring(name.data(), n);
        name.resize(name.size() * 2);
    }
}

void Module::registerWindowClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor, UINT style)
{
    // A name already listed returns at once, and the procedure, cursor and style of its first
    // registration stay in force.
    for (const std::wstring& known : g_windowClasses)
        if (known == name)
            return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = handle();
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    // A class that already exists is accepted and listed as well, so unregisterWindowClasses
    // covers it too.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Error(ErrorCategory::IoError, "The control's window class cannot be registered");
    g_windowClasses.emplace_back(name);
}

void Module::unregisterWindowClasses()
{
    // Windows refuses to unregister a class that still has windows, so these must be destroyed
    // first.
    for (const std::wstring& name : g_windowClasses)
        UnregisterClassW(name.c_str(), handle());
    g_windowClasses.clear();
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
    // This reference is the cache's own; a later typeLibrary call loads the library again.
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
    // The caller gets a reference of its own, beside the one the cache keeps.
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
