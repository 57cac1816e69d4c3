#include "trelvo/interaction/ChartInput.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/Surface.h"

#include <cmath>

namespace trelvo {

namespace {

constexpr int kWheelNotch = 120;
constexpr double kZoomStep = 1.2;
constexpr unsigned kShiftBits = InputModifier::Shift | InputModifier::Ctrl | InputModifier::Alt;

std::int16_t shiftOf(unsigned modifiers)
{
    return static_cast<std::int16_t>(modifiers & kShiftBits);
}

bool isButton(std::int16_t button)
{
    return button == InputButton::Left || button == InputButton::Right || button == InputButton::Middle;
}

/// A pointer event as the surface's mouse handlers take it: the button (or
/// the buttons held), the Shift argument and the canvas position, each a
/// variable of its own that a handler may write.
struct MouseArguments {
    MouseArguments(const Surface& chart, const PointerEvent& event, std::int16_t buttons)
        : button(buttons), shift(shiftOf(event.modifiers)), x(static_cast<float>(chart.inputX(event.x))),
          y(static_cast<float>(chart.inputY(event.y)))
    {
    }
    std::int16_t button, shift;
    float x, y;
};

} // namespace

ChartInput::ChartInput(ChartInteraction& chart, Host& host) : m_chart(chart), m_host(host) {}

ChartInput::~ChartInput()
{
    *m_alive = false;
}

template <typename F>
bool ChartInput::deliver(const Presence& alive, F&& work)
{
    // Kept apart from this input: the work may destroy it.
    Host& host = m_host;
    try {
        work();
    } catch (...) {
        host.reportError(std::current_exception(), "chart input");
    }
    return *alive;
}

bool ChartInput::isDoubleClick(const PointerEvent& event) const
{
    const Press& last = m_lastPress;
    if (!last.valid || last.doubleClick || last.button != event.button)
        return false;
    const DoubleClickRule rule = m_host.doubleClickRule();
    // A clock that went back makes no double click; any two times have a difference in 64 bits unsigned.
    if (event.time < last.time || rule.milliseconds <= 0)
        return false;
    const std::uint64_t elapsed = static_cast<std::uint64_t>(event.time) - static_cast<std::uint64_t>(last.time);
    return elapsed < static_cast<std::uint64_t>(rule.milliseconds) && std::fabs(event.x - last.x) <= rule.distance
           && std::fabs(event.y - last.y) <= rule.distance;
}

void ChartInput::pointerPressed(const PointerEvent& event)
{
    if (!isButton(event.button))
        return;
    const Presence presence = m_alive;
    // A press takes the keyboard focus for the chart before anything else, as
    // a window that takes the focus does on every window system, whether or
    // not that window system gives it to the window itself.
    if (!m_focusReported && !deliver(presence, [&] { m_chart.chart().SetFocus(); }))
        return;
    const InteractionOptions& options = m_chart.options();
    if (m_panning)
        return;
    // Only a first button starts a pan: a press the control heard of must reach it with its release.
    const bool firstButton = (event.buttons & ~event.button) == 0;
    if (options.ctrlDragPans && (event.modifiers & InputModifier::Ctrl) && firstButton) {
        // The whole drag is the pan's: the control hears of none of it.
        m_panning = true;
        m_panFromX = event.x;
        m_panFromY = event.y;
        m_clickArmed = false;
        deliver(presence, [&] { m_chart.actions().setMousePointer(kPointerPan); });
        return;
    }
    const Surface& chart = m_chart.chart();
    MouseArguments a(chart, event, event.button);
    const bool doubleClick = isDoubleClick(event);
    m_lastPress = {true, event.button, event.x, event.y, event.time, doubleClick};
    // A double click's second press is the double click alone; its release is no Click.
    m_clickArmed = !doubleClick;
    SurfaceEvents* events = chart.events();
    if (!events)
        return;
    if (doubleClick)
        deliver(presence, [&] { events->DblClick(); });
    else
        deliver(presence, [&] { events->MouseDown(a.button, a.shift, a.x, a.y); });
}

void ChartInput::pointerMoved(const PointerEvent& event)
{
    const Presence presence = m_alive;
    if (m_panning) {
        deliver(presence, [&] { panTo(event.x, event.y); });
        return;
    }
    const Surface& chart = m_chart.chart();
    SurfaceEvents* events = chart.events();
    if (!events)
        return;
    MouseArguments a(chart, event, event.buttons);
    deliver(presence, [&] { events->MouseMove(a.button, a.shift, a.x, a.y); });
}

void ChartInput::pointerReleased(const PointerEvent& event)
{
    if (!isButton(event.button))
        return;
    const Presence presence = m_alive;
    if (m_panning) {
        if (event.buttons == 0) {
            m_panning = false;
            deliver(presence, [&] { m_chart.actions().setMousePointer(kPointerDefault); });
        }
        return;
    }
    const Surface& chart = m_chart.chart();
    MouseArguments a(chart, event, event.button);
    // Settled before the handlers run: they may take the control away.
    const bool allUp = event.buttons == 0;
    const bool click = m_clickArmed && allUp && chart.overWindow(event.x, event.y);
    if (allUp)
        m_clickArmed = false;
    SurfaceEvents* events = chart.events();
    if (!events)
        return;
    if (!deliver(presence, [&] { events->MouseUp(a.button, a.shift, a.x, a.y); }) || !click)
        return;
    // The handlers of MouseUp may have replaced the surface's handlers.
    if (SurfaceEvents* now = m_chart.chart().events())
        deliver(presence, [&] { now->Click(); });
}

void ChartInput::panTo(double x, double y)
{
    const Surface& chart = m_chart.chart();
    // Canvas units follow the pointer: y grows upwards on the canvas.
    const double dx = chart.canvasX(x) - chart.canvasX(m_panFromX);
    const double dy = chart.canvasY(y) - chart.canvasY(m_panFromY);
    m_panFromX = x;
    m_panFromY = y;
    if (dx == 0 && dy == 0)
        return;
    ChartActions& actions = m_chart.actions();
    actions.showVector(dx, dy);
    actions.Show3D();
    actions.viewAdjusted();
}

bool ChartInput::wheelTurned(const WheelEvent& event)
{
    const InteractionOptions& options = m_chart.options();
    if (!options.wheelZoom)
        return false;
    const Presence presence = m_alive;
    // Touchpads send parts of a notch; the zoom comes once a whole one has.
    m_wheelRest += event.delta;
    const std::int64_t notches = m_wheelRest / kWheelNotch;
    if (notches == 0)
        return true;
    m_wheelRest -= notches * kWheelNotch;
    // Away from the user enlarges, as Page Up does.
    const double mult = std::pow(kZoomStep, -static_cast<double>(notches));
    deliver(presence, [&] {
        ChartActions& actions = m_chart.actions();
        const double beforeX = m_chart.chart().inputX(event.x), beforeY = m_chart.chart().inputY(event.y);
        actions.Zoom(mult);
        if (options.zoomAboutPointer)
            panAfterZoom(event.x, event.y, beforeX, beforeY);
        actions.Show3D();
        actions.viewAdjusted();
    });
    return true;
}

void ChartInput::panAfterZoom(double x, double y, double beforeX, double beforeY)
{
    // The canvas position of the pixel under the pointer at the new scale;
    // the pan makes up the difference, so that the picture's point there stays there.
    const Surface& chart = m_chart.chart();
    const int w = chart.innerWidthPixels(), h = chart.innerHeightPixels();
    if (w <= 0 || h <= 0)
        return;
    CanvasScale s;
    try {
        s = m_chart.geometry().fittedScale(chart, m_chart.settings());
    } catch (const Error&) {
        return; // a view that cannot be fitted is drawn as nothing, wherever the pan is
    }
    const double u = (std::floor(x) - chart.BorderStyle() + 0.5) / w;
    const double v = (std::floor(y) - chart.BorderStyle() + 0.5) / h;
    const double dx = s.x1 + u * (s.x2 - s.x1) - beforeX, dy = s.y1 + v * (s.y2 - s.y1) - beforeY;
    if (std::isfinite(dx) && std::isfinite(dy))
        m_chart.actions().showVector(dx, dy);
}

bool ChartInput::leftToHost(unsigned modifiers) const
{
    return m_chart.options().modifiedKeysToHost
           && (modifiers & (InputModifier::Ctrl | InputModifier::Alt | InputModifier::Meta)) != 0;
}

bool ChartInput::key(const KeyEvent& event, void (SurfaceEvents::*handler)(std::int16_t&, std::int16_t&))
{
    if (event.keyCode == 0 || leftToHost(event.modifiers))
        return false;
    const Presence presence = m_alive;
    std::int16_t code = event.keyCode, shift = shiftOf(event.modifiers);
    if (SurfaceEvents* events = m_chart.chart().events())
        deliver(presence, [&] { (events->*handler)(code, shift); });
    return true;
}

bool ChartInput::keyPressed(const KeyEvent& event)
{
    return key(event, &SurfaceEvents::KeyDown);
}

bool ChartInput::keyReleased(const KeyEvent& event)
{
    // A key held down repeats its press; only the last release is the key's.
    if (event.autoRepeat && event.keyCode != 0 && !leftToHost(event.modifiers))
        return true;
    return key(event, &SurfaceEvents::KeyUp);
}

TypedText ChartInput::textTyped(char32_t character, unsigned modifiers)
{
    if (leftToHost(modifiers))
        return {};
    // Alt without Ctrl makes a shortcut, not a character (Ctrl and Alt together is AltGr).
    if ((modifiers & InputModifier::Alt) && !(modifiers & InputModifier::Ctrl))
        return {};
    std::int16_t ascii = m_host.keyAsciiOf(character);
    if (ascii == 0)
        return {};
    const Presence presence = m_alive;
    if (SurfaceEvents* events = m_chart.chart().events())
        deliver(presence, [&] { events->KeyPress(ascii); });
    return {true, ascii};
}

void ChartInput::focusGained()
{
    if (m_focusReported)
        return;
    m_focusReported = true;
    const Presence presence = m_alive;
    if (SurfaceEvents* events = m_chart.chart().events())
        deliver(presence, [&] { events->GotFocus(); });
}

void ChartInput::focusLost()
{
    if (!m_focusReported)
        return;
    m_focusReported = false;
    const Presence presence = m_alive;
    if (SurfaceEvents* events = m_chart.chart().events())
        deliver(presence, [&] { events->LostFocus(); });
}

} // namespace trelvo
