// A native client of Trelvo.ocx, for what scripts cannot reach under Wine:
// the exports and resources of the file, registration and unregistration,
// calls through the vtable, type information, Invoke with every form of
// argument, events through a connection point (a handler writing KeyAscii
// back), persistence through the client's own property bag and stream, and
// unloading once nothing is alive.
//   trelvo-win-client-tests OCX WORK DATA     (DATA: the project's tests/data)
#include "ClientSupport.h"
#include "WinCheck.h"

#include "trelvo/automation/TypeLibrary.h"
#include "trelvo/automation/VersionInfo.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "TrelvoInterfaces.h"

#include <olectl.h>
#include <winver.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

using namespace trelvo;
using namespace trelvo::wintest;

namespace {

// The three command-line arguments, set once in wmain before a test runs. g_ocx is compared,
// ignoring case, with the path that registration writes, so it must be spelled as the full path
// found in the registry.
std::wstring g_ocx;
// The folder for files the tests write. Names are appended with a backslash, so it is given
// without one at its end, and it must exist already, since CreateFileW makes no folders.
std::wstring g_work;
std::wstring g_data;

using DllCanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
using DllGetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using DllRegisterFn = HRESULT(STDAPICALLTYPE*)();

// Creates a control through the registry, as an outside client would, so the library must be
// registered at that moment. A failed check does not end the test: the pointer comes back null,
// and a caller that goes on to use it has to look first.
ComPtr<_Trelvoctl> newControl()
{
    ComPtr<_Trelvoctl> c;
    const HRESULT hr =
        CoCreateInstance(CLSID_Trelvoctl, nullptr, CLSCTX_INPROC_SERVER, IID__Trelvoctl, (void**)c.GetAddressOf());
    CHECK_EQ(hex(hr), hex(S_OK));
    return c;
}

/// The thread's error object: its description, source and interface.
struct ErrorObject {
    // Empty strings together with GUID_NULL mean that the thread had no error object.
    std::wstring description, source;
    GUID iface = GUID_NULL;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call in a row finds
// nothing. Tests that expect an error call SetErrorInfo(0, nullptr) beforehand, so that an object
// left by an earlier call is not taken for the new one.
ErrorObject takeErrorInfo()
{
    ErrorObject e;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.GetAddressOf()) != S_OK || !info)
        return e;
    // Started as null, because address() gives the callee the bare pointer to overwrite. A default
    // Bstr already owns an allocated empty string, and that one would be lost.
    Bstr d(nullptr), s(nullptr);
    info->GetDescription(d.address());
    info->GetSource(s.address());
    info->GetGUID(&e.iface);
    e.description = d.text();
    e.source = s.text();
    return e;
}

// Every call adds one load of the module, which the caller gives back with FreeLibrary once it has
// finished with the function pointers and resource addresses taken from it.
HMODULE loadedOcx()
{
    HMODULE h = LoadLibraryW(g_ocx.c_str());
    CHECK(h != nullptr);
    return h;
}

// Finds an export by name and casts it to T, giving null if there is no such name. The step
// through void* keeps compilers from warning about a cast between unrelated function types.
// Nothing compares T with the real function, so its parameters and calling convention have to
// match.
template <typename T>
T exported(HMODULE h, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

/// The value of a string of the version block.
std::wstring versionString(const std::vector<BYTE>& block, const std::wstring& key, bool* found)
{
    // The block name in the path is the language and the code page in hexadecimal: 0409 and 04B0,
    // which is 1200. The same pair is checked in the Translation entry by the test that uses this.
    void* p = nullptr;
    UINT n = 0;
    *found = VerQueryValueW(block.data(), (L"\\StringFileInfo\\040904B0\\" + key).c_str(), &p, &n) && p;
    // For text the length counts characters with the terminator, hence n - 1: "1.0" is reported as
    // 4 and gives 3 characters. A length of zero gives an empty string while found stays true.
    return *found && n > 0 ? std::wstring(static_cast<const wchar_t*>(p), n - 1) : std::wstring();
}

// Widens each char by itself, which is right for ASCII only. It does not undo narrow, which writes
// UTF-8.
std::wstring widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

// Looks at the file in three ways: through the headers of the loaded image, through the type
// library and resources inside it, and through the version functions, which read the file by its
// path. The module stays loaded until the end because the header and bitmap pointers lead straight
// into it.
WIN_TEST(TheFileExportsFourOrdinalsAndCarriesItsResources)
{
    HMODULE h = loadedOcx();
    const char* names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"};
    for (int ordinal = 1; ordinal <= 4; ++ordinal) {
        FARPROC byName = GetProcAddress(h, names[ordinal - 1]);
        CHECK(byName != nullptr);
        // An ordinal is passed in place of the name pointer. Both lookups must find the same
        // address, which ties each name to its number: DllCanUnloadNow is 1 and
        // DllUnregisterServer is 4.
        CHECK(GetProcAddress(h, MAKEINTRESOURCEA(ordinal)) == byName);
    }
    // The export table names the library.
    auto* base = reinterpret_cast<const BYTE*>(h);
    // A module handle is the address at which the image is mapped, so the relative addresses in
    // its headers can be added to it directly. Offsets into the file on disk would need
    // translating through the section table.
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    CHECK_EQ(std::string(reinterpret_cast<const char*>(base + exports->Name)), std::string("Trelvo.ocx"));
    CHECK_EQ(exports->Base, 1u);
    // With a base of 1, four functions means that the ordinals run from 1 to 4. An extra export,
    // even one without a name, would raise this number.
    CHECK_EQ(exports->NumberOfFunctions, 4u);
    // It imports Windows' own libraries only: the C and C++ runtimes are linked in.
    const IMAGE_DATA_DIRECTORY& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The import table carries no count. It ends at a descriptor whose fields are zero, which the
    // test on Name detects.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + importDir.VirtualAddress); d->Name; ++d) {
        const std::string dll = reinterpret_cast<const char*>(base + d->Name);
        bool system = false;
        // Compared without regard to case, since linkers differ in how they spell library names. A
        // new dependency on one of Windows' own libraries has to be added to this list.
        for (const char* known : {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                                  "oleaut32.dll", "user32.dll", "winspool.drv"})
            system = system || lstrcmpiA(dll.c_str(), known) == 0;
        // Calls check directly, not through the macro, so that a failure prints the name of the
        // library at fault.
        trelvo::wintest::check(system, "imports only system libraries", __FILE__, __LINE__, dll);
    }

    // The type library as resource 1 of type TYPELIB, as the core describes it.
    CHECK(FindResourceW(h, MAKEINTRESOURCEW(1), L"TYPELIB") != nullptr);
    // REGKIND_NONE loads the type library without registering it, so this test leaves the registry
    // as it found it.
    ComPtr<ITypeLib> library;
    CHECK_EQ(hex(LoadTypeLibEx(g_ocx.c_str(), REGKIND_NONE, library.GetAddressOf())), hex(S_OK));
    if (library) {
        TLIBATTR* attr = nullptr;
        library->GetLibAttr(&attr);
        CHECK(attr->guid == LIBID_Trelvo);
        CHECK_EQ(attr->wMajorVerNum, 1);
        CHECK_EQ(attr->wMinorVerNum, 0);
        CHECK_EQ(attr->lcid, 0x409u);
        // The flag that marks the library as one describing controls.
        CHECK(attr->wLibFlags & LIBFLAG_FCONTROL);
        // Its slot offsets are this architecture's.
        CHECK_EQ(static_cast<int>(attr->syskind), static_cast<int>(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32));
        library->ReleaseTLibAttr(attr);
        Bstr name(nullptr), help(nullptr);
        library->GetDocumentation(-1, name.address(), help.address(), nullptr, nullptr);
        CHECK_EQ(narrow(name.text()), std::string("Trelvo"));
        CHECK_EQ(narrow(help.text()), std::string("Trelvo"));

        // The bag of the two property events is a late-bound object, by reference.
        ComPtr<ITypeInfo> events;
        CHECK_EQ(hex(library->GetTypeInfoOfGuid(DIID___Trelvoctl, events.GetAddressOf())), hex(S_OK));
        int bags = 0;
        // The limit of 16 only keeps the loop finite. It normally ends when GetFuncDesc fails for
        // the first index past the last event. If the lookup above failed, events is null and the
        // body never runs, so the count of bags stays 0 and the check after the loop reports it.
        for (UINT i = 0; events && i < 16; ++i) {
            FUNCDESC* f = nullptr;
            if (FAILED(events->GetFuncDesc(i, &f)))
                break;
            if (f->memid == 3 || f->memid == 5) {
                ++bags;
                CHECK_EQ(f->cParams, 1);
                const TYPEDESC& bag = f->lprgelemdescParam[0].tdesc;
                CHECK_EQ(bag.vt, VT_PTR);
                // lptdesc is one member of a union and is meaningful only when vt is VT_PTR, so
                // another type is compared as 0 and not followed.
                CHECK_EQ(bag.vt == VT_PTR ? bag.lptdesc->vt : 0, VT_DISPATCH);
            }
            events->ReleaseFuncDesc(f);
        }
        CHECK_EQ(bags, 2);
    }

    // The toolbox bitmap: 16 x 15 pixels, 24 bits each.
    HRSRC bitmap = FindResourceW(h, MAKEINTRESOURCEW(30000), MAKEINTRESOURCEW(2));
    CHECK(bitmap != nullptr);
    // The resource starts at the BITMAPINFOHEADER, without the file header that a .bmp on disk
    // has. The memory belongs to the module and is not freed here.
    if (bitmap) {
        auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(h, bitmap)));
        CHECK_EQ(info->biWidth, 16);
        // A negative height means rows stored from the top down, which is just as good, so only
        // the magnitude counts.
        CHECK_EQ(std::abs(info->biHeight), 15);
        CHECK_EQ(info->biBitCount, 24);
    }

    // The version block with every field of the core's, marked self-registering.
    DWORD ignored = 0;
    // The size is 0 when the file has no version block. The vector is then empty and the check
    // below fails before asking for data.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(g_ocx.c_str(), &ignored));
    CHECK(!block.empty() && GetFileVersionInfoW(g_ocx.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT n = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &n) && fixed);
    if (fixed) {
        // The high word is the major number and the low word the minor one, so 0x00010000 is 1.0.
        CHECK_EQ(fixed->dwFileVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwFileVersionLS, 0u);
        CHECK_EQ(fixed->dwProductVersionMS, 0x00010000u);
        CHECK_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
        CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    }
    WORD* translation = nullptr;
    CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &n));
    if (translation) {
        // Two words, the language and then the code page. Together they must match the name of the
        // string block that versionString opens.
        CHECK_EQ(translation[0], 0x0409);
        CHECK_EQ(translation[1], 1200);
    }
    // Goes through the core's own strings, so a field added there but absent from the resource
    // fails here. The value and the flag are checked separately because versionString returns the
    // same empty text for a missing field and for an empty one.
    for (const auto& [key, value] : versionInfo().strings) {
        bool found = false;
        CHECK_EQ(narrow(versionString(block, widen(key), &found)), value);
        CHECK(found);
    }
    FreeLibrary(h);
}

