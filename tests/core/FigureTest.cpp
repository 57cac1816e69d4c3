// The figure alone, with no control and no drawing: its rules and the
// notices it gives when elements change slots or go away.
#include "trelvo/figure/Figure.h"
#include "trelvo/platform/basics/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

struct Recorder : FigureObserver {
    std::vector<std::string> heard;

    static const char* name(FigureTable t) { return t == FigureTable::Points ? "point" : "segment"; }
    void moved(FigureTable t, int from, int to) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(from) + " moved to slot " + std::to_string(to));
    }
    void removed(FigureTable t, int slot) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(slot) + " removed");
    }
    void cleared(FigureTable t) override { heard.push_back(std::string(name(t)) + "s cleared"); }
    void changed(FigureChange c) override { heard.push_back("changed " + std::to_string(static_cast<int>(c))); }
};

std::string changedTo(FigureChange c)
{
    return "changed " + std::to_string(static_cast<int>(c));
}

class FigureRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        figure.initialize();
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(figure.storePoint({double(i), 0, 0, 1, i}), i);
        figure.setObserver(&log);
    }
    void join(std::int16_t a, std::int16_t b) { ASSERT_NE(figure.storeSegment({a, b, 1, 0}), 0); }
    const FigureTables& t() const { return figure.tables(); }

    Figure figure;
    Recorder log;
};

} // namespace

TEST_F(FigureRules, ARemovalRefillsTheSlotAndTheCompactionTellsWhichPointMoved)
{
    join(2, 4);
    log.heard.clear();
    const std::int16_t j = figure.pointToRemove(2, 0, 0);
    ASSERT_EQ(j, 2);
    figure.fillPointHole(j);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"point 2 removed", changedTo(FigureChange::PointRemoved)}));
    EXPECT_TRUE(figure.compactionPending());
    EXPECT_EQ(t().pointCount(), 4) << "the last slot stays until the compaction";

    log.heard.clear();
    EXPECT_FALSE(figure.pointTick()) << "the removal asked for no redraw";
    EXPECT_EQ(log.heard, (std::vector<std::string>{"point 4 moved to slot 2", changedTo(FigureChange::Compacted)}));
    EXPECT_EQ(t().pointCount(), 3);
    EXPECT_EQ(t().point(2).color, 4);
    EXPECT_EQ(t().line(1), (Segment3D{2, 2, 1, 0})) << "the segment end that named point 4 follows it";
    EXPECT_FALSE(figure.compactionPending());
}

TEST_F(FigureRules, RemovingTheLastPointMovesNothingAndItsSlotGoesAtTheCompaction)
{
    figure.setRedrawAfterPointRemoval(kTrue);
    figure.fillPointHole(figure.pointToRemove(4, 0, 0));
    EXPECT_FALSE(figure.namesStoredPoint(4)) << "nothing may name the removed last point";
    EXPECT_TRUE(figure.pointTick()) << "the removal asked for a redraw";
    EXPECT_EQ(log.heard, (std::vector<std::string>{"point 4 removed", changedTo(FigureChange::PointRemoved),
                                                   "point 4 removed", changedTo(FigureChange::Compacted)}));
    EXPECT_FALSE(figure.pointTick()) << "a second tick owes nothing";
}

TEST_F(FigureRules, DeletingTheSegmentsOfAPointTellsEachSlotInTurn)
{
    join(1, 2);
    join(2, 3);
    join(3, 4);
    join(2, 4);
    log.heard.clear();
    figure.deleteSegmentsUsing(2);
    // Slot 1 is tested again after the last segment fills it.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"segment 1 removed", "segment 4 moved to slot 1",
                                                   "segment 1 removed", "segment 3 moved to slot 1",
                                                   "segment 2 removed"}));
    ASSERT_EQ(t().lineCount(), 1);
    EXPECT_EQ(t().line(1), (Segment3D{3, 4, 1, 0}));
}

