/*
 * Ties the control's parts together: surfaces, timers, figure, geometry, renderer and interaction.
 * The constructor builds and links them in TrelvoctlPrivate, then Initialize sets the defaults.
 * Surface events come in through ChartEvents and go on to the interaction or the host's sink;
 * figure changes come in through FigureEvents and go on to the renderer, the interaction and the
 * host's listener. Redraws end in Show3D, which gives the renderer the interaction's current
 * rotation.
 */
#include "trelvo/control/Trelvoctl.h"

#include "trelvo/control/TrelvoctlPrivate.h"
#include "trelvo/interaction/ChartActions.h"
#include "trelvo/interaction/ChartInput.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/ScreenMetrics.h"

#include <cmath>

namespace trelvo {

namespace {

/// Routes the chart surface's events to the control's handlers.
class ChartEvents final : public SurfaceEvents {
public:
    explicit ChartEvents(TrelvoctlPrivate& control) : m_control(control) {}
    void Click() override { m_control.PictWChart_Click(); }
    void DblClick() override { m_control.PictWChart_DblClick(); }
    void Change() override { m_control.PictWChart_Change(); }
    void Resize() override { m_control.PictWChart_Resize(); }
    void Paint() override { m_control.PictWChart_Paint(); }
    void GotFocus() override { m_control.PictWChart_GotFocus(); }
    void LostFocus() override { m_control.PictWChart_LostFocus(); }
    // Key-down and mouse events go through q, because their handlers are public members of the
    // control that the platform may also call; the other handlers belong to TrelvoctlPrivate.
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) override { m_control.q.PictWChart_KeyDown(KeyCode, Shift); }
    void KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) override { m_control.PictWChart_KeyUp(KeyCode, Shift); }
    void KeyPress(std::int16_t& KeyAscii) override { m_control.PictWChart_KeyPress(KeyAscii); }
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.q.PictWChart_MouseDown(Button, Shift, x, y);
    }
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.q.PictWChart_MouseMove(Button, Shift, x, y);
    }
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override
    {
        m_control.q.PictWChart_MouseUp(Button, Shift, x, y);
    }

private:
    TrelvoctlPrivate& m_control;
};

// Keeps the parts that refer to figure slots in step with the figure: the renderer for stored and
// copied points, the interaction for moved, removed and cleared elements of either table.
class FigureEvents final : public FigureObserver {
public:
    explicit FigureEvents(TrelvoctlPrivate& control) : m_control(control) {}
    void stored(FigureTable table, int slot) override
    {
        // The renderer keeps one screen position for each point slot, so changes to the segment
        // table do not concern it.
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
        // Changes made before a host registers its listener, such as the table setup in
        // Initialize, go unreported.
        if (m_control.m_listener)
            m_control.m_listener->figureChanged(change);
    }

private:
    TrelvoctlPrivate& m_control;
};

// A timer tick comes from the message loop, which has no one to hand an
// error to: the tick's own work is left where the error stopped it.
template <typename F>
std::function<void()> tickHandler(F f)
{
    // The handler holds its own copy of f, since the timer keeps it long after this call returns.
    // An exception of a type other than Error still leaves the tick.
    return [f]() {
        try {
            f();
        } catch (const Error&) {
        }
    };
}

} // namespace

// A host's object is this one pointer, whatever the control holds: new state
// belongs in TrelvoctlPrivate, so that it changes no host's binary.
static_assert(sizeof(Trelvoctl) == sizeof(void*));

Trelvoctl::Trelvoctl(Host& host) : d(std::make_unique<TrelvoctlPrivate>(*this, host))
{
    // Runs here and not in the constructor of TrelvoctlPrivate, because Initialize calls the
    // control's own setters, which reach their state through d, and d is still null until
    // make_unique has returned.
    d->Initialize();
}

// Defined here because unique_ptr needs the complete TrelvoctlPrivate to delete it, and the public
// header only declares that class.
Trelvoctl::~Trelvoctl() = default;

