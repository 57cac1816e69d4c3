// The Qt host's services on their own: timers, pointer, screen, pictures, capture, printer lookup.
#include "../core/SpecialFiles.h"
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/InputMapping.h"
#include "trelvo-qt/PictureReader.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo-qt/WindowCapture.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// A file that cannot be opened gives an empty vector, which the size checks of the callers catch
// before they index into the header.
std::vector<std::uint8_t> readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

class ShownWidget : public WidgetFixture {
protected:
    ShownWidget() : WidgetFixture(QSize(320, 240)) {}
    void TearDown() override
    {
        // The override is not tied to the widget, so a test that ends early would otherwise hand
        // its palette setting to the tests after it.
        setPaletteDisplayOverride(std::nullopt);
        WidgetFixture::TearDown();
    }
};

} // namespace

TEST(QtHost, TwipsPerPixelAre1440OverTheLogicalDpi)
{
    QWidget container;
    QtHost host(&container);
    const double dpi = container.screen()->logicalDotsPerInchX();
    // At 96 dpi this gives 1440 / 96 = 15 twips a pixel, and the 100 pixels below become 1500
    // twips. Each axis uses its own dpi, as a screen may differ between the two.
    EXPECT_DOUBLE_EQ(host.twipsPerPixelX(), 1440.0 / dpi);
    EXPECT_DOUBLE_EQ(host.twipsPerPixelY(), 1440.0 / container.screen()->logicalDotsPerInchY());
    // The resize comes after the host was made, so the host must follow the container's present
    // size and not one taken at construction.
    container.resize(100, 50);
    EXPECT_DOUBLE_EQ(host.controlWidth(), 100 * host.twipsPerPixelX());
    EXPECT_DOUBLE_EQ(host.controlHeight(), 50 * host.twipsPerPixelY());
}

TEST(QtHost, TimersTickFromTheEventLoopOnly)
{
    QWidget container;
    QtHost host(&container);
    int ticks = 0;
    // The callback reaches the timer through this variable, so it must exist before the lambda is
    // made. It is still null then, which does no harm as the timer is enabled only after the
    // assignment.
    std::unique_ptr<Timer> timer;
    timer = host.createTimer([&] {
        ++ticks;
        timer->setEnabled(false); // one-shot, as the control uses its timers
    });
    timer->setInterval(1);
    EXPECT_EQ(timer->interval(), 1);
    // Setting an interval must not start the timer by itself.
    EXPECT_FALSE(timer->enabled());
    timer->setEnabled(true);
    EXPECT_TRUE(timer->enabled());
    // Let the 1 ms pass without running the event loop.
    QElapsedTimer due;
    due.start();
    // A busy loop, as any wait through QTest would run the event loop and deliver the tick.
    while (!due.hasExpired(5)) {
    }
    EXPECT_EQ(ticks, 0) << "never inside a running call";
    host.yield(); // a yield runs the loop: the due tick comes
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->enabled());
    // The callback switched the timer off, so twenty more milliseconds of event loop must add
    // nothing.
    runEventLoopPast(20);
    EXPECT_EQ(ticks, 1);

    int ticked = 0;
    // This connects after the first tick, which is why the signal count ends at 1 while the
    // callback count ends at 2.
    QObject::connect(&host, &QtHost::timerTicked, [&] { ++ticked; });
    timer->setInterval(30);
    timer->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // The 30 seconds are an upper limit for a slow machine; the wait ends as soon as the condition
    // holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 30000));
    EXPECT_EQ(ticks, 2);
    // A coarse Qt timer may fire up to 5% early, which is 28.5 ms for an interval of 30, so the
    // bound leaves some room below.
    EXPECT_GE(clock.elapsed(), 25);
    EXPECT_EQ(ticked, 1);
}

TEST(QtHost, ATimerWithIntervalZeroIsEnabledButNeverTicks)
{
    QWidget container;
    QtHost host(&container);
    int ticks = 0;
    std::unique_ptr<Timer> timer = host.createTimer([&] { ++ticks; });
    // No interval has been set, so the new timer's own default is what is tested here. A plain
    // QTimer with interval 0 fires whenever the event loop is idle, so the host has to treat zero
    // as a case of its own.
    timer->setEnabled(true);
    EXPECT_TRUE(timer->enabled());
    runEventLoopPast(20);
    EXPECT_EQ(ticks, 0);
    // The timer is already enabled, so the new interval alone must start it, without another
    // setEnabled.
    timer->setInterval(1); // now it runs
    // Nothing switches this timer off, so it may tick more than once before the condition is
    // looked at; hence a test for more than zero and not for one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 30000));
}

