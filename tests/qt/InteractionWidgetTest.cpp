// The mouse and keyboard behaviour through the real widget under the
// offscreen platform, with real timers: what a user does, what a host sees.
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace trelvo;
using Internals = trelvo::whitebox::TrelvoctlInternals;

namespace {

// Sends mouse events to the chart window inside the widget. Positions are window pixels, so a test
// that aims at a point of the figure goes through pixelOf() or pixelOfPoint().
class InteractionWidget : public test::WidgetFixture {
protected:
    Trelvoctl& c() { return widget->control(); }

    /// The window pixel that shows a canvas position.
    QPoint pixelOf(const ScreenPoint& p)
    {
        Surface& s = c().PictWChart();
        // The inner area starts after the border, whose style number serves as its width in
        // pixels. With border 1, 398 inner pixels and a scale from -10 over 20 units, x = 0 gives
        // 199, plus 1 is window column 200.
        const int border = s.BorderStyle();
        const double px = (p.x - s.ScaleLeft()) * s.innerWidthPixels() / s.ScaleWidth();
        const double py = (p.y - s.ScaleTop()) * s.innerHeightPixels() / s.ScaleHeight();
        return {static_cast<int>(std::floor(px)) + border, static_cast<int>(std::floor(py)) + border};
    }
    QPoint pixelOfPoint(int i) { return pixelOf(c().screen(i)); }

    // The button is the one that caused the event, while held is the state after it. So a move
    // names no button, a press already counts the left one as held, and a release no longer does.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        test::sendMouse(chart(), type, at, button, held);
    }
    void hover(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
};

TEST_F(InteractionWidget, HoldingPastTheGateAndDraggingTurnsTheView)
{
    QSignalSpy angleChanged(widget.get(), &TrelvoWidget::angle1Changed);
    const double start = widget->angle1();

    // Released within the gate: nothing turns.
    press(QPoint(40, 40));
    // The same drags as in the second half below, so that only the time since the press differs.
    drag(QPoint(30, 40));
    drag(QPoint(20, 40));
    release(QPoint(20, 40));
    EXPECT_EQ(widget->angle1(), start);

    press(QPoint(40, 40));
    ASSERT_TRUE(c().Timer3DMouseMoved().enabled());
    // The timer switches itself off when the gate has passed. Waiting for that, not for a fixed
    // time, keeps the drags from coming too early on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c().Timer3DMouseMoved().enabled(); }, 5000));
    drag(QPoint(30, 40)); // the preview starts
    drag(QPoint(20, 40)); // one step: leftwards raises angle1
    release(QPoint(20, 40));

    EXPECT_DOUBLE_EQ(widget->angle1(), start + 3);
    // At least one signal is asked for, not an exact number; the angle itself is checked above.
    EXPECT_GE(angleChanged.count(), 1);
    EXPECT_EQ(Internals::rotation(c()).m_buttonHeld, kFalse);
}

TEST_F(InteractionWidget, HoveringAPointReportsIt)
{
    c().AddPoint3D(1, 2, 3, 3, 255);
    c().Show3D(kTrue);
    std::vector<std::array<double, 3>> selected;
    // The signal passes its values by reference, so the lambda copies them into an array to keep
    // them after the call.
    QObject::connect(widget.get(), &TrelvoWidget::PointSelected, widget.get(),
                     [&](double& x, double& y, double& z, qint16&, qint32&) { selected.push_back({x, y, z}); });

    hover(pixelOfPoint(1));

    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(c().markedPoint(), 1);
}

TEST_F(InteractionWidget, DraggingFromOnePointToAnotherAddsASegment)
{
    c().AddPoint3D(-6, -6, 0, 3, 0);
    c().AddPoint3D(6, 6, 0, 3, 0);
    c().Show3D(kTrue);
    QSignalSpy ups(widget.get(), &TrelvoWidget::MouseUp);

    const QPoint from = pixelOfPoint(1), to = pixelOfPoint(2);
    // The point has to be marked before the press, since the mark decides that the drag connects
    // points and does not turn the view.
    hover(from);
    ASSERT_EQ(c().markedPoint(), 1);
    press(from);
    drag((from + to) / 2);
    drag(to);
    release(to);

    ASSERT_EQ(c().figure().lineCount(), 1);
    EXPECT_EQ(c().figure().line(1).p1, 1);
    EXPECT_EQ(c().figure().line(1).p2, 2);
    // The host still hears of the release once, although the control used it to add the segment.
    EXPECT_EQ(ups.count(), 1);
    // The drag draws with the not-xor pen, so the copy pen must be back afterwards or later
    // drawing would come out inverted.
    EXPECT_EQ(c().PictWChart().DrawMode(), kCopyPen);
}

TEST_F(InteractionWidget, DeleteRemovesTheMarkedPointWithItsSegments)
{
    c().AddPoint3D(-6, -6, 0, 3, 0);
    c().AddPoint3D(6, -6, 0, 3, 0);
    c().AddPoint3D(6, 6, 0, 3, 0);
    // A triangle: two of its segments end at point 1 and go with it, and only the one from 2 to 3
    // remains.
    c().AddLine3DbyPoints(1, 2, 1, 0);
    c().AddLine3DbyPoints(1, 3, 1, 0);
    c().AddLine3DbyPoints(2, 3, 1, 0);
    c().Show3D(kTrue);
    // Points only, so that the pointer on a segment's end marks the point.
    widget->setSelectLineByMouse(kFalse);
    QSignalSpy keys(widget.get(), &TrelvoWidget::KeyDown);

    hover(pixelOfPoint(1));
    ASSERT_EQ(c().markedPoint(), 1);
    // The key goes to the chart window, not to the outer widget. A click is a press and a release,
    // and KeyDown is counted for the press alone.
    QTest::keyClick(&chart(), Qt::Key_Delete);
    EXPECT_EQ(c().figure().lineCount(), 1); // at once
    // The point goes at the compaction tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().figure().pointCount() == 2; }, 5000));

    ASSERT_EQ(c().figure().lineCount(), 1);
    const Segment3D& left = c().figure().line(1);
    // Looked up by coordinates because removing point 1 can renumber the others; x is 6 at both
    // ends only for the segment that should remain.
    EXPECT_EQ(c().figure().point(left.p1).x, 6); // the segment from (6, -6) to (6, 6)
    EXPECT_EQ(c().figure().point(left.p2).x, 6);
    EXPECT_EQ(keys.count(), 1);
}

} // namespace
