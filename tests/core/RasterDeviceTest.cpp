// The raster device's buffer: one block of memory holding what the window
// shows (the image inside its border), aligned, kept or handed over from a
// platform's own memory; drawing stays inside the border; an image that
// cannot be had is an error, never a crash or a picture of the wrong size.
#include "../support/ColorCount.h"
#include "ControlFixture.h"
#include "trelvo/automation/TrelvoctlDispatch.h"
#include "trelvo/automation/TrelvoctlObject.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

using namespace trelvo;
using trelvo::test::countColor;

namespace {

// Colours without alpha, as the drawing calls and countColor take them. A pixel in the buffer has
// 0xFF in its top byte, so comparisons with raw pixels add 0xFF000000u.
constexpr Rgb kGround = 0x102030, kInk = 0xE0C0A0;

// Looks at the outermost pixels alone; what lies inside them is not judged. A view without pixels
// passes, so the callers check the window's size as well where it matters.
bool ringIsBorder(const PixelView& window)
{
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == window.width - 1 || y == window.height - 1;
            if (edge && window.row(y)[x] != (0xFF000000u | kBorderColor))
                return false;
        }
    return true;
}

} // namespace

TEST(PixelBuffer, TheAlignedPixelStartsACacheLine)
{
    // The offset is the index of the pixel that has to start a cache line. With a one-pixel border
    // that is the first image pixel, one row down and one column in: in a window 802 wide, 1 * 802
    // + 1 = 803. A line of 64 bytes holds 16 pixels, so 803 falls on the fourth pixel of a line,
    // and the block as a whole has to be shifted to match.
    for (std::ptrdiff_t offset : {0, 1, 17, 803})
        for (int width : {1, 15, 16, 17, 400, 801, 1922}) {
            const auto buffer = PixelBuffer::allocate(width, 3, offset);
            const PixelView& v = buffer->view();
            EXPECT_EQ(v.width, width);
            EXPECT_EQ(v.stride, width) << "rows one after another";
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.bits + offset) % 64, 0u)
                << "width " << width << ", offset " << offset;
        }
}

TEST(PixelBuffer, ASizeBeyondTheLargestImageIsRefusedByName)
{
    try {
        // 20000 x 20000 is 400000000 pixels, above the limit of 268435456. The message has to name
        // both the size asked for and the limit.
        PixelBuffer::allocate(20000, 20000);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::OutOfMemory);
        EXPECT_NE(std::string(e.what()).find("20000 x 20000"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("268435456 pixels"), std::string::npos) << e.what();
    }
}

TEST(RasterWindow, TheWindowPixelsHoldTheImageInsideItsBorder)
{
    RasterDevice d;
    d.setBorder(1);
    d.resize(30, 20, kGround);
    EXPECT_EQ(d.width(), 30);
    EXPECT_EQ(d.windowPixels().width, 32);
    EXPECT_EQ(d.windowPixels().height, 22);
    // The image is a view into the window's own memory, beginning one row down and one column in.
    // Nothing is copied between the two, so a stroke that leaves the image would hit the border
    // directly.
    EXPECT_EQ(d.pixels().bits, d.windowPixels().row(1) + 1);
    EXPECT_TRUE(ringIsBorder(d.windowPixels()));
    EXPECT_EQ(countColor(d.pixels(), kGround), 30 * 20);
    // The image starts a cache line, where a fill runs fastest.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.pixels().bits) % 64, 0u);

    // Pens far wider than the image, and lines off every edge, stop at the border.
    d.line(-40, -40, 70, 60, 25, kInk, PenMode::Copy);
    d.line(-5, 10, 40, 10, 1, kInk, PenMode::Copy);
    d.dot(0, 0, 15, kInk, PenMode::NotXor);
    d.rectangle(-3, -3, 32, 22, 3, kInk, PenMode::Copy);
    // The clear covers whatever the strokes left, so the count is the full 600 pixels again. The
    // strokes are judged by the ring, which neither they nor the clear may touch.
    d.clear(kInk, nullptr);
    EXPECT_TRUE(ringIsBorder(d.windowPixels()));
    EXPECT_EQ(countColor(d.pixels(), kInk), 30 * 20);

    // A snapshot takes in the border: 32 pixels across for an image of 30, with the image's pixel
    // 0,0 at 1,1.
    const Picture shown = d.snapshot();
    EXPECT_EQ(shown.width, 32);
    EXPECT_EQ(shown.pixel(0, 0), 0xFF000000u | kBorderColor);
    EXPECT_EQ(shown.pixel(1, 1), 0xFF000000u | kInk);
}

