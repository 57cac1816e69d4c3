#pragma once
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Types.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

namespace trelvo {

class ChartWindow;
class PropertyBag;
class QtHost;

/// The embeddable Trelvo control for Qt Widgets hosts: a Trelvoctl on a
/// QtHost, with the control's properties as Q_PROPERTYs, its methods as
/// Q_INVOKABLEs and its 16 events as signals.
///
/// Lifecycle. Constructing the widget runs the control's Initialize. Then
/// call newInstance() (InitProperties) or restoreInstance() (ReadProperties);
/// if neither has run when the widget is first shown, or when a property is
/// first set or a method first called, newInstance() runs
/// then. The first show runs Show, every resize runs Resize, focus in runs
/// GotFocus (which hands the focus to the chart). The chart keeps a
/// persistent image, so ordinary widget paints never redraw it; call
/// repaintChart() for the container's repaint (the control's Paint).
///
/// Events. Each signal carries the control's own variables by reference:
/// connect with Qt::DirectConnection (or AutoConnection on the widget's
/// thread) and a slot that takes references can write back where the control
/// allows (e.g. KeyPress's KeyAscii). Queued connections cannot be used.
///
/// Properties. Every read-write property has a NOTIFY signal <name>Changed,
/// emitted when the control reports the property changed (notifyChanged, even
/// for a set that stores an equal value), and when the control's change
/// notices tell of a new value it wrote with no notification: the keys and
/// the mouse turning the view, the ranges of a figure file, InitProperties
/// and ReadProperties; also after a call that failed part-way. Nothing is
/// polled: an input event that changes nothing reads no property.
/// propertyNotified mirrors the control's notifications as they come;
/// viewChanged and figureChanged pass its change notices on.
///
/// Errors. A failing method or property set throws trelvo::Error, as the
/// control does. Callers that cannot catch C++ exceptions (QML, the
/// meta-object system's invokeMethod/setProperty from script bridges) turn
/// throwOnError off: the failing call then returns a default value, and the
/// error is kept in lastError()/lastErrorCategory() until the next call, and
/// emitted as errorRaised. Errors with no caller to receive them (from input
/// handlers and timer ticks) are never thrown: they set lastError and emit
/// errorRaised.
class TrelvoWidget : public QWidget {
    Q_OBJECT
    // The control's members, generated from its member table: each property
    // as a Q_PROPERTY with its accessors and its change signal <name>Changed,
    // each method as a Q_INVOKABLE, each event as a signal.
#include "trelvo-qt/TrelvoWidgetMembers.inc"
    Q_PROPERTY(bool throwOnError READ throwOnError WRITE setThrowOnError)
    // Comforts, not members of the control's interface: each is off by default.
    Q_PROPERTY(bool modifiedKeysToHost READ modifiedKeysToHost WRITE setModifiedKeysToHost
                   NOTIFY modifiedKeysToHostChanged)
    Q_PROPERTY(bool wheelZoom READ wheelZoom WRITE setWheelZoom NOTIFY wheelZoomChanged)
    Q_PROPERTY(bool zoomAboutPointer READ zoomAboutPointer WRITE setZoomAboutPointer NOTIFY zoomAboutPointerChanged)
    Q_PROPERTY(bool ctrlDragPans READ ctrlDragPans WRITE setCtrlDragPans NOTIFY ctrlDragPansChanged)
    Q_PROPERTY(bool liveTurning READ liveTurning WRITE setLiveTurning NOTIFY liveTurningChanged)
    Q_PROPERTY(bool smoothLines READ smoothLines WRITE setSmoothLines NOTIFY smoothLinesChanged)
    Q_PROPERTY(double pickTolerance READ pickTolerance WRITE setPickTolerance NOTIFY pickToleranceChanged)
    Q_PROPERTY(double turnDegreesPerPixel READ turnDegreesPerPixel WRITE setTurnDegreesPerPixel
                   NOTIFY turnDegreesPerPixelChanged)
    Q_PROPERTY(bool focusFollowsPointer READ focusFollowsPointer WRITE setFocusFollowsPointer
                   NOTIFY focusFollowsPointerChanged)

public:
    explicit TrelvoWidget(QWidget* parent = nullptr);
    ~TrelvoWidget() override;

    /// The control itself, for everything the Qt interface does not wrap.
    Trelvoctl& control() { return *m_control; }
    const Trelvoctl& control() const { return *m_control; }
    QtHost& host() { return *m_host; }
    /// The chart surface's window (PictWChart).
    ChartWindow& chartWindow() const;

    /// A new instance: the control's InitProperties.
    void newInstance();
    /// A stored instance: the control's ReadProperties from the bag.
    void restoreInstance(PropertyBag& bag);
    /// Saves the instance: the control's WriteProperties into the bag.
    void saveInstance(PropertyBag& bag);

    QSize sizeHint() const override;

    bool throwOnError() const { return m_throwOnError; }
    void setThrowOnError(bool on) { m_throwOnError = on; }

