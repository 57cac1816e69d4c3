// The viewer as a user meets it: the real MainWindow on an X display
// (Xvfb), driven by Qt's own input events, its picture taken from the screen.
#include "E2eSupport.h"
#include "../support/CommaLocale.h"

#include "../core/SpecialFiles.h"

#include "ChartDrawing.h"
#include "FigureEditor.h"
#include "FigureHistory.h"
#include "MainWindow.h"
#include "PropertiesPanel.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/TrelvoWidget.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QImageReader>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPrinter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QStatusBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <clocale>
#include <cmath>
#include <locale>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace trelvo;
using namespace trelvo::app;
using namespace trelvo::e2e;

namespace {

// Colours are written 0xRRGGBB, the layout a QImage pixel has once its alpha byte is masked off.
constexpr std::uint32_t kBoxGrey = 0xC0C0C0;
constexpr std::uint32_t kPlanePurple = 0x800080;
constexpr std::uint32_t kAxisBlue = 0x0000FF;
constexpr std::uint32_t kAxisGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0xFF0000;        // the z axis, the house's roof, the marks
constexpr std::uint32_t kHouseWalls = 0x404040; // house.txt colour 4210752
// The figure file keeps red in the lowest byte: 2113664 is 0x204080, which becomes 0x804020 in
// this order.
constexpr std::uint32_t kHouseEaves = 0x804020; // house.txt colour 2113664

QString sample(const char* name)
{
    return QStringLiteral(TRELVO_SAMPLES_DIR "/") + QLatin1String(name);
}

/// The answers still waiting for their dialog; a test's answers end with it.
std::vector<QPointer<QTimer>>& pendingAnswers()
{
    // A timer that has answered deletes itself, and its QPointer turns null with it. The list may
    // therefore hold finished entries, and deleting them again does nothing.
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

// Called at the end of each test, so that an answer whose dialog did not come cannot press a
// button in the next test's dialog.
void dropPendingAnswers()
{
    for (const QPointer<QTimer>& t : pendingAnswers())
        delete t.data();
    pendingAnswers().clear();
}

/// Runs `answer` on the next modal dialog once it is up, within a bound.
void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 10000)
{
    // Set this up before the call that opens the dialog. That call blocks in the dialog's own
    // event loop, and the loop is what lets this timer fire; the test goes on once the answer has
    // closed the dialog.
    auto* timer = new QTimer;
    pendingAnswers().emplace_back(timer);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, since the answer may run an event loop itself, as
            // the print preview's does, and a second tick would then answer the same dialog twice.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (deadline.hasExpired()) {
            // No dialog came in time. That is no failure here: the test finds out from the values
            // its answer should have filled in, and a test that expects no dialog relies on this
            // quiet end.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

/// A figure file of `points` points along a line and `segments` segments joining them in turn.
QString writeFigure(const QTemporaryDir& dir, const char* name, int points, int segments)
{
    // The file's layout is one line of ranges, the number of points, the points, the number of
    // segments and the segments, with CRLF line ends. x starts at -8 and grows by one, so the 16
    // points that a figure takes end at x = 7, inside the ranges.
    QByteArray text = "-10,10,-10,10,-10,10\r\n" + QByteArray::number(points) + "\r\n";
    for (int i = 0; i < points; ++i)
        text += QByteArray::number(i - 8) + ",2,3,5,255\r\n";
    text += QByteArray::number(segments) + "\r\n";
    // The ends wrap round: with 20 points, segment 1 joins 1 to 2, segment 19 joins 19 to 20 and
    // segment 20 joins 20 back to 1. A figure cut to 16 points thus loses the segments from the
    // 16th on.
    for (int i = 0; i < segments; ++i)
        text += QByteArray::number(i % points + 1) + "," + QByteArray::number((i + 1) % points + 1) + ",1,0\r\n";
    const QString path = dir.filePath(QLatin1String(name));
    // A null path stands for a write that failed.
    return writeFile(path, text) ? path : QString();
}

/// Clicks the button of a message box whose text (without its '&') is `button`, keeping the box's text;
/// `then` answers the dialog that the button opens.
void answerMessageBoxWith(const QString& button, QString* text, std::function<void(QWidget*)> then = {})
{
    // The button is found by its label, which also reaches buttons that have no standard code. The
    // text pointer is kept until the box comes, so it must point to something that outlives the
    // call that opens the box.
    answerNextModal([button, text, then](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // A dialog of another kind is closed, not left open: its event loop would otherwise
            // hold the test. The test then fails on the text it did not get.
            modal->close();
            return;
        }
        if (text)
            *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button) {
                // Set up before the click, because click() can open the next dialog within itself
                // and come back only after that dialog is closed.
                if (then)
                    answerNextModal(then);
                b->click();
                return;
            }
        // With no button of that label the box is dismissed, so that a changed label makes a
        // failed check and not a hang.
        box->reject();
    });
}

/// Presses a message box's button and keeps its text.
void answerMessageBox(QMessageBox::StandardButton button, QString* text)
{
    // Finds the button by its standard code, so the label's wording and language do not matter. As
    // above, a dialog that does not fit is dismissed and leaves the text untouched.
    answerNextModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        if (text)
            *text = box->text();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

/// Calls `seen` whenever `watched` receives an event of the type, before it handles it.
class EventWatch : public QObject {
public:
    // Meant to live on a test's stack. Qt takes the filter off the watched object when this one is
    // destroyed, so no callback comes after the test's locals are gone.
    EventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        // False lets the event go on to the watched object; true would swallow it, and a watched
        // paint would draw nothing.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// Gives each test a MainWindow of its own, shown on the screen and started from cleared settings.
// The helpers send input to its chart and wait for the chart to take it, then read the result from
// the screen, the status bar or the control. A test may close and reset the window itself; the
// helpers that use it must not be called after that.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts as a first run: no remembered properties, no recent files.
        QFile::remove(MainWindow::propertiesFile());
        // These settings lie in the temporary folder that main() names in XDG_CONFIG_HOME, so
        // clearing them does not touch the user's own.
        QSettings().clear();
        // Exact pixels unless a test asks for smooth ones.
        QSettings().setValue(QStringLiteral("chart/smoothLines"), false);
        // Keep the real pointer off the chart, so that only the test's input hovers.
        QCursor::setPos(0, 0);
        // Made after the settings are written, so that the window starts with them.
        window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000)) << "the viewer never appeared on the screen";
        // Counts the events that the chart has finished with; hover, press and release wait on
        // this number. With the window as the connection's context, the count stops when the
        // window is destroyed.
        QObject::connect(&chartWindow(), &ChartWindow::inputProcessed, window.get(), [this] { ++m_inputs; });
        settle();
    }
    void TearDown() override
    {
        // Goes first, so that an answer left over from the test cannot act on a dialog during the
        // closing below.
        dropPendingAnswers();
        if (window) {
            // A modified figure makes close() ask whether to save, and here nobody would answer
            // the box. Marking the figure saved keeps the close silent.
            window->history().markSaved();
            window->close();
            window.reset();
        }
        QFile::remove(MainWindow::propertiesFile());
    }

    // Shorthands that go through `window` on each call. The texts and actions below are looked up
    // by object name, so renaming one of those objects in the viewer breaks the tests that use it.
    TrelvoWidget& chart() { return window->chart(); }
    Trelvoctl& control() { return chart().control(); }
    ChartWindow& chartWindow() { return chart().chartWindow(); }
    QString hoverText() { return window->findChild<QLabel*>(QStringLiteral("hoverStatus"))->text(); }
    QString viewText() { return window->findChild<QLabel*>(QStringLiteral("viewStatus"))->text(); }
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    QStatusBar* statusBar() { return window->statusBar(); }

    /// Lets what the last step queued run: posted events, zero timers, paints.
    static void settle()
    {
        // Posted events go first, so that what they queue is handled in the same call. This is one
        // pass, not a wait: a result that needs a timer with a delay or an answer from the X
        // server needs qWaitFor.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    /// The viewer's remembered properties, as the next window will find them.
    static bool writeSavedProperties(const QByteArray& text)
    {
        // In a new configuration folder the file's own folder may not exist yet, and writing the
        // file would then fail.
        QDir().mkpath(QFileInfo(MainWindow::propertiesFile()).absolutePath());
        return writeFile(MainWindow::propertiesFile(), text);
    }

    /// Makes the main window the active one again, as a window manager does when a dialog closes
    /// (Xvfb has none): its shortcuts work only then.
    void activate()
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000)) << "the viewer's window is not active";
    }

    // An ASSERT in a helper ends the helper and not the test, so after a failed open the test's
    // own checks still run on the figure from before.
    void open(const char* name) { ASSERT_TRUE(window->openFile(sample(name))) << name; settle(); }

    /// What the screen shows of the chart window, border included, once the
    /// X server has the chart's latest picture (within a generous bound).
    QImage chartOnScreen()
    {
        settle();
        // grab() paints the chart into memory, which gives the picture that the screen has to
        // reach. Both pictures are brought to one format, since images of different formats do not
        // compare equal.
        const QImage drawn = chartWindow().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = chartWindow().mapTo(window.get(), QPoint(0, 0));
        QImage shown;
        const bool current = QTest::qWaitFor(
            [&] {
                // The whole window is grabbed from the screen and cut to the chart's rectangle, so
                // whatever the server shows in that place counts, not what the widget would paint.
                shown = window->screen()
                            ->grabWindow(window->winId(), at.x(), at.y(), chartWindow().width(),
                                         chartWindow().height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
                return shown == drawn;
            },
            10000);
        // After a timeout the last picture is still returned, so that the caller's own checks run
        // too.
        EXPECT_TRUE(current) << "the screen never showed the chart's latest picture\n"
                             << keepForInspection(QStringLiteral("stale-screen"), shown, drawn).toStdString();
        return shown;
    }

    /// The chart-window pixel on which point i was drawn.
    QPoint pixelOf(int i)
    {
        // Turns the control's projected position into a pixel: the distance from the scale's left
        // or top edge, times the inner pixels, over the scale's extent. With ScaleTop 10,
        // ScaleHeight -20 and 300 inner pixels, y = 4 gives (4 - 10) * 300 / -20 = 90, and the
        // border's width is added. The result holds for the present view; ask again after a turn
        // or a zoom.
        const Surface& s = control().PictWChart();
        const ScreenPoint& p = control().screen(i);
        const double dx = (p.x - s.ScaleLeft()) * s.innerWidthPixels() / s.ScaleWidth();
        const double dy = (p.y - s.ScaleTop()) * s.innerHeightPixels() / s.ScaleHeight();
        const int b = chartWindow().borderWidth();
        return {static_cast<int>(std::floor(dx)) + b, static_cast<int>(std::floor(dy)) + b};
    }

    /// Waits, within a bound, until the chart has taken one more input event than `before`.
    bool inputTaken(int before)
    {
        // Asks for more than `before` and not for exactly one more, as one step may reach the
        // chart as several events. The callers ignore the result, so an event that does not come
        // costs the full wait and then shows in the test's own checks.
        return QTest::qWaitFor([&] { return m_inputs > before; }, 10000);
    }

    // Qt may move the real pointer and let the X server report the move, so
    // each step waits until the chart has seen it, keeping the events in order.
    void hover(QPoint at)
    {
        // Read before the event is sent. The event can be handled inside the QTest call, and a
        // count taken afterwards would wait for one that has already passed.
        const int before = m_inputs;
        QTest::mouseMove(&chartWindow(), at);
        inputTaken(before);
    }
    void press(QPoint at)
    {
        const int before = m_inputs;
        QTest::mousePress(&chartWindow(), Qt::LeftButton, {}, at);
        inputTaken(before);
    }
    void release(QPoint at)
    {
        const int before = m_inputs;
        QTest::mouseRelease(&chartWindow(), Qt::LeftButton, {}, at);
        inputTaken(before);
    }
    /// Pressed at `from`, eight moves on the way to `to`, released there.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        // The last of the eight steps, k = 8, lies exactly on `to`, so the button is released
        // where the pointer already is. For a drag 40 pixels to the right, the moves come at 5, 10
        // and so on up to 40.
        for (int k = 1; k <= 8; ++k)
            hover(from + (to - from) * k / 8);
        release(to);
        settle();
    }

    /// Moves along the segment between points a and b until the status bar shows a segment.
    bool hoverSegment(int a, int b)
    {
        const QPoint p = pixelOf(a), q = pixelOf(b);
        // Starts in the middle and works outwards, staying away from the ends, where the points
        // are. At each place the four neighbouring pixels are tried as well, since rounding may
        // put the pointer beside a thin line. That makes 7 * 5 = 35 hovers at most. On success the
        // pointer stays on the segment, which the caller can then delete or read about.
        for (double t : {0.5, 0.45, 0.55, 0.4, 0.6, 0.35, 0.65}) {
            const QPoint mid(static_cast<int>(std::lround(p.x() + t * (q.x() - p.x()))),
                             static_cast<int>(std::lround(p.y() + t * (q.y() - p.y()))));
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(0, -1)}) {
                hover(mid + d);
                if (hoverText().startsWith(QLatin1String("Segment")))
                    return true;
            }
        }
        return false;
    }

    void expectColours(const QImage& img, const char* what, std::initializer_list<std::pair<std::uint32_t, int>> least)
    {
        // The numbers are lower bounds, not exact counts, because the chart's size follows from
        // the window's layout. A colour that falls short saves the picture for inspection.
        for (const auto& [rgb, n] : least) {
            const int count = countColor(img, rgb);
            EXPECT_GE(count, n) << what << ": colour " << std::hex << rgb << std::dec << " shows on " << count
                                << " pixels\n"
                                << keepForInspection(QLatin1String(what), img).toStdString();
        }
    }

    std::unique_ptr<MainWindow> window;
    // Counts since SetUp; the step helpers compare it with an earlier reading of their own, so it
    // need not be reset.
    int m_inputs = 0;
};

// Three names for the same fixture. They group the tests in gtest's output and can be picked with
// its filter.
class ViewerPicture : public Viewer {};
class ViewerInput : public Viewer {};
class ViewerFiles : public Viewer {};

} // namespace

// --- What the screen shows -------------------------------------------------

TEST_F(ViewerPicture, ShowsTheSampleInsideItsColouredFrame)
{
    open("house.txt");
    const QImage img = chartOnScreen();
    // Each colour stands for a part of the picture: box, plane, axes, roof and walls. A part that
    // is not drawn fails under its own colour.
    expectColours(img, "house-on-screen",
                  {{kBoxGrey, 300}, {kPlanePurple, 200}, {kAxisBlue, 20}, {kAxisGreen, 20}, {kRed, 50},
                   {kHouseWalls, 100}, {kHouseEaves, 50}});
    // The single-line border of a new instance.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFFu, 0u);
    EXPECT_EQ(window->currentFile(), sample("house.txt"));
    EXPECT_FALSE(window->isWindowModified());
    // Other tests count on these sizes of house.txt: the export test expects its 15 segments, and
    // the delete test ends with 12 of them.
    EXPECT_TRUE(viewText().contains(QLatin1String("10 points, 15 segments"))) << viewText().toStdString();
}

