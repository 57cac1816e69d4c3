#pragma once
#include <cstdint>

namespace trelvo {

class Surface;

/// The platform's window behind a drawing surface. It shows the surface's
/// persistent image and draws the border; the surface tells it what changed.
class SurfaceWindow {
public:
    virtual ~SurfaceWindow() = default;
    /// Called once by the surface that owns the window, so that the window can
    /// report input and focus through it and show its image.
    virtual void bind(Surface& surface) = 0;
    /// Outer geometry in device pixels, relative to the control.
    virtual void setGeometry(int left, int top, int width, int height) = 0;
    virtual void setBorder(bool singleLine) = 0;
    virtual void setVisible(bool visible) = 0;
    /// Give the window the keyboard focus; the platform reports the focus
    /// change back through the surface's focus events.
    virtual void setFocus() = 0;
    virtual std::int32_t windowHandle() const = 0;
    virtual std::int32_t deviceContextHandle() const = 0;
    /// The persistent image changed: show it at the next opportunity.
    virtual void imageChanged() = 0;
};

} // namespace trelvo
