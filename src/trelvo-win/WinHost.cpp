#include "trelvo-win/WinHost.h"

#include "trelvo-win/DibDevice.h"
#include "trelvo-win/GdiPrinter.h"
#include "trelvo-win/Module.h"
#include "trelvo-win/PictureFile.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/PixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace trelvo::win {

namespace {

constexpr const wchar_t* kClassName = L"TrelvoControl";
// Posted to the control's window once for a run of image changes.
constexpr UINT kViewChangedMessage = WM_APP + 1;

// An inch has 1440 twips, so 96 dpi gives 15 twips a pixel and 144 dpi gives 10. Without a usable
// resolution 96 is taken, which also keeps the division from meeting zero.
double twipsPerPixel(int capability)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, capability) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// At 15 twips a pixel, 5892 twips are 392.8 and round to 393. Negative sizes become 0, large ones
// stop at 1000000, and infinite or NaN results give 0, as casting those to int is undefined.
int toPixels(double twips, double perPixel)
{
    const double px = std::nearbyint(twips / perPixel);
    return std::isfinite(px) ? static_cast<int>(std::clamp(px, 0.0, 1e6)) : 0;
}

} // namespace

/// A timer on the control's window: WM_TIMER with the timer's own id.
class WinHost::WinTimer final : public Timer {
public:
    WinTimer(WinHost& host, UINT_PTR id, std::function<void()> onTick)
        : m_host(host), m_id(id), m_onTick(std::move(onTick))
    {
    }
    // Taking the id out of the map makes tick ignore a WM_TIMER that was queued before the timer
    // went.
    ~WinTimer() override
    {
        KillTimer(m_host.m_window, m_id);
        m_host.m_timers.erase(m_id);
    }

    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        arm();
    }
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override
    {
        m_interval = milliseconds;
        arm();
    }
    int interval() const override { return m_interval; }

    void fire()
    {
        // The tick may destroy the timer (and the control): hold the callback apart.
        std::function<void()> tick = m_onTick;
        // A WM_TIMER already queued can arrive after the timer is switched off; the flag drops it.
        if (m_enabled && tick)
            tick();
    }

private:
    // SetTimer with a running id replaces that timer, so a new interval or a repeated enable
    // starts the wait afresh.
    void arm()
    {
        // An interval of 0 keeps the timer from ticking, as a switched-off one.
        if (m_enabled && m_interval > 0)
            SetTimer(m_host.m_window, m_id, static_cast<UINT>(m_interval), nullptr);
        else
            KillTimer(m_host.m_window, m_id);
    }

    WinHost& m_host;
    UINT_PTR m_id;
    std::function<void()> m_onTick;
    bool m_enabled = false;
    int m_interval = 0;
};

WinHost::WinHost()
{
    Module::registerWindowClass(kClassName, &WinHost::windowProc, LoadCursorW(nullptr, IDC_ARROW));
    // Hidden until a container shows it; the surfaces' windows live inside it.
    m_window = CreateWindowExW(0, kClassName, L"Trelvoctl", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                               toPixels(m_width, twipsPerPixelX()), toPixels(m_height, twipsPerPixelY()), nullptr,
                               nullptr, Module::handle(), this);
    if (!m_window)
        throw Error(ErrorCategory::IoError, "The control's window cannot be made");
}

WinHost::~WinHost()
{
    m_printer.reset();
    // With the user data cleared, the messages DestroyWindow sends go to DefWindowProcW and not to
    // a host half taken down.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

SurfaceBackend WinHost::createSurface(SurfaceRole role)
{
    SurfaceBackend backend;
    // Moving the pointers into the backend leaves both objects in place, so m_chart and the device
    // given to the window keep their addresses.
    auto device = std::make_unique<DibDevice>();
    auto window = std::make_unique<ChartWindow>(*this, *device);
    if (role == SurfaceRole::Chart)
        m_chart = window.get();
    backend.window = std::move(window);
    backend.device = std::move(device);
    return backend;
}

std::unique_ptr<Timer> WinHost::createTimer(std::function<void()> onTick)
{
    // Ids count up from 1 and are not given out again, so a late message cannot tick a newer
    // timer.
    const UINT_PTR id = m_nextTimer++;
    auto timer = std::make_unique<WinTimer>(*this, id, std::move(onTick));
    m_timers[id] = timer.get();
    return timer;
}

void WinHost::tick(UINT_PTR id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        KillTimer(m_window, id);
        return;
    }
    WinTimer* timer = it->second;
    runMessage([timer] { timer->fire(); });
}

