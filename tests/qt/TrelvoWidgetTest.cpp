// The real TrelvoWidget under the offscreen platform: what a Qt host sees.
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtHost.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// These are 0xRRGGBB, as a QImage pixel reads once its alpha is masked off. Colours handed to the
// control have red in the low byte instead: 0x0000FF is blue here, but red when passed to
// AddPoint3D.
constexpr std::uint32_t kBoxGrey = 0xC0C0C0;   // palette 7
constexpr std::uint32_t kPlanePurple = 0x800080; // palette 5
constexpr std::uint32_t kAxisBlue = 0x0000FF;    // palette 9
constexpr std::uint32_t kAxisGreen = 0x00FF00;   // palette 10
constexpr std::uint32_t kAxisRed = 0xFF0000;     // palette 12

class TrelvoWidgetTest : public test::WidgetFixture {
protected:
    // Renders the whole widget, border included, while chart().device().image() is just the
    // drawing inside the border. Pixel (x, y) of that image is therefore pixel (x + 1, y + 1)
    // here. The fixed format matters because QImage equality also compares formats.
    QImage shown() { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST_F(TrelvoWidgetTest, ShowsTheFrameInItsPaletteColours)
{
    const QImage img = shown();
    ASSERT_EQ(img.size(), QSize(400, 300));
    // The limits on these counts are lower bounds. They catch a part that is absent or in the
    // wrong colour, but not an outline that moves by a pixel.
    const int grey = countColor(img, kBoxGrey);
    const int purple = countColor(img, kPlanePurple);
    if (grey < 100 || purple < 50)
        keepForInspection(img, "frame-colours");
    EXPECT_GE(grey, 100) << "the box's light grey 192,192,192";
    EXPECT_GE(purple, 50) << "the XY plane's dark magenta 128,0,128";
    // InitProperties switches the axes on.
    EXPECT_GT(countColor(img, kAxisBlue), 10);
    EXPECT_GT(countColor(img, kAxisGreen), 10);
    EXPECT_GT(countColor(img, kAxisRed), 10);
    // BorderStyle 1: a single-line border at the chart's outer edge, the image inside it.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(img.pixel(399, 299) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(img.pixel(200, 0) & 0xFFFFFF, 0x000000u);
    // The border takes one pixel on each side, so 400 x 300 leaves 398 x 298. The comparison below
    // covers that whole inner area, which shows that the window adds nothing to the image but the
    // border.
    const QImage& inner = chart().device().image();
    EXPECT_EQ(inner.size(), QSize(398, 298));
    EXPECT_EQ(img.pixel(1, 1), inner.pixel(0, 0));
    EXPECT_EQ(img.copy(1, 1, 398, 298), inner.convertToFormat(QImage::Format_RGB32));
}

TEST_F(TrelvoWidgetTest, TheChartCoversTheWidgetAndItsPixelsComeFromThePersistentImage)
{
    EXPECT_EQ(chart().geometry(), QRect(0, 0, 400, 300));
    // The surface measures itself in twips, 15 to a pixel, and counts the border: 400 pixels give
    // 6000, not 398 * 15.
    Surface& s = widget->control().PictWChart();
    EXPECT_DOUBLE_EQ(s.Width(), 400 * 15.0);
    EXPECT_DOUBLE_EQ(s.Height(), 300 * 15.0);
    // Drawing into the surface shows at the next paint, without the control's Paint.
    QSignalSpy paints(widget.get(), &TrelvoWidget::Paint);
    // The dot is centred on image pixel (100, 100), whose centre is 100.5, and so shows at window
    // pixel (101, 101). Its colour 0x00FF8040 has blue FF, green 80 and red 40, which reads back
    // as 0x4080FF.
    s.setDrawWidth(5);
    s.PSet(s.canvasX(100.5), s.canvasY(100.5), 0x00FF8040);
    QApplication::processEvents();
    const QImage img = shown();
    EXPECT_EQ(img.pixel(101, 101) & 0xFFFFFF, 0x4080FFu);
    EXPECT_EQ(paints.count(), 0) << "the persistent image never asks for Paint";
}

TEST_F(TrelvoWidgetTest, RepaintChartRunsTheControlsPaint)
{
    Surface& s = widget->control().PictWChart();
    s.setDrawWidth(5);
    s.PSet(s.canvasX(100.5), s.canvasY(100.5), 0x00FF8040);
    // Makes sure the foreign dot is in the image first, so that the count of zero after the
    // repaint means it was erased. The grey counted last shows that the frame was drawn again and
    // the image not merely cleared.
    ASSERT_GT(countColor(chart().device().image(), 0x4080FF), 9);
    widget->repaintChart(); // Show3D(True): the chart is cleared and redrawn
    EXPECT_EQ(countColor(chart().device().image(), 0x4080FF), 0);
    EXPECT_GT(countColor(chart().device().image(), kBoxGrey), 100);
}

TEST_F(TrelvoWidgetTest, ResizeIsRaisedBeforeTheRedraw)
{
    int resizes = 0;
    // Starts at -1 so that a handler that didn't run can't be mistaken for one that counted no
    // grey pixels.
    int greyBeyondOldWidthAtResize = -1;
    QSize imageAtResize;
    QObject::connect(widget.get(), &TrelvoWidget::Resize, widget.get(), [&] {
        ++resizes;
        // Read inside the handler, because by the time resize() and processEvents() are done the
        // redraw has already filled the new area. The strip starts at column 400, beyond the old
        // image's last column 397, and is 598 - 400 = 198 pixels wide.
        const QImage& img = chart().device().image();
        imageAtResize = img.size();
        greyBeyondOldWidthAtResize = countColor(img.copy(400, 0, img.width() - 400, img.height()), kBoxGrey);
    });
    widget->resize(600, 450);
    QApplication::processEvents();
    ASSERT_EQ(resizes, 1);
    // At the Resize event the surface has its new size but nothing new is drawn yet...
    EXPECT_EQ(imageAtResize, QSize(598, 448));
    EXPECT_EQ(greyBeyondOldWidthAtResize, 0);
    // ...and the redraw that follows fits the frame to the new size.
    const QImage& after = chart().device().image();
    // Grey to the right of the old width can come only from a frame fitted to the new size, since
    // the handler found none there.
    EXPECT_GT(countColor(after.copy(400, 0, after.width() - 400, after.height()), kBoxGrey), 20);
    EXPECT_EQ(chart().geometry(), QRect(0, 0, 600, 450));
}

TEST_F(TrelvoWidgetTest, SettingPictureFileNameRaisesChangeAndShowsThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("back.bmp");
    // solidPicture takes its colour as 0xRRGGBB, the order in which the pixels are read back
    // below, unlike the control's own colour properties.
    const std::vector<std::uint8_t> bmp = encodeBmp(solidPicture(40, 30, 0x0AC81E));
    writeFile(path, QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));

    QSignalSpy change(widget.get(), &TrelvoWidget::Change);
    QSignalSpy notified(widget.get(), &TrelvoWidget::PictureFileNameChanged);
    // Goes through the meta-object, as a form or a designer would, so this covers the declared
    // property as well as its setter. Both signals are expected exactly once for one assignment.
    ASSERT_TRUE(widget->setProperty("PictureFileName", path));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(widget->property("PictureFileName").toString(), path);
    const auto& picture = widget->control().PictWChart().picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->height, 30);
    QApplication::processEvents();
    const QImage img = shown();
    // The picture lies at the inner area's top-left, under the frame.
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(img.pixel(20, 20) & 0xFFFFFF, 0x0AC81Eu);
    // The 40 x 30 picture fills just a corner, and the frame must still be there after the picture
    // is set.
    EXPECT_GT(countColor(img, kBoxGrey), 100);

