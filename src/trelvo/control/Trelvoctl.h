#pragma once
#include "trelvo/figure/Figure.h"
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/ChangeListener.h"
#include "trelvo/platform/host/EventSink.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/InteractionOptions.h"
#include "trelvo/platform/host/PropertyBag.h"
#include "trelvo/platform/host/Surface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace trelvo {

class TrelvoctlPrivate;

/// The 3D wireframe control: a figure of up to 16 points and 16 segments in a
/// reference frame, drawn on its chart surface, turned, panned and zoomed by
/// mouse and keys, edited by its methods, and saved, loaded, captured and printed.
///
/// Constructing it creates its constituent surfaces and timers through the
/// host and runs Initialize; the host then calls InitProperties (a new
/// instance) or ReadProperties (a stored one), and Show, Resize and Paint as
/// they occur. Everything runs on one thread.
///
/// The control is the composition of its parts (the figure, the view, the
/// interaction, the chart surface) and the members of its automation
/// interface. It pushes change notices to the listener its host registers,
/// so a host never has to poll its properties or its figure.
///
/// Its parts and state live behind a private implementation: the class
/// holds one pointer, so a change inside the control changes neither this
/// header nor the size of the object a host holds.
class Trelvoctl {
public:
    explicit Trelvoctl(Host& host);
    ~Trelvoctl();
    Trelvoctl(const Trelvoctl&) = delete;
    Trelvoctl& operator=(const Trelvoctl&) = delete;

    /// Where the control's events go (none by default). The sink must outlive the control or be reset.
    void setEventSink(EventSink* sink);
    EventSink* eventSink() const;
    /// Where the control's change notices go (none by default): view values,
    /// replaced properties, the figure. The listener must outlive the control or be reset.
    void setChangeListener(ChangeListener* listener);
    ChangeListener* changeListener() const;

    // Lifecycle handlers, called by the host.
    void InitProperties();
    void ReadProperties(PropertyBag& PropBag);
    void WriteProperties(PropertyBag& PropBag);
    void Show();
    void Resize();
    void Paint();
    void GotFocus();

    // Files and output.
    void SaveFigure(const std::string& filename);
    void LoadFigure(const std::string& filename, Flag16 changeXYZranges = kFalse);
    /// Loads as LoadFigure does and tells why the load stopped early: where and
    /// why the file is malformed ("line 4, field 2: 'abc' is not a number (y of
    /// point 2)") or why it could not be opened; empty when it was read to its end.
    std::string loadFigureReport(const std::string& filename, Flag16 changeXYZranges = kFalse);
    void SaveImage(const std::string& filename);
    void PrintImage();

    // Properties.
    std::int32_t hwnd() const;
    std::int32_t hDC() const;
    double Xmin() const;
    void setXmin(double New_Xmin);
    double Xmax() const;
    void setXmax(double New_Xmax);
    double Ymin() const;
    void setYmin(double New_Ymin);
    double Ymax() const;
    void setYmax(double New_Ymax);
    double Zmin() const;
    void setZmin(double New_Zmin);
    double Zmax() const;
    void setZmax(double New_Zmax);
    Flag16 show3DplaneXY() const;
    void setShow3DplaneXY(Flag16 New_show3DplaneXY);
    double angle1() const;
    void setAngle1(double New_angle1);
    double angle2() const;
    void setAngle2(double New_angle2);
    Flag16 drawXYZproportional2Ranges() const;
    void setDrawXYZproportional2Ranges(Flag16 New_drawXYZproportional2Ranges);
    Flag16 show3Dboundaries() const;
    void setShow3Dboundaries(Flag16 New_show3Dboundaries);
    Flag16 show3Daxes() const;
    void setShow3Daxes(Flag16 New_show3Daxes);
    Flag16 isPerspective() const;
    void setIsPerspective(Flag16 New_isPerspective);
    Color32 LineColor() const;
    void setLineColor(Color32 New_LineColor);
    Color32 BackColor() const;
    void setBackColor(Color32 New_BackColor);
    std::string PictureFileName() const;
    void setPictureFileName(const std::string& New_PictureFileName);
    double distanceP() const;
    void setDistanceP(double New_distanceP);
    double distanceO() const;
    void setDistanceO(double New_distanceO);
    std::int16_t BorderStyle() const;
    void setBorderStyle(std::int16_t New_BorderStyle);
    Flag16 show3DaxesNames() const;
    void setShow3DaxesNames(Flag16 New_show3DaxesNames);
    Flag16 SelectLineByMouse() const;
    void setSelectLineByMouse(Flag16 New_SelectLineByMouse);
    Flag16 SelectPointByMouse() const;
    void setSelectPointByMouse(Flag16 New_SelectPointByMouse);