TEST_F(ViewerPicture, ChartOnScreenHasTheSamePixelsAsRender)
{
    open("house.txt");
    const QImage shown = chartOnScreen();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("render.png"));
    // The window's layout decides the chart's size, so the program is asked for the size found on
    // the screen. The border counts as part of it, hence --border below.
    const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
    const ProgramRun run =
        runTrelvo({QStringLiteral("render"), sample("house.txt"), QStringLiteral("-o"), out, QStringLiteral("--size"),
                   size, QStringLiteral("--border")});
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QImage rendered(out);
    // PNG loses nothing, so the two pictures can be compared pixel for pixel with no tolerance.
    const ImageDifference d = compareImages(shown, rendered);
    EXPECT_TRUE(d.sameSize && d.differing == 0)
        << d.differing << " pixels differ at " << size.toStdString() << "\n"
        << keepForInspection(QStringLiteral("screen-vs-render"), shown, rendered, d.diff).toStdString();
}

TEST_F(ViewerPicture, ViewMenuSwitchesTakePartsOfTheFrameAwayAndBack)
{
    open("house.txt");
    struct Case {
        const char* action;
        std::uint32_t colour;
    };
    // The axes come twice because two of their colours, green and blue, are found nowhere else in
    // this picture. Their third colour, red, is left out: the house's roof has it too, and its
    // count would not fall to zero.
    for (const Case c : {Case{"show3DplaneXY", kPlanePurple}, Case{"show3Dboundaries", kBoxGrey},
                         Case{"show3Daxes", kAxisGreen}, Case{"show3Daxes", kAxisBlue}}) {
        QAction* a = action(c.action);
        ASSERT_TRUE(a) << c.action;
        ASSERT_TRUE(a->isChecked()) << c.action;
        a->trigger();
        // Exactly zero is possible because SetUp turned smooth lines off; faded pixels would not
        // be counted as the part's colour.
        EXPECT_EQ(countColor(chartOnScreen(), c.colour), 0) << c.action << " switched off";
        EXPECT_FALSE(a->isChecked());
        a->trigger();
        EXPECT_GT(countColor(chartOnScreen(), c.colour), 10) << c.action << " switched on again";
    }
    // Taken after the parts are switched back on, so the comparison shows the change of projection
    // alone.
    const QImage parallel = chartOnScreen();
    action("isPerspective")->trigger();
    EXPECT_EQ(chart().isPerspective(), kTrue);
    EXPECT_GT(compareImages(chartOnScreen(), parallel).differing, 100) << "perspective changed nothing";
}

TEST_F(ViewerPicture, SavedImagesAreWhatTheScreenShowsInTheFormatTheirNameAsks)
{
    open("pyramid.txt");
    const QImage shown = chartOnScreen();
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* format;
        double meanTolerance; ///< the mean difference of a colour channel
    };
    // A tolerance of 0 asks for equal pixels, which BMP and PNG can give. The name in capitals
    // checks that the extension's case does not matter.
    for (const Case c : {Case{"chart.bmp", "bmp", 0}, Case{"chart.png", "png", 0}, Case{"chart.JPG", "jpeg", 3}}) {
        const QString f = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(window->saveImage(f)) << c.name;
        QImageReader reader(f);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), shown.size()) << c.name;
        // JPEG rings around thin lines; on the whole it must stay the same picture.
        double total = 0;
        for (int y = 0; y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x) {
                const QRgb a = saved.pixel(x, y), b = shown.pixel(x, y);
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The mean over the three channels of the whole picture. If one pixel in ten were off by
        // 30 in each channel, the mean would be 3, the most that the JPEG may have.
        const double mean = total / (3.0 * saved.width() * saved.height());
        EXPECT_LE(mean, c.meanTolerance) << c.name << "\n"
                                         << keepForInspection(QLatin1String(c.name), saved, shown).toStdString();
    }

    // An extension it cannot write is refused, and nothing is written.
    const QString gif = dir.filePath(QStringLiteral("chart.gif"));
    QString text;
    // The box opens inside saveImage, which comes back only after it is closed, so the answer has
    // to be waiting beforehand.
    answerMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(window->saveImage(gif));
    EXPECT_TRUE(text.contains(QLatin1String("chart.gif")) && text.contains(QLatin1String(".bmp, .png, .jpg")))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gif));
}

TEST_F(ViewerPicture, SvgAndPdfExportsAreTheChartsOwnPrimitivesAsVectors)
{
    open("house.txt");
    const QImage shown = chartOnScreen();
    // The drawing calls are recorded from the control itself and serve as the list that the SVG's
    // elements are held against.
    const ChartDrawing drawing = recordChart(control());
    QList<QLineF> drawn;
    int dots = 0;
    for (const RecordingDevice::Call& c : drawing.calls) {
        // Half a pixel moves a coordinate from the pixel's corner to its centre, which is where
        // the export puts its lines: a call from 10 to 20 becomes a line from 10.5 to 20.5.
        if (c.op == RecordingDevice::Op::Line)
            drawn << QLineF(c.x1 + 0.5, c.y1 + 0.5, c.x2 + 0.5, c.y2 + 0.5);
        dots += c.op == RecordingDevice::Op::Dot && c.width > 1; // one-pixel dots are pixels
    }
    // The plane's 4 sides, the box's 12 edges, 3 axes and 15 segments make 34 lines. Checking this
    // first keeps the loop below from passing on an empty recording.
    ASSERT_EQ(drawn.size(), 4 + 12 + 3 + 15) << "plane, box, axes and the house's segments";

    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    ASSERT_TRUE(window->saveImage(svg));
    const SvgShapes shapes = readSvgShapes(svg);
    EXPECT_EQ(shapes.size, shown.size());
    EXPECT_EQ(shapes.lines.size(), drawn.size() + 0) << "each line a line element";
    for (const QLineF& l : drawn)
        EXPECT_TRUE(shapes.lines.contains(l)) << "no line element from " << l.x1() << "," << l.y1() << " to " << l.x2()
                                              << "," << l.y2();
    EXPECT_EQ(shapes.circles, dots) << "each dot a circle";
    EXPECT_EQ(dots, 10);
    for (const char* colour : {"#404040", "#804020", "#ff0000", "#c0c0c0", "#800080"})
        EXPECT_TRUE(shapes.lineColours.contains(QLatin1String(colour))) << colour;

    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(window->saveImage(pdf));
    QString problem;
    // At 96 dots an inch the page has the chart's size in pixels, so picture and page can be laid
    // over each other. Rounding of the page size may cost a pixel, which the two checks below
    // allow.
    const QImage page = renderPdfPage(pdf, 96, &problem);
    ASSERT_FALSE(page.isNull()) << problem.toStdString();
    EXPECT_LE(std::abs(page.width() - shown.width()), 1);
    EXPECT_LE(std::abs(page.height() - shown.height()), 1);
    // Measured in both directions: a stroke missing from the page lowers the first number, and ink
    // that the chart does not have lowers the second. Either alone would let the other error pass.
    const double rasterInPdf = inkCoveredBy(shown, page, 1), pdfInRaster = inkCoveredBy(page, shown, 1);
    EXPECT_GT(rasterInPdf, 0.99) << keepForInspection(QStringLiteral("pdf-vs-screen"), page, shown).toStdString();
    EXPECT_GT(pdfInRaster, 0.99) << keepForInspection(QStringLiteral("pdf-vs-screen"), page, shown).toStdString();
}

TEST_F(ViewerPicture, SmoothLinesAreSmoothAndTheMarksOverThemComeAwayExactly)
{
    open("house.txt");
    // Switches segment hovering off, so that the hover at point 9 further down reports the point
    // and not one of its segments.
    action("SelectLineByMouse")->trigger();
    const QImage exact = chartOnScreen();
    // Pixels of none of the chart's own colours: the soft edges of smoothed lines.
    auto blended = [](const QImage& img) {
        // The colours that an exact picture may hold, with white for the background and black for
        // the border. Whatever is not in this set is counted as blended.
        const std::set<std::uint32_t> own{0xFFFFFF, kBoxGrey, kPlanePurple, kAxisBlue, kAxisGreen, kRed, kHouseWalls,
                                          kHouseEaves, 0x000000};
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += !own.count(img.pixel(x, y) & 0xFFFFFFu);
        return n;
    };
    // Shows that the set above is complete for this chart; otherwise the count for the smooth
    // picture would prove nothing.
    EXPECT_EQ(blended(exact), 0);

    QAction* smooth = action("smoothLines");
    ASSERT_TRUE(smooth && !smooth->isChecked());
    smooth->trigger();
    EXPECT_TRUE(chart().smoothLines());
    const QImage smoothed = chartOnScreen();
    // Smoothing spreads a line's colour over its neighbours, so full colours become rarer. That is
    // why the bounds on the next line are lower than those for the exact picture.
    EXPECT_GT(blended(smoothed), 500) << keepForInspection(QStringLiteral("smooth"), smoothed).toStdString();
    expectColours(smoothed, "smooth", {{kBoxGrey, 50}, {kHouseWalls, 30}, {kRed, 30}});

    // The hover mark is drawn exactly over the smooth picture and taken away exactly.
    hover(pixelOf(9));
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 9"))) << hoverText().toStdString();
    EXPECT_GT(compareImages(chartOnScreen(), smoothed).differing, 8) << "no mark";
    // The corner holds neither a point nor a segment, so moving there takes the mark away.
    hover(QPoint(3, 3));
    // The screen follows the chart's image when the window is next painted.
    const auto shows = [&](const QImage& expected) {
        // Each try compares a new picture of the screen, as the chart's image may be right before
        // the window has been painted with it.
        return QTest::qWaitFor([&] { return compareImages(chartOnScreen(), expected).differing == 0; }, 5000);
    };
    EXPECT_TRUE(shows(smoothed)) << keepForInspection(QStringLiteral("smooth-unmarked"), chartOnScreen(), smoothed,
                                                      compareImages(chartOnScreen(), smoothed).diff)
                                        .toStdString();

    smooth->trigger();
    EXPECT_TRUE(shows(exact)) << "switched off, the exact picture comes back";
}

// The README's pictures of the viewer: with TRELVO_UPDATE_DOC_SCREENSHOTS set, they are written to docs/.
TEST_F(ViewerPicture, TheEditorAndASmoothChartAsTheReadmeShowsThem)
{
    open("house.txt");
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("figureDock"));
    ASSERT_TRUE(dock);
    dock->raise();
    action("smoothLines")->trigger();
    // Rows count from 0 and points from 1, so row 8 is point 9.
    window->figureEditor().points().selectRow(8);
    settle();
    // Every column of the tables in sight, none cut and none to scroll to.
    for (QTableWidget* t : {&window->figureEditor().points(), &window->figureEditor().segments()})
        EXPECT_LE(t->horizontalHeader()->length(), t->viewport()->width()) << t->objectName().toStdString();
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    // The tables on screen: the dock shows the rows' text, not an empty panel.
    const QRect tables(dock->mapTo(window.get(), QPoint(0, 0)), dock->size());
    int dark = 0;
    // Text and grid are not told apart: pixels darker than grey 100 are counted over the dock's
    // whole area. An empty panel stays under the bound.
    for (int y = tables.top(); y <= tables.bottom(); ++y)
        for (int x = tables.left(); x <= tables.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 2000) << keepForInspection(QStringLiteral("editor"), shot).toStdString();
    EXPECT_EQ(window->figureEditor().points().rowCount(), 10);
    const QImage smooth = chartOnScreen();
    // In a normal run the pictures are checked and thrown away. With the variable set, the test
    // writes into the source tree.
    if (qEnvironmentVariableIsSet("TRELVO_UPDATE_DOC_SCREENSHOTS")) {
        ASSERT_TRUE(shot.save(QStringLiteral(TRELVO_SOURCE_DIR "/docs/editor.png")));
        ASSERT_TRUE(smooth.save(QStringLiteral(TRELVO_SOURCE_DIR "/docs/smooth-lines.png")));
    }
}

// The README's first picture: the viewer as it starts, smooth lines and all, a point under the pointer.
TEST_F(ViewerPicture, TheViewerWithAPointUnderThePointerAsTheReadmeShowsIt)
{
    open("house.txt");
    action("smoothLines")->trigger();
    const QImage unmarked = chartOnScreen();
    hover(pixelOf(9));
    // Segment hovering is left on here, and the point is reported all the same although segments
    // end at it. The colour number 255 from the file reads #FF0000, as red is its lowest byte.
    ASSERT_EQ(hoverText(), QStringLiteral("Point 9: (-6, 0, 8), width 4, colour #FF0000"));
    EXPECT_GT(compareImages(chartOnScreen(), unmarked).differing, 8) << "no mark";
    settle();
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    EXPECT_EQ(shot.size(), window->size());
    if (qEnvironmentVariableIsSet("TRELVO_UPDATE_DOC_SCREENSHOTS")) {
        ASSERT_TRUE(shot.save(QStringLiteral(TRELVO_SOURCE_DIR "/docs/viewer.png")));
    }
}

TEST_F(ViewerPicture, SaveImageDialogStartsInTheFiguresFolder)
{
    open("house.txt");
    QString folder, file;
    // Capturing the locals by reference works because trigger() comes back only after the dialog
    // is closed. Closing it without accepting means that no image is written.
    answerNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            folder = dialog->directory().absolutePath();
            file = dialog->selectedFiles().value(0);
        }
        modal->close();
    });
    // With no name given yet, the dialog has to suggest one from the figure's own: house.txt gives
    // house.png.
    action("saveImage")->trigger();
    EXPECT_EQ(folder, QFileInfo(sample("house.txt")).absolutePath());
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("house.png"));
}

TEST_F(ViewerPicture, CopyPutsTheChartOnTheClipboardAndLeavesTheFigure)
{
    open("house.txt");
    const FigureSnapshot before = takeSnapshot(control());
    // Puts the pointer on an empty corner, so that no hover mark gets into the copied picture.
    hover(QPoint(3, 3));
    QTest::keyClick(&chartWindow(), Qt::Key_C, Qt::ControlModifier);
    settle();
    // C without Ctrl is a key that the chart may take as a command, so the figure is compared with
    // the snapshot from before the chord.
    EXPECT_EQ(takeSnapshot(control()), before) << "Ctrl+C moved the figure";
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const QImage shown = chartOnScreen();
    const ImageDifference d = compareImages(copied, shown);
    EXPECT_TRUE(d.sameSize && d.differing == 0)
        << d.differing << " pixels differ\n"
        << keepForInspection(QStringLiteral("clipboard"), copied, shown, d.diff).toStdString();
}

