/*
 * Meets the control's needs for timers, printing, cursor and change notices by calling functions
 * of the page object. A timer keeps its own due time and asks the page for a timeout through
 * schedule, which cancels the pending one first. The page answers through timerDue, which runs the
 * tick, and yield runs due ticks while a long call holds up the page's loop. Errors with no caller
 * to take them go to the page with a classic number.
 */
#include "trelvo-web/WebHost.h"

#include "trelvo/automation/Dispatch.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace trelvo::web {

using emscripten::val;

class WebHost::PageTimer : public Timer {
public:
    PageTimer(WebHost& host, int id, std::function<void()> onTick) : m_host(host), m_id(id), m_onTick(std::move(onTick))
    {
    }
    ~PageTimer() override
    {
        // Cancels the page's timeout and then leaves the host's list, so neither timerDue nor
        // yield can find a destroyed timer.
        if (m_scheduled)
            m_host.m_page.call<void>("clearTimer", m_id);
        m_host.m_timers.erase(std::remove(m_host.m_timers.begin(), m_host.m_timers.end(), this), m_host.m_timers.end());
    }

    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        restart();
    }
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override
    {
        m_interval = milliseconds;
        restart();
    }
    int interval() const override { return m_interval; }

    // Switching on or a new interval starts the count again, as a window timer does.
    void restart()
    {
        // Enabled at 1000 ms with an interval of 500, the timer is due at 1500; setting the
        // interval again at 1200 moves that to 1700. For a disabled timer schedule just cancels.
        m_due = emscripten_get_now() + m_interval;
        m_host.schedule(*this);
    }

    WebHost& m_host;
    const int m_id;
    std::function<void()> m_onTick;
    bool m_enabled = false;
    int m_interval = 0;
    double m_due = 0;
    bool m_scheduled = false;
};

class WebHost::PagePrinter : public Printer {
public:
    explicit PagePrinter(WebHost& host) : m_host(host) {}

    void paintPicture(const Picture& picture, double x, double y) override { m_pictures.push_back({picture, x, y}); }

