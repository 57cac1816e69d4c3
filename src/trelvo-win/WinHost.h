#pragma once
#include "trelvo/platform/Host.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace trelvo::win {

class GdiPrinter;

/// The control's services on Win32, for one control: its own window (the
/// surfaces' windows are its children), timers on that window, the screen's
/// logical resolution, the system's colours and mouse pointers, the message
/// loop, Windows bitmaps read and written by the core's codec, and the
/// default printer.
class WinHost final : public Host {
public:
    WinHost();
    ~WinHost() override;
    WinHost(const WinHost&) = delete;
    WinHost& operator=(const WinHost&) = delete;

    // Host
    SurfaceBackend createSurface(SurfaceRole role) override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    void setMousePointer(std::int16_t pointer) override;
    void yield() override;
    void notifyChanged(std::string_view name) override;
    double controlWidth() const override { return m_width; }
    double controlHeight() const override { return m_height; }
    Printer& defaultPrinter() override;
    std::shared_ptr<const Picture> loadPicture(const std::string& fileName) override;
    void savePicture(const Picture& picture, const std::string& fileName) override;
    Picture grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                           int height) override;
    void windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom) override;
    Rgb systemColor(int index) const override;

    /// The control's own window.
    HWND window() const { return m_window; }
    /// The control's size in twips (a newly placed control is 5892 x 5640).
    void setControlSize(double width, double height);
    std::int16_t mousePointer() const { return m_pointer; }

    /// Told of every property-change notification.
    std::function<void(std::string_view name)> onNotify;
    /// Runs the work of each message the host's windows take (a timer's
    /// tick, a key), so that its owner can stay alive through it.
    std::function<void(const std::function<void()>& work)> onMessage;
    /// Runs a message's work through onMessage. Nothing may unwind through
    /// the window system: what the work lets through ends here (the core's
    /// ticks and handlers keep their own errors).
    void runMessage(const std::function<void()>& work);

private:
    class WinTimer;
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void tick(UINT_PTR id);

    HWND m_window = nullptr;
    double m_width = 5892, m_height = 5640;
    std::int16_t m_pointer = 0;
    UINT_PTR m_nextTimer = 1;
    std::map<UINT_PTR, WinTimer*> m_timers;
    std::unique_ptr<GdiPrinter> m_printer;
};

} // namespace trelvo::win
