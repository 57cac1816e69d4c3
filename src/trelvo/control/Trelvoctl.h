#pragma once
#include "trelvo/figure/Figure.h"
#include "trelvo/interaction/ChartInteraction.h"
#include "trelvo/platform/host/ChangeListener.h"
#include "trelvo/platform/host/EventSink.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/PropertyBag.h"
#include "trelvo/platform/host/ScreenMetrics.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/view/Renderer.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace trelvo {

namespace testing {
class TrelvoctlInternals;
}
struct MemberEntry;
class ChartInput;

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
class Trelvoctl {
public:
    explicit Trelvoctl(Host& host);
    ~Trelvoctl();
    Trelvoctl(const Trelvoctl&) = delete;
    Trelvoctl& operator=(const Trelvoctl&) = delete;

    /// Where the control's events go (none by default). The sink must outlive the control or be reset.
    void setEventSink(EventSink* sink) { m_events = sink; }
    EventSink* eventSink() const { return m_events; }
    /// Where the control's change notices go (none by default): view values,
    /// replaced properties, the figure. The listener must outlive the control or be reset.
    void setChangeListener(ChangeListener* listener) { m_listener = listener; }
    ChangeListener* changeListener() const { return m_listener; }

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
    double Xmin() const { return m_settings.m_Xmin; }
    void setXmin(double New_Xmin);
    double Xmax() const { return m_settings.m_Xmax; }
    void setXmax(double New_Xmax);
    double Ymin() const { return m_settings.m_Ymin; }
    void setYmin(double New_Ymin);
    double Ymax() const { return m_settings.m_Ymax; }
    void setYmax(double New_Ymax);
    double Zmin() const { return m_settings.m_Zmin; }
    void setZmin(double New_Zmin);
    double Zmax() const { return m_settings.m_Zmax; }
    void setZmax(double New_Zmax);
    Flag16 show3DplaneXY() const { return m_settings.m_show3DplaneXY; }
    void setShow3DplaneXY(Flag16 New_show3DplaneXY);
    double angle1() const { return m_settings.m_angle1; }
    void setAngle1(double New_angle1);
    double angle2() const { return m_settings.m_angle2; }
    void setAngle2(double New_angle2);
    Flag16 drawXYZproportional2Ranges() const { return m_settings.m_drawXYZproportional2Ranges; }
    void setDrawXYZproportional2Ranges(Flag16 New_drawXYZproportional2Ranges);
    Flag16 show3Dboundaries() const { return m_settings.m_show3Dboundaries; }
    void setShow3Dboundaries(Flag16 New_show3Dboundaries);
    Flag16 show3Daxes() const { return m_settings.m_show3Daxes; }
    void setShow3Daxes(Flag16 New_show3Daxes);
    Flag16 isPerspective() const { return m_settings.m_isPerspective; }
    void setIsPerspective(Flag16 New_isPerspective);
    Color32 LineColor() const { return m_LineColor; }
    void setLineColor(Color32 New_LineColor);
    Color32 BackColor() const { return m_BackColor; }
    void setBackColor(Color32 New_BackColor);
    std::string PictureFileName() const { return m_PictureFileName; }
    void setPictureFileName(const std::string& New_PictureFileName);
    double distanceP() const { return m_settings.m_distanceP; }
    void setDistanceP(double New_distanceP);
    double distanceO() const { return m_settings.m_distanceO; }
    void setDistanceO(double New_distanceO);
    std::int16_t BorderStyle() const { return m_BorderStyle; }
    void setBorderStyle(std::int16_t New_BorderStyle);
    Flag16 show3DaxesNames() const { return m_settings.m_show3DaxesNames; }
    void setShow3DaxesNames(Flag16 New_show3DaxesNames);
    Flag16 SelectLineByMouse() const { return m_SelectLineByMouse; }
    void setSelectLineByMouse(Flag16 New_SelectLineByMouse);
    Flag16 SelectPointByMouse() const { return m_SelectPointByMouse; }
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
    bool namesStoredPoint(int i) const { return m_figure.namesStoredPoint(i); }

    /// The chart surface and the picture holder: constituent controls, whose windows the host shows.
    Surface& PictWChart() { return *m_chart; }
    const Surface& PictWChart() const { return *m_chart; }
    Surface& PicToPrint() { return *m_printHolder; }
    const Surface& PicToPrint() const { return *m_printHolder; }