void WinHost::runMessage(const std::function<void()>& work)
{
    // The work may end the owner, and this host with it: call a copy.
    const std::function<void(const std::function<void()>&)> wrap = onMessage;
    try {
        if (wrap)
            wrap(work);
        else
            work();
    } catch (...) {
    }
}

template <typename F>
void WinHost::notice(F&& f)
{
    if (m_events)
        runMessage([&] {
            // The owner's wrapper runs first and may have withdrawn the events, hence the second
            // look.
            if (m_events)
                f(*m_events);
        });
}

double WinHost::twipsPerPixelX() const
{
    return twipsPerPixel(LOGPIXELSX);
}

double WinHost::twipsPerPixelY() const
{
    return twipsPerPixel(LOGPIXELSY);
}

void WinHost::setMousePointer(std::int16_t pointer)
{
    m_pointer = pointer;
    SetCursor(cursor());
}

HCURSOR WinHost::cursor() const
{
    // Windows has no closed hand: a pan drag moves the picture as the size pointer says.
    return LoadCursorW(nullptr, m_pointer == kPointerSize || m_pointer == kPointerPan ? IDC_SIZEALL : IDC_ARROW);
}

DoubleClickRule WinHost::doubleClickRule() const
{
    // The rectangle is centred on the first press.
    return {static_cast<int>(GetDoubleClickTime()),
            std::max(GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)) / 2};
}

std::int16_t WinHost::keyAsciiOf(char32_t character) const
{
    if (character < 0x80)
        return static_cast<std::int16_t>(character);
    if (character > 0xFFFF)
        return 0;
    const auto c = static_cast<wchar_t>(character);
    char byte = 0;
    BOOL lost = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, &c, 1, &byte, 1, nullptr, &lost) != 1 || lost)
        return 0;
    return static_cast<std::int16_t>(static_cast<unsigned char>(byte));
}

// Handles what is queued and returns once the queue is empty. Handlers run inside this call, so
// ticks and notices can change the control's state before the caller goes on.
void WinHost::yield()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The loop that owns the thread must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WinHost::notifyChanged(std::string_view name)
{
    if (onNotify)
        onNotify(name);
}

