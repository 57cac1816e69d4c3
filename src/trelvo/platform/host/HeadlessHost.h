#pragma once
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/Surface.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trelvo {

/// A host with no window system: surfaces over a pixel device of the
/// caller's choice (a recording device by default; a RasterDevice for real
/// pixels), timers on a manual clock that tick only when the host advances it
/// (or during a yield), recorded notifications and pointer changes, and a
/// printer that keeps its pages. Tests and batch rendering use it.
///
/// It is a host's test kit too: input at the pixels of a surface's window
/// as a user gives it, the mapping between those pixels and the canvas, the
/// colours the window shows, and the errors that input handlers and timer
/// ticks let through, kept where no caller would see them.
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
    DoubleClickRule doubleClickRule() const override { return m_doubleClick; }
    /// An error that no caller could receive: from an input handler ("chart
    /// input") or a timer tick ("timer tick"); kept in `errors`.
    void reportError(std::exception_ptr error, const char* where) override;

    // The manual clock. Advancing fires every timer that falls due, in time order.
    void advance(int milliseconds);
    long long now() const { return m_now; }
    /// The number of timers switched on.
    int enabledTimers() const;

    void setTwipsPerPixel(double x, double y);
    /// How a double click is told from two clicks (500 ms, 2 pixels each way by default).
    void setDoubleClickRule(DoubleClickRule rule) { m_doubleClick = rule; }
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
    /// The window system moves the keyboard focus: to the surface's window,
    /// or (nullptr) away from every window of this host, to something that
    /// is none of them (another program, another part of a page). The
    /// windows' inputs hear of it as from a real window.
    void moveFocus(Surface* surface);

    // Input, as a user gives it to a surface's window, and as a window
    // system hands it to the surface's input (Surface::input()), which
    // derives the control's events: positions are pixels of the window (0, 0
    // at its top-left, the border included); buttons are 1 left, 2 right, 4
    // middle; shift bits 1 Shift, 2 Ctrl, 4 Alt (and InputModifier::Meta);
    // key codes are virtual key codes (37 left arrow, 46 Delete, ...). Each
    // event carries the manual clock's time: two presses of a button at the
    // same place with the clock standing are a double click, so advance it
    // past the double-click time for two clicks. A surface that is not this
    // host's fails with an invalid-argument error.
    void press(Surface& surface, int x, int y, std::int16_t button = 1, std::int16_t shift = 0);
    /// A move with the buttons that are held.
    void move(Surface& surface, int x, int y, std::int16_t shift = 0);
    void release(Surface& surface, int x, int y, std::int16_t button = 1, std::int16_t shift = 0);
    /// Press and release.
    void click(Surface& surface, int x, int y, std::int16_t button = 1, std::int16_t shift = 0);
    /// Two clicks at once: the second press is the double click.
    void doubleClick(Surface& surface, int x, int y, std::int16_t button = 1, std::int16_t shift = 0);
    /// A turn of the wheel at a pixel of the window: 120 a notch, positive away from the user.
    /// True when the chart took it.
    bool wheel(Surface& surface, int x, int y, int delta, std::int16_t shift = 0);
    /// A key going down (true when the chart took it), a character typed, a key going up.
    bool keyDown(Surface& surface, std::int16_t keyCode, std::int16_t shift = 0);
    /// Types the character of a KeyAscii; what the chart took (0 for nothing).
    std::int16_t keyPress(Surface& surface, std::int16_t keyAscii, std::int16_t shift = 0);
    bool keyUp(Surface& surface, std::int16_t keyCode, std::int16_t shift = 0);
    /// A key typed as a user types it: the modifier keys of `shift` down
    /// (Shift, Ctrl, Alt), the key down, the character it gives (none for 0),
    /// the key up, the modifier keys up.
    void typeKey(Surface& surface, std::int16_t keyCode, std::int16_t shift = 0, std::int16_t keyAscii = 0);
    /// The buttons held now.
    std::int16_t buttonsHeld() const { return m_buttons; }

    /// A pixel of a window, and a position in a surface's user scale.
    struct WindowPixel {
        int x = 0, y = 0;
        bool operator==(const WindowPixel&) const = default;
    };
    struct CanvasPoint {
        double x = 0, y = 0;
        bool operator==(const CanvasPoint&) const = default;
    };
    /// The window pixel on which a canvas position is drawn; fails with an
    /// overflow error when it lies beyond any pixel.
    static WindowPixel windowPixel(const Surface& surface, double x, double y);
    /// The canvas position of the centre of a window pixel, as input reports it.
    static CanvasPoint canvasPoint(const Surface& surface, int x, int y);
    /// The colour (0xRRGGBB) the window shows at one of its pixels; black outside it.
    Rgb shownColor(Surface& surface, int x, int y);

    std::vector<ErrorReport> errors;
    /// Called with each error as it is kept.
    std::function<void(const ErrorReport&)> onError;

private:
    class Window;
    class ManualTimer;
    class HeadlessPrinter;
    friend class Window;
    friend class ManualTimer;
    void giveFocus(Window* window);
    Window& windowOf(Surface& surface);
    /// The surface's input, when it has one; fails for a surface not this host's.
    WindowInput* inputOf(Surface& surface);
    PointerEvent pointerAt(int x, int y, std::int16_t button, std::int16_t shift) const;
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
    std::int16_t m_buttons = 0;
    DoubleClickRule m_doubleClick;
    std::int32_t m_nextHandle = 0x10010;
    std::unique_ptr<HeadlessPrinter> m_printer;
};

} // namespace trelvo
