/*
 * Puts the control in a real top-level window by way of the ATL host library, drives it with
 * injected mouse and key input, and reads window pixels back. `host` and `attach` each drop what
 * was hosted before, make a fresh host window and end in `connect`, which fetches the control's
 * interface and subscribes the event sink; `unhost` undoes this in reverse. Injected input only
 * reaches the windows while `pump` or `pumpUntil` runs, since both pass each message through
 * `dispatch`. The pixel helpers share `MemoryCanvas`, whose copy `findColour` can search for a
 * place to point at.
 */
#include "AtlContainer.h"

#include "trelvo/platform/files/WideTextWin32.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <algorithm>
#include <climits>

namespace trelvo::wintest {

namespace {

constexpr const wchar_t* kContainerClass = L"TrelvoTestContainer";
constexpr const wchar_t* kProgId = L"Trelvo.Trelvoctl.1";

// Null when the library lacks the name, which is why callers test each function before use. The
// step through `void*` keeps the compiler from warning about a cast between unlike function types.
template <typename T>
T lookUp(HMODULE library, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

LRESULT CALLBACK containerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// `dx` and `dy` count only with a move flag; a button flag alone acts wherever the pointer already
// is.
void sendMouse(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void sendKey(WORD virtualKey, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

} // namespace

const AtlHost& AtlHost::get()
{
    // The initialiser runs once, even with several callers, and the library is never freed, so the
    // function pointers hold for the life of the process.
    static const AtlHost host = [] {
        AtlHost h;
        const wchar_t* windowClass = L"AtlAxWin";
        HMODULE library = LoadLibraryW(L"atl.dll");
        if (!library) {
            library = LoadLibraryW(L"atl100.dll");
            windowClass = L"AtlAxWin100";
        }
        if (!library)
            return h;
        h.AtlAxWinInit = lookUp<InitFn>(library, "AtlAxWinInit");
        h.AtlAxCreateControlEx = lookUp<CreateControlExFn>(library, "AtlAxCreateControlEx");
        h.AtlAxGetControl = lookUp<GetControlFn>(library, "AtlAxGetControl");
        h.AtlAxAttachControl = lookUp<AttachControlFn>(library, "AtlAxAttachControl");
        h.windowClass = windowClass;
        // Registers the window class that `host` and `attach` create their windows from, so it
        // must run before either of them.
        if (h.AtlAxWinInit)
            h.AtlAxWinInit();
        return h;
    }();
    return host;
}

Container::Container()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = containerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kContainerClass;
    // A second container finds the class already registered; the failure is ignored, as the first
    // registration has the same values.
    RegisterClassW(&wc);
    // The control sits at (10, 44), so the client area is 10 + 400 + 10 = 420 wide and 44 + 300 +
    // 10 = 354 high. `AdjustWindowRect` moves left and top below zero, hence the subtractions when
    // the window is created.
    RECT frame{0, 0, kControlWidth + 20, kControlHeight + 54};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    m_window = CreateWindowExW(0, kContainerClass, L"Trelvo in a container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               40, 40, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               wc.hInstance, nullptr);
    m_button = CreateWindowExW(0, L"BUTTON", L"Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 80,
                               26, m_window, nullptr, wc.hInstance, nullptr);
    ShowWindow(m_window, SW_SHOW);
    UpdateWindow(m_window);
    // Injected keys go to the focus window of the foreground thread, so both calls are needed
    // before a test types.
    SetForegroundWindow(m_window);
    SetFocus(m_button);
}

Container::~Container()
{
    // The control and sink go while their parent window still stands. The closing `pump` still
    // calls `onMessage`, so whatever that captures must outlive the container.
    unhost();
    DestroyWindow(m_window);
    pump();
}

bool Container::host(IStream* stream)
{
    // Checked before `unhost`, so a missing library leaves the present control in place.
    const AtlHost& atl = AtlHost::get();
    if (!atl.AtlAxCreateControlEx || !atl.AtlAxGetControl)
        return false;
    unhost();
    // A new control as a dialog would make it: the window's text names it.
    // One from a stream needs the call.
    m_host = CreateWindowExW(0, atl.windowClass, stream ? nullptr : kProgId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                             44, kControlWidth, kControlHeight, m_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_host)
        return false;
    ComPtr<IUnknown> object;
    if (stream) {
        ComPtr<IUnknown> hostObject;
        if (FAILED(atl.AtlAxCreateControlEx(kProgId, m_host, stream, hostObject.GetAddressOf(),
                                            object.GetAddressOf(), IID_NULL, nullptr)))
            return false;
    } else if (FAILED(atl.AtlAxGetControl(m_host, object.GetAddressOf())) || !object) {
        return false;
    }
    connect(object.Get());
    return control != nullptr;
}

bool Container::attach(IUnknown* object)
{
    const AtlHost& atl = AtlHost::get();
    if (!atl.AtlAxAttachControl)
        return false;
    unhost();
    m_host = CreateWindowExW(0, atl.windowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 44, kControlWidth,
                             kControlHeight, m_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    ComPtr<IUnknown> hostObject;
    if (!m_host || FAILED(atl.AtlAxAttachControl(object, m_host, hostObject.GetAddressOf())))
        return false;
    connect(object);
    return control != nullptr;
}

// Leaves `control` null if the object lacks the interface. If only the connection point is
// missing, `control` is set and `sink` stays null, and the callers still return true.
void Container::connect(IUnknown* object)
{
    object->QueryInterface(IID__Trelvoctl, reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()));
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    if (!control || FAILED(control.As(&points))
        || FAILED(points->FindConnectionPoint(DIID___Trelvoctl, point.GetAddressOf())))
        return;
    sink = new EventSink();
    point->Advise(sink, &m_cookie);
}

// Needs `control` to find the connection point again, so it must run before `control` is reset.
// The container's own reference to the sink is given up last, after which a pointer kept from
// `sink` must not be used.
void Container::disconnect()
{
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    if (control && m_cookie && SUCCEEDED(control.As(&points))
        && SUCCEEDED(points->FindConnectionPoint(DIID___Trelvoctl, point.GetAddressOf())))
        point->Unadvise(m_cookie);
    m_cookie = 0;
    if (sink)
        sink->Release();
    sink = nullptr;
}

void Container::unhost()
{
    disconnect();
    control.Reset();
    if (m_host)
        DestroyWindow(m_host);
    m_host = nullptr;
}

HWND Container::chart() const
{
    LONG handle = 0;
    if (!control || FAILED(control->get_hwnd(&handle)))
        return nullptr;
    // Handles are 32-bit values, sign-extended in a 64-bit process.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
}

void Container::dispatch(MSG& message)
{
    if (onMessage)
        onMessage(message);
    // The range takes in character messages as well as key presses. The target window isn't looked
    // at, so keys meant for the button are offered to the control too.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && control) {
        // The host drops the active object the control names, so the loop asks the control itself.
        ComPtr<IOleInPlaceActiveObject> active = activeObject;
        if (!active)
            control.As(&active);
        if (active && active->TranslateAccelerator(&message) == S_OK)
            return;
    }
    // Moves the focus on Tab between the button and the host window, both of which are tab stops.
    // A message used here must not be dispatched again.
    if (IsDialogMessageW(m_window, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool Container::pumpUntil(const std::function<bool()>& done, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            dispatch(message);
        // Tested after the queue is emptied and before the deadline, so a condition met in the
        // last round still counts.
        if (done())
            return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        if (GetTickCount() - start > milliseconds)
            return false;
        // Wakes at new input or after 10 ms, so a condition that no message announces is still
        // polled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Returns at the first empty queue without waiting; for an effect that may come later, use
// `pumpUntil`.
void Container::pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        dispatch(message);
}

void pointerTo(HWND window, POINT at)
{
    ClientToScreen(window, &at);
    // Absolute positions count 65536 to the screen's width: the smallest
    // count that lands on the pixel.
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Rounds up: on a screen 1920 wide, pixel 100 gives (6553600 + 1919) / 1920 = 3414, which maps
    // back to 100, while 3413 would fall on 99.
    sendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (at.x * 65536 + width - 1) / width,
              (at.y * 65536 + height - 1) / height);
}

void mouseButton(bool down, DWORD downFlag, DWORD upFlag)
{
    sendMouse(down ? downFlag : upFlag);
}

void pressKey(WORD virtualKey)
{
    sendKey(virtualKey, true);
    sendKey(virtualKey, false);
}

// The key counts as held for later input until a matching call with false.
void holdKey(WORD virtualKey, bool down)
{
    sendKey(virtualKey, down);
}

MemoryCanvas::MemoryCanvas(int width, int height) : m_width(width), m_height(height)
{
    m_dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, the order in which `pixels` copies the rows out.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_old = SelectObject(m_dc, m_bitmap);
}

MemoryCanvas::~MemoryCanvas()
{
    // A bitmap can't be deleted properly while selected into a device context, so the old one goes
    // back first.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

Picture MemoryCanvas::pixels() const
{
    Picture picture;
    if (!m_bits)
        return picture;
    // GDI may batch its drawing; the flush completes it before the bits are read directly.
    GdiFlush();
    picture.width = m_width;
    picture.height = m_height;
    const auto* p = static_cast<const std::uint32_t*>(m_bits);
    picture.pixels.assign(p, p + static_cast<std::size_t>(m_width) * m_height);
    // GDI doesn't maintain the fourth byte, so every pixel is made opaque.
    for (std::uint32_t& px : picture.pixels)
        px |= 0xFF000000u;
    return picture;
}

Picture windowPixels(HWND window)
{
    RECT r{};
    if (!GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0)
        return {};
    MemoryCanvas canvas(r.right, r.bottom);
    HDC source = GetDC(window);
    BitBlt(canvas.dc(), 0, 0, r.right, r.bottom, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    return canvas.pixels();
}

// Gives the centre of the bounding box, not an average: columns 10 to 13 give 11. With scattered
// pixels, that point may itself have another colour. `at` is untouched when nothing matches.
bool findColour(const Picture& picture, std::uint32_t rgb, POINT& at)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == rgb) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return false;
    at = POINT{(left + right) / 2, (top + bottom) / 2};
    return true;
}

void writePicture(const Picture& picture, const std::wstring& path)
{
    writeBitmapFile(picture, fromWide(path));
}

} // namespace trelvo::wintest
