// The README's example of a host's own test on the headless host, compiled
// and run so that it stays true; the last test checks that the README shows
// it as it stands here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// [host-test]
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <memory>

using namespace trelvo;

// The host's handler: counts the points the user points at.
struct Selections : EventSink {
    int points = 0;
    void PointSelected(double&, double&, double&, std::int16_t&, std::int32_t&) override { ++points; }
};

TEST(MyHost, PointingAtAPointSelectsItAndDeleteRemovesIt)
{
    HeadlessHost host([](SurfaceRole) { return std::make_unique<RasterDevice>(); }); // real pixels
    host.setControlSize(400 * 15, 300 * 15); // in twips: 400 x 300 pixels
    Trelvoctl chart(host);
    Selections selections;
    chart.setEventSink(&selections);
    chart.InitProperties();
    chart.Show();
    chart.Resize();
    chart.AddPoint3D(0, 0, 0, 7, 0x0080FF); // orange (0x00BBGGRR), at the canvas centre

    Surface& window = chart.PictWChart();
    const HeadlessHost::WindowPixel p = HeadlessHost::windowPixel(window, 0, 0);
    EXPECT_EQ(host.shownColor(window, p.x, p.y), 0xFF8000u); // 0xRRGGBB

    host.move(window, p.x + 1, p.y); // the pointer comes to rest beside the dot
    EXPECT_EQ(selections.points, 1);

    host.typeKey(window, 46); // Delete: the marked point goes at once...
    host.advance(1);          // ...and the table shrinks at the next tick
    EXPECT_NE(host.shownColor(window, p.x, p.y), 0xFF8000u);
    host.move(window, p.x, p.y + 1);
    EXPECT_EQ(selections.points, 1);
    EXPECT_TRUE(host.errors.empty()); // nothing went wrong where no caller could see it
}
// [host-test]

TEST(MyHost, TheReadmeShowsThisExample)
{
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string source = read(__FILE__);
    const std::string marker = "// [host-test]\n";
    const auto from = source.find(marker) + marker.size();
    const std::string example = source.substr(from, source.find(marker, from) - from);
    ASSERT_GT(example.size(), 500u);
    const std::string readme = read(TRELVO_TEST_DATA "/../../README.md");
    EXPECT_NE(readme.find("```cpp\n" + example + "```\n"), std::string::npos)
        << "the README's host test example differs from tests/core/HostTestExampleTest.cpp";
}
