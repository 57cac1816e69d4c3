#include "trelvo-qt/ChartWindow.h"

#include "trelvo-qt/InputMapping.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo/platform/host/Surface.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QWheelEvent>
#include <cmath>
#include <cstring>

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

namespace {

const QEvent::Type kTakeDamage = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

void ChartWindow::imageChanged()
{
    // A redraw changes the image some seventy times. The first change (the
    // erase, mostly) is asked of Qt at once; the rest is taken from the
    // device by an event that comes before Qt's paint, which waits behind
    // other events, so a redraw costs two takes and one paint.
    if (m_takePosted)
        return;
    requestDamage();
    m_takePosted = true;
    QCoreApplication::postEvent(this, new QEvent(kTakeDamage));
}

bool ChartWindow::event(QEvent* event)
{
    if (event->type() != kTakeDamage)
        return QWidget::event(event);
    m_takePosted = false;
    requestDamage();
    return true;
}

void ChartWindow::requestDamage()
{
    // Only the tiles the device changed are painted again, and Qt is asked
    // only for those beyond what it was asked since the last paint.
    if (!m_device.damaged())
        return;
    const DamageTiles& changed = m_device.takeDamageTiles();
    if (!m_requested.sameArea(changed.width(), changed.height()))
        m_requested.reset(changed.width(), changed.height());
    if (!m_requested.addNew(changed, m_fresh))
        return;
    m_fresh.rects(m_freshRects);
    m_regionRects.clear();
    for (const PixelRect& r : m_freshRects)
        m_regionRects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Already banded as a region holds them.
    QRegion region;
    region.setRects(m_regionRects.data(), static_cast<int>(m_regionRects.size()));
    update(region);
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

namespace {

/// Copies the parts of `image` in `region` (cut to `shown`) row by row into
/// the image the painter paints on, when that is a 32-bit image of one pixel
/// a pixel, moved by whole pixels and clipped to the region alone: the
/// image's pixels are opaque 0xFFRRGGBB, which such an image takes as they
/// are. Whether it could.
bool copyInto(QPainter& painter, const QImage& image, const QRegion& region, const QRect& shown)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || image.isNull())
        return false;
    auto& target = *static_cast<QImage*>(device);
    const QImage::Format format = target.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
         && format != QImage::Format_ARGB32_Premultiplied)
        || target.devicePixelRatio() != 1.0 || !target.isDetached())
        return false;
    const QTransform t = painter.deviceTransform();
    const int dx = static_cast<int>(t.dx()), dy = static_cast<int>(t.dy());
    if (t.type() > QTransform::TxTranslate || dx != t.dx() || dy != t.dy())
        return false;
    // Qt clips the painter to the region it asks for; anything narrower is
    // not the painter's plain region, and the painter draws it.
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !clip.boundingRect().contains(region.boundingRect().translated(dx, dy)))
        return false;
    const QRect within = shown & target.rect().translated(-dx, -dy);
    const qsizetype from = image.bytesPerLine(), to = target.bytesPerLine();
    const uchar* source = image.constBits();
    uchar* bits = target.bits();
    for (const QRect& asked : region) {
        const QRect r = asked & within;
        if (r.isEmpty())
            continue;
        const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
        const uchar* s = source + r.top() * from + r.left() * 4;
        uchar* d = bits + (r.top() + dy) * to + (r.left() + dx) * 4;
        for (int y = 0; y < r.height(); ++y, s += from, d += to)
            std::memcpy(d, s, bytes);
    }
    return true;
}

} // namespace