    // The page's print takes the pictures as RGBA bytes with their places in twips.
    void endDoc() override
    {
        val pages = val::array();
        for (const Placed& p : m_pictures) {
            std::vector<std::uint8_t> rgba(p.picture.pixels.size() * 4);
            for (std::size_t i = 0; i < p.picture.pixels.size(); ++i) {
                const std::uint32_t v = p.picture.pixels[i];
                rgba[4 * i] = static_cast<std::uint8_t>(v >> 16);
                rgba[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
                rgba[4 * i + 2] = static_cast<std::uint8_t>(v);
                rgba[4 * i + 3] = 255;
            }
            val page = val::object();
            page.set("width", p.picture.width);
            page.set("height", p.picture.height);
            page.set("x", p.x);
            page.set("y", p.y);
            // The view merely looks at rgba, which goes at the end of this round; making the
            // Uint8ClampedArray from it copies the bytes for the page to keep.
            page.set("rgba", val::global("Uint8ClampedArray").new_(val(emscripten::typed_memory_view(rgba.size(), rgba.data()))));
            pages.call<void>("push", page);
        }
        m_pictures.clear();
        m_host.m_page.call<void>("print", pages);
    }

private:
    struct Placed {
        Picture picture;
        double x, y;
    };
    WebHost& m_host;
    std::vector<Placed> m_pictures;
};

int classicNumber(std::int32_t code)
{
    const auto u = static_cast<std::uint32_t>(code);
    // Codes of this form carry the number in their low half: 0x800A000D gives 13.
    if ((u & 0xFFFF0000u) == 0x800A0000u)
        return static_cast<int>(u & 0xFFFFu);
    switch (code) {
    case result_code::kMemberNotFound:
    case result_code::kUnknownName: return 438;
    case result_code::kTypeMismatch: return 13;
    case result_code::kOverflow: return 6;
    case result_code::kBadParamCount: return 450;
    case result_code::kParamNotOptional: return 449;
    default: return 51; // internal error
    }
}

namespace {

std::unique_ptr<PixelDevice> rasterDevice(SurfaceRole)
{
    // The same kind of device whatever the role; WebChart's cast to RasterDevice rests on it.
    return std::make_unique<RasterDevice>();
}

} // namespace

WebHost::WebHost(val page, double twipsPerPixel)
    : HeadlessHost(rasterDevice), m_page(std::move(page)), m_printer(std::make_unique<PagePrinter>(*this))
{
    setTwipsPerPixel(twipsPerPixel, twipsPerPixel);
    // What no caller can receive (an input handler's or a tick's error) goes
    // to the element, which raises it as an error event; nothing is kept here.
    onError = [this](const ErrorReport& report) {
        // Copied first, since the report may be an element of the errors cleared next.
        const ErrorReport r = report;
        errors.clear();
        const int number = r.category >= 0 ? classicNumber(errorCode(static_cast<ErrorCategory>(r.category))) : 51;
        m_page.call<void>("failed", r.where, r.message, number);
    };
}

WebHost::~WebHost()
{
    for (PageTimer* t : m_timers)
        t->m_onTick = nullptr;
}

std::unique_ptr<Timer> WebHost::createTimer(std::function<void()> onTick)
{
    // The counter gives each timer a new id, so a timeout arriving late for a destroyed timer
    // matches nothing.
    auto timer = std::make_unique<PageTimer>(*this, m_nextTimer++, std::move(onTick));
    m_timers.push_back(timer.get());
    return timer;
}

void WebHost::schedule(PageTimer& timer)
{
    if (timer.m_scheduled) {
        m_page.call<void>("clearTimer", timer.m_id);
        timer.m_scheduled = false;
    }
    // An interval of 0 never ticks.
    if (!timer.m_enabled || timer.m_interval <= 0)
        return;
    // Due at 1500 and now 1200 gives 300 ms; an overdue timer waits 0, not a negative time.
    const double wait = std::max(0.0, timer.m_due - emscripten_get_now());
    m_page.call<void>("setTimer", timer.m_id, wait);
    timer.m_scheduled = true;
}

void WebHost::tick(PageTimer& timer)
{
    // The next tick is set before the callback runs, so a callback that disables the timer or
    // changes its interval has the last word. A late tick counts from now, and missed ones are not
    // made up.
    timer.m_due = emscripten_get_now() + timer.m_interval;
    schedule(timer);
    // The tick may destroy the timer (and its owner): copy the callback first.
    auto onTick = timer.m_onTick;
    if (!onTick)
        return;
    try {
        onTick();
    } catch (...) {
        reportError(std::current_exception(), "timer tick");
    }
}

void WebHost::timerDue(int id)
{
    for (PageTimer* t : m_timers)
        if (t->m_id == id) {
            t->m_scheduled = false;
            if (t->m_enabled && t->m_interval > 0)
                tick(*t);
            // Leaving at once matters: the tick may have changed m_timers, which would break the
            // loop's iterators.
            return;
        }
}

void WebHost::yield()
{
    // The page's loop cannot run inside a call: the ticks that are due run here.
    const double now = emscripten_get_now();
    // Ids, not pointers: one tick may destroy another due timer, and the fresh search below then
    // finds none. A timer ticks at most once in this pass, however many intervals have gone by.
    std::vector<int> due;
    for (PageTimer* t : m_timers)
        if (t->m_enabled && t->m_interval > 0 && t->m_due <= now)
            due.push_back(t->m_id);
    for (int id : due)
        for (PageTimer* t : m_timers)
            if (t->m_id == id) {
                tick(*t);
                break;
            }
}

void WebHost::setMousePointer(std::int16_t pointer)
{
    m_page.call<void>("setCursor", pointer);
}

void WebHost::notifyChanged(std::string_view name)
{
    m_page.call<void>("notify", std::string(name));
}

Printer& WebHost::defaultPrinter()
{
    return *m_printer;
}

} // namespace trelvo::web
