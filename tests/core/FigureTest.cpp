// The figure alone, with no control and no drawing: its rules and the
// notices it gives when elements are stored, change slots or go away.
#include "trelvo/figure/Figure.h"
#include "trelvo/figure/FigureEraser.h"
#include "trelvo/platform/basics/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace trelvo;

namespace {

/// Hears the figure's notices and, as its eraser, paints nothing but notes
/// the colour the element has when it is painted over.
struct Recorder : FigureObserver, FigureEraser {
    // Notices and erasures go into one list, so a test can check their order against each other as
    // well as their wording.
    std::vector<std::string> heard;
    // Not owned. It must be set before a removal that erases, since paintOver reads the element
    // through it.
    const Figure* figure = nullptr;
    Color32 background = 0xABCDEF;

    static const char* name(FigureTable t) { return t == FigureTable::Points ? "point" : "segment"; }
    void stored(FigureTable t, int slot) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(slot) + " stored");
    }
    // Told at the removal, while the last slot still exists beside its copy. The matching moved
    // notice follows at the compaction, when the old number stops being valid.
    void copied(FigureTable t, int from, int to) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(from) + " copied to slot " + std::to_string(to));
    }
    void moved(FigureTable t, int from, int to) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(from) + " moved to slot " + std::to_string(to));
    }
    void removed(FigureTable t, int slot) override
    {
        heard.push_back(std::string(name(t)) + " " + std::to_string(slot) + " removed");
    }
    void cleared(FigureTable t) override { heard.push_back(std::string(name(t)) + "s cleared"); }
    // The enumerator is logged as its number; changedTo builds the same text for the expected
    // lists, so the two must stay alike.
    void changed(FigureChange c) override { heard.push_back("changed " + std::to_string(static_cast<int>(c))); }

    Color32 backgroundColor() const override { return background; }
    // The colour is read from the figure at the moment of the call. The log therefore shows
    // whether the element had already been given the background colour when it was painted over.
    void paintOver(FigureTable t, int slot) override
    {
        const Color32 color = t == FigureTable::Points ? figure->point(slot).color : figure->line(slot).color;
        heard.push_back(std::string(name(t)) + " " + std::to_string(slot) + " painted over in "
                        + std::to_string(color));
    }
};

std::string changedTo(FigureChange c)
{
    return "changed " + std::to_string(static_cast<int>(c));
}

// Starts every test with points 1 to 4 at x = 1 to 4, each with its own number as its colour, so a
// point can still be recognised after it has changed slots.
class FigureRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        figure.initialize();
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(figure.storePoint({double(i), 0, 0, 1, i}), i);
        // Attached after the four insertions, so the log starts empty.
        figure.setObserver(&log);
        log.figure = &figure;
    }
    // A return of 0 means the segment was refused. Each join also adds notices to the log, which
    // is why several tests clear it afterwards.
    void join(std::int16_t a, std::int16_t b) { ASSERT_NE(figure.storeSegment({a, b, 1, 0}), 0); }
    // Returns the slot of the removed point, or 0 when none is near enough. The recorder is passed
    // as the eraser here, besides being the observer.
    std::int16_t removePoint(double x, Flag16 updateGraphArea = kFalse)
    {
        return figure.removePoint({x, 0, 0}, updateGraphArea, log);
    }
    // 11259375 is 0xABCDEF, the recorder's background, in decimal. Seeing it instead of the
    // point's own colour proves that the recolouring came first.
    std::string paintedOver(const char* what) const { return std::string(what) + " painted over in 11259375"; }
    const Figure& t() const { return figure; }

    Figure figure;
    Recorder log;
};

} // namespace

