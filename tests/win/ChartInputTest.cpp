// The Windows chart window's input, as window messages through its window
// procedure: the same script as the headless host and the Qt widget get
// gives the same events (tests/support/InputParity.h), and the comforts of
// the core work here by forwarding alone, each off by default.
//   trelvo-win-input-tests
#include "../support/InputParity.h"
#include "WinCheck.h"

#include "trelvo-win/ChartWindow.h"
#include "trelvo-win/WinHost.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <windows.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace trelvo;
using parity::Action;

namespace {

/// A shown control on the Windows host, its window in no container, and
/// messages posted to its chart window as the system posts input.
struct WinChart {
    win::WinHost host;
    std::unique_ptr<Trelvoctl> control;
    std::int16_t held = 0;

    WinChart()
    {
        host.setControlSize(parity::kWidth * host.twipsPerPixelX(), parity::kHeight * host.twipsPerPixelY());
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
        host.show(true);
    }
    ~WinChart() { setModifiers(0); }
    HWND chart() const { return host.chart()->handle(); }

    /// The keyboard's modifier keys as the next messages find them.
    static void setModifiers(unsigned m)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        auto set = [&](int vk, unsigned bit) { keys[vk] = (m & bit) ? 0x80 : 0; };
        set(VK_SHIFT, InputModifier::Shift);
        set(VK_LSHIFT, InputModifier::Shift);
        set(VK_CONTROL, InputModifier::Ctrl);
        set(VK_LCONTROL, InputModifier::Ctrl);
        set(VK_MENU, InputModifier::Alt);
        set(VK_LMENU, InputModifier::Alt);
        set(VK_LWIN, InputModifier::Meta);
        SetKeyboardState(keys);
    }
    /// Handles what was posted: no timer (the hold gate stays as the script
    /// left it) and none of the moves the system makes up when the mouse is
    /// let go (they would come from the real pointer, wherever it is).
    static void pump()
    {
        constexpr UINT posted = PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, posted)
               || PeekMessageW(&msg, nullptr, WM_TIMER + 1, UINT_MAX, posted))
            DispatchMessageW(&msg);
    }
    WPARAM mouseKeys(unsigned modifiers) const
    {
        return ((held & InputButton::Left) ? MK_LBUTTON : 0) | ((held & InputButton::Right) ? MK_RBUTTON : 0)
               | ((held & InputButton::Middle) ? MK_MBUTTON : 0) | ((modifiers & InputModifier::Shift) ? MK_SHIFT : 0)
               | ((modifiers & InputModifier::Ctrl) ? MK_CONTROL : 0);
    }
    void post(UINT message, WPARAM wParam, LPARAM lParam) { PostMessageW(chart(), message, wParam, lParam); }
    void button(bool down, std::int16_t b, int x, int y, unsigned modifiers)
    {
        held = static_cast<std::int16_t>(down ? held | b : held & ~b);
        const UINT message = b == InputButton::Left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                             : b == InputButton::Right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                                       : (down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
        post(message, mouseKeys(modifiers), MAKELPARAM(x, y));
    }
    /// Sends one action of the script, as the system would post it, and handles it.
    void send(const Action& a)
    {
        int x = 0, y = 0;
        parity::target(*control, a, x, y);
        setModifiers(a.modifiers);
        switch (a.kind) {
        case Action::Move: post(WM_MOUSEMOVE, mouseKeys(a.modifiers), MAKELPARAM(x, y)); break;
        case Action::Press: button(true, a.button, x, y, a.modifiers); break;
        case Action::Release: button(false, a.button, x, y, a.modifiers); break;
        case Action::DoubleClick:
            // Posted at once, as a quick user's four messages queue up.
            for (bool down : {true, false, true, false})
                button(down, a.button, x, y, a.modifiers);
            break;
        case Action::Wheel: {
            POINT screen{x, y};
            ClientToScreen(chart(), &screen);
            post(WM_MOUSEWHEEL, MAKEWPARAM(mouseKeys(a.modifiers), static_cast<WORD>(a.delta)),
                 MAKELPARAM(screen.x, screen.y));
            break;
        }
        case Action::KeyDown:
            post(WM_KEYDOWN, static_cast<WPARAM>(a.keyCode), 1);
            if (a.text)
                post(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(a.text)), 1);
            break;
        case Action::KeyUp: post(WM_KEYUP, static_cast<WPARAM>(a.keyCode), static_cast<LPARAM>(0xC0000001u)); break;
        }
        pump();
    }
};

void checkSameLines(const std::vector<std::string>& windows, const std::vector<std::string>& headless, const char* run)
{
    const std::size_t n = std::max(windows.size(), headless.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < windows.size() ? windows[i] : "(none)";
        const std::string h = i < headless.size() ? headless[i] : "(none)";
        if (!CHECK_EQ(w, h)) {
            std::fprintf(stderr, "  run %s, line %zu of %zu\n", run, i + 1, n);
            return;
        }
    }
}

} // namespace

