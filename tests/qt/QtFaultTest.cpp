// Faults on the Qt platform's own paths: SaveImage failing at each step of
// its atomic write, background pictures Qt's reader must refuse, and a
// control destroyed while its QTimers still have ticks to deliver.
#include "QtTestSupport.h"

#include "trelvo-qt/QtHost.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// A file that cannot be opened and an empty file both give an empty array, so a caller that needs
// content must check for that, as the test below does with its reference.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ShownWidgetWithFigure : public WidgetFixture {
protected:
    ShownWidgetWithFigure() : WidgetFixture(QSize(200, 150)) {}
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WidgetFixture::SetUp();
        // The ASSERTs inside the base SetUp return from that function alone. Without this check
        // the lines below would go on with a widget that may not be exposed.
        ASSERT_FALSE(HasFatalFailure());
        widget->AddPoint3D(1, 2, 3, 4, 255);
        widget->AddPoint3D(-3, 1, 0, 4, 0xFF0000);
        widget->AddLine3DbyPoints(1, 2, 2, 0x00AA00);
    }
    void TearDown() override
    {
        // The hook outlives a test body that a failed ASSERT ends early, and its lambda holds
        // references to that body's locals. Clearing it first keeps a later write from calling
        // into a dead stack frame.
        setWriteFaultHook({});
        WidgetFixture::TearDown();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ShownWidgetWithFigure, SaveImageFailingAtEachStepOfItsWriteKeepsTheEarlierFile)
{
    std::vector<WriteStep> steps;
    // A hook that returns false lets the step go ahead, so this first save succeeds and just
    // records its steps. The length of the list then sets how many rounds the loop below runs.
    setWriteFaultHook([&](WriteStep step) {
        steps.push_back(step);
        return false;
    });
    const QString reference = dir.filePath("reference.bmp");
    widget->SaveImage(reference);
    const QByteArray written = readFile(reference);
    // The directory listing in the loop expects chart.bmp alone, so the reference file must be
    // gone by then.
    QFile::remove(reference);
    ASSERT_FALSE(written.isEmpty());
    // With an empty or very short list the loop would pass while testing next to nothing.
    ASSERT_GE(steps.size(), 4u);

    const QString target = dir.filePath("chart.bmp");
    const QByteArray earlier("the earlier picture file");
    writeFile(target, earlier);
    for (std::size_t failing = 0; failing < steps.size(); ++failing) {
        SCOPED_TRACE("failing at step " + std::to_string(failing));
        std::size_t at = 0;
        // The counter restarts each round and exactly one call returns true. With failing = 2 the
        // calls see 0, 1 and 2, and the third one fails; later calls go through again.
        setWriteFaultHook([&](WriteStep) { return at++ == failing; });
        try {
            widget->SaveImage(target);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::IoError) << e.what();
        }
        EXPECT_FALSE(widget->lastError().isEmpty());
        // The target held other content before the save, so a partly written or emptied file shows
        // up here as a difference.
        EXPECT_EQ(readFile(target), earlier);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.bmp"}) << "a temporary file is left";
    }
    setWriteFaultHook({});
    // With the hook gone the same save must replace the old content and match the reference byte
    // for byte, so the failed rounds left nothing behind in the widget that changes its output.
    widget->SaveImage(target);
    EXPECT_EQ(readFile(target), written);
}

