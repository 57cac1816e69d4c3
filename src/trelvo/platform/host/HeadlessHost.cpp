/*
 * Plays a window system in memory: surfaces get a pixel device and a window record, timers run on
 * a millisecond counter, and printed pages, notices, pointer changes and errors go into lists. The
 * host keeps raw pointers to its windows and timers, and their destructors take them out again
 * through forget(). Time moves in advance(), which yield() also calls, and ticks run there. The
 * input methods find the window bound to a surface and call its WindowInput directly, so the
 * handlers have run by the time they return.
 */
#include "trelvo/platform/host/HeadlessHost.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/PixelBuffer.h"
#include "trelvo/platform/raster/RecordingDevice.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace trelvo {

// Records what the surface sets and draws nothing itself. m_surface stays null until bind(), so
// code that goes from a window to its surface checks it first.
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
    std::int32_t deviceContextHandle() const override { return m_handle + 1; }
    void imageChanged() override {}

    HeadlessHost& m_host;
    Surface* m_surface = nullptr;
    std::int32_t m_handle;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_border = false;
    bool m_visible = true;
};

class HeadlessHost::ManualTimer : public Timer {
public:
    ManualTimer(HeadlessHost& host, std::function<void()> onTick) : m_host(host), m_onTick(std::move(onTick)) {}
    ~ManualTimer() override { m_host.forget(this); }

    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        // Switching on a timer that is already on starts its interval afresh.
        if (enabled)
            m_due = m_host.m_now + m_interval;
    }
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override
    {
        m_interval = milliseconds;
        // A new interval counts from now, not from the last tick: at time 100, an interval of 50
        // makes the timer due at 150, even if it was due at 110 before.
        if (m_enabled)
            m_due = m_host.m_now + m_interval;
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
        // A moved-from vector has no guaranteed contents, so it is cleared before the next
        // document starts.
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
    backend.device = m_deviceFactory ? m_deviceFactory(role) : std::make_unique<RecordingDevice>();
    auto window = std::make_unique<Window>(*this, m_nextHandle);
    // The step leaves room for the device context handle, which is the window handle plus 1: the
    // first window has 0x10010 and 0x10011, the second starts at 0x10020.
    m_nextHandle += 0x10;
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
    // The focus is dropped without a focusLost notice, as the window is already being destroyed.
    if (m_focus == window)
        m_focus = nullptr;
}

void HeadlessHost::giveFocus(Window* window)
{
    if (m_focus == window)
        return;
    Window* old = m_focus;
    // The new holder is stored before either notice goes out, so a handler that asks for the focus
    // window sees the new state. The loser hears first, then the gainer.
    m_focus = window;
    if (old && old->m_surface && old->m_surface->input())
        old->m_surface->input()->focusLost();
    if (window && window->m_surface && window->m_surface->input())
        window->m_surface->input()->focusGained();
}

// Runs the due ticks one at a time, setting the clock to each due time on the way. With timers of
// 10 and 25 ms started at 0, advance(30) ticks at 10, 20, 25 and 30. A negative argument counts as
// 0, which still runs timers due now.
void HeadlessHost::advance(int milliseconds)
{
    const long long target = m_now + std::max(0, milliseconds);
    for (;;) {
        ManualTimer* next = nullptr;
        // The search starts over after each tick, because a callback may create, destroy or reset
        // timers. On equal due times the timer created first wins. Intervals of 0 are left out:
        // such a timer would stay due and the loop would not end.
        for (ManualTimer* t : m_timers)
            if (t->m_enabled && t->m_interval > 0 && t->m_due <= target && (!next || t->m_due < next->m_due))
                next = t;
        if (!next)
            break;
        m_now = std::max(m_now, next->m_due);
        // The next due time is set before the callback runs, so a callback that yields, and so
        // re-enters advance(), does not meet this same tick again. A callback that restarts or
        // changes its timer overrides this value.
        next->m_due = m_now + next->m_interval;
        // The tick may destroy the timer (and its owner): copy the callback first.
        auto tick = next->m_onTick;
        if (tick) {
            // A tick comes from the message loop: no caller is there to take its error.
            try {
                tick();
            } catch (...) {
                // The loop goes on after a failed tick, so the other due timers still get theirs.
                reportError(std::current_exception(), "timer tick");
            }
        }
    }
    m_now = target;
}

