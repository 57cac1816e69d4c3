#include "trelvo/control/Trelvoctl.h"

#include "trelvo/interaction/ChartInput.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"

#include <cmath>

namespace trelvo {

/// Routes the chart surface's events to the control's handlers.
class Trelvoctl::ChartEvents : public SurfaceEvents {
public:
    explicit ChartEvents(Trelvoctl& control) : m_control(control) {}
    void Click() override { m_control.PictWChart_Click(); }
    void DblClick() override { m_control.PictWChart_DblClick(); }
    void Change() override { m_control.PictWChart_Change(); }
    void Resize() override { m_control.PictWChart_Resize(); }
    void Paint() override { m_control.PictWChart_Paint(); }
    void GotFocus() override { m_control.PictWChart_GotFocus(); }
    void LostFocus() override { m_control.PictWChart_LostFocus(); }
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) override { m_control.PictWChart_KeyDown(KeyCode, Shift); }
    void KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) override { m_control.PictWChart_KeyUp(KeyCode, Shift); }
    void KeyPress(std::int16_t& KeyAscii) override { m_control.PictWChart_KeyPress(KeyAscii); }
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.PictWChart_MouseDown(Button, Shift, x, y);
    }
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.PictWChart_MouseMove(Button, Shift, x, y);
    }
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.PictWChart_MouseUp(Button, Shift, x, y);
    }

private:
    Trelvoctl& m_control;
};

class Trelvoctl::FigureEvents final : public FigureObserver {
public:
    explicit FigureEvents(Trelvoctl& control) : m_control(control) {}
    void stored(FigureTable table, int slot) override
    {
        if (table == FigureTable::Points)
            m_control.m_renderer.pointStored(slot);
    }
    void copied(FigureTable table, int from, int to) override
    {
        if (table == FigureTable::Points)
            m_control.m_renderer.pointCopied(from, to);
    }
    void moved(FigureTable table, int from, int to) override { m_control.m_interaction.moved(table, from, to); }
    void removed(FigureTable table, int slot) override { m_control.m_interaction.removed(table, slot); }
    void cleared(FigureTable table) override { m_control.m_interaction.cleared(table); }
    void changed(FigureChange change) override
    {
        if (m_control.m_listener)
            m_control.m_listener->figureChanged(change);
    }

private:
    Trelvoctl& m_control;
};

namespace {

// A timer tick comes from the message loop, which has no one to hand an
// error to: the tick's own work is left where the error stopped it.
template <typename F>
std::function<void()> tickHandler(F f)
{
    return [f]() {
        try {
            f();
        } catch (const Error&) {
        }
    };
}

} // namespace

Trelvoctl::Trelvoctl(Host& host)
    : m_host(host), m_chartEvents(std::make_unique<ChartEvents>(*this)),
      m_chart(std::make_unique<Surface>(host, SurfaceRole::Chart)),
      m_printHolder(std::make_unique<Surface>(host, SurfaceRole::PrintHolder)),
      m_timerPoints(host.createTimer(tickHandler([this] { TimerRedim3Dpoints_Timer(); }))),
      m_timerLines(host.createTimer(tickHandler([this] { TimerRedim3Dlines_Timer(); }))),
      m_timerMouse(host.createTimer(tickHandler([this] { Timer3DMouseMoved_Timer(); }))),
      m_renderer(*m_chart, m_settings, m_geometry, m_figure), m_actions(makeActions(*this)),
      m_interaction(*m_actions, *m_chart, *m_timerMouse, m_figure, m_settings, m_geometry, m_renderer.screen()),
      m_input(std::make_unique<ChartInput>(m_interaction, host)),
      m_figureEvents(std::make_unique<FigureEvents>(*this))
{
    m_figure.setObserver(m_figureEvents.get());

    // The chart and the picture holder with their initial colours, places and sizes.
    Surface& chart = *m_chart;
    chart.setBackColor(static_cast<Color32>(0x80000005u));
    chart.setForeColor(static_cast<Color32>(0x80000008u));
    chart.setFillColor(0x000000FF);
    chart.Move(180, 144, 4284, 4092);
    chart.setEvents(m_chartEvents.get());
    chart.setInput(m_input.get());

    Surface& holder = *m_printHolder;
    holder.setVisible(false);
    holder.setAutoSize(true);
    holder.setBackColor(static_cast<Color32>(0x80000005u));
    holder.setForeColor(static_cast<Color32>(0x80000008u));
    holder.Move(4536, 4644, 696, 624);

    m_timerPoints->setInterval(1);
    m_timerPoints->setEnabled(false);
    m_timerLines->setInterval(1);
    m_timerLines->setEnabled(false);
    m_timerMouse->setInterval(300);
    m_timerMouse->setEnabled(true);

    Initialize();
}

