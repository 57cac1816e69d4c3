/*
 * Saves and loads figure files through a shown control and checks the results down to the bytes on
 * disk, the ranges and the redraws. Each test builds a figure with the fixture's helpers, saves
 * into a temporary folder or loads from it or from the shared sample figures, then compares the
 * point and segment tables. LoadFigure and loadFigureReport run the same load; the second returns
 * the error text, empty on success. A load appends to what the control holds, so the table-driven
 * load tests call fresh() before each case. The write fault hook lives outside the fixture and has
 * to be cleared after use.
 */
#include "ControlFixture.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace trelvo;
using trelvo::testing::kFigures;
using trelvo::testing::readBytes;
using trelvo::testing::writeBytes;
using trelvo::testing::Internals;
namespace fs = std::filesystem;

namespace {

// Slots count from 1. While a removal is pending the count has not dropped yet, so the copy in the
// last slot is returned too.
std::vector<Point3D> pointsOf(const Trelvoctl& c)
{
    std::vector<Point3D> v;
    for (int i = 1; i <= c.figure().pointCount(); ++i)
        v.push_back(c.figure().point(i));
    return v;
}

// Keeps slot order, so the comparisons below are sensitive to the order of segments as well as to
// their content.
std::vector<Segment3D> segmentsOf(const Trelvoctl& c)
{
    std::vector<Segment3D> v;
    for (int i = 1; i <= c.figure().lineCount(); ++i)
        v.push_back(c.figure().line(i));
    return v;
}

class FigureFileControl : public ::testing::Test, protected trelvo::testing::ShownControl {
protected:
    void TearDown() override
    {
        // A test body that ends early can leave its hook set, and the one in this file refers to a
        // loop variable. Clearing it first means that nothing done while the control is destroyed
        // can call it.
        setWriteFaultHook({});
        control.reset();
    }

    // A new control on the same host, for each case of a table.
    void fresh() { recreate(); }
    // Only builds the path; nothing is created, so a test can name a file that does not exist.
    fs::path file(const std::string& name) const { return m_dir / name; }
    // The count runs on from the start of the control, so tests take it before the call and
    // compare the difference.
    int clears() { return count(RecordingDevice::Op::Clear); }
    // The same points and segments, in the same order, as three-points-two-segments.txt. The save
    // test compares bytes, so the two must change together.
    void addExampleFigure()
    {
        c().AddPoint3D(0, 0, 0, 3, 255);
        c().AddPoint3D(5, 0, 0, 1, 0);
        c().AddPoint3D(0, 5, 2.5, 1, 65280);
        c().AddLine3DbyPoints(1, 2, 1, 0);
        c().AddLine3DbyPoints(1, 3, 2, 255);
    }
    // Adds (0,0,0), (-1,-1,-1) and so on, all distinct, so a removal by coordinates matches
    // exactly one of them. The figure holds 16 points, so k plus the points already there must not
    // exceed that. A failed ASSERT leaves this helper only, not the calling test.
    void addPoints(int k)
    {
        for (int i = 0; i < k; ++i)
            ASSERT_EQ(c().AddPoint3D(-i, -i, -i, 1, 0), kTrue);
    }

    trelvo::testing::TempFolder m_dir;
};

// What the sample file contributes to a load. When the figure is nearly full, the tests expect
// only a leading part of it.
const std::vector<Point3D> kExamplePoints = {{0, 0, 0, 3, 255}, {5, 0, 0, 1, 0}, {0, 5, 2.5, 1, 65280}};

} // namespace

TEST_F(FigureFileControl, SaveWritesTheFigureAsTheFileFormatHasIt)
{
    addExampleFigure();
    c().SaveFigure(file("a.txt").string());
    EXPECT_EQ(readBytes(file("a.txt")), readBytes(kFigures / "three-points-two-segments.txt"));

    // Saving again to the same path must replace the longer text completely. The ranges are not
    // part of what is cleared, and both count lines are written even when they are 0.
    c().ClearAll3D();
    c().SaveFigure(file("a.txt").string());
    EXPECT_EQ(readBytes(file("a.txt")), "-10,10,-10,10,-10,10\r\n0\r\n0\r\n");
}

