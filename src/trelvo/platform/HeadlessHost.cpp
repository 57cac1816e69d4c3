/*
 * A host without a screen, whose windows are only stored geometry and whose clock moves only when
 * told to. Windows and timers belong to the caller; the host keeps plain pointers to them, and
 * their destructors take those out again through forget(). Timers fire inside advance(), in order
 * of due time, on the calling thread. Printed pages, pointer changes and notifications are
 * collected in lists for the caller to look at, while pictures are loaded from and saved to real
 * files.
 */
#include "trelvo/platform/HeadlessHost.h"

#include "trelvo/platform/AtomicFile.h"
#include "trelvo/platform/Bitmap.h"
#include "trelvo/platform/Error.h"
#include "trelvo/platform/InputFile.h"
#include "trelvo/platform/PixelBuffer.h"
#include "trelvo/platform/RecordingDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace trelvo {

class HeadlessHost::Window : public SurfaceWindow {
public:
    Window(HeadlessHost& host, std::int32_t handle) : m_host(host), m_handle(handle) {}
    ~Window() override { m_host.forget(this); }

    void bind(Surface& surface) override { m_surface = &surface; }
    void setGeometry(int left, int top, int width, int height) override
    {
        m_left = left;
        m_top = top;
        m_width = width;
        m_height = height;
    }
    void setBorder(bool singleLine) override { m_border = singleLine; }
    void setVisible(bool visible) override { m_visible = visible; }
    void setFocus() override { m_host.giveFocus(this); }
    std::int32_t windowHandle() const override { return m_handle; }
    // Handles are given out 0x10 apart, so the number after a window's own never matches another
    // window.
    std::int32_t deviceContextHandle() const override { return m_handle + 1; }
    void imageChanged() override {}

    HeadlessHost& m_host;
    Surface* m_surface = nullptr;
    std::int32_t m_handle;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_border = false;
    bool m_visible = true;
};

// Has no clock of its own: it stores the moment it is next due, in the host's time, and advance()
// compares that with its target.
class HeadlessHost::ManualTimer : public Timer {
public:
    ManualTimer(HeadlessHost& host, std::function<void()> onTick) : m_host(host), m_onTick(std::move(onTick)) {}
    ~ManualTimer() override { m_host.forget(this); }

    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        // Enabling a timer that already runs restarts its wait. An interval of 0 or less counts as
        // 1 millisecond. Disabling leaves the old due time, which is ignored until the timer is
        // enabled again.
        if (enabled)
            m_due = m_host.m_now + std::max(1, m_interval);
    }
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override
    {
        m_interval = milliseconds;
        // A new interval counts from now, not from the last tick: with 60 of 100 ms gone, setting
        // 50 makes the timer due in 50 ms.
        if (m_enabled)
            m_due = m_host.m_now + std::max(1, m_interval);
    }
    int interval() const override { return m_interval; }

    HeadlessHost& m_host;
    std::function<void()> m_onTick;
    bool m_enabled = false;
    int m_interval = 0;
    long long m_due = 0;
};

class HeadlessHost::HeadlessPrinter : public Printer {
public:
    explicit HeadlessPrinter(HeadlessHost& host) : m_host(host) {}
    void paintPicture(const Picture& picture, double x, double y) override { m_page.push_back({picture, x, y}); }
    void endDoc() override
    {
        m_host.printedDocuments.push_back(std::move(m_page));
        // A moved-from vector has no specified content, so it is emptied before the next document.
        // Ending a document with nothing painted records an empty one.
        m_page.clear();
    }

    HeadlessHost& m_host;
    std::vector<PrintedPage> m_page;
};

HeadlessHost::HeadlessHost(DeviceFactory deviceFactory)
    : m_deviceFactory(std::move(deviceFactory)), m_printer(std::make_unique<HeadlessPrinter>(*this))
{
}

HeadlessHost::~HeadlessHost()
{
    // Objects that outlive the host must not call back into it.
    for (ManualTimer* t : m_timers)
        t->m_onTick = nullptr;
}

SurfaceBackend HeadlessHost::createSurface(SurfaceRole role)
{
    SurfaceBackend backend;
    // Without a factory, or with an empty one, the surface gets a recording device.
    backend.device = m_deviceFactory ? m_deviceFactory(role) : std::make_unique<RecordingDevice>();
    auto window = std::make_unique<Window>(*this, m_nextHandle);
    m_nextHandle += 0x10;
    // The pointer is noted before ownership passes to the caller; the window's destructor removes
    // it.
    m_windows.push_back(window.get());
    backend.window = std::move(window);
    return backend;
}