TEST(QtHost, ATimerMayDestroyItselfInItsTick)
{
    QWidget container;
    QtHost host(&container);
    int ticks = 0;
    std::unique_ptr<Timer> timer;
    timer = host.createTimer([&] {
        ++ticks;
        // The reset destroys the timer while its own callback is still running. The host's code
        // must therefore touch neither the timer nor the stored callback once the call returns,
        // and the lambda itself uses nothing after this line.
        timer.reset();
    });
    timer->setInterval(1);
    timer->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer; }, 30000));
    // A second tick already queued for the dead timer would arrive in this stretch.
    runEventLoopPast(20);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer);
}

TEST(QtHost, MousePointerUsesTheOverrideCursor)
{
    QWidget container;
    {
        QtHost host(&container);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        host.setMousePointer(5);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
        // Qt keeps override cursors on a stack. If the same value were pushed twice, the single
        // restore below would leave one cursor in force and the null check would fail.
        host.setMousePointer(5); // no second override to undo
        host.setMousePointer(1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Asking for the default again, with no override in place, must leave the stack as it is.
        host.setMousePointer(1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The override is left set at the end of the scope, so the host's destructor has something
        // to undo.
        host.setMousePointer(5);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a host that ends restores the pointer";
}

TEST(QtHost, NotifyChangedIsASignal)
{
    QWidget container;
    QtHost host(&container);
    QStringList names;
    // The signal is delivered directly within the same thread, so the list is filled by the time
    // notifyChanged returns, and in the order of the calls.
    QObject::connect(&host, &QtHost::propertyNotified, [&](const QString& n) { names << n; });
    host.notifyChanged("Xmin");
    host.notifyChanged("BorderStyle");
    EXPECT_EQ(names, QStringList({"Xmin", "BorderStyle"}));
}

TEST(QtHost, NoDefaultPrinterIsAPrinterError)
{
    QWidget container;
    QtHost host(&container);
    // An empty optional stands for a machine without a default printer, so the result does not
    // depend on where the test runs.
    host.setPrinterLookup([] { return std::optional<QString>(); });
    try {
        host.defaultPrinter();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::PrinterError);
        EXPECT_NE(std::string(e.what()).find("no default printer"), std::string::npos) << e.what();
    }
    // A printer with an empty name must count as no printer at all.
    host.setPrinterLookup([] { return std::optional<QString>(QString()); });
    EXPECT_THROW(host.defaultPrinter(), Error);
    // A named printer that does not exist fails when the document starts.
    host.setPrinterLookup([] { return std::optional<QString>(QStringLiteral("TrelvoNoSuchPrinter")); });
    // Getting the printer succeeds even for an unknown name. The error comes from paintPicture, so
    // code that prints has to expect a failure at that point too.
    Printer& printer = host.defaultPrinter();
    try {
        printer.paintPicture(solidPicture(10, 10, 0xFF0000), 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::PrinterError) << e.what();
    }
    // And when the machine itself has no default printer, the real lookup says so too.
    if (!QtHost::systemDefaultPrinter()) {
        // This second host has no lookup set and so uses the real one. The check runs just where
        // the machine has no default printer, as elsewhere the call would have no reason to throw.
        QtHost plain(&container);
        EXPECT_THROW(plain.defaultPrinter(), Error);
    }
}

TEST(QtHost, LoadPictureReadsAnyQtFormatAndGivesNoneForAnEmptyName)
{
    QWidget container;
    QtHost host(&container);
    // An empty name is no error: it gives a null pointer, unlike a name whose file is missing,
    // which throws.
    EXPECT_EQ(host.loadPicture(""), nullptr);
    QTemporaryDir dir;
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    // This is the last pixel of the 7 x 5 image, so a reader that swaps or flips an axis is
    // caught. The colours come back as opaque ARGB: 250, 0, 10 gives 0xFFFA000A.
    img.setPixel(6, 4, qRgb(250, 0, 10));
    // The content decides the format, not the name.
    const QString path = dir.filePath("actually-a-png.bmp");
    ASSERT_TRUE(img.save(path, "PNG"));
    auto picture = host.loadPicture(QtHost::toFileName(path));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 7);
    EXPECT_EQ(picture->height, 5);
    EXPECT_EQ(picture->pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(picture->pixel(6, 4), 0xFFFA000Au);
    EXPECT_TRUE(picture->palette.empty());

    // An 8-bit picture with 256 colours carries its palette.
    Picture indexed = solidPicture(4, 4, 0x000000);
    indexed.palette = systemPalette256();
    // Palette entries have no alpha byte, so it is added to make a valid pixel. Index 5 in rows of
    // 4 is the second pixel of the second row, and its colour must come from the palette for the
    // 8-bit file to hold it exactly.
    indexed.pixels[5] = 0xFF000000u | indexed.palette[200];
    const std::vector<std::uint8_t> bmp = encodeBmp(indexed);
    const QString path8 = dir.filePath("indexed.bmp");
    writeFile(path8, QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));
    auto p8 = host.loadPicture(QtHost::toFileName(path8));
    ASSERT_TRUE(p8);
    EXPECT_EQ(p8->palette, indexed.palette);
    EXPECT_EQ(p8->pixels, indexed.pixels);
}

TEST(QtHost, LoadPictureErrors)
{
    QWidget container;
    QtHost host(&container);
    QTemporaryDir dir;
    // Gives the category of the error, or -1 when the load succeeds, so that an unexpected success
    // fails the comparison. An exception of another type passes through and fails the test.
    auto categoryOf = [&](const QString& path) {
        try {
            host.loadPicture(QtHost::toFileName(path));
        } catch (const Error& e) {
            return static_cast<int>(e.category());
        }
        return -1;
    };
    EXPECT_EQ(categoryOf(dir.filePath("nope.png")), static_cast<int>(ErrorCategory::FileNotFound));
    EXPECT_EQ(categoryOf(dir.path()), static_cast<int>(ErrorCategory::InvalidPicture)) << "a folder";
    // A device that never ends, and a FIFO that nobody writes to: refused, not read.
    trelvo::testing::FifoWithNoWriter fifo;
    EXPECT_EQ(categoryOf(QStringLiteral("/dev/zero")), static_cast<int>(ErrorCategory::InvalidPicture));
    EXPECT_EQ(categoryOf(QString::fromStdString(fifo.path())), static_cast<int>(ErrorCategory::InvalidPicture));
    EXPECT_FALSE(fifo.watchdogFired()) << "the load waited for a writer";
    // The file is a few bytes long, but at four bytes a pixel the claimed size would need 40 GB,
    // so it must be refused before memory is set aside.
    writeFile(dir.filePath("huge.png"), pngHeaderClaiming(100000, 100000));
    EXPECT_EQ(categoryOf(dir.filePath("huge.png")), static_cast<int>(ErrorCategory::InvalidPicture));
    // A picture of 40000 x 1 takes just 160000 bytes at four bytes a pixel, so a limit on memory
    // alone would have no reason to refuse it.
    writeFile(dir.filePath("wide.png"), pngHeaderClaiming(40000, 1));
    EXPECT_EQ(categoryOf(dir.filePath("wide.png")), static_cast<int>(ErrorCategory::InvalidPicture));
    // Qt's allocation limit is ours only while we read.
    const int before = QImageReader::allocationLimit();
    // The limit is a static setting of QImageReader, shared by the whole process. This load ends
    // in an exception, so the old value must come back on the error path as well.
    categoryOf(dir.filePath("huge.png"));
    EXPECT_EQ(QImageReader::allocationLimit(), before);
}

TEST(PictureReader, TruncationChecksOfTheFormatsQtAcceptsTruncated)
{
    QImage img(64, 48, QImage::Format_RGB32);
    // The changing colours give the compressed formats a real body to cut. The largest values, 63
    // * 4 = 252 and 47 * 5 = 235, stay within a byte.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 255));
    for (const char* fmt : {"BMP", "JPEG", "PNG"}) {
        SCOPED_TRACE(fmt);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&b, fmt));
        EXPECT_TRUE(pictureDataComplete(bytes));
        if (std::string(fmt) != "PNG") { // Qt itself refuses a truncated PNG
            // The three cuts lose the last byte, half of the file, and nearly everything. For the
            // BMP, 30 bytes end inside the 54 bytes of its headers.
            EXPECT_FALSE(pictureDataComplete(bytes.left(bytes.size() - 1)));
            EXPECT_FALSE(pictureDataComplete(bytes.left(bytes.size() / 2)));
            EXPECT_FALSE(pictureDataComplete(bytes.left(30)));
        }
    }
    // A minimal whole GIF (1x1, global table of 2), then cut.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c0000000001000100000202440100" "3b");
    EXPECT_TRUE(pictureDataComplete(gif));
    EXPECT_FALSE(pictureDataComplete(gif.left(gif.size() - 4)));
    QImage decoded;
    // Qt must decode the same bytes, which shows that the hand-made GIF is valid and the check
    // above did not merely accept something odd.
    ASSERT_TRUE(decoded.loadFromData(gif));
    EXPECT_EQ(decoded.size(), QSize(1, 1));
}