TEST_F(FigureFileControl, SaveTakesTheRangesAndAPendingRemovalAsTheyStand)
{
    addExampleFigure();
    c().setXmin(-2.5);
    c().setZmax(1e20);
    // Removing slot 2 drops the segment (1, 2) at once and copies the last point into the hole,
    // but the count stays 3 and the segment (1, 3) is not renumbered yet.
    ASSERT_EQ(c().RemovePoint3D(5, 0, 0, kFalse), kTrue);
    // Before the compaction tick the last point still stands in both slots 2 and 3.
    c().SaveFigure(file("a.txt").string());
    // The three written points match the count of 3, and the segment's end 3 still names a point
    // in the file, so the saved text is consistent although one point appears twice.
    EXPECT_EQ(readBytes(file("a.txt")), "-2.5,10,-10,10,-10,1E+20\r\n"
                                        "3\r\n0,0,0,3,255\r\n0,5,2.5,1,65280\r\n0,5,2.5,1,65280\r\n"
                                        "1\r\n1,3,2,255\r\n");
}

TEST_F(FigureFileControl, LoadAppendsWithPointNumbersShiftedByThePointsHeld)
{
    // held is the number of points present before the load, and it is also the offset added to the
    // file's point numbers.
    struct Case {
        int held;
        std::vector<Segment3D> segments; // after the load
        int pointsAdded;
    };
    // With 5 points held, the file's segment (1, 3) becomes (6, 8). With 14 held only slots 15 and
    // 16 are free: (1, 2) becomes (15, 16), while (1, 3) would need slot 17. With 16 held no point
    // fits and both segments go.
    const Case cases[] = {
        {0, {{1, 2, 1, 0}, {1, 3, 2, 255}}, 3},
        {5, {{6, 7, 1, 0}, {6, 8, 2, 255}}, 3},
        // Only two of the file's points fit: the segment to its third is left out.
        {14, {{15, 16, 1, 0}}, 2},
        {16, {}, 0},
    };
    for (const Case& k : cases) {
        fresh();
        addPoints(k.held);
        const std::vector<Point3D> before = pointsOf(c());
        // The report is empty even when points are refused: a full figure is not an error of the
        // file.
        EXPECT_EQ(c().loadFigureReport((kFigures / "three-points-two-segments.txt").string()), "");
        std::vector<Point3D> expected = before;
        expected.insert(expected.end(), kExamplePoints.begin(), kExamplePoints.begin() + k.pointsAdded);
        EXPECT_EQ(pointsOf(c()), expected) << k.held << " held";
        EXPECT_EQ(segmentsOf(c()), k.segments) << k.held << " held";
        // The screen points must keep step with the figure's points, also when part of the file
        // was refused.
        EXPECT_EQ(c().screenCount(), c().figure().pointCount());
    }
}

TEST_F(FigureFileControl, LoadCompletesAPendingRemovalBeforeTakingTheOffset)
{
    addPoints(3);
    // Leaves a hole in slot 1 while the count still says 3. An offset taken now would be 3 and
    // give the segments (4, 5) and (4, 6); after the compaction it is 2, which gives (3, 4) and
    // (3, 5).
    ASSERT_EQ(c().RemovePoint3D(0, 0, 0, kFalse), kTrue);
    c().LoadFigure((kFigures / "three-points-two-segments.txt").string());
    EXPECT_EQ(c().figure().pointCount(), 5);
    EXPECT_EQ(segmentsOf(c()), (std::vector<Segment3D>{{3, 4, 1, 0}, {3, 5, 2, 255}}));
    EXPECT_EQ(c().figure().point(3), kExamplePoints[0]);
}

