// Host handlers that change the figure while the control is in the middle of
// a connect drag or a rotation, or that save the image and so let input and
// timer ticks in during their event: after every input the tables, marks and
// pen stay consistent and nothing is read outside the tables.
#include "ControlFixture.h"
#include "PointerInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace trelvo;
using trelvo::testing::Internals;

namespace {

// Runs one fixed script of pointer, key and timer inputs against a small figure, and can fire a
// chosen change to that figure from inside a chosen control event. The script first runs with no
// action, which shows that its steps reach the drag, rotation and delete phases. It then runs on a
// fresh chart for each pairing of action and event. After each input the tables, marks and pen
// settings are checked. Steps depend on those before them, so their order matters, and positions
// are looked up when a step runs because the figure may have changed by then.
enum class Moment { PointSelected, LineSelected, MouseDown, MouseMove, MouseUp, KeyDown };

// Gives the text that failure messages use for an event. The switch has no default and the return
// after it covers a value outside the enumerators.
const char* nameOf(Moment m)
{
    switch (m) {
    case Moment::PointSelected: return "PointSelected";
    case Moment::LineSelected: return "LineSelected";
    case Moment::MouseDown: return "MouseDown";
    case Moment::MouseMove: return "MouseMove";
    case Moment::MouseUp: return "MouseUp";
    case Moment::KeyDown: return "KeyDown";
    }
    return "";
}

/// A host that runs one action from inside one of the control's events. A
/// handler's errors go back into the control, as a host's would.
struct MeddlingHost : EventSink {
    Moment moment = Moment::MouseMove;
    std::function<void()> action;
    // How many runs of the action are on the stack now; 0 between events.
    int depth = 0;

    // Each event override passes its own moment here and the action runs when that is the chosen
    // one. With depth 0 the action runs, an event raised inside it runs it again at depth 1, and a
    // third nested call finds depth 2 and returns. Without that bound an action that lets input in
    // could recurse without end.
    void run(Moment m)
    {
        // An action that lets input in (a yield) may bring the same event
        // again: one level of that is enough.
        if (m != moment || !action || depth > 1)
            return;
        ++depth;
        // The destructor lowers depth even when the action throws. Otherwise an error passing
        // through would leave the count raised, and after two such errors the action would stay
        // silent for the rest of the script.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        action();
    }
    void PointSelected(double&, double&, double&, std::int16_t&, std::int32_t&) override { run(Moment::PointSelected); }
    void LineSelected(double&, double&, double&, double&, double&, double&, std::int16_t&, std::int32_t&) override
    {
        run(Moment::LineSelected);
    }
    void MouseDown(std::int16_t&, std::int16_t&, float&, float&) override { run(Moment::MouseDown); }
    void MouseMove(std::int16_t&, std::int16_t&, float&, float&) override { run(Moment::MouseMove); }
    void MouseUp(std::int16_t&, std::int16_t&, float&, float&) override { run(Moment::MouseUp); }
    void KeyDown(std::int16_t&, std::int16_t&) override { run(Moment::KeyDown); }
};

/// A shown control holding five points, four of them joined by three
/// segments, and a meddling host.
struct MeddledChart {
    trelvo::testing::ShownControl f;
    MeddlingHost meddler;

    MeddledChart()
    {
        // The sink can be attached before the figure is built because the action is still empty,
        // so events in between do nothing.
        c().setEventSink(&meddler);
        c().AddPoint3D(-6, -6, 0, 3, 0x0000FF);
        c().AddPoint3D(6, -6, 0, 3, 0x00FF00);
        c().AddPoint3D(6, 6, 0, 3, 0xFF0000);
        c().AddPoint3D(-6, 6, 4, 3, 0);
        // Point 5 belongs to no segment at the start, so the script's drag from it to point 2 adds
        // a fourth one.
        c().AddPoint3D(0, 0, -5, 3, 0x808080);
        c().AddLine3DbyPoints(1, 2, 1, 0);
        c().AddLine3DbyPoints(2, 3, 1, 0);
        c().AddLine3DbyPoints(3, 4, 2, 0);
    }
    ~MeddledChart()
    {
        // The meddler is declared after the control and so is destroyed first; detaching it here
        // keeps the control from holding a pointer to a dead sink.
        c().setEventSink(nullptr);
        // Removing a file that was never written is no error, so this also suits the runs that
        // save no image.
        std::filesystem::remove(imageFile());
    }

