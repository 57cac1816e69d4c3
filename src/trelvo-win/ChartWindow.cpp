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

std::int16_t shiftState()
{
    return static_cast<std::int16_t>((GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0)
                                     | (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

// A mouse message carries Shift and Ctrl; Alt is the keyboard's.
std::int16_t mouseShiftState(WPARAM keys)
{
    return static_cast<std::int16_t>(((keys & MK_SHIFT) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0)
                                     | (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

// The Button bits: 1 left, 2 right, 4 middle.
std::int16_t heldButtons(WPARAM keys)
{
    return static_cast<std::int16_t>(((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_RBUTTON) ? 2 : 0)
                                     | ((keys & MK_MBUTTON) ? 4 : 0));
}

std::int16_t buttonOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 2;
    default: return 4;
    }
}

// A key's character as the ANSI code page has it; 0 for one it cannot show.
std::int16_t ansiCode(wchar_t c)
{
    if (c < 0x80)
        return static_cast<std::int16_t>(c);
    char byte = 0;
    BOOL lost = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, &c, 1, &byte, 1, nullptr, &lost) != 1 || lost)
        return 0;
    return static_cast<std::int16_t>(static_cast<unsigned char>(byte));
}

// Handles are 32-bit values on every Windows, also in a 64-bit process.
std::int32_t handleValue(const void* handle)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle));
}

} // namespace

ChartWindow::ChartWindow(Owner& host, DibDevice& device) : m_host(host), m_device(device)
{
    // No class cursor: the pointer is the host's to set.
    Module::registerWindowClass(kClassName, &ChartWindow::windowProc, nullptr, CS_DBLCLKS);
    m_hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 0, 0, 0, 0, host.window(),
                             nullptr, Module::handle(), this);
    if (!m_hwnd)
        throw Error(ErrorCategory::IoError, "The chart's window cannot be made");
}

ChartWindow::~ChartWindow()
{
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
        if (m_surface && m_surface->events())
            f(*m_surface->events());
    });
}

LRESULT ChartWindow::key(UINT message, WPARAM wParam)
{
    std::int16_t shift = shiftState();
    if (message == WM_CHAR) {
        std::int16_t ascii = ansiCode(static_cast<wchar_t>(wParam));
        if (ascii == 0)
            return 0;
        deliver([&](SurfaceEvents& e) { e.KeyPress(ascii); });
        return static_cast<LRESULT>(static_cast<std::uint16_t>(ascii));
    }
    std::int16_t code = static_cast<std::int16_t>(wParam & 0xFF);
    if (message == WM_KEYDOWN)
        deliver([&](SurfaceEvents& e) { e.KeyDown(code, shift); });
    else
        deliver([&](SurfaceEvents& e) { e.KeyUp(code, shift); });
    return 0;
}

void ChartWindow::toCanvas(LPARAM lParam, float& x, float& y) const
{
    const int b = m_border ? 1 : 0;
    const double px = GET_X_LPARAM(lParam) - b;
    const double py = GET_Y_LPARAM(lParam) - b;
    x = static_cast<float>(m_surface ? m_surface->canvasX(px + 0.5) : px);
    y = static_cast<float>(m_surface ? m_surface->canvasY(py + 0.5) : py);
}

void ChartWindow::mouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    float x = 0, y = 0;
    toCanvas(lParam, x, y);
    std::int16_t shift = mouseShiftState(wParam);
    if (message == WM_MOUSEMOVE) {
        std::int16_t buttons = heldButtons(wParam);
        deliver([&](SurfaceEvents& e) { e.MouseMove(buttons, shift, x, y); });
        return;
    }
    std::int16_t button = buttonOf(message);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetCapture(m_hwnd);
        m_clickArmed = true;
        deliver([&](SurfaceEvents& e) { e.MouseDown(button, shift, x, y); });
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // The second press of a double click is the double click alone; its release raises MouseUp.
        SetCapture(m_hwnd);
        m_clickArmed = false;
        deliver([](SurfaceEvents& e) { e.DblClick(); });
        return;
    default: {
        // The window may go with the handlers: settle its own state first.
        bool click = false;
        if ((wParam & kAnyButton) == 0) {
            RECT r{};
            GetClientRect(m_hwnd, &r);
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            click = m_clickArmed && PtInRect(&r, at);
            m_clickArmed = false;
            ReleaseCapture();
        }
        deliver([&](SurfaceEvents& e) {
            e.MouseUp(button, shift, x, y);
            if (click)
                e.Click();
        });
    }
    }
}

void ChartWindow::focus(bool gained)
{
    m_host.runMessage([&] {
        if (m_surface && m_surface->events()) {
            if (gained)
                m_surface->events()->GotFocus();
            else
                m_surface->events()->LostFocus();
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
    case WM_CHAR: return self->key(message, wParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt combinations reach the chart too; the system still gets its keys (menus, closing).
        self->key(message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP, wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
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