namespace {

/// A valid bitmap file of w x h with one header field replaced.
QByteArray bitmapWith(int w, int h, std::size_t at, std::uint32_t value)
{
    std::vector<std::uint8_t> b = encodeBmp(solidPicture(w, h, 0x336699));
    // Bitmap header fields are little-endian: 100000 is 0x000186A0 and goes in as A0 86 01 00.
    // There is no bounds check, so at + 3 must lie inside the encoded file.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

} // namespace

TEST_F(ShownWidgetWithFigure, PicturesQtMustRefuseLeaveTheEarlierOne)
{
    const QString good = dir.filePath("good.bmp");
    // Offset 18 is the width field, and writing 8 over 8 changes nothing, so this is an intact
    // file.
    writeFile(good, bitmapWith(8, 6, 18, 8));
    widget->setPictureFileName(good);
    // Holding the shared pointer keeps this picture alive, so the comparisons below test for the
    // very same object and not for equal pixels.
    const std::shared_ptr<const Picture> earlier = widget->control().PictWChart().picture();
    ASSERT_TRUE(earlier);

    // A whole GIF, 1 x 1 with a global table of two colours.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c0000000001000100000202440100"
                                               "3b");
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    // In a bitmap header offset 10 holds the start of the pixel data, 18 the width and 22 the
    // height. left(54) keeps just the two headers. 0x80000000 read as a signed height is the one
    // value whose negation does not fit in 32 bits, and -8 is stored as 0xFFFFFFF8.
    const Bad bad[] = {
        {"huge.bmp", bitmapWith(8, 6, 18, 100000).left(54)},
        {"huge-but-whole-header.bmp", bitmapWith(8, 6, 22, 40000)},
        {"most-negative-height.bmp", bitmapWith(8, 6, 22, 0x80000000u)},
        {"negative-width.bmp", bitmapWith(8, 6, 18, static_cast<std::uint32_t>(-8))},
        {"data-past-the-end.bmp", bitmapWith(8, 6, 10, 0x7FFFFFF0u)},
        {"cut.gif", gif.left(gif.size() - 4)},
        {"header-only.gif", gif.left(13)},
        {"binary-noise.png", QByteArray(4096, '\xA5')},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const QString path = dir.filePath(b.name);
        writeFile(path, b.bytes);
        try {
            widget->setPictureFileName(path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture) << e.what();
        }
        EXPECT_EQ(widget->control().PictWChart().picture(), earlier);
    }

    // A file larger than any picture the reader takes is refused before it is read.
    const QString big = dir.filePath("big.bmp");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bitmapWith(8, 6, 18, 8));
        // The content in front is a valid 8 x 6 bitmap, so the length of 314572800 bytes is the
        // one thing wrong with it.
        ASSERT_TRUE(f.resize(qint64(300) * 1024 * 1024)); // sparse: no disk is used
    }
    EXPECT_THROW(widget->setPictureFileName(big), Error);
    EXPECT_EQ(widget->control().PictWChart().picture(), earlier);
}

TEST(QtFaults, NoTickReachesAControlDestroyedWithItsTimersPending)
{
    struct Pending {
        const char* what;
        std::function<void(Trelvoctl&)> arm;
        int dueMs;
    };
    const Pending pending[] = {
        {"the point compaction", [](Trelvoctl& c) { c.RemovePoint3D(1, 1, 1, kTrue); }, 1},
        {"the segment compaction", [](Trelvoctl& c) { c.RemoveLine3D(1, 1, 1, 2, 2, 2, kTrue); }, 1},
        {"the mouse gate",
         [](Trelvoctl& c) {
             std::int16_t button = 1, shift = 0;
             float x = 0, y = 0;
             c.PictWChart_MouseDown(button, shift, x, y);
         },
         300},
    };
    for (const Pending& p : pending) {
        SCOPED_TRACE(p.what);
        // In the widget, and as a bare control on a host of the widget's container.
        {
            auto widget = std::make_unique<TrelvoWidget>();
            widget->resize(120, 90);
            widget->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
            // This reference dies with the widget and must not be used after the reset below.
            Trelvoctl& c = widget->control();
            c.AddPoint3D(1, 1, 1, 1, 0);
            c.AddPoint3D(2, 2, 2, 1, 0);
            c.AddLine3DbyPoints(1, 2, 1, 0);
            p.arm(c);
            int ticks = 0;
            QObject::connect(&widget->host(), &QtHost::timerTicked, [&] { ++ticks; });
            widget.reset();
            runEventLoopPast(p.dueMs);
            EXPECT_EQ(ticks, 0);
        }
        {
            QWidget container;
            container.resize(120, 90);
            container.show();
            // The host is declared before the control and so outlives it. A timer left behind by
            // the control could still tick through this host, and the counter would see it.
            QtHost host(&container);
            int ticks = 0;
            QObject::connect(&host, &QtHost::timerTicked, [&] { ++ticks; });
            auto c = std::make_unique<Trelvoctl>(host);
            c->InitProperties();
            c->Show();
            c->Resize();
            c->AddPoint3D(1, 1, 1, 1, 0);
            c->AddPoint3D(2, 2, 2, 1, 0);
            c->AddLine3DbyPoints(1, 2, 1, 0);
            p.arm(*c);
            c.reset();
            runEventLoopPast(p.dueMs);
            EXPECT_EQ(ticks, 0);
        }
    }
}
