/*
 * Checks how a drawing surface turns user-scale calls into pixel calls, and which values it
 * refuses. The tests share a fixture that sizes and scales one surface on a headless host. They
 * draw through the surface and then look at the last calls its recording device kept, while
 * colours, position and sizes are read back from the surface itself. A small listener counts the
 * change and resize events.
 */
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/host/Surface.h"
#include "trelvo/platform/raster/RecordingDevice.h"

#include <gtest/gtest.h>

using namespace trelvo;

namespace {

// At 15 twips to a pixel the area is 100 by 50 pixels, with (-10, 5) at the top left and (10, -5)
// at the bottom right. One unit is thus 5 pixels both ways and y grows upwards, so (0, 0) lands on
// pixel (50, 25). The host must stay declared ahead of the surface built from it.
struct Fixture {
    HeadlessHost host;
    Surface surface{host, SurfaceRole::Chart};
    Fixture()
    {
        surface.Move(0, 0, 100 * 15, 50 * 15);
        surface.Scale(-10, 5, 10, -5);
    }
    // The cast is unchecked and relies on the headless host handing out a RecordingDevice.
    RecordingDevice& rec() { return static_cast<RecordingDevice&>(surface.device()); }
};

} // namespace

TEST(Surface, RefusesInvalidPenScaleAndBorderValues)
{
    Fixture f;
    struct Case {
        const char* what;
        std::function<void()> call;
        ErrorCategory category;
    } cases[] = {
        {"DrawWidth 0", [&] { f.surface.setDrawWidth(0); }, ErrorCategory::InvalidPropertyValue},
        {"DrawWidth -3", [&] { f.surface.setDrawWidth(-3); }, ErrorCategory::InvalidPropertyValue},
        {"Scale zero width", [&] { f.surface.Scale(1, 0, 1, 5); }, ErrorCategory::InvalidArgument},
        {"Scale zero height", [&] { f.surface.Scale(0, 2, 5, 2); }, ErrorCategory::InvalidArgument},
        {"BorderStyle 2", [&] { f.surface.setBorderStyle(2); }, ErrorCategory::InvalidPropertyValue},
        {"BackColor beyond RGB", [&] { f.surface.setBackColor(0x1000000); }, ErrorCategory::InvalidPropertyValue},
        {"BackColor system index 99", [&] { f.surface.setBackColor(static_cast<Color32>(0x80000063u)); },
         ErrorCategory::InvalidPropertyValue},
    };
    // A call that returns normally is reported without stopping the remaining cases.
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), c.category) << c.what;
        }
    }
    // Nothing of the refused values was kept.
    EXPECT_EQ(f.surface.DrawWidth(), 1);
    EXPECT_EQ(f.surface.ScaleWidth(), 20);
    EXPECT_EQ(f.surface.BorderStyle(), 0);
}

TEST(Surface, MapsTheUserScaleOntoPixelsAndMovesTheCurrentPosition)
{
    Fixture f;
    f.surface.PSet(0, 0, 255);
    f.surface.LineTo(10, -5, 0);
    const auto& calls = f.rec().calls;
    ASSERT_GE(calls.size(), 2u);
    // Counting from the end keeps the test independent of whatever was recorded before the two
    // draws.
    const auto& dot = calls[calls.size() - 2];
    EXPECT_EQ(dot.op, RecordingDevice::Op::Dot);
    EXPECT_EQ(dot.x1, 50);
    EXPECT_EQ(dot.y1, 25);
    EXPECT_EQ(dot.color, 0xFF0000u); // 255 is red in 0x00BBGGRR
    const auto& line = calls.back();
    EXPECT_EQ(line.x1, 50);
    EXPECT_EQ(line.x2, 100);
    EXPECT_EQ(line.y2, 50);
    EXPECT_EQ(f.surface.CurrentX(), 10);
    EXPECT_EQ(f.surface.CurrentY(), -5);
}

TEST(Surface, BoxCornersAreRelativeToTheCurrentPosition)
{
    Fixture f;
    f.surface.PSet(0, 0, 0);
    f.surface.setDrawMode(kNotXorPen);
    // The first corner is taken from the current position and the second from the first corner:
    // (0, 0) gives (-2, -1), then (2, 1). In pixels x runs from 40 to 60, and the position ends on
    // the second corner.
    f.surface.LineBoxRelative(-2, -1, 4, 2, 255);
    const auto& box = f.rec().calls.back();
    EXPECT_EQ(box.op, RecordingDevice::Op::Rectangle);
    EXPECT_EQ(box.mode, PenMode::NotXor);
    EXPECT_EQ(box.x1, 40);
    EXPECT_EQ(box.x2, 60);
    EXPECT_EQ(f.surface.CurrentX(), 2);
    EXPECT_EQ(f.surface.CurrentY(), 1);
}

TEST(Surface, FarCoordinatesAreClippedAndOverflowFails)
{
    Fixture f;
    // Unclipped, the ends would lie 5e8 pixels to either side of the middle.
    f.surface.Line(-1e8, 0, 1e8, 0, 0);
    const auto& line = f.rec().calls.back();
    EXPECT_GT(line.x1, -200);
    EXPECT_LT(line.x2, 300);
    EXPECT_EQ(line.y1, 25);
    EXPECT_THROW(f.surface.PSet(1e300, 0, 0), Error);
}

TEST(Surface, ResolvesSystemColoursAndThePalette)
{
    Fixture f;
    EXPECT_EQ(f.surface.resolve(static_cast<Color32>(0x80000005u)), f.host.systemColor(5));
    EXPECT_EQ(f.surface.resolve(static_cast<Color32>(0x80000008u)), f.host.systemColor(8));
    // Resolved colours read 0xRRGGBB, so index 9 is blue and 12 is red.
    const struct {
        int index;
        Rgb rgb;
    } palette[] = {{5, 0x800080}, {7, 0xC0C0C0}, {9, 0x0000FF}, {10, 0x00FF00}, {12, 0xFF0000}};
    for (const auto& p : palette)
        EXPECT_EQ(f.surface.resolve(Surface::QBColor(p.index)), p.rgb) << p.index;
    EXPECT_THROW(Surface::QBColor(16), Error);
}

TEST(Surface, BorderShrinksTheInnerAreaAndPictureReportsChange)
{
    struct Events : SurfaceEvents {
        int changes = 0, resizes = 0;
        void Change() override { ++changes; }
        void Resize() override { ++resizes; }
    } events;
    Fixture f;
    f.surface.setEvents(&events);
    f.surface.setBorderStyle(1);
    // The border takes one pixel on each side: 100 - 2.
    EXPECT_EQ(f.surface.device().width(), 98);
    EXPECT_EQ(f.surface.Width(), 1500); // the outer size stays
    auto picture = std::make_shared<Picture>();
    picture->width = 2;
    picture->height = 2;
    picture->pixels.assign(4, 0xFF112233u);
    f.surface.setPicture(picture);
    EXPECT_EQ(events.changes, 1);
    f.surface.Cls();
    EXPECT_EQ(f.surface.picture(), picture); // Cls keeps the picture
    f.surface.Move(0, 0, 2000, 1000);
    // The listener was attached before the border and picture were set, so a count of 1 also shows
    // that neither raised a resize.
    EXPECT_EQ(events.resizes, 1);
    f.surface.Move(15, 15, 2000, 1000); // a move without a new size
    EXPECT_EQ(events.resizes, 1);
}