// Takes the registry from no keys to registered and back again, then registers once more. The
// registry is shared state: while this test runs, a control cannot be created by name at some
// points, and a run broken off half way may leave the library unregistered.
WIN_TEST(RegistrationWritesTheControlsKeysAndUnregistrationLeavesNone)
{
    HMODULE h = loadedOcx();
    auto registerServer = exported<DllRegisterFn>(h, "DllRegisterServer");
    auto unregisterServer = exported<DllRegisterFn>(h, "DllUnregisterServer");
    const std::wstring clsid = L"CLSID\\" + guidText(CLSID_Trelvoctl);
    // The root keys that registration owns. Each must be absent after unregistering and present
    // after registering; the values below them are compared one by one further down.
    const std::wstring keys[] = {clsid,
                                 L"Trelvo.Trelvoctl.1",
                                 L"Trelvo.Trelvoctl",
                                 L"TypeLib\\" + guidText(LIBID_Trelvo),
                                 L"Interface\\" + guidText(IID__Trelvoctl),
                                 L"Interface\\" + guidText(DIID___Trelvoctl)};

    // Clears whatever an earlier run or an installed copy has left, so that the keys found later
    // must come from the call to registerServer below.
    CHECK_EQ(hex(unregisterServer()), hex(S_OK));
    for (const std::wstring& k : keys)
        CHECK(!classesKeyExists(k));
    // Unregistering what is not there is no error.
    CHECK_EQ(hex(unregisterServer()), hex(S_OK));

    CHECK_EQ(hex(registerServer()), hex(S_OK));
    for (const std::wstring& k : keys)
        CHECK(classesKeyExists(k));
    CHECK_EQ(narrow(classesValue(clsid + L"\\InprocServer32", nullptr)).size() > 0, true);
    CHECK(lstrcmpiW(classesValue(clsid + L"\\InprocServer32", nullptr).c_str(), g_ocx.c_str()) == 0);
    // Apartment lets a single-threaded apartment such as the one wmain enters create the object
    // directly on its own thread, without a proxy in between.
    CHECK_EQ(narrow(classesValue(clsid + L"\\InprocServer32", L"ThreadingModel")), std::string("Apartment"));
    CHECK_EQ(narrow(classesValue(clsid + L"\\ProgID", nullptr)), std::string("Trelvo.Trelvoctl.1"));
    CHECK_EQ(narrow(classesValue(clsid + L"\\VersionIndependentProgID", nullptr)), std::string("Trelvo.Trelvoctl"));
    CHECK_EQ(narrow(classesValue(L"Trelvo.Trelvoctl.1\\CLSID", nullptr)), narrow(guidText(CLSID_Trelvoctl)));
    CHECK_EQ(narrow(classesValue(L"Trelvo.Trelvoctl\\CurVer", nullptr)), std::string("Trelvo.Trelvoctl.1"));
    CHECK_EQ(narrow(classesValue(clsid + L"\\TypeLib", nullptr)), narrow(guidText(LIBID_Trelvo)));
    CHECK_EQ(narrow(classesValue(clsid + L"\\Version", nullptr)), std::string("1.0"));
    // The type library under this architecture's platform key.
    const std::wstring platform = sizeof(void*) == 8 ? L"win64" : L"win32";
    // The key under the version is the locale in hexadecimal without a prefix: 409 is the lcid
    // 0x409 that the library itself reports.
    CHECK(lstrcmpiW(classesValue(L"TypeLib\\" + guidText(LIBID_Trelvo) + L"\\1.0\\409\\" + platform, nullptr).c_str(),
                    g_ocx.c_str())
          == 0);
    CHECK(classesKeyExists(clsid + L"\\Control"));
    // The number after the path is the resource id of the toolbox bitmap, the same 30000 that the
    // test of the file's resources looks up. The two have to change together.
    CHECK(lstrcmpiW(classesValue(clsid + L"\\ToolboxBitmap32", nullptr).c_str(), (g_ocx + L", 30000").c_str()) == 0);
    // The status bits are stored as decimal text, which is how stoul reads them. The 1 in the key
    // is the content aspect, DVASPECT_CONTENT.
    const DWORD misc = std::stoul(classesValue(clsid + L"\\MiscStatus\\1", nullptr));
    CHECK(misc & OLEMISC_SETCLIENTSITEFIRST);
    CHECK(misc & OLEMISC_ACTIVATEWHENVISIBLE);
    // Never safe for scripting or initialisation: the control writes files a page could name.
    CHECK(!classesKeyExists(clsid + L"\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
    CHECK(!classesKeyExists(clsid + L"\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"));

    // Resolves both names through COM itself, which proves that the keys work together and not
    // only that each has the expected text.
    CLSID byName{};
    CHECK_EQ(hex(CLSIDFromProgID(L"Trelvo.Trelvoctl.1", &byName)), hex(S_OK));
    CHECK(byName == CLSID_Trelvoctl);
    CHECK_EQ(hex(CLSIDFromProgID(L"Trelvo.Trelvoctl", &byName)), hex(S_OK));
    CHECK(byName == CLSID_Trelvoctl);

    CHECK_EQ(hex(unregisterServer()), hex(S_OK));
    for (const std::wstring& k : keys)
        CHECK(!classesKeyExists(k));
    // The other tests use the control by its name.
    CHECK_EQ(hex(registerServer()), hex(S_OK));
    FreeLibrary(h);
}

// Calls through the vtable, with no Invoke in between, so the header's method order and signatures
// are tested along with the control. A property put, a method with a result and a failing call
// each take their own path back: an HRESULT, an out pointer and the thread's error object.
WIN_TEST(EarlyBoundCallsReachTheControl)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    double d = 0;
    CHECK_EQ(hex(c->get_Xmin(&d)), hex(S_OK));
    CHECK_EQ(d, -10.0);
    CHECK_EQ(hex(c->put_Xmin(-2.5)), hex(S_OK));
    c->get_Xmin(&d);
    CHECK_EQ(d, -2.5);
    // A Flag16 keeps its exact value: 1 is not True.
    VARIANT_BOOL flag = 0;
    c->put_show3Daxes(1);
    c->get_show3Daxes(&flag);
    CHECK_EQ(flag, 1);
    short border = 0;
    c->get_BorderStyle(&border);
    CHECK_EQ(border, 1);
    // The properties give handles as LONG. Casting through INT_PTR extends the sign, which is how
    // a 32-bit handle value becomes a handle again in a 64-bit process.
    LONG window = 0, dc = 0;
    c->get_hwnd(&window);
    c->get_hDC(&dc);
    CHECK(IsWindow(reinterpret_cast<HWND>(static_cast<INT_PTR>(window))));
    // The device context is one that draws into memory, not one that belongs to a window.
    CHECK(GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(dc))) == OBJ_MEMDC);

    double x = 1, y = 2, z = 3;
    short width = 4;
    LONG color = 255;
    VARIANT_BOOL added = 0;
    CHECK_EQ(hex(c->AddPoint3D(&x, &y, &z, &width, &color, &added)), hex(S_OK));
    CHECK_EQ(added, VARIANT_TRUE);
    // The null stands where the address of z belongs. The call has to report it and not read
    // through it.
    CHECK_EQ(hex(c->AddPoint3D(&x, &y, nullptr, &width, &color, &added)), hex(E_POINTER));

    // SaveFigure takes the address of the string, so the Bstr has to stay alive across the call.
    // The file it writes is the one that LoadFigure reads back next.
    Bstr file((g_work + L"\\vtable.txt").c_str());
    CHECK_EQ(hex(c->SaveFigure(file.address())), hex(S_OK));
    // The optional parameter left out.
    CHECK_EQ(hex(c->LoadFigure(file.address(), nullptr)), hex(S_OK));

    Bstr missing((g_work + L"\\no\\such\\folder\\f.txt").c_str());
    SetErrorInfo(0, nullptr);
    // The code is 0x800A0000 plus the control's error number: 0x4C is 76, described as "Path not
    // found". The other 0x800A codes in these tests are built the same way, such as 0x35 for 53.
    CHECK_EQ(hex(c->SaveFigure(missing.address())), hex(static_cast<HRESULT>(0x800A004C)));
    const ErrorObject e = takeErrorInfo();
    CHECK(e.description.find(L"Path not found") != std::wstring::npos);
    CHECK_EQ(narrow(e.source), std::string("Trelvo.Trelvoctl"));
    CHECK(e.iface == IID__Trelvoctl);
    ComPtr<ISupportErrorInfo> support;
    // A client may trust the thread's error object only if the object that failed says, through
    // this interface, that it sets one for the interface being called.
    c.As(&support);
    CHECK(support && support->InterfaceSupportsErrorInfo(IID__Trelvoctl) == S_OK);

    Bstr name(nullptr);
    c->get_PictureFileName(name.address());
    CHECK(name.text().empty());
    CHECK_EQ(hex(c->put_BorderStyle(3)), hex(static_cast<HRESULT>(0x800A017C)));
}

// Checks what a late-bound client relies on: one type description, an id for each name, and the
// way from the object to its class and its default event interface. The expected ids come from the
// core's table, so a member added there is covered without a change here.
WIN_TEST(TypeInformationNamesEveryMemberWithTheCoresIds)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    UINT count = 0;
    c->GetTypeInfoCount(&count);
    CHECK_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    CHECK_EQ(hex(c->GetTypeInfo(0, 0, info.GetAddressOf())), hex(S_OK));
    if (info) {
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        CHECK(attr->guid == IID__Trelvoctl);
        // A dual interface is described to clients by its dispatch half, hence TKIND_DISPATCH
        // although calls can also go through the vtable.
        CHECK_EQ(static_cast<int>(attr->typekind), static_cast<int>(TKIND_DISPATCH));
        info->ReleaseTypeAttr(attr);
    }
    for (const MemberDesc& m : trelvoctlInterface().members) {
        // A copy that can be written to, since GetIDsOfNames takes pointers to non-const text and
        // CharUpperW below changes the characters in place. The upper-case lookup must give the
        // same id, because automation names ignore case.
        std::wstring name = widen(m.name);
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        CHECK_EQ(hex(c->GetIDsOfNames(IID_NULL, names, 1, 0, &id)), hex(S_OK));
        CHECK_EQ(id, m.dispId);
        CharUpperW(name.data());
        CHECK_EQ(hex(c->GetIDsOfNames(IID_NULL, names, 1, 0, &id)), hex(S_OK));
        CHECK_EQ(id, m.dispId);
    }
    std::wstring unknown = L"NoSuchMember";
    LPOLESTR names[] = {unknown.data()};
    DISPID id = 0;
    CHECK_EQ(hex(c->GetIDsOfNames(IID_NULL, names, 1, 0, &id)), hex(DISP_E_UNKNOWNNAME));

    ComPtr<IProvideClassInfo2> classInfo;
    c.As(&classInfo);
    CHECK(classInfo != nullptr);
    if (classInfo) {
        GUID source{};
        // Asks for the interface a host should connect to for events. It is the same one that the
        // event tests pass to FindConnectionPoint.
        CHECK_EQ(hex(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source)), hex(S_OK));
        CHECK(source == DIID___Trelvoctl);
        ComPtr<ITypeInfo> coclass;
        CHECK_EQ(hex(classInfo->GetClassInfo(coclass.GetAddressOf())), hex(S_OK));
        if (coclass) {
            TYPEATTR* attr = nullptr;
            coclass->GetTypeAttr(&attr);
            CHECK(attr->guid == CLSID_Trelvoctl);
            CHECK(attr->wTypeFlags & TYPEFLAG_FCONTROL);
            coclass->ReleaseTypeAttr(attr);
        }
    }
}

