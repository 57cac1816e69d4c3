#pragma once
#include "trelvo/interaction/ChartInteraction.h"
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/WindowInput.h"

#include <cstdint>
#include <memory>

namespace trelvo {

/// The chart window's raw input turned into the chart surface's events, in
/// one place for every platform. A press gives the chart the keyboard focus
/// (when its window does not have it) and becomes MouseDown, or DblClick
/// alone when it is the second press of a double click (the host's rule:
/// the same button again soon enough and near enough, after a press that
/// was no double click itself); a move becomes MouseMove with the buttons
/// held; a release becomes MouseUp and then Click, when every button is up,
/// the pointer is over the window and the press that began it was made
/// there and was no double click. Positions become canvas units at the
/// centre of the pixel under the pointer; the modifiers become the Shift
/// argument (1 Shift, 2 Ctrl, 4 Alt); a typed character becomes KeyPress
/// with its KeyAscii (Alt without Ctrl types nothing); focus changes are
/// reported once each.
///
/// The comforts the interaction options switch on act here, before the
/// control hears of the input: wheel zoom (about the pointer or the centre),
/// pan drags with Ctrl, and keys with Ctrl, Alt or Meta left to the host.
///
/// Each event goes to the surface's handlers on its own: an error of one is
/// reported to the host and the next still comes. When a handler destroys
/// the control, and this with it, nothing more is delivered.
class ChartInput final : public WindowInput {
public:
    ChartInput(ChartInteraction& chart, Host& host);
    ~ChartInput() override;
    ChartInput(const ChartInput&) = delete;
    ChartInput& operator=(const ChartInput&) = delete;

    void pointerPressed(const PointerEvent& event) override;
    void pointerMoved(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    bool wheelTurned(const WheelEvent& event) override;
    bool keyPressed(const KeyEvent& event) override;
    bool keyReleased(const KeyEvent& event) override;
    TypedText textTyped(char32_t character, unsigned modifiers) override;
    void focusGained() override;
    void focusLost() override;

    /// A pan drag runs (a comfort): the pointer's input is its own until every button is up.
    bool panning() const { return m_panning; }

private:
    /// True while this input lives; a call holds a copy, so that it can tell
    /// when a handler destroyed the control and this input with it.
    using Presence = std::shared_ptr<bool>;
    /// Runs one event's work; its error goes to the host. False when this
    /// input went with the work.
    template <typename F>
    bool deliver(const Presence& alive, F&& work);
    bool isDoubleClick(const PointerEvent& event) const;
    bool leftToHost(unsigned modifiers) const;
    /// A key going down or up: to `handler` of the surface's events, unless it is the host's.
    bool key(const KeyEvent& event, void (SurfaceEvents::*handler)(std::int16_t&, std::int16_t&));
    void panTo(double x, double y);
    /// Zoom about the pointer: pans so that the canvas under the window
    /// position (x, y) is again what was at (beforeX, beforeY).
    void panAfterZoom(double x, double y, double beforeX, double beforeY);

    struct Press {
        bool valid = false;
        std::int16_t button = 0;
        double x = 0, y = 0;
        std::int64_t time = 0;
        bool doubleClick = false;
    };

    ChartInteraction& m_chart;
    Host& m_host;
    /// The last press the control heard of, to tell a double click by.
    Press m_lastPress;
    /// A press was made over the window: its release, with every button up, is a Click.
    bool m_clickArmed = false;
    bool m_focusReported = false;
    bool m_panning = false;
    double m_panFromX = 0, m_panFromY = 0;
    /// Parts of a wheel notch not yet zoomed by.
    std::int64_t m_wheelRest = 0;
    Presence m_alive = std::make_shared<bool>(true);
};

} // namespace trelvo