// --- Mouse and keys --------------------------------------------------------

TEST_F(ViewerInput, TheHoverReportStaysInSightUnderAMessageThatStays)
{
    // A cut load leaves its message in the status bar with no timeout.
    QTemporaryDir dir;
    // Twenty points are four more than a figure takes, so the load is cut and its message appears.
    const QString big = writeFigure(dir, "big.txt", 20, 16);
    answerMessageBox(QMessageBox::Ok, nullptr);
    ASSERT_TRUE(window->openFile(big));
    // The message box took the activation with it when it closed.
    activate();
    action("SelectLineByMouse")->trigger();
    hover(pixelOf(12));
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 12"))) << hoverText().toStdString();
    // Both texts have to be there at once, the message and the report; showing one in place of the
    // other is what this test would catch.
    ASSERT_TRUE(statusBar()->currentMessage().contains(QLatin1String("left out")))
        << statusBar()->currentMessage().toStdString();
    auto* label = window->findChild<QLabel*>(QStringLiteral("hoverStatus"));
    EXPECT_TRUE(label->isVisible());
    // On the screen: the report's text is drawn where its label is.
    settle();
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    // The label's place in the window's coordinates, which are also those of the grabbed picture.
    // isVisible() alone would be true for a label that another widget covers, so dark pixels are
    // counted there.
    const QRect place(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    int ink = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(ink, 100) << "the report is not on the screen\n"
                        << keepForInspection(QStringLiteral("hover-report"), shot.copy(statusBar()->geometry()))
                               .toStdString();
}

TEST_F(ViewerInput, HoverNamesThePointOrTheSegmentInTheStatusBar)
{
    open("house.txt");
    // Over a point that ends segments the segment wins; without segment hovering the point shows.
    action("SelectLineByMouse")->trigger();
    ASSERT_EQ(chart().SelectLineByMouse(), kFalse);
    // The roof and the z axis are red as well, so the mark has to show as an increase over this
    // count.
    const int redBefore = countColor(chartOnScreen(), kRed);
    hover(pixelOf(9));
    EXPECT_TRUE(hoverText().startsWith(QLatin1String("Point 9: (-6, 0, 8), width 4"))) << hoverText().toStdString();
    EXPECT_GT(countColor(chartOnScreen(), kRed), redBefore + 8) << "no red mark around the point";

    hover(QPoint(3, 3));
    EXPECT_EQ(hoverText(), QString()) << "empty space still names something";

    action("SelectLineByMouse")->trigger();
    // The two point numbers only guide the search along the line; the report checked below names
    // the segment that was really found.
    ASSERT_TRUE(hoverSegment(1, 2)) << "no segment found under the pointer along points 1 and 2";
    EXPECT_TRUE(hoverText().startsWith(QLatin1String("Segment 1: point 1 (-6, -4, 0) to point 2 (6, -4, 0)")))
        << hoverText().toStdString();
}

TEST_F(ViewerInput, DraggingFromAPointToAnotherAddsASegmentThatUndoTakesBack)
{
    open("pyramid.txt");
    action("SelectLineByMouse")->trigger();
    const FigureSnapshot before = takeSnapshot(control());
    // Both places are worked out before the drag begins, while the view is the one that the
    // pointer will meet.
    const QPoint from = pixelOf(1), to = pixelOf(3);
    hover(from);
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 1"))) << hoverText().toStdString();
    drag(from, to);

    // The pyramid comes with 8 segments, so the new one is the ninth. It goes from point 1 to
    // point 3, in the direction of the drag.
    ASSERT_EQ(control().figure().lineCount(), 9);
    EXPECT_EQ(control().figure().line(9), (Segment3D{1, 3, 1, 0}));
    EXPECT_EQ(window->figureEditor().segments().rowCount(), 9) << "the Figure panel follows the drag";
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Add Segment"));

    // Sent to the window and not to the chart, so the key works through the shortcut of the menu
    // item.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(takeSnapshot(control()), before) << "undo did not give the figure back";
    // The saved state is a place in the history: undoing back to it takes the modified mark away
    // without a save.
    EXPECT_FALSE(window->isWindowModified());

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_EQ(control().figure().lineCount(), 9);
    EXPECT_EQ(control().figure().line(9), (Segment3D{1, 3, 1, 0}));
}

TEST_F(ViewerInput, AConnectDragEndsWithThePictureAFullRedrawMakes)
{
    open("pyramid.txt");
    action("SelectLineByMouse")->trigger();
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth lines" : "exact lines");
        // The switch is a toggle, so it is triggered just when the chart is not already in the
        // wanted state.
        if (chart().smoothLines() != smooth)
            action("smoothLines")->trigger();
        // Both passes join the same two points. The second adds a segment beside an equal one, and
        // the count still has to grow by one.
        const int lines = control().figure().lineCount();
        const QPoint from = pixelOf(1), to = pixelOf(3);
        hover(QPoint(3, 3)); // the real pointer may still be on the start of the last drag
        hover(from);
        ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 1"))) << hoverText().toStdString();
        drag(from, to);
        ASSERT_EQ(control().figure().lineCount(), lines + 1);
        const QImage shown = chartOnScreen();
        // The copy is taken before the full redraw; afterwards it would be the redrawn picture
        // compared with itself.
        QTest::keyClick(&chartWindow(), Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        // A full redraw is the reference. What the drag draws and takes away on its course must
        // leave the same pixels.
        chart().Show3D(kTrue);
        const QImage redrawn = chartOnScreen();
        for (const auto& [what, image] : {std::pair("the screen", shown), std::pair("Copy Chart", copied)}) {
            const ImageDifference d = compareImages(image, redrawn);
            EXPECT_TRUE(d.sameSize && d.differing == 0)
                << what << ": " << d.differing << " pixels differ from a full redraw\n"
                << keepForInspection(QStringLiteral("connect-end"), image, redrawn, d.diff).toStdString();
        }
    }
}

TEST_F(ViewerInput, DeleteKeyRemovesTheMarkedPointAndUndoBringsItBack)
{
    open("house.txt");
    // With segment hovering off, the hover marks the point, and Delete acts on what is marked. A
    // marked segment would be removed alone.
    action("SelectLineByMouse")->trigger();
    const FigureSnapshot before = takeSnapshot(control());
    hover(pixelOf(10));
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 10"))) << hoverText().toStdString();
    QTest::keyClick(&chartWindow(), Qt::Key_Delete);
    // The removal completes at the control's compaction tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control().figure().pointCount() == 9; }, 10000));
    settle();
    ASSERT_EQ(control().figure().pointCount(), 9);
    // The house has 15 segments and three of them end at point 10, so 12 remain.
    EXPECT_EQ(control().figure().lineCount(), 12) << "the point's three segments go with it";
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Delete"));

    action("undo")->trigger();
    settle();
    EXPECT_EQ(takeSnapshot(control()), before);
}

TEST_F(ViewerInput, KeysAndDragsTurnTheViewAndThePanelFollows)
{
    open("house.txt");
    QDoubleSpinBox* angle1 = window->propertiesPanel().numberField(QStringLiteral("angle1"));
    ASSERT_TRUE(angle1);
    // One press of Left adds 5 degrees to the starting angle of -35.
    QTest::keyClick(&chartWindow(), Qt::Key_Left);
    settle();
    EXPECT_EQ(chart().angle1(), -30);
    EXPECT_EQ(angle1->value(), -30);
    EXPECT_TRUE(viewText().contains(QStringLiteral("Angle 1: -30°"))) << viewText().toStdString();

    // The control's own rule, without the viewer's live turning and turn by distance: hold past the
    // 300 ms gate, then drag left: the first move starts the preview, each next one adds 3.
    action("liveTurning")->trigger();
    // With both switches off, the control turns by steps per event and not by distance, and it
    // waits for the hold before it starts.
    action("turnDegreesPerPixel")->trigger();
    ASSERT_EQ(chart().turnDegreesPerPixel(), 0);
    // A place with nothing under it: a press on a point would start a connect drag instead of a
    // turn.
    const QPoint start(100, 6);
    press(start);
    // The timer is the gate: while it is enabled, moves do not turn the view. Waiting for it to
    // stop is steadier than sleeping for a fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control().Timer3DMouseMoved().enabled(); }, 10000))
        << "the hold gate never passed";
    // Three moves make two steps, as the first one only starts the preview: -30 + 2 * 3 = -24.
    for (int k = 1; k <= 3; ++k)
        hover(start - QPoint(10 * k, 0));
    release(start - QPoint(30, 0));
    settle();
    EXPECT_EQ(chart().angle1(), -24);
    EXPECT_EQ(angle1->value(), -24);
    expectColours(chartOnScreen(), "after-rotation", {{kBoxGrey, 300}, {kHouseWalls, 100}});

    action("zoomIn")->trigger();
    // The zoom number falls as the picture grows, so one step in divides it by 1.2.
    EXPECT_NEAR(control().zoom(), 1 / 1.2, 1e-12);
    action("resetView")->trigger();
    EXPECT_EQ(chart().angle1(), -35);
    EXPECT_EQ(angle1->value(), -35);
    EXPECT_NEAR(control().zoom(), 1, 1e-12);
    EXPECT_FALSE(window->isWindowModified()) << "turning the view is no figure edit";

    // Moving the figure by key is an edit that undo takes back.
    const FigureSnapshot before = takeSnapshot(control());
    QTest::keyClick(&chartWindow(), Qt::Key_A);
    settle();
    // The A key moves the figure by -1 along x, which changes each point's coordinates and so
    // counts as an edit, unlike the turn above.
    EXPECT_EQ(control().figure().point(1).x, before.points[0].x - 1);
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Move Figure"));
    action("undo")->trigger();
    EXPECT_EQ(takeSnapshot(control()), before);
}

TEST_F(ViewerInput, LiveTurningTurnsFromTheFirstMotionWithTheFigureDrawn)
{
    open("house.txt");
    ASSERT_TRUE(chart().liveTurning());
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth lines" : "exact lines");
        if (smooth)
            action("smoothLines")->trigger();
        // Read anew in each pass, because the first leaves the view turned. It goes from -35 to
        // -20 and the second from there to -5.
        const double angle = chart().angle1();
        // No hold first: the press and the first motion turn the view at once, the whole figure drawn.
        const QPoint start(100, 6);
        press(start);
        // Twelve pixels at half a degree each are 6 degrees. There is no wait for the hold gate
        // before this move, which is the difference from the control's own rule.
        hover(start - QPoint(12, 0));
        EXPECT_NEAR(chart().angle1(), angle + 0.5 * 12, 1e-3);
        const QImage turning = chartOnScreen();
        // Walls and roof belong to the figure and not to the frame, so their colours show that it
        // is drawn during the turn. The smooth picture has fewer pixels of full colour and gets a
        // lower bound.
        EXPECT_GT(countColor(turning, kHouseWalls) + countColor(turning, kRed), smooth ? 30 : 100)
            << "only the frame is drawn while turning\n" << keepForInspection(QStringLiteral("live-turning"), turning).toStdString();
        // The distance is counted from the press, 30 pixels in all and not 12 + 30. The 4 pixels
        // upwards do not enter angle 1.
        hover(start - QPoint(30, 4));
        release(start - QPoint(30, 4));
        settle();
        EXPECT_NEAR(chart().angle1(), angle + 0.5 * 30, 1e-3);
        // The release leaves the very picture a full redraw makes.
        const QImage released = chartOnScreen();
        chart().Show3D(kTrue);
        const QImage redrawn = chartOnScreen();
        const ImageDifference d = compareImages(released, redrawn);
        EXPECT_EQ(d.differing, 0) << keepForInspection(QStringLiteral("live-turn-released"), released, redrawn, d.diff)
                                         .toStdString();
    }
    EXPECT_FALSE(window->isWindowModified()) << "turning is no edit";
}

TEST_F(ViewerInput, UndoRecordsWhatTheControlReportsNotWhatAnInputHappensToFind)
{
    open("pyramid.txt");
    ASSERT_FALSE(window->history().canUndo());
    // A change the control never reports: no input after it makes a step of it.
    trelvo::whitebox::TrelvoctlInternals::point(control(), 1).x += 1;
    // Moves over empty space and a key that changes nothing: a viewer that compared snapshots at
    // each input would make an undo step here.
    hover(QPoint(5, 5));
    hover(QPoint(9, 7));
    QTest::keyClick(&chartWindow(), Qt::Key_F1);
    settle();
    EXPECT_FALSE(window->history().canUndo());
    // What the control reports is a step at once, named for what changed.
    QTest::keyClick(&chartWindow(), Qt::Key_B, Qt::ShiftModifier);
    // Just the reported change gives the step its name, and it is there without another input or a
    // settle().
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Move Figure"));
}

TEST_F(ViewerInput, AWindowDestroyedWhileShownWithTheChartFocusedHearsNothingMore)
{
    open("house.txt");
    chartWindow().setFocus();
    // The chart must hold the focus first. Otherwise the destruction would bring no loss of focus,
    // and the test would pass without reaching the case. TearDown copes with the window already
    // being gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control().hasFocus() != 0; }, 10000)) << "the chart never took the focus";
    // ~QWidget hides the window, and the chart loses the focus on the way:
    // nothing of that may reach the parts of the main window already gone.
    window.reset();
}

TEST_F(ViewerInput, CtrlAltAndMetaChordsNeverReachTheChartsLetterCommands)
{
    open("house.txt");
    const FigureSnapshot before = takeSnapshot(control());
    int keyDowns = 0;
    // Letter keys only: the chord's own Ctrl, Alt or Meta key press is no command.
    QObject::connect(&chart(), &TrelvoWidget::KeyDown, window.get(), [&](qint16& code, qint16&) {
        // Counts the codes from 'A' to 'Z', so a chord's modifier key, which is pressed as a key
        // too, does not raise the number.
        keyDowns += code >= 'A' && code <= 'Z';
    });
    hover(QPoint(3, 3));
    // Each of these letters stands with a modifier that must keep it from the chart: Ctrl, Alt,
    // Meta and Ctrl with Alt together.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_A, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{Qt::Key_B, Qt::KeyboardModifiers(Qt::AltModifier)},
                                         std::pair{Qt::Key_X, Qt::KeyboardModifiers(Qt::MetaModifier)},
                                         std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier},
                                         std::pair{Qt::Key_C, Qt::KeyboardModifiers(Qt::ControlModifier)}})
        QTest::keyClick(&chartWindow(), key, modifiers);
    settle();
    EXPECT_EQ(takeSnapshot(control()), before) << "a chord moved or turned the figure";
    EXPECT_EQ(keyDowns, 0);
    EXPECT_FALSE(action("undo")->isEnabled());

    // Switched off in the View menu, the chart has the control's own rule: Ctrl+A moves by -1.
    QAction* option = action("modifiedKeysToHost");
    // The switch has to start as on, or triggering it would turn the rule on and not off.
    ASSERT_TRUE(option && option->isChecked());
    option->trigger();
    EXPECT_FALSE(chart().modifiedKeysToHost());
    QTest::keyClick(&chartWindow(), Qt::Key_A, Qt::ControlModifier);
    settle();
    EXPECT_EQ(control().figure().point(1).x, before.points[0].x - 1);
    // The same count that stayed at 0 for five chords now rises, which also shows that the counter
    // was connected all along.
    EXPECT_EQ(keyDowns, 1);
}