namespace {

// What the compiled type library says of one slot, against the core's description of it.
void checkSlot(ITypeInfo& info, UINT index, const MemberDesc& m, bool withResult)
{
    // Compares one function of a type description with the core's entry for it. withResult tells
    // how the view shows a result: the vtable view adds it as a last parameter, while an event has
    // no such parameter. A slot that cannot be read is reported, and the rest of its checks are
    // left out.
    FUNCDESC* f = nullptr;
    if (FAILED(info.GetFuncDesc(index, &f)) || !f) {
        CHECK(!"the slot has a description");
        return;
    }
    // Names the member and its slot, counted from 1, in each failure message, since the same
    // checks run for all slots.
    const std::string at = m.name + " (slot " + std::to_string(index + 1) + ")";
    const INVOKEKIND kind = m.kind == MemberKind::PropertyGet   ? INVOKE_PROPERTYGET
                            : m.kind == MemberKind::PropertyPut ? INVOKE_PROPERTYPUT
                                                                : INVOKE_FUNC;
    trelvo::wintest::check(f->memid == m.dispId, "dispatch id", __FILE__, __LINE__, at);
    trelvo::wintest::check(f->invkind == kind, "kind", __FILE__, __LINE__, at);
    trelvo::wintest::check(((f->wFuncFlags & FUNCFLAG_FNONBROWSABLE) != 0) == ((m.flags & kFuncFlagNonBrowsable) != 0),
                           "non-browsable", __FILE__, __LINE__, at);
    // A method with five parameters and a result thus has six in the vtable view: five of its own
    // and the result.
    const bool hasResult = withResult && m.result != ValueType::Void;
    trelvo::wintest::check(f->cParams == static_cast<SHORT>(m.params.size() + (hasResult ? 1 : 0)), "parameters",
                           __FILE__, __LINE__, at);
    // Bounded by both counts, so a slot with too few parameters, already reported above, does not
    // lead to reading past the end of its array.
    for (std::size_t i = 0; i < m.params.size() && i < static_cast<std::size_t>(f->cParams); ++i) {
        const ELEMDESC& e = f->lprgelemdescParam[i];
        const USHORT flags = e.paramdesc.wParamFlags;
        const bool byRef = e.tdesc.vt == VT_PTR;
        trelvo::wintest::check(byRef == m.params[i].byRef, "by reference", __FILE__, __LINE__,
                               at + " " + m.params[i].name);
        // In the core's table a by-reference parameter is always in-out, so the out flag has to be
        // set on exactly those.
        trelvo::wintest::check(((flags & PARAMFLAG_FOUT) != 0) == m.params[i].byRef, "in-out", __FILE__, __LINE__,
                               at + " " + m.params[i].name);
        trelvo::wintest::check(((flags & PARAMFLAG_FOPT) != 0) == m.params[i].optional, "optional", __FILE__,
                               __LINE__, at + " " + m.params[i].name);
    }
    if (hasResult && f->cParams > 0)
        trelvo::wintest::check(f->lprgelemdescParam[f->cParams - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL,
                               "result is the return value", __FILE__, __LINE__, at);
    // f must not be used after this. The help text below comes from a separate call, made by
    // dispatch id.
    info.ReleaseFuncDesc(f);

    Bstr help(nullptr);
    info.GetDocumentation(m.dispId, nullptr, help.address(), nullptr, nullptr);
    trelvo::wintest::check(narrow(help.text()) == m.helpString, "help string", __FILE__, __LINE__, at);
}

// Copies the flags out, because the structure belongs to the type information until it is
// released. On failure it returns 0, so a caller looking for a flag fails its check instead of
// following a null pointer.
WORD typeFlags(ITypeInfo& info)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(info.GetTypeAttr(&attr)) || !attr)
        return 0;
    const WORD flags = attr->wTypeFlags;
    info.ReleaseTypeAttr(attr);
    return flags;
}

} // namespace

// Walks the members of the control's interface and then its events, matching slot i with entry i
// of the core's table. The order of the table is therefore part of the contract: a member inserted
// in the middle moves every later vtable slot.
WIN_TEST(TheTypeLibraryCarriesEverySlotsAttributesAndTheEventsReferences)
{
    ComPtr<ITypeLib> library;
    CHECK_EQ(hex(LoadTypeLibEx(g_ocx.c_str(), REGKIND_NONE, library.GetAddressOf())), hex(S_OK));
    if (!library)
        return;
    ComPtr<ITypeInfo> dispatchView, interfaceView, events;
    CHECK_EQ(hex(library->GetTypeInfoOfGuid(IID__Trelvoctl, dispatchView.GetAddressOf())), hex(S_OK));
    CHECK_EQ(hex(library->GetTypeInfoOfGuid(DIID___Trelvoctl, events.GetAddressOf())), hex(S_OK));
    if (!dispatchView || !events)
        return;
    // Index -1 asks the dispatch half of a dual interface for its other half. The vtable view is
    // needed here because only there does a result appear as a parameter marked as the return
    // value.
    HREFTYPE vtable = 0;
    CHECK_EQ(hex(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable)), hex(S_OK));
    dispatchView->GetRefTypeInfo(vtable, interfaceView.GetAddressOf());
    if (!interfaceView)
        return;

    // Four flags that must all be set, so the masked value is compared with the whole mask. A test
    // for non-zero would pass with just one of them.
    const WORD wanted = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    CHECK_EQ(typeFlags(*interfaceView.Get()) & wanted, wanted);
    CHECK(typeFlags(*events.Get()) & TYPEFLAG_FHIDDEN);

    const InterfaceDesc& iface = trelvoctlInterface();
    TYPEATTR* attr = nullptr;
    interfaceView->GetTypeAttr(&attr);
    // Counted before the loop, so a slot in the library beyond the end of the core's table is
    // noticed as well.
    CHECK_EQ(static_cast<std::size_t>(attr->cFuncs), iface.members.size());
    interfaceView->ReleaseTypeAttr(attr);
    for (std::size_t i = 0; i < iface.members.size(); ++i)
        checkSlot(*interfaceView.Get(), static_cast<UINT>(i), iface.members[i], true);

    const InterfaceDesc& raised = trelvoctlEvents();
    events->GetTypeAttr(&attr);
    CHECK_EQ(static_cast<std::size_t>(attr->cFuncs), raised.members.size());
    events->ReleaseTypeAttr(attr);
    for (std::size_t i = 0; i < raised.members.size(); ++i)
        checkSlot(*events.Get(), static_cast<UINT>(i), raised.members[i], false);
}

namespace {

/// Invoke of a member by name with arguments given first to last.
HRESULT invoke(IDispatch& d, const wchar_t* member, WORD flags, std::vector<VARIANT> args, VARIANT* result,
               EXCEPINFO* exception = nullptr, UINT* argumentError = nullptr)
{
    // GetIDsOfNames takes pointers to writable text, so the name is copied first. Any failure of
    // the lookup comes back as DISP_E_UNKNOWNNAME, before a call is made.
    std::wstring name = member;
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    if (FAILED(d.GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
        return DISP_E_UNKNOWNNAME;
    // DISPPARAMS wants the last argument first: {1, 2, 3, 2, 255} is passed with 255 at index 0.
    // The copies are shallow, so strings in args still belong to the caller, who clears them after
    // the call.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // In a property put the new value must be a named argument with the id DISPID_PROPERTYPUT. It
    // is the only argument in these tests, so it is at index 0, where named arguments go.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    return d.Invoke(id, IID_NULL, 0, flags, &params, result, exception, argumentError);
}

// Makes a VT_R8 argument. Together with the overload for short, this makes a plain int ambiguous,
// which is why callers write value(1.0) or value(short(2)).
VARIANT value(double v)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
}

VARIANT value(short v)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I2;
    r.iVal = v;
    return r;
}

// Wraps the address of a caller's variable. The variable has to outlive the call and be of the
// type named; the VARIANT owns nothing, so it is never cleared.
VARIANT reference(VARTYPE type, void* p)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = static_cast<VARTYPE>(VT_BYREF | type);
    r.byref = p;
    return r;
}

} // namespace