// Members are initialised in the order of their declaration, whatever the order written here. The
// chart, the timers and the actions must therefore be declared before the parts that dereference
// their pointers.
TrelvoctlPrivate::TrelvoctlPrivate(Trelvoctl& control, Host& host)
    : q(control), m_host(host), m_chartEvents(std::make_unique<ChartEvents>(*this)),
      m_chart(std::make_unique<Surface>(host, SurfaceRole::Chart)),
      m_printHolder(std::make_unique<Surface>(host, SurfaceRole::PrintHolder)),
      m_timerPoints(host.createTimer(tickHandler([&control] { control.TimerRedim3Dpoints_Timer(); }))),
      m_timerLines(host.createTimer(tickHandler([&control] { control.TimerRedim3Dlines_Timer(); }))),
      m_timerMouse(host.createTimer(tickHandler([&control] { control.Timer3DMouseMoved_Timer(); }))),
      m_renderer(*m_chart, m_settings, m_geometry, m_figure), m_actions(makeChartActions(*this)),
      m_interaction(*m_actions, *m_chart, *m_timerMouse, m_figure, m_settings, m_geometry, m_renderer.screen()),
      m_input(std::make_unique<ChartInput>(m_interaction, host)),
      m_figureEvents(std::make_unique<FigureEvents>(*this))
{
    // Connected in the body, once the renderer and the interaction that the observer calls exist.
    m_figure.setObserver(m_figureEvents.get());

    // The chart and the picture holder with their initial colours, places and sizes.
    Surface& chart = *m_chart;
    chart.setBackColor(static_cast<Color32>(0x80000005u));
    chart.setForeColor(static_cast<Color32>(0x80000008u));
    chart.setFillColor(0x000000FF);
    // This place lasts until the first Resize, which stretches the chart over the whole control.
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
}

TrelvoctlPrivate::~TrelvoctlPrivate()
{
    // Terminate: nothing of its own; the timers go first so that no tick reaches a dying control.
    m_timerPoints.reset();
    m_timerLines.reset();
    m_timerMouse.reset();
    // The chart and the figure are members and outlive this body, so they are detached from the
    // event, input and observer objects, which may be destroyed before them.
    m_chart->setEvents(nullptr);
    m_chart->setInput(nullptr);
    m_figure.setObserver(nullptr);
}

void TrelvoctlPrivate::Initialize()
{
    m_figure.initialize(); // the tables with slot 0 alone, and the line width 1

    g_twipsPerPixelX = roundToInt<std::int16_t>(m_host.twipsPerPixelX(), "TwipsPerPixelX");
    g_twipsPerPixelY = roundToInt<std::int16_t>(m_host.twipsPerPixelY(), "TwipsPerPixelY");

    // Stops the timer that the constructor left enabled.
    m_timerMouse->setEnabled(false);

    m_settings.m_isPerspective = kFalse;

    // No sink or listener can be registered during construction, so notices from these setters
    // reach no host.
    q.setXmin(-10);
    q.setYmin(-10);
    q.setZmin(-10);
    q.setXmax(10);
    q.setYmax(10);
    q.setZmax(10);

    q.setAngle1(-35);
    q.setAngle2(65);

    // Stored directly, without a projection update at this point; setProjection3D, which Show
    // calls, hands m_distanceO to the geometry.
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
    // Both parts get the same position, so that slot 0 of the screen table agrees with the
    // interaction on where a parked point lies.
    m_renderer.park(parked);
}

void Trelvoctl::Show()
{
    // The order lets one redraw show everything: the border and projection are set first, then
    // setRanges3D takes over the ranges and draws.
    d->m_chart->setBorderStyle(d->m_BorderStyle);
    d->setProjection3D();
    d->setRanges3D();
}

void Trelvoctl::Resize()
{
    // The chart is moved before the redraw, so that the figure is drawn for the new size.
    d->m_chart->Move(0, 0, d->m_host.controlWidth(), d->m_host.controlHeight());
    Show3D(kTrue);
}

void Trelvoctl::Paint()
{
    Show3D(kTrue);
}

void Trelvoctl::GotFocus()
{
    // Only hands the focus on; the interaction learns of it when the surface reports back through
    // PictWChart_GotFocus.
    d->m_chart->SetFocus();
}

void TrelvoctlPrivate::PictWChart_GotFocus()
{
    m_interaction.gotFocus();
}

void TrelvoctlPrivate::PictWChart_LostFocus()
{
    m_interaction.lostFocus();
}

// The relays pass the surface's own variables on, so a host's change reaches the surface.
void TrelvoctlPrivate::PictWChart_Click()
{
    // There is no sink by default, and the event then ends here.
    if (m_events)
        m_events->Click();
}

void TrelvoctlPrivate::PictWChart_DblClick()
{
    if (m_events)
        m_events->DblClick();
}

void TrelvoctlPrivate::PictWChart_Change()
{
    if (m_events)
        m_events->Change();
}

void TrelvoctlPrivate::PictWChart_Resize()
{
    if (m_events)
        m_events->Resize();
}

void TrelvoctlPrivate::PictWChart_Paint()
{
    if (m_events)
        m_events->Paint();
}

void TrelvoctlPrivate::PictWChart_KeyPress(std::int16_t& KeyAscii)
{
    if (m_events)
        m_events->KeyPress(KeyAscii);
}