TEST_F(ViewerInput, DeleteMarkedAndSaveAsHaveTheirItemsAndKeys)
{
    open("house.txt");
    // Edit > Delete Marked removes what is marked, as the chart's Delete key does (which
    // reaches it through the item's shortcut: ViewerInput.DeleteKeyRemoves...).
    ASSERT_TRUE(hoverSegment(4, 1)) << hoverText().toStdString();
    // Works on the segment that hoverSegment left under the pointer. One segment goes, 15 - 1 =
    // 14, and both its end points stay.
    action("delete")->trigger();
    // The removal finishes at a later timer tick of the control and not within trigger().
    ASSERT_TRUE(QTest::qWaitFor([&] { return control().figure().lineCount() == 14; }, 5000));
    EXPECT_EQ(control().figure().pointCount(), 10);

    QString title;
    answerNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    // The dialog runs inside this call, so the title is set by the time it returns.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(title, QStringLiteral("Save Figure"));
}

TEST_F(ViewerInput, TooltipsNameEachKey)
{
    int withKeys = 0;
    for (QAction* a : window->findChildren<QAction*>()) {
        // Actions without a key have nothing to name.
        if (a->shortcuts().isEmpty())
            continue;
        ++withKeys;
        for (const QKeySequence& k : a->shortcuts())
            EXPECT_TRUE(a->toolTip().contains(k.toString(QKeySequence::NativeText)))
                << a->text().toStdString() << ": " << a->toolTip().toStdString();
    }
    // Keeps the loop from passing because it found few or no shortcuts.
    EXPECT_GT(withKeys, 15);
    EXPECT_TRUE(action("zoomIn")->toolTip().contains(QLatin1String("Page Up"))) << action("zoomIn")->toolTip().toStdString();
    EXPECT_TRUE(action("delete")->toolTip().contains(QLatin1String("Del"))) << action("delete")->toolTip().toStdString();
    // Qt menus do not show tooltips unless told to, so the texts checked above would otherwise
    // stay out of sight.
    for (QAction* top : window->menuBar()->actions())
        EXPECT_TRUE(top->menu()->toolTipsVisible()) << top->text().toStdString();
}

TEST_F(ViewerInput, StatusShowsTheMagnificationTheUserSeesAndAnglesWithinAHalfTurn)
{
    open("house.txt");
    EXPECT_TRUE(viewText().contains(QStringLiteral("Magnification: 1×"))) << viewText().toStdString();
    // The house's span on the screen, from a corner of its floor to the far end of its roof.
    const auto span = [&] { return std::hypot(double((pixelOf(10) - pixelOf(1)).x()), double((pixelOf(10) - pixelOf(1)).y())); };
    // Reads the number back from the status text. When the text has another form the result is 0,
    // and the comparison below then fails with the text in its message.
    const auto shown = [&] {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Magnification: ([0-9.]+)×")).match(viewText());
        return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    };
    // The span at magnification 1, against which the later spans are measured.
    const double atOne = span();
    hover(QPoint(3, 3));
    for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown}) {
        QTest::keyClick(&chartWindow(), k);
        settle();
        // Allows one percent plus a pixel and a half of rounding in the span, turned into a ratio:
        // with a span of 150 pixels at the start, that part is 1.5 / 150 = 0.01.
        EXPECT_NEAR(shown(), span() / atOne, 0.01 * span() / atOne + 1.5 / atOne) << viewText().toStdString();
    }
    // After two steps in and three out, the view is one step below the start. By the zoom factor
    // alone it would be 1 / 1.2, about 0.83.
    EXPECT_LT(shown(), 1 / 1.2 - 0.05) << "Page Down shrinks by more than its factor: the fit takes the zoom twice";
    // Stretched to the window, the width and the height grow apart, and the status bar says both.
    action("drawXYZproportional2Ranges")->trigger();
    EXPECT_TRUE(viewText().contains(QRegularExpression(QStringLiteral("Magnification: [0-9.]+× across, [0-9.]+× up"))))
        << viewText().toStdString();

    chart().setAngle1(190);
    chart().setAngle2(-545);
    settle();
    // Whole turns are taken off for display: 190 - 360 = -170 and -545 + 720 = 175.
    EXPECT_TRUE(viewText().contains(QStringLiteral("Angle 1: -170°   Angle 2: 175°"))) << viewText().toStdString();
    EXPECT_EQ(window->propertiesPanel().numberField(QStringLiteral("angle1"))->value(), -170);
    EXPECT_EQ(chart().angle1(), 190) << "the control keeps its own value";
}

TEST_F(ViewerInput, WheelZoomsAboutThePointerAndTheStatusBarFollows)
{
    open("house.txt");
    ASSERT_TRUE(chart().zoomAboutPointer());
    const QString before = viewText();
    // Over the roof's far end, a notch in and two out: the point stays under the pointer.
    const QPoint at = pixelOf(10);
    // A wheel delta of 120 is one notch. The place `at` stays fixed while pixelOf() is asked again
    // after each notch, and the two may differ by one pixel of rounding.
    for (int delta : {120, -120, -120}) {
        QWheelEvent e(QPointF(at), QPointF(chartWindow().mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chartWindow(), &e);
        settle();
        EXPECT_LE((pixelOf(10) - at).manhattanLength(), 1) << "the point under the pointer moved away";
    }
    EXPECT_NE(viewText(), before);
    // The bounds are low because part of the house may lie outside the canvas at another zoom.
    expectColours(chartOnScreen(), "zoomed-about-the-pointer", {{kHouseWalls, 50}, {kRed, 30}});
}

TEST_F(ViewerInput, WheelZoomsCtrlDragPansAndFitFramesTheFigure)
{
    open("house.txt");
    // About the canvas centre, as the control's own zoom.
    action("zoomAboutPointer")->trigger();
    const FigureSnapshot before = takeSnapshot(control());
    const QImage start = chartOnScreen();
    const QPoint middle(chartWindow().width() / 2, chartWindow().height() / 2);
    // Sent straight to the chart with the given delta, so the test can also turn the wheel by
    // parts of a notch.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(middle), QPointF(chartWindow().mapToGlobal(middle)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chartWindow(), &e);
    };
    wheel(120);
    EXPECT_NEAR(control().zoom(), 1 / 1.2, 1e-12);
    EXPECT_EQ(control().panX(), 0);
    // The half notch in does nothing yet and is kept. Then -300 comes: 60 of it takes back the
    // half and 240 are two notches out, so the zoom goes from 1 / 1.2 to 1.2.
    wheel(60);
    wheel(-60 - 240);
    EXPECT_NEAR(control().zoom(), 1.2, 1e-12) << "half notches add up";
    EXPECT_GT(compareImages(chartOnScreen(), start).differing, 100) << "the picture did not follow the zoom";
    // One notch in brings the zoom back to 1, so that the pan below is measured at the starting
    // size.
    wheel(120);

    // Ctrl+drag 40 pixels right and 20 down: the picture follows the pointer.
    const Surface& s = control().PictWChart();
    // The scale's units in one pixel. ScaleHeight is negative, as y grows upwards on the surface;
    // the minus sign on the next line makes the vertical step positive.
    const double unitsPerPixelX = s.ScaleWidth() / s.innerWidthPixels();
    const double unitsPerPixelY = -s.ScaleHeight() / s.innerHeightPixels();
    // Sent with QTest directly, because the fixture's press and drag helpers pass no modifier.
    QTest::mousePress(&chartWindow(), Qt::LeftButton, Qt::ControlModifier, middle);
    for (int k = 1; k <= 4; ++k)
        QTest::mouseMove(&chartWindow(), middle + QPoint(10 * k, 5 * k));
    QTest::mouseRelease(&chartWindow(), Qt::LeftButton, Qt::ControlModifier, middle + QPoint(40, 20));
    settle();
    EXPECT_NEAR(control().panX(), 40 * unitsPerPixelX, 1e-6);
    // Down on the screen is towards smaller y, hence the minus sign for 20 pixels down.
    EXPECT_NEAR(control().panY(), -20 * unitsPerPixelY, 1e-6);
    EXPECT_EQ(takeSnapshot(control()), before) << "panning changed the figure";

    // The house spans x -6..6, y -4..4, z 0..10 (with its roof).
    action("fitToFigure")->trigger();
    EXPECT_EQ(control().panX(), 0);
    EXPECT_EQ(control().zoom(), 1);
    // The range is the figure's extent with 1.2 added: 6 + 1.2 = 7.2 along x, -4 - 1.2 = -5.2
    // along y and 0 - 1.2 along z. 1.2 is a tenth of the x span of 12, and the shorter axes get
    // the same amount.
    EXPECT_DOUBLE_EQ(chart().Xmin(), -7.2);
    EXPECT_DOUBLE_EQ(chart().Xmax(), 7.2);
    EXPECT_DOUBLE_EQ(chart().Ymin(), -5.2);
    EXPECT_DOUBLE_EQ(chart().Zmin(), -1.2);
    expectColours(chartOnScreen(), "fitted", {{kBoxGrey, 300}, {kHouseWalls, 100}});
}

namespace {

/// Keeps the warnings Qt gives while it lives.
class QtWarnings {
public:
    // Qt takes a plain function as its handler, so the object is reached through a static pointer.
    // One object at a time can therefore be in use.
    QtWarnings() { s_self = this, m_previous = qInstallMessageHandler(&QtWarnings::handle); }
    ~QtWarnings()
    {
        // The earlier handler goes back first; a message that came with the pointer already
        // cleared would otherwise use a null object.
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList texts;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Debug and info messages are not kept. Each message is still passed on below, so the
        // test's log looks as it would without this class.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_self->texts << text;
        if (s_self->m_previous)
            s_self->m_previous(type, context, text);
    }
    static inline QtWarnings* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Typed as into a spreadsheet, with the keys going wherever the focus is, as the window system sends them.
TEST_F(ViewerInput, TheFigureTableEditsLikeASpreadsheet)
{
    QtWarnings warnings;
    FigureEditor& editor = window->figureEditor();
    QTableWidget& points = editor.points();
    action("newFigure")->trigger();
    auto* addPoint = editor.findChild<QAbstractButton*>(QStringLiteral("addPoint"));
    QTest::mouseClick(addPoint, Qt::LeftButton);
    QTest::mouseClick(addPoint, Qt::LeftButton);
    ASSERT_EQ(points.rowCount(), 2);
    activate();
    // The keys below must not reach the range fields. Comparing this value at the end shows
    // whether one did.
    const double xmin = chart().Xmin();
    QStringList unseen;
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        // A null widget makes QTest send the key to whichever widget has the focus, so a focus
        // that went astray changes the outcome as it would for a user.
        QTest::keyClick(static_cast<QWidget*>(nullptr), k, m);
        settle();
        // After each key, a focus that is nowhere or on a hidden widget is written down by name.
        // The list is checked once at the end, so the whole sequence runs first.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->isVisible())
            unseen << (focus ? focus->objectName() + QLatin1Char(' ') + focus->metaObject()->className()
                             : QStringLiteral("nothing"));
    };
    const auto type = [&](const char* text) {
        // Handles digits, point and minus, which is all these numbers need. '7' becomes Qt::Key_0
        // + 7.
        for (const char* c = text; *c; ++c)
            key(*c == '.' ? Qt::Key_Period : *c == '-' ? Qt::Key_Minus : Qt::Key(Qt::Key_0 + (*c - '0')));
    };
    const auto cell = [&](int row, int column) {
        // Clicks the middle of the cell in the viewport, as the table's items lie there and not in
        // the table widget with its headers.
        QTest::mouseClick(points.viewport(), Qt::LeftButton, {}, points.visualRect(points.model()->index(row, column)).center());
        settle();
    };
    const auto at = [&] { return std::pair(points.currentRow(), points.currentColumn()); };

    // Click a cell, type, Tab, Tab, type: x, then z of point 1.
    cell(0, 0);
    // Typing into a selected cell opens its editor and replaces the old value; leaving by Tab
    // commits it.
    type("5");
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(0, 1));
    key(Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(0, 2));
    type("7");
    key(Qt::Key_Return);
    EXPECT_EQ(control().figure().point(1).x, 5);
    EXPECT_EQ(control().figure().point(1).z, 7);
    // Rows and columns count from 0: after the Enter in z of point 1, the current cell is z of
    // point 2.
    EXPECT_EQ(at(), std::pair(1, 2)) << "Enter goes down a row";