// Sends the same method its arguments in each form a client can choose, then tries property
// access, an optional argument and the refusals. result is reused without clearing, which is fine
// as it only receives booleans and doubles, neither of which owns memory.
WIN_TEST(InvokeTakesValuesTypedReferencesAndVariantReferences)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    IDispatch& d = *c.Get();
    VARIANT result;
    VariantInit(&result);

    // By value, as a literal comes.
    CHECK_EQ(hex(invoke(d, L"AddPoint3D", DISPATCH_METHOD,
                        {value(1.0), value(2.0), value(3.0), value(short(2)), value(short(255))}, &result)),
             hex(S_OK));
    CHECK(result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE);

    // As references to variables of the declared types.
    double x = 4, y = 5, z = 6;
    short width = 1;
    LONG color = 0;
    // Each reference has exactly the declared type, so no conversion is needed: doubles for the
    // coordinates, a short for the width and a LONG for the colour.
    CHECK_EQ(hex(invoke(d, L"AddPoint3D", DISPATCH_METHOD,
                        {reference(VT_R8, &x), reference(VT_R8, &y), reference(VT_R8, &z), reference(VT_I2, &width),
                         reference(VT_I4, &color)},
                        &result)),
             hex(S_OK));
    CHECK(result.boolVal == VARIANT_TRUE);

    // As references to variants, what a script passes for its variables, of other types than declared.
    VARIANT vx = value(short(7)), vy, vz = value(8.5), vw = value(short(3)), vc = value(short(9));
    VariantInit(&vy);
    // A number held as text, which the call has to convert to the double it needs: "2.25" becomes
    // 2.25.
    vy.vt = VT_BSTR;
    vy.bstrVal = SysAllocString(L"2.25");
    // Both flags at once, as script engines send when they cannot tell a method call from reading
    // a property with arguments. The call must still reach the method.
    CHECK_EQ(hex(invoke(d, L"AddPoint3D", DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                        {reference(VT_VARIANT, &vx), reference(VT_VARIANT, &vy), reference(VT_VARIANT, &vz),
                         reference(VT_VARIANT, &vw), reference(VT_VARIANT, &vc)},
                        &result)),
             hex(S_OK));
    CHECK(result.boolVal == VARIANT_TRUE);
    // Nothing was changed, so the caller's variables are as they were.
    CHECK(vx.vt == VT_I2 && vx.iVal == 7);
    // The conversion must have worked on a copy: the caller's variable is still the text it was.
    CHECK(vy.vt == VT_BSTR && std::wstring(vy.bstrVal) == L"2.25");
    VariantClear(&vy);

    // A property: put by value with the named argument, get.
    CHECK_EQ(hex(invoke(d, L"Xmax", DISPATCH_PROPERTYPUT, {value(12.0)}, nullptr)), hex(S_OK));
    CHECK_EQ(hex(invoke(d, L"Xmax", DISPATCH_PROPERTYGET, {}, &result)), hex(S_OK));
    CHECK(result.vt == VT_R8 && result.dblVal == 12.0);

    // An optional parameter left out, passed as missing, and named.
    Bstr file((g_work + L"\\invoke.txt").c_str());
    CHECK_EQ(hex(c->SaveFigure(file.address())), hex(S_OK));
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    // Borrows the string of file, which remains its owner. name is therefore never cleared, and
    // must not be, or the string would be freed twice.
    name.bstrVal = file.get();
    VARIANT missing;
    VariantInit(&missing);
    // The standard way to mark an argument as left out: an error value holding
    // DISP_E_PARAMNOTFOUND. The call must treat it like an argument that was never passed.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    CHECK_EQ(hex(invoke(d, L"LoadFigure", DISPATCH_METHOD, {name}, nullptr)), hex(S_OK));
    CHECK_EQ(hex(invoke(d, L"LoadFigure", DISPATCH_METHOD, {name, missing}, nullptr)), hex(S_OK));
    {
        // With a method name first, the names after it are looked up as its parameters and get
        // their positions counted from 0. changeXYZranges is the second parameter, so its id is 1.
        std::wstring method = L"LoadFigure", param = L"changeXYZranges";
        LPOLESTR names[] = {method.data(), param.data()};
        DISPID ids[2] = {};
        CHECK_EQ(hex(d.GetIDsOfNames(IID_NULL, names, 2, 0, ids)), hex(S_OK));
        CHECK_EQ(ids[1], 1);
        VARIANT args[2];
        VariantInit(&args[0]);
        args[0].vt = VT_BOOL;
        args[0].boolVal = VARIANT_TRUE; // the named argument comes first
        args[1] = name;
        // Two arguments, one of them named. Named arguments fill the front of the array and their
        // ids are listed beside them; the file name follows as the only positional one.
        DISPPARAMS params{args, &ids[1], 2, 1};
        CHECK_EQ(hex(d.Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr)), hex(S_OK));
    }

    // What the interface cannot take, with the argument at fault.
    UINT at = 99;
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"wide");
    CHECK_EQ(hex(invoke(d, L"AddPoint3D", DISPATCH_METHOD, {value(1.0), text, value(1.0), value(short(1)), value(short(1))},
                        &result, nullptr, &at)),
             hex(DISP_E_TYPEMISMATCH));
    // The text is the second of five arguments, so it lies at index 5 - 2 = 3 of the reversed
    // array, and that index is what the call reports.
    CHECK_EQ(at, 3u); // rgvarg runs from the last argument to the first
    VariantClear(&text);
    // Too few arguments, too many, writing a read-only property and an unknown id each have their
    // own code. The last is called with null params, so the id has to be refused before the
    // arguments are looked at.
    CHECK_EQ(hex(invoke(d, L"Zoom", DISPATCH_METHOD, {}, nullptr)), hex(DISP_E_PARAMNOTOPTIONAL));
    CHECK_EQ(hex(invoke(d, L"Zoom", DISPATCH_METHOD, {value(1.0), value(2.0)}, nullptr)), hex(DISP_E_BADPARAMCOUNT));
    CHECK_EQ(hex(invoke(d, L"hwnd", DISPATCH_PROPERTYPUT, {value(1.0)}, nullptr)), hex(DISP_E_MEMBERNOTFOUND));
    CHECK_EQ(hex(d.Invoke(0x7777, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr)),
             hex(DISP_E_MEMBERNOTFOUND));

    // The control's own error: its code, description and source in the EXCEPINFO.
    VARIANT picture;
    VariantInit(&picture);
    picture.vt = VT_BSTR;
    picture.bstrVal = SysAllocString((g_work + L"\\no-such.bmp").c_str());
    EXCEPINFO e{};
    // Invoke itself returns only DISP_E_EXCEPTION. The control's own code, 0x35 or 53, is in the
    // EXCEPINFO, together with strings that the caller must free.
    CHECK_EQ(hex(invoke(d, L"PictureFileName", DISPATCH_PROPERTYPUT, {picture}, nullptr, &e)), hex(DISP_E_EXCEPTION));
    CHECK_EQ(hex(e.scode), hex(static_cast<HRESULT>(0x800A0035)));
    CHECK(e.bstrDescription && std::wstring(e.bstrDescription).find(L"LoadPicture") != std::wstring::npos);
    CHECK(e.bstrSource && std::wstring(e.bstrSource) == L"Trelvo.Trelvoctl");
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    VariantClear(&picture);
}

// Follows events from messages sent to the chart window to the sinks connected to the control.
// SendMessageW returns only when the window has handled the message, so handlers have run by then
// and the counts can be read at once.
WIN_TEST(EventsReachSinksThatMayWriteKeyAsciiBack)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    ComPtr<IConnectionPointContainer> container;
    c.As(&container);
    ComPtr<IConnectionPoint> point;
    CHECK_EQ(hex(container->FindConnectionPoint(DIID___Trelvoctl, point.GetAddressOf())), hex(S_OK));
    ComPtr<IConnectionPoint> none;
    // An interface that is not one of the control's outgoing ones has no connection point, and
    // asking for it is a refusal, not a crash.
    CHECK_EQ(hex(container->FindConnectionPoint(IID_IDispatch, none.GetAddressOf())), hex(CONNECT_E_NOCONNECTION));
    IID iid{};
    point->GetConnectionInterface(&iid);
    CHECK(iid == DIID___Trelvoctl);

    // Two sinks: the first changes the key, the second sees the change.
    auto* first = new EventSink;
    auto* second = new EventSink;
    // One cookie for each connection. It is the only way to end that connection again.
    DWORD firstCookie = 0, secondCookie = 0;
    CHECK_EQ(hex(point->Advise(first, &firstCookie)), hex(S_OK));
    CHECK_EQ(hex(point->Advise(second, &secondCookie)), hex(S_OK));
    short replacement = 'Z';
    // Writes through the reference only when the argument is a by-reference short, since piVal
    // would be invalid otherwise. replacement is captured by reference, so setting it later
    // changes what the handler writes.
    first->handler = [&](DISPID id, DISPPARAMS& p) {
        if (id == 11 && p.cArgs == 1 && p.rgvarg[0].vt == (VT_BYREF | VT_I2))
            *p.rgvarg[0].piVal = replacement;
    };

    // The first call shows the control, which lays its chart over itself: Resize.
    LONG window = 0;
    c->get_hwnd(&window);
    HWND chart = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
    CHECK(first->count(4) >= 1);

    // The window procedure returns the character as the handlers left it. 'a' was sent and 'Z'
    // comes back.
    CHECK_EQ(SendMessageW(chart, WM_CHAR, 'a', 0), 'Z');
    CHECK_EQ(first->count(11), 1);
    // Both sinks are given the same variable in the order they connected, so the second records
    // the 'Z' the first wrote. The first records 'a', because a sink copies its arguments before
    // its handler runs.
    CHECK(second->count(11) == 1 && second->events.back().args[0].iVal == 'Z');
    replacement = 0;
    // A handler that writes 0 takes the character away, and the window reports 0.
    CHECK_EQ(SendMessageW(chart, WM_CHAR, 'b', 0), 0);

    // A key the chart acts on: the left arrow turns angle 1 by five degrees, then KeyDown reaches the host.
    double before = 0, after = 0;
    c->get_angle1(&before);
    SendMessageW(chart, WM_KEYDOWN, VK_LEFT, 0);
    c->get_angle1(&after);
    CHECK_EQ(after, before + 5);
    CHECK(first->count(12) == 1 && first->events.back().args[0].iVal == VK_LEFT);
    SendMessageW(chart, WM_KEYUP, VK_LEFT, 0);
    CHECK_EQ(first->count(10), 1);

    // A new picture replaces the chart's: Change.
    Bstr picture((g_work + L"\\events.bmp").c_str());
    // The chart saves its own image so that there is a real picture to load, without depending on
    // a file from elsewhere.
    c->SaveImage(picture.address());
    c->put_PictureFileName(picture.get());
    CHECK_EQ(first->count(16), 1);

    ComPtr<IEnumConnections> connections;
    point->EnumConnections(connections.GetAddressOf());
    // Room for one more than the two expected, so that an unexpected third connection would show
    // in the count.
    CONNECTDATA data[3];
    ULONG fetched = 0;
    connections->Next(3, data, &fetched);
    CHECK_EQ(fetched, 2u);
    // Next returns each pointer with a reference of its own, which the caller has to release.
    // Skipping this would keep the sinks alive past the end of the test.
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pUnk->Release();
    ComPtr<IEnumConnectionPoints> points;
    container->EnumConnectionPoints(points.GetAddressOf());
    IConnectionPoint* listed[3] = {};
    points->Next(3, listed, &fetched);
    // Two connection points: one for the control's events and one for IPropertyNotifySink, which
    // the property-change test connects to.
    CHECK_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i)
        listed[i]->Release();
    // An enumerator keeps its object alive.
    connections.Reset();
    points.Reset();

    CHECK_EQ(hex(point->Unadvise(firstCookie)), hex(S_OK));
    // A cookie is good for one Unadvise; using it again is refused.
    CHECK_EQ(hex(point->Unadvise(firstCookie)), hex(CONNECT_E_NOCONNECTION));
    SendMessageW(chart, WM_CHAR, 'c', 0);
    // 'a' and 'b' reached both sinks, 'c' only the one still connected: two for the first, three
    // for the second. The test's own reference keeps the first sink readable after it was
    // disconnected.
    CHECK_EQ(first->count(11), 2);
    CHECK_EQ(second->count(11), 3);
    point->Unadvise(secondCookie);
    first->Release();
    second->Release();

    // A sink that lets go of the last reference to the control while its event runs.
    _Trelvoctl* raw = c.Detach();
    auto* releasing = new EventSink;
    DWORD cookie = 0;
    point->Advise(releasing, &cookie);
    // These interfaces keep the control alive too. They are let go here so that raw holds the last
    // reference when the handler releases it.
    point.Reset();
    container.Reset();
    releasing->handler = [&](DISPID id, DISPPARAMS&) {
        if (id == 11 && raw) {
            // Drops the control in the middle of its own event. raw is then set to null so that
            // another event with this id could not release it again.
            raw->Release();
            raw = nullptr;
        }
    };
    SendMessageW(chart, WM_CHAR, 'd', 0);
    CHECK(raw == nullptr);
    // The control stayed usable until its event had returned, and was then destroyed together with
    // its window.
    CHECK(!IsWindow(chart));
    releasing->Release();
}

