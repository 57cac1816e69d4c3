// The chart's raw input turned into the surface's events in one place: where
// a press lands on the canvas, when a release is a Click and a press a
// DblClick, what a typed character gives KeyPress, the focus once each, and
// the errors of handlers (and handlers that destroy the control) on the way.
#include "InteractionFixture.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

/// The surface's events, one line each, with an optional hook per event name.
struct SurfaceLog : SurfaceEvents {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> hook;

    // The line is stored before the hook runs, so an event whose hook throws or destroys the
    // control is still in the log, as the last entry.
    void line(std::string s)
    {
        lines.push_back(s);
        if (hook)
            hook(s);
    }
    // std::to_string prints six decimals, and positions are compared as text. Expected positions
    // must therefore go through this same function, after the same narrowing to float, or equal
    // positions could print differently.
    static std::string at(float x, float y) { return " " + std::to_string(x) + "," + std::to_string(y); }
    // Gives lines such as "down 1 0 x,y": the event, the button, the shift argument and the
    // position. The tests build their expected lines in the same form.
    void mouse(const char* what, std::int16_t b, std::int16_t s, float x, float y)
    {
        line(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + at(x, y));
    }
    void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("down", b, s, x, y); }
    void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("move", b, s, x, y); }
    void MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("up", b, s, x, y); }
    void Click() override { line("click"); }
    void DblClick() override { line("dblclick"); }
    void KeyDown(std::int16_t& k, std::int16_t& s) override { line("keydown " + std::to_string(k) + " " + std::to_string(s)); }
    void KeyUp(std::int16_t& k, std::int16_t& s) override { line("keyup " + std::to_string(k) + " " + std::to_string(s)); }
    void KeyPress(std::int16_t& a) override { line("keypress " + std::to_string(a)); }
    void GotFocus() override { line("gotfocus"); }
    void LostFocus() override { line("lostfocus"); }
};

using Lines = std::vector<std::string>;

struct RawInput : ::testing::Test, ShownControl {
    SurfaceLog log;

    RawInput() : ShownControl(300, 200, [](SurfaceRole) { return std::make_unique<RasterDevice>(); })
    {
        // The log takes the place of the control's own handlers, so the tests see the events and
        // the chart does not act on them. Calling recreate() makes a new control without the log,
        // which then has to be set again.
        chart().setEvents(&log);
    }
    // The log is a member of this class and goes before the ShownControl base does, so it is
    // detached while it still exists. The control may already be gone, since a hook can destroy
    // it.
    ~RawInput() override
    {
        if (control)
            chart().setEvents(nullptr);
    }
    WindowInput& in() { return *chart().input(); }
    /// The canvas position input at a window pixel reports.
    std::string at(double x, double y)
    {
        return SurfaceLog::at(static_cast<float>(chart().inputX(x)), static_cast<float>(chart().inputY(y)));
    }
    /// The presses, releases and clicks alone: no moves, no focus.
    Lines clicks() const
    {
        Lines out;
        for (const std::string& l : log.lines)
            if (l.rfind("move", 0) != 0 && l.find("focus") == std::string::npos)
                out.push_back(l);
        return out;
    }
};

} // namespace

TEST_F(RawInput, PositionsAreTheCentreOfThePixelUnderThePointerInsideTheBorder)
{
    for (std::int16_t border : {std::int16_t(1), std::int16_t(0)}) {
        control->setBorderStyle(border);
        // Empties the log after the border has changed, so that the single line expected below can
        // only be the move.
        log.lines.clear();
        // Window pixel 10 is inner pixel 9 with the border; 10.75 lies in pixel 10 too.
        in().pointerMoved({10.75, 20.0, 0, 0, 0, 0});
        // With border 1 the expected inner position is 10 - 1 + 0.5 = 9.5 across and 19.5 down;
        // with border 0 it is 10.5 and 20.5. The fraction in 10.75 must not show in the result.
        const double cx = chart().canvasX(10 - border + 0.5), cy = chart().canvasY(20 - border + 0.5);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "move 0 0" + SurfaceLog::at(static_cast<float>(cx), static_cast<float>(cy)))
            << "border " << border;
        // The drawing maps back onto the same window pixel.
        EXPECT_EQ(chart().windowPixelX(cx), 10);
        EXPECT_EQ(chart().windowPixelY(cy), 20);
    }
}