std::unique_ptr<Timer> HeadlessHost::createTimer(std::function<void()> onTick)
{
    auto timer = std::make_unique<ManualTimer>(*this, std::move(onTick));
    m_timers.push_back(timer.get());
    return timer;
}

void HeadlessHost::forget(ManualTimer* timer)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end());
}

void HeadlessHost::forget(Window* window)
{
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    // Without this, the next change of focus would call into a destroyed window.
    if (m_focus == window)
        m_focus = nullptr;
}

void HeadlessHost::giveFocus(Window* window)
{
    // Setting the focus to the window that has it raises no events.
    if (m_focus == window)
        return;
    Window* old = m_focus;
    // Changed before the events go out, so handlers already see the new focus window. The old
    // window hears of its loss first.
    m_focus = window;
    if (old && old->m_surface && old->m_surface->events())
        old->m_surface->events()->LostFocus();
    if (window && window->m_surface && window->m_surface->events())
        window->m_surface->events()->GotFocus();
}

// Fires what falls due up to the target, earliest first. With a 10 ms timer enabled at time 0,
// advance(25) ticks at 10 and 20, leaves the timer due at 30 and ends at 25. A negative step
// counts as 0.
void HeadlessHost::advance(int milliseconds)
{
    const long long target = m_now + std::max(0, milliseconds);
    for (;;) {
        ManualTimer* next = nullptr;
        // The list is searched afresh after every tick, because a tick may add, remove or reset
        // timers. On equal due times the timer created first wins, as the comparison is strict.
        for (ManualTimer* t : m_timers)
            if (t->m_enabled && t->m_due <= target && (!next || t->m_due < next->m_due))
                next = t;
        if (!next)
            break;
        m_now = std::max(m_now, next->m_due);
        // Set before the tick runs, so that changes the tick makes to the timer are kept. The
        // minimum of 1 makes the loop end, as a step of 0 would stay due for ever.
        next->m_due = m_now + std::max(1, next->m_interval);
        // The tick may destroy the timer (and its owner): copy the callback first.
        auto tick = next->m_onTick;
        if (tick)
            tick();
    }
    m_now = target;
}

int HeadlessHost::enabledTimers() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](ManualTimer* t) { return t->m_enabled; }));
}

void HeadlessHost::setTwipsPerPixel(double x, double y)
{
    m_twipsPerPixelX = x;
    m_twipsPerPixelY = y;
}

void HeadlessHost::setControlSize(double width, double height)
{
    m_controlWidth = width;
    m_controlHeight = height;
}

void HeadlessHost::setMousePointer(std::int16_t pointer)
{
    m_pointer = pointer;
    pointerChanges.push_back(pointer);
}

void HeadlessHost::yield()
{
    ++m_yields;
    // Timer ticks run inside the yield, before the onYield callback.
    advance(m_yieldAdvance);
    if (onYield)
        onYield();
}

void HeadlessHost::notifyChanged(std::string_view name)
{
    notifications.emplace_back(name);
}

Printer& HeadlessHost::defaultPrinter()
{
    if (!m_printerAvailable)
        throw Error(ErrorCategory::PrinterError, "Printer error: there is no default printer");
    return *m_printer;
}

std::shared_ptr<const Picture> HeadlessHost::loadPicture(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    // Only a regular file, and never more than the decoder takes, whatever its size says.
    InputFile file(fileName, ErrorCategory::InvalidPicture, "LoadPicture");
    return std::make_shared<Picture>(decodeBmp(file.readAll(kMaxBitmapFileBytes)));
}

void HeadlessHost::savePicture(const Picture& picture, const std::string& fileName)
{
    std::vector<std::uint8_t> bytes = encodeBmp(picture);
    writeFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        "SavePicture");
}

Picture HeadlessHost::grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                                     int height)
{
    // The cast is unchecked: the window must be one this host created. A window with no surface
    // bound is grabbed from an empty picture.
    auto& w = static_cast<Window&>(window);
    Picture shown = w.m_surface ? w.m_surface->device().snapshot() : Picture{};
    return copyWindowArea(viewOf(shown), w.m_width, w.m_height, w.m_border ? 1 : 0, clientArea, left, top, width,
                          height);
}

void HeadlessHost::windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom)
{
    auto& w = static_cast<Window&>(window);
    left = w.m_left;
    // Right and bottom lie just past the window: left 10 and width 100 give right 110.
    top = w.m_top;
    right = w.m_left + w.m_width;
    bottom = w.m_top + w.m_height;
}

} // namespace trelvo

namespace trelvo {

SurfaceWindow* HeadlessHost::focusWindow() const
{
    return m_focus;
}

} // namespace trelvo
