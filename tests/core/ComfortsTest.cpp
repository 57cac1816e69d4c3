// The comforts a host switches on, through the headless kit's raw input as
// every platform forwards it: wheel zoom (about the centre or the pointer),
// Ctrl-drag pans, chords left to the host, live turning; and the calls a
// host makes: fit to the figure, delete what is marked.
// Each is off by default, and then the chart is the control's own.
#include "InteractionFixture.h"
#include "trelvo/platform/host/ChangeListener.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace trelvo;
using namespace trelvo::testing;

namespace {

struct Adjustments : ChangeListener {
    int adjusted = 0;
    unsigned values = 0;
    void viewChanged(unsigned v) override { values |= v; }
    void viewAdjusted() override { ++adjusted; }
};

/// A 300 x 200 chart with real pixels, a small figure, the host's side of
/// its events logged and its change notices counted.
struct Comforts : ::testing::Test, ShownControl {
    EventLog log;
    Adjustments notices;

    Comforts() : ShownControl(300, 200, [](SurfaceRole) { return std::make_unique<RasterDevice>(); })
    {
        addFigure(*control);
        control->setEventSink(&log);
        control->setChangeListener(&notices);
    }
    ~Comforts() override
    {
        control->setEventSink(nullptr);
        control->setChangeListener(nullptr);
    }
    static void addFigure(Trelvoctl& c)
    {
        c.AddPoint3D(-5, -5, 0, 3, 0x0000FF);
        c.AddPoint3D(5, 4, 2, 3, 0x00FF00);
        c.AddPoint3D(0, 6, 8, 3, 0xFF0000);
        c.AddLine3DbyPoints(1, 2, 1, 0);
        c.AddLine3DbyPoints(2, 3, 1, 0);
        c.Show3D(kTrue);
    }
    InteractionOptions& options() { return control->interactionOptions(); }
    const ViewGeometry& geometry() { return Internals::geometry(*control); }
    Picture pixels() { return chart().device().snapshot(); }
    /// The window pixel on which point i was last drawn.
    HeadlessHost::WindowPixel pixelOf(int i)
    {
        const ScreenPoint p = control->screen(i);
        return HeadlessHost::windowPixel(chart(), p.x, p.y);
    }
};

} // namespace

TEST_F(Comforts, OffByDefaultTheWheelCtrlAndChordsAreTheControlsOwn)
{
    const InteractionOptions defaults;
    EXPECT_FALSE(defaults.wheelZoom || defaults.zoomAboutPointer || defaults.ctrlDragPans || defaults.liveTurning
                 || defaults.modifiedKeysToHost);

    EXPECT_FALSE(host.wheel(chart(), 150, 100, 120)) << "the wheel goes on to the host";
    EXPECT_EQ(geometry().m_zoom, 1);

    // Ctrl+drag is an ordinary press: the hold gate, and the host hears it with Shift 2.
    host.press(chart(), 150, 100, 1, 2);
    EXPECT_TRUE(control->Timer3DMouseMoved().enabled());
    host.release(chart(), 150, 100, 1, 2);
    EXPECT_EQ(log.heard, (Heard{"MouseDown"}));

    // Ctrl+A is the control's A with a modifier other than Shift alone: x by -1.
    EXPECT_TRUE(host.keyDown(chart(), 'A', 2));
    EXPECT_EQ(control->figure().point(1).x, -6);
    EXPECT_EQ(notices.adjusted, 0);
}

TEST_F(Comforts, TheWheelZoomsByANotchWhateverPartsItComesIn)
{
    options().wheelZoom = true;
    const Picture before = pixels();
    EXPECT_TRUE(host.wheel(chart(), 150, 100, 120));
    EXPECT_NEAR(geometry().m_zoom, 1 / 1.2, 1e-12) << "away from the user enlarges, as Page Up does";
    EXPECT_NE(pixels().pixels, before.pixels) << "the chart was drawn again";
    EXPECT_TRUE(host.wheel(chart(), 150, 100, 60));
    EXPECT_NEAR(geometry().m_zoom, 1 / 1.2, 1e-12) << "half a notch waits for the rest";
    host.wheel(chart(), 150, 100, -60 - 240);
    EXPECT_NEAR(geometry().m_zoom, 1.2, 1e-12);
    EXPECT_EQ(notices.adjusted, 2);
    EXPECT_NE(notices.values & ViewValue::Zoom, 0u);
    EXPECT_EQ(geometry().m_panX, 0) << "about the centre, the pan stays";
    EXPECT_TRUE(log.heard.empty()) << "the wheel is no event of the control's";
}

