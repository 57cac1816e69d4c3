#include "trelvo-qt/ChartWindow.h"

#include "trelvo-qt/InputMapping.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo/platform/Surface.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>

namespace trelvo {

namespace {

// Device-context handles only need to be distinct and non-zero.
std::int32_t nextDeviceContextHandle()
{
    static std::int32_t next = 0x0DC00000;
    next += 0x10;
    return next;
}

} // namespace

ChartWindow::ChartWindow(QtHost& host, QImageDevice& device, QWidget* parent)
    : QWidget(parent), m_host(host), m_device(device), m_dcHandle(nextDeviceContextHandle())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel; no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::bind(Surface& surface)
{
    m_surface = &surface;
}

void ChartWindow::setGeometry(int left, int top, int width, int height)
{
    QWidget::setGeometry(left, top, width, height);
    update();
}

void ChartWindow::setBorder(bool singleLine)
{
    if (m_border == singleLine)
        return;
    m_border = singleLine;
    update();
}

void ChartWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

void ChartWindow::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

std::int32_t ChartWindow::windowHandle() const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(winId()));
}

std::int32_t ChartWindow::deviceContextHandle() const
{
    return m_dcHandle;
}

void ChartWindow::imageChanged()
{
    // Only the rectangle the device changed is painted again. A redraw
    // changes the image some seventy times, mostly inside what its first
    // change (the erase) already asked for: ask Qt again only when the change
    // reaches beyond what has been asked.
    const RasterDevice::Rect d = m_device.takeDamage();
    const QRect changed(d.left, d.top, d.right - d.left, d.bottom - d.top);
    if (changed.isEmpty() || m_requested.contains(changed))
        return;
    // The whole of what has been asked, so that Qt's region stays one rectangle.
    m_requested = m_requested.united(changed);
    update(m_requested);
}

QColor ChartWindow::borderColor()
{
    return toQColor(kBorderColor);
}

void ChartWindow::paintContent(QPainter& painter, bool withBorder) const
{
    // The device's pixels hold the border too.
    const QImage& image = withBorder ? m_device.windowImage() : m_device.image();
    if (image.isNull())
        return;
    painter.save();
    // One image pixel per logical pixel; on a high-DPI screen the painter's
    // device pixel ratio scales it, and without smoothing it stays crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawImage(QPoint(0, 0), image);
    painter.restore();
}

void ChartWindow::paintEvent(QPaintEvent* event)
{
    m_requested = QRect();
    QPainter painter(this);
    const QImage& image = m_device.windowImage();
    const QRect shown(QPoint(0, 0), image.size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect part = event->rect().intersected(shown);
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), image, part);
    // Whatever the image does not cover (only between a resize and the image's
    // own resize) shows the window colour.
    for (const QRect& r : event->region() - QRegion(shown))
        painter.fillRect(r, palette().window());
}

template <typename F>
void ChartWindow::deliver(F&& f)
{
    SurfaceEvents* events = m_surface ? m_surface->events() : nullptr;
    if (!events)
        return;
    // The core lets some handlers' errors through; Qt's event dispatch must
    // not see them, so they go to the host's error report instead.
    try {
        f(*events);
    } catch (...) {
        m_host.reportError(std::current_exception(), "chart input");
    }
}

void ChartWindow::mouseToCanvas(const QMouseEvent* event, float& x, float& y) const
{
    const int b = borderWidth();
    const double px = std::floor(event->position().x()) - b;
    const double py = std::floor(event->position().y()) - b;
    // The centre of the pixel under the pointer.
    x = static_cast<float>(m_surface ? m_surface->canvasX(px + 0.5) : px);
    y = static_cast<float>(m_surface ? m_surface->canvasY(py + 0.5) : py);
}

void ChartWindow::mousePressEvent(QMouseEvent* event)
{
    std::int16_t button = mouseButtons(event->button());
    if (button == 0)
        return;
    m_clickArmed = true;
    std::int16_t shift = shiftState(event->modifiers());
    float x = 0, y = 0;
    mouseToCanvas(event, x, y);
    deliver([&](SurfaceEvents& e) { e.MouseDown(button, shift, x, y); });
    emit inputProcessed();
}

void ChartWindow::mouseMoveEvent(QMouseEvent* event)
{
    std::int16_t button = mouseButtons(event->buttons());
    std::int16_t shift = shiftState(event->modifiers());
    float x = 0, y = 0;
    mouseToCanvas(event, x, y);
    deliver([&](SurfaceEvents& e) { e.MouseMove(button, shift, x, y); });
    emit inputProcessed();
}

void ChartWindow::mouseReleaseEvent(QMouseEvent* event)
{
    std::int16_t button = mouseButtons(event->button());
    if (button == 0)
        return;
    std::int16_t shift = shiftState(event->modifiers());
    float x = 0, y = 0;
    mouseToCanvas(event, x, y);
    deliver([&](SurfaceEvents& e) { e.MouseUp(button, shift, x, y); });
    // Click follows the release of a press made here, when it ends over the window.
    const bool click = m_clickArmed && rect().contains(event->position().toPoint())
                       && event->buttons() == Qt::NoButton;
    if (event->buttons() == Qt::NoButton)
        m_clickArmed = false;
    if (click)
        deliver([](SurfaceEvents& e) { e.Click(); });
    emit inputProcessed();
}

void ChartWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Windows sends the second press of a double click as the double click
    // alone: DblClick, no MouseDown; the release then raises MouseUp only.
    if (mouseButtons(event->button()) == 0)
        return;
    m_clickArmed = false;
    deliver([](SurfaceEvents& e) { e.DblClick(); });
    emit inputProcessed();
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    std::int16_t code = windowsVirtualKey(event->key(), event->modifiers());
    std::int16_t shift = shiftState(event->modifiers());
    std::int16_t ascii = keyAscii(event->key(), event->modifiers(), event->text());
    if (code == 0 && ascii == 0) {
        event->ignore();
        return;
    }
    if (code != 0)
        deliver([&](SurfaceEvents& e) { e.KeyDown(code, shift); });
    if (ascii != 0) {
        deliver([&](SurfaceEvents& e) { e.KeyPress(ascii); });
        m_lastKeyAscii = ascii;
    }
    event->accept();
    emit inputProcessed();
}

void ChartWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends press after press on Windows, with one release at the end.
    if (event->isAutoRepeat())
        return;
    std::int16_t code = windowsVirtualKey(event->key(), event->modifiers());
    if (code == 0) {
        event->ignore();
        return;
    }
    std::int16_t shift = shiftState(event->modifiers());
    deliver([&](SurfaceEvents& e) { e.KeyUp(code, shift); });
    event->accept();
    emit inputProcessed();
}

void ChartWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_focusReported)
        return;
    m_focusReported = true;
    deliver([](SurfaceEvents& e) { e.GotFocus(); });
    emit inputProcessed();
}

void ChartWindow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!m_focusReported)
        return;
    m_focusReported = false;
    deliver([](SurfaceEvents& e) { e.LostFocus(); });
    emit inputProcessed();
}

} // namespace trelvo