TEST(RasterWindow, AResizeKeepsWhatFitsAndTheBorderFollows)
{
    RasterDevice d;
    d.resize(10, 10, kGround);
    d.dot(2, 2, 1, kInk, PenMode::Copy);
    d.dot(9, 9, 1, kInk, PenMode::Copy);
    // The border is set before the resize, which lays out the window anew; the expectations about
    // it are checked after that resize.
    d.setBorder(1);
    d.resize(8, 8, 0x0000FF);
    EXPECT_TRUE(ringIsBorder(d.windowPixels()));
    EXPECT_EQ(d.pixels().row(2)[2], 0xFF000000u | kInk) << "kept at the image's top-left";
    // Of the two dots, the one at 9,9 lies outside 8 x 8, which leaves the single pixel at 2,2.
    EXPECT_EQ(countColor(d.pixels(), kInk), 1) << "what no longer fits is gone";
    d.resize(12, 9, 0x0000FF);
    // 12 x 9 is 108 pixels, of which the old 8 x 8 keep theirs, so 44 get the fill colour. The old
    // image held ground and ink alone, so none of the 44 is an old pixel.
    EXPECT_EQ(countColor(d.pixels(), 0x0000FF), 12 * 9 - 8 * 8) << "new room is filled";
    d.setBorder(0);
    // The size stays the same but the border goes, so the image moves from 1,1 to 0,0 of the
    // window. A resize to equal dimensions must therefore still carry the pixels over.
    d.resize(12, 9, 0x0000FF);
    EXPECT_EQ(d.windowPixels().width, 12);
    EXPECT_EQ(d.pixels().row(2)[2], 0xFF000000u | kInk);
}

TEST(RasterWindow, AnImageWithNoRoomInsideItsBorderIsTheBorderAlone)
{
    RasterDevice d;
    d.setBorder(1);
    // A border around nothing leaves a window of 2 x 2, four border pixels. The drawing calls
    // below must cope with an image of width 0 and leave those four alone.
    d.resize(0, 0, kGround);
    EXPECT_EQ(d.width(), 0);
    d.dot(0, 0, 9, kInk, PenMode::Copy);
    d.line(-5, -5, 5, 5, 3, kInk, PenMode::NotXor);
    d.rectangle(0, 0, 1, 1, 1, kInk, PenMode::Copy);
    d.clear(kInk, nullptr);
    const Picture shown = d.snapshot();
    ASSERT_EQ(shown.width, 2);
    ASSERT_EQ(shown.height, 2);
    EXPECT_EQ(shown.pixels, std::vector<std::uint32_t>(4, 0xFF000000u | kBorderColor));
}

TEST(RasterWindow, DrawsIntoMemoryAPlatformHandsIt)
{
    // As a window system's bitmap would be: the platform's memory, its own row pitch.
    std::vector<std::vector<std::uint32_t>> blocks;
    int released = 0;
    RasterDevice d([&](int width, int height, int) {
        // When blocks grows, the inner vectors are moved and keep their heap memory, so the
        // pointers given to earlier buffers stay valid. Both blocks and released are declared
        // before the device because its buffers use them until they are destroyed.
        blocks.emplace_back(static_cast<std::size_t>(width + 3) * height);
        return std::make_shared<PixelBuffer>(blocks.back().data(), width, height, width + 3, [&] { ++released; });
    });
    d.resize(20, 10, kGround);
    d.line(0, 5, 19, 5, 1, kInk, PenMode::Copy);
    ASSERT_EQ(blocks.size(), 1u);
    // With a pitch of 20 + 3 = 23, pixel 7 of row 5 is at 5 * 23 + 7 = 122. Column 20 of the same
    // row is the first one past the image.
    EXPECT_EQ(blocks[0][5 * 23 + 7], 0xFF000000u | kInk);
    EXPECT_NE(blocks[0][5 * 23 + 20], 0xFF000000u | kInk) << "a line stops at the row's end, not at its pitch";
    // A second owner: the resize makes the device drop its first buffer, and the release function
    // may not run before held lets go too.
    const std::shared_ptr<PixelBuffer> held = d.buffer();
    d.resize(30, 10, kGround);
    EXPECT_EQ(released, 0) << "a buffer lives while someone holds it";
    EXPECT_EQ(blocks[1][5 * 33 + 7], 0xFF000000u | kInk) << "kept through the resize";
}

TEST(RasterWindow, HeadlessHostDrawsRealPixelsWithIt)
{
    // The fixture takes a device factory; with this one the control draws real pixels in place of
    // recorded calls.
    trelvo::testing::ShownControl f(200, 150, [](SurfaceRole) { return std::make_unique<RasterDevice>(); });
    HeadlessHost& host = f.host;
    Trelvoctl& control = f.c();
    // The colour reads the same with red and blue exchanged, so the byte order of Color32 and Rgb
    // plays no part in the count. The dot's rows are 3, 5, 5, 5 and 3 pixels wide, 21 together.
    control.AddPoint3D(0, 0, 0, 5, 0x00FF00FF);
    const auto& d = static_cast<const RasterDevice&>(control.PictWChart().device());
    EXPECT_EQ(countColor(d.pixels(), 0xFF00FF), 21) << "a dot 5 pixels across";
    EXPECT_GT(countColor(d.pixels(), 0xC0C0C0), 100) << "the box in light grey";
    EXPECT_TRUE(ringIsBorder(d.windowPixels()));
    // false asks for the area of the whole window, true for the area inside the border. The client
    // is thus 198 x 148, and its pixel 0,0 is the window's 1,1.
    const Picture whole = host.grabDeviceArea(control.PictWChart().window(), false, 0, 0, 200, 150);
    const Picture client = host.grabDeviceArea(control.PictWChart().window(), true, 0, 0, 198, 148);
    EXPECT_EQ(whole.pixel(0, 0), 0xFF000000u | kBorderColor);
    EXPECT_EQ(whole.pixel(1, 1), client.pixel(0, 0));
    EXPECT_EQ(client.pixel(197, 147), d.pixels().row(147)[197]);
}

