#include "trelvo-win/Registry.h"

#include "trelvo-win/Module.h"
#include "trelvo/automation/Registration.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include "TrelvoInterfaces.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

namespace trelvo::win {

namespace {

/// Sets the value `name` (empty for the key's default) of HKCR\<key>, making the key.
LSTATUS setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY k = nullptr;
    LSTATUS s = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (s != ERROR_SUCCESS)
        return s;
    s = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return s;
}

LSTATUS makeKey(const std::wstring& key)
{
    HKEY k = nullptr;
    const LSTATUS s =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (s == ERROR_SUCCESS)
        RegCloseKey(k);
    return s;
}

void removeTree(const std::wstring& key)
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

bool isEmptyKey(const std::wstring& key)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0, values = 0;
    const LSTATUS s =
        RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
    RegCloseKey(k);
    return s == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

std::wstring wide(const std::string& s)
{
    return toWide(s);
}

HRESULT writeClass(const RegistrationRecord& r, const std::wstring& library)
{
    const std::wstring clsid = L"CLSID\\" + wide(r.classId.toString());
    const std::wstring name = wide(r.className);
    const std::wstring progId = wide(r.progId);
    const std::wstring independent = wide(r.versionIndependentProgId);
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {clsid, nullptr, name},
        {clsid + L"\\InprocServer32", nullptr, library},
        {clsid + L"\\InprocServer32", L"ThreadingModel", wide(r.threadingModel)},
        {clsid + L"\\ProgID", nullptr, progId},
        {clsid + L"\\VersionIndependentProgID", nullptr, independent},
        {clsid + L"\\TypeLib", nullptr, wide(r.typeLibraryId.toString())},
        {clsid + L"\\Version", nullptr, wide(r.version)},
        {clsid + L"\\ToolboxBitmap32", nullptr, library + L", " + std::to_wstring(r.toolboxBitmapId)},
        {clsid + L"\\MiscStatus", nullptr, L"0"},
        {clsid + L"\\MiscStatus\\1", nullptr, std::to_wstring(kMiscStatus)},
        {progId, nullptr, name},
        {progId + L"\\CLSID", nullptr, wide(r.classId.toString())},
        {independent, nullptr, name},
        {independent + L"\\CLSID", nullptr, wide(r.classId.toString())},
        {independent + L"\\CurVer", nullptr, progId},
    };
    for (const auto& v : values) {
        const LSTATUS s = setValue(v.key, v.name, v.value);
        if (s != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(s);
    }
    if (r.control) {
        const LSTATUS s = makeKey(clsid + L"\\Control");
        if (s != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(s);
    }
    return S_OK;
}

} // namespace

HRESULT registerControl()
{
    try {
        const RegistrationRecord record = trelvoctlRegistration();
        const std::wstring library = wide(record.libraryPath);
        HRESULT hr = writeClass(record, library);
        if (SUCCEEDED(hr)) {
            ITypeLib* typeLibrary = nullptr;
            hr = Module::typeLibrary(&typeLibrary);
            if (SUCCEEDED(hr)) {
                hr = RegisterTypeLib(typeLibrary, const_cast<LPOLESTR>(library.c_str()), nullptr);
                typeLibrary->Release();
            }
        }
        if (FAILED(hr)) {
            unregisterControl();
            return hr == E_ACCESSDENIED || hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ? hr : SELFREG_E_CLASS;
        }
        return S_OK;
    } catch (...) {
        unregisterControl();
        return SELFREG_E_CLASS;
    }
}

HRESULT unregisterControl()
{
    try {
        const RegistrationRecord record = trelvoctlRegistration();
        removeTree(wide(record.progId));
        removeTree(wide(record.versionIndependentProgId));
        removeTree(L"CLSID\\" + wide(record.classId.toString()));
        GUID libraryId = LIBID_Trelvo;
        const std::wstring libraryKey = L"TypeLib\\" + wide(record.typeLibraryId.toString());
        const std::string version = record.typeLibraryVersion;
        const std::size_t dot = version.find('.');
        const WORD major = static_cast<WORD>(std::stoi(version.substr(0, dot)));
        const WORD minor = static_cast<WORD>(dot == std::string::npos ? 0 : std::stoi(version.substr(dot + 1)));
        UnRegisterTypeLib(libraryId, major, minor, record.typeLibraryLocale, SYS_WIN64);
        // The interfaces' keys go with the type library; a key left empty goes too.
        for (const GUID* iid : {&IID__Trelvoctl, &DIID___Trelvoctl}) {
            wchar_t text[40];
            StringFromGUID2(*iid, text, 40);
            removeTree(std::wstring(L"Interface\\") + text);
        }
        removeTree(libraryKey + L"\\" + wide(version));
        if (isEmptyKey(libraryKey))
            removeTree(libraryKey);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

} // namespace trelvo::win
