#pragma once
/// @file
/// What a Trelvoctl is made of, behind its public class. Included by the
/// control's own sources, the member table and the white-box test access;
/// never by a public header and never installed.
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/figure/Figure.h"
#include "trelvo/interaction/ChartInteraction.h"
#include "trelvo/platform/host/ChangeListener.h"
#include "trelvo/platform/host/EventSink.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/view/Renderer.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace trelvo {

class ChartActions;
class ChartInput;

/// A control's constituent controls, property values and parts (the figure,
/// the view, the renderer, the interaction), the steps its members share,
/// and the relays of the chart's simple events. `q` is the public object
/// the parts call back into (its members are the ones the interaction and
/// the timers run).
class TrelvoctlPrivate {
public:
    TrelvoctlPrivate(Trelvoctl& control, Host& host);
    ~TrelvoctlPrivate();
    TrelvoctlPrivate(const TrelvoctlPrivate&) = delete;
    TrelvoctlPrivate& operator=(const TrelvoctlPrivate&) = delete;

    static TrelvoctlPrivate& get(Trelvoctl& control) { return *control.d; }
    static const TrelvoctlPrivate& get(const Trelvoctl& control) { return *control.d; }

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
    void viewAdjusted()
    {
        if (m_listener)
            m_listener->viewAdjusted();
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

    Trelvoctl& q;
    Host& m_host;
    EventSink* m_events = nullptr;
    ChangeListener* m_listener = nullptr;

    // Constituent controls.
    std::unique_ptr<SurfaceEvents> m_chartEvents;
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
    /// The control as the interaction sees it (TrelvoctlInteraction.cpp).
    std::unique_ptr<ChartActions> m_actions;
    ChartInteraction m_interaction;
    std::unique_ptr<ChartInput> m_input;
    /// Passes the figure's notices on: slots to the screen positions and the interaction, changes to the host.
    std::unique_ptr<FigureObserver> m_figureEvents;
};

/// The control's side of the interaction (TrelvoctlInteraction.cpp).
std::unique_ptr<ChartActions> makeChartActions(TrelvoctlPrivate& control);

} // namespace trelvo
