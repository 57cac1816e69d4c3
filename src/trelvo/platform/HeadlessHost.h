#pragma once
#include "trelvo/platform/Host.h"
#include "trelvo/platform/Surface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trelvo {

/// A host with no window system: surfaces over a pixel device of the
/// caller's choice (a recording device by default), timers on a manual clock
/// that tick only when the host advances it (or during a yield), recorded
/// notifications and pointer changes, and a printer that keeps its pages.
/// Tests and batch rendering use it.
class HeadlessHost : public Host {
public:
    using DeviceFactory = std::function<std::unique_ptr<PixelDevice>(SurfaceRole)>;
    explicit HeadlessHost(DeviceFactory deviceFactory = {});
    ~HeadlessHost() override;

    // Host
    SurfaceBackend createSurface(SurfaceRole role) override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    double twipsPerPixelX() const override { return m_twipsPerPixelX; }
    double twipsPerPixelY() const override { return m_twipsPerPixelY; }
    void setMousePointer(std::int16_t pointer) override;
    void yield() override;
    void notifyChanged(std::string_view name) override;
    double controlWidth() const override { return m_controlWidth; }
    double controlHeight() const override { return m_controlHeight; }
    Printer& defaultPrinter() override;
    std::shared_ptr<const Picture> loadPicture(const std::string& fileName) override;
    void savePicture(const Picture& picture, const std::string& fileName) override;
    Picture grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                           int height) override;
    void windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom) override;

    // The manual clock. Advancing fires every timer that falls due, in time order.
    void advance(int milliseconds);
    long long now() const { return m_now; }
    /// The number of timers switched on.
    int enabledTimers() const;

    void setTwipsPerPixel(double x, double y);
    /// The control's own size in twips (a newly placed control is 5892 x 5640).
    void setControlSize(double width, double height);

    /// How far a yield moves the clock (1 ms by default, so 1 ms timers fire).
    void setYieldAdvance(int milliseconds) { m_yieldAdvance = milliseconds; }
    /// Called at every yield, after the timers.
    std::function<void()> onYield;
    int yieldCount() const { return m_yields; }

    // Records.
    std::vector<std::string> notifications;
    std::vector<std::int16_t> pointerChanges;
    std::int16_t mousePointer() const { return m_pointer; }

    /// The printer: present unless switched off; keeps the pictures of each ended document.
    struct PrintedPage {
        Picture picture;
        double x = 0, y = 0;
    };
    void setPrinterAvailable(bool available) { m_printerAvailable = available; }
    std::vector<std::vector<PrintedPage>> printedDocuments;

    /// The window that holds the focus, if any.
    SurfaceWindow* focusWindow() const;

    class Window;
    class ManualTimer;
    class HeadlessPrinter;

private:
    friend class Window;
    friend class ManualTimer;
    void giveFocus(Window* window);
    void forget(Window* window);
    void forget(ManualTimer* timer);

    DeviceFactory m_deviceFactory;
    double m_twipsPerPixelX = 15, m_twipsPerPixelY = 15;
    double m_controlWidth = 5892, m_controlHeight = 5640;
    long long m_now = 0;
    int m_yieldAdvance = 1;
    int m_yields = 0;
    std::int16_t m_pointer = 0;
    bool m_printerAvailable = true;
    std::vector<ManualTimer*> m_timers;
    std::vector<Window*> m_windows;
    Window* m_focus = nullptr;
    std::int32_t m_nextHandle = 0x10010;
    std::unique_ptr<HeadlessPrinter> m_printer;
};

} // namespace trelvo