    // Shift+Tab goes back; the arrows leave a cell being typed into for the next one. Each step types
    // into the current cell, leaves it by a key, and the figure has what was typed.
    struct Step {
        // `next` is the row and column reached by the key, counted from 0, while `point` is the
        // figure's number, counted from 1. The member pointer names the coordinate that the typed
        // value must end in.
        const char* typed;
        Qt::Key leave;
        std::pair<int, int> next;
        int point;
        double Point3D::*coordinate;
        double value;
    };
    // Each row starts where the one before ended, so the order matters. The first types into row
    // 1, column 2, where Enter left off; Shift+Tab leads to column 1, whose value 2.5 is then left
    // upwards to row 0, and so on.
    for (const Step& step : {Step{"1", Qt::Key_Backtab, {1, 1}, 2, &Point3D::z, 1}, // Shift+Tab, as X sends it
                             Step{"2.5", Qt::Key_Up, {0, 1}, 2, &Point3D::y, 2.5},
                             Step{"-3", Qt::Key_Down, {1, 1}, 1, &Point3D::y, -3},
                             Step{"4", Qt::Key_Left, {1, 0}, 2, &Point3D::y, 4},
                             Step{"6", Qt::Key_Right, {1, 1}, 2, &Point3D::x, 6}}) {
        type(step.typed);
        // Backtab is the key code that goes with Shift held, so the modifier is sent along with
        // it.
        key(step.leave, step.leave == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(at(), step.next) << step.typed;
        EXPECT_EQ(control().figure().point(step.point).*step.coordinate, step.value) << step.typed;
    }
    key(Qt::Key_Escape);
    // Opened to change its text, the arrows move within it; Enter on a cell not being edited goes down.
    cell(0, 0);
    key(Qt::Key_F2);
    // F2 opens the cell with its text for editing. In that state Left and Right belong to the text
    // cursor, and the current cell must stay the same.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(at(), std::pair(0, 0));
    // The focus has to be in a line edit inside the table, which tells an open editor from a cell
    // that is merely selected.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) && points.isAncestorOf(QApplication::focusWidget()))
        << "the cell's editor closed";
    // The first Escape closes the editor, so that the Return after it meets a cell that is not
    // being edited.
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(1, 0));

    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Edit Point"));
    EXPECT_EQ(chart().Xmin(), xmin) << "keys reached the ranges";
    EXPECT_TRUE(unseen.isEmpty()) << "keys went to widgets nobody sees: " << unseen.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViewerInput, NewPointsShowWhereTheUserLooksAndTheColumnsFitTheirNumbers)
{
    FigureEditor& editor = window->figureEditor();
    QTableWidget& points = editor.points();
    action("newFigure")->trigger();
    auto* addPoint = editor.findChild<QAbstractButton*>(QStringLiteral("addPoint"));
    QTest::mouseClick(addPoint, Qt::LeftButton);
    EXPECT_TRUE(viewText().endsWith(QLatin1String("1 point, 0 segments"))) << viewText().toStdString();
    QTest::mouseClick(addPoint, Qt::LeftButton);
    ASSERT_EQ(control().figure().pointCount(), 2);
    // Copied and not referred to, so later changes to the figure do not alter what is compared.
    const Point3D first = control().figure().point(1), second = control().figure().point(2);
    EXPECT_EQ(first, (Point3D{5, 5, 5, 5, 0})) << "off the axes, a quarter of the way to the box's upper corner";
    EXPECT_EQ(second, (Point3D{7, 5, 5, 5, 0})) << "beside the last one";
    // Each a round dot 5 pixels across on the screen, apart from the other.
    const QImage shown = chartOnScreen();
    // Black pixels are counted in a square of 7 by 7 around each point. Twenty are more than a dot
    // of 4 by 4 can give, which has 16, so a point drawn too small fails.
    for (int i : {1, 2}) {
        const QPoint at = pixelOf(i);
        int dark = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                dark += (shown.pixel(at + QPoint(dx, dy)) & 0xFFFFFFu) == 0;
        EXPECT_GE(dark, 20) << "point " << i << "\n" << keepForInspection(QStringLiteral("new-points"), shown).toStdString();
    }
    // Two points drawn over each other would both pass the count above; this asks for more than 10
    // pixels between them.
    EXPECT_GT((pixelOf(2) - pixelOf(1)).manhattanLength(), 10);

    // Numbers as long as they come, in the panel as it opens: no column narrower than what it shows.
    window->propertiesPanel().numberField(QStringLiteral("Xmax"))->setValue(1000);
    // Brings ten more points into the table, so the widths are checked on rows of different
    // numbers.
    ASSERT_TRUE(window->appendFile(sample("house.txt")));
    points.item(0, 0)->setText(QStringLiteral("-123.456789012"));
    settle();
    const QImage table = points.grab().toImage();
    auto* delegate = qobject_cast<QStyledItemDelegate*>(points.itemDelegate());
    ASSERT_TRUE(delegate);
    // The last column is left out; each of the others has to fit its widest number.
    for (int r = 0; r < points.rowCount(); ++r)
        for (int c = 0; c + 1 < points.columnCount(); ++c) {
            // The width is measured on the text that the delegate shows, which need not be the
            // text stored in the item. The stored one is checked further down.
            const QString shown = delegate->displayText(points.item(r, c)->data(Qt::DisplayRole), points.locale());
            // Six pixels on top of the text leave room for the cell's own margins.
            EXPECT_GE(points.columnWidth(c), points.fontMetrics().horizontalAdvance(shown) + 6)
                << "'" << shown.toStdString() << "' is cut\n"
                << keepForInspection(QStringLiteral("table-columns"), table).toStdString();
        }
    EXPECT_EQ(points.item(0, 0)->text(), QStringLiteral("-123.456789012")) << "every digit is kept";
    // The value goes from the cell to the figure with its twelve significant digits, so the shown
    // form has not replaced it.
    EXPECT_EQ(control().figure().point(1).x, -123.456789012);
}

TEST_F(ViewerInput, TheFigureEditorBuildsAFigureUndoablyAndFollowsTheChart)
{
    FigureEditor& editor = window->figureEditor();
    QTableWidget& points = editor.points();
    QTableWidget& segments = editor.segments();
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("figureDock"));
    ASSERT_TRUE(dock);
    // File > New leads to the tables.
    action("newFigure")->trigger();
    settle();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(points.hasFocus());
    EXPECT_EQ(points.rowCount(), 0);

    auto* addPoint = editor.findChild<QAbstractButton*>(QStringLiteral("addPoint"));
    auto* addSegment = editor.findChild<QAbstractButton*>(QStringLiteral("addSegment"));
    ASSERT_TRUE(addPoint && addSegment);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(addPoint, Qt::LeftButton);
    ASSERT_EQ(control().figure().pointCount(), 3);
    ASSERT_EQ(points.rowCount(), 3);
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Add Point"));

    // Typed into the table: point 2 to x = 5, point 3 to y = -4.5.
    const QImage before = chartOnScreen();
    auto type = [&](QTableWidget& t, int row, int column, const QString& text) {
        // The focus and the current cell are set first, as F2 opens the editor of the current
        // cell. The editor then takes the focus, which is how it is found.
        t.setFocus();
        t.setCurrentCell(row, column);
        QTest::keyClick(&t, Qt::Key_F2);
        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field && field != &t) << "no editor opened in the cell";
        // Selects the old text, so that what is typed replaces it and is not added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    };
    // Row 1 is point 2 and column 0 is x; on the next line, row 2 is point 3 and column 1 is y.
    type(points, 1, 0, QStringLiteral("5"));
    type(points, 2, 1, QStringLiteral("-4.5"));
    EXPECT_EQ(control().figure().point(2).x, 5);
    EXPECT_EQ(control().figure().point(3).y, -4.5);
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Edit Point"));
    EXPECT_GT(compareImages(chartOnScreen(), before).differing, 10) << "the chart did not follow the table";

    // A segment between the two points chosen in the table.
    points.clearSelection();
    points.selectRow(1);
    // In the extended mode, selectRow() replaces the selection. Multi-selection lets the second
    // row join the first, and the table gets its usual mode back before the button is pressed.
    points.setSelectionMode(QAbstractItemView::MultiSelection);
    points.selectRow(2);
    points.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTest::mouseClick(addSegment, Qt::LeftButton);
    ASSERT_EQ(control().figure().lineCount(), 1);
    // The ends follow the rows chosen: rows 1 and 2 are points 2 and 3.
    EXPECT_EQ(control().figure().line(1).p1, 2);
    EXPECT_EQ(control().figure().line(1).p2, 3);
    EXPECT_EQ(segments.rowCount(), 1);
    // Column 1 of the segment table holds the second end.
    EXPECT_EQ(segments.item(0, 1)->text(), QStringLiteral("3"));
    expectColours(chartOnScreen(), "edited-figure", {{0x000000, 20}});

    // Undo and redo, the tables with them.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(control().figure().lineCount(), 0);
    EXPECT_EQ(segments.rowCount(), 0);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(segments.rowCount(), 1);

    // The tables follow the chart: a key that moves the figure, a Delete on the chart, an append.
    hover(QPoint(3, 3));
    QTest::keyClick(&chartWindow(), Qt::Key_A, Qt::ShiftModifier);
    settle();
    // Shift+A moves by +1, the opposite of A alone, so the x of 5 typed above reads 6.
    EXPECT_EQ(points.item(1, 0)->text(), QStringLiteral("6"));
    hover(pixelOf(1));
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 1"))) << hoverText().toStdString();
    QTest::keyClick(&chartWindow(), Qt::Key_Delete);
    // The chart removes the point at a later tick, and the table can follow only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return points.rowCount() == 2; }, 5000)) << points.rowCount();
    ASSERT_TRUE(window->appendFile(sample("pyramid.txt")));
    EXPECT_EQ(points.rowCount(), 2 + 5);
    // The pyramid adds 5 points and 8 segments to the 2 points and 1 segment left, which makes 7
    // and 9.
    EXPECT_EQ(segments.rowCount(), 1 + 8);

    // Rows deleted in the table take their segments with them; undo brings both back.
    const FigureSnapshot full = takeSnapshot(control());
    points.setFocus();
    points.clearSelection();
    // Row 0 is now the old point 2, as the deletion on the chart moved the numbers down. It ends
    // the one segment drawn by hand, so 9 - 1 = 8 remain.
    points.selectRow(0);
    QTest::keyClick(&points, Qt::Key_Delete);
    settle();
    EXPECT_EQ(points.rowCount(), 6);
    EXPECT_EQ(segments.rowCount(), 8) << "the segment of the deleted point goes with it";
    action("undo")->trigger();
    settle();
    EXPECT_EQ(takeSnapshot(control()), full);
    EXPECT_EQ(points.rowCount(), 7);

    // A value the figure cannot take is refused with a message, and the cell shows the figure again.
    QString text;
    // The figure has 7 points, so 99 names none. The box opens while type() presses Return, and
    // the answer has to be ready by then.
    answerMessageBox(QMessageBox::Ok, &text);
    type(segments, 0, 0, QStringLiteral("99"));
    EXPECT_TRUE(text.contains(QLatin1String("points 1 to 7"))) << text.toStdString();
    // The cell is set back from the figure and does not keep the refused text.
    EXPECT_EQ(segments.item(0, 0)->text(), QString::number(full.segments[0].p1));
}

TEST_F(ViewerInput, TurnByDistanceGenerousAimAndAFocusThatStaysPut)
{
    open("house.txt");
    // Turn by distance: half a degree a pixel, however many events the move comes in.
    ASSERT_EQ(chart().turnDegreesPerPixel(), 0.5);
    const QPoint start(100, 6);
    press(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control().Timer3DMouseMoved().enabled(); }, 10000))
        << "the hold gate never passed";
    // The three moves lie 2, 12 and 42 pixels from the press. The angle comes from the last
    // distance, 42 * 0.5 = 21 degrees; adding the distances up would give 56 pixels.
    hover(start - QPoint(2, 0)); // starts the preview
    hover(start - QPoint(12, 0));
    hover(start - QPoint(42, 0));
    release(start - QPoint(42, 0));
    settle();
    // Measured from the press, as the control measures its first step: 42 pixels in all.
    EXPECT_NEAR(chart().angle1(), -35 + 0.5 * 42, 1e-3);
    expectColours(chartOnScreen(), "turned-by-distance", {{kBoxGrey, 300}, {kHouseWalls, 100}});
    action("resetView")->trigger();

    // Generous aim: four pixels off point 9, which ends three segments, the point is found and a drag starts there.
    ASSERT_EQ(chart().pickTolerance(), 6);
    // An offset of 4 and 3 is 5 pixels away, within the tolerance of 6 and outside the control's
    // own small box.
    const QPoint near9 = pixelOf(9) + QPoint(4, 3);
    hover(near9);
    EXPECT_TRUE(hoverText().startsWith(QLatin1String("Point 9"))) << hoverText().toStdString();
    press(near9);
    // Pressed near the point and not on it, the chart starts a connection; on empty space the same
    // press would start a turn.
    EXPECT_TRUE(control().connecting());
    // The end of the drag is also 5 pixels off its point, so the tolerance has to hold for the
    // release as well as for the press.
    const QPoint to = pixelOf(10) + QPoint(-3, 4);
    for (int k = 1; k <= 8; ++k)
        hover(near9 + (to - near9) * k / 8);
    release(to);
    settle();
    // The 16th segment is the last that a figure has room for.
    ASSERT_EQ(control().figure().lineCount(), 16);
    EXPECT_EQ(control().figure().line(16).p1, 9);
    EXPECT_EQ(control().figure().line(16).p2, 10);
    action("pickTolerance")->trigger();
    // Leaves the point first, so that the next hover is judged afresh and cannot keep the old
    // report.
    hover(QPoint(3, 3));
    hover(near9);
    EXPECT_FALSE(hoverText().startsWith(QLatin1String("Point"))) << "the control's own box is two pixels";

    // Passing over the chart leaves the focus where it was; switched back, the chart takes it.
    QDoubleSpinBox* xmin = window->propertiesPanel().numberField(QStringLiteral("Xmin"));
    xmin->setFocus();
    // Without the focus in the field to begin with, the check after the hovers would say nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xmin->hasFocus(); }, 3000));
    hover(QPoint(20, 20));
    hover(QPoint(30, 25));
    EXPECT_TRUE(xmin->hasFocus()) << "the chart took the focus";
    action("focusFollowsPointer")->trigger();
    EXPECT_TRUE(chart().focusFollowsPointer());
    hover(QPoint(40, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chartWindow().hasFocus(); }, 3000));
}

TEST_F(ViewerInput, RangesTypedAndFittedAreUndoStepsAndAMinimumAboveItsMaximumIsRefused)
{
    open("pyramid.txt");
    activate();
    QDoubleSpinBox* xmax = window->propertiesPanel().numberField(QStringLiteral("Xmax"));
    QDoubleSpinBox* xmin = window->propertiesPanel().numberField(QStringLiteral("Xmin"));
    const auto typeInto = [&](QDoubleSpinBox* box, const QString& text) {
        // Clicks in the left third of the field, on its text and away from the buttons at its
        // right end. The keys after it go to whatever has the focus, as in real typing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 5000));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        settle();
    };
    const FigureSnapshot opened = takeSnapshot(control());
    typeInto(xmax, QStringLiteral("20"));
    EXPECT_EQ(chart().Xmax(), 20);
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Set X max"));
    EXPECT_TRUE(window->isWindowModified()) << "the file holds the ranges";
    // Kept so that one undo from the fitted ranges can be checked to land exactly here.
    const FigureSnapshot typed = takeSnapshot(control());

    action("fitToFigure")->trigger();
    EXPECT_EQ(chart().Xmax(), 6);
    EXPECT_EQ(action("undo")->text(), QStringLiteral("&Undo Fit to Figure"));
    // Makes no undo step: the undo right after it takes back the fit and not the reset.
    action("resetView")->trigger();
    EXPECT_EQ(chart().Xmax(), 6) << "Reset View is the view's, not the ranges'";
    action("undo")->trigger();
    EXPECT_EQ(takeSnapshot(control()), typed);
    EXPECT_EQ(xmax->value(), 20);
    action("undo")->trigger();
    EXPECT_EQ(takeSnapshot(control()), opened);
    EXPECT_FALSE(window->isWindowModified());
    // Two redos, for the typed maximum and the fit, lead back to the fitted ranges that the
    // refusal below starts from.
    action("redo")->trigger();
    action("redo")->trigger();
    EXPECT_EQ(chart().Xmax(), 6);

    // Above its maximum, a minimum is refused with a message; nothing changes and no step is made.
    const std::string lastStep = window->history().undoLabel();
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    typeInto(xmin, QStringLiteral("25"));
    EXPECT_EQ(text, QStringLiteral("X min cannot be above X max (6): 25 was not taken.")) << text.toStdString();
    // Both places must show the old minimum, the control's value and the field that was typed
    // into.
    EXPECT_EQ(chart().Xmin(), -6);
    EXPECT_EQ(xmin->value(), -6);
    EXPECT_EQ(window->history().undoLabel(), lastStep);
    expectColours(chartOnScreen(), "ranges-kept", {{kBoxGrey, 300}, {kAxisBlue, 100}});
}

