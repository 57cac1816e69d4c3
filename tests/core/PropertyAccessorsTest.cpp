/*
 * Checks what setting a property of the control does: whether the new value is compared with the
 * old, whether the control redraws and notifies, and what is already stored when a set fails. The
 * tests work on a ShownControl, whose recording device logs drawing calls and whose host logs
 * notifications. A Clear in the device's log is taken as the sign of a redraw. Both logs keep
 * growing, so they are emptied just before the call under test.
 */
#include "ControlFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

using namespace trelvo;
using trelvo::testing::ShownControl;
using trelvo::testing::Internals;
using Op = RecordingDevice::Op;

namespace {

// What a single set caused: redrew tells whether a Clear was recorded, and notified holds the
// property names in the order they were reported.
struct Effect {
    bool redrew;
    std::vector<std::string> notified;
};

// Showing the control has already drawn, so both logs are emptied first and the result covers set
// alone. The notifications are returned as a copy, which stays valid after the control is gone.
Effect observe(ShownControl& f, const std::function<void()>& set)
{
    f.rec().calls.clear();
    f.host.notifications.clear();
    set();
    return {f.count(Op::Clear) > 0, f.host.notifications};
}

} // namespace

TEST(Properties, EachSetComparesRedrawsAndNotifiesAsItShould)
{
    using V = std::vector<std::string>;
    // The cases count on the values of a new control, such as Xmin -10 and angle2 65; another
    // default would turn an "equal" case into a new value. Setting -10.0000001 over -10 must count
    // as a change, so the comparison has no tolerance. LineColor and the two mouse switches notify
    // even when the value is equal, unlike Xmin, angle2 and show3Daxes.
    struct Case {
        const char* what;
        std::function<void(Trelvoctl&)> set;
        bool redraws;
        V notified;
    } cases[] = {
        {"Xmin equal", [](Trelvoctl& c) { c.setXmin(-10); }, false, {}},
        {"Xmin new", [](Trelvoctl& c) { c.setXmin(-10.0000001); }, true, {"Xmin"}},
        {"Zmax new", [](Trelvoctl& c) { c.setZmax(12); }, true, {"Zmax"}},
        {"distanceP new", [](Trelvoctl& c) { c.setDistanceP(50); }, true, {"distanceP"}},
        {"distanceO new", [](Trelvoctl& c) { c.setDistanceO(80); }, true, {"distanceO"}},
        {"angle1 new: no redraw", [](Trelvoctl& c) { c.setAngle1(10); }, false, {"angle1"}},
        {"angle2 equal", [](Trelvoctl& c) { c.setAngle2(65); }, false, {}},
        {"show3Daxes 1 over -1", [](Trelvoctl& c) { c.setShow3Daxes(1); }, true, {"show3Daxes"}},
        {"show3Daxes equal", [](Trelvoctl& c) { c.setShow3Daxes(kTrue); }, false, {}},
        {"isPerspective new", [](Trelvoctl& c) { c.setIsPerspective(kTrue); }, true, {"isPerspective"}},
        {"proportional new", [](Trelvoctl& c) { c.setDrawXYZproportional2Ranges(kFalse); }, true,
         {"drawXYZproportional2Ranges"}},
        {"LineColor equal still notifies", [](Trelvoctl& c) { c.setLineColor(0); }, false, {"LineColor"}},
        {"SelectLineByMouse equal", [](Trelvoctl& c) { c.setSelectLineByMouse(kTrue); }, false, {"SelectLineByMouse"}},
        {"SelectPointByMouse equal", [](Trelvoctl& c) { c.setSelectPointByMouse(kTrue); }, false,
         {"SelectPointByMouse"}},
        {"BorderStyle new: no redraw", [](Trelvoctl& c) { c.setBorderStyle(0); }, false, {"BorderStyle"}},
        {"BackColor new", [](Trelvoctl& c) { c.setBackColor(0x00FFFF); }, true, {"BackColor"}},
    };
    for (const Case& k : cases) {
        // A fresh control for each case, so that no set changes the starting values of the next
        // one.
        ShownControl f;
        const Effect e = observe(f, [&] { k.set(f.c()); });
        EXPECT_EQ(e.redrew, k.redraws) << k.what;
        EXPECT_EQ(e.notified, k.notified) << k.what;
    }
}