TEST_F(RawInput, TheModifiersAreTheShiftArgumentWithoutMeta)
{
    using namespace InputModifier;
    // The chart gets the focus beforehand, since a press would otherwise put a gotfocus line in
    // front of the expected ones.
    host.moveFocus(&chart());
    log.lines.clear();
    // Shift, Ctrl and Alt add up to 1 + 2 + 4 = 7 and Meta adds nothing, which gives "down 2 7".
    in().pointerPressed({5, 5, InputButton::Right, InputButton::Right, Shift | Ctrl | Alt | Meta, 0});
    // A move reports the buttons held, here 2 + 4 = 6, where a press or release reports the one
    // button that changed. With Meta as the only modifier, the shift argument is 0.
    in().pointerMoved({6, 5, 0, InputButton::Right | InputButton::Middle, Meta, 1});
    // The middle button is still held after this release, so no Click follows it.
    in().pointerReleased({6, 5, InputButton::Right, InputButton::Middle, Ctrl, 2});
    in().pointerPressed({6, 5, 8, 8, 0, 3}); // a button the control has no bit for
    EXPECT_EQ(log.lines, (Lines{"down 2 7" + at(5, 5), "move 6 0" + at(6, 5), "up 2 2" + at(6, 5)}));
}

namespace {

/// A gesture: presses (p), releases (r) and moves (m) of a button at window
/// pixels and times, and the surface events that are no moves.
struct ClickCase {
    const char* what;
    struct Step {
        char kind;
        double x, y;
        std::int16_t button;
        std::int64_t time;
    };
    // Times are in milliseconds and need not rise; one case runs the clock backwards. The button
    // of a move is 0.
    std::vector<Step> steps;
    Lines expected;
};

class Clicks : public RawInput, public ::testing::WithParamInterface<ClickCase> {};

} // namespace

// A Click needs the last button released inside the window, not near the press: 299,199 counts,
// while x = 300 is already outside. A double click needs the same button, at most 2 pixels off
// each way, and less than 500 ms from press to press: 499 passes and 500 does not. The press that
// makes it gives DblClick in place of MouseDown, and the one after starts a new count.
TEST_P(Clicks, AreToldApartByTheButtonsThePlaceAndTheTime)
{
    // The steps name only the button that changes, while the events also carry the set still held.
    // It is updated before the event is built, so a press includes its own button and a release no
    // longer does.
    std::int16_t held = 0;
    for (const ClickCase::Step& s : GetParam().steps) {
        if (s.kind == 'p')
            held = static_cast<std::int16_t>(held | s.button);
        if (s.kind == 'r')
            held = static_cast<std::int16_t>(held & ~s.button);
        // The modifiers are always 0 here, which is why the expected lines get a fixed " 0" below.
        const PointerEvent e{s.x, s.y, s.button, held, 0, s.time};
        if (s.kind == 'p')
            in().pointerPressed(e);
        else if (s.kind == 'r')
            in().pointerReleased(e);
        else
            in().pointerMoved(e);
    }
    Lines expected;
    // The table is static data, but canvas positions depend on the live chart, so they are worked
    // out here. "down 1@30,40" becomes "down 1", then " 0", then the canvas position of pixel
    // 30,40; lines without an @ are used as they are.
    for (const std::string& l : GetParam().expected) {
        // "down 1@30,40" names the position by its window pixel.
        const auto a = l.find('@');
        if (a == std::string::npos) {
            expected.push_back(l);
            continue;
        }
        const auto comma = l.find(',', a);
        expected.push_back(l.substr(0, a) + " 0" + at(std::stod(l.substr(a + 1, comma - a - 1)), std::stod(l.substr(comma + 1))));
    }
    EXPECT_EQ(clicks(), expected);
}