TEST_F(ShownWidget, SavePictureWritesABmpOfTheChartWindowsSize)
{
    QTemporaryDir dir;
    QtHost& host = widget->host();
    SurfaceWindow& window = widget->control().PictWChart().window();
    int l = 0, t = 0, r = 0, b = 0;
    // The right and bottom edges lie one past the last pixel, so the differences are the full
    // width and height.
    host.windowRect(window, l, t, r, b);
    EXPECT_EQ(r - l, 320);
    EXPECT_EQ(b - t, 240);
    const Picture picture = grabWindowImage(chart());
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    EXPECT_TRUE(picture.palette.empty());
    const std::string path = QtHost::toFileName(dir.filePath("chart.bmp"));
    host.savePicture(picture, path);
    const std::vector<std::uint8_t> bytes = readBytes(QtHost::fromFileName(path));
    // A BMP starts with a 14-byte file header and a 40-byte info header. The size check must come
    // first, as byte 28, the low byte of the bits-per-pixel field, is read without a bounds check.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 24) << "24 bits per pixel on a true-colour display";
    const Picture back = decodeBmp(bytes);
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 240);
    EXPECT_EQ(back.pixels, picture.pixels);
    // The whole window: the border, then the persistent image inside it.
    EXPECT_EQ(back.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(back.pixel(319, 239), 0xFF000000u);
    const QImage& inner = chart().device().image();
    EXPECT_EQ(back.pixel(1, 1), inner.pixel(0, 0));
    // The border is one pixel wide, so window coordinates are one more than image coordinates:
    // 160, 120 in the file is 159, 119 in the image.
    EXPECT_EQ(back.pixel(160, 120), inner.pixel(159, 119));
    // Here Qt reads the file, so the result does not rest on the project's own encoder and decoder
    // agreeing with each other.
    EXPECT_GT(countColor(QImage(QtHost::fromFileName(path)), 0xC0C0C0), 50);
    // No leftovers of the atomic write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"chart.bmp"}));
}

