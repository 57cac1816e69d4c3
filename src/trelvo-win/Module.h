#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>

namespace trelvo::win {

/// The loaded library: its module handle, its server locks and its
/// embedded type library.
class Module {
public:
    static void setHandle(HINSTANCE instance) { s_instance = instance; }
    /// The module this code is in (the library, or a program linking it).
    static HINSTANCE handle();
    /// The library's file, as Windows names it.
    static std::wstring path();

    /// IClassFactory::LockServer.
    static void lock();
    static void unlock();
    /// No object of the library is alive and no lock is held; the cached
    /// type library is let go when that is so.
    static bool canUnload();

    /// Registers a window class of the library's once per process (its name,
    /// procedure and cursor); the classes go when the library is unloaded.
    static void registerWindowClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor, UINT style = 0);
    static void unregisterWindowClasses();

    /// The type description of an interface or class of the library's own
    /// type library (resource 1 of the module), with a reference for the caller.
    static HRESULT typeInfo(REFGUID id, ITypeInfo** info);
    static HRESULT typeLibrary(ITypeLib** library);

private:
    static HINSTANCE s_instance;
};

} // namespace trelvo::win