// Connects a notice sink and writes three times, one of them without a change. A notice is
// expected only for a value that differs from the one before, in the order of the writes.
WIN_TEST(PropertyChangesReachANotifySink)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    // Shown first: a new instance notifies its border as it takes its defaults.
    double d = 0;
    c->get_Xmin(&d);
    ComPtr<IConnectionPointContainer> container;
    c.As(&container);
    ComPtr<IConnectionPoint> point;
    CHECK_EQ(hex(container->FindConnectionPoint(IID_IPropertyNotifySink, point.GetAddressOf())), hex(S_OK));
    auto* sink = new NotifySink;
    DWORD cookie = 0;
    CHECK_EQ(hex(point->Advise(sink, &cookie)), hex(S_OK));
    c->put_Xmin(-3);
    c->put_Xmin(-3); // the same value: no notice
    c->put_LineColor(5);
    CHECK_EQ(sink->changed.size(), 2u);
    // Guards the indexing below, since the check on the size reports a wrong count without ending
    // the test.
    if (sink->changed.size() == 2) {
        CHECK_EQ(sink->changed[0], trelvoctlInterface().dispIdOf("Xmin").value());
        CHECK_EQ(sink->changed[1], trelvoctlInterface().dispIdOf("LineColor").value());
    }
    point->Unadvise(cookie);
    sink->Release();
}

namespace {

// Sets six properties, each to something other than its default. The bag test counts exactly six
// stored values, so a property added here changes that number and needs a line in
// checkSomeProperties too.
void setSomeProperties(_Trelvoctl& c)
{
    c.put_Xmin(2.5);
    c.put_angle1(12);
    c.put_show3DaxesNames(VARIANT_TRUE);
    c.put_BorderStyle(0);
    c.put_LineColor(0x123456);
    Bstr name(L"C:\\pictures\\chart.bmp");
    // The file need not exist for the name to be stored; its load fails and is ignored here.
    c.put_PictureFileName(name.get());
}

// Reads back what setSomeProperties wrote, from another control that was loaded from storage.
void checkSomeProperties(_Trelvoctl& c)
{
    double d = 0;
    c.get_Xmin(&d);
    CHECK_EQ(d, 2.5);
    c.get_angle1(&d);
    CHECK_EQ(d, 12.0);
    VARIANT_BOOL f = 0;
    c.get_show3DaxesNames(&f);
    CHECK_EQ(f, VARIANT_TRUE);
    short s = 0;
    c.get_BorderStyle(&s);
    CHECK_EQ(s, 0);
    LONG l = 0;
    c.get_LineColor(&l);
    CHECK_EQ(l, 0x123456);
    Bstr name(nullptr);
    c.get_PictureFileName(name.address());
    CHECK_EQ(narrow(name.text()), std::string("C:\\pictures\\chart.bmp"));
    // Xmax was never set, so it was not stored. Loading must leave it at its default of 10.
    c.get_Xmax(&d);
    CHECK_EQ(d, 10.0);
}

} // namespace

// Saves one control into a bag and loads a second from it, then alters the bag for two more loads:
// one with a number kept as text and one with text that is no number. One sink listens to the
// first two controls throughout.
WIN_TEST(PropertiesRoundTripThroughTheClientsPropertyBag)
{
    ComPtr<_Trelvoctl> a = newControl();
    if (!a)
        return;
    // The property events are declared for hosts to see, never raised: not while the container
    // initialises, saves or loads the control either.
    auto* sink = new EventSink;
    // Connects the shared sink to a control. The cookie is dropped because the connection is meant
    // to last as long as the control does.
    const auto listen = [sink](IUnknown& control) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        control.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.GetAddressOf()));
        if (container)
            container->FindConnectionPoint(DIID___Trelvoctl, point.GetAddressOf());
        CHECK(point && SUCCEEDED(point->Advise(sink, &cookie)));
    };
    listen(*a.Get());
    ComPtr<IPersistPropertyBag> persistA;
    a.As(&persistA);
    // A control can be initialised once, by InitNew or by Load. The second attempt is refused,
    // which also means that each load below needs a fresh control.
    CHECK_EQ(hex(persistA->InitNew()), hex(S_OK));
    CHECK_EQ(hex(persistA->InitNew()), hex(CO_E_ALREADYINITIALIZED));
    CLSID id{};
    persistA->GetClassID(&id);
    CHECK(id == CLSID_Trelvoctl);
    setSomeProperties(*a.Get());

    auto* bag = new MemoryBag;
    // The flags are, in order, to clear the changed state and to save every property. With FALSE
    // for the second, a value equal to its default is left out.
    CHECK_EQ(hex(persistA->Save(bag, TRUE, FALSE)), hex(S_OK));
    // Only what differs from its default, each in its stored type.
    CHECK_EQ(bag->values.size(), 6u);
    // Reading the map with [] adds an empty entry for a name that is missing, so the size had to
    // be checked first. Such an entry has type VT_EMPTY and would fail the comparison.
    CHECK(bag->values[L"Xmin"].vt == VT_R8);
    CHECK(bag->values[L"angle1"].vt == VT_R8);
    CHECK(bag->values[L"show3DaxesNames"].vt == VT_BOOL);
    CHECK(bag->values[L"BorderStyle"].vt == VT_I2);
    CHECK(bag->values[L"LineColor"].vt == VT_I4);
    CHECK(bag->values[L"PictureFileName"].vt == VT_BSTR);
    auto* everything = new MemoryBag;
    // Asked for every property, the control writes all 22, defaults included. A new stored
    // property changes this number.
    CHECK_EQ(hex(persistA->Save(everything, FALSE, TRUE)), hex(S_OK));
    CHECK_EQ(everything->values.size(), 22u);
    everything->Release();

    ComPtr<_Trelvoctl> b = newControl();
    listen(*b.Get());
    ComPtr<IPersistPropertyBag> persistB;
    b.As(&persistB);
    CHECK_EQ(hex(persistB->Load(bag, nullptr)), hex(S_OK));
    checkSomeProperties(*b.Get());
    CHECK_EQ(sink->count(3) + sink->count(5) + sink->count(13), 0);
    CHECK(sink->count(4) >= 1); // the sinks were listening: Resize came as each control was shown

    // A container that keeps text: numbers in words still read as numbers.
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"7.75");
    // put stores a copy, so the test's own string can be cleared right after. Xmax was not in the
    // bag before, as its value was the default.
    bag->put(L"Xmax", text);
    VariantClear(&text);
    ComPtr<_Trelvoctl> c = newControl();
    ComPtr<IPersistPropertyBag> persistC;
    c.As(&persistC);
    CHECK_EQ(hex(persistC->Load(bag, nullptr)), hex(S_OK));
    double d = 0;
    c->get_Xmax(&d);
    CHECK_EQ(d, 7.75);

    // A value that is no number fails the load with the control's error.
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"wide");
    // Replaces the "7.75" from before, while the six good values remain in the bag.
    bag->put(L"Xmax", text);
    VariantClear(&text);
    ComPtr<_Trelvoctl> e = newControl();
    ComPtr<IPersistPropertyBag> persistE;
    e.As(&persistE);
    SetErrorInfo(0, nullptr);
    // 0x0D is 13, the error for a value of the wrong type. The description names the property, so
    // a container can say which one was at fault.
    CHECK_EQ(hex(persistE->Load(bag, nullptr)), hex(static_cast<HRESULT>(0x800A000D)));
    CHECK(takeErrorInfo().description.find(L"Xmax") != std::wstring::npos);
    bag->Release();
    sink->Release();
}

// Saving must first give the control its defaults, or the stored values would be whatever an
// unprepared instance holds. Two fresh controls are used, one for the bag and one for the stream,
// so that neither is prepared by the other's call.
WIN_TEST(AControlSavedBeforeItsFirstCallStoresTheValuesOfANewInstance)
{
    // No InitNew, no Load, no member called: the control is a new instance, as for a script's object.
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    ComPtr<IPersistPropertyBag> persist;
    c.As(&persist);
    auto* bag = new MemoryBag;
    CHECK_EQ(hex(persist->Save(bag, FALSE, FALSE)), hex(S_OK));
    // Joins the names into one string, so a failure shows which properties were written and not
    // only how many.
    std::string written;
    for (const auto& [key, value] : bag->values)
        written += narrow(key) + " ";
    CHECK_EQ(written, std::string());
    bag->Release();

    ComPtr<_Trelvoctl> d = newControl();
    ComPtr<IPersistStreamInit> stream;
    d.As(&stream);
    ULARGE_INTEGER size{};
    CHECK_EQ(hex(stream->GetSizeMax(&size)), hex(S_OK));
    CHECK_EQ(size.QuadPart, 12u); // the header alone: every value is its default
}

// Loading stores the value without judging it; the refusal comes when the first call shows the
// control and applies the border. That error belongs to one call: later ones succeed, and the
// stored 2 stays readable until a valid border replaces it.
WIN_TEST(AStoredBorderStyleTheChartRefusesFailsOneCallNotEveryLaterOne)
{
    // The bag takes any 16-bit border; the chart takes 0 and 1 when Show applies it.
    auto* bag = new MemoryBag;
    VARIANT border;
    VariantInit(&border);
    border.vt = VT_I2;
    border.iVal = 2;
    bag->put(L"BorderStyle", border);
    ComPtr<_Trelvoctl> c = newControl();
    ComPtr<IPersistPropertyBag> persist;
    c.As(&persist);
    CHECK_EQ(hex(persist->Load(bag, nullptr)), hex(S_OK));
    bag->Release();

    SetErrorInfo(0, nullptr);
    double d = 0;
    // get_Xmin itself is harmless. It fails only because it is the first call and so triggers the
    // showing. 0x17C is 380, the same code that put_BorderStyle gives for a value out of range.
    CHECK_EQ(hex(c->get_Xmin(&d)), hex(static_cast<HRESULT>(0x800A017C)));
    CHECK(takeErrorInfo().description.find(L"BorderStyle") != std::wstring::npos);
    CHECK_EQ(hex(c->put_Xmin(3)), hex(S_OK));
    CHECK_EQ(hex(c->get_Xmin(&d)), hex(S_OK));
    CHECK_EQ(d, 3.0);
    short s = 0;
    c->get_BorderStyle(&s);
    CHECK_EQ(s, 2);
    CHECK_EQ(hex(c->put_BorderStyle(0)), hex(S_OK));
}