TEST_F(FigureFileControl, RangesAreTakenOnlyWhenAsked)
{
    // One point and no segments, with ranges that all differ from the defaults. Both loads below
    // append the point, hence the final count of 2.
    writeBytes(file("r.txt"), "-1,2,-3,4,-5,6\r\n1\r\n1,1,1,1,0\r\n0\r\n");
    const int clearsBefore = clears();
    // Emptied here so that the check at the end sees only what the two loads raise.
    host.notifications.clear();
    c().LoadFigure(file("r.txt").string(), kFalse);
    EXPECT_EQ(c().Xmin(), -10);
    EXPECT_EQ(c().Zmax(), 10);
    EXPECT_EQ(Internals::geometry(c()).m_centre, (Coord3D{0, 0, 0}));
    // Each insertion draws its own element; the load itself redraws nothing.
    EXPECT_EQ(clears(), clearsBefore);

    c().LoadFigure(file("r.txt").string(), kTrue);
    EXPECT_EQ((std::vector<double>{c().Xmin(), c().Xmax(), c().Ymin(), c().Ymax(), c().Zmin(), c().Zmax()}),
              (std::vector<double>{-1, 2, -3, 4, -5, 6}));
    // Equals the negated midpoint of each range: -1 to 2 gives -(-1 + 2) / 2 = -0.5, and the other
    // two ranges have the same sum of 1.
    EXPECT_EQ(Internals::geometry(c()).m_centre, (Coord3D{-0.5, -0.5, -0.5}));
    EXPECT_EQ(clears(), clearsBefore + 2); // the frame's rebuild, then the redraw
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_EQ(c().figure().pointCount(), 2);
}

TEST_F(FigureFileControl, RangesReadBeforeAFailureStayWithoutAFrameRebuild)
{
    writeBytes(file("r.txt"), "-1,2,-3,oops,-5,6\r\n0\r\n0\r\n");
    const int clearsBefore = clears();
    // Ranges are applied one by one as they are read and are not rolled back. The fourth field
    // fails, so Xmin, Xmax and Ymin are new while Ymax keeps 10. The centre and the clear count
    // stay, because the frame is rebuilt only after all six.
    EXPECT_EQ(c().loadFigureReport(file("r.txt").string(), kTrue), "line 1, field 4: 'oops' is not a number (Ymax)");
    EXPECT_EQ(c().Xmin(), -1);
    EXPECT_EQ(c().Xmax(), 2);
    EXPECT_EQ(c().Ymin(), -3);
    EXPECT_EQ(c().Ymax(), 10);
    EXPECT_EQ(Internals::geometry(c()).m_centre, (Coord3D{0, 0, 0}));
    EXPECT_EQ(clears(), clearsBefore);
}

TEST_F(FigureFileControl, AFileThatCannotBeOpenedChangesNothing)
{
    addExampleFigure();
    const std::vector<Point3D> before = pointsOf(c());
    // A FIFO or a device may never end or never answer: refused, not read.
    trelvo::testing::FifoWithNoWriter fifo;
    // In turn a file that does not exist, a folder, a FIFO and a device that delivers bytes
    // without end.
    for (const fs::path& unreadable : {file("none.txt"), m_dir.path(), fs::path(fifo.path()), fs::path("/dev/zero")}) {
        c().LoadFigure(unreadable.string(), kTrue);
        const std::string report = c().loadFigureReport(unreadable.string(), kTrue);
        // rfind from position 0 tests for a prefix. The cause after the colon comes from the
        // system and may differ, so it is not compared.
        EXPECT_EQ(report.rfind("cannot open '" + unreadable.string() + "': ", 0), 0u) << report;
        EXPECT_EQ(pointsOf(c()), before);
        EXPECT_EQ(segmentsOf(c()).size(), 2u);
        EXPECT_EQ(c().Xmin(), -10);
    }
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a load
    // that tried would hang here instead of failing.
    EXPECT_FALSE(fifo.watchdogFired()) << "the load waited for a writer";
}