    // An empty name removes the picture (and is another Change).
    widget->setPictureFileName(QString());
    // The spy's count runs on from the first assignment, so 2 means one more Change for the
    // removal.
    EXPECT_EQ(change.count(), 2);
    EXPECT_FALSE(widget->control().PictWChart().picture());
}

TEST_F(TrelvoWidgetTest, PicturesOfEveryFormatTheWidgetStatesShowWithTheirClearPartsWhite)
{
    // Qt finds some of these readers as plugins at run time, so the list depends on what is
    // installed. The message names the format that is absent.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* f : {"bmp", "png", "jpeg", "jpg", "gif", "ico", "cur", "svg", "pbm", "pgm", "ppm", "xbm", "xpm"})
        EXPECT_TRUE(formats.contains(f)) << f;

    // Over a grey background, so that white is the picture's own.
    widget->setBackColor(0x808080);
    const QString pictures = QStringLiteral(TRELVO_TEST_DATA "/pictures/");
    // The corner colours are those of a 2 x 2 picture whose bottom-right pixel is clear and must
    // come out white. It is shown unscaled at window pixels 1 and 2, so pixel (3, 3) is already
    // the grey background.
    const struct {
        const char* file;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight; // 0xRRGGBB
    } cases[] = {
        {"four-pixels-one-clear.gif", 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
        {"four-pixels-one-clear.ico", 0xFFFF00, 0x00FFFF, 0xC08040, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        widget->setPictureFileName(pictures + c.file);
        QApplication::processEvents();
        const QImage img = shown();
        // The picture lies at the inner area's top-left, inside the border.
        EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, c.topLeft);
        EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, c.topRight);
        EXPECT_EQ(img.pixel(1, 2) & 0xFFFFFF, c.bottomLeft);
        EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, c.bottomRight);
        EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0x808080u);
    }
    widget->setPictureFileName(pictures + "solid-orange.jpg");
    QApplication::processEvents();
    const QImage img = shown();
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0xF08010u);
    EXPECT_EQ(img.pixel(16, 16) & 0xFFFFFF, 0xF08010u);
    // The picture covers window pixels 1 to 16 along the diagonal, so 17 is the first one that
    // shows the background again.
    EXPECT_EQ(img.pixel(17, 17) & 0xFFFFFF, 0x808080u);
}

