#pragma once
#include <windows.h>
#include <unknwn.h>

namespace trelvo::win {

/// The class factory of `Trelvoctl`, as DllGetClassObject hands it out. It
/// lives as long as the library; while a client holds it, the library
/// counts as locked and is not unloaded.
class ComClassFactory final : public IClassFactory {
public:
    static ComClassFactory& instance();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    ComClassFactory() = default;
};

} // namespace trelvo::win
