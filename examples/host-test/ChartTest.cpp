// A host's own test of the chart it embeds, as an application writes it:
// GoogleTest on the headless host, with real pixels and no display. The
// README shows the part between the markers; the project's suite builds it
// too, and the package check builds it against the installed headers.
// [host-test]
#include <trelvo/control/Trelvoctl.h>
#include <trelvo/platform/host/HeadlessHost.h>
#include <trelvo/platform/raster/RasterDevice.h>

#include <gtest/gtest.h>

#include <memory>

using namespace trelvo;

// The host's handler: counts the points the user points at.
struct Selections : EventSink {
    int points = 0;
    void PointSelected(double&, double&, double&, std::int16_t&, std::int32_t&) override { ++points; }
};

// Each test starts with a new chart of 400 x 300 pixels, shown.
class MyChart : public testing::Test {
protected:
    void SetUp() override
    {
        host.setControlSize(400 * 15, 300 * 15); // in twips
        chart.setEventSink(&selections);
        chart.InitProperties();
        chart.Show();
        chart.Resize();
    }

    HeadlessHost host{[](SurfaceRole) { return std::make_unique<RasterDevice>(); }}; // real pixels
    Trelvoctl chart{host};
    Selections selections;
};

TEST_F(MyChart, PointingAtAPointSelectsItAndDeleteRemovesIt)
{
    chart.AddPoint3D(0, 0, 0, 7, 0x0080FF); // orange (0x00BBGGRR), at the canvas centre

    Surface& window = chart.PictWChart();
    const HeadlessHost::WindowPixel p = HeadlessHost::windowPixel(window, 0, 0);
    EXPECT_EQ(host.shownColor(window, p.x, p.y), 0xFF8000u); // 0xRRGGBB

    host.move(window, p.x + 1, p.y); // the pointer comes to rest beside the dot
    EXPECT_EQ(selections.points, 1);

    host.typeKey(window, 46); // Delete: the marked point goes at once...
    host.advance(1);          // ...and the table shrinks at the next tick
    EXPECT_EQ(chart.pointCount(), 0);
    EXPECT_NE(host.shownColor(window, p.x, p.y), 0xFF8000u);
    host.move(window, p.x, p.y + 1);
    EXPECT_EQ(selections.points, 1);
    EXPECT_TRUE(host.errors.empty()); // nothing went wrong where no caller could see it
}
// [host-test]