TEST_F(TrelvoWidgetTest, ClickAndMouseEventsAreRelayedInCanvasUnits)
{
    QSignalSpy clicks(widget.get(), &TrelvoWidget::Click);
    QSignalSpy dbl(widget.get(), &TrelvoWidget::DblClick);
    // These signals pass their arguments by non-const reference, so that a host can write to them.
    // The lambdas copy the values while the signal is being delivered. Click and DblClick need
    // just a count, which a spy gives.
    std::vector<std::tuple<qint16, qint16, float, float>> downs, ups;
    QObject::connect(widget.get(), &TrelvoWidget::MouseDown, widget.get(),
            [&](qint16& b, qint16& s, float& x, float& y) { downs.emplace_back(b, s, x, y); });
    QObject::connect(widget.get(), &TrelvoWidget::MouseUp, widget.get(),
            [&](qint16& b, qint16& s, float& x, float& y) { ups.emplace_back(b, s, x, y); });

    QTest::mouseClick(&chart(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 80));
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.size(), 1u);
    const Surface& s = widget->control().PictWChart();
    // Buttons are numbered left 1, right 2. The shift state adds up Shift 1, Ctrl 2 and Alt 4, so
    // the Ctrl+Alt click further down reports 6.
    EXPECT_EQ(std::get<0>(downs[0]), 1);
    EXPECT_EQ(std::get<1>(downs[0]), 1);
    // Pixel (120, 80) of the window is pixel (119, 79) of the image inside the border; its centre.
    EXPECT_FLOAT_EQ(std::get<2>(downs[0]), static_cast<float>(s.canvasX(119.5)));
    EXPECT_FLOAT_EQ(std::get<3>(downs[0]), static_cast<float>(s.canvasY(79.5)));
    // The canvas fit puts (0, 0) at the centre and y upwards.
    EXPECT_LT(std::get<2>(downs[0]), 0.0f);
    EXPECT_GT(std::get<3>(downs[0]), 0.0f);

    QTest::mouseClick(&chart(), Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 2);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(std::get<0>(downs[1]), 2);
    EXPECT_EQ(std::get<1>(downs[1]), 6);

    test::doubleClick(chart(), QPoint(50, 50));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(clicks.count(), 3) << "the second press is the double click alone: its release is no Click";
    // Two single clicks and the first press of the double click make three. The second press
    // raises DblClick in place of MouseDown.
    EXPECT_EQ(downs.size(), 3u);
}

TEST_F(TrelvoWidgetTest, MouseMoveCarriesTheButtonsHeld)
{
    // The core's interaction handlers may or may not raise MouseMove yet; the
    // chart's own report to the surface is what is checked here.
    struct Recorder : SurfaceEvents {
        std::vector<std::int16_t> moves;
        SurfaceEvents* next = nullptr;
        void MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override
        {
            moves.push_back(b);
            next->MouseMove(b, s, x, y);
        }
    } recorder;
    Surface& surface = widget->control().PictWChart();
    // Must be set before the recorder is installed, because MouseMove calls through next without a
    // check.
    recorder.next = surface.events();
    surface.setEvents(&recorder);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        test::sendMouse(chart(), type, at, button, held);
    };
    send(QEvent::MouseMove, QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, QPoint(30, 30), Qt::MiddleButton, Qt::MiddleButton);
    send(QEvent::MouseMove, QPoint(40, 35), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseMove, QPoint(41, 35), Qt::NoButton, Qt::MiddleButton | Qt::RightButton);
    send(QEvent::MouseButtonRelease, QPoint(40, 35), Qt::MiddleButton, Qt::NoButton);
    // Puts the real handler back before the assertions, which may return early, and before the
    // recorder goes out of scope. The surface would otherwise keep the address of a dead local.
    surface.setEvents(recorder.next);
    // Guards front() and the indexing that follow. The argument is a sum of the buttons held: none
    // 0, middle 4, middle and right 4 + 2 = 6.
    ASSERT_GE(recorder.moves.size(), 2u);
    EXPECT_EQ(recorder.moves.front(), 0);
    ASSERT_EQ(recorder.moves.size(), 3u);
    EXPECT_EQ(recorder.moves[1], 4);
    EXPECT_EQ(recorder.moves[2], 6);
}

