/*
 * Filters the chart window's events before the window handles them: returning true keeps an event
 * from the control, false lets it through. eventFilter sorts them into key, wheel and mouse, which
 * each test their own option, though a pan once begun runs on to its end. Zooming and panning
 * change the control inside m_run, redraw with Show3D and then emit viewAdjusted. Between events
 * the object keeps the unused part of a wheel notch and the last position of a running pan.
 */
#include "trelvo-qt/ChartOptions.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/Surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace trelvo {

namespace {

constexpr int kWheelNotch = 120;
constexpr double kZoomStep = 1.2;

// Shift is left out, so a key pressed with Shift alone still reaches the chart.
bool hasChord(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

} // namespace

ChartOptions::ChartOptions(ChartWindow& window, Trelvoctl& control, std::function<void(std::function<void()>)> run,
                           QObject* parent)
    : QObject(parent), m_window(window), m_control(control), m_run(std::move(run))
{
    m_window.installEventFilter(this);
}

ChartOptions::~ChartOptions() = default;

bool ChartOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return key(static_cast<QKeyEvent*>(event));
    case QEvent::Wheel: return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return mouse(event->type(), static_cast<QMouseEvent*>(event));
    default: return false;
    }
}

bool ChartOptions::key(QKeyEvent* event)
{
    if (!modifiedKeysToHost || !hasChord(event->modifiers()))
        return false;
    // Not accepted, so the key goes on to the chart's parents as if the chart had no use for it.
    event->ignore();
    return true;
}

bool ChartOptions::wheel(QWheelEvent* event)
{
    if (!wheelZoom)
        return false;
    event->accept();
    // Touchpads send parts of a notch; zoom once a whole one has come.
    m_wheelRest += event->angleDelta().y();
    // Division drops the fraction towards zero in both directions: a sum of -150 gives -1 notch
    // and leaves -30 for the next event.
    const int notches = m_wheelRest / kWheelNotch;
    if (notches == 0)
        return true;
    m_wheelRest -= notches * kWheelNotch;
    // Away from the user enlarges, as Page Up does.
    const double mult = std::pow(kZoomStep, -notches);
    // The lambda holds mult by reference, so m_run has to call it before returning.
    m_run([&] {
        m_control.Zoom(mult);
        m_control.Show3D(kTrue);
    });
    emit viewAdjusted();
    return true;
}

bool ChartOptions::mouse(QEvent::Type type, QMouseEvent* event)
{
    if (!m_panning) {
        // Qt sends a double click in place of the second press, so both can start a pan.
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        if (!ctrlDragPans || !press || !(event->modifiers() & Qt::ControlModifier))
            return false;
        m_panning = true;
        m_panFrom = event->position();
        m_window.setCursor(Qt::ClosedHandCursor);
        return true;
    }
    // With several buttons down, the pan lasts until the last one is released.
    if (type == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) {
        m_panning = false;
        m_window.unsetCursor();
        return true;
    }
    if (type != QEvent::MouseMove)
        return true;
    const Surface& chart = m_control.PictWChart();
    const QPointF to = event->position();
    // Canvas units follow the pointer: y grows upwards on the canvas.
    const double dx = chart.canvasX(to.x()) - chart.canvasX(m_panFrom.x());
    const double dy = chart.canvasY(to.y()) - chart.canvasY(m_panFrom.y());
    // Moved on with each event, so that the next step covers just the distance since this one.
    m_panFrom = to;
    if (dx == 0 && dy == 0)
        return true;
    m_run([&] {
        m_control.showVector(dx, dy);
        m_control.Show3D(kTrue);
    });
    emit viewAdjusted();
    return true;
}

} // namespace trelvo