TEST(Properties, ValuesReadBackAndViewValuesTakeEffect)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    // The number is kept as given: 1 reads back as 1 and is not turned into kTrue. That is why the
    // table above treats 1 over -1 as a change.
    c.setShow3Daxes(1);
    EXPECT_EQ(c.show3Daxes(), 1);
    const double e11 = Internals::geometry(c).m_e11;
    c.setAngle1(0);
    EXPECT_NE(Internals::geometry(c).m_e11, e11); // recomputed, though not redrawn
    // distanceO reaches the projection before the redraw: the set draws what a repaint draws.
    c.setIsPerspective(kTrue);
    // Returns the Line calls recorded since the log was last emptied and empties it again, so two
    // calls in a row split the drawing into what came before and after.
    const auto lines = [&] {
        std::vector<RecordingDevice::Call> out;
        for (const auto& k : f.rec().calls)
            if (k.op == Op::Line)
                out.push_back(k);
        f.forgetCalls();
        return out;
    };
    // The result is dropped on purpose: this discards what the earlier sets drew, so drawnBySet
    // holds the lines of setDistanceO alone.
    lines();
    c.setDistanceO(200);
    EXPECT_EQ(Internals::geometry(c).m_viewDistance, 200);
    const auto drawnBySet = lines();
    c.Paint();
    const auto drawnByPaint = lines();
    // The loop indexes both lists by the same i, so the lengths must agree first. The coordinates
    // are compared exactly, since the same view must project to the same numbers.
    ASSERT_EQ(drawnBySet.size(), drawnByPaint.size());
    for (std::size_t i = 0; i < drawnBySet.size(); ++i)
        EXPECT_TRUE(drawnBySet[i].x1 == drawnByPaint[i].x1 && drawnBySet[i].y1 == drawnByPaint[i].y1
                    && drawnBySet[i].x2 == drawnByPaint[i].x2 && drawnBySet[i].y2 == drawnByPaint[i].y2)
            << "line " << i;
}

TEST(Properties, BackColorIsComparedWithTheChartNotTheField)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    ASSERT_EQ(c.BackColor(), 0xFFFFFF); // the field of a new instance
    const Color32 chart = c.PictWChart().BackColor();
    // Setting the colour the chart already has ends early: no redraw, no notification, and the
    // field keeps its white instead of taking the chart's value.
    const Effect e = observe(f, [&] { c.setBackColor(chart); });
    EXPECT_FALSE(e.redrew);
    EXPECT_TRUE(e.notified.empty());
    EXPECT_EQ(c.BackColor(), 0xFFFFFF);
    // A colour the chart refuses ends the set quietly.
    EXPECT_NO_THROW(c.setBackColor(0x7F000000));
    EXPECT_EQ(c.BackColor(), 0xFFFFFF);
    // The chart takes the colour before the redraw clears it.
    f.forgetCalls();
    c.setBackColor(0x102030);
    EXPECT_EQ(c.BackColor(), 0x102030);
    EXPECT_EQ(c.PictWChart().BackColor(), 0x102030);
    const auto& calls = f.rec().calls;
    // Looks for the first Clear after the set. Its colour tells what the chart held at that
    // moment; a redraw made too early would have cleared with the former colour.
    const auto clear = std::find_if(calls.begin(), calls.end(), [](const auto& k) { return k.op == Op::Clear; });
    ASSERT_NE(clear, calls.end());
    EXPECT_EQ(clear->color, toRgb(0x102030));
}

TEST(Properties, PictureAndBorderStoreBeforeTheyFail)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    f.host.notifications.clear();
    try {
        // The name is stored before the file is loaded, so it reads back after the throw. The
        // notification comes after loading and is therefore never sent.
        c.setPictureFileName("no/such/picture.bmp");
        FAIL() << "a missing picture must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::FileNotFound);
    }
    EXPECT_EQ(c.PictureFileName(), "no/such/picture.bmp");
    EXPECT_TRUE(f.host.notifications.empty());

    // The field takes 3 before the chart refuses it, which leaves the two apart: the control
    // reports 3 while the chart still has 1.
    EXPECT_THROW(c.setBorderStyle(3), Error);
    EXPECT_EQ(c.BorderStyle(), 3);
    EXPECT_EQ(c.PictWChart().BorderStyle(), 1);
    EXPECT_TRUE(f.host.notifications.empty());
}

TEST(Properties, PictureBecomesTheBackgroundAndEmptyRemovesIt)
{
    ShownControl f;
    Trelvoctl& c = f.c();
    Picture p;
    p.width = 3;
    p.height = 2;
    p.pixels.assign(6, 0xFF336699u);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string file = ::testing::TempDir() + "trelvo-background-" + std::to_string(::getpid()) + ".bmp";
    f.host.savePicture(p, file);
    c.setPictureFileName(file);
    ASSERT_TRUE(c.PictWChart().picture());
    EXPECT_EQ(c.PictWChart().picture()->pixels, p.pixels);
    // Setting the same name loads again.
    f.host.notifications.clear();
    c.setPictureFileName(file);
    EXPECT_EQ(f.host.notifications, std::vector<std::string>{"PictureFileName"});
    c.setPictureFileName("");
    EXPECT_FALSE(c.PictWChart().picture());
}

TEST(Properties, HandlesComeFromTheChart)
{
    ShownControl f;
    EXPECT_EQ(f.c().hwnd(), f.c().PictWChart().hWnd());
    EXPECT_EQ(f.c().hDC(), f.c().PictWChart().hDC());
    // The control owns a second picture box with a window of its own, so this shows that the
    // handle is not taken from that one.
    EXPECT_NE(f.c().hwnd(), f.c().PicToPrint().hWnd());
}