void ChartWindow::paintEvent(QPaintEvent* event)
{
    m_requested.clear();
    QPainter painter(this);
    const QImage& image = m_device.windowImage();
    const QRect shown = QRect(QPoint(0, 0), image.size()) & rect();
    const QRegion& region = event->region();
    if (!copyInto(painter, image, region, shown)) {
        // Rectangle by rectangle: one image drawn through a clip of many
        // rectangles costs Qt far more.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& asked : region) {
            const QRect part = asked & shown;
            if (!part.isEmpty())
                painter.drawImage(part.topLeft(), image, part);
        }
    }
    // Whatever the image does not cover (only between a resize and the image's
    // own resize) shows the window colour.
    if (!shown.contains(event->rect())) {
        for (const QRect& r : region - QRegion(shown))
            painter.fillRect(r, palette().window());
    }
}

WindowInput* ChartWindow::input() const
{
    return m_surface ? m_surface->input() : nullptr;
}

namespace {

PointerEvent pointerEvent(const QMouseEvent* event, std::int16_t button)
{
    PointerEvent e;
    e.x = event->position().x();
    e.y = event->position().y();
    e.button = button;
    e.buttons = mouseButtons(event->buttons());
    e.modifiers = inputModifiers(event->modifiers());
    e.time = static_cast<std::int64_t>(event->timestamp());
    return e;
}

/// The one character a key event typed (0 for none). Qt leaves the text of
/// Enter, Backspace, Tab and Escape empty on some platforms; they type their
/// control characters.
char32_t typedCharacter(const QKeyEvent* event)
{
    const QString& text = event->text();
    if (text.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Escape: return 27;
        default: return 0;
        }
    }
    const QList<uint> characters = text.toUcs4();
    return characters.size() == 1 ? characters.front() : 0;
}

} // namespace

void ChartWindow::mousePressEvent(QMouseEvent* event)
{
    if (WindowInput* in = input())
        in->pointerPressed(pointerEvent(event, mouseButtons(event->button())));
    emit inputProcessed();
}

void ChartWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second press like any other: the chart's input tells a double click itself.
    mousePressEvent(event);
}

void ChartWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (WindowInput* in = input())
        in->pointerMoved(pointerEvent(event, 0));
    emit inputProcessed();
}

void ChartWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (WindowInput* in = input())
        in->pointerReleased(pointerEvent(event, mouseButtons(event->button())));
    emit inputProcessed();
}

void ChartWindow::wheelEvent(QWheelEvent* event)
{
    WindowInput* in = input();
    const bool taken = in
                       && in->wheelTurned({event->position().x(), event->position().y(), event->angleDelta().y(),
                                           inputModifiers(event->modifiers()),
                                           static_cast<std::int64_t>(event->timestamp())});
    // What the chart leaves goes on to its parents (a scrolling view).
    event->setAccepted(taken);
    if (taken)
        emit inputProcessed();
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    WindowInput* in = input();
    const unsigned modifiers = inputModifiers(event->modifiers());
    bool taken = false;
    if (in) {
        taken = in->keyPressed({windowsVirtualKey(event->key(), event->modifiers()), modifiers, event->isAutoRepeat()});
        if (const char32_t c = typedCharacter(event)) {
            // The window may have gone with the key's handlers.
            if (WindowInput* still = input()) {
                const TypedText typed = still->textTyped(c, modifiers);
                if (typed.taken)
                    m_lastKeyAscii = typed.keyAscii;
                taken = taken || typed.taken;
            }
        }
    }
    // What the chart leaves goes on to its parents (their shortcuts).
    event->setAccepted(taken);
    if (taken)
        emit inputProcessed();
}

void ChartWindow::keyReleaseEvent(QKeyEvent* event)
{
    WindowInput* in = input();
    const bool taken = in
                       && in->keyReleased({windowsVirtualKey(event->key(), event->modifiers()),
                                           inputModifiers(event->modifiers()), event->isAutoRepeat()});
    event->setAccepted(taken);
    if (taken)
        emit inputProcessed();
}

void ChartWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (WindowInput* in = input())
        in->focusGained();
    emit inputProcessed();
}

void ChartWindow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (WindowInput* in = input())
        in->focusLost();
    emit inputProcessed();
}

} // namespace trelvo