    // Read-only views of the state, for hosts, tools and tests. The project's
    // own tests get write access through trelvo/testing/TrelvoctlInternals.h.
    /// The figure's tables as they stand (a duplicate that awaits its compaction included).
    const Figure& figure() const { return m_figure; }
    const RemovalState& removal() const { return m_figure.removal(); }
    /// Slot i of `m_screen`: where point i was last drawn, in canvas units; slot 0 is the parked position.
    const ScreenPoint& screen(int i) const { return m_renderer.screen().at(i); }
    /// The upper bound of `m_screen`, always that of the figure's points.
    int screenCount() const { return m_renderer.screen().count(); }
    const ViewSettings& settings() const { return m_settings; }
    const ViewGeometry& geometry() const { return m_geometry; }
    const Renderer& renderer() const { return m_renderer; }
    const Marks& marks() const { return m_interaction.marks(); }
    const ConnectDragState& drag() const { return m_interaction.drag(); }
    const RotationState& rotation() const { return m_interaction.rotation(); }
    const Timer& TimerRedim3Dpoints() const { return *m_timerPoints; }
    const Timer& TimerRedim3Dlines() const { return *m_timerLines; }
    const Timer& Timer3DMouseMoved() const { return *m_timerMouse; }
    Flag16 hasFocus() const { return m_interaction.hasFocus(); }
    /// The host's comforts of the chart's input (none by default). The chart's
    /// window sends its raw input to PictWChart().input(), which applies them.
    InteractionOptions& interactionOptions() { return m_interaction.options(); }
    const InteractionOptions& interactionOptions() const { return m_interaction.options(); }
    /// The width of the last segment stored; a connect drag gives its segment this width.
    std::int16_t lineWidth() const { return m_figure.lineWidth(); }
    /// The point and the segment the hover marks name; 0 for none.
    std::int16_t markedPoint() const { return marks().m_markedPoint; }
    std::int16_t markedLine() const { return marks().m_markedLine; }
    /// True while a removal's compaction is still to come (the last slot of
    /// its table then repeats the element moved into the freed slot).
    bool compactionPending() const { return m_figure.compactionPending(); }
    /// The figure's points and segments, without a duplicate that awaits its compaction.
    int pointCount() const { return m_figure.pointCount() - (removal().pointCompactionPending() ? 1 : 0); }
    int segmentCount() const { return m_figure.lineCount() - (removal().lineCompactionPending() ? 1 : 0); }
    /// The zoom factor: a larger value shows the figure smaller.
    double zoom() const { return m_geometry.m_zoom; }

private:
    friend class testing::TrelvoctlInternals;
    // The member table's stores write the persisted fields.
    friend std::span<const MemberEntry> trelvoctlMembers();
    class ChartEvents;
    friend class ChartEvents;
    /// The control as the interaction sees it (TrelvoctlInteraction.cpp).
    class Actions;
    static std::unique_ptr<ChartActions> makeActions(Trelvoctl& control);
    /// Passes the figure's notices on: slots to the screen positions and the interaction, changes to the host.
    class FigureEvents;

    void Initialize();
    /// The zoom back to a new instance's 1, for the reset and the fit.
    void resetZoom();
    void setProjection3D();
    void setRanges3D();
    void notify(const char* name) { m_host.notifyChanged(name); }
    void viewChanged(unsigned values)
    {
        if (m_listener)
            m_listener->viewChanged(values);
    }
    void setViewRange(double& field, double value, const char* name, unsigned values);
    void setSwitch(Flag16& field, Flag16 value, const char* name, unsigned values = 0);
    /// Draws a segment just stored in slot n and takes its width; False when none was stored.
    Flag16 drawStoredSegment(std::int16_t n, std::int16_t width);

    // Relays of the chart's simple events.
    void PictWChart_Click();
    void PictWChart_DblClick();
    void PictWChart_Change();
    void PictWChart_Resize();
    void PictWChart_Paint();
    void PictWChart_KeyPress(std::int16_t& KeyAscii);
    void PictWChart_KeyUp(std::int16_t& KeyCode, std::int16_t& Shift);
    void PictWChart_GotFocus();
    void PictWChart_LostFocus();

    Host& m_host;
    EventSink* m_events = nullptr;
    ChangeListener* m_listener = nullptr;

    // Constituent controls.
    std::unique_ptr<ChartEvents> m_chartEvents;
    std::unique_ptr<Surface> m_chart;
    std::unique_ptr<Surface> m_printHolder;
    std::unique_ptr<Timer> m_timerPoints;
    std::unique_ptr<Timer> m_timerLines;
    std::unique_ptr<Timer> m_timerMouse;

    // Property values.
    ViewSettings m_settings;
    Flag16 m_SelectPointByMouse = kFalse;
    Flag16 m_SelectLineByMouse = kFalse;
    std::int16_t m_BorderStyle = 0;
    Color32 m_BackColor = 0;
    Color32 m_LineColor = 0;
    std::string m_PictureFileName;

    // The parts.
    Figure m_figure;
    ViewGeometry m_geometry;
    Renderer m_renderer;
    std::unique_ptr<ChartActions> m_actions;
    ChartInteraction m_interaction;
    std::unique_ptr<ChartInput> m_input;
    std::unique_ptr<FigureEvents> m_figureEvents;
};

} // namespace trelvo