TEST_F(ViewerInput, KeysOverTheChartGoWhereTheUserClickedLastAndAFocusedFieldShowsIt)
{
    open("house.txt");
    activate();
    QDoubleSpinBox* xmin = window->propertiesPanel().numberField(QStringLiteral("Xmin"));
    QDoubleSpinBox* xmax = window->propertiesPanel().numberField(QStringLiteral("Xmax"));
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), k, m); // where the window system sends it
        settle();
    };
    // The mean colour inside a field, as the screen shows it.
    const auto inside = [&](QWidget* field) {
        // The measure is blue minus red, averaged over the field. White and grey give 0 and a blue
        // tint gives more: a pixel of 200, 220, 255 adds 55.
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        // Leaves out 4 pixels at the left, top and bottom and 26 at the right, so the field's
        // frame and its right end do not enter the mean.
        const QRect r(field->mapTo(window.get(), QPoint(4, 4)), field->size() - QSize(30, 8));
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                sum += qBlue(shot.pixel(x, y)) - qRed(shot.pixel(x, y));
        return sum / (r.width() * r.height());
    };

    // Clicked last, the field has the keys even with the pointer over the chart, and shows it.
    QTest::mouseClick(xmin, Qt::LeftButton, {}, QPoint(xmin->width() / 3, xmin->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xmin->hasFocus(); }, 5000));
    hover(QPoint(100, 100));
    // The pointer is over the chart, yet the field was clicked last, so Up raises the minimum from
    // -10 to -9.
    key(Qt::Key_Up);
    EXPECT_EQ(chart().Xmin(), -9);
    EXPECT_GT(inside(xmin), inside(xmax) + 20) << "the focused field looks like the others\n"
                                               << keepForInspection(QStringLiteral("focused-field"),
                                                                    window->screen()->grabWindow(window->winId()).toImage())
                                                      .toStdString();

    // The chart clicked last has them, also after the focus went elsewhere with nobody's click.
    QTest::mouseClick(&chartWindow(), Qt::LeftButton, {}, QPoint(100, 100));
    settle();
    key(Qt::Key_Up);
    EXPECT_EQ(chart().angle2(), 70);
    EXPECT_EQ(chart().Xmin(), -9);
    // The two fields look alike again within a small tolerance, as neither has the focus now.
    EXPECT_LT(std::abs(inside(xmin) - inside(xmax)), 5) << "the field still looks focused";
    window->figureEditor().points().setFocus(); // as File > New gives the tables the focus
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->figureEditor().points().hasFocus(); }, 5000));
    // The table has the focus but nobody clicked it. With the pointer over the chart the key goes
    // there, turns the view from -35 to -30 and brings the focus along.
    key(Qt::Key_Left);
    EXPECT_EQ(chart().angle1(), -30);
    EXPECT_EQ(QApplication::focusWidget(), &chartWindow());
    // ...but not once the pointer has left the chart.
    window->figureEditor().points().setFocus();
    hover(QPoint(-5, -5));
    // Moves the real pointer as well, so that the viewer finds it outside the chart whichever way
    // it asks.
    QCursor::setPos(xmax->mapToGlobal(QPoint(5, 5)));
    key(Qt::Key_Left);
    // The same key as before leaves the angle alone, since the table keeps it now.
    EXPECT_EQ(chart().angle1(), -30);

    // A wheel turned over a field on the way elsewhere neither changes it nor takes the focus.
    QWheelEvent wheel(QPointF(5, 5), QPointF(xmax->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(xmax, &wheel);
    settle();
    EXPECT_EQ(chart().Xmax(), 10);
    EXPECT_FALSE(xmax->hasFocus());
}

TEST_F(ViewerInput, PanelDrivesTheControl)
{
    open("pyramid.txt");
    QDoubleSpinBox* xmax = window->propertiesPanel().numberField(QStringLiteral("Xmax"));
    ASSERT_TRUE(xmax);
    // Sets the value by code, with no focus and no typing, so this checks the path from the
    // field's signal to the control.
    xmax->setValue(20);
    settle();
    EXPECT_EQ(chart().Xmax(), 20);
    EXPECT_TRUE(window->isWindowModified()) << "the file holds the ranges";

    auto* border = window->propertiesPanel().findChild<QAbstractButton*>(QStringLiteral("BorderStyle"));
    ASSERT_TRUE(border);
    // A new instance has its border, so one click takes it away. The corner pixel, black in the
    // first picture test, must then have another colour.
    border->click();
    EXPECT_EQ(chart().BorderStyle(), 0);
    EXPECT_NE(chartOnScreen().pixel(0, 0) & 0xFFFFFFu, 0u) << "the border is still drawn";
}

// --- Files, prompts and what is remembered -----------------------------------

TEST_F(ViewerFiles, MalformedFileIsReportedWithItsLineAndField)
{
    open("house.txt");
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    ASSERT_TRUE(writeFile(bad, "-10,10,-10,10,-10,10\r\n2\r\n1,2,3,3,255\r\n0,abc,0,3,255\r\n"));
    const FigureSnapshot before = takeSnapshot(control());
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(window->openFile(bad));
    EXPECT_TRUE(text.contains(QLatin1String("bad.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("line 4, field 2"))) << text.toStdString();
    // The first point of the bad file was readable, so this also shows that a file is not taken in
    // part.
    EXPECT_EQ(takeSnapshot(control()), before) << "a failed open changed the figure";
    EXPECT_EQ(window->currentFile(), sample("house.txt"));

    QString missing;
    answerMessageBox(QMessageBox::Ok, &missing);
    // A file that does not exist takes the same way through a message box and a false result.
    EXPECT_FALSE(window->appendFile(dir.filePath(QStringLiteral("nowhere.txt"))));
    EXPECT_TRUE(missing.contains(QLatin1String("nowhere.txt"))) << missing.toStdString();
}

TEST_F(ViewerFiles, AFileCutOnLoadingIsModifiedAndCtrlSAsksBeforeSavingOverIt)
{
    QTemporaryDir dir;
    const QString big = writeFigure(dir, "big.txt", 20, 20);
    ASSERT_FALSE(big.isEmpty());
    const QByteArray original = fileContent(big);
    QString full;
    answerMessageBox(QMessageBox::Ok, &full);
    ASSERT_TRUE(window->openFile(big));
    settle();
    // Points 17 to 20 find no room. Segments 16 to 20 each have one of them as an end, so five
    // segments go with the four points.
    EXPECT_TRUE(full.contains(QLatin1String("4 points and 5 segments were left out"))) << full.toStdString();
    EXPECT_EQ(window->currentFile(), big);
    EXPECT_TRUE(window->isWindowModified()) << "a cut figure counts as saved";
    // [*] is the place Qt keeps in a window title for the modified mark.
    EXPECT_TRUE(window->windowTitle().startsWith(QLatin1String("big.txt[*]")));

    const auto ctrlS = [&] {
        // A dialog that was open before this took the activation, and the shortcut works in the
        // active window.
        activate();
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        settle();
    };
    // Cancel, and Save As given up in its dialog, leave the file as it was.
    QString asked;
    answerMessageBoxWith(QStringLiteral("Cancel"), &asked);
    ctrlS();
    EXPECT_TRUE(asked.contains(QLatin1String("big.txt holds 20 points and 20 segments; the figure took only 16 points "
                                             "and 15 segments")))
        << asked.toStdString();
    EXPECT_EQ(fileContent(big), original);
    QString dialogTitle;
    // The second answer is for the file dialog that the button opens; closing it gives the save up
    // halfway.
    answerMessageBoxWith(QStringLiteral("Save As…"), nullptr, [&](QWidget* modal) {
        dialogTitle = modal->windowTitle();
        modal->close();
    });
    ctrlS();
    EXPECT_EQ(dialogTitle, QStringLiteral("Save Figure"));
    EXPECT_EQ(fileContent(big), original);
    EXPECT_TRUE(window->isWindowModified());

    // Overwrite is the user's choice: the file then holds the figure, and the next save asks nothing.
    answerMessageBoxWith(QStringLiteral("Overwrite"), nullptr);
    ctrlS();
    // The figure's 16 points are written over the 20, so the bytes have to differ.
    EXPECT_NE(fileContent(big), original);
    EXPECT_FALSE(window->isWindowModified());
    ASSERT_TRUE(window->openFile(big));
    EXPECT_EQ(control().figure().pointCount(), 16);
    EXPECT_EQ(control().figure().lineCount(), 15);
    EXPECT_FALSE(window->isWindowModified()) << "the file now holds what the figure holds";
    // No dialog is expected here. The answer is there as a guard: if the box does come, it is
    // noted and closed, and the test fails instead of hanging.
    bool askedAgain = false;
    answerNextModal([&](QWidget* modal) {
        askedAgain = true;
        modal->close();
    }, 2000);
    ctrlS();
    EXPECT_FALSE(askedAgain);
}

TEST_F(ViewerFiles, SeveralFilesMakeAMergedFigureWithNoFileOfItsOwn)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    // A copy in the temporary folder, so that a save gone wrong would hit neither the sample nor
    // the tests that read it.
    ASSERT_TRUE(QFile::copy(sample("pyramid.txt"), first));
    const QByteArray original = fileContent(first);
    answerMessageBox(QMessageBox::Ok, nullptr); // the segments the figure has no room for
    ASSERT_TRUE(window->openFiles({first, sample("octahedron.txt")}));
    settle();
    // The figure holds both files, 5 points of the pyramid and 6 of the octahedron. No single file
    // matches it, which is why it has no current file below.
    EXPECT_EQ(control().figure().pointCount(), 5 + 6);
    EXPECT_EQ(window->currentFile(), QString());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(window->windowTitle().startsWith(QLatin1String("Untitled"))) << window->windowTitle().toStdString();
    EXPECT_TRUE(statusBar()->currentMessage().contains(QLatin1String("with octahedron.txt appended")))
        << statusBar()->currentMessage().toStdString();

    // Ctrl+S asks for a name; the first file is not touched.
    QString title;
    answerNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    activate();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("Save Figure"));
    EXPECT_EQ(fileContent(first), original);

    // One file alone is opened as itself.
    ASSERT_TRUE(window->openFiles({first}));
    // The merged figure was modified, yet opening one file gives a clean state with that file's
    // name.
    EXPECT_EQ(window->currentFile(), first);
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(ViewerFiles, SaveAppendUndoAndReopen)
{
    open("pyramid.txt");
    const FigureSnapshot pyramid = takeSnapshot(control());
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("mine.txt"));
    ASSERT_TRUE(window->saveFile(saved));
    EXPECT_EQ(window->currentFile(), saved);
    // The newest file comes first in the list, with its absolute path.
    EXPECT_EQ(window->recentFiles().value(0), QFileInfo(saved).absoluteFilePath());

    QString left;
    answerMessageBox(QMessageBox::Ok, &left);
    ASSERT_TRUE(window->appendFile(sample("octahedron.txt")));
    // 8 and 12 segments make 20, and the figure has room for 16.
    EXPECT_TRUE(left.contains(QLatin1String("4 segments were left out"))) << left.toStdString();
    EXPECT_EQ(control().figure().pointCount(), 11);
    EXPECT_EQ(control().figure().lineCount(), 16) << "8 + 12 segments, of which the table holds 16";
    EXPECT_EQ(chart().Xmin(), -10) << "append keeps the ranges";
    EXPECT_TRUE(window->isWindowModified());
    window->undo();
    EXPECT_EQ(takeSnapshot(control()), pyramid);
    // The undo returns to the state that was saved, so the figure no longer counts as modified.
    EXPECT_FALSE(window->isWindowModified());

    ASSERT_TRUE(window->openFile(sample("octahedron.txt")));
    // The octahedron's file has ranges that start at 0. Appending it above kept -10, so opening
    // and appending differ in this.
    EXPECT_EQ(chart().Xmin(), 0) << "open takes the file's ranges";
    window->undo();
    EXPECT_EQ(takeSnapshot(control()), pyramid) << "undoing an open gives the ranges back too";
    ASSERT_TRUE(window->openFile(saved));
    // Closes the circle: what was saved as mine.txt reads back as the same figure, ranges
    // included.
    EXPECT_EQ(takeSnapshot(control()), pyramid);
}

TEST_F(ViewerFiles, QuitAsksFirstWhenTheFigureHasUnsavedChanges)
{
    open("pyramid.txt");
    // Removes the segments, which is a change to the figure and makes the window ask on closing.
    action("clearSegments")->trigger();
    ASSERT_EQ(control().figure().lineCount(), 0);
    ASSERT_TRUE(window->isWindowModified());

    QString text;
    answerMessageBox(QMessageBox::Cancel, &text);
    window->close();
    EXPECT_TRUE(text.contains(QLatin1String("not saved"))) << text.toStdString();
    EXPECT_TRUE(window->isVisible()) << "Cancel closed the window";

    answerMessageBox(QMessageBox::Discard, nullptr);
    // The same close with another answer: Discard lets the window go and loses the change.
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ViewerFiles, AtTheStartTheChartsFrameComesFirstAndWhatWaitedFollowsIt)
{
    // Opens the settings anew on each call, so it gives what has been written and not what a
    // window holds in memory.
    const auto written = [] { return QSettings().value(QStringLiteral("recentFiles")).toStringList(); };
    const QString cube = QFileInfo(sample("cube.txt")).absoluteFilePath();
    {
        // A window that goes before its chart is ever painted keeps the list all the same.
        MainWindow gone;
        // Has to come before the file is opened; from here on the window puts off writing the
        // recent files.
        gone.firstFrameFirst();
        ASSERT_TRUE(gone.openFile(sample("cube.txt")));
        EXPECT_EQ(gone.recentFiles().value(0), cube) << "the list is up to date at once";
        EXPECT_FALSE(written().contains(cube)) << "written before the chart's first frame";
    }
    // The window above was destroyed at the end of its block without having been shown, and that
    // is when the list must have been written.
    EXPECT_EQ(written().value(0), cube);
    QSettings().remove(QStringLiteral("recentFiles"));

    MainWindow starting;
    // Starting at -1 tells a signal that did not come from one that came before a paint, which
    // would leave 0.
    int chartPaints = 0, paintsWhenShown = -1;
    // Counts a paint just before the chart handles it, so the number is at least 1 by the time the
    // first frame can be reported.
    EventWatch watch(&starting.chart().chartWindow(), QEvent::Paint, [&] { ++chartPaints; });
    QObject::connect(&starting, &MainWindow::firstFrameShown, [&] { paintsWhenShown = chartPaints; });
    starting.firstFrameFirst();
    starting.show();
    const QString house = QFileInfo(sample("house.txt")).absoluteFilePath();
    ASSERT_TRUE(starting.openFile(sample("house.txt")));
    EXPECT_EQ(starting.recentFiles().value(0), house);
    auto* recent = starting.findChild<QMenu*>(QStringLiteral("recentMenu"));
    ASSERT_TRUE(recent);
    EXPECT_TRUE(recent->actions().value(0)->text().contains(QDir::toNativeSeparators(house)));
    EXPECT_TRUE(written().isEmpty());
    // With updates disabled the panel does not paint, which leaves the first paint to the chart.
    EXPECT_FALSE(starting.propertiesPanel().updatesEnabled()) << "the panel paints before the chart";

    // Painting needs the event loop; qWaitFor runs it until the window says that the first frame
    // is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starting.waitingForFirstFrame(); }, 10000));
    EXPECT_GE(paintsWhenShown, 1) << "what waited went ahead of the chart's first frame";
    EXPECT_TRUE(starting.propertiesPanel().updatesEnabled());
    EXPECT_TRUE(starting.figureEditor().updatesEnabled());
    EXPECT_EQ(written().value(0), house);
}

TEST_F(ViewerFiles, PreferencesAreRememberedBetweenRunsAndTheLastFiguresViewIsNot)
{
    action("show3DaxesNames")->trigger();
    action("SelectPointByMouse")->trigger();
    action("isPerspective")->trigger();
    // This key and the two fields below change the view and the ranges, while the three switches
    // above are preferences. The two kinds are told apart after the restart.
    QTest::keyClick(&chartWindow(), Qt::Key_Left);
    window->propertiesPanel().numberField(QStringLiteral("Xmax"))->setValue(30);
    window->propertiesPanel().numberField(QStringLiteral("distanceO"))->setValue(90);
    // Makes sure that the values did leave their defaults; otherwise finding the defaults later
    // would prove nothing.
    ASSERT_EQ(chart().angle1(), -30);
    ASSERT_EQ(chart().Xmax(), 30);
    // The new range is a change to the figure, and close() would otherwise stop to ask about it.
    window->history().markSaved();
    window->close();
    window.reset();
    // Read after the window is closed and destroyed, when it has written what it keeps.
    const QByteArray kept = fileContent(MainWindow::propertiesFile());
    for (const char* view : {"angle1", "Xmax", "distanceO"})
        EXPECT_FALSE(kept.contains(view)) << view << " was kept:\n" << kept.toStdString();

    MainWindow again;
    EXPECT_EQ(again.chart().show3DaxesNames(), kTrue);
    // Point hovering is on in a new window, so the one trigger above turned it off.
    EXPECT_EQ(again.chart().SelectPointByMouse(), kFalse);
    EXPECT_EQ(again.chart().isPerspective(), kTrue);
    EXPECT_TRUE(again.findChild<QAction*>(QStringLiteral("show3DaxesNames"))->isChecked());
    EXPECT_EQ(again.chart().angle1(), -35) << "the view starts as the control's own";
    EXPECT_EQ(again.chart().Xmax(), 10);
    EXPECT_EQ(again.chart().distanceO(), 120);
    EXPECT_EQ(again.propertiesPanel().numberField(QStringLiteral("angle1"))->value(), -35);

    // A file of an older run that kept the view: its preferences are taken, its view is not.
    again.close();
    // Each line is a name, a type and a value, and -1 stands for true. The file mixes two view
    // settings with a preference, to see which of them are taken.
    ASSERT_TRUE(writeSavedProperties("angle1=double:20\nXmin=double:-3\nshow3DaxesNames=bool:-1\n"));
    MainWindow older;
    EXPECT_EQ(older.chart().show3DaxesNames(), kTrue);
    EXPECT_EQ(older.chart().angle1(), -35);
    EXPECT_EQ(older.chart().Xmin(), -10);
}

TEST_F(ViewerFiles, UnreadableSavedPropertiesGiveTheDefaults)
{
    // Three of the four files also hold a readable line that turns the axis names on. Since the
    // test expects them off, a file with one bad part has to be refused as a whole.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a number that is none", "angle1=double:abc\n"},
        {"NUL bytes and binary", QByteArray("show3DaxesNames=bool:-1\n") + '\0' + "\x01\xff\xfe=:\n"},
        {"an escape cut short", "show3DaxesNames=bool:-1\nPictureFileName=string:a\\x4\n"},
        {"a file past the largest bag", "show3DaxesNames=bool:-1\n" + QByteArray(2 << 20, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeSavedProperties(c.text));
        // The saved file is read when a window starts, so each case needs a window of its own.
        MainWindow again;
        EXPECT_EQ(again.chart().angle1(), -35);
        EXPECT_EQ(again.chart().show3DaxesNames(), kFalse);
        EXPECT_TRUE(again.statusBar()->currentMessage().contains(QLatin1String("Saved settings not used")))
            << again.statusBar()->currentMessage().toStdString();
    }
    // A folder where the file should be is no settings, and no crash.
    QFile::remove(MainWindow::propertiesFile());
    ASSERT_TRUE(QDir().mkpath(MainWindow::propertiesFile()));
    {
        MainWindow again;
        EXPECT_EQ(again.chart().angle1(), -35);
    }
    // TearDown removes a file at this path but cannot remove a folder, which would stay in the way
    // of the next test.
    ASSERT_TRUE(QDir(MainWindow::propertiesFile()).removeRecursively());
}

TEST_F(ViewerFiles, ACommaDecimalLocaleChangesNoByteOfWhatIsSaved)
{
    const trelvo::test::CommaLocale& german = trelvo::test::CommaLocale::get();
    if (!german.available())
        GTEST_SKIP() << german.why();
    open("house.txt");
    // A value with a fraction in each coordinate, so that a decimal comma would show in the saved
    // text.
    ASSERT_TRUE(chart().AddPoint3D(0.5, -1.25, 2.75, 3, 255));
    chart().setAngle1(-12.5);
    QTemporaryDir dir;
    auto saveAll = [&](const QString& tag) {
        QList<QByteArray> files;
        for (const char* suffix : {".txt", ".svg", ".png"}) {
            const QString name = dir.filePath(tag + QLatin1String(suffix));
            EXPECT_TRUE(QLatin1String(suffix) == QLatin1String(".txt") ? window->saveFile(name)
                                                                        : window->saveImage(name))
                << suffix;
            QFile f(name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << suffix;
            // The SVG carries the file's name as its title, and the names differ between the two
            // rounds. The title is cut out, so the rest can be compared byte for byte.
            files << f.readAll().replace("<title>" + tag.toUtf8() + "</title>", "");
        }
        return files;
    };
    // The first round runs before the locale changes and is the reference for the second.
    const QList<QByteArray> plain = saveAll(QStringLiteral("plain"));

    // The whole process in German: the C library, C++ streams and Qt.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const QLocale oldQt;
    ASSERT_TRUE(std::setlocale(LC_ALL, trelvo::test::CommaLocale::kName));
    const std::locale oldCpp = std::locale::global(std::locale(trelvo::test::CommaLocale::kName));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QByteArray> comma = saveAll(QStringLiteral("comma"));
    // All three are put back before the next ASSERT, which could leave the function and let later
    // tests run in German. oldC is a copy of the name, as setlocale() may reuse the buffer it
    // returned.
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldCpp);
    QLocale::setDefault(oldQt);

    ASSERT_EQ(comma.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_FALSE(plain[i].isEmpty()) << i;
        EXPECT_TRUE(comma[i] == plain[i]) << "file " << i << " differs under " << trelvo::test::CommaLocale::kName;
    }
    // Equal files could both be wrong, so the text is also checked for decimal points, comma
    // separators and the CRLF line end.
    EXPECT_TRUE(plain[0].contains("0.5,-1.25,2.75,3,255\r\n")) << plain[0].toStdString();
}

TEST_F(ViewerFiles, SettingsTooLongToLoadAgainLeaveTheSavedOnes)
{
    // The earlier settings whose survival is checked at the end.
    ASSERT_TRUE(writeSavedProperties("isPerspective=bool:-1\nshow3DaxesNames=bool:-1\n"));
    {
        MainWindow again;
        ASSERT_EQ(again.chart().isPerspective(), kTrue);
        try {
            // A name of 2 * 1024 * 1024 letters makes the settings larger than what can be loaded
            // again. Setting it throws, as there is no such picture, but the property keeps the
            // name, so the close below tries to save it.
            again.chart().setPictureFileName(QString(2 << 20, QLatin1Char('a')));
        } catch (const Error&) {
            // No such picture; the name stays all the same.
        }
        // Closing is what saves. Had it written the long name, the next window would refuse the
        // file and lose both preferences.
        again.close();
    }
    MainWindow later;
    EXPECT_EQ(later.chart().isPerspective(), kTrue);
    EXPECT_EQ(later.chart().show3DaxesNames(), kTrue);
}

TEST_F(ViewerFiles, OpeningAFifoIsRefusedAtOnce)
{
    open("house.txt");
    const FigureSnapshot before = takeSnapshot(control());
    // Opening a FIFO to read waits until somebody opens it to write, and here nobody does. The
    // viewer thus has to look at the kind of file before it opens it.
    trelvo::testing::FifoWithNoWriter fifo;
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(window->openFile(QString::fromStdString(fifo.path())));
    EXPECT_TRUE(text.contains(QLatin1String("it is a pipe, not a file"))) << text.toStdString();
    EXPECT_EQ(takeSnapshot(control()), before);
    // The watchdog tells a refusal at once from one that came only after something had ended the
    // wait.
    EXPECT_FALSE(fifo.watchdogFired()) << "the viewer waited for a writer";
}

TEST_F(ViewerFiles, ASavedBackgroundPictureThatIsNoFileIsRefusedAtOnce)
{
    // A device that never ends and a FIFO that nobody writes to would abort or hold every start.
    trelvo::testing::FifoWithNoWriter fifo;
    // The two differ in how they would hurt: /dev/zero yields bytes without end, and the FIFO
    // yields none and blocks.
    for (const QString& special : {QStringLiteral("/dev/zero"), QString::fromStdString(fifo.path())}) {
        ASSERT_TRUE(writeSavedProperties("PictureFileName=string:" + special.toUtf8() + "\nshow3DaxesNames=bool:-1\n"));
        MainWindow again;
        // The name stays as the property's value although no picture is loaded from it.
        EXPECT_EQ(again.chart().PictureFileName(), special);
        EXPECT_EQ(again.chart().show3DaxesNames(), kTrue) << "the other settings are still taken";
        EXPECT_EQ(again.chart().control().PictWChart().picture(), nullptr);
        EXPECT_TRUE(again.statusBar()->currentMessage().contains(QLatin1String("not a file")))
            << again.statusBar()->currentMessage().toStdString();
    }
    EXPECT_FALSE(fifo.watchdogFired()) << "the viewer waited for a writer";
}

TEST_F(ViewerFiles, HelpListsTheKeysAndGestures)
{
    // The Help opens as a window of its own and is not modal, so trigger() returns and no answer
    // is set up.
    action("help")->trigger();
    auto* help = window->findChild<QWidget*>(QStringLiteral("helpWindow"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(help, 10000));
    const QString text = help->findChild<QTextBrowser*>()->toPlainText();
    for (const char* s : {"Delete", "Page Up", "300 ms", "Shift", "Undo"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    // What the viewer does as it starts, not only what the control does alone.
    for (const char* s : {"half a degree a pixel", "from the first motion", "not-xor", "about the point under the pointer",
                          "last thing clicked", "Shift+Tab", "asks first"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    // Each switch of Chart Behaviour is named in the Help and, by its property, in the README.
    const QString readme = QString::fromUtf8(fileContent(QStringLiteral(TRELVO_SOURCE_DIR "/README.md")));
    auto* behaviour = window->findChild<QMenu*>(QStringLiteral("chartBehaviour"));
    ASSERT_TRUE(behaviour);
    for (QAction* a : behaviour->actions()) {
        // Takes the menu item's plain name: the '&' of the key is dropped, and so is whatever
        // follows the first opening bracket, such as an explanation.
        const QString name = a->text().remove(QLatin1Char('&')).section(QStringLiteral(" ("), 0, 0);
        // The README names a switch by its object name in backquotes, so a new switch in this menu
        // needs an entry there.
        EXPECT_TRUE(readme.contains(QLatin1Char('`') + a->objectName() + QLatin1Char('`'))) << a->objectName().toStdString();
        // These three are not looked for in the Help by their menu names; the README check above
        // still covers them.
        if (a->objectName() != QLatin1String("modifiedKeysToHost") && a->objectName() != QLatin1String("wheelZoom")
            && a->objectName() != QLatin1String("ctrlDragPans")) {
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        }
    }
}

TEST_F(ViewerFiles, ImagesSavedOnAFullDiskKeepTheEarlierFileAndSaySo)
{
    FullDisk disk;
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    open("house.txt");
    // Recognisable content that is no image, so that any write into the file shows.
    const QByteArray earlier("the earlier image");
    const QStringList names{QStringLiteral("chart.png"), QStringLiteral("chart.jpg"), QStringLiteral("chart.bmp"),
                            QStringLiteral("shot.png")};
    for (const QString& name : names)
        ASSERT_TRUE(writeFile(disk.filePath(name), earlier)) << name.toStdString();
    // Filled after the earlier files exist. A save that first emptied its target would lose the
    // content here and then have no room to write the new one.
    disk.fill();

    // The first three names go through the viewer's own saveImage. The fourth is for the program
    // run with --screenshot further down.
    for (const QString& name : names.mid(0, 3)) {
        QString text;
        answerMessageBox(QMessageBox::Ok, &text);
        EXPECT_FALSE(window->saveImage(disk.filePath(name))) << name.toStdString() << " reported as saved";
        // "No space left" is the system's own text for a full disk, so the message has to pass the
        // real cause on.
        EXPECT_TRUE(text.contains(name) && text.contains(QLatin1String("No space left"))) << text.toStdString();
        EXPECT_TRUE(fileContent(disk.filePath(name)) == earlier) << name.toStdString() << " lost its earlier content";
    }

    const ProgramRun run = runTrelvo({QStringLiteral("--screenshot"), disk.filePath(QStringLiteral("shot.png")),
                                      sample("house.txt")});
    // The program has no box to show, so the failure has to appear in its exit status and on its
    // error output.
    EXPECT_EQ(run.exitCode, 1) << run.describe().toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("shot.png"))) << run.describe().toStdString();
    EXPECT_TRUE(fileContent(disk.filePath(QStringLiteral("shot.png"))) == earlier) << "shot.png lost its earlier content";
}

TEST_F(ViewerFiles, PrintsToAPdfFileAndToTheChosenPrinter)
{
    open("house.txt");
    QTemporaryDir dir;
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    ASSERT_TRUE(window->printOn(pdf));
    QFile printed(pdf.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // A PDF file begins with these five characters.
    EXPECT_TRUE(printed.read(5) == "%PDF-");

    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty())
        GTEST_SKIP() << "no printer on this machine for the printer path";
    // The test printer of scripts/cups-test-env.sh writes each job as a PDF here.
    const QString spool = qEnvironmentVariable("TRELVO_PRINT_TEST_DIR");
    // Counts the jobs that have arrived as files. The number from before is subtracted by
    // comparison, as other runs may have left some in the folder.
    const auto jobs = [&] { return QDir(spool).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(); };
    const qsizetype jobsBefore = spool.isEmpty() ? 0 : jobs();
    QPrinter real;
    real.setPrinterName(printers.front());
    EXPECT_TRUE(window->printOn(real)) << printers.front().toStdString();
    if (!spool.isEmpty()) {
        // The print system works in its own process and takes its time, so the page is waited for,
        // up to a minute.
        EXPECT_TRUE(QTest::qWaitFor([&] { return jobs() > jobsBefore; }, 60000));
        EXPECT_GT(jobs(), jobsBefore) << "no printed page arrived in " << spool.toStdString();
    }
}

TEST_F(ViewerFiles, LoadsAndDragsThatHitTheLimitSayWhatWasLeftOut)
{
    open("pyramid.txt");
    action("SelectLineByMouse")->trigger();
    QString text;
    bool asked = false;
    answerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            // Ticking the box before it closes is what the second append below depends on.
            if (box->checkBox())
                box->checkBox()->setChecked(true);
        }
        modal->close();
    });
    ASSERT_TRUE(window->appendFile(sample("octahedron.txt")));
    // Each file is judged against the room left: 8 + 12 = 20 segments against 16, while 5 + 6 = 11
    // points fit.
    EXPECT_EQ(text, QStringLiteral("octahedron.txt: 4 segments were left out: "
                                   "a figure holds at most 16 points and 16 segments."));
    EXPECT_TRUE(statusBar()->currentMessage().contains(QLatin1String("4 segments were left out")))
        << statusBar()->currentMessage().toStdString();
    expectColours(chartOnScreen(), "full-figure", {{kBoxGrey, 300}, {kRed, 100}});

    // Not again once the box's "don't show this again" was ticked; the status bar still says it.
    answerNextModal([&](QWidget* modal) {
        // Would be set if the box came again in spite of the tick; the dialog is closed in that
        // case, so the test does not hang.
        asked = true;
        modal->close();
    }, 2000);
    ASSERT_TRUE(window->appendFile(sample("octahedron.txt")));
    EXPECT_FALSE(asked);
    // The figure has 11 points and is full of segments. Of 6 more points 5 fit and 1 is left out,
    // and none of the 12 segments finds room.
    EXPECT_TRUE(statusBar()->currentMessage().contains(QLatin1String("1 point and 12 segments were left out")))
        << statusBar()->currentMessage().toStdString();

    // A connect drag onto another point adds nothing to a full figure, and says so.
    const QPoint from = pixelOf(1), to = pixelOf(3);
    hover(from);
    ASSERT_TRUE(hoverText().startsWith(QLatin1String("Point 1"))) << hoverText().toStdString();
    drag(from, to);
    // The drag ends on a point, which would normally add a segment; the count has to stay at the
    // limit.
    EXPECT_EQ(control().figure().lineCount(), 16);
    EXPECT_TRUE(statusBar()->currentMessage().contains(QLatin1String("The segment was left out")))
        << statusBar()->currentMessage().toStdString();
}

TEST_F(ViewerFiles, PrintFitsTheChartToThePageAndThePageSetUpIsRemembered)
{
    open("house.txt");
    QTemporaryDir dir;
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(window->printOn(pdf));
    // The page is turned into pixels by a separate program, so the check does not rest on the code
    // that wrote the PDF.
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                                pdf.outputFileName(), dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0) << "pdftoppm (poppler-utils) failed";
    // pdftoppm adds the page number to the name it is given, hence page-1.png.
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "a chart wider than tall prints in landscape";
    // The chart fills the printable area (A4 less its margins) in one direction, not a corner of the page.
    QRect inked;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                inked |= QRect(x, y, 1, 1);
    // The printable area comes in points, 72 to an inch, and the picture has 40 pixels to an inch.
    // A length of 720 points is thus 400 pixels.
    const QSizeF printable = pdf.pageRect(QPrinter::Point).size() * (40.0 / 72);
    // The larger of the two ratios counts, since a chart that keeps its proportions can fill the
    // page in one direction alone.
    const double fill = std::max(inked.width() / printable.width(), inked.height() / printable.height());
    EXPECT_GT(fill, 0.97) << "the chart fills " << fill << " of the printable area\n"
                          << keepForInspection(QStringLiteral("printed-page"), page).toStdString();
    // More than the printable area would mean ink in the margins; the two percent are for rounding
    // at this low resolution.
    EXPECT_LT(fill, 1.02);

    // The preview shows the one page; the paper chosen there is used again next time.
    int pages = 0;
    answerNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (preview) {
            // The preview lays its pages out after it has opened, so the count is waited for
            // inside the answer, with the dialog still up.
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            (void)QTest::qWaitFor([&] { return widget && widget->pageCount() > 0; }, 10000);
            pages = widget ? widget->pageCount() : 0;
            preview->printer()->setPageSize(QPageSize(QPageSize::A5));
            // Four different margins, so that two sides exchanged on saving or loading would be
            // noticed.
            preview->printer()->setPageMargins(QMarginsF(7, 11, 13, 17.5), QPageLayout::Millimeter);
        }
        modal->close();
    });
    action("printPreview")->trigger();
    EXPECT_EQ(pages, 1);
    window->close();
    // The settings file is read only after the window is gone, so that what it writes on closing
    // is in it.
    window.reset();
    // Kept as plain numbers, which the settings file reads back without a word.
    const QString settingsFile = QSettings().fileName();
    const QByteArray kept = fileContent(settingsFile);
    EXPECT_TRUE(kept.contains("marginsMm=7, 11, 13, 17.5")) << kept.toStdString();
    EXPECT_FALSE(kept.contains("@Variant")) << kept.toStdString();
    MainWindow again;
    QPrinter next;
    // A new window applies the remembered page set-up to a printer that knows nothing of it; paper
    // and margins can only come from the settings.
    again.preparePrinter(next, again.chartImage());
    EXPECT_EQ(next.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(next.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(7, 11, 13, 17.5));
}