Trelvoctl::~Trelvoctl()
{
    // Terminate: nothing of its own; the timers go first so that no tick reaches a dying control.
    m_timerPoints.reset();
    m_timerLines.reset();
    m_timerMouse.reset();
    m_chart->setEvents(nullptr);
    m_chart->setInput(nullptr);
    m_figure.setObserver(nullptr);
}

void Trelvoctl::Initialize()
{
    m_figure.initialize(); // the tables with slot 0 alone, and the line width 1

    g_twipsPerPixelX = roundToInt<std::int16_t>(m_host.twipsPerPixelX(), "TwipsPerPixelX");
    g_twipsPerPixelY = roundToInt<std::int16_t>(m_host.twipsPerPixelY(), "TwipsPerPixelY");

    m_timerMouse->setEnabled(false);

    m_settings.m_isPerspective = kFalse;

    setXmin(-10);
    setYmin(-10);
    setZmin(-10);
    setXmax(10);
    setYmax(10);
    setZmax(10);

    setAngle1(-35);
    setAngle2(65);

    m_settings.m_distanceO = 120;
    m_settings.m_distanceP = 100;

    m_geometry.m_zoom = 1;

    m_settings.m_drawXYZproportional2Ranges = kTrue;
    m_settings.m_show3Dboundaries = kTrue;
    m_settings.m_show3DplaneXY = kTrue;

    m_SelectLineByMouse = kTrue;
    m_SelectPointByMouse = kTrue;

    // No marks, no drag, no button held, no focus; what is nowhere rests at the parked position.
    const ScreenPoint parked = m_interaction.parkedPosition();
    m_interaction.initialize(parked);
    m_renderer.park(parked);
}

void Trelvoctl::Show()
{
    m_chart->setBorderStyle(m_BorderStyle);
    setProjection3D();
    setRanges3D();
}

void Trelvoctl::Resize()
{
    m_chart->Move(0, 0, m_host.controlWidth(), m_host.controlHeight());
    Show3D(kTrue);
}

void Trelvoctl::Paint()
{
    Show3D(kTrue);
}

void Trelvoctl::GotFocus()
{
    m_chart->SetFocus();
}

void Trelvoctl::PictWChart_GotFocus()
{
    m_interaction.gotFocus();
}

void Trelvoctl::PictWChart_LostFocus()
{
    m_interaction.lostFocus();
}

// The relays pass the surface's own variables on, so a host's change reaches the surface.
void Trelvoctl::PictWChart_Click()
{
    if (m_events)
        m_events->Click();
}

void Trelvoctl::PictWChart_DblClick()
{
    if (m_events)
        m_events->DblClick();
}

void Trelvoctl::PictWChart_Change()
{
    if (m_events)
        m_events->Change();
}

void Trelvoctl::PictWChart_Resize()
{
    if (m_events)
        m_events->Resize();
}

void Trelvoctl::PictWChart_Paint()
{
    if (m_events)
        m_events->Paint();
}

void Trelvoctl::PictWChart_KeyPress(std::int16_t& KeyAscii)
{
    if (m_events)
        m_events->KeyPress(KeyAscii);
}

void Trelvoctl::PictWChart_KeyUp(std::int16_t& KeyCode, std::int16_t& Shift)
{
    if (m_events)
        m_events->KeyUp(KeyCode, Shift);
}

std::int32_t Trelvoctl::hwnd() const
{
    return m_chart->hWnd();
}

std::int32_t Trelvoctl::hDC() const
{
    return m_chart->hDC();
}

void Trelvoctl::setProjection3D()
{
    m_geometry.setProjection3D(m_settings.m_distanceO, m_settings.m_angle1, m_settings.m_angle2);
}

void Trelvoctl::setRanges3D()
{
    m_geometry.setRanges(m_settings);
    Show3D(kTrue);
}

void Trelvoctl::Show3D(Flag16 withoutTrails)
{
    m_renderer.Show3D(withoutTrails, m_interaction.rotation());
}

void Trelvoctl::draw3Dsystem()
{
    m_renderer.draw3Dsystem(m_interaction.rotation());
}

} // namespace trelvo