TEST_F(ShownWidget, ClientAreaAndWholeWindowCaptures)
{
    QtHost& host = widget->host();
    SurfaceWindow& window = widget->control().PictWChart().window();
    const QImage& inner = chart().device().image();
    // With true the origin is the client area's corner, so the numbers match the inner image
    // directly: the last pixel 29, 39 is 10 + 29 = 39 and 20 + 39 = 59.
    const Picture client = host.grabDeviceArea(window, true, 10, 20, 30, 40);
    ASSERT_EQ(client.width, 30);
    ASSERT_EQ(client.height, 40);
    EXPECT_EQ(client.pixel(0, 0), inner.pixel(10, 20));
    EXPECT_EQ(client.pixel(29, 39), inner.pixel(39, 59));
    // With false the origin is the window's corner, so the border shifts the same numbers by one,
    // to 9, 19.
    const Picture whole = host.grabDeviceArea(window, false, 10, 20, 30, 40);
    EXPECT_EQ(whole.pixel(0, 0), inner.pixel(9, 19));
    // Without a border the whole window is the client area.
    widget->setBorderStyle(0);
    const Picture noBorder = grabWindowImage(chart());
    EXPECT_EQ(noBorder.width, 320);
    EXPECT_EQ(fromQImage(chart().device().image()).pixels, noBorder.pixels);
    // Beyond the window: black.
    const Picture beyond = host.grabDeviceArea(window, false, 310, 230, 20, 20);
    EXPECT_EQ(beyond.pixel(19, 19), 0xFF000000u);
}