// Covers saving and loading through a stream, the changed state around them, and the streams that
// must be refused. One good stream is written first, and the damaged ones are cut from it.
WIN_TEST(PropertiesRoundTripThroughAStream)
{
    ComPtr<_Trelvoctl> a = newControl();
    if (!a)
        return;
    ComPtr<IPersistStreamInit> persistA;
    a.As(&persistA);
    CHECK_EQ(hex(persistA->InitNew()), hex(S_OK));
    // IsDirty answers S_FALSE for unchanged and S_OK for changed. Both count as success, so
    // SUCCEEDED could not tell them apart.
    CHECK_EQ(hex(persistA->IsDirty()), hex(S_FALSE));
    setSomeProperties(*a.Get());
    CHECK_EQ(hex(persistA->IsDirty()), hex(S_OK));

    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    ULARGE_INTEGER max{};
    // Taken before saving, because a container may reserve this much space. The size actually
    // written must not exceed it.
    persistA->GetSizeMax(&max);
    CHECK_EQ(hex(persistA->Save(stream.Get(), TRUE)), hex(S_OK));
    CHECK_EQ(hex(persistA->IsDirty()), hex(S_FALSE));
    ULARGE_INTEGER end{};
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end);
    // More than the 12 bytes of the header, so properties were written, and within the bound
    // announced.
    CHECK(end.QuadPart > 12 && end.QuadPart <= max.QuadPart);

    // Saving leaves the position at the end, so it goes back to the start before another control
    // reads.
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ComPtr<_Trelvoctl> b = newControl();
    ComPtr<IPersistStreamInit> persistB;
    b.As(&persistB);
    CHECK_EQ(hex(persistB->Load(stream.Get())), hex(S_OK));
    checkSomeProperties(*b.Get());
    CHECK_EQ(hex(persistB->Load(stream.Get())), hex(CO_E_ALREADYINITIALIZED));

    // A stream of something else, or cut short, is refused.
    for (ULONG keep : {4ul, 20ul}) {
        // The first 4 bytes end inside the 12-byte header; 20 bytes hold the whole header and 8
        // bytes of text, less than the length it announces.
        ComPtr<IStream> cut;
        CreateStreamOnHGlobal(nullptr, TRUE, cut.GetAddressOf());
        stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
        ULARGE_INTEGER n{};
        n.QuadPart = keep;
        stream->CopyTo(cut.Get(), n, nullptr, nullptr);
        cut->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
        ComPtr<_Trelvoctl> c = newControl();
        ComPtr<IPersistStreamInit> persistC;
        c.As(&persistC);
        CHECK(FAILED(persistC->Load(cut.Get())));
    }
    ComPtr<IStream> other;
    CreateStreamOnHGlobal(nullptr, TRUE, other.GetAddressOf());
    // 19 bytes, longer than the header, so it is refused for what it contains and not for being
    // short.
    other->Write("not a Trelvo stream", 19, nullptr);
    other->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ComPtr<_Trelvoctl> c = newControl();
    ComPtr<IPersistStreamInit> persistC;
    c.As(&persistC);
    CHECK_EQ(hex(persistC->Load(other.Get())), hex(static_cast<HRESULT>(0x800A017C)));

    // Properties too long for a stream to load are not written into one.
    const std::wstring longName(2u << 20, L'a');
    // 2u << 20 is 2,097,152 characters, far beyond an ordinary path. The length is passed
    // explicitly and the string is freed as soon as the property has it.
    BSTR name = SysAllocStringLen(longName.data(), static_cast<UINT>(longName.size()));
    a->put_PictureFileName(name); // fails to load a picture, and keeps the name
    SysFreeString(name);
    ComPtr<IStream> tooLong;
    CreateStreamOnHGlobal(nullptr, TRUE, tooLong.GetAddressOf());
    // The refusal has to come before the first byte goes out. The position checked below is still
    // 0, so not even a header was written that a later load would trip over.
    CHECK_EQ(hex(persistA->Save(tooLong.Get(), TRUE)), hex(static_cast<HRESULT>(0x800A017C)));
    CHECK(FAILED(persistA->GetSizeMax(&max)));
    ULARGE_INTEGER written{};
    tooLong->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &written);
    CHECK_EQ(written.QuadPart, 0u);
}

namespace {

/// A stream of the control's format around the text of a property bag file.
ComPtr<IStream> propertyStream(const std::string& text)
{
    // Builds a stream by hand, so that tests can load text the control itself would never save.
    // The result is rewound and ready to read.
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    const auto length = static_cast<std::uint32_t>(text.size());
    // The length is stored low byte first, and only its two lower bytes are filled in, so the text
    // must be shorter than 65,536 bytes. A text of 300 bytes gives 44, 1, 0, 0.
    const unsigned char header[12] = {'T', 'R', 'V', 'P', 1, 0, 0, 0, static_cast<unsigned char>(length),
                                      static_cast<unsigned char>(length >> 8), 0, 0};
    stream->Write(header, sizeof header, nullptr);
    stream->Write(text.data(), length, nullptr);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    return stream;
}

/// Xmin, Ymin and Zmin as the control has them now.
std::string minima(_Trelvoctl& c)
{
    // Puts the three values into one string, so that a single comparison covers them. to_string
    // writes six decimals: 2.5 becomes "2.500000".
    double x = 0, y = 0, z = 0;
    c.get_Xmin(&x);
    c.get_Ymin(&y);
    c.get_Zmin(&z);
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

} // namespace

// Separates two kinds of failed load. If a value cannot be converted, what was read before it
// stays; if the text cannot be parsed at all, nothing is applied. In both cases the control counts
// as initialised afterwards.
WIN_TEST(ALoadThatFailsPartWayKeepsWhatItReadAndIsTheOnlyLoad)
{
    // Xmin reads, Ymin is no number: Xmin keeps 2.5, Ymin and everything after it keep what the control started with.
    auto* bag = new MemoryBag;
    // One VARIANT is reused for all three values, which works because put copies it each time.
    // Only the last use holds a string, freed by VariantClear.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = 2.5;
    bag->put(L"Xmin", v);
    v.dblVal = 4;
    bag->put(L"Zmin", v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"wide");
    // Added after Zmin, but the order of the puts does not matter: the control asks the bag for
    // each name in an order of its own, with Ymin before Zmin.
    bag->put(L"Ymin", v);
    VariantClear(&v);
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    ComPtr<IPersistPropertyBag> persist;
    c.As(&persist);
    CHECK_EQ(hex(persist->Load(bag, nullptr)), hex(static_cast<HRESULT>(0x800A000D)));
    // A container that tries again is told the control is initialised, as for any second load.
    auto* good = new MemoryBag;
    // An empty bag that would load without trouble, so the refusal can only come from the earlier
    // attempt.
    CHECK_EQ(hex(persist->Load(good, nullptr)), hex(CO_E_ALREADYINITIALIZED));
    CHECK_EQ(hex(persist->InitNew()), hex(CO_E_ALREADYINITIALIZED));
    // Zmin is still -10 although the bag holds 4 for it, which shows that reading stopped at Ymin.
    CHECK_EQ(minima(*c.Get()), std::string("2.500000 -10.000000 -10.000000"));
    good->Release();
    bag->Release();

    // The same through a stream.
    ComPtr<_Trelvoctl> d = newControl();
    ComPtr<IPersistStreamInit> stream;
    d.As(&stream);
    // The temporary stream pointer lives until the whole expression ends, so the stream is valid
    // for the length of the call. "string:wide" is well-formed text, so it passes parsing and
    // fails only when Ymin needs a number.
    CHECK_EQ(hex(stream->Load(propertyStream("Xmin=double:2.5\nYmin=string:wide\nZmin=double:4\n").Get())),
             hex(static_cast<HRESULT>(0x800A000D)));
    // Nothing the user changed: a container asked whether to save hears no.
    CHECK_EQ(hex(stream->IsDirty()), hex(S_FALSE));
    CHECK_EQ(hex(stream->Load(propertyStream("").Get())), hex(CO_E_ALREADYINITIALIZED));
    CHECK_EQ(minima(*d.Get()), std::string("2.500000 -10.000000 -10.000000"));
    // A stream refused before any value was read leaves every value as the control started.
    ComPtr<_Trelvoctl> e = newControl();
    ComPtr<IPersistStreamInit> refused;
    e.As(&refused);
    // Here Ymin declares a double but has no digits, so the text itself is malformed. The whole of
    // it is parsed before a value is applied, which is why even the good Xmin before it has no
    // effect.
    CHECK(FAILED(refused->Load(propertyStream("Xmin=double:2.5\nYmin=double:\n").Get())));
    CHECK_EQ(hex(refused->InitNew()), hex(CO_E_ALREADYINITIALIZED));
    CHECK_EQ(minima(*e.Get()), std::string("-10.000000 -10.000000 -10.000000"));
}

// Collects each interface of the control first, then runs a table of calls that have one pointer
// missing. Everything else passed is valid, so the code returned can only be about the null. Most
// answer E_POINTER; Draw answers E_INVALIDARG.
WIN_TEST(EveryEntryPointRefusesANullPointerItWouldReadOrWrite)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IProvideClassInfo2> classInfo;
    ComPtr<IPersistStreamInit> stream;
    ComPtr<IPersistPropertyBag> bag;
    ComPtr<IOleObject> object;
    ComPtr<IOleInPlaceObject> inPlace;
    ComPtr<IOleInPlaceActiveObject> active;
    ComPtr<IOleControl> oleControl;
    ComPtr<IViewObject2> view;
    ComPtr<IQuickActivate> quick;
    // The calls below go through these pointers without looking, so a missing interface has to
    // show up here.
    for (HRESULT hr : {c.As(&container), c.As(&classInfo), c.As(&stream), c.As(&bag), c.As(&object), c.As(&inPlace),
                       c.As(&active), c.As(&oleControl), c.As(&view), c.As(&quick)})
        CHECK_EQ(hex(hr), hex(S_OK));
    ComPtr<IConnectionPoint> point;
    CHECK_EQ(hex(container->FindConnectionPoint(DIID___Trelvoctl, point.GetAddressOf())), hex(S_OK));
    ComPtr<IEnumConnectionPoints> points;
    CHECK_EQ(hex(container->EnumConnectionPoints(points.GetAddressOf())), hex(S_OK));
    auto* sink = new EventSink;
    DWORD cookie = 0;
    CHECK_EQ(hex(point->Advise(sink, &cookie)), hex(S_OK));
    ComPtr<IEnumConnections> connections;
    CHECK_EQ(hex(point->EnumConnections(connections.GetAddressOf())), hex(S_OK));
    HMODULE library = loadedOcx();
    auto getClassObject = exported<DllGetClassObjectFn>(library, "DllGetClassObject");
    ComPtr<IClassFactory> factory;
    CHECK_EQ(hex(getClassObject(CLSID_Trelvoctl, IID_IClassFactory, (void**)factory.GetAddressOf())), hex(S_OK));

