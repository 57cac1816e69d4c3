#pragma once
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/Picture.h"
#include "trelvo/platform/host/SurfaceWindow.h"
#include "trelvo/platform/host/WindowInput.h"
#include "trelvo/platform/raster/PixelDevice.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trelvo {

/// A timer of the control, made switched off with an interval of 0. While
/// it is on it ticks every interval, from the host's message loop (or during
/// a yield), never inside a running call; with an interval of 0 it never
/// ticks. A tick does not switch it off: a one-shot handler does that itself.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
};

/// The default printer's document.
class Printer {
public:
    virtual ~Printer() = default;
    /// Draw the picture at its own size with its top-left corner at (x, y) of the page.
    virtual void paintPicture(const Picture& picture, double x, double y) = 0;
    /// End the document and send it to the printer.
    virtual void endDoc() = 0;
};

enum class SurfaceRole { Chart, PrintHolder };

/// What a platform gives a drawing surface: its pixels and its window.
struct SurfaceBackend {
    std::unique_ptr<PixelDevice> device;
    std::unique_ptr<SurfaceWindow> window;
};

/// The services the control needs from its framework and its process.
class Host {
public:
    virtual ~Host() = default;

    /// The pixels and the window of a new drawing surface.
    virtual SurfaceBackend createSurface(SurfaceRole role) = 0;
    /// A new timer that calls onTick at each of its ticks.
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> onTick) = 0;

    /// Twips per screen pixel, as the screen reports them.
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;

    /// The application-wide mouse pointer: 1 arrow, 5 the four-pointed size pointer.
    virtual void setMousePointer(std::int16_t pointer) = 0;
    /// Process every pending message (paints, input, timer ticks), then return.
    virtual void yield() = 0;
    /// Tell the container that the named property has a new value.
    virtual void notifyChanged(std::string_view name) = 0;

    /// The control's own size in twips.
    virtual double controlWidth() const = 0;
    virtual double controlHeight() const = 0;

    /// The default printer; fails with a printer error when there is none.
    virtual Printer& defaultPrinter() = 0;
    /// A picture read from a file; an empty name gives none (nullptr); a file
    /// that cannot be read fails.
    virtual std::shared_ptr<const Picture> loadPicture(const std::string& fileName) = 0;
    /// Writes a picture as a Windows bitmap file.
    virtual void savePicture(const Picture& picture, const std::string& fileName) = 0;
    /// The picture of a window's rectangle: its client area, or the whole
    /// window with its border. Coordinates in pixels.
    virtual Picture grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                                   int height) = 0;
    /// The window's rectangle on the screen in pixels, border included.
    virtual void windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom) = 0;

    /// A system colour (index 0 to 30) as the display shows it.
    virtual Rgb systemColor(int index) const;

    /// How the user's window system tells a double click from two clicks
    /// (500 ms and 2 pixels each way by default).
    virtual DoubleClickRule doubleClickRule() const;
    /// A typed character's code in the system's single-byte character set,
    /// the KeyAscii of the key press; 0 for a character it cannot show.
    /// Latin-1 by default.
    virtual std::int16_t keyAsciiOf(char32_t character) const;
    /// An error that no caller could receive: from the chart's input
    /// ("chart input") or a timer tick ("timer tick"). Dropped by default.
    virtual void reportError(std::exception_ptr error, const char* where);
};

/// The classic system colours, the fallback of Host::systemColor.
Rgb defaultSystemColor(int index);

} // namespace trelvo
