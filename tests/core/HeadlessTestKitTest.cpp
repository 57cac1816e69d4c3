// The headless host as a host's test kit: input at window pixels in the order
// a real window sends it, the canvas and pixel mapping, the colours shown,
// and errors from input handlers and ticks kept in its error channel.
#include "ControlFixture.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

/// What the window reports to its surface: every mouse, key and click event as a line.
struct InputRecorder : SurfaceEvents {
    std::vector<std::string> lines;
    bool throwOnDown = false;

    static std::string at(float x, float y) { return " " + std::to_string(x) + "," + std::to_string(y); }
    void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
    {
        lines.push_back("down " + std::to_string(b) + " " + std::to_string(s) + at(x, y));
        if (throwOnDown)
            throw Error(ErrorCategory::InvalidArgument, "the host's handler failed");
    }
    void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override
    {
        lines.push_back("move " + std::to_string(b) + " " + std::to_string(s) + at(x, y));
    }
    void MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override
    {
        lines.push_back("up " + std::to_string(b) + " " + std::to_string(s) + at(x, y));
    }
    void Click() override { lines.push_back("click"); }
    void DblClick() override { lines.push_back("dblclick"); }
    void KeyDown(std::int16_t& k, std::int16_t& s) override
    {
        lines.push_back("keydown " + std::to_string(k) + " " + std::to_string(s));
    }
    void KeyPress(std::int16_t& a) override { lines.push_back("keypress " + std::to_string(a)); }
    void KeyUp(std::int16_t& k, std::int16_t& s) override
    {
        lines.push_back("keyup " + std::to_string(k) + " " + std::to_string(s));
    }
};

struct Kit : ::testing::Test, trelvo::testing::ShownControl {
    InputRecorder recorder;

    Kit() : ShownControl(300, 200, [](SurfaceRole) { return std::make_unique<RasterDevice>(); }) {}
    /// The window's events to the recorder instead of the control.
    void record() { chart().setEvents(&recorder); }
    std::string at(int x, int y)
    {
        const HeadlessHost::CanvasPoint p = HeadlessHost::canvasPoint(chart(), x, y);
        return InputRecorder::at(static_cast<float>(p.x), static_cast<float>(p.y));
    }
};

} // namespace

TEST_F(Kit, MouseInputArrivesAsAWindowSendsIt)
{
    record();
    // The hover, rotation and drag code sees only canvas units; so does the host.
    host.move(chart(), 10, 20);
    host.click(chart(), 30, 40, 1, 1);
    host.press(chart(), 50, 60, 2);
    host.move(chart(), 55, 65, 2);
    host.release(chart(), 400, 65, 2); // let go outside the window: no click
    host.doubleClick(chart(), 70, 80);
    const std::vector<std::string> expected = {
        "move 0 0" + at(10, 20),
        "down 1 1" + at(30, 40), "up 1 1" + at(30, 40), "click",
        "down 2 0" + at(50, 60), "move 2 2" + at(55, 65), "up 2 0" + at(400, 65),
        "down 1 0" + at(70, 80), "up 1 0" + at(70, 80), "click", "dblclick", "up 1 0" + at(70, 80),
    };
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(host.buttonsHeld(), 0);
    EXPECT_EQ(host.focusWindow(), &chart().window()) << "a press gives the window the focus";
}

TEST_F(Kit, TheWindowSystemMovesTheFocusAndThePointerOrAClickBringsItBack)
{
    // The focus goes to something that is no window of this host (another
    // program, another part of the page), then back to the chart.
    host.moveFocus(nullptr);
    EXPECT_EQ(host.focusWindow(), nullptr);
    EXPECT_EQ(control->hasFocus(), kFalse);
    host.moveFocus(&chart());
    EXPECT_EQ(control->hasFocus(), kTrue);
    host.moveFocus(nullptr);
    host.move(chart(), 30, 40);
    EXPECT_EQ(control->hasFocus(), kTrue) << "the pointer over the chart";
    EXPECT_EQ(host.focusWindow(), &chart().window());

    control->interactionOptions().focusFollowsPointer = false;
    host.moveFocus(nullptr);
    host.move(chart(), 31, 40);
    EXPECT_EQ(control->hasFocus(), kFalse);
    host.click(chart(), 31, 40);
    EXPECT_EQ(control->hasFocus(), kTrue) << "a click on the chart";
}

