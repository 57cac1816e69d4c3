// The change notices a control pushes to its host: which view values each
// path reports, that a setter's notice follows its notifyChanged, that the
// figure's changes are told as they are made, and that input that changes
// nothing tells nothing.
#include "InteractionFixture.h"
#include "trelvo/platform/host/PropertyBag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

/// Every notice, in order; a view notice also notes how many notifyChanged had come before it.
struct Notices : ChangeListener {
    explicit Notices(HeadlessHost& host) : host(host) {}
    // The count is taken at the moment of the notice, so a notice sent before its notifyChanged
    // would record 0 and the order can be checked afterwards.
    void viewChanged(unsigned values) override { views.push_back({values, host.notifications.size()}); }
    void propertiesReplaced() override { ++replaced; }
    void figureChanged(FigureChange change) override { figure.push_back(change); }

    struct View {
        unsigned values;
        std::size_t notificationsBefore;
    };
    // Joins the values of all notices into one set of bits. How many notices there were and in
    // which order is lost, so a test that cares about that must look at views itself.
    unsigned allViews() const
    {
        unsigned all = 0;
        for (const View& v : views)
            all |= v.values;
        return all;
    }
    // The host's own notification log is emptied too, because notificationsBefore counts from the
    // last clear. Leaving old entries there would make any later notice look as if a notifyChanged
    // had come first.
    void clear()
    {
        views.clear();
        figure.clear();
        replaced = 0;
        host.notifications.clear();
    }

    HeadlessHost& host;
    std::vector<View> views;
    std::vector<FigureChange> figure;
    int replaced = 0;
};

struct NoticedChart : InteractionChart {
    // Initialised after the InteractionChart base, whose host it refers to, and before the
    // constructor body hands its address to the control.
    Notices notices{host};
    NoticedChart()
    {
        control->setChangeListener(&notices);
        c().AddPoint3D(1, 2, 3, 1, 0);
        c().AddPoint3D(-4, 0, 2, 1, 0);
        // Drops whatever the two points above raised, so that each test sees only the notices of
        // its own actions.
        notices.clear();
    }
};

// One row of the table: an action on a fresh chart and everything it should tell. A row with
// values 0 and notified true, such as "another switch", expects a notifyChanged while no notice
// names a view value.
struct ViewPath {
    const char* what;
    std::function<void(NoticedChart&)> act;
    unsigned values;   // what the notices name, all together
    bool notified;     // whether a notifyChanged came too (and before the notice)
    bool figure = false; // whether the figure changed too
};

class ViewNotices : public ::testing::TestWithParam<ViewPath> {};

// Runs one action on a new chart and compares three things: the joined view values, whether the
// host got any notifyChanged, and whether the figure changed. Rows that are not notified must
// leave the host's log empty, so keys, drags, Zoom and showVector are held to raising no
// notifyChanged.
TEST_P(ViewNotices, NameWhatChanged)
{
    const ViewPath& p = GetParam();
    NoticedChart t;
    p.act(t);
    EXPECT_EQ(t.notices.allViews(), p.values);
    EXPECT_EQ(!t.host.notifications.empty(), p.notified);
    if (p.notified) {
        // Each notice is checked, not just the first. With no view notices the loop has nothing to
        // test, and the comparison of values above has already settled that case.
        for (const Notices::View& v : t.notices.views)
            EXPECT_GT(v.notificationsBefore, 0u) << "a setter's notice follows its notifyChanged";
    }
    EXPECT_EQ(!t.notices.figure.empty(), p.figure);
}

std::string threePoints()
{
    // Two adjacent string literals are joined here, so TRELVO_TEST_DATA has to be defined as a
    // quoted string, not as a bare path.
    return TRELVO_TEST_DATA "/figures/three-points-two-segments.txt";
}

// The "equal angle" row relies on a new chart having angle1 at -35. If that starting value
// changes, the row turns into a real change and fails. Pairs of keys such as P and O check that
// both directions name the same value.
INSTANTIATE_TEST_SUITE_P(
    Paths, ViewNotices,
    ::testing::Values(
        ViewPath{"angle setter", [](NoticedChart& t) { t.c().setAngle1(10); }, ViewValue::Angles, true},
        ViewPath{"equal angle", [](NoticedChart& t) { t.c().setAngle1(-35); }, 0, false},
        ViewPath{"range setter", [](NoticedChart& t) { t.c().setXmax(20); }, ViewValue::Ranges, true},
        ViewPath{"distance setter", [](NoticedChart& t) { t.c().setDistanceO(50); }, ViewValue::Distances, true},
        ViewPath{"perspective switch", [](NoticedChart& t) { t.c().setIsPerspective(kTrue); },
                 ViewValue::Projection, true},
        ViewPath{"another switch", [](NoticedChart& t) { t.c().setShow3Daxes(kFalse); }, 0, true},
        ViewPath{"Zoom", [](NoticedChart& t) { t.c().Zoom(2); }, ViewValue::Zoom, false},
        ViewPath{"Zoom by 1 or less than 0", [](NoticedChart& t) { t.c().Zoom(1); t.c().Zoom(-2); }, 0, false},
        ViewPath{"showVector", [](NoticedChart& t) { t.c().showVector(1, 0); }, ViewValue::Pan, false},
        ViewPath{"showVector by nothing", [](NoticedChart& t) { t.c().showVector(0, 0); }, 0, false},
        ViewPath{"arrow key", [](NoticedChart& t) { t.key(37); }, ViewValue::Angles, false},
        ViewPath{"P and O keys", [](NoticedChart& t) { t.key('P', 1); t.key('O'); }, ViewValue::Distances, false},
        ViewPath{"Page Down", [](NoticedChart& t) { t.key(34); }, ViewValue::Zoom, false},
        ViewPath{"L key", [](NoticedChart& t) { t.key('L'); }, ViewValue::Pan, false},
        ViewPath{"unhandled key", [](NoticedChart& t) { t.key(112); }, 0, false},
        ViewPath{"hover", [](NoticedChart& t) { t.move(3, 3); t.move(-50, 20); }, 0, false},
        ViewPath{"drag that turns the view",
                 [](NoticedChart& t) {
                     t.press(0, 0);
                     // The wait and the move on the spot that follows begin the preview; only the
                     // two moves after them turn the view.
                     t.host.advance(300);
                     t.move(0, 0, 1);
                     t.move(-5, 0, 1);
                     t.move(-5, 5, 1);
                     t.release(-5, 5);
                 },
                 ViewValue::Angles, false},
        ViewPath{"figure file with its ranges",
                 [](NoticedChart& t) {
                     // The second argument makes the load take over the ranges stored in the file.
                     // Without it, as in the last row, the figure changes but no view value does.
                     t.c().LoadFigure(threePoints(), kTrue);
                 },
                 ViewValue::Ranges, false, true},
        ViewPath{"figure file without",
                 [](NoticedChart& t) {
                     t.c().LoadFigure(threePoints());
                 },
                 0, false, true}),
    ByWhat());

} // namespace