    // Comforts; off by default, so the chart behaves as the control does.
    // Apart from smoothLines they are the core's (Trelvoctl::interactionOptions()).
    /// Key presses with Ctrl, Alt or Meta go to the host's window (its
    /// shortcuts), never to the chart's commands or its key events.
    bool modifiedKeysToHost() const;
    void setModifiedKeysToHost(bool on);
    /// The mouse wheel zooms by 1.2 a notch (away from the user enlarges).
    bool wheelZoom() const;
    void setWheelZoom(bool on);
    /// With wheelZoom: the point under the pointer stays under it (the pan
    /// follows the zoom); off, the zoom keeps the chart's centre.
    bool zoomAboutPointer() const;
    void setZoomAboutPointer(bool on);
    /// Dragging with Ctrl held pans the picture (showVector); the control
    /// sees none of that drag.
    bool ctrlDragPans() const;
    void setCtrlDragPans(bool on);
    /// A drag turns the view from its first motion and the whole figure is
    /// drawn as it turns (no 300 ms hold, no frame preview); the release
    /// leaves the picture Show3D makes.
    bool liveTurning() const;
    void setLiveTurning(bool on);
    /// The figure and the frame drawn antialiased; the marks, the rubber
    /// band and the rotation preview stay exact over them. Switching redraws.
    bool smoothLines() const;
    void setSmoothLines(bool on);
    /// The half-size in pixels of the box in which hovering finds a point
    /// (and a press on it starts a connect drag); 0, the default, is the
    /// control's two-pixel box. Above 0 a point found wins over a segment.
    double pickTolerance() const;
    void setPickTolerance(double pixels);
    /// Above 0, a drag turns the view by this many degrees a pixel moved
    /// rather than 3 degrees a motion event; 0 is the default.
    double turnDegreesPerPixel() const;
    void setTurnDegreesPerPixel(double degrees);
    /// Moving the pointer over the chart gives it the keyboard focus (true,
    /// the control's behaviour); off, only a click or the host does.
    bool focusFollowsPointer() const;
    void setFocusFollowsPointer(bool on);

    /// Sets the six ranges to the figure's bounding box with a margin of a
    /// tenth of its largest extent on each side, takes the zoom back to 1 and
    /// the pan to 0, and redraws. An empty figure changes nothing.
    void fitToFigure();
    /// The control's resetView: the pan to 0, the zoom to 1, the angles and
    /// the distances to a new instance's; then redraws.
    void resetView();
    /// Removes the marked point and then the marked segment, as the chart's
    /// Delete key does.
    void deleteMarked();
    /// Loads as LoadFigure does and tells why the load stopped early: where
    /// and why the file is malformed, or why it could not be opened; empty
    /// when it was read to its end.
    QString loadFigureReport(const QString& filename, qint16 changeXYZranges = kFalse);

    /// The message of the error of the last call ("" when it succeeded), or
    /// of the last error with no caller.
    Q_INVOKABLE QString lastError() const { return m_lastError; }
    /// Its trelvo::ErrorCategory as a number; -1 for none (or a non-trelvo exception).
    Q_INVOKABLE int lastErrorCategory() const { return m_lastErrorCategory; }

public slots:
    /// The container's repaint: the control's Paint (a full redraw).
    void repaintChart();

signals:
    /// The control's notifyChanged(name), as it comes.
    void propertyNotified(const QString& name);
    /// An error: of a call (also thrown unless throwOnError is off) or with no caller.
    void errorRaised(const QString& message, int category);
    /// A view value changed, whatever changed it: the angles, the distances,
    /// the zoom, the pan, the projection or the ranges.
    void viewChanged();
    /// The figure changed; `change` is a trelvo::FigureChange. A removal is
    /// complete when a later Compacted comes (or nothing is pending).
    void figureChanged(int change);
    /// The zoom or the pan changed through the wheel, a Ctrl drag or fitToFigure().
    void viewAdjusted();

    void modifiedKeysToHostChanged();
    void wheelZoomChanged();
    void zoomAboutPointerChanged();
    void ctrlDragPansChanged();
    void liveTurningChanged();
    void smoothLinesChanged();
    void pickToleranceChanged();
    void turnDegreesPerPixelChanged();
    void focusFollowsPointerChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class Events;
    class Notices;

    template <typename F>
    auto call(F&& f) -> decltype(f());
    template <typename F>
    void lifecycle(const char* what, F&& f);
    void recordError(const QString& message, int category);
    void onNotified(const QString& name);
    void seedProperties();
    /// Emits the NOTIFY signal of the property with that meta-property index
    /// when its value differs from the last one seen.
    void emitIfChanged(int index);
    void emitChangedProperties();
    void onViewChanged(unsigned values);
    template <typename T>
    void setOption(T InteractionOptions::*option, T value, const char* property);

    // Declared in this order so that the control goes first and the host last.
    std::unique_ptr<QtHost> m_host;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<Trelvoctl> m_control;

    std::vector<QVariant> m_seen; // last value seen of each property, by meta-property index
    bool m_instanceReady = false;
    bool m_shown = false;
    bool m_throwOnError = true;
    QString m_lastError;
    int m_lastErrorCategory = -1;
};

} // namespace trelvo
