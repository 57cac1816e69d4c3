// The chart window paints again only the tiles its image changed in (what
// was erased and what was drawn), and what the screen shows after every
// change is the image, pixel for pixel.
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/TrelvoWidget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace trelvo;

namespace {

/// The regions the chart window is asked to paint.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget& w) { w.installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
};

class PartialRepaint : public test::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        QApplication::processEvents();
        spy = std::make_unique<PaintSpy>(chart());
    }
    void TearDown() override
    {
        spy.reset();
        WidgetFixture::TearDown();
    }

    /// Waits until the screen shows the image again; the region painted meanwhile.
    QRegion repainted()
    {
        spy->painted = QRegion();
        EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() == image(); }, 5000)) << "the screen shows another picture";
        return spy->painted;
    }
    /// What the screen shows of the chart window: the painted backing store, not a fresh rendering.
    QImage onScreen()
    {
        return widget->screen()
            ->grabWindow(widget->winId(), 0, 0, chart().width(), chart().height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage image() { return chart().device().windowImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<PaintSpy> spy;
};

} // namespace

TEST_F(PartialRepaint, ADotRepaintsItsOwnNeighbourhoodOnly)
{
    widget->AddPoint3D(0, 0, 0, 5, 0x0000FF);
    const QRect r = repainted().boundingRect();
    EXPECT_LE(r.width(), 32) << "a dot of 5 pixels: a tile or two, not the window";
    EXPECT_LE(r.height(), 32);
    const QPoint centre(chart().width() / 2, chart().height() / 2);
    EXPECT_TRUE(r.contains(centre));
}

TEST_F(PartialRepaint, ARedrawRepaintsWhatItErasedAndDrewNotTheWholeWindow)
{
    widget->Zoom(2.5); // the frame takes up the middle of the window only
    widget->Show3D(kTrue);
    repainted();
    spy->painted = QRegion();
    const int before = spy->paints;
    widget->Show3D(kTrue); // the same picture: erased and drawn again
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->paints > before; }, 5000)) << "no paint came";
    const QRegion painted = spy->painted;
    std::int64_t area = 0;
    for (const QRect& r : painted)
        area += std::int64_t{r.width()} * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 400 * 300 / 3) << "the tiles along the frame and the figure, not the window";
}

TEST_F(PartialRepaint, AFullRedrawRepaintsASmallPartOfTheWindow)
{
    // 16 points on a ring that zigzags in z, 16 segments joining them, and the whole frame.
    widget->resize(800, 600);
    for (int i = 0; i < 16; ++i) {
        const double a = i * 0.3926990817;
        widget->AddPoint3D(8 * std::cos(a), 8 * std::sin(a), (i % 4) * 2.0 - 3, 3, 0x2040C0);
    }
    for (int i = 1; i <= 16; ++i)
        widget->AddLine3DbyPoints(static_cast<qint16>(i), static_cast<qint16>(i % 16 + 1), 2, 0x8000);
    widget->Show3D(kTrue);
    repainted();
    ASSERT_EQ(chart().size(), QSize(800, 600));
    spy->painted = QRegion();
    const int before = spy->paints;
    widget->Show3D(kTrue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->paints > before; }, 5000)) << "no paint came";
    std::int64_t area = 0;
    for (const QRect& r : spy->painted)
        area += std::int64_t{r.width()} * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 800 * 600 / 4) << "the tiles along the lines, not the frame's rectangle (half the window)";
    EXPECT_EQ(repainted(), QRegion()) << "it was all painted at once";
}

TEST_F(PartialRepaint, AWidgetOverTheChartStaysWholeAndLeavesTheImageWhenItGoes)
{
    widget->Show3D(kTrue);
    repainted();
    QWidget cover(widget.get());
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setGeometry(60, 50, 150, 110);
    cover.show();
    cover.raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen().pixel(100, 90) == qRgb(255, 0, 0); }, 5000));
    // Changes under it and beside it, then it goes: what it covered shows the image again.
    widget->AddPoint3D(0, 0, 0, 6, 0x0000FF);
    widget->Zoom(1.3);
    widget->Show3D(kTrue);
    // While it is there, the chart's repaints leave it whole.
    const QRect covered = cover.geometry().translated(-chart().pos());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chart().device().damaged(); }, 5000));
    QApplication::processEvents();
    const QImage shown = onScreen().copy(covered);
    EXPECT_EQ(test::countColor(shown, 0xFF0000), covered.width() * covered.height());
    cover.hide();
    repainted();
    EXPECT_EQ(onScreen(), image());
}

TEST_F(PartialRepaint, TheScreenShowsTheImageAfterEveryChange)
{
    std::mt19937 rng(99);
    for (int step = 0; step < 60; ++step) {
        switch (rng() % 8) {
        case 0: widget->AddPoint3D(rng() % 20 - 10.0, rng() % 20 - 10.0, rng() % 20 - 10.0, 1 + rng() % 6, 0x00FF00); break;
        case 1: widget->AddLine3D(0, 0, 0, rng() % 20 - 10.0, rng() % 20 - 10.0, 5, 1 + rng() % 3, 0xFF0000); break;
        case 2: widget->setAngle1(static_cast<double>(rng() % 360)); widget->Show3D(kTrue); break;
        case 3: widget->Zoom(0.7 + (rng() % 60) / 100.0); widget->Show3D(kTrue); break;
        case 4: widget->setBorderStyle(static_cast<qint16>(rng() % 2)); break;
        case 5: widget->resize(300 + static_cast<int>(rng() % 200), 200 + static_cast<int>(rng() % 150)); break;
        case 6: widget->setSmoothLines(!widget->smoothLines()); break;
        default: widget->ClearAll3Dsegments(); break;
        }
        repainted();
        ASSERT_EQ(onScreen(), image()) << "step " << step;
    }
    // Rendered at two device pixels a pixel, the window draws through its
    // painter instead of copying: each pixel as a square of four.
    QPixmap doubled(chart().size() * 2);
    doubled.setDevicePixelRatio(2);
    doubled.fill(Qt::black);
    chart().render(&doubled);
    EXPECT_EQ(doubled.toImage().scaled(chart().size()).convertToFormat(QImage::Format_RGB32), image());
}