TEST(RasterWindow, AnImageThatCannotBeHadLeavesNothingShownAndSaysSo)
{
    bool fail = false;
    // fail is captured by reference, so the test can make the next allocation throw. The device
    // has to turn that std::bad_alloc into an Error of its own.
    RasterDevice d([&](int width, int height, std::ptrdiff_t offset) {
        if (fail)
            throw std::bad_alloc();
        return PixelBuffer::allocate(width, height, offset);
    });
    d.setBorder(1);
    d.resize(40, 30, kGround);
    fail = true;
    try {
        d.resize(4000, 3000, kGround);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::OutOfMemory);
        // The message names the window's size: 4000 x 3000 with one border pixel on either side is
        // 4002 x 3002.
        EXPECT_NE(std::string(e.what()).find("4002 x 3002 pixels"), std::string::npos) << e.what();
    }
    // No image of the old size pretends to be the new one; drawing does nothing.
    EXPECT_EQ(d.width(), 0);
    EXPECT_EQ(d.windowPixels().width, 0);
    EXPECT_EQ(d.buffer(), nullptr);
    // There is no buffer now, so these calls must return before they touch a pixel, even with
    // coordinates that would fit the size that was asked for.
    d.line(0, 0, 3999, 2999, 3, kInk, PenMode::Copy);
    d.dot(10, 10, 5, kInk, PenMode::NotXor);
    d.rectangle(0, 0, 10, 10, 1, kInk, PenMode::Copy);
    d.clear(kInk, nullptr);
    EXPECT_EQ(d.snapshot().width, 0);
    fail = false;
    d.resize(4000, 3000, kGround);
    EXPECT_EQ(countColor(d.pixels(), kGround), 4000 * 3000) << "the next resize tries again";
}

namespace {

/// A shown control with real pixels, driven through its late-bound interface.
struct RasterObject {
    // Declared before object, which is built on the host and so has to be destroyed first.
    HeadlessHost host{[](SurfaceRole) { return std::make_unique<RasterDevice>(); }};
    std::unique_ptr<TrelvoctlObject> object;

    RasterObject()
    {
        // The host takes sizes in units of 15 to the pixel, so this is 200 x 150 pixels. Resize
        // reads the size from the host and therefore has to follow it.
        host.setControlSize(200 * 15, 150 * 15);
        object = std::make_unique<TrelvoctlObject>(host);
        object->control().InitProperties();
        object->control().Show();
        object->control().Resize();
    }
    // Goes through Invoke, which reports a failure in its result where a direct call on the
    // control throws. The arguments are made from the elements of values, which must stay alive
    // until the call returns.
    InvokeResult saveImage(const std::string& file)
    {
        std::vector<Variant> values{Variant(file)};
        std::vector<VariantRef> args(values.begin(), values.end());
        return object->dispatch().Invoke("SaveImage", MemberKind::Method, args);
    }
};

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

} // namespace

TEST(ChartImage, ASizeBeyondTheLargestImageIsAnErrorAndNothingIsSaved)
{
    RasterObject o;
    Trelvoctl& c = o.object->control();
    // This only changes what the host reports; the Resize below reads it and asks for an image of
    // 400000000 pixels. The limit of 268435456 is 16384 x 16384, the form in which the message
    // names it.
    o.host.setControlSize(20000 * 15, 20000 * 15);
    try {
        c.Resize();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::OutOfMemory);
        EXPECT_NE(std::string(e.what()).find("16384 x 16384"), std::string::npos) << "names the limit: " << e.what();
    }
    c.Show3D(kTrue); // draws nothing, fails nothing
    const std::string file = tempFile("too-large.bmp");
    // A file left by an earlier run would spoil the check that nothing was saved, so it is removed
    // first.
    std::filesystem::remove(file);
    const InvokeResult saved = o.saveImage(file);
    ASSERT_FALSE(saved.ok()) << "a capture of an image that is not there is no success";
    EXPECT_EQ(saved.error->category, ErrorCategory::OutOfMemory);
    EXPECT_EQ(saved.error->code, static_cast<std::int32_t>(0x800A0007u));
    EXPECT_FALSE(std::filesystem::exists(file));

    // The failure must not last: with a size that fits, the same control gets an image again and
    // the same call saves it.
    o.host.setControlSize(200 * 15, 150 * 15);
    c.Resize();
    ASSERT_TRUE(o.saveImage(file).ok());
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}