// The default rule: 500 ms and 2 pixels each way. The window is 300 x 200.
INSTANTIATE_TEST_SUITE_P(
    ChartInput, Clicks,
    ::testing::Values(
        ClickCase{"a press and release over the window", {{'p', 30, 40, 1, 0}, {'r', 31, 42, 1, 5}},
                  {"down 1@30,40", "up 1@31,42", "click"}},
        ClickCase{"released outside the window", {{'p', 30, 40, 1, 0}, {'r', 300, 40, 1, 5}},
                  {"down 1@30,40", "up 1@300,40"}},
        ClickCase{"dragged out and back in", {{'p', 30, 40, 1, 0}, {'m', -50, 40, 0, 1}, {'r', 299, 199, 1, 5}},
                  {"down 1@30,40", "up 1@299,199", "click"}},
        ClickCase{"a click with two buttons is one Click, when the last is up",
                  {{'p', 30, 40, 1, 0}, {'p', 60, 40, 2, 1}, {'r', 30, 40, 1, 2}, {'r', 60, 40, 2, 3}},
                  {"down 1@30,40", "down 2@60,40", "up 1@30,40", "up 2@60,40", "click"}},
        ClickCase{"a double click: the second press alone, its release no Click",
                  {{'p', 30, 40, 1, 0}, {'r', 30, 40, 1, 1}, {'p', 32, 38, 1, 499}, {'r', 32, 38, 1, 500}},
                  {"down 1@30,40", "up 1@30,40", "click", "dblclick", "up 1@32,38"}},
        ClickCase{"a third press starts again",
                  {{'p', 30, 40, 1, 0}, {'r', 30, 40, 1, 1}, {'p', 30, 40, 1, 2}, {'r', 30, 40, 1, 3},
                   {'p', 30, 40, 1, 4}, {'r', 30, 40, 1, 5}},
                  {"down 1@30,40", "up 1@30,40", "click", "dblclick", "up 1@30,40", "down 1@30,40", "up 1@30,40", "click"}},
        ClickCase{"too late for a double click",
                  {{'p', 30, 40, 1, 0}, {'r', 30, 40, 1, 1}, {'p', 30, 40, 1, 500}, {'r', 30, 40, 1, 501}},
                  {"down 1@30,40", "up 1@30,40", "click", "down 1@30,40", "up 1@30,40", "click"}},
        ClickCase{"too far for a double click",
                  {{'p', 30, 40, 1, 0}, {'r', 30, 40, 1, 1}, {'p', 30, 43, 1, 2}, {'r', 30, 43, 1, 3}},
                  {"down 1@30,40", "up 1@30,40", "click", "down 1@30,43", "up 1@30,43", "click"}},
        ClickCase{"another button is no double click",
                  {{'p', 30, 40, 1, 0}, {'r', 30, 40, 1, 1}, {'p', 30, 40, 2, 2}, {'r', 30, 40, 2, 3}},
                  {"down 1@30,40", "up 1@30,40", "click", "down 2@30,40", "up 2@30,40", "click"}},
        ClickCase{"a clock that went back is no double click",
                  {{'p', 30, 40, 1, 100}, {'r', 30, 40, 1, 101}, {'p', 30, 40, 1, 50}, {'r', 30, 40, 1, 51}},
                  {"down 1@30,40", "up 1@30,40", "click", "down 1@30,40", "up 1@30,40", "click"}}),
    ByWhat());

TEST_F(RawInput, TheHostsDoubleClickRuleIsTheOneTaken)
{
    // The second click lies 6 pixels away each way, which the default of 2 would refuse, so the
    // DblClick shows that the host's rule was used.
    host.setDoubleClickRule({200, 6});
    host.click(chart(), 30, 40);
    host.advance(150);
    host.click(chart(), 36, 46); // within 200 ms and 6 pixels
    host.advance(250);
    host.click(chart(), 36, 46); // too late
    EXPECT_EQ(clicks(), (Lines{"down 1 0" + at(30, 40), "up 1 0" + at(30, 40), "click", "dblclick",
                               "up 1 0" + at(36, 46), "down 1 0" + at(36, 46), "up 1 0" + at(36, 46), "click"}));
}

namespace {

struct TypedCase {
    const char* what;
    char32_t character;
    unsigned modifiers;
    std::int16_t keyAscii; // 0: nothing typed
};

class Typing : public RawInput, public ::testing::WithParamInterface<TypedCase> {};

} // namespace

// The returned result and the event have to agree: é gives 233 both in keyAscii and in "keypress
// 233". A character that is refused returns taken as false with code 0 and raises no event, so the
// host can treat it as its own.
TEST_P(Typing, GivesKeyPressTheCharactersCode)
{
    const TypedCase& c = GetParam();
    const TypedText typed = in().textTyped(c.character, c.modifiers);
    EXPECT_EQ(typed.taken, c.keyAscii != 0);
    EXPECT_EQ(typed.keyAscii, c.keyAscii);
    // A case with code 0 expects an empty log, not a "keypress 0" line.
    EXPECT_EQ(log.lines, c.keyAscii ? Lines{"keypress " + std::to_string(c.keyAscii)} : Lines{});
}

INSTANTIATE_TEST_SUITE_P(ChartInput, Typing,
                         ::testing::Values(TypedCase{"a", U'a', 0, 'a'}, TypedCase{"shifted", U'A', InputModifier::Shift, 'A'},
                                           TypedCase{"Latin1", U'\u00E9', 0, 0xE9},
                                           TypedCase{"beyond the character set", U'\u20AC', 0, 0},
                                           TypedCase{"Enter", U'\r', 0, 13}, TypedCase{"Escape", U'\x1B', 0, 27},
                                           TypedCase{"Alt alone makes a shortcut", U'a', InputModifier::Alt, 0},
                                           TypedCase{"Ctrl and Alt are AltGr", U'@', InputModifier::Ctrl | InputModifier::Alt, '@'},
                                           TypedCase{"Ctrl", U'\x01', InputModifier::Ctrl, 1}),
                         ByWhat());

