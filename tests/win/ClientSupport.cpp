/*
 * Turns results, GUIDs and wide text into strings that checks can print, looks up
 * HKEY_CLASSES_ROOT, and implements the COM objects a test hands to a control: an event sink, a
 * property-change sink and a property bag. Each object answers QueryInterface for IUnknown and its
 * one interface, clears the out pointer when it refuses, and takes its reference counting from its
 * base class. The event sink and the bag own the VARIANTs they hold: values go in as copies and
 * the destructor clears them.
 */
#include "ClientSupport.h"

#include <cstdio>

namespace trelvo::wintest {

std::string hex(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
    return buf;
}

std::string narrow(const std::wstring& text)
{
    // The first call only measures, so the string gets its exact size; no terminator is counted,
    // because the length is passed in.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring classesValue(const std::wstring& key, const wchar_t* name, bool* found)
{
    wchar_t data[2048];
    DWORD size = sizeof data;
    const LSTATUS s = RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size);
    if (found)
        *found = s == ERROR_SUCCESS;
    return s == ERROR_SUCCESS ? std::wstring(data) : std::wstring();
}

bool classesKeyExists(const std::wstring& key)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

std::wstring guidText(REFGUID id)
{
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return text;
}

EventSink::~EventSink()
{
    for (Event& e : events)
        for (VARIANT& v : e.args)
            VariantClear(&v);
}

int EventSink::count(DISPID id) const
{
    int n = 0;
    for (const Event& e : events)
        n += e.id == id;
    return n;
}

HRESULT EventSink::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    Event e{id, {}};
    // rgvarg holds the last argument first, so counting down stores them first to last: arguments
    // (a, b) arrive as {b, a}.
    for (UINT i = params->cArgs; i-- > 0;) {
        VARIANT copy;
        VariantInit(&copy);
        // Follows a by-reference argument to its value, so the record outlives the call.
        VariantCopyInd(&copy, &params->rgvarg[i]);
        e.args.push_back(copy);
    }
    events.push_back(std::move(e));
    // Runs after the copy is stored, so the event records the value from before this handler
    // changes it.
    if (handler)
        handler(id, *params);
    return S_OK;
}

HRESULT NotifySink::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
        *out = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT NotifySink::OnChanged(DISPID id)
{
    changed.push_back(id);
    return S_OK;
}

MemoryBag::~MemoryBag()
{
    for (auto& [name, v] : values)
        VariantClear(&v);
}

void MemoryBag::put(const wchar_t* name, const VARIANT& value)
{
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, const_cast<VARIANT*>(&value));
    auto [it, added] = values.emplace(name, copy);
    // emplace leaves an existing entry alone, so its old value is cleared and the copy takes its
    // place.
    if (!added) {
        VariantClear(&it->second);
        it->second = copy;
    }
}

HRESULT MemoryBag::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
        *out = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT MemoryBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    auto it = values.find(name);
    if (it == values.end())
        return E_INVALIDARG;
    return VariantCopy(value, &it->second);
}

HRESULT MemoryBag::Write(LPCOLESTR name, VARIANT* value)
{
    put(name, *value);
    return S_OK;
}

} // namespace trelvo::wintest
