#pragma once
#include "trelvo-win/ChartWindow.h"
#include "trelvo/platform/host/Host.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace trelvo::win {

class GdiPrinter;

/// What the control's windows tell the object they belong to. Each call runs
/// within the host's message scope (WinHost::runMessage).
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    /// The control's window was shown.
    virtual void windowShown() = 0;
    /// The control's window took a new size; the control's size follows it already.
    virtual void windowResized() = 0;
    /// The control's window is to be repainted.
    virtual void windowPainted() = 0;
    /// The control's window took the keyboard focus.
    virtual void windowFocused() = 0;
    /// The chart took the keyboard focus (true) or lost it.
    virtual void chartFocusChanged(bool hasFocus) = 0;
    /// What the chart shows has changed: one call for a run of changes,
    /// once the message loop is reached.
    virtual void viewChanged() = 0;
};

/// The control's services on Win32, for one control: its own window (the
/// surfaces' windows are its children), timers on that window, the screen's
/// logical resolution, the system's colours and mouse pointers, the message
/// loop, pictures read through the system's picture object (bitmaps through
/// the core's codec) and written as bitmaps, and the default printer.
///
/// The window is a hidden popup until a container takes it in (attach): it
/// then lives as a child of the container's window, placed and clipped as
/// the container says, and leaves it again with detach.
class WinHost final : public Host, public ChartWindow::Owner {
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
    /// The user's double-click time and rectangle.
    DoubleClickRule doubleClickRule() const override;
    /// The character in the ANSI code page.
    std::int16_t keyAsciiOf(char32_t character) const override;

    /// The control's own window.
    HWND window() const override { return m_window; }
    /// The control's size in twips (a newly placed control is 5892 x 5640).
    void setControlSize(double width, double height);
    std::int16_t mousePointer() const { return m_pointer; }
    /// The cursor of the mouse pointer the control has set.
    HCURSOR cursor() const override;

    /// Where the windows' lifecycle, focus and view notices go (none by default).
    void setWindowEvents(WindowEvents* events) { m_events = events; }

    /// Makes the window a child of `parent`, still hidden.
    void attach(HWND parent);
    /// Hides the window and takes it out of its parent again.
    void detach();
    /// Shows or hides the window.
    void show(bool visible);
    /// Moves and sizes the window within its parent (pixels), showing only
    /// what lies within `clip`. The control's size follows in twips.
    void place(const RECT& position, const RECT& clip);

    /// Run mode: the chart answers the mouse and the keys. In design mode
    /// they are the container's.
    bool userMode() const override { return m_userMode; }
    void setUserMode(bool userMode) { m_userMode = userMode; }

    /// The chart's window, once the control has made it.
    ChartWindow* chart() const { return m_chart; }
    /// True for the control's own windows: its window and the ones inside it.
    bool ownsWindow(HWND hwnd) const;

    /// Told by a surface's window: its image changed.
    void surfaceChanged() override;
    /// Told by the chart's window: it took (true) or lost the focus.
    void chartFocusChanged(bool hasFocus) override;

    /// Told of every property-change notification.
    std::function<void(std::string_view name)> onNotify;
    /// Runs the work of each message the host's windows take (a timer's
    /// tick, a key), so that its owner can stay alive through it.
    std::function<void(const std::function<void()>& work)> onMessage;
    /// Runs a message's work through onMessage. Nothing may unwind through
    /// the window system: what the work lets through ends here (the core's
    /// ticks and handlers keep their own errors).
    void runMessage(const std::function<void()>& work) override;

private:
    class WinTimer;
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void tick(UINT_PTR id);
    void sized(int width, int height);
    /// Hands a window notice to the events, within the message scope.
    template <typename F>
    void notice(F&& f);

    HWND m_window = nullptr;
    double m_width = 5892, m_height = 5640;
    std::int16_t m_pointer = 0;
    UINT_PTR m_nextTimer = 1;
    std::map<UINT_PTR, WinTimer*> m_timers;
    std::unique_ptr<GdiPrinter> m_printer;
    WindowEvents* m_events = nullptr;
    ChartWindow* m_chart = nullptr;
    bool m_userMode = true;
    bool m_viewChangePosted = false;
};

} // namespace trelvo::win