TEST_F(RawInput, KeysKeepTheirCodeAndARepeatedKeyIsReleasedOnce)
{
    // Meta is dropped here as it is for the pointer, which leaves 1 for Shift. The repeated press
    // on the next line is reported again, unlike a repeat's release.
    EXPECT_TRUE(in().keyPressed({37, InputModifier::Shift | InputModifier::Meta, false}));
    EXPECT_TRUE(in().keyPressed({37, InputModifier::Shift, true}));
    EXPECT_TRUE(in().keyReleased({37, InputModifier::Shift, true})) << "a repeat's release is the key's, and nothing";
    // Only this release gives a keyup, and it carries the modifiers of its own moment: 0, although
    // Shift was down for the press.
    EXPECT_TRUE(in().keyReleased({37, 0, false}));
    EXPECT_FALSE(in().keyPressed({0, 0, false})) << "a key with no code is left to the host";
    EXPECT_FALSE(in().keyReleased({0, 0, false}));
    EXPECT_EQ(log.lines, (Lines{"keydown 37 1", "keydown 37 1", "keyup 37 0"}));
}

TEST_F(RawInput, TheFocusIsReportedOnceEachWay)
{
    // A second gain or loss in a row is silent. The last gain is reported again because a loss
    // came in between.
    in().focusGained();
    in().focusGained();
    in().focusLost();
    in().focusLost();
    in().focusGained();
    EXPECT_EQ(log.lines, (Lines{"gotfocus", "lostfocus", "gotfocus"}));
}

TEST_F(RawInput, APressGivesTheWindowTheFocusBeforeTheControlHearsOfIt)
{
    // As a window that takes the focus does, whatever the press then is: a
    // platform whose window system leaves the focus alone gets it here too.
    control->interactionOptions().ctrlDragPans = true;
    for (unsigned modifiers : {0u, InputModifier::Ctrl}) {
        // Moves the focus to another window first, so that the press has something to bring back.
        // The log is cleared afterwards to leave out what that raises.
        control->PicToPrint().SetFocus();
        log.lines.clear();
        in().pointerPressed({30, 40, InputButton::Left, InputButton::Left, modifiers, 0});
        in().pointerReleased({30, 40, InputButton::Left, 0, modifiers, 1});
        // 2000 ms is far beyond the double-click time, so this is a plain second press. It also
        // shows that no second gotfocus comes while the chart has the focus.
        in().pointerPressed({30, 40, InputButton::Left, InputButton::Left, modifiers, 2000});
        const Lines plain{"gotfocus", "down 1 0" + at(30, 40), "up 1 0" + at(30, 40), "click", "down 1 0" + at(30, 40)};
        // With ctrlDragPans on, the Ctrl press is used for panning and the surface's events do not
        // hear of it, but the focus still moves.
        EXPECT_EQ(log.lines, modifiers ? Lines{"gotfocus"} : plain) << "modifiers " << modifiers;
        EXPECT_EQ(host.focusWindow(), &chart().window());
        // Ends the press, so that the next round does not start with a button held.
        in().pointerReleased({30, 40, InputButton::Left, 0, modifiers, 2001});
    }
}

TEST_F(RawInput, AFailingHandlerIsReportedAndTheNextEventStillComes)
{
    // The error leaves the handler in the middle of a release, after its line was stored. The
    // Click that belongs to the same release must still come, and the host must get exactly one
    // error.
    log.hook = [](const std::string& l) {
        if (l.rfind("up", 0) == 0)
            throw Error(ErrorCategory::InvalidArgument, "the host's MouseUp failed");
    };
    host.click(chart(), 30, 40);
    EXPECT_EQ(clicks(), (Lines{"down 1 0" + at(30, 40), "up 1 0" + at(30, 40), "click"}));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].where, "chart input");
    EXPECT_EQ(host.errors[0].message, "the host's MouseUp failed");
}

