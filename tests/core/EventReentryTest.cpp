/*
 * Drives the control with synthetic pointer, key and timer input while its own event handlers edit
 * the figure, then checks that its marks, drag state and segments refer only to points and
 * segments that exist. MeddlingHost registers itself as the event sink and passes events on to
 * optional callbacks, so a test picks the moment of interference by filling one slot. A callback
 * runs inside the control's own event call, and what it leaves unfinished is dealt with when the
 * host clock is advanced, so the final checks come after that.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>

using namespace trelvo;
using trelvo::testing::ShownControl;
using trelvo::testing::Internals;

namespace {

/// A host whose handlers change the figure while the control is inside an event.
struct MeddlingHost : EventSink {
    // The destructor calls back into the control, so the control must outlive this object: declare
    // it first and the host after it.
    explicit MeddlingHost(Trelvoctl& c) : control(&c) { c.setEventSink(this); }
    ~MeddlingHost() override { control->setEventSink(nullptr); }
    // A copy would not be the registered sink, yet its destructor would still unregister the
    // original.
    MeddlingHost(const MeddlingHost&) = delete;
    MeddlingHost& operator=(const MeddlingHost&) = delete;

    Trelvoctl* control;
    std::function<void(Trelvoctl&)> onPoint, onLine, onMove, onKey;
    int points = 0, lines = 0;

    void PointSelected(double&, double&, double&, std::int16_t&, std::int32_t&) override
    {
        // Counted before the callback and even when there is none, so a test can prove that the
        // event arrived.
        ++points;
        if (onPoint)
            onPoint(*control);
    }
    void LineSelected(double&, double&, double&, double&, double&, double&, std::int16_t&, std::int32_t&) override
    {
        ++lines;
        if (onLine)
            onLine(*control);
    }
    void MouseMove(std::int16_t&, std::int16_t&, float&, float&) override
    {
        if (onMove)
            onMove(*control);
    }
    void KeyDown(std::int16_t&, std::int16_t&) override
    {
        if (onKey)
            onKey(*control);
    }
};

// Points and segments are numbered from 1, and 0 in a mark or in m_connectFrom means none, so 0
// passes without a lookup. The draw mode must be kCopyPen again whichever path the events took.
void expectConsistent(Trelvoctl& c, const char* what)
{
    const Figure& t = c.figure();
    for (int i = 1; i <= t.lineCount(); ++i) {
        EXPECT_TRUE(t.hasPoint(t.line(i).p1)) << what << " segment " << i;
        EXPECT_TRUE(t.hasPoint(t.line(i).p2)) << what << " segment " << i;
    }
    EXPECT_TRUE(Internals::marks(c).m_markedPoint == 0 || t.hasPoint(Internals::marks(c).m_markedPoint)) << what;
    EXPECT_TRUE(Internals::marks(c).m_markedLine == 0 || t.hasLine(Internals::marks(c).m_markedLine)) << what;
    EXPECT_TRUE(Internals::drag(c).m_connectFrom == 0 || t.hasPoint(Internals::drag(c).m_connectFrom)) << what;
    EXPECT_EQ(c.PictWChart().DrawMode(), kCopyPen) << what;
}

/// Three points, (0,0,0), (4,0,0) and (0,4,0), and two segments joining them in turn.
void addPath(Trelvoctl& c)
{
    // The segment calls below use the numbers 1 to 3 that the points get from this order. Segment
    // 1 therefore runs from (0,0,0) to (4,0,0), the one the tests remove by coordinates.
    c.AddPoint3D(0, 0, 0, 3, 0);
    c.AddPoint3D(4, 0, 0, 3, 0);
    c.AddPoint3D(0, 4, 0, 3, 0);
    c.AddLine3DbyPoints(1, 2, 1, 0);
    c.AddLine3DbyPoints(2, 3, 1, 0);
}

float canvasX(Trelvoctl& c, int i) { return static_cast<float>(c.screen(i).x); }
float canvasY(Trelvoctl& c, int i) { return static_cast<float>(c.screen(i).y); }

/// The pointer moved onto where point i is drawn.
void hoverOver(Trelvoctl& c, int i)
{
    std::int16_t button = 0, shift = 0;
    float x = canvasX(c, i), y = canvasY(c, i);
    c.PictWChart_MouseMove(button, shift, x, y);
}

} // namespace

TEST(EventReentry, HandlersThatChangeTheFigureMidEventLeaveItConsistent)
{
    using Action = std::function<void(Trelvoctl&)>;
    const struct {
        const char* what;
        Action action;
    } actions[] = {
        // While an event holds a record, clearing its table fails; otherwise it clears.
        {"clear all", [](Trelvoctl& c) { try { c.ClearAll3D(); } catch (const Error&) {} }},
        {"clear segments", [](Trelvoctl& c) { try { c.ClearAll3Dsegments(); } catch (const Error&) {} }},
        {"remove the point", [](Trelvoctl& c) { c.RemovePoint3D(0, 0, 0, kTrue); }},
        {"remove a segment", [](Trelvoctl& c) { c.RemoveLine3D(0, 0, 0, 4, 0, 0, kTrue); }},
        {"add a point", [](Trelvoctl& c) { c.AddPoint3D(7, 7, 7, 2, 0); }},
        {"add a segment", [](Trelvoctl& c) { c.AddLine3D(0, 0, 0, 7, 7, 7, 2, 0); }},
    };
    for (const auto& a : actions) {
        // Each action gets a fresh control for each of the four slots, 24 runs in all. The bound
        // must match the length of slot[].
        for (int where = 0; where < 4; ++where) {
            ShownControl f;
            Trelvoctl& c = f.c();
            MeddlingHost host(c);
            addPath(c);
            Action* slot[] = {&host.onPoint, &host.onLine, &host.onMove, &host.onKey};
            *slot[where] = a.action;

            std::int16_t button = 0, shift = 0;
            // over point 1, then along segment 1, then a press and a drag, then Delete
            float x = canvasX(c, 1), y = canvasY(c, 1);
            c.PictWChart_MouseMove(button, shift, x, y);
            // An earlier handler may have emptied the point table. Without point 2 there is no
            // midpoint to compute, and the pointer stays where point 1 was drawn.
            if (c.figure().hasPoint(2)) {
                x = (canvasX(c, 1) + canvasX(c, 2)) / 2;
                y = (canvasY(c, 1) + canvasY(c, 2)) / 2;
            }
            c.PictWChart_MouseMove(button, shift, x, y);
            c.PictWChart_MouseDown(button, shift, x, y);
            c.PictWChart_MouseMove(button, shift, x, y);
            c.PictWChart_MouseUp(button, shift, x, y);
            std::int16_t key = 46;
            c.PictWChart_KeyDown(key, shift);
            // Lets a removal still pending finish before the state is judged.
            f.host.advance(1);
            EXPECT_GT(host.points, 0) << a.what << ": the hover never reached the point";
            expectConsistent(c, a.what);
        }
    }
}

TEST(EventReentry, APinnedTableRefusesToChangeLengthWhileTheEventHoldsItsRecord)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    MeddlingHost host(c);
    c.AddPoint3D(0, 0, 0, 3, 0);
    // Both start as kTrue, so kFalse afterwards proves that the callback ran and that the calls
    // were refused.
    Flag16 added = kTrue, joined = kTrue;
    host.onPoint = [&](Trelvoctl& k) {
        added = k.AddPoint3D(9, 9, 9, 1, 0);
        // The new end cannot be stored, so no segment may join the stored point to itself instead.
        joined = k.AddLine3D(0, 0, 0, 7, 7, 7, 1, 0);
    };
    hoverOver(c, 1);
    EXPECT_EQ(host.points, 1);
    EXPECT_EQ(added, kFalse);
    EXPECT_EQ(joined, kFalse);
    EXPECT_EQ(c.figure().pointCount(), 1);
    EXPECT_EQ(c.figure().lineCount(), 0);
    // Once the event has returned the table grows again.
    host.onPoint = nullptr;
    EXPECT_EQ(c.AddPoint3D(9, 9, 9, 1, 0), kTrue);
}

TEST(EventReentry, AClearThatFailsOnThePointsStillEndsThePendingSegmentRemoval)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    MeddlingHost host(c);
    addPath(c);
    ASSERT_EQ(c.RemoveLine3D(0, 0, 0, 4, 0, 0, kFalse), kTrue); // pending, the last segment in slot 1
    // The segments go, the held point table refuses.
    host.onPoint = [](Trelvoctl& k) { EXPECT_THROW(k.ClearAll3D(), Error); };
    // Point 3 is held during this hover, so ClearAll3D empties the segments and then throws at the
    // points, with the earlier removal still pending.
    hoverOver(c, 3);
    ASSERT_EQ(host.points, 1);
    ASSERT_EQ(c.figure().lineCount(), 0);
    host.onPoint = nullptr;
    f.host.advance(1);
    EXPECT_FALSE(c.compactionPending());
    EXPECT_EQ(Internals::marks(c).m_markedLine, 0) << "a mark on a segment that was never there";
    ASSERT_EQ(c.AddLine3DbyPoints(1, 3, 1, 0), kTrue);
    // The new segment takes number 1, so a stale mark left by the old removal would now silently
    // select it.
    EXPECT_EQ(Internals::marks(c).m_markedLine, 0);
    EXPECT_EQ(c.figure().lineCount(), 1);
}

TEST(EventReentry, DestroyedWhileTheMouseGateIsPending)
{
    // Declared outside the block so that it outlives the control and can still be asked about its
    // timers.
    HeadlessHost host;
    {
        Trelvoctl c(host);
        c.InitProperties();
        c.Show();
        std::int16_t button = 1, shift = 0;
        float x = 0, y = 0;
        c.PictWChart_MouseDown(button, shift, x, y);
        EXPECT_TRUE(c.Timer3DMouseMoved().enabled());
    }
    EXPECT_EQ(host.enabledTimers(), 0);
    // A timer that survived would fire into a destroyed control here.
    host.advance(1000);
}