void TrelvoctlPrivate::PictWChart_KeyUp(std::int16_t& KeyCode, std::int16_t& Shift)
{
    if (m_events)
        m_events->KeyUp(KeyCode, Shift);
}

std::int32_t Trelvoctl::hwnd() const
{
    return d->m_chart->hWnd();
}

std::int32_t Trelvoctl::hDC() const
{
    return d->m_chart->hDC();
}

void TrelvoctlPrivate::setProjection3D()
{
    // Asks for no redraw, so a caller that wants the change seen must follow with Show3D or
    // setRanges3D.
    m_geometry.setProjection3D(m_settings.m_distanceO, m_settings.m_angle1, m_settings.m_angle2);
}

void TrelvoctlPrivate::setRanges3D()
{
    m_geometry.setRanges(m_settings);
    // Unlike setProjection3D, this redraws at once, so a projection change belongs before it.
    q.Show3D(kTrue);
}

void Trelvoctl::Show3D(Flag16 withoutTrails)
{
    // The rotation is state of the interaction, so it is passed along with each draw.
    d->m_renderer.Show3D(withoutTrails, d->m_interaction.rotation());
}

void Trelvoctl::draw3Dsystem()
{
    d->m_renderer.draw3Dsystem(d->m_interaction.rotation());
}

// The control does not own the sink; null switches the relays off.
void Trelvoctl::setEventSink(EventSink* sink) { d->m_events = sink; }
EventSink* Trelvoctl::eventSink() const { return d->m_events; }
void Trelvoctl::setChangeListener(ChangeListener* listener) { d->m_listener = listener; }
ChangeListener* Trelvoctl::changeListener() const { return d->m_listener; }

Surface& Trelvoctl::PictWChart() { return *d->m_chart; }
const Surface& Trelvoctl::PictWChart() const { return *d->m_chart; }
Surface& Trelvoctl::PicToPrint() { return *d->m_printHolder; }
const Surface& Trelvoctl::PicToPrint() const { return *d->m_printHolder; }
const Timer& Trelvoctl::TimerRedim3Dpoints() const { return *d->m_timerPoints; }
const Timer& Trelvoctl::TimerRedim3Dlines() const { return *d->m_timerLines; }
const Timer& Trelvoctl::Timer3DMouseMoved() const { return *d->m_timerMouse; }

const Figure& Trelvoctl::figure() const { return d->m_figure; }
// Valid slots run from 0 up to and including screenCount().
const ScreenPoint& Trelvoctl::screen(int i) const { return d->m_renderer.screen().at(i); }
int Trelvoctl::screenCount() const { return d->m_renderer.screen().count(); }
bool Trelvoctl::namesStoredPoint(int i) const { return d->m_figure.namesStoredPoint(i); }
std::int16_t Trelvoctl::lineWidth() const { return d->m_figure.lineWidth(); }
bool Trelvoctl::compactionPending() const { return d->m_figure.compactionPending(); }

int Trelvoctl::pointCount() const
{
    const Figure& f = d->m_figure;
    // A removal leaves a duplicate in the last slot until its compaction. After one of 5 points is
    // removed, the table still counts 5 and this returns 4; once compacted, the table itself
    // counts 4.
    return f.pointCount() - (f.removal().pointCompactionPending() ? 1 : 0);
}

int Trelvoctl::segmentCount() const
{
    const Figure& f = d->m_figure;
    // Each table has its own pending state, so a point waiting for compaction does not lower the
    // segment count.
    return f.lineCount() - (f.removal().lineCompactionPending() ? 1 : 0);
}

Flag16 Trelvoctl::hasFocus() const { return d->m_interaction.hasFocus(); }
// Returns the live options, so a host's writes act on the interaction directly.
InteractionOptions& Trelvoctl::interactionOptions() { return d->m_interaction.options(); }
const InteractionOptions& Trelvoctl::interactionOptions() const { return d->m_interaction.options(); }
std::int16_t Trelvoctl::markedPoint() const { return d->m_interaction.marks().m_markedPoint; }
std::int16_t Trelvoctl::markedLine() const { return d->m_interaction.marks().m_markedLine; }
bool Trelvoctl::connecting() const { return d->m_interaction.drag().m_connecting != 0; }

// recordChart reads the zoom and both pan offsets to give its copy the same view.
double Trelvoctl::zoom() const { return d->m_geometry.m_zoom; }
double Trelvoctl::panX() const { return d->m_geometry.m_panX; }
double Trelvoctl::panY() const { return d->m_geometry.m_panY; }

} // namespace trelvo
