#pragma once
// One script of user input for every platform's test: the same actions at the
// same window pixels, sent to the headless host, to the Qt widget's chart
// window and (under Wine) to the Windows chart window, each in its own window
// system's terms, must give the same events in the same order with the same
// arguments: the chart surface's (what the input derived) and the control's
// to its host (what the handlers made of them). Framework-free, as the
// Windows programs have no test framework.
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trelvo::parity {

/// One action of the user: a single event of a window system, or a double
/// click (press, release, press, release at once at one place).
struct Action {
    enum Kind { Move, Press, Release, DoubleClick, Wheel, KeyDown, KeyUp } kind = Move;
    int x = 0, y = 0;        ///< window pixels; with `atPoint`, from where that point is drawn
    int atPoint = 0;         ///< above 0: relative to the window pixel of this point
    std::int16_t button = 0; ///< press, release, double click: InputButton
    unsigned modifiers = 0;  ///< InputModifier bits held
    int delta = 0;           ///< wheel: 120 a notch
    std::int16_t keyCode = 0;
    char text = 0;           ///< key down: the character it types, if any
    int atSegment = 0;       ///< above 0: relative to the middle of this segment as drawn
};

/// The chart's size, in pixels, on every platform.
inline constexpr int kWidth = 300, kHeight = 200;

/// The script. Gestures that are meant as apart lie 10 pixels or more from
/// each other, so that only the double click is one whatever the clock.
inline const std::vector<Action>& script()
{
    using namespace InputModifier;
    using K = Action;
    static const std::vector<Action> all = {
        {K::Move, 10, 20},
        {.kind = K::Move, .atSegment = 1},                 // on a segment: it is marked
        {K::Move, 1, 0, 1},                                // beside point 1: it is marked
        {K::Press, 1, 0, 1, InputButton::Left},            // on it: a connect drag
        {K::Move, 0, 1, 2, 0, 0, 0, 0, 0},                 // to point 2: the target
        {K::Release, 0, 1, 2, InputButton::Left},          // a segment from 1 to 2
        {K::Press, 30, 40, 0, InputButton::Left, Shift},   // a click with Shift
        {K::Release, 30, 40, 0, InputButton::Left, Shift},
        {K::Press, 50, 60, 0, InputButton::Right},         // let go outside: no Click
        {K::Release, 310, 65, 0, InputButton::Right},
        {K::DoubleClick, 70, 80, 0, InputButton::Left},
        {K::Press, 100, 150, 0, InputButton::Left, Ctrl},  // a Ctrl drag (a pan, when pans are on)
        {K::Move, 120, 160, 0, 0, Ctrl},
        {K::Release, 120, 160, 0, InputButton::Left, Ctrl},
        {K::Press, 200, 150, 0, InputButton::Left},        // a drag: held within the gate, or a live turn
        {K::Move, 190, 150, 0, 0, 0},
        {K::Move, 190, 140, 0, 0, 0},
        {K::Release, 190, 140, 0, InputButton::Left},
        {K::Wheel, 150, 100, 0, 0, 0, 120},
        {K::Wheel, 150, 100, 0, 0, 0, 60},
        {K::Wheel, 40, 30, 0, 0, 0, -180},
        {K::KeyDown, 0, 0, 0, 0, Shift, 0, 16},            // Shift, then Left with it
        {K::KeyDown, 0, 0, 0, 0, Shift, 0, 37},
        {K::KeyUp, 0, 0, 0, 0, Shift, 0, 37},
        {K::KeyUp, 0, 0, 0, 0, 0, 0, 16},
        {K::KeyDown, 0, 0, 0, 0, 0, 0, 65, 'a'},           // A: moves the figure, types 'a'
        {K::KeyUp, 0, 0, 0, 0, 0, 0, 65},
        {K::KeyDown, 0, 0, 0, 0, Ctrl, 0, 65, 1},          // Ctrl+A: the host's, when chords are
        {K::KeyUp, 0, 0, 0, 0, Ctrl, 0, 65},
        {K::KeyDown, 0, 0, 0, 0, 0, 0, 33},                // Page Up
        {K::KeyUp, 0, 0, 0, 0, 0, 0, 33},
        {K::Move, 0, 0, 3},                                // onto point 3, then Delete
        {K::KeyDown, 0, 0, 0, 0, 0, 0, 46},
        {K::KeyUp, 0, 0, 0, 0, 0, 0, 46},
        {K::Move, 200, 20},
    };
    return all;
}

/// The ways the script is run: the control's own behaviour, and with every
/// comfort of the input switched on.
struct Run {
    const char* name;
    InteractionOptions options;
};

inline std::vector<Run> runs()
{
    InteractionOptions comforts;
    comforts.wheelZoom = true;
    comforts.zoomAboutPointer = true;
    comforts.ctrlDragPans = true;
    comforts.liveTurning = true;
    comforts.modifiedKeysToHost = true;
    return {{"defaults", InteractionOptions{}}, {"comforts", comforts}};
}

/// What a shown control of the platform is given before the script: a
/// small figure, and the run's options.
inline void prepare(Trelvoctl& control, const Run& run)
{
    control.AddPoint3D(-5, -5, 0, 3, 0x0000FF);
    control.AddPoint3D(5, 4, 2, 3, 0x00FF00);
    control.AddPoint3D(0, 6, 8, 3, 0xFF0000);
    control.AddLine3DbyPoints(2, 3, 1, 0);
    control.Show3D(kTrue);
    control.interactionOptions() = run.options;
}

/// The window pixel an action is at, on this control as it stands.
inline void target(const Trelvoctl& control, const Action& a, int& x, int& y)
{
    x = a.x;
    y = a.y;
    ScreenPoint p;
    if (a.atPoint > 0) {
        p = control.screen(a.atPoint);
    } else if (a.atSegment > 0) {
        const Segment3D& s = control.figure().line(a.atSegment);
        p = {(control.screen(s.p1).x + control.screen(s.p2).x) / 2, (control.screen(s.p1).y + control.screen(s.p2).y) / 2};
    } else {
        return;
    }
    x += control.PictWChart().windowPixelX(p.x);
    y += control.PictWChart().windowPixelY(p.y);
}

/// Records, as lines in order, the chart surface's events (and hands them
/// on to the control) and the control's events to its host. Positions and
/// coordinates are kept to a thousandth, alike on every platform.
class Recorder {
public:
    void attach(Trelvoctl& control)
    {
        m_control = &control;
        m_surface.next = control.PictWChart().events();
        m_surface.lines = &lines;
        m_host.lines = &lines;
        control.PictWChart().setEvents(&m_surface);
        control.setEventSink(&m_host);
    }
    void detach()
    {
        m_control->PictWChart().setEvents(m_surface.next);
        m_control->setEventSink(nullptr);
    }
    std::vector<std::string> lines;

private:
    static void add(std::vector<std::string>* lines, const char* side, const char* what,
                    std::initializer_list<long long> ints = {}, std::initializer_list<double> reals = {})
    {
        std::string s = std::string(side) + " " + what;
        for (long long i : ints)
            s += " " + std::to_string(i);
        for (double d : reals)
            s += " " + std::to_string(std::llround(d * 1000));
        lines->push_back(s);
    }

    /// The surface's events, as the input derived them, on their way to the control.
    struct Surface : SurfaceEvents {
        std::vector<std::string>* lines = nullptr;
        SurfaceEvents* next = nullptr;
        void Click() override { add(lines, "chart", "Click"), next->Click(); }
        void DblClick() override { add(lines, "chart", "DblClick"), next->DblClick(); }
        void KeyDown(std::int16_t& k, std::int16_t& s) override { add(lines, "chart", "KeyDown", {k, s}), next->KeyDown(k, s); }
        void KeyUp(std::int16_t& k, std::int16_t& s) override { add(lines, "chart", "KeyUp", {k, s}), next->KeyUp(k, s); }
        void KeyPress(std::int16_t& a) override { add(lines, "chart", "KeyPress", {a}), next->KeyPress(a); }
        void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "chart", "MouseDown", {b, s}, {x, y}), next->MouseDown(b, s, x, y);
        }
        void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "chart", "MouseMove", {b, s}, {x, y}), next->MouseMove(b, s, x, y);
        }
        void MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "chart", "MouseUp", {b, s}, {x, y}), next->MouseUp(b, s, x, y);
        }
        // The focus is the window system's to move (a press takes it on some, not on others).
        void GotFocus() override { next->GotFocus(); }
        void LostFocus() override { next->LostFocus(); }
        void Resize() override { next->Resize(); }
        void Paint() override { next->Paint(); }
        void Change() override { next->Change(); }
    };

    /// The control's events to its host.
    struct Host : EventSink {
        std::vector<std::string>* lines = nullptr;
        void PointSelected(double& x, double& y, double& z, std::int16_t& w, std::int32_t& c) override
        {
            add(lines, "host", "PointSelected", {w, c}, {x, y, z});
        }
        void LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, std::int16_t& w,
                          std::int32_t& c) override
        {
            add(lines, "host", "LineSelected", {w, c}, {x1, y1, z1, x2, y2, z2});
        }
        void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "host", "MouseDown", {b, s}, {x, y});
        }
        void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "host", "MouseMove", {b, s}, {x, y});
        }
        void MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            add(lines, "host", "MouseUp", {b, s}, {x, y});
        }
        void KeyDown(std::int16_t& k, std::int16_t& s) override { add(lines, "host", "KeyDown", {k, s}); }
        void KeyUp(std::int16_t& k, std::int16_t& s) override { add(lines, "host", "KeyUp", {k, s}); }
        void KeyPress(std::int16_t& a) override { add(lines, "host", "KeyPress", {a}); }
        void Click() override { add(lines, "host", "Click"); }
        void DblClick() override { add(lines, "host", "DblClick"); }
    };

    Trelvoctl* m_control = nullptr;
    Surface m_surface;
    Host m_host;
};