TEST_F(FigureRules, ASegmentRemovalLeavesItsTableUntilTheTickOrTheNextInsertion)
{
    join(1, 2);
    join(3, 4);
    log.heard.clear();
    figure.fillSegmentHole(figure.segmentToRemove(2, 0, 0, 1, 0, 0)); // ends in either order
    EXPECT_EQ(t().lineCount(), 2);
    EXPECT_EQ(t().line(1), t().line(2));
    join(1, 3); // completes the compaction first
    EXPECT_EQ(log.heard, (std::vector<std::string>{"segment 1 removed", changedTo(FigureChange::SegmentRemoved),
                                                   "segment 2 moved to slot 1", changedTo(FigureChange::Compacted),
                                                   changedTo(FigureChange::SegmentAdded)}));
    ASSERT_EQ(t().lineCount(), 2);
    EXPECT_EQ(t().line(1), (Segment3D{3, 4, 1, 0}));
    EXPECT_EQ(t().line(2), (Segment3D{1, 3, 1, 0}));
}

TEST_F(FigureRules, InsertionRefusesAFullTableAndEndsThatNameNoStoredPoint)
{
    EXPECT_EQ(figure.storeSegment({1, 5, 1, 0}), 0);
    EXPECT_EQ(figure.storeSegment({0, 1, 1, 0}), 0);
    for (int i = 5; i <= FigureTables::kCapacity; ++i)
        figure.storePoint({});
    log.heard.clear();
    EXPECT_EQ(figure.storePoint({}), 0);
    EXPECT_TRUE(log.heard.empty()) << "a refused insertion changes nothing";
}

TEST_F(FigureRules, ExactEndsTakeTheLastMatchUntilBothAreFound)
{
    figure.storePoint({1, 0, 0, 1, 0}); // point 5 repeats point 1
    Figure::Ends e = figure.findEndsExactly({1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(e.end1, 1) << "the scan stops at point 2, where both are found";
    EXPECT_EQ(e.end2, 2);
    e = figure.findEndsExactly({1, 0, 0}, {7, 0, 0});
    EXPECT_EQ(e.end1, 5);
    EXPECT_EQ(e.end2, -1);
    EXPECT_EQ(e.missing(), 1);
    EXPECT_EQ(figure.findEndsExactly({1, 1e-300, 0}, {1, 0, 0}).end1, -1) << "equality is exact";
}

TEST_F(FigureRules, ClearingTellsEachTable)
{
    join(1, 2);
    figure.fillSegmentHole(1);
    log.heard.clear();
    figure.clear();
    EXPECT_EQ(log.heard, (std::vector<std::string>{"segments cleared", "points cleared",
                                                   changedTo(FigureChange::Cleared)}));
    EXPECT_FALSE(figure.compactionPending());
    EXPECT_FALSE(figure.lineTick()) << "a cleared removal owes no redraw";
}

TEST_F(FigureRules, TheRotationsTurnOneAxisTowardsTheNext)
{
    struct Case {
        Axis axis;
        Coord3D from, to;
    };
    const Case cases[] = {
        {Axis::X, {0, 1, 0}, {0, 0, 1}},
        {Axis::Y, {0, 0, 1}, {1, 0, 0}},
        {Axis::Z, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& k : cases) {
        Figure f;
        f.initialize();
        f.storePoint({k.from.x, k.from.y, k.from.z, 1, 0});
        f.rotate(k.axis, 90, "rotate");
        const Point3D& p = f.tables().point(1);
        EXPECT_NEAR(p.x, k.to.x, 1e-15);
        EXPECT_NEAR(p.y, k.to.y, 1e-15);
        EXPECT_NEAR(p.z, k.to.z, 1e-15);
    }
}

TEST_F(FigureRules, TransformsTellOfTheirChangeAlsoWhenTheyFailPartWay)
{
    figure.vector(1, 0, 0);
    figure.rotate(Axis::Z, 10, "rotateByZaxe");
    EXPECT_EQ(log.heard, (std::vector<std::string>{changedTo(FigureChange::Moved), changedTo(FigureChange::Turned)}));
    log.heard.clear();
    figure.tables().point(3).x = 1.7e308;
    const double x1 = t().point(1).x;
    EXPECT_THROW(figure.vector(1e308, 0, 0), Error);
    EXPECT_EQ(t().point(1).x, x1 + 1e308) << "the points before the overflow moved";
    EXPECT_EQ(log.heard, (std::vector<std::string>{changedTo(FigureChange::Moved)}));

    Figure empty;
    empty.initialize();
    empty.setObserver(&log);
    log.heard.clear();
    empty.vector(1, 1, 1);
    empty.rotate(Axis::X, 30, "rotateByXaxe");
    EXPECT_TRUE(log.heard.empty()) << "with no points nothing changes";
}
