/*
 * Checks how the control turns its chart into a picture and then saves it as a bitmap file or
 * prints it. Both paths first capture the chart window into PicToPrint and afterwards hand that
 * same picture to the file or the printer, so a failure at the second step still leaves the
 * capture behind. The control yields to the host between the steps. The tests hook those yields to
 * observe the order of events and to show that timers run meanwhile.
 */
#include "ControlFixture.h"
#include "TempFolder.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace trelvo;
using trelvo::testing::Internals;
namespace fs = std::filesystem;

namespace {

// A shown control with a chart window of 120 x 80 pixels, and a temporary folder for the files.
class ImageOutput : public ::testing::Test, protected trelvo::testing::ShownControl {
protected:
    ImageOutput() : ShownControl(120, 80) {}
    // Members of this class are destroyed before its base, so without this the control would
    // outlive the folder.
    void TearDown() override { control.reset(); }

    std::string path(const char* name) const { return (m_dir / name).string(); }
    static Picture readBmp(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return decodeBmp(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // The back colour may need resolving to a real one; the top byte is then set so that the value
    // compares equal to decoded pixels.
    Rgb chartFill() { return 0xFF000000u | c().PictWChart().resolve(c().PictWChart().BackColor()); }

    trelvo::testing::TempFolder m_dir;
};

} // namespace

TEST_F(ImageOutput, SavedImageHasTheChartWindowsSizeBorderIncluded)
{
    struct Case {
        std::int16_t border;
        bool edgeIsBorder;
    };
    // The border is one pixel wide and lies inside the 120 x 80 pixels: with it, corners (0, 0)
    // and (119, 79) differ from the fill while (1, 1) already has it. Without it, the corners show
    // the fill too.
    for (const Case k : {Case{1, true}, Case{0, false}}) {
        c().setBorderStyle(k.border);
        c().SaveImage(path("chart.bmp"));
        const Picture saved = readBmp(path("chart.bmp"));
        EXPECT_EQ(saved.width, 120) << "border " << k.border;
        EXPECT_EQ(saved.height, 80) << "border " << k.border;
        EXPECT_EQ(saved.pixel(0, 0) != chartFill(), k.edgeIsBorder) << "border " << k.border;
        EXPECT_EQ(saved.pixel(119, 79) != chartFill(), k.edgeIsBorder) << "border " << k.border;
        EXPECT_EQ(saved.pixel(1, 1), chartFill()) << "border " << k.border;
        // The file holds the picture that PicToPrint keeps.
        ASSERT_NE(c().PicToPrint().picture(), nullptr);
        EXPECT_EQ(*c().PicToPrint().picture(), saved);
    }
}

// The hook notes at each yield whether a picture exists. The first yield comes before the capture,
// the second before the file is written and the third after it.
TEST_F(ImageOutput, SaveYieldsBeforeTheCaptureBetweenAndAfter)
{
    std::vector<bool> captured;
    host.onYield = [&] { captured.push_back(c().PicToPrint().picture() != nullptr); };
    c().SaveImage(path("chart.bmp"));
    EXPECT_EQ(captured, (std::vector<bool>{false, true, true}));
}

TEST_F(ImageOutput, ASecondCaptureReplacesTheFirst)
{
    c().SaveImage(path("a.bmp"));
    // A weak pointer does not keep the picture alive, so its expiry shows that the control let go
    // of the first capture.
    const std::weak_ptr<const Picture> first = c().PicToPrint().picture();
    c().setBorderStyle(0);
    c().SaveImage(path("b.bmp"));
    EXPECT_TRUE(first.expired());
    EXPECT_NE(c().PicToPrint().picture(), nullptr);
}

TEST_F(ImageOutput, SavingIntoAMissingFolderFailsAfterTheCapture)
{
    // Counted as a difference, since showing the control may already have yielded.
    const int yields = host.yieldCount();
    try {
        c().SaveImage(path("no/such/folder/chart.bmp"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::PathNotFound) << e.what();
    }
    ASSERT_NE(c().PicToPrint().picture(), nullptr);
    EXPECT_EQ(c().PicToPrint().picture()->width, 120);
    // The error leaves SaveImage before its third yield, the one that follows the writing.
    EXPECT_EQ(host.yieldCount() - yields, 2);
}

TEST_F(ImageOutput, PrintingSendsOnePageWithTheCapturedPictureAtTheTopLeft)
{
    std::vector<std::size_t> documents;
    host.onYield = [&] { documents.push_back(host.printedDocuments.size()); };
    c().PrintImage();
    // Four yields, the document ended between the third and the fourth.
    EXPECT_EQ(documents, (std::vector<std::size_t>{0, 0, 0, 1}));
    ASSERT_EQ(host.printedDocuments.size(), 1u);
    ASSERT_EQ(host.printedDocuments[0].size(), 1u);
    const HeadlessHost::PrintedPage& page = host.printedDocuments[0][0];
    EXPECT_EQ(page.x, 0);
    EXPECT_EQ(page.y, 0);
    ASSERT_NE(c().PicToPrint().picture(), nullptr);
    EXPECT_EQ(page.picture, *c().PicToPrint().picture());
    EXPECT_EQ(page.picture.width, 120);
    EXPECT_EQ(page.picture.height, 80);
}

// The capture precedes the printer, so PicToPrint is filled although no document was made.
TEST_F(ImageOutput, NoPrinterIsAPrinterErrorAfterTheCapture)
{
    host.setPrinterAvailable(false);
    try {
        c().PrintImage();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::PrinterError) << e.what();
    }
    EXPECT_TRUE(host.printedDocuments.empty());
    EXPECT_NE(c().PicToPrint().picture(), nullptr);
}

// Removing a point only schedules the compaction of the table. The yields inside SaveImage let the
// timer run, so the count is down to one when the call returns, without the test advancing the
// clock.
TEST_F(ImageOutput, TimersTickDuringTheYields)
{
    ASSERT_EQ(c().AddPoint3D(1, 1, 1, 3, 255), kTrue);
    ASSERT_EQ(c().AddPoint3D(2, 2, 2, 3, 255), kTrue);
    ASSERT_EQ(c().RemovePoint3D(1, 1, 1, kFalse), kTrue);
    ASSERT_TRUE(Internals::removal(c()).pointCompactionPending());
    c().SaveImage(path("chart.bmp"));
    EXPECT_FALSE(Internals::removal(c()).pointCompactionPending());
    EXPECT_EQ(c().figure().pointCount(), 1);
}