TEST_F(TrelvoWidgetTest, KeyPressWithKeyAsciiWrittenBackChangesWhatTheChartSees)
{
    std::vector<std::pair<qint16, qint16>> downs, ups;
    QObject::connect(widget.get(), &TrelvoWidget::KeyDown, widget.get(),
            [&](qint16& k, qint16& s) { downs.emplace_back(k, s); });
    QObject::connect(widget.get(), &TrelvoWidget::KeyUp, widget.get(), [&](qint16& k, qint16& s) { ups.emplace_back(k, s); });
    std::vector<qint16> seen;
    // The handler has to run before the signal returns, since the chart reads the character back
    // from the same variable. A queued call would come too late to change it.
    QObject::connect(
        widget.get(), &TrelvoWidget::KeyPress, widget.get(),
        [&](qint16& ascii) {
            seen.push_back(ascii);
            if (ascii == 'a')
                ascii = 'Z';
        },
        Qt::DirectConnection);

    QTest::keyClick(&chart(), Qt::Key_A);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 'a');
    EXPECT_EQ(chart().lastKeyAscii(), 'Z') << "the host's write-back reaches the chart";
    ASSERT_GE(downs.size(), 1u);
    // KeyDown carries the key's code, 65 for the A key whatever it types, while KeyPress carried
    // the typed character 'a', which is 97. The written-back 'Z' affects neither KeyDown nor
    // KeyUp.
    EXPECT_EQ(downs.back(), std::make_pair(qint16(65), qint16(0)));
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups.back(), std::make_pair(qint16(65), qint16(0)));

    QTest::keyClick(&chart(), 'B', Qt::ShiftModifier); // the char overload types "B"
    EXPECT_EQ(seen.back(), 'B');
    EXPECT_EQ(chart().lastKeyAscii(), 'B') << "no write-back: the key as typed";
    // Looks at the last entry and not the count, since QTest may send the Shift key's own press
    // ahead of the letter.
    EXPECT_EQ(downs.back(), std::make_pair(qint16(66), qint16(1)));

    // Keys that type nothing raise KeyDown and KeyUp only.
    const std::size_t typed = seen.size();
    QTest::keyClick(&chart(), Qt::Key_Left);
    QTest::keyClick(&chart(), Qt::Key_4, Qt::KeypadModifier);
    // The arrow came before the pad key, so it is the last entry but one. The key codes are 37 for
    // Left and 100 for the 4 on the number pad.
    EXPECT_EQ(downs[downs.size() - 2].first, 37);
    EXPECT_EQ(downs.back().first, 100);
    EXPECT_EQ(seen.size(), typed + 1) << "the pad's 4 types '4'";
}

TEST_F(TrelvoWidgetTest, FocusGoesToTheChart)
{
    widget->activateWindow();
    // Qt gives keyboard focus only within the active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    // Clears both the widget and its inner chart window, as either may hold the focus after
    // activation. The test then starts from a control that reports no focus.
    widget->clearFocus();
    chart().clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(widget->control().hasFocus(), kFalse);
    // Focus is asked of the outer widget but must land on the chart window inside it, and the
    // control must learn of it.
    widget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(chart().hasFocus());
    EXPECT_EQ(widget->control().hasFocus(), kTrue);
    chart().clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(widget->control().hasFocus(), kFalse);
}