TEST_F(RawInput, AHandlerThatDestroysTheControlEndsTheInputThere)
{
    // The host's MouseUp closes the window the control lives in: no Click
    // follows, and nothing touches what has gone (the sanitizer builds see to that).
    for (const char* when : {"up", "dblclick", "keypress"}) {
        // Each round destroys its control, so the next one needs a new one with the log attached
        // again.
        recreate();
        chart().setEvents(&log);
        log.lines.clear();
        const std::string which = when;
        log.hook = [&](const std::string& l) {
            // Destroys the control from inside its own event, while the input call that raised it
            // is still running.
            if (l.rfind(which, 0) == 0)
                control.reset();
        };
        // Taken once and only valid while the control lives, hence the checks of control around
        // each use below.
        WindowInput* input = chart().input();
        if (which == "keypress") {
            // The call must still return its result after the control has gone: the character
            // counts as typed.
            EXPECT_EQ(input->textTyped(U'x', 0).keyAscii, 'x');
        } else {
            // Sends up to two clicks, pressed at 0 and 2 and released at 1 and 3. The "up" round
            // ends at time 1; the "dblclick" round ends at the second press, at time 2, so its
            // release must not be sent.
            for (std::int64_t t = 0; control && t < 4; t += 2) {
                input->pointerPressed({30, 40, 1, 1, 0, t});
                if (control)
                    input->pointerReleased({30, 40, 1, 0, 0, t + 1});
            }
        }
        EXPECT_FALSE(control) << when;
        // The event that destroyed the control is the last one logged; a Click after the "up"
        // would show here.
        EXPECT_EQ(log.lines.back().rfind(which, 0), 0u) << when;
        // The hook refers to the local variable which, so it must not outlive this round.
        log.hook = nullptr;
    }
    recreate();
    chart().setEvents(&log);
}

TEST_F(RawInput, AWindowWithNoOwnerDropsItsInput)
{
    // This window has no input object at all. Clicks on it are dropped, and keys and wheel turns
    // return false, which tells the host that they were not taken.
    Surface& holder = control->PicToPrint();
    EXPECT_EQ(holder.input(), nullptr);
    EXPECT_NO_THROW(host.click(holder, 3, 3));
    EXPECT_FALSE(host.keyDown(holder, 65));
    EXPECT_FALSE(host.wheel(holder, 3, 3, 120));
}

TEST_F(RawInput, PositionsTimesAndWheelsNoWindowSystemSendsAreTakenInStride)
{
    // The control's own handlers this time, every comfort on, so that each meets the values too.
    recreate();
    InteractionOptions& options = control->interactionOptions();
    options.wheelZoom = options.zoomAboutPointer = options.ctrlDragPans = options.liveTurning = true;
    control->AddPoint3D(1, 2, 3, 3, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The span between these two is more than a 64-bit integer can hold, so press and release
    // times this far apart also test how durations are worked out.
    const std::int64_t late = std::numeric_limits<std::int64_t>::max(), early = std::numeric_limits<std::int64_t>::min();
    for (double v : {nan, inf, -inf, 1e300, -1e300}) {
        WindowInput& input = in();
        input.pointerPressed({v, 10, InputButton::Left, InputButton::Left, 0, early});
        input.pointerMoved({10, v, 0, InputButton::Left, 0, late});
        input.pointerReleased({v, v, InputButton::Left, 0, 0, late});
        // This press is at a good position, so that a pan can begin and the bad value then arrives
        // in the middle of it.
        input.pointerPressed({10, 10, InputButton::Left, InputButton::Left, InputModifier::Ctrl, early});
        input.pointerMoved({v, 12, 0, InputButton::Left, InputModifier::Ctrl, 0});
        input.pointerReleased({v, 12, InputButton::Left, 0, 0, late});
        // The smallest int has no positive counterpart, so a wheel step that is negated or scaled
        // meets its hardest value here.
        for (int delta : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 120, -120})
            input.wheelTurned({v, v, delta, 0, 0});
    }
    // Zoom and pan carry over from one event to the next, so a single NaN or infinity let in would
    // stay and show here at the end.
    EXPECT_TRUE(std::isfinite(control->zoom()) && control->zoom() > 0);
    EXPECT_TRUE(std::isfinite(control->panX()) && std::isfinite(control->panY()));
    EXPECT_FALSE(rotation().m_turningLive) << "every turn ended with its release";

    // Still a chart that answers: back to the plain view, a hover over the point finds it.
    EventLog heard;
    control->setEventSink(&heard);
    // The wheel turns and pans above have left the view anywhere, so the point's place on the
    // screen is only looked up after the reset.
    control->resetView();
    const ScreenPoint p = control->screen(1);
    in().pointerMoved({static_cast<double>(chart().windowPixelX(p.x)), static_cast<double>(chart().windowPixelY(p.y)), 0,
                       0, 0, 0});
    EXPECT_EQ(heard.heard, (Heard{"PointSelected"}));
    // The sink is a local variable and the control outlives it, so it is detached before the test
    // returns.
    control->setEventSink(nullptr);
}