/// The script on the headless host, at the screen resolution of the
/// platform's (twips per pixel): what every platform must give. `onAction`
/// hears each action with the window pixel it went to, as the chart stood then.
inline std::vector<std::string> headless(const Run& run, double twipsPerPixel = 15,
                                         const std::function<void(const Action&, int x, int y)>& onAction = {})
{
    HeadlessHost host;
    host.setTwipsPerPixel(twipsPerPixel, twipsPerPixel);
    host.setControlSize(kWidth * twipsPerPixel, kHeight * twipsPerPixel);
    Trelvoctl control(host);
    control.InitProperties();
    control.Show();
    control.Resize();
    prepare(control, run);
    Recorder recorder;
    recorder.attach(control);
    trelvo::Surface& chart = control.PictWChart();
    for (const Action& a : script()) {
        // A millisecond an action: the hold gate never opens, the double click is one.
        host.advance(1);
        int x = 0, y = 0;
        target(control, a, x, y);
        if (onAction)
            onAction(a, x, y);
        const auto shift = static_cast<std::int16_t>(a.modifiers);
        switch (a.kind) {
        case Action::Move: host.move(chart, x, y, shift); break;
        case Action::Press: host.press(chart, x, y, a.button, shift); break;
        case Action::Release: host.release(chart, x, y, a.button, shift); break;
        case Action::DoubleClick: host.doubleClick(chart, x, y, a.button, shift); break;
        case Action::Wheel: host.wheel(chart, x, y, a.delta, shift); break;
        case Action::KeyDown:
            host.keyDown(chart, a.keyCode, shift);
            if (a.text)
                host.keyPress(chart, static_cast<std::int16_t>(a.text), shift);
            break;
        case Action::KeyUp: host.keyUp(chart, a.keyCode, shift); break;
        }
    }
    recorder.detach();
    return recorder.lines;
}

} // namespace trelvo::parity