TEST_F(FigureFileControl, AMalformedFileStopsTheLoadKeepingWhatCameBefore)
{
    // points and segments are what the file adds before it fails. A record counts only when all
    // its fields were read: an error in the fifth field of point 2 leaves one point.
    struct Case {
        const char* file;
        const char* report;
        std::size_t points, segments;
    };
    const Case cases[] = {
        {"letters-in-a-coordinate.txt", "line 4, field 2: 'abc' is not a number (y of point 2)", 1, 0},
        {"nan-spelled-out.txt", "line 4, field 1: 'NaN' is not a number (x of point 2)", 1, 0},
        {"infinity-spelled-out.txt", "line 4, field 2: '-inf' is not a number (y of point 2)", 1, 0},
        {"point-count-beyond-int16.txt", "line 2, field 1: '32768' is outside -32768 to 32767 (point count)", 0, 0},
        {"width-beyond-int16.txt", "line 3, field 4: '-32769' is outside -32768 to 32767 (width of point 1)", 0, 0},
        {"color-beyond-int32.txt",
         "line 4, field 5: '2147483648' is outside -2147483648 to 2147483647 (color of point 2)", 1, 0},
        {"segment-point-number-beyond-int16.txt",
         "line 7, field 2: '40000' is outside -32768 to 32767 (p2 of segment 2)", 2, 1},
        {"truncated-point-record.txt", "line 4, field 5: the file ends before the color of point 2", 1, 0},
        {"truncated-segment-list.txt", "line 6, field 5: the file ends before the p1 of segment 2", 2, 1},
        {"fractional-width.txt", "line 3, field 4: '1.5' is not a whole number (width of point 1)", 0, 0},
        {"double-beyond-range.txt", "line 3, field 3: '1E+400' is out of range for a double (z of point 1)", 0, 0},
    };
    for (const Case& k : cases) {
        fresh();
        addPoints(2);
        // The report numbers points and segments as the file does. With two points held, the
        // file's point 2 would go to slot 4, yet the text says point 2.
        EXPECT_EQ(c().loadFigureReport((kFigures / "malformed" / k.file).string()), k.report) << k.file;
        EXPECT_EQ(pointsOf(c()).size(), 2 + k.points) << k.file;
        EXPECT_EQ(segmentsOf(c()).size(), k.segments) << k.file;
        // A load that stops halfway must not leave a segment with an end outside the point table.
        for (const Segment3D& s : segmentsOf(c()))
            EXPECT_TRUE(c().figure().hasPoint(s.p1) && c().figure().hasPoint(s.p2)) << k.file;
        // The silent form does the same and returns normally.
        c().LoadFigure((kFigures / "malformed" / k.file).string());
        // The second load appends the same leading part again: with one good point in the file, 2
        // + 2 * 1 = 4.
        EXPECT_EQ(pointsOf(c()).size(), 2 + 2 * k.points) << k.file;
    }
}

TEST_F(FigureFileControl, SegmentsNamingNoPointOfTheLoadAreSkipped)
{
    // Segment ends 0, 3 (beyond the file's 2 points), -1 and 32767 name nothing of the load.
    EXPECT_EQ(c().loadFigureReport((kFigures / "segments-naming-no-loaded-point.txt").string()), "");
    EXPECT_EQ(segmentsOf(c()), (std::vector<Segment3D>{{1, 2, 2, 255}}));

    // With room for one point only, the file's second point is refused and (1, 2) goes too;
    // the last segment's 15 + 32767 leaves 16 bits and ends the load there.
    fresh();
    addPoints(15);
    // 15 + 32767 = 32782 is above 32767, the largest 16-bit value. In the first load the offset
    // was 0, so the same end number only named no point and its segment was skipped.
    EXPECT_NE(c().loadFigureReport((kFigures / "segments-naming-no-loaded-point.txt").string()).find("overflow"),
              std::string::npos);
    EXPECT_EQ(c().figure().pointCount(), 16);
    EXPECT_TRUE(segmentsOf(c()).empty());
}

