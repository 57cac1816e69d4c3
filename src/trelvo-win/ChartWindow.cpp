#include "trelvo-win/ChartWindow.h"

#include "trelvo-win/DibDevice.h"
#include "trelvo-win/Module.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/Surface.h"

#include <windowsx.h>

#include <algorithm>

namespace trelvo::win {

namespace {

constexpr const wchar_t* kClassName = L"TrelvoChart";

constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// The modifier keys as the keyboard has them for this message.
unsigned keyModifiers()
{
    return (GetKeyState(VK_SHIFT) < 0 ? InputModifier::Shift : 0u)
           | (GetKeyState(VK_CONTROL) < 0 ? InputModifier::Ctrl : 0u)
           | (GetKeyState(VK_MENU) < 0 ? InputModifier::Alt : 0u)
           | (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0 ? InputModifier::Meta : 0u);
}

// A mouse message carries Shift and Ctrl; the rest is the keyboard's.
unsigned mouseModifiers(WPARAM keys)
{
    return ((keys & MK_SHIFT) ? InputModifier::Shift : 0u) | ((keys & MK_CONTROL) ? InputModifier::Ctrl : 0u)
           | (keyModifiers() & (InputModifier::Alt | InputModifier::Meta));
}

std::int16_t heldButtons(WPARAM keys)
{
    return static_cast<std::int16_t>(((keys & MK_LBUTTON) ? InputButton::Left : 0)
                                     | ((keys & MK_RBUTTON) ? InputButton::Right : 0)
                                     | ((keys & MK_MBUTTON) ? InputButton::Middle : 0));
}

std::int16_t buttonOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return InputButton::Left;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return InputButton::Right;
    default: return InputButton::Middle;
    }
}

// The message's time: milliseconds since the system started, wrapping after 49 days.
std::int64_t messageTime()
{
    return static_cast<std::int64_t>(static_cast<DWORD>(GetMessageTime()));
}

// Handles are 32-bit values on every Windows, also in a 64-bit process.
std::int32_t handleValue(const void* handle)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle));
}

} // namespace

ChartWindow::ChartWindow(Owner& host, DibDevice& device) : m_host(host), m_device(device)
{
    // No class cursor: the pointer is the host's to set. No double-click
    // messages either: the chart's input tells a double click itself.
    Module::registerWindowClass(kClassName, &ChartWindow::windowProc, nullptr, 0);
    m_hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 0, 0, 0, 0, host.window(),
                             nullptr, Module::handle(), this);
    if (!m_hwnd)
        throw Error(ErrorCategory::IoError, "The chart's window cannot be made");
}

ChartWindow::~ChartWindow()
{
    // With the pointer cleared, messages sent by DestroyWindow go to DefWindowProcW and not into
    // an object that is being destroyed.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
}

void ChartWindow::setGeometry(int left, int top, int width, int height)
{
    m_width = width;
    m_height = height;
    MoveWindow(m_hwnd, left, top, width, height, TRUE);
}