TEST_F(FigureRules, ARemovalRefillsTheSlotAndTheCompactionTellsWhichPointMoved)
{
    join(2, 4);
    log.heard.clear();
    ASSERT_EQ(removePoint(2.00005), 2) << "within the tolerance";
    // The segment goes at once; the point takes the background colour and is
    // painted over before the last point takes its slot.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"segment 1 removed", paintedOver("point 2"), "point 2 removed",
                                                   "point 4 copied to slot 2",
                                                   changedTo(FigureChange::PointRemoved)}));
    EXPECT_TRUE(figure.compactionPending());
    EXPECT_EQ(t().pointCount(), 4) << "the last slot stays until the compaction";

    log.heard.clear();
    // The tick's result says whether a redraw is owed, not whether it compacted: here it does
    // compact and still returns false.
    EXPECT_FALSE(figure.pointTick()) << "the removal asked for no redraw";
    EXPECT_EQ(log.heard, (std::vector<std::string>{"point 4 moved to slot 2", changedTo(FigureChange::Compacted)}));
    EXPECT_EQ(t().pointCount(), 3);
    // Colour 4 shows that the former point 4 is now in slot 2.
    EXPECT_EQ(t().point(2).color, 4);
    EXPECT_FALSE(figure.compactionPending());
    EXPECT_EQ(removePoint(2.001), 0) << "beyond the tolerance";
}

TEST_F(FigureRules, TheCompactionRepointsTheSegmentEndsThatNamedTheMovedPoint)
{
    // Point 4 is named once as a second end and once as both ends, so the compaction has to look
    // at each end separately.
    join(1, 4);
    join(4, 4);
    join(2, 3);
    ASSERT_EQ(removePoint(2), 2); // takes segment 3 with it
    EXPECT_EQ(t().line(1), (Segment3D{1, 4, 1, 0})) << "until the compaction the ends name the last slot";
    // Does the work of the tick without waiting for it: slot 4 goes, and each 4 among the segment
    // ends becomes a 2.
    figure.completePendingCompactions();
    ASSERT_EQ(t().lineCount(), 2);
    EXPECT_EQ(t().line(1), (Segment3D{1, 2, 1, 0}));
    EXPECT_EQ(t().line(2), (Segment3D{2, 2, 1, 0}));
}

TEST_F(FigureRules, RemovingTheLastPointMovesNothingAndItsSlotGoesAtTheCompaction)
{
    ASSERT_EQ(removePoint(4, kTrue), 4);
    // The slot still counts until the compaction, but unlike after other removals its content was
    // not saved elsewhere, so a segment that named it would lose its end.
    EXPECT_FALSE(figure.namesStoredPoint(4)) << "nothing may name the removed last point";
    EXPECT_TRUE(figure.pointTick()) << "the removal asked for a redraw";
    // The last point is "copied" onto its own slot at the removal. At the compaction it is then
    // reported as removed a second time, and not as moved, since no other slot holds it.
    EXPECT_EQ(log.heard, (std::vector<std::string>{paintedOver("point 4"), "point 4 removed", "point 4 copied to slot 4",
                                                   changedTo(FigureChange::PointRemoved), "point 4 removed",
                                                   changedTo(FigureChange::Compacted)}));
    // The first tick used up the request for a redraw.
    EXPECT_FALSE(figure.pointTick()) << "a second tick owes nothing";
}

TEST_F(FigureRules, DeletingTheSegmentsOfAPointTellsEachSlotInTurn)
{
    join(1, 2);
    join(2, 3);
    join(3, 4);
    join(2, 4);
    log.heard.clear();
    // Segment 1 goes and segment 4, from 2 to 4, fills its slot. It names point 2 too and goes in
    // turn, and segment 3 fills the slot and stays. Last comes segment 2, which is at the end by
    // then, so nothing moves.
    removePoint(2);
    // Slot 1 is tested again after the last segment fills it.
    const std::vector<std::string> segments(log.heard.begin(), log.heard.begin() + 5);
    EXPECT_EQ(segments, (std::vector<std::string>{"segment 1 removed", "segment 4 moved to slot 1",
                                                  "segment 1 removed", "segment 3 moved to slot 1",
                                                  "segment 2 removed"}));
    ASSERT_EQ(t().lineCount(), 1);
    // The end still names slot 4 although point 4 has been copied to slot 2, because the point
    // compaction is pending.
    EXPECT_EQ(t().line(1), (Segment3D{3, 4, 1, 0}));
}