TEST_F(TrelvoWidgetTest, PropertiesReadAndWriteThroughTheMetaObjectWithNotifySignals)
{
    QSignalSpy xmin(widget.get(), &TrelvoWidget::XminChanged);
    QSignalSpy axes(widget.get(), &TrelvoWidget::show3DaxesChanged);
    QSignalSpy notified(widget.get(), &TrelvoWidget::propertyNotified);

    EXPECT_EQ(widget->property("Xmin").toDouble(), -10.0);
    EXPECT_TRUE(widget->setProperty("Xmin", -20.0));
    EXPECT_EQ(widget->property("Xmin").toDouble(), -20.0);
    EXPECT_EQ(widget->control().Xmin(), -20.0);
    EXPECT_EQ(xmin.count(), 1);
    // Guards last(), which needs at least one recorded signal.
    ASSERT_GE(notified.count(), 1);
    EXPECT_EQ(notified.last().at(0).toString(), QStringLiteral("Xmin"));
    // An equal value stores nothing and notifies nothing.
    EXPECT_TRUE(widget->setProperty("Xmin", -20.0));
    EXPECT_EQ(xmin.count(), 1);

    // The property is a 16-bit truth value in which true reads as -1, so comparing it with 1 would
    // fail.
    EXPECT_EQ(widget->property("show3Daxes").toInt(), -1);
    EXPECT_TRUE(widget->setProperty("show3Daxes", 0));
    EXPECT_EQ(widget->control().show3Daxes(), kFalse);
    EXPECT_EQ(axes.count(), 1);
    EXPECT_EQ(countColor(chart().device().image(), kAxisBlue), 0) << "the switch redraws without axes";

    EXPECT_TRUE(widget->setProperty("BackColor", 0x00FFFF));
    EXPECT_EQ(widget->property("BackColor").toInt(), 0x00FFFF);
    // 0x00FFFF has blue 00, green FF and red FF. In the image's order that is 0xFFFF00.
    EXPECT_GT(countColor(chart().device().image(), 0xFFFF00), 1000) << "BackColor 0x00BBGGRR yellow";

    QSignalSpy lineColor(widget.get(), &TrelvoWidget::LineColorChanged);
    EXPECT_TRUE(widget->setProperty("LineColor", 0));
    EXPECT_EQ(lineColor.count(), 1) << "LineColor always stores and notifies";

    // Every read-write property is there with a NOTIFY signal; hwnd and hDC are read-only.
    const char* rw[] = {"Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax", "show3DplaneXY", "angle1", "angle2",
                        "drawXYZproportional2Ranges", "show3Dboundaries", "show3Daxes", "isPerspective",
                        "LineColor", "BackColor", "PictureFileName", "distanceP", "distanceO", "BorderStyle",
                        "show3DaxesNames", "SelectLineByMouse", "SelectPointByMouse"};
    const QMetaObject* mo = widget->metaObject();
    for (const char* name : rw) {
        const int i = mo->indexOfProperty(name);
        // indexOfProperty returns -1 for an unknown name. Stopping here keeps property(i) from
        // being asked for an invalid index.
        ASSERT_GE(i, 0) << name;
        EXPECT_TRUE(mo->property(i).isWritable()) << name;
        EXPECT_TRUE(mo->property(i).hasNotifySignal()) << name;
    }
    for (const char* name : {"hwnd", "hDC"}) {
        const int i = mo->indexOfProperty(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_FALSE(mo->property(i).isWritable()) << name;
        EXPECT_NE(widget->property(name).toInt(), 0) << name;
    }
    // Two reads must agree: the window handle is a stable value and not made anew for each call.
    EXPECT_EQ(widget->property("hwnd").toInt(), widget->property("hwnd").toInt());
    EXPECT_EQ(widget->property("hDC").toInt(), widget->control().hDC());
}

TEST_F(TrelvoWidgetTest, ViewValuesChangedWithoutANotificationReachTheNotifySignalsFromTheControlsNotices)
{
    QSignalSpy angle1(widget.get(), &TrelvoWidget::angle1Changed);
    QSignalSpy angle2(widget.get(), &TrelvoWidget::angle2Changed);
    QSignalSpy distanceP(widget.get(), &TrelvoWidget::distancePChanged);
    QSignalSpy notified(widget.get(), &TrelvoWidget::propertyNotified);
    QSignalSpy view(widget.get(), &TrelvoWidget::viewChanged);
    // The keys write the view values straight into the fields, with no
    // notifyChanged: the control's change notice tells the widget.
    QTest::keyClick(&chart(), Qt::Key_Left);
    EXPECT_EQ(angle1.count(), 1);
    EXPECT_EQ(widget->angle1(), -30.0);
    EXPECT_EQ(angle2.count(), 0) << "only the value that changed";
    QTest::keyClick(&chart(), Qt::Key_P, Qt::ShiftModifier);
    EXPECT_EQ(distanceP.count(), 1);
    // Changes made by the keys reach the per-property signals but not propertyNotified, which in
    // this test stays silent for them.
    EXPECT_EQ(notified.count(), 0);
    // The zoom is no property: viewChanged tells of it.
    const int views = view.count();
    QTest::keyClick(&chart(), Qt::Key_PageUp);
    EXPECT_EQ(view.count(), views + 1);

    // Nothing polls: a value written behind the control's back reaches no
    // signal, whatever input and calls follow...
    trelvo::whitebox::TrelvoctlInternals::settings(widget->control()).m_angle2 = 10;
    QTest::mouseMove(&chart(), QPoint(100, 100));
    QTest::mouseMove(&chart(), QPoint(120, 90));
    EXPECT_EQ(widget->AddPoint3D(1, 2, 3, 3, 255), kTrue);
    QTest::keyClick(&chart(), Qt::Key_F1);
    EXPECT_EQ(angle2.count(), 0);
    // ...until the control tells of the angle itself.
    QTest::keyClick(&chart(), Qt::Key_Up);
    // One signal covers both changes, the silent write to 10 and the key's step from there to 15.
    EXPECT_EQ(angle2.count(), 1);
    EXPECT_EQ(widget->angle2(), 15.0);
}

TEST_F(TrelvoWidgetTest, FigureChangesArePassedOnAsTheyHappen)
{
    QSignalSpy figure(widget.get(), &TrelvoWidget::figureChanged);
    // Returns the kinds of change heard since the last call and empties the spy, so each
    // comparison below covers just the step before it.
    auto heard = [&] {
        std::vector<FigureChange> out;
        for (const QList<QVariant>& args : figure)
            out.push_back(static_cast<FigureChange>(args.at(0).toInt()));
        figure.clear();
        return out;
    };
    ASSERT_EQ(widget->AddPoint3D(1, 2, 3, 3, 255), kTrue);
    // The line starts at the point already added, so it brings one new point and the segment. With
    // the first call that makes two PointAdded and one SegmentAdded.
    ASSERT_EQ(widget->AddLine3D(1, 2, 3, 4, 5, 6, 1, 0), kTrue);
    EXPECT_EQ(heard(), (std::vector<FigureChange>{FigureChange::PointAdded, FigureChange::PointAdded,
                                                  FigureChange::SegmentAdded}));
    QTest::keyClick(&chart(), Qt::Key_A);
    QTest::keyClick(&chart(), Qt::Key_Z);
    QTest::keyClick(&chart(), Qt::Key_Left);
    EXPECT_EQ(heard(), (std::vector<FigureChange>{FigureChange::Moved, FigureChange::Turned}))
        << "turning the view is no figure change";
    // The A and Z keys have moved and turned the figure, so point 1 is no longer at (1, 2, 3). The
    // removal finds a point by its coordinates and needs the current ones.
    const Point3D p = widget->control().figure().point(1);
    ASSERT_EQ(widget->RemovePoint3D(p.x, p.y, p.z, kFalse), kTrue);
    // The segment ending at this point goes with it, but has no entry of its own in the list.
    EXPECT_EQ(heard(), (std::vector<FigureChange>{FigureChange::PointRemoved}));
    // Compaction is left to a later tick, so the test must let the event loop run. It stops
    // waiting as soon as nothing is pending, or after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !widget->control().compactionPending(); }, 10000));
    EXPECT_EQ(heard(), (std::vector<FigureChange>{FigureChange::Compacted})) << "the removal completes at its tick";
    widget->ClearAll3D();
    EXPECT_EQ(heard(), (std::vector<FigureChange>{FigureChange::Cleared}));
}

TEST_F(TrelvoWidgetTest, MethodsAreInvokable)
{
    qint16 result = 0;
    // The call is matched by name and argument types, so the width and colour must be given as
    // qint16 and qint32. A plain int would not match the declared method.
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "AddPoint3D", Qt::DirectConnection, Q_RETURN_ARG(qint16, result),
                                          Q_ARG(double, 1.0), Q_ARG(double, 2.0), Q_ARG(double, 3.0), Q_ARG(qint16, 5),
                                          Q_ARG(qint32, 0x0000FF)));
    EXPECT_EQ(result, kTrue);
    EXPECT_EQ(widget->control().figure().pointCount(), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "Show3D", Qt::DirectConnection, Q_ARG(qint16, kTrue)));
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "ClearAll3D", Qt::DirectConnection));
    EXPECT_EQ(widget->control().figure().pointCount(), 0);
    const char* methods[] = {"SaveFigure", "LoadFigure", "SaveImage", "PrintImage", "draw3Dsystem", "vector",
                             "showVector", "rotateByZaxe", "Zoom", "Show3D", "rotateByXaxe", "rotateByYaxe",
                             "AddPoint3D", "RemovePoint3D", "AddLine3D", "AddLine3DbyPoints", "RemoveLine3D",
                             "ClearAll3Dsegments", "ClearAll3D", "lastError", "lastErrorCategory"};
    const QMetaObject* mo = widget->metaObject();
    for (const char* name : methods) {
        bool found = false;
        // Starts at methodOffset() to look at the methods TrelvoWidget declares itself, so that
        // one inherited from QWidget can't satisfy a name.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            found = found || mo->method(i).name() == name;
        EXPECT_TRUE(found) << name;
    }
}

