/*
 * Takes controls on a headless host through construction, InitProperties, Resize, Paint and Show,
 * and checks the defaults, the notifications and when something is first drawn. Construction
 * clears the chart but draws no line; after InitProperties, whichever of the three handlers runs
 * first brings the whole picture. What was drawn is read from the recording device behind the
 * chart.
 */
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/host/ScreenMetrics.h"
#include "trelvo/platform/raster/RecordingDevice.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace trelvo;
using Internals = trelvo::whitebox::TrelvoctlInternals;

namespace {

// The cast is unchecked, so it holds only while the host gives the chart a RecordingDevice.
RecordingDevice& device(Trelvoctl& c)
{
    return static_cast<RecordingDevice&>(c.PictWChart().device());
}

int countOps(Trelvoctl& c, RecordingDevice::Op op)
{
    auto& calls = device(c).calls;
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const auto& k) { return k.op == op; }));
}

} // namespace

TEST(Lifecycle, InitializeSetsWorkingDefaultsAndNotifiesEightTimes)
{
    HeadlessHost host;
    Trelvoctl c(host);
    const std::vector<std::string> expected{"Xmin", "Ymin", "Zmin", "Xmax", "Ymax", "Zmax", "angle1", "angle2"};
    // Compared as a whole list, so the order of the notifications counts as well as their number.
    EXPECT_EQ(host.notifications, expected);
    EXPECT_EQ(c.Xmin(), -10);
    EXPECT_EQ(c.Zmax(), 10);
    EXPECT_EQ(c.angle1(), -35);
    EXPECT_EQ(c.angle2(), 65);
    EXPECT_EQ(c.distanceO(), 120);
    EXPECT_EQ(c.distanceP(), 100);
    EXPECT_EQ(Internals::geometry(c).m_zoom, 1);
    EXPECT_EQ(c.show3Daxes(), kFalse);
    EXPECT_EQ(c.show3DplaneXY(), kTrue);
    EXPECT_EQ(c.show3Dboundaries(), kTrue);
    EXPECT_EQ(c.BorderStyle(), 0);
    EXPECT_EQ(c.BackColor(), 0);
    EXPECT_EQ(c.lineWidth(), 1);
    EXPECT_FALSE(c.Timer3DMouseMoved().enabled());
    // 1440 twips to the inch at 96 pixels to the inch make 15 twips a pixel.
    EXPECT_EQ(g_twipsPerPixelX.load(), 15);
    // The view is computed but nothing is drawn: every fit failed with zoom 0.
    EXPECT_EQ(Internals::geometry(c).m_viewDistance, 0);
    EXPECT_EQ(countOps(c, RecordingDevice::Op::Line), 0);
    EXPECT_EQ(countOps(c, RecordingDevice::Op::Clear), 6);
}

// Of the values set here, only the border style is notified to the host.
TEST(Lifecycle, InitPropertiesTurnsAxesOnAndGivesTheBorder)
{
    HeadlessHost host;
    Trelvoctl c(host);
    host.notifications.clear();
    c.InitProperties();
    EXPECT_EQ(c.show3Daxes(), kTrue);
    EXPECT_EQ(c.BackColor(), 0xFFFFFF);
    EXPECT_EQ(c.BorderStyle(), 1);
    EXPECT_EQ(c.PictWChart().BorderStyle(), 1);
    EXPECT_EQ(host.notifications, std::vector<std::string>{"BorderStyle"});
    // The chart keeps its own background colour.
    EXPECT_EQ(static_cast<std::uint32_t>(c.PictWChart().BackColor()), 0x80000005u);
}

// Each handler gets a control of its own, so no earlier drawing can supply the lines counted.
TEST(Lifecycle, TheFirstPictureComesWithWhicheverOfResizePaintOrShowComesFirst)
{
    const std::pair<const char*, void (Trelvoctl::*)()> first[] = {
        {"Resize", &Trelvoctl::Resize}, {"Paint", &Trelvoctl::Paint}, {"Show", &Trelvoctl::Show}};
    for (const auto& [what, handler] : first) {
        HeadlessHost host;
        Trelvoctl c(host);
        c.InitProperties();
        EXPECT_EQ(countOps(c, RecordingDevice::Op::Line), 0) << what;
        (c.*handler)();
        // plane 4 + box 12 lines + 3 axes
        EXPECT_EQ(countOps(c, RecordingDevice::Op::Line), 19) << what;
    }
}

TEST(Lifecycle, ViewDistanceWaitsForShow)
{
    HeadlessHost host;
    Trelvoctl c(host);
    c.InitProperties();
    c.Resize();
    // Resize alone already draws, yet the geometry's distance is still 0; Show brings it to 120.
    EXPECT_EQ(Internals::geometry(c).m_viewDistance, 0);
    c.Show();
    EXPECT_EQ(Internals::geometry(c).m_viewDistance, 120);
}

// Index 0 holds the place where the mark rests while no point is marked, taken 10 left of the
// chart's edge during construction.
TEST(Lifecycle, ParkedPositionIsMeasuredOnce)
{
    HeadlessHost host;
    Trelvoctl c(host);
    const ScreenPoint parked = c.screen(0);
    EXPECT_EQ(parked, (ScreenPoint{-10, 0}));
    EXPECT_EQ(Internals::marks(c).m_markedPointAt, parked);
    c.InitProperties();
    c.Show();
    c.Resize();
    // The chart's left edge has moved since, so measuring again would give another value; the next
    // line shows that the first one was kept.
    EXPECT_NE(c.PictWChart().ScaleLeft() - 10, parked.x);
    EXPECT_EQ(c.screen(0), parked);
    c.ClearAll3D();
    EXPECT_EQ(c.screen(0), parked);
}

TEST(Lifecycle, ResizeCoversTheControlAndRedraws)
{
    HeadlessHost host;
    host.setControlSize(6000, 4500);
    Trelvoctl c(host);
    c.InitProperties();
    c.Show();
    c.Resize();
    EXPECT_EQ(c.PictWChart().Width(), 6000);
    EXPECT_EQ(c.PictWChart().Height(), 4500);
    EXPECT_EQ(c.PictWChart().Left(), 0);
    // plane 4 + box 12 lines + 3 axes
    device(c).calls.clear();
    // The calls of the earlier handlers are dropped, so the 19 lines belong to this Paint alone.
    c.Paint();
    EXPECT_EQ(countOps(c, RecordingDevice::Op::Line), 19);
}

// Two controls share one host, which has a single focus: when the other gains it, the first loses
// it without an event of its own.
TEST(Lifecycle, FocusFollowsTheChartsFocusEvents)
{
    HeadlessHost host;
    Trelvoctl c(host);
    Trelvoctl other(host);
    EXPECT_EQ(c.hasFocus(), kFalse);
    c.GotFocus();
    EXPECT_EQ(c.hasFocus(), kTrue);
    other.GotFocus();
    EXPECT_EQ(c.hasFocus(), kFalse);
    EXPECT_EQ(other.hasFocus(), kTrue);
}

TEST(Lifecycle, NewInstanceReportsWhiteWhileTheChartUsesTheWindowColour)
{
    HeadlessHost host;
    Trelvoctl c(host);
    c.InitProperties();
    c.Show();
    EXPECT_EQ(c.BackColor(), 0xFFFFFF);
    // The chart's colour is a system colour, its high bit set and index 5 in the low bits, so it
    // resolves to whatever the host gives for that index.
    EXPECT_EQ(c.PictWChart().resolve(c.PictWChart().BackColor()), host.systemColor(5));
}