    // The second name is null on purpose. Cases with a count of 1 see only the good name; the one
    // with a count of 2 reaches the null.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Xmin"), nullptr};
    DISPID ids[2] = {};
    // Both arrays have room for the two items asked for. Only the missing count is at fault there:
    // it may be null when one item is requested, but not for more.
    IConnectionPoint* onePoint[2] = {};
    CONNECTDATA oneConnection[2] = {};
    SIZEL size{100, 100};
    RECTL bounds{0, 0, 10, 10};
    QACONTAINER qaContainer{};
    // Both structures carry their own size, filled in so that a call with one of them null is not
    // refused over the other.
    qaContainer.cbSize = sizeof qaContainer;
    QACONTROL qaControl{};
    qaControl.cbSize = sizeof qaControl;
    // A real device context, for the case where Draw lacks only its bounds.
    HDC dc = CreateCompatibleDC(nullptr);
    // Each row is a label, a call and the code expected. The lambdas capture the locals by
    // reference, so they may run only inside this test.
    const struct {
        const char* call;
        std::function<HRESULT()> run;
        HRESULT expected;
    } calls[] = {
        {"QueryInterface", [&] { return c->QueryInterface(IID_IDispatch, nullptr); }, E_POINTER},
        {"GetTypeInfoCount", [&] { return c->GetTypeInfoCount(nullptr); }, E_POINTER},
        {"GetTypeInfo", [&] { return c->GetTypeInfo(0, 0, nullptr); }, E_POINTER},
        {"GetIDsOfNames, no names", [&] { return c->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids); }, E_POINTER},
        {"GetIDsOfNames, no ids", [&] { return c->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr); }, E_POINTER},
        {"GetIDsOfNames, a null name", [&] { return c->GetIDsOfNames(IID_NULL, names, 2, 0, ids); }, E_POINTER},
        {"EnumConnectionPoints", [&] { return container->EnumConnectionPoints(nullptr); }, E_POINTER},
        {"FindConnectionPoint", [&] { return container->FindConnectionPoint(DIID___Trelvoctl, nullptr); }, E_POINTER},
        {"IConnectionPoint::QueryInterface", [&] { return point->QueryInterface(IID_IUnknown, nullptr); }, E_POINTER},
        {"GetConnectionInterface", [&] { return point->GetConnectionInterface(nullptr); }, E_POINTER},
        {"GetConnectionPointContainer", [&] { return point->GetConnectionPointContainer(nullptr); }, E_POINTER},
        {"IConnectionPoint::Advise, no sink", [&] { return point->Advise(nullptr, &cookie); }, E_POINTER},
        {"IConnectionPoint::Advise, no cookie", [&] { return point->Advise(sink, nullptr); }, E_POINTER},
        {"EnumConnections", [&] { return point->EnumConnections(nullptr); }, E_POINTER},
        {"IEnumConnectionPoints::QueryInterface", [&] { return points->QueryInterface(IID_IUnknown, nullptr); },
         E_POINTER},
        {"IEnumConnectionPoints::Next, no array", [&] { return points->Next(1, nullptr, nullptr); }, E_POINTER},
        {"IEnumConnectionPoints::Next, two and no count", [&] { return points->Next(2, onePoint, nullptr); },
         E_POINTER},
        {"IEnumConnectionPoints::Clone", [&] { return points->Clone(nullptr); }, E_POINTER},
        {"IEnumConnections::Next, no array", [&] { return connections->Next(1, nullptr, nullptr); }, E_POINTER},
        {"IEnumConnections::Next, two and no count", [&] { return connections->Next(2, oneConnection, nullptr); },
         E_POINTER},
        {"IEnumConnections::Clone", [&] { return connections->Clone(nullptr); }, E_POINTER},
        {"GetClassInfo", [&] { return classInfo->GetClassInfo(nullptr); }, E_POINTER},
        {"GetGUID", [&] { return classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr); }, E_POINTER},
        {"GetClassID", [&] { return stream->GetClassID(nullptr); }, E_POINTER},
        {"IPersistStreamInit::Load", [&] { return stream->Load(nullptr); }, E_POINTER},
        {"IPersistStreamInit::Save", [&] { return stream->Save(nullptr, TRUE); }, E_POINTER},
        {"GetSizeMax", [&] { return stream->GetSizeMax(nullptr); }, E_POINTER},
        {"IPersistPropertyBag::Load", [&] { return bag->Load(nullptr, nullptr); }, E_POINTER},
        {"IPersistPropertyBag::Save", [&] { return bag->Save(nullptr, TRUE, FALSE); }, E_POINTER},
        {"GetClientSite", [&] { return object->GetClientSite(nullptr); }, E_POINTER},
        {"EnumVerbs", [&] { return object->EnumVerbs(nullptr); }, E_POINTER},
        {"GetUserClassID", [&] { return object->GetUserClassID(nullptr); }, E_POINTER},
        {"GetUserType", [&] { return object->GetUserType(USERCLASSTYPE_FULL, nullptr); }, E_POINTER},
        {"IOleObject::SetExtent", [&] { return object->SetExtent(DVASPECT_CONTENT, nullptr); }, E_POINTER},
        {"IOleObject::GetExtent", [&] { return object->GetExtent(DVASPECT_CONTENT, nullptr); }, E_POINTER},
        {"IOleObject::Advise", [&] { return object->Advise(nullptr, &cookie); }, E_POINTER},
        {"EnumAdvise", [&] { return object->EnumAdvise(nullptr); }, E_POINTER},
        {"GetMiscStatus", [&] { return object->GetMiscStatus(DVASPECT_CONTENT, nullptr); }, E_POINTER},
        {"GetWindow", [&] { return inPlace->GetWindow(nullptr); }, E_POINTER},
        {"SetObjectRects", [&] { return inPlace->SetObjectRects(nullptr, nullptr); }, E_POINTER},
        {"TranslateAccelerator", [&] { return active->TranslateAccelerator(nullptr); }, E_POINTER},
        {"GetControlInfo", [&] { return oleControl->GetControlInfo(nullptr); }, E_POINTER},
        {"Draw, no device context",
         [&] { return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0); },
         E_INVALIDARG},
        {"Draw, no bounds",
         [&] { return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0); },
         E_INVALIDARG},
        {"GetColorSet", [&] { return view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr); },
         E_POINTER},
        {"IViewObject2::GetExtent", [&] { return view->GetExtent(DVASPECT_CONTENT, -1, nullptr, nullptr); },
         E_POINTER},
        {"QuickActivate, no container", [&] { return quick->QuickActivate(nullptr, &qaControl); }, E_POINTER},
        {"QuickActivate, no control", [&] { return quick->QuickActivate(&qaContainer, nullptr); }, E_POINTER},
        {"SetContentExtent", [&] { return quick->SetContentExtent(nullptr); }, E_POINTER},
        {"GetContentExtent", [&] { return quick->GetContentExtent(nullptr); }, E_POINTER},
        {"IClassFactory::QueryInterface", [&] { return factory->QueryInterface(IID_IUnknown, nullptr); }, E_POINTER},
        {"CreateInstance", [&] { return factory->CreateInstance(nullptr, IID__Trelvoctl, nullptr); }, E_POINTER},
        {"DllGetClassObject", [&] { return getClassObject(CLSID_Trelvoctl, IID_IClassFactory, nullptr); }, E_POINTER},
    };
    for (const auto& k : calls) {
        const HRESULT hr = k.run();
        // The label goes into the message because all rows share this line.
        trelvo::wintest::check(hr == k.expected, k.call, __FILE__, __LINE__, "got " + hex(hr) + ", expected " + hex(k.expected));
    }
    DeleteDC(dc);

    // Refused, the loads left the control new: a container may still initialise it.
    CHECK_EQ(hex(bag->InitNew()), hex(S_OK));
    // The same method that refused a null above works with a real size, so the refusals did no
    // lasting harm.
    CHECK_EQ(hex(object->SetExtent(DVASPECT_CONTENT, &size)), hex(S_OK));
    point->Unadvise(cookie);
    sink->Release();
    factory.Reset();
    // Gives back only the load taken by loadedOcx. The factory was released before it, as its code
    // lives in that module.
    FreeLibrary(library);
}

