#pragma once
#include "trelvo/platform/host/HeadlessHost.h"

#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace trelvo::web {

/// The number a script runtime gives a failed call's result code: the
/// control's own error number, or the one an automation failure stands for
/// (438 no such member, 449 an argument missing, 450 too many, 13, 6).
int classicNumber(std::int32_t code);

/// The web platform's host services, for one <trelvo-chart> element: the
/// core's headless host (its windows, its input at window pixels, its
/// capture), with the page's own timers, the element's CSS cursor, the
/// page's pixel density, the in-memory file system of the module and the
/// browser's print. `page` is the element's side of the bridge (JavaScript):
/// setTimer(id, ms), clearTimer(id), setCursor(pointer), notify(name),
/// print(pages), failed(where, message, number).
class WebHost : public HeadlessHost {
public:
    /// twipsPerPixel: of the page's device pixels, from its pixel density.
    WebHost(emscripten::val page, double twipsPerPixel);
    ~WebHost() override;

    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    void setMousePointer(std::int16_t pointer) override;
    /// Runs the ticks of the timers that are due, as a message loop would.
    void yield() override;
    void notifyChanged(std::string_view name) override;
    Printer& defaultPrinter() override;

    /// The page's timeout for a timer has run out.
    void timerDue(int id);

private:
    class PageTimer;
    class PagePrinter;
    friend class PageTimer;

    void schedule(PageTimer& timer);
    void tick(PageTimer& timer);

    emscripten::val m_page;
    std::vector<PageTimer*> m_timers;
    int m_nextTimer = 1;
    std::unique_ptr<PagePrinter> m_printer;
};

} // namespace trelvo::web
