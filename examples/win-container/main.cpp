// A small Win32 application that embeds the Trelvo control: ATL's control
// host (an AtlAxWin window made with the control's programmatic id) in a
// top-level window, the figure loaded through late-bound calls, the control's
// hover events shown in a status line, and keys given to the control before
// the window's dialog navigation. It needs Trelvo.ocx registered.
//
//   trelvo-win-container [FIGURE]           opens the window
//   trelvo-win-container FIGURE --close     loads the figure, shows it and exits
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// mingw has no ATL headers: the two functions the application calls.
using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxGetControlFn = HRESULT(WINAPI*)(HWND window, IUnknown** control);

constexpr int kStatusHeight = 24;
constexpr DISPID kLineSelected = 1, kPointSelected = 2;

HWND g_host = nullptr;
HWND g_status = nullptr;

// The control's events: the selections go to the status line.
class Events final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // The arguments come last first, each by reference.
        auto number = [&](UINT i) { return *params->rgvarg[params->cArgs - 1 - i].pdblVal; };
        wchar_t text[160];
        if (id == kPointSelected && params->cArgs == 5)
            std::swprintf(text, 160, L"Point (%g, %g, %g)", number(0), number(1), number(2));
        else if (id == kLineSelected && params->cArgs == 8)
            std::swprintf(text, 160, L"Segment (%g, %g, %g) to (%g, %g, %g)", number(0), number(1), number(2),
                          number(3), number(4), number(5));
        else
            return S_OK;
        SetWindowTextW(g_status, text);
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};

/// Calls a method of the control by its name, as a script would.
HRESULT call(IDispatch& control, const wchar_t* name, VARIANT* args, UINT count)
{
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = control.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params{args, nullptr, count, 0};
    return control.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

/// Connects the events through the control's default source interface.
void connectEvents(IUnknown& control, IDispatch& sink, DWORD& cookie)
{
    IProvideClassInfo2* info = nullptr;
    IConnectionPointContainer* points = nullptr;
    IConnectionPoint* point = nullptr;
    IID events{};
    if (SUCCEEDED(control.QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))
        && SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))
        && SUCCEEDED(control.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))
        && SUCCEEDED(points->FindConnectionPoint(events, &point)))
        point->Advise(&sink, &cookie);
    if (point)
        point->Release();
    if (points)
        points->Release();
    if (info)
        info->Release();
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // The host tells the control its new rectangle.
        MoveWindow(g_host, 0, 0, LOWORD(lParam), HIWORD(lParam) - kStatusHeight, TRUE);
        MoveWindow(g_status, 4, HIWORD(lParam) - kStatusHeight + 4, LOWORD(lParam) - 8, kStatusHeight - 8, TRUE);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool closeWhenShown = argc > 2 && std::wcscmp(argv[2], L"--close") == 0;
    OleInitialize(nullptr);
    HMODULE atl = LoadLibraryW(L"atl.dll");
    auto init = atl ? reinterpret_cast<AtlAxWinInitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")))
                    : nullptr;
    auto getControl = atl ? reinterpret_cast<AtlAxGetControlFn>(
                                reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")))
                          : nullptr;
    if (!init || !getControl || !init()) {
        std::fprintf(stderr, "trelvo-win-container: no ATL control host (atl.dll)\n");
        return 1;
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"TrelvoWin32Example";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Trelvo in a Win32 window",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 520, 440,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    g_status = CreateWindowExW(0, L"STATIC", L"Move the pointer over a point", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               window, nullptr, wc.hInstance, nullptr);
    // The window's text names the control: the host creates and activates it.
    g_host = CreateWindowExW(0, L"AtlAxWin", L"Trelvo.Trelvoctl.1", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                             window, nullptr, wc.hInstance, nullptr);
    IUnknown* object = nullptr;
    IDispatch* control = nullptr;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(getControl(g_host, &object)) || !object
        || FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control)))) {
        std::fprintf(stderr, "trelvo-win-container: the control cannot be made (is Trelvo.ocx registered?)\n");
        return 1;
    }
    object->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active));
    Events events;
    DWORD cookie = 0;
    connectEvents(*object, events, cookie);

    if (argc > 1) {
        // LoadFigure(filename, changeXYZranges): arguments last first.
        VARIANT args[2];
        VariantInit(&args[0]);
        args[0].vt = VT_BOOL;
        args[0].boolVal = VARIANT_TRUE;
        VariantInit(&args[1]);
        args[1].vt = VT_BSTR;
        args[1].bstrVal = SysAllocString(argv[1]);
        // A figure file that cannot be read leaves the chart empty (the control reports nothing).
        call(*control, L"LoadFigure", args, 2);
        VariantClear(&args[1]);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    if (closeWhenShown)
        PostMessageW(window, WM_CLOSE, 0, 0);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The control takes its keys (arrows, page keys, Delete, letters) before the dialog navigation.
        if (active && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST
            && active->TranslateAccelerator(&message) == S_OK)
            continue;
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (active)
        active->Release();
    control->Release();
    object->Release();
    OleUninitialize();
    return 0;
}