void ChartWindow::setBorder(bool singleLine)
{
    m_border = singleLine;
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void ChartWindow::setVisible(bool visible)
{
    ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void ChartWindow::setFocus()
{
    SetFocus(m_hwnd);
}

std::int32_t ChartWindow::windowHandle() const
{
    return handleValue(m_hwnd);
}

std::int32_t ChartWindow::deviceContextHandle() const
{
    // The surface keeps its image: its device context is the image's.
    return handleValue(m_device.deviceContext());
}

void ChartWindow::imageChanged()
{
    InvalidateRect(m_hwnd, nullptr, FALSE);
    m_host.surfaceChanged();
}

template <typename F>
void ChartWindow::deliver(F&& f)
{
    m_host.runMessage([&] {
        if (WindowInput* input = m_surface ? m_surface->input() : nullptr)
            f(*input);
    });
}

LRESULT ChartWindow::key(UINT message, WPARAM wParam, LPARAM lParam)
{
    const unsigned modifiers = keyModifiers();
    if (message == WM_CHAR) {
        TypedText typed;
        deliver([&](WindowInput& in) { typed = in.textTyped(static_cast<wchar_t>(wParam), modifiers); });
        return static_cast<LRESULT>(static_cast<std::uint16_t>(typed.keyAscii));
    }
    // Bit 30 of a key going down: it was down already, a key held down repeating.
    const bool repeat = message == WM_KEYDOWN && (lParam & (1 << 30)) != 0;
    const KeyEvent event{static_cast<std::int16_t>(wParam & 0xFF), modifiers, repeat};
    if (message == WM_KEYDOWN)
        deliver([&](WindowInput& in) { in.keyPressed(event); });
    else
        deliver([&](WindowInput& in) { in.keyReleased(event); });
    return 0;
}

void ChartWindow::mouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    PointerEvent event;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    event.buttons = heldButtons(wParam);
    event.modifiers = mouseModifiers(wParam);
    event.time = messageTime();
    switch (message) {
    case WM_MOUSEMOVE: deliver([&](WindowInput& in) { in.pointerMoved(event); }); return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // A pressed button keeps the mouse here until every button is up.
        SetCapture(m_hwnd);
        event.button = buttonOf(message);
        deliver([&](WindowInput& in) { in.pointerPressed(event); });
        return;
    default:
        // The window may go with the handlers: let the mouse go first.
        if ((wParam & kAnyButton) == 0)
            ReleaseCapture();
        event.button = buttonOf(message);
        deliver([&](WindowInput& in) { in.pointerReleased(event); });
    }
}

bool ChartWindow::wheel(WPARAM wParam, LPARAM lParam)
{
    // The wheel's position comes in screen coordinates.
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hwnd, &at);
    const WheelEvent event{static_cast<double>(at.x), static_cast<double>(at.y), GET_WHEEL_DELTA_WPARAM(wParam),
                           mouseModifiers(GET_KEYSTATE_WPARAM(wParam)), messageTime()};
    bool taken = false;
    deliver([&](WindowInput& in) { taken = in.wheelTurned(event); });
    return taken;
}

void ChartWindow::focus(bool gained)
{
    m_host.runMessage([&] {
        if (WindowInput* input = m_surface ? m_surface->input() : nullptr) {
            if (gained)
                input->focusGained();
            else
                input->focusLost();
        }
        m_host.chartFocusChanged(gained);
    });
}

void ChartWindow::paint(HDC dc, const RECT& area)
{
    m_device.paintTo(dc, 0, 0);
    // Whatever the image does not cover (between a resize and the image's own) shows the window colour.
    const PixelView& shown = m_device.windowPixels();
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    if (area.right > shown.width) {
        RECT r{shown.width, area.top, area.right, area.bottom};
        FillRect(dc, &r, brush);
    }
    if (area.bottom > shown.height) {
        // The strip stops at the image's width because the one above has already filled the
        // corner. For a 100 by 80 image and an area from 0, 0 to 120, 90, the first covers x 100
        // to 120 and this one x 0 to 100, y 80 to 90.
        RECT r{area.left, shown.height, std::min<LONG>(area.right, shown.width), area.bottom};
        FillRect(dc, &r, brush);
    }
}

LRESULT CALLBACK ChartWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ChartWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->paint(dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT all{0, 0, self->m_width, self->m_height};
        self->paint(reinterpret_cast<HDC>(wParam), all);
        return 0;
    }
    case WM_SETFOCUS: self->focus(true); return 0;
    case WM_KILLFOCUS: self->focus(false); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: break;
    }
    // Input is the container's in its design mode.
    if (!self->m_host.userMode())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: return self->key(message, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt combinations reach the chart too; the system still gets its keys (menus, closing).
        self->key(message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MOUSEWHEEL:
        if (self->wheel(wParam, lParam))
            return 0;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: self->mouse(message, wParam, lParam); return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(self->m_host.cursor());
            return TRUE;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace trelvo::win