TEST_F(ShownWidget, OnAPaletteDisplayTheCaptureCarriesThePalette)
{
    setPaletteDisplayOverride(true);
    const Picture picture = grabWindowImage(chart());
    ASSERT_EQ(picture.palette.size(), 256u);
    EXPECT_EQ(picture.palette, systemPalette256());
    // The alpha byte is masked off as palette entries carry none. ASSERT stops at the first stray
    // colour, where EXPECT could print up to 76800 failures.
    for (std::uint32_t px : picture.pixels)
        ASSERT_NE(std::find(picture.palette.begin(), picture.palette.end(), px & 0xFFFFFFu), picture.palette.end());
    // The frame's palette colours are on an 8-bit display too.
    EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 0xFFC0C0C0u), 50);
    EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 0xFF800080u), 20);
    QTemporaryDir dir;
    const std::string path = QtHost::toFileName(dir.filePath("chart8.bmp"));
    widget->host().savePicture(picture, path);
    const std::vector<std::uint8_t> bytes = readBytes(QtHost::fromFileName(path));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[28], 8) << "8 bits per pixel with the palette";
    EXPECT_EQ(decodeBmp(bytes).palette, picture.palette);

    // False forces a true-colour display, whereas the nullopt in TearDown takes the override away.
    setPaletteDisplayOverride(false);
    EXPECT_TRUE(grabWindowImage(chart()).palette.empty());
}

TEST_F(ShownWidget, HandlesAreStableAndNonZero)
{
    const std::int32_t hwnd = widget->hwnd();
    EXPECT_NE(hwnd, 0);
    EXPECT_EQ(widget->hwnd(), hwnd);
    EXPECT_NE(widget->hDC(), 0);
    EXPECT_EQ(widget->hDC(), widget->hDC());
    // The picture used for printing must have a handle of its own, or drawing meant for one could
    // reach the other.
    EXPECT_NE(widget->control().PicToPrint().hDC(), widget->hDC());
}

TEST(InputMapping, QtKeysToWindowsVirtualKeys)
{
    EXPECT_EQ(windowsVirtualKey(Qt::Key_A, {}), 65);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_A, Qt::ShiftModifier), 65);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Z, {}), 90);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_0, {}), 48);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_9, {}), 57);
    // With Shift held Qt reports the character and not the key, so the mapping has to lead back to
    // the digit: on a US keyboard the exclamation mark sits on 1, whose code is 49.
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Exclam, Qt::ShiftModifier), 49);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Left, {}), 37);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Up, {}), 38);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Right, {}), 39);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Down, {}), 40);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Delete, {}), 46);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_PageUp, {}), 33);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_PageDown, {}), 34);
    // The keypad modifier alone tells these digits from the main row: Key_5 gives 53 without it
    // and 96 + 5 = 101 with it.
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(windowsVirtualKey(Qt::Key_0 + d, Qt::KeypadModifier), 96 + d);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Plus, Qt::KeypadModifier), 107);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Minus, Qt::KeypadModifier), 109);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Asterisk, Qt::KeypadModifier), 106);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Slash, Qt::KeypadModifier), 111);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Period, Qt::KeypadModifier), 110);
    // Enter on the pad shares code 13 with Return, so the two cannot be told apart afterwards.
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    // The pad's keys with Num Lock off report the navigation keys.
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Left, Qt::KeypadModifier), 37);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Delete, Qt::KeypadModifier), 46);
    // The same Qt keys gave 107 and 109 with the keypad modifier, so the modifier must be looked
    // at before the key.
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Plus, {}), 187);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Minus, {}), 189);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_F1, {}), 112);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_F12, {}), 123);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Escape, {}), 27);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Return, {}), 13);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Space, {}), 32);
    EXPECT_EQ(windowsVirtualKey(Qt::Key_Shift, Qt::ShiftModifier), 16);
    // Zero is the answer for a key without a Windows code.
    EXPECT_EQ(windowsVirtualKey(Qt::Key_unknown, {}), 0);
}

TEST(InputMapping, ModifiersAndButtons)
{
    // What a character types is the core's to say (ChartInput); the platform gives the bits.
    EXPECT_EQ(inputModifiers(Qt::ShiftModifier), 1u);
    EXPECT_EQ(inputModifiers(Qt::ControlModifier), 2u);
    EXPECT_EQ(inputModifiers(Qt::AltModifier), 4u);
    EXPECT_EQ(inputModifiers(Qt::MetaModifier), 8u);
    // Shift and Control add up to 1 + 2 = 3, and the keypad modifier must leave no bit of its own.
    EXPECT_EQ(inputModifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3u);
    EXPECT_EQ(mouseButtons(Qt::LeftButton), 1);
    EXPECT_EQ(mouseButtons(Qt::RightButton), 2);
    EXPECT_EQ(mouseButtons(Qt::MiddleButton), 4);
    // The buttons are separate bits, so left and middle together give 1 + 4 = 5.
    EXPECT_EQ(mouseButtons(Qt::LeftButton | Qt::MiddleButton), 5);
    EXPECT_EQ(mouseButtons(Qt::NoButton), 0);
}