int HeadlessHost::enabledTimers() const
{
    // Counts timers with an interval of 0 too, though they do not tick while it stays 0.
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
    return readBitmapFile(fileName);
}

void HeadlessHost::savePicture(const Picture& picture, const std::string& fileName)
{
    writeBitmapFile(picture, fileName);
}

Picture HeadlessHost::grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                                     int height)
{
    // The cast is unchecked: the window must be one that a HeadlessHost made.
    auto& w = static_cast<Window&>(window);
    // A window without a surface counts as an empty picture.
    Picture shown = w.m_surface ? w.m_surface->device().snapshot() : Picture{};
    return copyWindowArea(viewOf(shown), w.m_width, w.m_height, w.m_border ? 1 : 0, clientArea, left, top, width,
                          height);
}

void HeadlessHost::windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom)
{
    auto& w = static_cast<Window&>(window);
    // Right and bottom lie one past the last pixel: left 10 and width 100 give right 110.
    left = w.m_left;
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

void HeadlessHost::moveFocus(Surface* surface)
{
    // A surface of another host throws in windowOf() before the focus changes.
    giveFocus(surface ? &windowOf(*surface) : nullptr);
}

} // namespace trelvo

namespace trelvo {

HeadlessHost::Window& HeadlessHost::windowOf(Surface& surface)
{
    // The match is by the address given to bind(), so a surface that was not bound to a window
    // here is not found.
    for (Window* w : m_windows)
        if (w->m_surface == &surface)
            return *w;
    throw Error(ErrorCategory::InvalidArgument, "HeadlessHost: the surface is not one of this host's");
}

WindowInput* HeadlessHost::inputOf(Surface& surface)
{
    // The result may be null, so callers test it before they pass on an event.
    return windowOf(surface).m_surface->input();
}

// `button` is the one that changed, while `buttons` is the whole held set, so press() and
// release() update m_buttons before they call this. Pressing right (2) with left (1) held gives
// button 2 and buttons 3.
PointerEvent HeadlessHost::pointerAt(int x, int y, std::int16_t button, std::int16_t shift) const
{
    PointerEvent e;
    e.x = x;
    e.y = y;
    e.button = button;
    e.buttons = m_buttons;
    e.modifiers = static_cast<std::uint16_t>(shift);
    e.time = m_now;
    return e;
}

HeadlessHost::WindowPixel HeadlessHost::windowPixel(const Surface& surface, double x, double y)
{
    return {surface.windowPixelX(x), surface.windowPixelY(y)};
}

HeadlessHost::CanvasPoint HeadlessHost::canvasPoint(const Surface& surface, int x, int y)
{
    return {surface.inputX(x), surface.inputY(y)};
}

Rgb HeadlessHost::shownColor(Surface& surface, int x, int y)
{
    // Reads a one-pixel area of the whole window, border included; the mask keeps the 24 colour
    // bits.
    return grabDeviceArea(windowOf(surface), false, x, y, 1, 1).pixels[0] & 0xFFFFFFu;
}

void HeadlessHost::press(Surface& surface, int x, int y, std::int16_t button, std::int16_t shift)
{
    m_buttons = static_cast<std::int16_t>(m_buttons | button);
    if (WindowInput* input = inputOf(surface))
        input->pointerPressed(pointerAt(x, y, button, shift));
}

void HeadlessHost::move(Surface& surface, int x, int y, std::int16_t shift)
{
    if (WindowInput* input = inputOf(surface))
        input->pointerMoved(pointerAt(x, y, 0, shift));
}

void HeadlessHost::release(Surface& surface, int x, int y, std::int16_t button, std::int16_t shift)
{
    WindowInput* input = inputOf(surface);
    // The button leaves the held set before the event is built: with left and right held,
    // releasing left reports button 1 and buttons 2.
    m_buttons = static_cast<std::int16_t>(m_buttons & ~button);
    if (input)
        input->pointerReleased(pointerAt(x, y, button, shift));
}

void HeadlessHost::click(Surface& surface, int x, int y, std::int16_t button, std::int16_t shift)
{
    press(surface, x, y, button, shift);
    release(surface, x, y, button, shift);
}

void HeadlessHost::doubleClick(Surface& surface, int x, int y, std::int16_t button, std::int16_t shift)
{
    // The clock does not move between the clicks by itself, so the input sees both presses at one
    // time and place.
    click(surface, x, y, button, shift);
    click(surface, x, y, button, shift);
}

bool HeadlessHost::wheel(Surface& surface, int x, int y, int delta, std::int16_t shift)
{
    WindowInput* input = inputOf(surface);
    return input && input->wheelTurned({static_cast<double>(x), static_cast<double>(y), delta,
                                        static_cast<std::uint16_t>(shift), m_now});
}

bool HeadlessHost::keyDown(Surface& surface, std::int16_t keyCode, std::int16_t shift)
{
    WindowInput* input = inputOf(surface);
    return input && input->keyPressed({keyCode, static_cast<std::uint16_t>(shift), false});
}

std::int16_t HeadlessHost::keyPress(Surface& surface, std::int16_t keyAscii, std::int16_t shift)
{
    WindowInput* input = inputOf(surface);
    if (!input)
        return 0;
    // Going through the unsigned 16-bit type stops sign extension: -1 becomes 0xFFFF, not
    // 0xFFFFFFFF.
    const auto character = static_cast<char32_t>(static_cast<std::uint16_t>(keyAscii));
    return input->textTyped(character, static_cast<std::uint16_t>(shift)).keyAscii;
}

bool HeadlessHost::keyUp(Surface& surface, std::int16_t keyCode, std::int16_t shift)
{
    WindowInput* input = inputOf(surface);
    return input && input->keyReleased({keyCode, static_cast<std::uint16_t>(shift), false});
}

void HeadlessHost::typeKey(Surface& surface, std::int16_t keyCode, std::int16_t shift, std::int16_t keyAscii)
{
    // Shift, Ctrl and Alt (virtual keys 16, 17, 18) go down first, each with
    // the state it makes, and come up last in the reverse order.
    constexpr std::int16_t kModifierKeys[3] = {16, 17, 18};
    // `held` is the modifier state so far. For shift 5 (Shift and Alt), key 16 goes down with
    // state 1 and key 18 with 5; after the key itself, 18 comes up with 1 and 16 with 0.
    std::int16_t held = 0;
    for (int i = 0; i < 3; ++i)
        if (shift & (1 << i)) {
            held = static_cast<std::int16_t>(held | (1 << i));
            keyDown(surface, kModifierKeys[i], held);
        }
    keyDown(surface, keyCode, shift);
    // The character is sent whether or not the chart took the key press.
    if (keyAscii != 0)
        keyPress(surface, keyAscii, shift);
    keyUp(surface, keyCode, shift);
    for (int i = 2; i >= 0; --i)
        if (shift & (1 << i)) {
            held = static_cast<std::int16_t>(held & ~(1 << i));
            keyUp(surface, kModifierKeys[i], held);
        }
}

void HeadlessHost::reportError(std::exception_ptr error, const char* where)
{
    // The report is stored first, so onError finds it in `errors`. The reference it gets points
    // into that vector and does not outlast a reallocation.
    errors.push_back(reportOf(error, where));
    if (onError)
        onError(errors.back());
}

} // namespace trelvo