TEST_F(TrelvoWidgetTest, AnUnreadablePictureFailsAndKeepsTheEarlierPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.bmp");
    const std::vector<std::uint8_t> bmp = encodeBmp(solidPicture(64, 48, 0x123456));
    const QByteArray bmpBytes(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()));
    writeFile(good, bmpBytes);
    widget->setPictureFileName(good);
    // Holding the shared pointer lets the checks below compare identity: the surface must still
    // have this very object, not an equal picture loaded again. It also keeps the object alive, so
    // its address can't be reused by a new one.
    const std::shared_ptr<const Picture> earlier = widget->control().PictWChart().picture();
    ASSERT_TRUE(earlier);

    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(QColor(200, 100, 50));
    QByteArray png, jpeg;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&b, "PNG"));
    }
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&b, "JPEG"));
    }
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    // Three files cut short, one that is no picture, one empty, and a header claiming 100000 x
    // 100000 pixels. At four bytes a pixel the last would need 40 GB, and it is expected to fail
    // like the others.
    const Bad bad[] = {
        {"truncated.png", png.left(png.size() / 2)},
        {"truncated.bmp", bmpBytes.left(bmpBytes.size() - 100)},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
        {"text.bmp", QByteArray("this is not a picture at all\n")},
        {"huge.png", pngHeaderClaiming(100000, 100000)},
        {"empty.png", QByteArray()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const QString path = dir.filePath(b.name);
        writeFile(path, b.bytes);
        // Made anew for each file, so a count of zero speaks for this file alone.
        QSignalSpy change(widget.get(), &TrelvoWidget::Change);
        try {
            widget->setPictureFileName(path);
            // Reached only if the setter returns normally, which would mean that the bad file was
            // accepted.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture) << e.what();
            EXPECT_NE(std::string(e.what()).find(b.name), std::string::npos) << e.what();
        }
        EXPECT_EQ(widget->control().PictWChart().picture(), earlier);
        EXPECT_EQ(change.count(), 0);
        EXPECT_EQ(widget->lastErrorCategory(), static_cast<int>(ErrorCategory::InvalidPicture));
        EXPECT_FALSE(widget->lastError().isEmpty());
    }
    // A missing file is a file-not-found error.
    try {
        widget->setPictureFileName(dir.filePath("missing.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::FileNotFound) << e.what();
    }
    EXPECT_EQ(widget->control().PictWChart().picture(), earlier);
    // With throwOnError off the error is kept and signalled instead of thrown.
    widget->setThrowOnError(false);
    QSignalSpy errors(widget.get(), &TrelvoWidget::errorRaised);
    // setProperty returns true although the picture was refused, so a host working this way learns
    // of the failure from errorRaised or lastErrorCategory().
    EXPECT_TRUE(widget->setProperty("PictureFileName", dir.filePath("huge.png")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(widget->lastErrorCategory(), static_cast<int>(ErrorCategory::InvalidPicture));
    EXPECT_EQ(widget->control().PictWChart().picture(), earlier);
    // The next good call clears it.
    widget->setPictureFileName(good);
    EXPECT_TRUE(widget->lastError().isEmpty());
    // -1 stands for no error, which keeps it apart from the category numbers.
    EXPECT_EQ(widget->lastErrorCategory(), -1);
}

TEST(TrelvoWidgetLifecycle, InitPropertiesRunsBeforeTheFirstShowWhenTheHostDidNotCallIt)
{
    TrelvoWidget w;
    // Read before show() to fix the starting state. The same two values are read again afterwards,
    // so the difference must come from showing the widget.
    EXPECT_EQ(w.control().show3Daxes(), kFalse) << "after Initialize alone";
    EXPECT_EQ(w.control().BorderStyle(), 0);
    // Connected before show(), because the defaults are applied during it and a later spy would
    // miss the signal.
    QSignalSpy axes(&w, &TrelvoWidget::show3DaxesChanged);
    w.resize(300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.control().show3Daxes(), kTrue);
    EXPECT_EQ(w.control().BorderStyle(), 1);
    EXPECT_EQ(axes.count(), 1) << "InitProperties' straight writes still reach the NOTIFY signals";
    EXPECT_GT(countColor(w.chartWindow().device().image(), kBoxGrey), 50);
}

TEST(TrelvoWidgetLifecycle, AWidgetInsideAWindowGetsItsLifecycle)
{
    QWidget window;
    window.resize(500, 400);
    auto* w = new TrelvoWidget(&window);
    w->setGeometry(10, 20, 320, 240);
    w->newInstance();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The chart's position is relative to the widget, so it is (0, 0) although the widget sits at
    // (10, 20) in the window.
    EXPECT_EQ(w->chartWindow().geometry(), QRect(0, 0, 320, 240));
    const QImage img = window.grab().toImage();
    EXPECT_GT(countColor(img.copy(10, 20, 320, 240), kBoxGrey), 50);
    // The widget ends at column 329. The area from 340 to the window's right edge must hold no
    // grey, which shows that the chart doesn't paint outside its widget.
    EXPECT_EQ(countColor(img.copy(340, 0, 160, 400), kBoxGrey), 0);
    // The control's size is the widget's, in twips.
    EXPECT_DOUBLE_EQ(w->host().controlWidth(), 320 * 15.0);
    EXPECT_DOUBLE_EQ(w->host().controlHeight(), 240 * 15.0);
}

TEST_F(TrelvoWidgetTest, OnAHighDpiDeviceTheImageIsDrawnCrisply)
{
    const QImage& inner = chart().device().image();
    // 800 x 600 device pixels at a ratio of 2 still measure 400 x 300 to the painter, so the chart
    // paints in its usual coordinates.
    QImage target(2 * chart().width(), 2 * chart().height(), QImage::Format_RGB32);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        chart().paintContent(p, true);
    }
    // Every image pixel is a uniform 2x2 block of device pixels: no smoothing.
    int blurred = 0;
    for (int y = 0; y < inner.height(); ++y)
        for (int x = 0; x < inner.width(); ++x) {
            const QRgb c = inner.pixel(x, y);
            // The border shifts the image by one pixel and the ratio doubles it. Image pixel (0,
            // 0) therefore fills device pixels 2 and 3 in both directions.
            const int dx = 2 * (x + 1), dy = 2 * (y + 1);
            if (target.pixel(dx, dy) != c || target.pixel(dx + 1, dy) != c || target.pixel(dx, dy + 1) != c
                || target.pixel(dx + 1, dy + 1) != c)
                ++blurred;
        }
    if (blurred)
        keepForInspection(target, "high-dpi");
    EXPECT_EQ(blurred, 0);
}

TEST_F(TrelvoWidgetTest, AnErrorInAnInputHandlerIsReportedNotThrownIntoQt)
{
    // Replaces the control's handler with one that throws on a key press. Qt doesn't support
    // exceptions leaving an event handler, so the chart has to catch this one and hand it to the
    // widget's error report.
    struct Failing : SurfaceEvents {
        void KeyDown(std::int16_t&, std::int16_t&) override
        {
            throw Error(ErrorCategory::Overflow, "KeyDown: overflow");
        }
    } failing;
    Surface& surface = widget->control().PictWChart();
    SurfaceEvents* saved = surface.events();
    surface.setEvents(&failing);
    QSignalSpy errors(widget.get(), &TrelvoWidget::errorRaised);
    QTest::keyClick(&chart(), Qt::Key_Left);
    // Restored before the first assertion, since a failed ASSERT returns at once and would leave
    // the surface pointing at a local that is gone.
    surface.setEvents(saved);
    ASSERT_EQ(errors.count(), 1);
    // The signal's second argument is the category. The same error must also be readable
    // afterwards from lastError() and lastErrorCategory().
    EXPECT_EQ(errors.at(0).at(1).toInt(), static_cast<int>(ErrorCategory::Overflow));
    EXPECT_EQ(widget->lastError(), QStringLiteral("KeyDown: overflow"));
    EXPECT_EQ(widget->lastErrorCategory(), static_cast<int>(ErrorCategory::Overflow));
}

TEST(TrelvoWidgetFocus, TabEntersTheChartAndBacktabLeavesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The three children are created in the order in which Tab should visit them, as Qt's default
    // tab order follows creation and not the layout.
    auto* before = new QLineEdit(&window);
    auto* trelvo = new TrelvoWidget(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(trelvo);
    layout->addWidget(after);
    window.resize(300, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    // Focus must arrive at the inner chart window, where the key events go, and not stay on the
    // outer widget.
    EXPECT_TRUE(trelvo->chartWindow().hasFocus());
    EXPECT_EQ(trelvo->control().hasFocus(), kTrue);
    QTest::keyClick(&trelvo->chartWindow(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(trelvo->control().hasFocus(), kFalse);
    // Going back has to enter the chart from the far side as well, and the next Backtab must get
    // past both the chart window and the widget around it.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(trelvo->chartWindow().hasFocus());
    QTest::keyClick(&trelvo->chartWindow(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus()) << "backtab does not bounce back into the chart";
}

TEST(TrelvoWidgetLifecycle, PropertiesSetBeforeTheFirstShowSurviveIt)
{
    // What a uic-generated form does: set properties, then show.
    TrelvoWidget widget;
    widget.resize(300, 200);
    // Each of the three values differs from what a new instance would have or is set explicitly
    // before it exists. BorderStyle, for one, becomes 1 at the first show when the host sets
    // nothing, so reading 0 afterwards means the defaults didn't overwrite it.
    widget.setXmax(12.5);
    widget.setShow3DaxesNames(kTrue);
    widget.setBorderStyle(0);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.Xmax(), 12.5);
    EXPECT_EQ(widget.show3DaxesNames(), kTrue);
    EXPECT_EQ(widget.BorderStyle(), 0);
    // The new instance still took its defaults where nothing was set.
    EXPECT_EQ(widget.show3Daxes(), kTrue);
}