TEST_F(Kit, KeysArriveWithTheirShiftState)
{
    record();
    host.typeKey(chart(), 37, 1);         // Shift+Left, as a user types it
    host.typeKey(chart(), 65, 0, 'a');    // A key that types a character
    host.keyDown(chart(), 16, 1);
    host.keyPress(chart(), 'Z');
    host.keyUp(chart(), 16, 0);
    const std::vector<std::string> expected = {
        "keydown 16 1", "keydown 37 1", "keyup 37 1", "keyup 16 0",                   // Shift held round the key
        "keydown 65 0", "keypress 97", "keyup 65 0",
        "keydown 16 1", "keypress 90", "keyup 16 0"};
    EXPECT_EQ(recorder.lines, expected);
}

TEST_F(Kit, PixelsAndTheCanvasMapOntoEachOther)
{
    for (int border : {1, 0}) {
        control->setBorderStyle(static_cast<std::int16_t>(border));
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 300; x += 9) {
                const HeadlessHost::CanvasPoint c = HeadlessHost::canvasPoint(chart(), x, y);
                EXPECT_EQ(HeadlessHost::windowPixel(chart(), c.x, c.y), (HeadlessHost::WindowPixel{x, y}))
                    << x << "," << y << " border " << border;
            }
    }
    // A dot drawn at a canvas position shows at its window pixel.
    control->AddPoint3D(0, 0, 0, 1, 0x0000FF);
    const HeadlessHost::WindowPixel p = HeadlessHost::windowPixel(chart(), 0, 0);
    EXPECT_EQ(host.shownColor(chart(), p.x, p.y), 0xFF0000u);
    EXPECT_EQ(host.shownColor(chart(), -5, 3), 0x000000u) << "outside the window";
    EXPECT_EQ(chart().AutoRedraw(), kTrue);
}

TEST_F(Kit, ErrorsOfHandlersAndTicksGoToTheErrorChannel)
{
    std::vector<std::string> seen;
    host.onError = [&](const ErrorReport& e) { seen.push_back(e.where); };
    // The control lets a failing KeyDown handler of its host through.
    struct FailingKeys : EventSink {
        void KeyDown(std::int16_t&, std::int16_t&) override
        {
            throw Error(ErrorCategory::InvalidArgument, "the host's handler failed");
        }
    } failing;
    control->setEventSink(&failing);
    host.typeKey(chart(), 37);
    control->setEventSink(nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].where, "chart input");
    EXPECT_EQ(host.errors[0].message, "the host's handler failed");
    EXPECT_EQ(host.errors[0].category, static_cast<int>(ErrorCategory::InvalidArgument));

    record();
    recorder.throwOnDown = true;
    host.click(chart(), 30, 40);
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(recorder.lines.back(), "click") << "the input goes on past the failed handler";

    auto timer = host.createTimer([] { throw std::runtime_error("tick failed"); });
    timer->setInterval(5);
    timer->setEnabled(true);
    host.advance(12);
    ASSERT_EQ(host.errors.size(), 4u) << "two ticks, each kept";
    EXPECT_EQ(host.errors[2].where, "timer tick");
    EXPECT_EQ(host.errors[2].message, "tick failed");
    EXPECT_EQ(host.errors[2].category, -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"chart input", "chart input", "timer tick", "timer tick"}));
}

TEST(HeadlessTimers, TickOnlyAsTheClockMovesEveryIntervalAndNeverAtZero)
{
    HeadlessHost host;
    int ticks = 0;
    auto timer = host.createTimer([&] { ++ticks; });
    EXPECT_FALSE(timer->enabled());
    EXPECT_EQ(timer->interval(), 0);
    timer->setEnabled(true);
    host.advance(50);
    host.yield();
    EXPECT_EQ(ticks, 0) << "an interval of 0 never ticks, as on the other hosts";
    timer->setInterval(10);
    host.advance(9);
    EXPECT_EQ(ticks, 0);
    host.advance(1);
    EXPECT_EQ(ticks, 1);
    host.advance(20);
    EXPECT_EQ(ticks, 3) << "a tick leaves the timer on";
    timer->setEnabled(false);
    host.advance(50);
    EXPECT_EQ(ticks, 3);
}

TEST_F(Kit, ASurfaceOfAnotherHostIsRefused)
{
    HeadlessHost other;
    Trelvoctl elsewhere(other);
    EXPECT_THROW(host.click(elsewhere.PictWChart(), 1, 1), Error);
}