TEST_F(FigureFileControl, AnOffsetSumBeyond16BitsStopsTheLoadWhereItStands)
{
    addPoints(10);
    // 32767 is a valid field by itself, so the parser accepts it; the failure comes from adding
    // the 10 points held. The segment before it is shifted from (1, 2) to (11, 12).
    writeBytes(file("far.txt"), "-10,10,-10,10,-10,10\r\n2\r\n1,0,0,1,0\r\n0,1,0,1,0\r\n3\r\n"
                                "1,2,1,0\r\n32767,1,1,0\r\n2,1,1,0\r\n");
    const std::string report = c().loadFigureReport(file("far.txt").string());
    EXPECT_NE(report.find("overflow"), std::string::npos) << report;
    EXPECT_EQ(c().figure().pointCount(), 12);
    // The segment before the failure stays; the one after it is never read.
    EXPECT_EQ(segmentsOf(c()), (std::vector<Segment3D>{{11, 12, 1, 0}}));
}

TEST_F(FigureFileControl, ATwentyPointFileAddsSixteenAndGoesOnToItsSegments)
{
    // The four points that do not fit must still be read past, because the segment count follows
    // them in the file.
    EXPECT_EQ(c().loadFigureReport((kFigures / "twenty-points.txt").string()), "");
    ASSERT_EQ(c().figure().pointCount(), 16);
    // Slot 16 holds the file's 16th point, which shows that the first sixteen are kept.
    EXPECT_EQ(c().figure().point(16), (Point3D{16, 0, 1, 1, 16 * 4096}));
    // (16, 17) and (3, 20) name refused points.
    EXPECT_EQ(segmentsOf(c()), (std::vector<Segment3D>{{1, 2, 1, 0}, {15, 16, 2, 255}}));
}

TEST_F(FigureFileControl, AFailedSaveReportsItsErrorAndLeavesTheEarlierFile)
{
    addExampleFigure();
    const fs::path target = file("kept.txt");
    writeBytes(target, "earlier content\r\n");
    writeBytes(file("plain-file"), "x");
    // A fourth point makes this figure differ from the sample, so the save at the end can be
    // recognised by its count.
    c().AddPoint3D(7, 7, 7, 1, 0);

    // With inject set, the hook makes the step in failing fail on a good path. Otherwise the path
    // itself is the cause and failing has no effect.
    struct Case {
        const char* what;
        std::string path;
        WriteStep failing;
        bool inject;
        ErrorCategory category;
    };
    const Case cases[] = {
        {"open fails", target.string(), WriteStep::Open, true, ErrorCategory::IoError},
        {"write fails", target.string(), WriteStep::Write, true, ErrorCategory::IoError},
        {"flush fails", target.string(), WriteStep::Flush, true, ErrorCategory::IoError},
        {"rename fails", target.string(), WriteStep::Rename, true, ErrorCategory::IoError},
        {"missing folder", file("no/such/folder.txt").string(), WriteStep::Open, false, ErrorCategory::PathNotFound},
        {"folder is a file", file("plain-file/a.txt").string(), WriteStep::Open, false, ErrorCategory::PathNotFound},
    };
    for (const Case& k : cases) {
        // The hook refers to k, so it is set anew in each round while that case is in scope.
        setWriteFaultHook([&](WriteStep step) { return k.inject && step == k.failing; });
        try {
            c().SaveFigure(k.path);
            ADD_FAILURE() << k.what << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), k.category) << k.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("SaveFigure"), std::string::npos) << e.what();
        }
        // The new content goes to a temporary file that is renamed over the target as the last
        // step, so a failure at an earlier step or at the rename itself leaves the old bytes.
        EXPECT_EQ(readBytes(target), "earlier content\r\n") << k.what;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "plain-file"})) << k.what << ": a temporary file is left";
    }
    // The last hook still refers to the loop's k, which no longer exists here, so it has to go
    // before the next save.
    setWriteFaultHook({});
    c().SaveFigure(target.string());
    // 20 characters of ranges, 2 for the line end and 2 for the count 4 with its carriage return
    // make 24.
    EXPECT_EQ(readBytes(target).substr(0, 24), "-10,10,-10,10,-10,10\r\n4\r");
}
