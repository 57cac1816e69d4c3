/*
 * Hands out one static class factory whose references are counted as module locks: AddRef and
 * LockServer take a lock, Release gives one back, and CreateInstance passes the request on to
 * ComControl::create.
 */
#include "trelvo-win/ComClassFactory.h"

#include "trelvo-win/ComControl.h"
#include "trelvo-win/Module.h"

namespace trelvo::win {

ComClassFactory& ComClassFactory::instance()
{
    static ComClassFactory factory;
    return factory;
}

HRESULT ComClassFactory::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ComClassFactory::AddRef()
{
    Module::lock();
    // The static factory is not deleted by its references, so the 2 here and the 1 from Release
    // are fixed answers, not counts.
    return 2;
}

ULONG ComClassFactory::Release()
{
    Module::unlock();
    return 1;
}

HRESULT ComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return ComControl::create(iid, out);
}

HRESULT ComClassFactory::LockServer(BOOL lock)
{
    if (lock)
        Module::lock();
    else
        Module::unlock();
    return S_OK;
}

} // namespace trelvo::win
