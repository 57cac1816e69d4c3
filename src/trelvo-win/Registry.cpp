/*
 * Writes and removes the registry keys under HKEY_CLASSES_ROOT through which COM finds the
 * control's class, programmatic ids and type library. Registering and unregistering both derive
 * their key names from trelvoctlRegistration, so what one writes the other finds again.
 * registerControl writes the class first and the type library second, and calls unregisterControl
 * when either fails. Removal spares the shared keys while the other architecture's registration
 * still uses them.
 */
#include "trelvo-win/Registry.h"

#include "trelvo-win/Module.h"
#include "trelvo/automation/Registration.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include "TrelvoInterfaces.h"

#include <oleauto.h>
#include <olectl.h>

#include <cwchar>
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
    // The size is in bytes and includes the terminator: a value of three characters is stored as 8
    // bytes.
    s = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return s;
}

// For keys whose mere presence carries the meaning; no value is set.
LSTATUS makeKey(const std::wstring& key)
{
    HKEY k = nullptr;
    const LSTATUS s =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (s == ERROR_SUCCESS)
        RegCloseKey(k);
    return s;
}

// Neither result is looked at, so a key that is not there counts as removed.
void removeTree(const std::wstring& key)
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

/// Whether HKCR\<key> exists; `view` asks for the other architecture's view (KEY_WOW64_32KEY, KEY_WOW64_64KEY).
bool keyExists(const std::wstring& key, REGSAM view = 0)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

// A 32-bit and a 64-bit Trelvo.ocx may be registered side by side: the class
// keys are each in their own registry view, while the programmatic ids and
// the type library's keys are shared, one platform subkey each.
constexpr bool kWin64 = sizeof(void*) == 8;
// In a 64-bit build these give SYS_WIN64, win32 as the other platform and win64 as its own; a
// 32-bit build swaps them.
constexpr SYSKIND kOwnSystem = kWin64 ? SYS_WIN64 : SYS_WIN32;
constexpr const wchar_t* kOtherPlatform = kWin64 ? L"win32" : L"win64";
constexpr const wchar_t* kOwnPlatform = kWin64 ? L"win64" : L"win32";
// On 32-bit Windows there is no other view, and the flag opens the process's own.
constexpr REGSAM kOtherView = kWin64 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// A key that cannot be opened or queried counts as not empty, so the caller deletes only what is
// known to hold nothing. A set default value counts as a value.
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

// Stops at the first failure and leaves the values already written to registerControl, which takes
// them back.
HRESULT writeClass(const RegistrationRecord& r, const std::wstring& library)
{
    const std::wstring clsid = L"CLSID\\" + wide(r.classId.toString());
    const std::wstring name = wide(r.className);
    const std::wstring progId = wide(r.progId);
    const std::wstring independent = wide(r.versionIndependentProgId);
    // A null name stands for the key's default value. The class key and the two programmatic ids
    // point at each other, and CurVer leads from the version-independent id to the current one.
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

// No exception leaves this function: failures come back as an HRESULT, after the rollback.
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
                // The cast is there because the parameter is not const. This call also writes the
                // keys of the interfaces the library describes, which unregisterControl removes
                // again.
                hr = RegisterTypeLib(typeLibrary, const_cast<LPOLESTR>(library.c_str()), nullptr);
                typeLibrary->Release();
            }
        }
        if (FAILED(hr)) {
            // The rollback goes by key name and not by what this call wrote, so an earlier
            // registration under the same names goes too.
            unregisterControl();
            // Denied access is passed on in either spelling so that the caller can tell missing
            // rights from other failures, which all become SELFREG_E_CLASS.
            return hr == E_ACCESSDENIED || hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ? hr : SELFREG_E_CLASS;
        }
        return S_OK;
    } catch (...) {
        // unregisterControl catches its own exceptions, so none can escape from this handler.
        unregisterControl();
        return SELFREG_E_CLASS;
    }
}

HRESULT unregisterControl()
{
    try {
        const RegistrationRecord record = trelvoctlRegistration();
        const std::wstring clsid = L"CLSID\\" + wide(record.classId.toString());
        // The class key must go before the other view is checked: on 32-bit Windows that check
        // opens the same view, and a key still there would pass for the other architecture's and
        // keep the programmatic ids.
        removeTree(clsid);
        // The programmatic ids name the class in both views: they stay while the other architecture serves it.
        if (!keyExists(clsid, kOtherView)) {
            removeTree(wide(record.progId));
            removeTree(wide(record.versionIndependentProgId));
        }
        const std::wstring libraryKey = L"TypeLib\\" + wide(record.typeLibraryId.toString());
        const std::string version = record.typeLibraryVersion;
        const std::wstring versionKey = libraryKey + L"\\" + wide(version);
        wchar_t locale[16];
        // Type library keys name the locale in hexadecimal without a prefix: 1033 becomes 409, and
        // 0 stays 0.
        swprintf(locale, 16, L"%x", static_cast<unsigned>(record.typeLibraryLocale));
        const std::wstring localeKey = versionKey + L"\\" + locale;
        // With version 1.0 and locale 0, a 64-bit build looks for 1.0\0\win32 below the library's
        // key.
        if (keyExists(localeKey + L"\\" + kOtherPlatform)) {
            // The other architecture's library stays registered, with the interfaces it describes.
            removeTree(localeKey + L"\\" + kOwnPlatform);
            return S_OK;
        }
        GUID libraryId = LIBID_Trelvo;
        const std::size_t dot = version.find('.');
        // "1.2" gives 1 and 2, and "3" without a dot gives 3 and 0. Text that is no number makes
        // stoi throw, which ends in SELFREG_E_CLASS.
        const WORD major = static_cast<WORD>(std::stoi(version.substr(0, dot)));
        const WORD minor = static_cast<WORD>(dot == std::string::npos ? 0 : std::stoi(version.substr(dot + 1)));
        // The result is not looked at: the library may not be registered at all, and the steps
        // below delete its keys by name.
        UnRegisterTypeLib(libraryId, major, minor, record.typeLibraryLocale, kOwnSystem);
        // The interfaces' keys go with the type library; a key left empty goes too.
        for (const GUID* iid : {&IID__Trelvoctl, &DIID___Trelvoctl}) {
            // A GUID in braces takes 38 characters and a terminator, so 40 are enough.
            wchar_t text[40];
            StringFromGUID2(*iid, text, 40);
            removeTree(std::wstring(L"Interface\\") + text);
        }
        removeTree(versionKey);
        // Other versions of the library may be registered below this key, so it goes only when
        // nothing is left in it.
        if (isEmptyKey(libraryKey))
            removeTree(libraryKey);
        return S_OK;
    } catch (...) {
        // Keys removed before the exception stay removed.
        return SELFREG_E_CLASS;
    }
}

} // namespace trelvo::win
