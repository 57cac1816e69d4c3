// The chart window paints again only the rectangle its image changed in
// (what was erased and what was drawn), and what the screen shows after
// every change is the image, pixel for pixel.
#include "QtTestSupport.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/TrelvoWidget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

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

TEST_F(PartialRepaint, TheScreenShowsTheImageAfterEveryChange)
{
    std::mt19937 rng(99);
    for (int step = 0; step < 40; ++step) {
        switch (rng() % 6) {
        case 0: widget->AddPoint3D(rng() % 20 - 10.0, rng() % 20 - 10.0, rng() % 20 - 10.0, 1 + rng() % 6, 0x00FF00); break;
        case 1: widget->AddLine3D(0, 0, 0, rng() % 20 - 10.0, rng() % 20 - 10.0, 5, 1 + rng() % 3, 0xFF0000); break;
        case 2: widget->setAngle1(static_cast<double>(rng() % 360)); widget->Show3D(kTrue); break;
        case 3: widget->Zoom(0.7 + (rng() % 60) / 100.0); widget->Show3D(kTrue); break;
        case 4: widget->setBorderStyle(static_cast<qint16>(rng() % 2)); break;
        default: widget->ClearAll3Dsegments(); break;
        }
        repainted();
        ASSERT_EQ(onScreen(), image()) << "step " << step;
    }
}