TEST_F(ViewerFiles, WindowGeometryAndDockPlaceAreRemembered)
{
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("propertiesDock"));
    ASSERT_TRUE(dock);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    window->resize(900, 650);
    settle();
    // Read back after the resize, as the window's layout may not allow exactly the size asked for.
    const QSize size = window->size();
    window->close();
    window.reset();
    MainWindow again;
    // The size is compared once the new window is on the screen, where the restored geometry has
    // taken effect.
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, 10000));
    EXPECT_EQ(again.size(), size);
    EXPECT_EQ(again.dockWidgetArea(again.findChild<QDockWidget*>(QStringLiteral("propertiesDock"))),
              Qt::LeftDockWidgetArea);
}

TEST_F(ViewerFiles, ARecentFileThatNoLongerOpensLeavesTheList)
{
    open("pyramid.txt");
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    ASSERT_TRUE(window->saveFile(gone));
    ASSERT_TRUE(window->openFile(sample("house.txt")));
    // The house was opened last and stands at 0, which puts the saved file at 1. The menu lists
    // the files in the same order.
    ASSERT_EQ(window->recentFiles().value(1), QFileInfo(gone).absoluteFilePath());
    ASSERT_TRUE(QFile::remove(gone));
    auto* recent = window->findChild<QMenu*>(QStringLiteral("recentMenu"));
    ASSERT_TRUE(recent);
    QAction* item = recent->actions().value(1);
    ASSERT_TRUE(item && item->text().contains(QLatin1String("gone.txt")));
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    // The file is gone, so the item brings the message box and then loses its place in the list.
    item->trigger();
    EXPECT_TRUE(text.contains(QLatin1String("gone.txt"))) << text.toStdString();
    EXPECT_FALSE(window->recentFiles().contains(QFileInfo(gone).absoluteFilePath()));
    expectColours(chartOnScreen(), "still-the-house", {{kHouseWalls, 100}, {kHouseEaves, 50}});
    EXPECT_EQ(window->recentFiles().value(0), QFileInfo(sample("house.txt")).absoluteFilePath());
    // The failed open leaves chart and current file as they were, so a save would still go to the
    // house.
    EXPECT_EQ(window->currentFile(), sample("house.txt"));
}

