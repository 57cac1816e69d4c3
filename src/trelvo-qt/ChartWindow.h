#pragma once
#include "trelvo/platform/host/SurfaceWindow.h"
#include "trelvo/platform/raster/DamageTiles.h"

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace trelvo {

class QImageDevice;
class QtHost;
class Surface;
class WindowInput;

/// The Qt window behind a drawing surface: a child widget that shows the
/// surface's persistent image at its inner area, draws the single-line
/// border, and forwards Qt's input and focus to the surface's input as they
/// come (window pixels, timestamps, virtual key codes, button and modifier
/// bits, typed characters); what the chart does not take goes on to the
/// parent widgets.
///
/// The host creates it as a child of its container widget and the surface
/// owns it; the container must outlive the surface.
class ChartWindow : public QWidget, public SurfaceWindow {
    Q_OBJECT
public:
    ChartWindow(QtHost& host, QImageDevice& device, QWidget* parent);
    ~ChartWindow() override;

    // SurfaceWindow
    void bind(Surface& surface) override;
    void setGeometry(int left, int top, int width, int height) override;
    void setBorder(bool singleLine) override;
    void setVisible(bool visible) override;
    void setFocus() override;
    /// The native window id, truncated to 32 bits. Asking for it makes the
    /// widget a native window, as a window handle implies.
    std::int32_t windowHandle() const override;
    std::int32_t deviceContextHandle() const override;
    void imageChanged() override;

    using QWidget::setGeometry;

    bool hasBorder() const { return m_border; }
    int borderWidth() const { return m_border ? 1 : 0; }
    Surface* surface() const { return m_surface; }
    QImageDevice& device() const { return m_device; }

    /// Paints what the window shows into a painter whose origin is the
    /// window's top-left (withBorder) or the inner area's top-left.
    void paintContent(QPainter& painter, bool withBorder) const;

    /// The KeyAscii of the last typed character as the chart took it, after
    /// the surface's KeyPress event (0 when a handler cancelled it).
    std::int16_t lastKeyAscii() const { return m_lastKeyAscii; }

    /// The colour of the single-line border.
    static QColor borderColor();

signals:
    /// An input or focus event has been handed to the surface.
    void inputProcessed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    WindowInput* input() const;
    void requestDamage();

    QtHost& m_host;
    QImageDevice& m_device;
    Surface* m_surface = nullptr;
    bool m_border = false;
    std::int16_t m_lastKeyAscii = 0;
    std::int32_t m_dcHandle;
    /// The tiles asked of Qt to paint again since the last paint.
    DamageTiles m_requested;
    /// The rest of a change is taken from the device by an event of our own.
    bool m_takePosted = false;
    // For the next request: its tiles and rectangles, kept to save allocations.
    DamageTiles m_fresh;
    std::vector<PixelRect> m_freshRects;
    std::vector<QRect> m_regionRects;
};

} // namespace trelvo
