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
    Q_PROPERTY(qint32 hwnd READ hwnd)
    Q_PROPERTY(qint32 hDC READ hDC)
    Q_PROPERTY(double Xmin READ Xmin WRITE setXmin NOTIFY XminChanged)
    Q_PROPERTY(double Xmax READ Xmax WRITE setXmax NOTIFY XmaxChanged)
    Q_PROPERTY(double Ymin READ Ymin WRITE setYmin NOTIFY YminChanged)
    Q_PROPERTY(double Ymax READ Ymax WRITE setYmax NOTIFY YmaxChanged)
    Q_PROPERTY(double Zmin READ Zmin WRITE setZmin NOTIFY ZminChanged)
    Q_PROPERTY(double Zmax READ Zmax WRITE setZmax NOTIFY ZmaxChanged)
    Q_PROPERTY(qint16 show3DplaneXY READ show3DplaneXY WRITE setShow3DplaneXY NOTIFY show3DplaneXYChanged)
    Q_PROPERTY(double angle1 READ angle1 WRITE setAngle1 NOTIFY angle1Changed DESIGNABLE false)
    Q_PROPERTY(double angle2 READ angle2 WRITE setAngle2 NOTIFY angle2Changed DESIGNABLE false)
    Q_PROPERTY(qint16 drawXYZproportional2Ranges READ drawXYZproportional2Ranges WRITE setDrawXYZproportional2Ranges
                   NOTIFY drawXYZproportional2RangesChanged)
    Q_PROPERTY(qint16 show3Dboundaries READ show3Dboundaries WRITE setShow3Dboundaries NOTIFY show3DboundariesChanged)
    Q_PROPERTY(qint16 show3Daxes READ show3Daxes WRITE setShow3Daxes NOTIFY show3DaxesChanged)
    Q_PROPERTY(qint16 isPerspective READ isPerspective WRITE setIsPerspective NOTIFY isPerspectiveChanged)
    Q_PROPERTY(qint32 LineColor READ LineColor WRITE setLineColor NOTIFY LineColorChanged)
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor NOTIFY BackColorChanged)
    Q_PROPERTY(QString PictureFileName READ PictureFileName WRITE setPictureFileName NOTIFY PictureFileNameChanged)
    Q_PROPERTY(double distanceP READ distanceP WRITE setDistanceP NOTIFY distancePChanged)
    Q_PROPERTY(double distanceO READ distanceO WRITE setDistanceO NOTIFY distanceOChanged)
    Q_PROPERTY(qint16 BorderStyle READ BorderStyle WRITE setBorderStyle NOTIFY BorderStyleChanged)
    Q_PROPERTY(qint16 show3DaxesNames READ show3DaxesNames WRITE setShow3DaxesNames NOTIFY show3DaxesNamesChanged)
    Q_PROPERTY(qint16 SelectLineByMouse READ SelectLineByMouse WRITE setSelectLineByMouse NOTIFY SelectLineByMouseChanged)
    Q_PROPERTY(qint16 SelectPointByMouse READ SelectPointByMouse WRITE setSelectPointByMouse
                   NOTIFY SelectPointByMouseChanged)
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

    // Properties.
    qint32 hwnd() const;
    qint32 hDC() const;
    double Xmin() const { return m_control->Xmin(); }
    void setXmin(double v);
    double Xmax() const { return m_control->Xmax(); }
    void setXmax(double v);
    double Ymin() const { return m_control->Ymin(); }
    void setYmin(double v);
    double Ymax() const { return m_control->Ymax(); }
    void setYmax(double v);
    double Zmin() const { return m_control->Zmin(); }
    void setZmin(double v);
    double Zmax() const { return m_control->Zmax(); }
    void setZmax(double v);
    qint16 show3DplaneXY() const { return m_control->show3DplaneXY(); }
    void setShow3DplaneXY(qint16 v);
    double angle1() const { return m_control->angle1(); }
    void setAngle1(double v);
    double angle2() const { return m_control->angle2(); }
    void setAngle2(double v);
    qint16 drawXYZproportional2Ranges() const { return m_control->drawXYZproportional2Ranges(); }
    void setDrawXYZproportional2Ranges(qint16 v);
    qint16 show3Dboundaries() const { return m_control->show3Dboundaries(); }
    void setShow3Dboundaries(qint16 v);
    qint16 show3Daxes() const { return m_control->show3Daxes(); }
    void setShow3Daxes(qint16 v);
    qint16 isPerspective() const { return m_control->isPerspective(); }
    void setIsPerspective(qint16 v);
    qint32 LineColor() const { return m_control->LineColor(); }
    void setLineColor(qint32 v);
    qint32 BackColor() const { return m_control->BackColor(); }
    void setBackColor(qint32 v);
    QString PictureFileName() const;
    void setPictureFileName(const QString& v);
    double distanceP() const { return m_control->distanceP(); }
    void setDistanceP(double v);
    double distanceO() const { return m_control->distanceO(); }
    void setDistanceO(double v);
    qint16 BorderStyle() const { return m_control->BorderStyle(); }
    void setBorderStyle(qint16 v);
    qint16 show3DaxesNames() const { return m_control->show3DaxesNames(); }
    void setShow3DaxesNames(qint16 v);
    qint16 SelectLineByMouse() const { return m_control->SelectLineByMouse(); }
    void setSelectLineByMouse(qint16 v);
    qint16 SelectPointByMouse() const { return m_control->SelectPointByMouse(); }
    void setSelectPointByMouse(qint16 v);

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
    /// Takes the zoom back to 1, the pan to 0 and the angles and distances
    /// to a new instance's, and redraws.
    void resetView();
    /// Removes the marked point and then the marked segment, as the chart's
    /// Delete key does.
    void deleteMarked();
    /// Loads as LoadFigure does and tells why the load stopped early: where
    /// and why the file is malformed, or why it could not be opened; empty
    /// when it was read to its end.
    QString loadFigureReport(const QString& filename, qint16 changeXYZranges = kFalse);

    // Methods of the automation interface.
    Q_INVOKABLE void SaveFigure(const QString& filename);
    Q_INVOKABLE void LoadFigure(const QString& filename, qint16 changeXYZranges = kFalse);
    Q_INVOKABLE void SaveImage(const QString& filename);
    Q_INVOKABLE void PrintImage();
    Q_INVOKABLE void draw3Dsystem();
    Q_INVOKABLE void vector(double a1, double a2, double a3);
    Q_INVOKABLE void showVector(double x, double y);
    Q_INVOKABLE void rotateByZaxe(double angleDegrees);
    Q_INVOKABLE void Zoom(double mult);
    Q_INVOKABLE void Show3D(qint16 withoutTrails);
    Q_INVOKABLE void rotateByXaxe(double angleDegrees);
    Q_INVOKABLE void rotateByYaxe(double angleDegrees);
    Q_INVOKABLE qint16 AddPoint3D(double x1, double y1, double z1, qint16 width, qint32 color);
    Q_INVOKABLE qint16 RemovePoint3D(double x1, double y1, double z1, qint16 updateGraphArea);
    Q_INVOKABLE qint16 AddLine3D(double x1, double y1, double z1, double x2, double y2, double z2, qint16 width,
                                 qint32 color);
    Q_INVOKABLE qint16 AddLine3DbyPoints(qint16 PointIndex1, qint16 PointIndex2, qint16 width, qint32 color);
    Q_INVOKABLE qint16 RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                                    qint16 updateGraphArea);
    Q_INVOKABLE void ClearAll3Dsegments();
    Q_INVOKABLE void ClearAll3D();

    /// The message of the error of the last call ("" when it succeeded), or
    /// of the last error with no caller.
    Q_INVOKABLE QString lastError() const { return m_lastError; }
    /// Its trelvo::ErrorCategory as a number; -1 for none (or a non-trelvo exception).
    Q_INVOKABLE int lastErrorCategory() const { return m_lastErrorCategory; }