TEST_F(ViewerFiles, DroppingFigureFilesMergesThemAsTheCommandLineDoes)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sample("pyramid.txt")), QUrl::fromLocalFile(sample("octahedron.txt"))});
    const QPoint at = chartWindow().mapTo(window.get(), QPoint(20, 20));
    // The drop is played by events made by hand. The enter event comes first, as a real drag would
    // not offer a drop to a window that refused it.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    answerMessageBox(QMessageBox::Ok, nullptr); // the four segments the figure has no room for
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(window->currentFile(), QString()) << "the merge is saved under a name of its own";
    EXPECT_TRUE(window->isWindowModified());
    // The same result as openFiles with these two gives in the test of merged files.
    EXPECT_EQ(control().figure().pointCount(), 5 + 6);
    // The pyramid's blue base and the octahedron's segments on the screen.
    expectColours(chartOnScreen(), "dropped", {{kBoxGrey, 300}, {kAxisBlue, 150}});

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so that an accepted event afterwards could only be the window's doing.
    refused.setAccepted(false);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// --- The program itself ------------------------------------------------------

TEST(ViewerProgram, StartsOnTheBundledSampleAndShowsIt)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("viewer.png"));
    const ProgramRun run = runTrelvo({QStringLiteral("--screenshot=") + shot}); // as --screenshot FILE
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QImage img(shot);
    ASSERT_FALSE(img.isNull()) << run.describe().toStdString();
    EXPECT_GE(img.width(), 640);
    EXPECT_GE(img.height(), 480);
    // The viewer starts with smooth lines: a line's pixels are its colour or that colour faded towards white.
    auto tinted = [&](std::uint32_t rgb) {
        // Splits 0xRRGGBB into its channels. A pixel matches when the three channels have moved
        // towards 255 by the same fraction t.
        const int c[3] = {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int q[3] = {qRed(p), qGreen(p), qBlue(p)};
                // How far towards white, from the channel that moves most.
                int k = 0;
                // The channel farthest from 255 gives the most exact fraction. For the eaves, 128,
                // 64, 32, that is blue. A pixel of 179, 140, 121 has t = (121 - 32) / 223, about
                // 0.4, and red and green then come out at 179 and 140, a match.
                for (int i = 1; i < 3; ++i)
                    if (255 - c[i] > 255 - c[k])
                        k = i;
                // White has no distance left to fade, and the division below would be by zero.
                if (c[k] == 255)
                    continue;
                const double t = double(q[k] - c[k]) / (255 - c[k]);
                // A fraction above 0.6 is too near white to say which colour it came from. The
                // little room below 0 is for rounding.
                bool match = t >= -0.02 && t <= 0.6;
                for (int i = 0; i < 3 && match; ++i)
                    match = std::abs(q[i] - (c[i] + t * (255 - c[i]))) <= 10;
                n += match;
            }
        return n;
    };
    for (const std::uint32_t rgb : {kBoxGrey, kPlanePurple, kHouseWalls, kHouseEaves})
        EXPECT_GT(tinted(rgb), 30) << std::hex << rgb << "\n"
                                   << keepForInspection(QStringLiteral("program"), img).toStdString();
}

TEST(ViewerProgram, ADisplayThatIsUnsetOrCannotBeReachedIsSaidSoWithTheUsualStatus)
{
    // A display number with no server behind it.
    int free = 4242;
    // An X server keeps a socket of this name for its display number, so the first number without
    // one has no local server listening there.
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free)))
        ++free;
    const QString unreachable = QStringLiteral(":%1").arg(free);
    struct Case {
        QString display;
        QString says;
    };
    for (const Case& c : {Case{QString(), QStringLiteral("DISPLAY is not set")},
                          Case{unreachable, QStringLiteral("cannot open the viewer on the display '%1'").arg(unreachable)}}) {
        // The child gets these variables in place of the test's own. Main sets the platform to xcb
        // for this process, and a Wayland session could offer another way to a screen; both are
        // blanked, so DISPLAY alone decides.
        const ProgramRun run = runTrelvo({sample("house.txt")}, 60000,
                                         {QStringLiteral("DISPLAY=") + c.display, QStringLiteral("QT_QPA_PLATFORM="),
                                          QStringLiteral("WAYLAND_DISPLAY=")});
        EXPECT_EQ(run.exitCode, 1) << run.describe().toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.describe().toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("xvfb-run -a trelvo"))) << run.describe().toStdString();
        // Qt's own message for a platform plugin that fails advises reinstalling the application.
        // Its absence shows that the program stopped before Qt gave up.
        EXPECT_FALSE(run.err.contains(QLatin1String("Reinstalling"))) << run.describe().toStdString();
    }
}

TEST(ViewerProgram, FailsClearlyOnAFileItCannotOpenAndOnAnUnknownOption)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("viewer.png"));
    const ProgramRun missing = runTrelvo({QStringLiteral("--screenshot"), shot, dir.filePath(QStringLiteral("gone.txt"))});
    // Exit status 1 stands for a file that could not be opened and 2, below, for a wrong command
    // line, so a script can tell them apart.
    EXPECT_EQ(missing.exitCode, 1) << missing.describe().toStdString();
    EXPECT_TRUE(missing.err.contains(QLatin1String("gone.txt"))) << missing.describe().toStdString();
    // No picture is left behind that could be taken for a good one.
    EXPECT_FALSE(QFileInfo::exists(shot));

    const ProgramRun unknown = runTrelvo({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2) << unknown.describe().toStdString();
    EXPECT_TRUE(unknown.err.contains(QLatin1String("unknown option '--frobnicate'"))) << unknown.describe().toStdString();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display, so it is done before the check below and works on a
    // machine without one.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "These tests need an X display: run them through tests/e2e/with-xvfb.py (ctest does).\n");
        return 1;
    }
    // Set before QApplication is made, whose constructor picks the platform. These tests read the
    // real screen, so a platform from the environment is overruled.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Never the user's own settings.
    QTemporaryDir config;
    // Also set before the first QSettings is made. The folder lives until main() returns, so the
    // tests share it, and SetUp clears what an earlier one left there.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // A QSettings made without arguments, as the fixture makes them, finds its file through this
    // name and the next.
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvo"));
    return RUN_ALL_TESTS();
}
