// The same user input at the same pixels, sent to the headless host and as
// Qt events to the widget's chart window, gives the same events of the chart
// surface and of the control, in the same order with the same arguments: the
// kit's tests test what the widget runs. (tests/win does the same for the
// Windows chart window.)
#include "../support/InputParity.h"
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/InputMapping.h"
#include "trelvo-qt/TrelvoWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace trelvo;
using parity::Action;

namespace {

Qt::KeyboardModifiers qtModifiers(unsigned m)
{
    Qt::KeyboardModifiers q;
    if (m & InputModifier::Shift)
        q |= Qt::ShiftModifier;
    if (m & InputModifier::Ctrl)
        q |= Qt::ControlModifier;
    if (m & InputModifier::Alt)
        q |= Qt::AltModifier;
    if (m & InputModifier::Meta)
        q |= Qt::MetaModifier;
    return q;
}

Qt::MouseButton qtButton(std::int16_t b)
{
    return b == InputButton::Left ? Qt::LeftButton : b == InputButton::Right ? Qt::RightButton : Qt::MiddleButton;
}

/// The Qt key of the script's virtual key codes.
int qtKey(std::int16_t code)
{
    if (code >= 'A' && code <= 'Z')
        return Qt::Key_A + (code - 'A');
    switch (code) {
    case 16: return Qt::Key_Shift;
    case 33: return Qt::Key_PageUp;
    case 37: return Qt::Key_Left;
    case 46: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

std::vector<std::string> throughTheWidget(const parity::Run& run)
{
    TrelvoWidget widget;
    widget.resize(parity::kWidth, parity::kHeight);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Trelvoctl& control = widget.control();
    parity::prepare(control, run);
    parity::Recorder recorder;
    recorder.attach(control);
    ChartWindow& chart = widget.chartWindow();
    Qt::MouseButtons held;
    quint64 time = 1000;
    auto mouse = [&](QEvent::Type type, int x, int y, Qt::MouseButton button, unsigned modifiers) {
        QMouseEvent e(type, QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), button, held, qtModifiers(modifiers));
        e.setTimestamp(++time);
        QApplication::sendEvent(&chart, &e);
    };
    for (const Action& a : parity::script()) {
        int x = 0, y = 0;
        parity::target(control, a, x, y);
        const Qt::MouseButton button = qtButton(a.button);
        switch (a.kind) {
        case Action::Move: mouse(QEvent::MouseMove, x, y, Qt::NoButton, a.modifiers); break;
        case Action::Press:
            held |= button;
            mouse(QEvent::MouseButtonPress, x, y, button, a.modifiers);
            break;
        case Action::Release:
            held &= ~Qt::MouseButtons(button);
            mouse(QEvent::MouseButtonRelease, x, y, button, a.modifiers);
            break;
        case Action::DoubleClick:
            // As Qt hands it over: the second press comes as its double-click event.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                      QEvent::MouseButtonRelease}) {
                held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
                mouse(type, x, y, button, a.modifiers);
            }
            break;
        case Action::Wheel: {
            QWheelEvent e(QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, a.delta), held,
                          qtModifiers(a.modifiers), Qt::NoScrollPhase, false);
            e.setTimestamp(++time);
            QApplication::sendEvent(&chart, &e);
            break;
        }
        case Action::KeyDown:
        case Action::KeyUp: {
            const QString text = a.text ? QString(QChar(a.text)) : QString();
            // A window system gives the modifiers as they were before the key; Qt's
            // modifiers() then counts a modifier key as it is after it.
            const Qt::KeyboardModifiers own = a.keyCode == 16 ? Qt::ShiftModifier : Qt::KeyboardModifiers();
            QKeyEvent e(a.kind == Action::KeyDown ? QEvent::KeyPress : QEvent::KeyRelease, qtKey(a.keyCode),
                        qtModifiers(a.modifiers) ^ own, text);
            EXPECT_EQ(windowsVirtualKey(e.key(), e.modifiers()), a.keyCode);
            QApplication::sendEvent(&chart, &e);
            break;
        }
        }
    }
    recorder.detach();
    return recorder.lines;
}

} // namespace

TEST(HeadlessKitParity, TheSameInputGivesTheSameEventsAsTheRealWindow)
{
    for (const parity::Run& run : parity::runs()) {
        const std::vector<std::string> headless = parity::headless(run);
        const std::vector<std::string> real = throughTheWidget(run);
        ASSERT_GE(headless.size(), 30u) << run.name;
        EXPECT_EQ(real, headless) << run.name;
    }
}

TEST(HeadlessKitParity, TheScriptMeetsEveryKindOfEventAndComfort)
{
    // The script is worth comparing only if it makes each kind happen.
    const std::vector<std::string> defaults = parity::headless(parity::runs()[0]);
    const std::vector<std::string> comforts = parity::headless(parity::runs()[1]);
    auto count = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    for (const char* kind : {"chart MouseDown", "chart MouseMove", "chart MouseUp", "chart Click", "chart DblClick",
                             "chart KeyDown 65", "chart KeyPress 97", "chart KeyPress 1", "chart KeyUp",
                             "host PointSelected", "host LineSelected", "host MouseDown", "host MouseMove", "host MouseUp", "host KeyDown"})
        EXPECT_GT(count(defaults, kind), 0) << kind;
    // With the comforts: the chord is the host's, the Ctrl drag a pan, and a drag turns from its first motion.
    EXPECT_EQ(count(comforts, "chart KeyPress 1"), 0);
    EXPECT_EQ(count(comforts, "chart MouseDown 1 2"), 0);
    EXPECT_GT(count(comforts, "host MouseMove"), count(defaults, "host MouseMove"));
}