TEST_F(Comforts, ZoomAboutThePointerKeepsThePointUnderItWhereItIs)
{
    options().wheelZoom = true;
    const HeadlessHost::WindowPixel at = pixelOf(2);
    // Where the canvas, unpanned, lies under the pointer: the figure's own place.
    auto underPointer = [&] {
        return std::pair{chart().inputX(at.x) - geometry().m_panX, chart().inputY(at.y) - geometry().m_panY};
    };
    const auto before = underPointer();

    // About the centre, the point moves away from its pixel.
    host.wheel(chart(), at.x, at.y, 120);
    const HeadlessHost::WindowPixel moved = pixelOf(2);
    EXPECT_GT(std::abs(moved.x - at.x) + std::abs(moved.y - at.y), 5);
    host.wheel(chart(), at.x, at.y, -120);

    options().zoomAboutPointer = true;
    for (int delta : {120, 120, -360, 240}) {
        host.wheel(chart(), at.x, at.y, delta);
        const auto now = underPointer();
        EXPECT_NEAR(now.first, before.first, 1e-9) << delta;
        EXPECT_NEAR(now.second, before.second, 1e-9) << delta;
        // The point itself lies within the pixel's width of where it was (its place inside the pixel scales too).
        const HeadlessHost::WindowPixel p = pixelOf(2);
        EXPECT_LE(std::abs(p.x - at.x), 1) << delta;
        EXPECT_LE(std::abs(p.y - at.y), 1) << delta;
    }
    EXPECT_NE(geometry().m_panX, 0) << "the pan followed the zoom";
}

TEST_F(Comforts, ACtrlDragPansByTheDistanceDraggedAndTheControlHearsNothing)
{
    options().ctrlDragPans = true;
    const double unitsPerPixelX = chart().ScaleWidth() / chart().innerWidthPixels();
    const double unitsPerPixelY = -chart().ScaleHeight() / chart().innerHeightPixels();
    host.press(chart(), 100, 100, 1, 2);
    for (int k = 1; k <= 4; ++k)
        host.move(chart(), 100 + 10 * k, 100 + 5 * k, 2);
    host.release(chart(), 140, 120, 1, 0); // Ctrl may go before the button
    EXPECT_NEAR(geometry().m_panX, 40 * unitsPerPixelX, 1e-9);
    EXPECT_NEAR(geometry().m_panY, -20 * unitsPerPixelY, 1e-9) << "down the window is down the canvas";
    EXPECT_TRUE(log.heard.empty()) << "no MouseDown, MouseMove, MouseUp or Click";
    EXPECT_FALSE(control->Timer3DMouseMoved().enabled());
    EXPECT_EQ(host.pointerChanges, (std::vector<std::int16_t>{kPointerPan, kPointerDefault}));
    EXPECT_EQ(notices.adjusted, 4);

    // Afterwards the pointer is the control's again: a hover finds point 1 (and the segment it ends).
    const HeadlessHost::WindowPixel p = pixelOf(1);
    host.move(chart(), p.x, p.y);
    EXPECT_EQ(log.heard, (Heard{"PointSelected", "LineSelected"}));
}

TEST_F(Comforts, APanStartsOnlyWithTheFirstButtonSoEveryPressTheControlHeardIsReleasedToIt)
{
    options().ctrlDragPans = true;
    // A held button, then Ctrl with another: the control heard the first
    // press, so the second is its too, and so are both releases.
    host.press(chart(), 100, 100, 1);
    host.press(chart(), 110, 100, 2, 2);
    host.release(chart(), 110, 100, 1, 2);
    host.release(chart(), 110, 100, 2, 2);
    EXPECT_EQ(log.heard, (Heard{"MouseDown", "MouseDown"}));
    EXPECT_EQ(Internals::rotation(*control).m_buttonHeld, kFalse) << "the rotation ended with the buttons";
    EXPECT_EQ(geometry().m_panX, 0);
    // Later moves with no button held are hovers again, however long after.
    host.advance(400);
    log.heard.clear();
    host.move(chart(), 150, 20);
    host.move(chart(), 151, 20);
    EXPECT_TRUE(log.heard.empty()) << "no rotation preview and no MouseMove";
    EXPECT_FALSE(control->Timer3DMouseMoved().enabled());
}

TEST_F(Comforts, ChordsLeftToTheHostNeverReachTheChart)
{
    options().modifiedKeysToHost = true;
    const Point3D first = control->figure().point(1);
    for (std::int16_t chord : {std::int16_t(2), std::int16_t(4), std::int16_t(8), std::int16_t(2 | 4)}) {
        EXPECT_FALSE(host.keyDown(chart(), 'A', chord)) << chord;
        EXPECT_EQ(host.keyPress(chart(), 'a', chord), 0) << chord;
        EXPECT_FALSE(host.keyUp(chart(), 'A', chord)) << chord;
    }
    EXPECT_EQ(control->figure().point(1), first);
    EXPECT_TRUE(log.heard.empty());
    // Shift alone is no chord: Shift+A moves by +1.
    EXPECT_TRUE(host.keyDown(chart(), 'A', 1));
    EXPECT_EQ(control->figure().point(1).x, first.x + 1);
    EXPECT_EQ(log.heard, (Heard{"KeyDown"}));
}

