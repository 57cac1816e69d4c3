#pragma once
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/SurfaceEvents.h"
#include "trelvo/platform/host/WindowInput.h"

#include <memory>
#include <string_view>

namespace trelvo {

/// A picture-box drawing surface: a user coordinate system over a persistent
/// image, a current position, a pen, colours, a background picture and a
/// border. The platform supplies only the pixels and the window.
class Surface {
public:
    Surface(Host& host, SurfaceRole role);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Placement, in the control's twips; Width and Height are the outer size.
    double Left() const { return m_leftPx * m_host.twipsPerPixelX(); }
    double Top() const { return m_topPx * m_host.twipsPerPixelY(); }
    double Width() const { return m_widthPx * m_host.twipsPerPixelX(); }
    double Height() const { return m_heightPx * m_host.twipsPerPixelY(); }
    void Move(double left, double top, double width, double height);

    // User scale. A width or height of 0 fails.
    void Scale(double x1, double y1, double x2, double y2);
    double ScaleLeft() const { return m_scaleLeft; }
    double ScaleTop() const { return m_scaleTop; }
    double ScaleWidth() const { return m_scaleWidth; }
    double ScaleHeight() const { return m_scaleHeight; }

    double CurrentX() const { return m_currentX; }
    double CurrentY() const { return m_currentY; }
    void setCurrentX(double x) { m_currentX = x; }
    void setCurrentY(double y) { m_currentY = y; }

    // Pen. DrawWidth below 1 fails.
    std::int16_t DrawMode() const { return m_drawMode; }
    void setDrawMode(std::int16_t mode);
    std::int16_t DrawStyle() const { return m_drawStyle; }
    void setDrawStyle(std::int16_t style);
    std::int16_t DrawWidth() const { return m_drawWidth; }
    void setDrawWidth(std::int16_t width);
    std::int16_t FillStyle() const { return m_fillStyle; }
    void setFillStyle(std::int16_t style);
    Color32 FillColor() const { return m_fillColor; }
    void setFillColor(Color32 color);

    // Colours: 0x00BBGGRR or system-colour references, resolved when drawn.
    Color32 BackColor() const { return m_backColor; }
    void setBackColor(Color32 color);
    Color32 ForeColor() const { return m_foreColor; }
    void setForeColor(Color32 color);

    // Drawing, in user coordinates; each moves the current position.
    void PSet(double x, double y, Color32 color);
    /// Line from the current position to (x2, y2).
    void LineTo(double x2, double y2, Color32 color);
    /// Line from (x1, y1) to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, Color32 color);
    /// Box: corner A = current position + (dx1, dy1), corner B = A + (dx2, dy2).
    void LineBoxRelative(double dx1, double dy1, double dx2, double dy2, Color32 color);
    /// Text in ForeColor with its top-left corner at the current position.
    void Print(std::string_view text);
    /// Clear the persistent image to BackColor, keeping the background picture.
    void Cls();

    const std::shared_ptr<const Picture>& picture() const { return m_picture; }
    /// Replace the background picture (nullptr for none); reports Change.
    void setPicture(std::shared_ptr<const Picture> picture);

    std::int16_t BorderStyle() const { return m_borderStyle; }
    /// 0 none or 1 single line; any other value fails.
    void setBorderStyle(std::int16_t style);

    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

    void SetFocus();
    std::int32_t hWnd() const { return m_window->windowHandle(); }
    std::int32_t hDC() const { return m_window->deviceContextHandle(); }

    /// The 16-colour palette entry as a Color32.
    static Color32 QBColor(int index);
    /// A Color32 or system-colour reference as a device colour.
    Rgb resolve(Color32 color) const;

    /// User coordinates of a device position (pixels of the inner area).
    double canvasX(double pixelX) const;
    double canvasY(double pixelY) const;
    /// The device position (pixels of the inner area) of user coordinates;
    /// fails with an overflow error beyond any pixel.
    double pixelX(double x) const { return toDeviceX(x); }
    double pixelY(double y) const { return toDeviceY(y); }
    /// Always True: every drawing goes into the persistent image, which the
    /// window shows by itself.
    Flag16 AutoRedraw() const { return kTrue; }
    int innerWidthPixels() const;
    int innerHeightPixels() const;
    /// The outer size in pixels, the border included.
    int widthPixels() const { return m_widthPx; }
    int heightPixels() const { return m_heightPx; }

    /// Where input at a position of the window (pixels, the border
    /// included) lands in user coordinates: the centre of the pixel under it,
    /// counted inside the border.
    double inputX(double windowX) const;
    double inputY(double windowY) const;
    /// True when a position of the window lies over it, border included.
    bool overWindow(double windowX, double windowY) const;
    /// The window pixel (border included) on which user coordinates are
    /// drawn; fails with an overflow error beyond any pixel.
    int windowPixelX(double x) const;
    int windowPixelY(double y) const;

    void setEvents(SurfaceEvents* events) { m_events = events; }
    SurfaceEvents* events() const { return m_events; }
    /// Where the window sends its raw input (its owner's, or none: then the
    /// window drops it). The input must outlive the surface or be reset.
    void setInput(WindowInput* input) { m_input = input; }
    WindowInput* input() const { return m_input; }

    PixelDevice& device() { return *m_device; }
    const PixelDevice& device() const { return *m_device; }
    SurfaceWindow& window() { return *m_window; }
    const SurfaceWindow& window() const { return *m_window; }

private:
    void checkColor(Color32 color, const char* what) const;
    double toDeviceX(double x) const;
    double toDeviceY(double y) const;
    PenMode penMode() const;
    void drawDeviceLine(double x1, double y1, double x2, double y2, Rgb color);
    void resizeDevice();
    void changed();

    Host& m_host;
    SurfaceBackend m_backend;
    PixelDevice* m_device;
    SurfaceWindow* m_window;
    SurfaceEvents* m_events = nullptr;
    WindowInput* m_input = nullptr;

    int m_leftPx = 0, m_topPx = 0, m_widthPx = 0, m_heightPx = 0;
    double m_scaleLeft = 0, m_scaleTop = 0, m_scaleWidth = 1, m_scaleHeight = 1;
    bool m_userScale = false;
    double m_currentX = 0, m_currentY = 0;
    std::int16_t m_drawMode = kCopyPen;
    std::int16_t m_drawStyle = 0;
    std::int16_t m_drawWidth = 1;
    std::int16_t m_fillStyle = 1;
    Color32 m_fillColor = 0;
    Color32 m_backColor = static_cast<Color32>(0x80000005u);
    Color32 m_foreColor = static_cast<Color32>(0x80000008u);
    std::shared_ptr<const Picture> m_picture;
    std::int16_t m_borderStyle = 0;
    bool m_visible = true;
    bool m_autoSize = false;
};

/// Saves pen values of a surface and puts them back on scope exit.
class PenGuard {
public:
    enum What { Mode = 1, Style = 2, Width = 4, Fill = 8 };
    PenGuard(Surface& surface, int what);
    ~PenGuard();
    PenGuard(const PenGuard&) = delete;
    PenGuard& operator=(const PenGuard&) = delete;

private:
    Surface& m_surface;
    int m_what;
    std::int16_t m_mode, m_style, m_width, m_fill;
};

} // namespace trelvo