namespace {

// CREATE_ALWAYS replaces a file left by an earlier run, so the tests can be repeated in the same
// work folder.
void writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    CHECK(h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    CloseHandle(h);
}

// Reads a whole file in one call into a string sized beforehand. The bytes are kept as they are,
// zeros included, because the string knows its length.
std::string fileBytes(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    CHECK(h != INVALID_HANDLE_VALUE && ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    CloseHandle(h);
    return bytes;
}

/// What the chart shows, border included, as SaveImage writes it.
Picture savedChart(_Trelvoctl& c)
{
    // The same file name serves every call and is overwritten each time, so a result must be
    // decoded before the next one is saved, as happens here.
    Bstr file((g_work + L"\\pictured-chart.bmp").c_str());
    CHECK_EQ(hex(c.SaveImage(file.address())), hex(S_OK));
    const std::string bytes = fileBytes(file.get());
    return decodeBmp(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

/// A 2 x 2 bitmap of 8 bits a pixel, run-length encoded: red, green / blue, blue (rows stored from the bottom).
std::string runLengthBitmap()
{
    const unsigned char runs[] = {2, 2, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1};
    const unsigned char palette[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = 2;
    info.biHeight = 2;
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biCompression = BI_RLE8;
    // A compressed bitmap has to state the size of its data, since it does not follow from the
    // width and height.
    info.biSizeImage = sizeof runs;
    // Says that the palette has three entries. Left at 0, it would mean the full 256 for 8 bits a
    // pixel, and the pixel data would be sought too far on.
    info.biClrUsed = 3;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The headers take 14 and 40 bytes and the palette 12, so the pixel data starts at 66. With 12
    // bytes of runs the file is 78 bytes long.
    file.bfOffBits = sizeof file + sizeof info + sizeof palette;
    file.bfSize = file.bfOffBits + sizeof runs;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes.append(reinterpret_cast<const char*>(palette), sizeof palette);
    bytes.append(reinterpret_cast<const char*>(runs), sizeof runs);
    return bytes;
}

/// An enhanced metafile of 96 x 48 screen pixels, filled with one colour.
void writeMetafile(const std::wstring& path, COLORREF colour)
{
    // The size of the metafile's frame is physical, so the pixels wanted are converted by the
    // screen's resolution. At 96 dots per inch, 96 pixels are one inch, or 2540 hundredths of a
    // millimetre, and 48 pixels are 1270.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const RECT frame{0, 0, MulDiv(96, 2540, dpiX), MulDiv(48, 2540, dpiY)}; // in 0.01 mm
    HDC dc = CreateEnhMetaFileW(nullptr, path.c_str(), &frame, nullptr);
    CHECK(dc != nullptr);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, 96, 48};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // Closing returns a handle to the finished metafile. Deleting that handle frees the memory and
    // leaves the file on disk.
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// Compares the three colour bytes one by one and allows a difference of 2 in each, since JPEG
// decoding and colour conversion may round. 0xF08010 and 0xF17F10 count as equal, 0xF08010 and
// 0xF38010 do not.
bool closeTo(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

} // namespace

// Loads a picture of each kind into the chart, saves the chart and compares pixels of the saved
// image, so decoding, drawing and saving are tested in one go. Afterwards come files that must be
// refused, each with its own code.
WIN_TEST(PicturesOfEveryFormatThePlatformReadsShowWithTheirClearPartsWhite)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    // Over a grey background, so that white is the picture's own.
    CHECK_EQ(hex(c->put_BackColor(0x808080)), hex(S_OK));
    const std::wstring pictures = g_data + L"\\pictures\\";
    // Two of the pictures are made here and written to the work folder; the others come from the
    // data folder. Both must be written before the loop loads them.
    writeFileBytes(g_work + L"\\run-length.bmp", runLengthBitmap());
    writeMetafile(g_work + L"\\filled.emf", RGB(0x20, 0x60, 0xA0));
    const struct {
        std::wstring file;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight; // 0xRRGGBB
    } cases[] = {
        {pictures + L"four-pixels-one-clear.gif", 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
        {pictures + L"four-pixels-one-clear.ico", 0xFFFF00, 0x00FFFF, 0xC08040, 0xFFFFFF},
        {pictures + L"solid-orange.jpg", 0xF08010, 0xF08010, 0xF08010, 0xF08010},
        {g_work + L"\\run-length.bmp", 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF},
        {g_work + L"\\filled.emf", 0x2060A0, 0x2060A0, 0x2060A0, 0x2060A0},
    };
    // The metafile has to stay last in the table: the checks after the loop look at the chart as
    // the final case left it.
    for (const auto& k : cases) {
        Bstr name(k.file.c_str());
        const HRESULT hr = c->put_PictureFileName(name.get());
        trelvo::wintest::check(hr == S_OK, "the picture loads", __FILE__, __LINE__, narrow(k.file) + ": " + hex(hr));
        const Picture chart = savedChart(*c.Get());
        // The picture lies at the inner area's top-left, inside the border.
        const std::uint32_t seen[] = {chart.pixel(1, 1), chart.pixel(2, 1), chart.pixel(1, 2), chart.pixel(2, 2)};
        const std::uint32_t expected[] = {k.topLeft, k.topRight, k.bottomLeft, k.bottomRight};
        // Goes through the pixels in the order top left, top right, bottom left, bottom right,
        // which is also the number shown in a failure.
        for (int i = 0; i < 4; ++i)
            trelvo::wintest::check(closeTo(seen[i] & 0xFFFFFF, expected[i]), "the picture's pixel", __FILE__, __LINE__,
                                   narrow(k.file) + " pixel " + std::to_string(i) + ": got " + hex(seen[i] & 0xFFFFFF)
                                       + ", expected " + hex(expected[i]));
    }
    // The metafile at its own size on the screen: 96 x 48 pixels.
    const Picture chart = savedChart(*c.Get());
    // The picture starts at pixel 1, inside a border one pixel wide, so it covers columns 1 to 96
    // and rows 1 to 48. Pixel (96, 48) is its last one; column 97 and row 49 already show the grey
    // background.
    CHECK_EQ(hex(chart.pixel(96, 48) & 0xFFFFFF), hex(0x2060A0));
    CHECK_EQ(hex(chart.pixel(97, 10) & 0xFFFFFF), hex(0x808080));
    CHECK_EQ(hex(chart.pixel(10, 49) & 0xFFFFFF), hex(0x808080));

    // What is no picture, or no whole one, is refused (481); a missing file is 53.
    const std::string gif = fileBytes(pictures + L"four-pixels-one-clear.gif");
    // A good file with only its dimensions altered. They are stored low byte first, so 0x40 and
    // 0x9C give 0x9C40, which is 40000. The file stays tiny while claiming 1.6 billion pixels, so
    // the size must be refused from the header.
    std::string huge = gif;
    huge[6] = huge[8] = '\x40';
    huge[7] = huge[9] = '\x9c'; // a screen of 40000 x 40000
    // Without its last two bytes the file is incomplete. Showing the part that could still be
    // decoded would not be accepted.
    writeFileBytes(g_work + L"\\cut.gif", gif.substr(0, gif.size() - 2));
    writeFileBytes(g_work + L"\\huge.gif", huge);
    writeFileBytes(g_work + L"\\noise.jpg", std::string(4096, '\xA5'));
    const struct {
        std::wstring file;
        HRESULT expected;
    } refused[] = {
        {g_work + L"\\cut.gif", static_cast<HRESULT>(0x800A01E1)},
        {g_work + L"\\huge.gif", static_cast<HRESULT>(0x800A01E1)},
        {g_work + L"\\noise.jpg", static_cast<HRESULT>(0x800A01E1)},
        {g_data + L"\\figures\\three-points-own-colours.txt", static_cast<HRESULT>(0x800A01E1)},
        {g_work, static_cast<HRESULT>(0x800A01E1)},
        {g_work + L"\\no-such-picture.gif", static_cast<HRESULT>(0x800A0035)},
    };
    // The rows include a text file and the work folder itself, which both exist but are no
    // pictures: 0x1E1 is 481. Only the path that leads nowhere gives 0x35, or 53.
    for (const auto& k : refused) {
        Bstr name(k.file.c_str());
        const HRESULT hr = c->put_PictureFileName(name.get());
        trelvo::wintest::check(hr == k.expected, "the picture is refused", __FILE__, __LINE__,
                               narrow(k.file) + ": got " + hex(hr) + ", expected " + hex(k.expected));
    }
}

// Compares the size of the saved bitmap with the window on the screen. GetWindowRect measures the
// outer edge, so the two agree only if the border was saved too.
WIN_TEST(SaveImageWritesTheChartWindowBorderIncluded)
{
    ComPtr<_Trelvoctl> c = newControl();
    if (!c)
        return;
    LONG window = 0;
    c->get_hwnd(&window);
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), &r);
    Bstr file((g_work + L"\\chart.bmp").c_str());
    CHECK_EQ(hex(c->SaveImage(file.address())), hex(S_OK));
    HANDLE h = CreateFileW(file.get(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    DWORD n = 0;
    // The two headers follow each other at the start of the file, so two reads in a row fill them.
    ReadFile(h, &fh, sizeof fh, &n, nullptr);
    ReadFile(h, &ih, sizeof ih, &n, nullptr);
    CloseHandle(h);
    CHECK_EQ(fh.bfType, 0x4D42);
    CHECK_EQ(ih.biWidth, r.right - r.left);
    CHECK_EQ(std::abs(ih.biHeight), r.bottom - r.top);
    // Two equal sizes could both be next to nothing; this makes sure that the control had a real
    // extent.
    CHECK(ih.biWidth > 300);
}

// Asks the library after each step whether it could be unloaded. A class factory, an object and a
// server lock must each keep it in use by themselves, and the answer has to return to S_OK once
// the last is gone.
WIN_TEST(TheLibraryUnloadsOnlyWhenNothingIsAlive)
{
    HMODULE h = loadedOcx();
    auto canUnload = exported<DllCanUnloadNowFn>(h, "DllCanUnloadNow");
    auto classObject = exported<DllGetClassObjectFn>(h, "DllGetClassObject");
    // Expects a count of zero at the start, so an object that a test run earlier in this process
    // failed to release shows up here.
    CHECK_EQ(hex(canUnload()), hex(S_OK));

    ComPtr<IClassFactory> factory;
    // The id of an interface is used as a class id, which the library does not serve.
    CHECK_EQ(hex(classObject(IID__Trelvoctl, IID_IClassFactory, (void**)factory.GetAddressOf())),
             hex(CLASS_E_CLASSNOTAVAILABLE));
    CHECK_EQ(hex(classObject(CLSID_Trelvoctl, IID_IClassFactory, (void**)factory.GetAddressOf())), hex(S_OK));
    CHECK_EQ(hex(canUnload()), hex(S_FALSE));

    ComPtr<IUnknown> object, refused;
    CHECK_EQ(hex(factory->CreateInstance(nullptr, IID_IUnknown, (void**)object.GetAddressOf())), hex(S_OK));
    // Passing an outer object asks for aggregation, which the control does not support, so no
    // second object is created.
    CHECK_EQ(hex(factory->CreateInstance(object.Get(), IID_IUnknown, (void**)refused.GetAddressOf())),
             hex(CLASS_E_NOAGGREGATION));
    // The factory goes first, so the next answer depends on the object alone.
    factory.Reset();
    CHECK_EQ(hex(canUnload()), hex(S_FALSE));
    object.Reset();
    CHECK_EQ(hex(canUnload()), hex(S_OK));

    CHECK_EQ(hex(classObject(CLSID_Trelvoctl, IID_IClassFactory, (void**)factory.GetAddressOf())), hex(S_OK));
    // The lock belongs to the library and not to this factory. It must last when the factory's
    // final reference goes, here the extra one held in kept.
    factory->LockServer(TRUE);
    IClassFactory* kept = factory.Get();
    kept->AddRef();
    factory.Reset();
    kept->Release();
    CHECK_EQ(hex(canUnload()), hex(S_FALSE));
    // A new factory takes back the lock that the earlier one set. Every LockServer(TRUE) needs its
    // FALSE, or the library would stay in use for the rest of the process.
    classObject(CLSID_Trelvoctl, IID_IClassFactory, (void**)factory.GetAddressOf());
    factory->LockServer(FALSE);
    factory.Reset();
    CHECK_EQ(hex(canUnload()), hex(S_OK));
    FreeLibrary(h);
}

int wmain(int argc, wchar_t** argv)
{
    // The program's own name counts as the first argument, so three arguments make four. Wrong
    // usage ends with 2 before COM or a test is started.
    if (argc != 4) {
        std::fprintf(stderr, "usage: trelvo-win-client-tests OCX WORK DATA\n");
        return 2;
    }
    g_ocx = argv[1];
    g_work = argv[2];
    g_data = argv[3];
    // Entered before the first test and left only after runAll has returned, so every control is
    // created and released inside the apartment.
    ComApartment com;
    return trelvo::wintest::runAll();
}