    // Drawing.
    void Show3D(Flag16 withoutTrails);
    void draw3Dsystem();

    // The figure.
    Flag16 AddPoint3D(double x1, double y1, double z1, std::int16_t width, Color32 color);
    Flag16 RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea);
    Flag16 AddLine3D(double x1, double y1, double z1, double x2, double y2, double z2, std::int16_t width,
                     Color32 color);
    Flag16 AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                             Color32 color);
    Flag16 RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2, Flag16 updateGraphArea);
    void ClearAll3Dsegments();
    void ClearAll3D();

    // Transforms.
    void vector(double a1, double a2, double a3);
    void showVector(double x, double y);
    void rotateByXaxe(double angleDegrees);
    void rotateByYaxe(double angleDegrees);
    void rotateByZaxe(double angleDegrees);
    void Zoom(double mult);
    /// Takes the view back to a new instance's: the pan to 0, the zoom to 1,
    /// the angles and the distances to their defaults through their sets
    /// (each notified as a set notifies); then redraws.
    void resetView();

    // Comforts for hosts; the control's own members never call them.
    /// Sets the six ranges to the figure's bounding box with a margin of a
    /// tenth of its largest extent on each side, takes the zoom back to 1 and
    /// the pan to 0, and redraws. An empty figure changes nothing.
    void fitToFigure();
    /// Removes the marked point and then the marked segment, as the Delete
    /// key does (with no KeyDown event: no key was pressed).
    void deleteMarked();

    // The chart's input handlers, in canvas units; the platform calls them.
    void PictWChart_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void PictWChart_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void PictWChart_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y);
    void PictWChart_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);

    // Timer ticks; the host's timers call them.
    void TimerRedim3Dpoints_Timer();
    void TimerRedim3Dlines_Timer();
    void Timer3DMouseMoved_Timer();

    /// Completes any pending compaction at once (a loader does this before it
    /// takes the point count as its offset).
    void completePendingCompactions();
    /// True when index i names a stored point (not one whose removal awaits its tick).
    bool namesStoredPoint(int i) const;

    /// The chart surface and the picture holder: constituent controls, whose windows the host shows.
    Surface& PictWChart();
    const Surface& PictWChart() const;
    Surface& PicToPrint();
    const Surface& PicToPrint() const;

    // What a host reads of the control's state. The project's own tests
    // reach the parts themselves through a white-box header of their own.
    /// The figure's tables as they stand (a duplicate that awaits its compaction included).
    const Figure& figure() const;
    /// Slot i of `m_screen`: where point i was last drawn, in canvas units; slot 0 is the parked position.
    const ScreenPoint& screen(int i) const;
    /// The upper bound of `m_screen`, always that of the figure's points.
    int screenCount() const;
    const Timer& TimerRedim3Dpoints() const;
    const Timer& TimerRedim3Dlines() const;
    const Timer& Timer3DMouseMoved() const;
    Flag16 hasFocus() const;
    /// The host's comforts of the chart's input (none by default). The chart's
    /// window sends its raw input to PictWChart().input(), which applies them.
    InteractionOptions& interactionOptions();
    const InteractionOptions& interactionOptions() const;
    /// The width of the last segment stored; a connect drag gives its segment this width.
    std::int16_t lineWidth() const;
    /// The point and the segment the hover marks name; 0 for none.
    std::int16_t markedPoint() const;
    std::int16_t markedLine() const;
    /// True from a press on a marked point until its release: a connect drag runs.
    bool connecting() const;
    /// True while a removal's compaction is still to come (the last slot of
    /// its table then repeats the element moved into the freed slot).
    bool compactionPending() const;
    /// The figure's points and segments, without a duplicate that awaits its compaction.
    int pointCount() const;
    int segmentCount() const;
    /// The zoom factor: a larger value shows the figure smaller.
    double zoom() const;
    /// The pan offset added to every projected position, in canvas units (showVector).
    double panX() const;
    double panY() const;

private:
    friend class TrelvoctlPrivate;
    std::unique_ptr<TrelvoctlPrivate> d;
};

} // namespace trelvo