WIN_TEST(TheScriptGivesTheEventsTheHeadlessHostGives)
{
    for (const parity::Run& run : parity::runs()) {
        WinChart w;
        parity::prepare(*w.control, run);
        parity::Recorder recorder;
        recorder.attach(*w.control);
        for (const Action& a : parity::script())
            w.send(a);
        recorder.detach();
        CHECK(recorder.lines.size() >= 30);
        checkSameLines(recorder.lines, parity::headless(run, w.host.twipsPerPixelX()), run.name);
    }
}

WIN_TEST(TheComfortsWorkByForwardingAndAreOffByDefault)
{
    WinChart w;
    Trelvoctl& c = *w.control;
    parity::prepare(c, parity::runs()[0]);
    InteractionOptions& options = c.interactionOptions();
    auto wheel = [&](int x, int y, int delta) { w.send({Action::Wheel, x, y, 0, 0, 0, delta}); };
    auto key = [&](std::int16_t code, unsigned modifiers) {
        w.send({Action::KeyDown, 0, 0, 0, 0, modifiers, 0, code});
        w.send({Action::KeyUp, 0, 0, 0, 0, modifiers, 0, code});
    };

    // Off: the wheel changes nothing, Ctrl+drag arms the hold gate, Ctrl+A is the control's A.
    wheel(150, 100, 120);
    CHECK_EQ(c.zoom(), 1.0);
    w.send({Action::Press, 100, 150, 0, InputButton::Left, InputModifier::Ctrl});
    CHECK(c.Timer3DMouseMoved().enabled());
    w.send({Action::Release, 100, 150, 0, InputButton::Left, InputModifier::Ctrl});
    key('A', InputModifier::Ctrl);
    CHECK_EQ(c.figure().point(1).x, -6.0);

    // Wheel zoom about the pointer: the canvas under the pointer, unpanned, stays put.
    options.wheelZoom = true;
    options.zoomAboutPointer = true;
    const Surface& s = c.PictWChart();
    const double beforeX = s.inputX(60) - c.panX(), beforeY = s.inputY(50) - c.panY();
    wheel(60, 50, 120);
    CHECK(std::fabs(c.zoom() - 1 / 1.2) < 1e-12);
    CHECK(std::fabs(s.inputX(60) - c.panX() - beforeX) < 1e-9);
    CHECK(std::fabs(s.inputY(50) - c.panY() - beforeY) < 1e-9);

    // A Ctrl drag pans by the pixels dragged.
    options.ctrlDragPans = true;
    const double panX = c.panX(), panY = c.panY();
    const double unitsPerPixelX = s.ScaleWidth() / s.innerWidthPixels();
    const double unitsPerPixelY = -s.ScaleHeight() / s.innerHeightPixels();
    w.send({Action::Press, 100, 100, 0, InputButton::Left, InputModifier::Ctrl});
    w.send({Action::Move, 130, 110, 0, 0, InputModifier::Ctrl});
    w.send({Action::Release, 130, 110, 0, InputButton::Left, 0});
    CHECK(std::fabs(c.panX() - panX - 30 * unitsPerPixelX) < 1e-9);
    CHECK(std::fabs(c.panY() - panY + 10 * unitsPerPixelY) < 1e-9);
    CHECK(!c.Timer3DMouseMoved().enabled());

    // Chords left to the host.
    options.modifiedKeysToHost = true;
    key('A', InputModifier::Ctrl);
    CHECK_EQ(c.figure().point(1).x, -6.0);

    // A live turn turns from the first motion.
    options.liveTurning = true;
    const double angle1 = c.angle1();
    w.send({Action::Press, 200, 150, 0, InputButton::Left});
    w.send({Action::Move, 190, 150});
    CHECK_EQ(c.angle1(), angle1 + 3);
    w.send({Action::Release, 190, 150, 0, InputButton::Left});
    CHECK_EQ(whitebox::TrelvoctlInternals::rotation(c).m_buttonHeld, kFalse);
}

WIN_TEST(APressGivesTheChartTheFocusWhenThePointerDoesNot)
{
    WinChart w;
    Trelvoctl& c = *w.control;
    c.interactionOptions().focusFollowsPointer = false;
    // The focus on the control's own window, outside its chart.
    SetFocus(w.host.window());
    w.pump();
    CHECK(GetFocus() == w.host.window());
    w.send({Action::Move, 60, 60});
    CHECK(GetFocus() == w.host.window());
    CHECK_EQ(c.hasFocus(), kFalse);
    w.send({Action::Press, 60, 60, 0, InputButton::Left});
    w.send({Action::Release, 60, 60, 0, InputButton::Left});
    CHECK(GetFocus() == w.chart());
    CHECK_EQ(c.hasFocus(), kTrue);
}

int main()
{
    return trelvo::wintest::runAll();
}
