// The headless host's input against the real chart window's: the same user
// actions at the same pixels reach the surface as the same events, with the
// same canvas positions, so a host's headless test means what it says.
#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

struct Recorder : SurfaceEvents {
    std::vector<std::string> lines;
    static std::string at(float x, float y) { return " " + std::to_string(x) + "," + std::to_string(y); }
    void mouse(const char* what, std::int16_t b, std::int16_t s, float x, float y)
    {
        lines.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + at(x, y));
    }
    void MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("down", b, s, x, y); }
    void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("move", b, s, x, y); }
    void MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override { mouse("up", b, s, x, y); }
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
    void GotFocus() override {}
    void LostFocus() override {}
};

/// One user action, for either kind of window.
struct Action {
    enum Kind { Move, Press, Release, DoubleClick, Key } kind;
    int x = 0, y = 0;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int key = 0;
    std::int16_t keyCode = 0, keyAscii = 0;
};

std::int16_t buttonBit(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 4;
}

std::int16_t shiftBits(Qt::KeyboardModifiers m)
{
    return static_cast<std::int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
                                     | (m & Qt::AltModifier ? 4 : 0));
}

const std::vector<Action> kActions = {
    {Action::Move, 10, 20},
    {Action::Press, 30, 40, Qt::LeftButton, Qt::ShiftModifier},
    {Action::Release, 30, 40, Qt::LeftButton, Qt::ShiftModifier},
    {Action::Press, 50, 60, Qt::RightButton},
    {Action::Move, 55, 65, Qt::RightButton},
    {Action::Release, 310, 65, Qt::RightButton},
    {Action::DoubleClick, 70, 80},
    {Action::Key, 0, 0, Qt::NoButton, Qt::ShiftModifier, Qt::Key_Left, 37, 0},
    {Action::Key, 0, 0, Qt::NoButton, Qt::NoModifier, Qt::Key_A, 65, 'a'},
    {Action::Key, 0, 0, Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Home, 36, 0},
};

std::vector<std::string> throughTheWidget()
{
    TrelvoWidget widget;
    widget.resize(300, 200);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Recorder recorder;
    widget.control().PictWChart().setEvents(&recorder);
    ChartWindow& chart = widget.chartWindow();
    Qt::MouseButtons held;
    auto send = [&](QEvent::Type type, const Action& a, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(a.x, a.y), chart.mapToGlobal(QPointF(a.x, a.y)), button, held, a.modifiers);
        QApplication::sendEvent(&chart, &e);
    };
    for (const Action& a : kActions) {
        switch (a.kind) {
        case Action::Move:
            send(QEvent::MouseMove, a, Qt::NoButton);
            break;
        case Action::Press:
            held |= a.button;
            send(QEvent::MouseButtonPress, a, a.button);
            break;
        case Action::Release:
            held &= ~Qt::MouseButtons(a.button);
            send(QEvent::MouseButtonRelease, a, a.button);
            break;
        case Action::DoubleClick:
            // As the window system sends one: press, release, the second press as a double click, release.
            held |= a.button;
            send(QEvent::MouseButtonPress, a, a.button);
            held &= ~Qt::MouseButtons(a.button);
            send(QEvent::MouseButtonRelease, a, a.button);
            held |= a.button;
            send(QEvent::MouseButtonDblClick, a, a.button);
            held &= ~Qt::MouseButtons(a.button);
            send(QEvent::MouseButtonRelease, a, a.button);
            break;
        case Action::Key:
            QTest::keyClick(&chart, static_cast<Qt::Key>(a.key), a.modifiers);
            break;
        }
    }
    widget.control().PictWChart().setEvents(nullptr);
    return recorder.lines;
}

std::vector<std::string> throughTheHeadlessHost()
{
    HeadlessHost host([](SurfaceRole) { return std::make_unique<RasterDevice>(); });
    host.setControlSize(300 * 15, 200 * 15);
    Trelvoctl control(host);
    control.InitProperties();
    control.Show();
    control.Resize();
    Recorder recorder;
    Surface& chart = control.PictWChart();
    chart.setEvents(&recorder);
    for (const Action& a : kActions) {
        const std::int16_t shift = shiftBits(a.modifiers);
        switch (a.kind) {
        case Action::Move: host.move(chart, a.x, a.y, shift); break;
        case Action::Press: host.press(chart, a.x, a.y, buttonBit(a.button), shift); break;
        case Action::Release: host.release(chart, a.x, a.y, buttonBit(a.button), shift); break;
        case Action::DoubleClick: host.doubleClick(chart, a.x, a.y, buttonBit(a.button), shift); break;
        case Action::Key: host.typeKey(chart, a.keyCode, shift, a.keyAscii); break;
        }
    }
    chart.setEvents(nullptr);
    return recorder.lines;
}

} // namespace

TEST(HeadlessKitParity, TheSameActionsGiveTheSameEventsAsTheRealWindow)
{
    const std::vector<std::string> real = throughTheWidget();
    const std::vector<std::string> headless = throughTheHeadlessHost();
    ASSERT_GE(real.size(), 10u);
    EXPECT_EQ(headless, real);
}