TEST_F(FigureRules, ASegmentRemovalLeavesItsTableUntilTheTickOrTheNextInsertion)
{
    join(1, 2);
    join(3, 4);
    log.heard.clear();
    EXPECT_EQ(figure.removeSegment({2.00005, 0, 0}, {1, 0, 0}, kFalse, log), 1); // ends in either order
    EXPECT_EQ(t().lineCount(), 2);
    // Slot 1 is a copy of the last segment, and both count until the table is shortened.
    EXPECT_EQ(t().line(1), t().line(2));
    join(1, 3); // completes the compaction first
    // The compaction's notices come before the stored one. The new segment therefore gets slot 2,
    // which the compaction has just freed, and not slot 3.
    EXPECT_EQ(log.heard, (std::vector<std::string>{paintedOver("segment 1"), "segment 1 removed",
                                                   "segment 2 copied to slot 1",
                                                   changedTo(FigureChange::SegmentRemoved), "segment 2 moved to slot 1",
                                                   changedTo(FigureChange::Compacted), "segment 2 stored",
                                                   changedTo(FigureChange::SegmentAdded)}));
    ASSERT_EQ(t().lineCount(), 2);
    EXPECT_EQ(t().line(1), (Segment3D{3, 4, 1, 0}));
    EXPECT_EQ(t().line(2), (Segment3D{1, 3, 1, 0}));
}

TEST_F(FigureRules, InsertionRefusesAFullTableAndEndsThatNameNoStoredPoint)
{
    // Four points are stored, so 5 is just past the last one and 0 is below the first.
    EXPECT_EQ(figure.storeSegment({1, 5, 1, 0}), 0);
    EXPECT_EQ(figure.storeSegment({0, 1, 1, 0}), 0);
    log.heard.clear();
    // A point with all fields zero is accepted, so the refusal further down is due to the full
    // table alone.
    EXPECT_EQ(figure.storePoint({}), 5);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"point 5 stored", changedTo(FigureChange::PointAdded)}));
    for (int i = 6; i <= Figure::kCapacity; ++i)
        figure.storePoint({});
    log.heard.clear();
    EXPECT_EQ(figure.storePoint({}), 0);
    EXPECT_TRUE(log.heard.empty()) << "a refused insertion changes nothing";
}