TEST_F(Comforts, LiveTurningDrawsTheChartAsItTurnsAndEndsWithShow3DsPicture)
{
    options().liveTurning = true;
    // The same figure on a control of its own, drawn by Show3D at each angle.
    ShownControl reference(300, 200, [](SurfaceRole) { return std::make_unique<RasterDevice>(); });
    addFigure(*reference.control);
    auto show3DAt = [&] {
        reference.control->setAngle1(control->angle1());
        reference.control->setAngle2(control->angle2());
        reference.control->Show3D(kTrue);
        return reference.chart().device().snapshot().pixels;
    };
    const double angle1 = control->angle1();

    host.press(chart(), 150, 100);
    EXPECT_FALSE(control->Timer3DMouseMoved().enabled()) << "no hold gate";
    host.move(chart(), 140, 100); // the first motion turns at once
    EXPECT_EQ(control->angle1(), angle1 + 3);
    EXPECT_EQ(pixels().pixels, show3DAt()) << "the whole chart, as Show3D draws it";
    host.move(chart(), 140, 90);
    host.move(chart(), 150, 90);
    EXPECT_EQ(control->angle1(), angle1);
    EXPECT_EQ(pixels().pixels, show3DAt());
    host.release(chart(), 150, 90);
    EXPECT_EQ(pixels().pixels, show3DAt()) << "the release leaves the picture Show3D makes";
    EXPECT_EQ(log.heard, (Heard{"MouseDown", "MouseMove", "MouseMove", "MouseMove"}));
    EXPECT_EQ(host.pointerChanges, (std::vector<std::int16_t>{kPointerSize, kPointerArrow}));
    EXPECT_EQ(Internals::rotation(*control).m_buttonHeld, kFalse);

    // A press and release with no motion turns and draws nothing.
    host.advance(1000);
    const Picture still = pixels();
    host.click(chart(), 150, 90);
    EXPECT_EQ(pixels().pixels, still.pixels);
    EXPECT_EQ(host.pointerChanges.size(), 2u);

    // Turning by distance goes with it: 20 pixels right at half a degree a pixel.
    options().turnDegreesPerPixel = 0.5;
    host.advance(1000);
    const double a1 = control->angle1();
    host.press(chart(), 100, 100);
    host.move(chart(), 120, 100);
    host.release(chart(), 120, 100);
    EXPECT_NEAR(control->angle1(), a1 - 10, 1e-5) << "positions come as single floats";
}

TEST_F(Comforts, FitFramesTheFigureAndLeavesTheAngles)
{
    control->Zoom(2);
    control->showVector(3, -1);
    control->setAngle1(10);
    control->fitToFigure();
    // x -5..5, y -5..6, z 0..8: the largest extent is 11, a margin of 1.1.
    EXPECT_DOUBLE_EQ(control->Xmin(), -6.1);
    EXPECT_DOUBLE_EQ(control->Xmax(), 6.1);
    EXPECT_DOUBLE_EQ(control->Ymin(), -6.1);
    EXPECT_DOUBLE_EQ(control->Ymax(), 7.1);
    EXPECT_DOUBLE_EQ(control->Zmin(), -1.1);
    EXPECT_DOUBLE_EQ(control->Zmax(), 9.1);
    EXPECT_EQ(geometry().m_zoom, 1);
    EXPECT_EQ(geometry().m_panX, 0);
    EXPECT_EQ(control->angle1(), 10) << "the angles are no part of the fit";
    EXPECT_EQ(notices.adjusted, 1);

    // An empty figure has nothing to fit.
    control->ClearAll3D();
    control->fitToFigure();
    EXPECT_DOUBLE_EQ(control->Xmin(), -6.1);
    EXPECT_EQ(notices.adjusted, 1);
}

TEST_F(Comforts, ResetAndFitPutTheZoomBackToExactlyOne)
{
    // Two Page Down keys make 1.44, which times its reciprocal is not 1.
    for (void (Trelvoctl::*reset)() : {&Trelvoctl::resetView, &Trelvoctl::fitToFigure}) {
        host.typeKey(chart(), 34);
        host.typeKey(chart(), 34);
        ASSERT_EQ(geometry().m_zoom, 1.2 * 1.2);
        notices.values = 0;
        (control.get()->*reset)();
        EXPECT_EQ(geometry().m_zoom, 1);
        EXPECT_NE(notices.values & ViewValue::Zoom, 0u) << "the host hears of the zoom";
    }
}

TEST_F(Comforts, DeleteMarkedIsTheDeleteKeysCommandWithNoKeyEvent)
{
    control->setSelectLineByMouse(kFalse);
    const HeadlessHost::WindowPixel p = pixelOf(3);
    host.move(chart(), p.x, p.y);
    ASSERT_EQ(control->markedPoint(), 3);
    log.heard.clear();
    control->deleteMarked();
    host.advance(5); // the compaction
    EXPECT_EQ(control->pointCount(), 2);
    EXPECT_EQ(control->segmentCount(), 1);
    EXPECT_TRUE(log.heard.empty());
}