void WinHost::setControlSize(double width, double height)
{
    // The twips are stored first because SetWindowPos sends WM_SIZE before it returns, and sized
    // compares the new pixels with them.
    m_width = width;
    m_height = height;
    // WM_SIZE tells the control, when the pixels change.
    SetWindowPos(m_window, nullptr, 0, 0, toPixels(width, twipsPerPixelX()), toPixels(height, twipsPerPixelY()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// At 15 twips a pixel, a width of 5892 shows as 393 pixels and stays 5892, where converting back
// would make it 5895; 400 pixels from a container make it 6000.
void WinHost::sized(int width, int height)
{
    // Twips that give these pixels stay as they were set; other pixels (a
    // container's rectangle) make the size anew.
    if (toPixels(m_width, twipsPerPixelX()) != width)
        m_width = width * twipsPerPixelX();
    if (toPixels(m_height, twipsPerPixelY()) != height)
        m_height = height * twipsPerPixelY();
    notice([](WindowEvents& e) { e.windowResized(); });
}

void WinHost::attach(HWND parent)
{
    // A popup becomes a child before it moves into its parent.
    LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
    SetWindowLongPtrW(m_window, GWL_STYLE, style);
    SetParent(m_window, parent);
}

void WinHost::detach()
{
    ShowWindow(m_window, SW_HIDE);
    // The order of attach is turned round: out of the parent first, then back from child to popup.
    SetParent(m_window, nullptr);
    LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(WS_CHILD | WS_CLIPSIBLINGS)) | WS_POPUP;
    SetWindowLongPtrW(m_window, GWL_STYLE, style);
    // The last container's clipping must not follow the window to its next place.
    SetWindowRgn(m_window, nullptr, FALSE);
}

void WinHost::show(bool visible)
{
    ShowWindow(m_window, visible ? SW_SHOWNA : SW_HIDE);
}

void WinHost::place(const RECT& position, const RECT& clip)
{
    const int width = std::max<LONG>(position.right - position.left, 0);
    const int height = std::max<LONG>(position.bottom - position.top, 0);
    SetWindowPos(m_window, nullptr, position.left, position.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // For a position of (100,50)-(500,350) and a clip that cuts only at x = 300, the visible part
    // is (100,50)-(300,350), which becomes the region (0,0)-(200,300). A position wholly inside
    // the clip needs no region, and an old one is removed.
    RECT visible{};
    IntersectRect(&visible, &position, &clip);
    if (EqualRect(&visible, &position)) {
        SetWindowRgn(m_window, nullptr, TRUE);
        return;
    }
    // The region is in the window's own coordinates; the window owns it from here.
    OffsetRect(&visible, -position.left, -position.top);
    if (HRGN region = CreateRectRgnIndirect(&visible); region && !SetWindowRgn(m_window, region, TRUE))
        DeleteObject(region);
}

bool WinHost::ownsWindow(HWND hwnd) const
{
    return hwnd && (hwnd == m_window || IsChild(m_window, hwnd));
}

void WinHost::surfaceChanged()
{
    if (!m_events || m_viewChangePosted)
        return;
    // The flag holds back further posts until windowProc takes this message; if posting fails it
    // stays false and the next change tries again.
    m_viewChangePosted = PostMessageW(m_window, kViewChangedMessage, 0, 0) != FALSE;
}

void WinHost::chartFocusChanged(bool hasFocus)
{
    notice([hasFocus](WindowEvents& e) { e.chartFocusChanged(hasFocus); });
}

Printer& WinHost::defaultPrinter()
{
    if (GdiPrinter::defaultPrinterName().empty())
        throw Error(ErrorCategory::PrinterError, "Printer error: there is no default printer");
    if (!m_printer)
        m_printer = std::make_unique<GdiPrinter>();
    return *m_printer;
}

std::shared_ptr<const Picture> WinHost::loadPicture(const std::string& fileName)
{
    return readPictureFile(fileName);
}

void WinHost::savePicture(const Picture& picture, const std::string& fileName)
{
    writeBitmapFile(picture, fileName);
}

// The casts here and in windowRect hold because createSurface makes each surface window as a
// ChartWindow; a window of another type must not be passed.
Picture WinHost::grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width, int height)
{
    // The window shows the device's pixels as they are, so they are what a grab of its screen area gives.
    auto& chart = static_cast<ChartWindow&>(window);
    return copyWindowArea(chart.device().windowPixels(), chart.width(), chart.height(), chart.device().border(),
                          clientArea, left, top, width, height);
}

void WinHost::windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom)
{
    RECT r{};
    GetWindowRect(static_cast<ChartWindow&>(window).handle(), &r);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

Rgb WinHost::systemColor(int index) const
{
    return toRgb(static_cast<Color32>(GetSysColor(index)));
}

LRESULT CALLBACK WinHost::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The constructor passed the host as the creation parameter; from here on messages find it
        // in the user data. Earlier ones, such as WM_GETMINMAXINFO, get the default handling.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WinHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_TIMER: self->tick(wParam); return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            self->notice([](WindowEvents& e) { e.windowShown(); });
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            self->sized(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        // The chart covers the window, so what is left to paint here is
        // nothing; the message itself is the repaint asked for.
        PAINTSTRUCT ps;
        // BeginPaint validates the window; without it Windows would go on sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        self->notice([](WindowEvents& e) { e.windowPainted(); });
        return 0;
    }
    case WM_SETFOCUS: self->notice([](WindowEvents& e) { e.windowFocused(); }); return 0;
    case kViewChangedMessage:
        // Cleared before the notice, so that a change made during viewChanged posts a message of
        // its own.
        self->m_viewChangePosted = false;
        self->notice([](WindowEvents& e) { e.viewChanged(); });
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace trelvo::win