    Trelvoctl& c() { return f.c(); }
    std::string imageFile() const
    {
        // The process id keeps test processes running side by side from sharing one file.
        return ::testing::TempDir() + "trelvo-hostile-handlers-" + std::to_string(::getpid()) + ".bmp";
    }

    /// Where point i was last drawn, or a spot far from every point once it is gone.
    ScreenPoint at(int i)
    {
        // Numbering starts at 1, so the script passes 0 to ask for the empty spot. The existence
        // check comes first because a meddling action may have removed the point.
        const Figure& t = c().figure();
        return t.hasPoint(i) ? c().screen(i) : ScreenPoint{c().PictWChart().ScaleLeft() + 1, c().PictWChart().ScaleTop() - 1};
    }
    // Takes the mean of the two drawn ends: ends at (2, 4) and (6, 8) give (4, 6). A segment that
    // is gone or lacks an end gives the empty spot instead, so a step can still send its input.
    ScreenPoint middleOf(int segment)
    {
        const Figure& t = c().figure();
        if (!t.lineIsWhole(segment))
            return at(0);
        const ScreenPoint a = c().screen(t.line(segment).p1), b = c().screen(t.line(segment).p2);
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    void move(ScreenPoint p, std::int16_t button)
    {
        trelvo::testing::pointerMove(c(), static_cast<float>(p.x), static_cast<float>(p.y), button);
    }
    void press(ScreenPoint p) { trelvo::testing::pointerDown(c(), static_cast<float>(p.x), static_cast<float>(p.y)); }
    void release(ScreenPoint p) { trelvo::testing::pointerUp(c(), static_cast<float>(p.x), static_cast<float>(p.y)); }
    void key(std::int16_t code)
    {
        // The key handler takes its arguments by reference, so it needs variables; whatever is
        // written back to them is dropped here.
        std::int16_t shift = 0;
        c().PictWChart_KeyDown(code, shift);
    }

    void expectConsistent(const std::string& where)
    {
        const Figure& t = c().figure();
        // These two are fatal because the loop below indexes by the count. A fatal failure leaves
        // just this function, so a caller that must stop has to ask for it.
        ASSERT_LE(t.pointCount(), Figure::kCapacity) << where;
        ASSERT_LE(t.lineCount(), Figure::kCapacity) << where;
        for (int i = 1; i <= t.lineCount(); ++i)
            EXPECT_TRUE(t.lineIsWhole(i)) << where << ": segment " << i << " names no stored point";
        // A mark of 0 means nothing is marked; other values must name a stored entry, or later
        // input would act on one that is gone.
        EXPECT_TRUE(Internals::marks(c()).m_markedPoint == 0 || t.hasPoint(Internals::marks(c()).m_markedPoint)) << where;
        EXPECT_TRUE(Internals::marks(c()).m_markedLine == 0 || t.hasLine(Internals::marks(c()).m_markedLine)) << where;
        EXPECT_TRUE(Internals::drag(c()).m_connectFrom == 0 || t.hasPoint(Internals::drag(c()).m_connectFrom)) << where;
        EXPECT_FALSE(t.pointsPinned() || t.linesPinned()) << where << ": a table is still pinned";
        const Surface& chart = c().PictWChart();
        // The drag may use another pen while it is going on, so draw mode and width are checked
        // once it has ended. Fill and draw style must hold at either time.
        if (Internals::drag(c()).m_connecting == 0) {
            EXPECT_EQ(chart.DrawMode(), kCopyPen) << where;
            EXPECT_EQ(chart.DrawWidth(), 1) << where;
        }
        EXPECT_EQ(chart.FillStyle(), 1) << where;
        EXPECT_EQ(chart.DrawStyle(), 0) << where;
    }
};


/// One input of the script, and what it leads to when no handler meddles.
struct HandlerStep {
    const char* what;
    std::function<void(MeddledChart&)> run;
    // Null for steps with no outcome of their own to check. The meddled runs ignore it, since an
    // action may rightly change the result.
    std::function<bool(MeddledChart&)> undisturbed;
};

/// Hover, a connect drag from point 5 to point 2, a rotation, marks taken by
/// Delete, the view keys and the compaction ticks.
std::vector<HandlerStep> script()
{
    // Captured by copy in the steps that use it, because they outlive this function.
    auto empty = [](MeddledChart& t) { return t.at(0); };
    return {
        {"hover over point 5", [](MeddledChart& t) { t.move(t.at(5), 0); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedPoint == 5; }},
        {"press on point 5", [](MeddledChart& t) { t.press(t.at(5)); },
         [](MeddledChart& t) { return Internals::drag(t.c()).m_connecting != 0; }},
        {"drag to point 2", [](MeddledChart& t) { t.move(t.at(2), 1); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedPoint == 2; }},
        {"drag into empty space", [=](MeddledChart& t) { t.move(empty(t), 1); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedPoint == 0; }},
        {"drag back to point 2", [](MeddledChart& t) { t.move(t.at(2), 1); }, nullptr},
        {"release on point 2", [](MeddledChart& t) { t.release(t.at(2)); },
         [](MeddledChart& t) { return t.c().figure().lineCount() == 4 && Internals::drag(t.c()).m_connecting == 0; }},
        {"hover over segment 1", [](MeddledChart& t) { t.move(t.middleOf(1), 0); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedLine == 1; }},
        {"press and hold", [=](MeddledChart& t) { t.press(empty(t)); t.f.host.advance(300); }, nullptr},
        {"start the preview", [=](MeddledChart& t) { t.move(empty(t), 1); },
         [](MeddledChart& t) { return Internals::rotation(t.c()).m_rotating != 0; }},
        {"turn left", [=](MeddledChart& t) { t.move({empty(t).x - 5, empty(t).y}, 1); }, nullptr},
        {"turn up", [=](MeddledChart& t) { t.move({empty(t).x - 5, empty(t).y + 5}, 1); }, nullptr},
        {"release the rotation", [=](MeddledChart& t) { t.release(empty(t)); },
         [](MeddledChart& t) { return Internals::rotation(t.c()).m_buttonHeld == 0; }},
        {"hover over point 3", [](MeddledChart& t) { t.move(t.at(3), 0); }, nullptr},
        {"hover over segment 2", [](MeddledChart& t) { t.move(t.middleOf(2), 0); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedLine == 2; }},
        {"Delete", [](MeddledChart& t) { t.key(46); },
         [](MeddledChart& t) { return Internals::removal(t.c()).m_lineTickOwed; }},
        {"Left arrow", [](MeddledChart& t) { t.key(37); }, nullptr},
        {"Page Down", [](MeddledChart& t) { t.key(34); }, nullptr},
        {"the compaction ticks", [](MeddledChart& t) { t.f.host.advance(5); },
         [](MeddledChart& t) { return t.c().figure().lineCount() == 3; }},
        {"segments no longer marked", [](MeddledChart& t) { t.c().setSelectLineByMouse(kFalse); }, nullptr},
        {"hover over point 1", [](MeddledChart& t) { t.move(t.at(1), 0); },
         [](MeddledChart& t) { return Internals::marks(t.c()).m_markedPoint == 1; }},
        {"Delete again", [](MeddledChart& t) { t.key(46); },
         [](MeddledChart& t) { return Internals::removal(t.c()).m_pointTickOwed; }},
        {"the ticks again", [](MeddledChart& t) { t.f.host.advance(5); },
         [](MeddledChart& t) { return t.c().figure().pointCount() == 4; }},
    };
}

} // namespace

// Guards the meddled test below against passing for nothing: if a step stopped reaching its phase,
// handlers would no longer be called in the middle of it. The counts trace the figure: 3 segments,
// 4 after the drag, 3 after the first Delete and its tick; 5 points, then 4 after the second.
TEST(HostileHandlers, TheScriptReachesEveryPhaseWhenNoHandlerMeddles)
{
    MeddledChart t;
    for (const HandlerStep& step : script()) {
        step.run(t);
        if (step.undisturbed) {
            EXPECT_TRUE(step.undisturbed(t)) << "after " << step.what;
        }
        t.expectConsistent(std::string("after ") + step.what);
    }
}

// Nine actions in six events make 54 runs of the script. The events left out of a run do nothing,
// so a failure message names the one pairing that led to it.
TEST(HostileHandlers, FigureChangesDuringADragARotationAndTheKeysLeaveEverythingConsistent)
{
    struct Action {
        const char* what;
        std::function<void(MeddledChart&)> run;
    };
    const Action actions[] = {
        {"clear all", [](MeddledChart& t) { t.c().ClearAll3D(); }},
        {"clear the segments", [](MeddledChart& t) { t.c().ClearAll3Dsegments(); }},
        {"remove point 1",
         [](MeddledChart& t) {
             // The event may come many times in one script, so the point may already be gone.
             if (t.c().figure().hasPoint(1)) {
                 // Copied out before the call, since removal goes by coordinates and changes the
                 // table they came from.
                 const Point3D p = t.c().figure().point(1);
                 t.c().RemovePoint3D(p.x, p.y, p.z, kTrue);
             }
         }},
        {"remove the marked point",
         [](MeddledChart& t) {
             const std::int16_t m = Internals::marks(t.c()).m_markedPoint;
             if (t.c().figure().hasPoint(m)) {
                 const Point3D p = t.c().figure().point(m);
                 t.c().RemovePoint3D(p.x, p.y, p.z, kFalse);
             }
         }},
        {"remove the last segment",
         [](MeddledChart& t) {
             const Figure& tables = t.c().figure();
             // The count is also the number of the last segment. Both ends must be stored before
             // their coordinates can be read.
             if (tables.lineIsWhole(tables.lineCount())) {
                 const Point3D a = tables.point(tables.line(tables.lineCount()).p1);
                 const Point3D b = tables.point(tables.line(tables.lineCount()).p2);
                 t.c().RemoveLine3D(a.x, a.y, a.z, b.x, b.y, b.z, kTrue);
             }
         }},
        {"add a point and a segment to it",
         [](MeddledChart& t) {
             // The point goes in first, so that the count read on the next line includes it.
             t.c().AddPoint3D(1, 2, 3, 2, 0);
             t.c().AddLine3DbyPoints(1, t.c().figure().pointCount(), 1, 0);
         }},
        {"fill both tables",
         [](MeddledChart& t) {
             // With i = 3 the segment runs from (3, 0, 0) to (0, 3, 1). The twenty passes name
             // forty different ends, so points are asked for as well as segments.
             for (int i = 0; i < 20; ++i)
                 t.c().AddLine3D(i, 0, 0, 0, i, 1, 1, 0);
         }},
        {"redraw", [](MeddledChart& t) { t.c().Show3D(kTrue); }},
        // Its yields let ticks and input in while the event is still running.
        {"save the image", [](MeddledChart& t) { t.c().SaveImage(t.imageFile()); }},
    };
    const Moment moments[] = {Moment::PointSelected, Moment::LineSelected, Moment::MouseDown,
                              Moment::MouseMove,     Moment::MouseUp,      Moment::KeyDown};
    const std::vector<HandlerStep> steps = script();

    for (const Action& action : actions)
        for (Moment moment : moments) {
            MeddledChart t;
            const std::string what = std::string(action.what) + " in " + nameOf(moment);
            t.meddler.moment = moment;
            // Set after the chart is built, so the action cannot disturb its construction. It
            // refers to locals of this loop and is cleared before they go.
            t.meddler.action = [&] { action.run(t); };
            // Input that arrives during a yield: the pointer moves over point 2, a key goes down.
            int yields = 0;
            t.f.host.onYield = [&] {
                // The number is taken before any input is sent, because that input may yield again
                // and must get the next one. Yields 0, 3 and 6 move the pointer, 1, 4 and 7 press
                // the key, and 2, 5 and 8 send nothing.
                const int n = yields++;
                if (n % 3 == 0)
                    t.move(t.at(2), 0);
                else if (n % 3 == 1)
                    t.key(39);
            };
            for (const HandlerStep& step : steps) {
                try {
                    step.run(t);
                } catch (const Error&) {
                    // The release and the keys let a handler's error through; the control carries on.
                }
                // Reached after a caught error too, so a failed input must leave the same
                // consistent state as one that succeeded.
                t.expectConsistent(what + ", after " + step.what);
                // Going on with a table count past its capacity would index beyond the table in
                // the next step.
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            // From here nothing meddles: the clock runs on so that ticks still owed can fire, and
            // a plain redraw must then succeed on whatever figure is left.
            t.meddler.action = nullptr;
            t.f.host.onYield = nullptr;
            t.f.host.advance(10);
            EXPECT_NO_THROW(t.c().Show3D(kTrue)) << what;
            t.expectConsistent(what + ", at the end");
        }
}
