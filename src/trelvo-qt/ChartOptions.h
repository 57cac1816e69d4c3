#pragma once
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace trelvo {

class ChartWindow;
class Trelvoctl;

/// The opt-in comforts of a TrelvoWidget's chart, each off by default so
/// that the chart behaves exactly as the control does: key presses with
/// Ctrl, Alt or Meta left to the host, wheel zoom, and panning by dragging
/// with Ctrl held. It watches the chart window's input and takes the events
/// it handles away from the control.
class ChartOptions : public QObject {
    Q_OBJECT
public:
    /// `run` runs a change of the control where an error cannot be thrown
    /// (it reports the error).
    ChartOptions(ChartWindow& window, Trelvoctl& control, std::function<void(std::function<void()>)> run,
                 QObject* parent = nullptr);
    ~ChartOptions() override;

    bool modifiedKeysToHost = false;
    bool wheelZoom = false;
    bool ctrlDragPans = false;

signals:
    /// The zoom or the pan changed through one of the options.
    void viewAdjusted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent* event);
    bool wheel(QWheelEvent* event);
    bool mouse(QEvent::Type type, QMouseEvent* event);

    ChartWindow& m_window;
    Trelvoctl& m_control;
    std::function<void(std::function<void()>)> m_run;
    int m_wheelRest = 0;
    bool m_panning = false;
    QPointF m_panFrom;
};

} // namespace trelvo
