// The library's exports (Trelvo.def gives their ordinals) and its entry point.
#include "trelvo-win/ComClassFactory.h"
#include "trelvo-win/Module.h"
#include "trelvo-win/Registry.h"

#include "TrelvoInterfaces.h"

#include <objbase.h>

using namespace trelvo::win;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Module::setHandle(instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // Unloaded by the process, which goes on: the window classes name code that is going away.
        Module::unregisterWindowClasses();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    return Module::canUnload() ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (classId != CLSID_Trelvoctl)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ComClassFactory::instance().QueryInterface(iid, out);
}

STDAPI DllRegisterServer()
{
    return registerControl();
}

STDAPI DllUnregisterServer()
{
    return unregisterControl();
}