TEST(ChangeNotices, ADragReportsEachStepOfTheAngles)
{
    NoticedChart t;
    t.press(0, 0);
    t.host.advance(300);
    t.move(0, 0, 1); // the preview starts: no angle yet
    EXPECT_TRUE(t.notices.views.empty());
    // The pointer goes to -5, -10 and -15, a new place each time, so three notices are due.
    // Merging the steps into one notice would fail the count below.
    for (int k = 1; k <= 3; ++k)
        t.move(-5.0f * k, 0, 1);
    EXPECT_EQ(t.notices.views.size(), 3u);
}

TEST(ChangeNotices, RestoredPropertiesAreReportedAsReplaced)
{
    NoticedChart t;
    t.c().InitProperties();
    EXPECT_EQ(t.notices.replaced, 1);
    MemoryPropertyBag bag;
    // Writing the properties must tell nothing: the count goes from 1 to 2 through the read alone,
    // even though the bag holds the values the chart already has.
    t.c().WriteProperties(bag);
    t.c().ReadProperties(bag);
    EXPECT_EQ(t.notices.replaced, 2);
}

// The lists are compared whole, so each action must give exactly one notice, in the order of the
// calls. A key that moves or turns the figure gives the same kind of notice as the method that
// does so.
TEST(ChangeNotices, FigureChangesAreToldAsTheyAreMade)
{
    NoticedChart t;
    t.c().AddLine3DbyPoints(1, 2, 1, 0);
    t.c().vector(1, 0, 0);
    t.c().rotateByYaxe(30);
    t.key('A');
    t.key('Z', 1);
    EXPECT_EQ(t.notices.figure, (std::vector<FigureChange>{FigureChange::SegmentAdded, FigureChange::Moved,
                                                           FigureChange::Turned, FigureChange::Moved,
                                                           FigureChange::Turned}));
    t.notices.clear();
    // The point is no longer at its first coordinates after the moves and turns, and removal finds
    // it by coordinates, so they are read back first. The copy keeps them usable while the point
    // is being removed.
    const Point3D p = t.c().figure().point(1);
    t.c().RemovePoint3D(p.x, p.y, p.z, kTrue);
    EXPECT_EQ(t.notices.figure, (std::vector<FigureChange>{FigureChange::PointRemoved}));
    EXPECT_TRUE(t.c().compactionPending());
    // Removal is told at once, but the compaction waits for the host's clock. Advancing it by 1
    // runs the pending work, which adds the second notice and clears compactionPending.
    t.host.advance(1);
    EXPECT_EQ(t.notices.figure, (std::vector<FigureChange>{FigureChange::PointRemoved, FigureChange::Compacted}));
    EXPECT_FALSE(t.c().compactionPending());
    t.notices.clear();
    t.c().AddLine3DbyPoints(1, 7, 1, 0); // names no point: refused
    t.c().RemovePoint3D(99, 99, 99, kTrue);
    EXPECT_TRUE(t.notices.figure.empty()) << "what changes nothing tells nothing";
}

TEST(ChangeNotices, AHandlerThatWritesIntoTheRecordItWasLentIsAFigureChange)
{
    NoticedChart t;
    t.useUnitBox();
    t.place(1, 10, 10);
    // The handler gets z by reference and assigns it the value it already has. This shows that a
    // change is judged by the value, not by the fact that the handler wrote.
    t.log.onPointSelected = [](double&, double&, double& z, std::int16_t&, std::int32_t&) {
        const double same = z;
        z = same;
    };
    t.move(10, 10);
    // Proves that the handler ran; otherwise the empty list below would mean nothing.
    ASSERT_EQ(t.log.heard, (Heard{"PointSelected"}));
    EXPECT_TRUE(t.notices.figure.empty()) << "an equal value is no change";
    t.log.onPointSelected = [](double&, double&, double& z, std::int16_t&, std::int32_t&) { z = 5; };
    t.move(10, 10);
    EXPECT_EQ(t.notices.figure, (std::vector<FigureChange>{FigureChange::Edited}));
    // The value written by the handler has reached the stored point, so the notice stands for a
    // real change.
    EXPECT_EQ(t.c().figure().point(1).z, 5);
}