TEST_F(FigureRules, ExactEndsTakeTheLastMatchUntilBothAreFound)
{
    figure.storePoint({1, 0, 0, 1, 0}); // point 5 repeats point 1
    Figure::Ends e = figure.endsFor({1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(e.end1, 1) << "the scan stops at point 2, where both are found";
    EXPECT_EQ(e.end2, 2);
    EXPECT_TRUE(e.fit);
    // The end at 7 is never found, so the scan reaches point 5, and that repeat replaces point 1
    // as the match. The end not found is reported as -1 and counted by missing().
    e = figure.endsFor({1, 0, 0}, {7, 0, 0});
    EXPECT_EQ(e.end1, 5);
    EXPECT_EQ(e.end2, -1);
    EXPECT_EQ(e.missing(), 1);
    // A removal would take 1e-300 for 0, but the search for ends does not.
    EXPECT_EQ(figure.endsFor({1, 1e-300, 0}, {1, 0, 0}).end1, -1) << "equality is exact";
}

TEST_F(FigureRules, EndsDoNotFitATableWithNoRoomForThem)
{
    // Fills the table up to one free slot, which one new end can use but two cannot.
    for (int i = 5; i <= Figure::kCapacity - 1; ++i)
        figure.storePoint({double(i), 0, 0, 1, 0});
    EXPECT_TRUE(figure.endsFor({1, 0, 0}, {99, 0, 0}).fit) << "one new end, one free slot";
    EXPECT_FALSE(figure.endsFor({98, 0, 0}, {99, 0, 0}).fit) << "two new ends, one free slot";
    for (int i = 1; i <= Figure::kCapacity; ++i)
        figure.storeSegment({1, 2, 1, 0});
    // Both ends are stored points and need no slot, so it is the segment table that decides here.
    EXPECT_FALSE(figure.endsFor({1, 0, 0}, {2, 0, 0}).fit) << "no room for the segment";
}

TEST_F(FigureRules, ClearingTellsEachTable)
{
    join(1, 2);
    // Leaves a compaction and a request for a redraw pending, so that the clearing has both to
    // drop.
    figure.removeSegment({1, 0, 0}, {2, 0, 0}, kTrue, log);
    log.heard.clear();
    figure.clear();
    // Segments are told before the points they name, and the pending removal yields no moved or
    // compacted notice.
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
        // A fresh figure keeps the four fixture points out, so the turned point is number 1.
        Figure f;
        f.initialize();
        f.storePoint({k.from.x, k.from.y, k.from.z, 1, 0});
        f.rotate(k.axis, 90, "rotate");
        const Point3D& p = f.point(1);
        // Compared with a tolerance because the sine and cosine of 90 degrees are not both exact
        // in doubles.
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
    Figure far;
    far.initialize();
    far.storePoint({1, 0, 0, 1, 0});
    // 1.7e308 is a valid double, but adding 1e308 exceeds the largest one. The first point can
    // still be moved, so the failure comes in the middle of the table.
    far.storePoint({1.7e308, 0, 0, 1, 0});
    far.setObserver(&log);
    log.heard.clear();
    EXPECT_THROW(far.vector(1e308, 0, 0), Error);
    EXPECT_EQ(far.point(1).x, 1 + 1e308) << "the points before the overflow moved";
    // The move is not undone, so the notice must come in spite of the exception; without it an
    // observer would not learn that point 1 has changed.
    EXPECT_EQ(log.heard, (std::vector<std::string>{changedTo(FigureChange::Moved)}));

    Figure empty;
    empty.initialize();
    empty.setObserver(&log);
    log.heard.clear();
    empty.vector(1, 1, 1);
    empty.rotate(Axis::X, 30, "rotateByXaxe");
    EXPECT_TRUE(log.heard.empty()) << "with no points nothing changes";
}

TEST_F(FigureRules, ALoanHoldsItsTableAndTellsOfAnEditAlsoWhenTheBorrowerFails)
{
    // The borrower works on the stored record itself. While it runs the points are pinned: storing
    // and clearing throw, since either would change the table under the reference.
    figure.lendPoint(2, [&](Point3D& p) {
        EXPECT_EQ(&p, &t().point(2)) << "the record itself";
        EXPECT_TRUE(figure.pointsPinned());
        EXPECT_THROW(figure.storePoint({}), Error) << "the table keeps its length";
        EXPECT_THROW(figure.clear(), Error);
        EXPECT_EQ(t().pointCount(), 4);
        // Drops whatever was heard inside the loan, so the list checked below holds just what
        // comes after this point.
        log.heard.clear();
        p.z = 5;
    });
    EXPECT_FALSE(figure.pointsPinned());
    EXPECT_EQ(t().point(2).z, 5);
    EXPECT_EQ(log.heard, (std::vector<std::string>{changedTo(FigureChange::Edited)}));

    join(1, 2);
    log.heard.clear();
    // An exception from the borrower passes through to the caller. The pin is released all the
    // same, the width of 4 written before the throw stays, and the edit is told.
    EXPECT_THROW(figure.lendSegment(1,
                                    [&](Segment3D& s) {
                                        s.width = 4;
                                        throw Error(ErrorCategory::Overflow, "the borrower fails");
                                    }),
                 Error);
    EXPECT_FALSE(figure.linesPinned());
    EXPECT_EQ(t().line(1).width, 4);
    EXPECT_EQ(log.heard, (std::vector<std::string>{changedTo(FigureChange::Edited)}));

    log.heard.clear();
    // Writing the same value back gives no notice, so what counts is whether the record differs
    // afterwards, not that it was lent or written to.
    figure.lendPoint(1, [](Point3D& p) { p.x = p.x; });
    EXPECT_TRUE(log.heard.empty()) << "an unchanged record is no edit";
}
