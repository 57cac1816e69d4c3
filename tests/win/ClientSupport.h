#pragma once
// What the native client test builds for itself: a sink of the control's
// events, a property bag, a property-change sink, registry and text helpers.
#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include "trelvo-win/RefCounted.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trelvo::wintest {

using Microsoft::WRL::ComPtr;

/// COM on this thread, in a single-threaded apartment, for the scope.
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

/// An automation string for the scope.
class Bstr {
public:
    explicit Bstr(const wchar_t* text = L"") : m_s(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR* address() { return &m_s; }
    BSTR get() const { return m_s; }
    std::wstring text() const { return m_s ? std::wstring(m_s, SysStringLen(m_s)) : std::wstring(); }

private:
    BSTR m_s;
};

/// "0x800A0035".
std::string hex(HRESULT hr);
std::string narrow(const std::wstring& text);

/// The value `name` (null: the default) of HKEY_CLASSES_ROOT\<key>; `found` tells whether it is there.
std::wstring classesValue(const std::wstring& key, const wchar_t* name, bool* found = nullptr);
bool classesKeyExists(const std::wstring& key);
std::wstring guidText(REFGUID id);

/// An event sink as a host's form would have one: it takes any dispatch id,
/// records each event with its arguments' values, and lets a handler act on
/// the arguments (by reference, so it may change them) while the event runs.
class EventSink final : public trelvo::win::RefCounted<IDispatch> {
public:
    struct Event {
        DISPID id;
        std::vector<VARIANT> args; // copies of the values, first argument first
    };
    using Handler = std::function<void(DISPID id, DISPPARAMS& params)>;

    EventSink() = default;
    ~EventSink() override;
    Handler handler;
    std::vector<Event> events;
    /// Events of that id received so far.
    int count(DISPID id) const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
};

/// The property-change notices a container receives.
class NotifySink final : public trelvo::win::RefCounted<IPropertyNotifySink> {
public:
    std::vector<DISPID> changed;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) override;
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
};

/// A container's property bag in memory: what was written, as written.
class MemoryBag final : public trelvo::win::RefCounted<IPropertyBag> {
public:
    ~MemoryBag() override;
    std::map<std::wstring, VARIANT> values;
    /// Stores a copy of a value, as a container that read it from elsewhere would.
    void put(const wchar_t* name, const VARIANT& value);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;
};

} // namespace trelvo::wintest