public slots:
    /// The container's repaint: the control's Paint (a full redraw).
    void repaintChart();

signals:
    // The control's events, ids 1 to 16; arguments by reference.
    void LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, qint16& width,
                      qint32& color);
    void PointSelected(double& x, double& y, double& z, qint16& width, qint32& color);
    void WriteProperties(trelvo::PropertyBag& PropBag);
    void Resize();
    void ReadProperties(trelvo::PropertyBag& PropBag);
    void Paint();
    void MouseUp(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseMove(qint16& Button, qint16& Shift, float& x, float& y);
    void MouseDown(qint16& Button, qint16& Shift, float& x, float& y);
    void KeyUp(qint16& KeyCode, qint16& Shift);
    void KeyPress(qint16& KeyAscii);
    void KeyDown(qint16& KeyCode, qint16& Shift);
    void InitProperties();
    void DblClick();
    void Click();
    void Change();

    // Property changes.
    void XminChanged();
    void XmaxChanged();
    void YminChanged();
    void YmaxChanged();
    void ZminChanged();
    void ZmaxChanged();
    void show3DplaneXYChanged();
    void angle1Changed();
    void angle2Changed();
    void drawXYZproportional2RangesChanged();
    void show3DboundariesChanged();
    void show3DaxesChanged();
    void isPerspectiveChanged();
    void LineColorChanged();
    void BackColorChanged();
    void PictureFileNameChanged();
    void distancePChanged();
    void distanceOChanged();
    void BorderStyleChanged();
    void show3DaxesNamesChanged();
    void SelectLineByMouseChanged();
    void SelectPointByMouseChanged();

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
    /// The zoom or the pan changed through the wheel, a Ctrl drag,
    /// fitToFigure() or resetView().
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
