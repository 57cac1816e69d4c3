/*
 * Puts three questions to encoded picture bytes: what size their headers declare, whether that
 * size may be loaded, and whether the data runs to its end. The inputs are fixture files, a BMP
 * encoded in memory, and byte strings patched or written by hand, held as std::string and passed
 * on as byte spans. The size questions need no pixels, so a case can declare a side of 40000 with
 * nothing behind it.
 */
#include "TestFiles.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/raster/Bitmap.h"
#include "trelvo/platform/raster/PictureData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace trelvo;

namespace {

// The span borrows the string's memory, so the string must outlive it. A temporary such as
// whole.substr(0, keep) lives to the end of the full expression, long enough for a call made in
// that same expression.
std::span<const std::uint8_t> pictureBytesSpan(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string pictureFixture(const char* name)
{
    return trelvo::testing::readBytes(std::filesystem::path(TRELVO_TEST_DATA) / "pictures" / name);
}

std::string solidBitmapBytes(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF102030u);
    const std::vector<std::uint8_t> bytes = encodeBmp(p);
    return std::string(bytes.begin(), bytes.end());
}

// Low byte first, as GIF stores its numbers: 40000 is 0x9C40, so 0x40 goes to at and 0x9C to at +
// 1. Both positions must already exist in s.
void putLe16(std::string& s, std::size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

} // namespace

TEST(PictureData, DeclaredSizesComeFromTheHeadersAlone)
{
    const std::string gif = pictureFixture("four-pixels-one-clear.gif");
    std::string gifImageBeyondItsScreen = gif;
    const std::size_t descriptor = 13 + 12 + 8; // after the header, the colour table and the graphic control
    // 0x2C opens a GIF image descriptor. The assertion ends the test if the fixture is laid out
    // differently, before the patch lands in another field.
    ASSERT_EQ(gif[descriptor], '\x2c');
    // The opening byte, left and top take 1 + 2 + 2 bytes, which puts the width at offset 5. The
    // screen still says 2 x 2, and the expected 40000 x 2 shows that the wider image counts.
    putLe16(gifImageBeyondItsScreen, descriptor + 5, 40000); // the image's width
    // A PNG's signature and header chunk, its pixels never reached.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\0\x03", 24);
    const struct {
        const char* what;
        std::string bytes;
        std::optional<PictureSize> size;
    } cases[] = {
        {"gif", gif, PictureSize{2, 2}},
        {"gif image wider than its screen", gifImageBeyondItsScreen, PictureSize{40000, 2}},
        {"jpeg", pictureFixture("solid-orange.jpg"), PictureSize{16, 16}},
        {"jpeg cut before its frame", pictureFixture("solid-orange.jpg").substr(0, 20), std::nullopt},
        {"png", png, PictureSize{40000, 3}},
        {"bmp", solidBitmapBytes(7, 5), PictureSize{7, 5}},
        {"icon", pictureFixture("four-pixels-one-clear.ico"), std::nullopt},
        {"text", "0,0,0\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(declaredPictureSize(pictureBytesSpan(c.bytes)), c.size);
    }
}

TEST(PictureData, TooLargeAPictureIsRefusedNamingTheFileAndTheSize)
{
    EXPECT_NO_THROW(checkPictureSize("a.gif", PictureSize{kMaxPictureSide, 2}));
    // The area has a limit besides the side: 8192 x 8192 passes, while 8193 x 8192 below fails by
    // one more column. The area of 65535 x 65535 no longer fits a signed 32-bit int and must be
    // refused all the same.
    EXPECT_NO_THROW(checkPictureSize("a.gif", PictureSize{8192, 8192}));
    for (const PictureSize size : {PictureSize{kMaxPictureSide + 1, 1}, PictureSize{1, 40000}, PictureSize{8193, 8192},
                                   PictureSize{65535, 65535}}) {
        try {
            checkPictureSize("a.gif", size);
            ADD_FAILURE() << "no error for " << size.width << " x " << size.height;
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture);
            EXPECT_NE(std::string(e.what()).find("'a.gif'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::to_string(size.width) + " x "), std::string::npos) << e.what();
        }
    }
}

TEST(PictureData, AFileCutShortIsNotWhole)
{
    for (const char* name : {"four-pixels-one-clear.gif", "solid-orange.jpg"}) {
        SCOPED_TRACE(name);
        const std::string whole = pictureFixture(name);
        EXPECT_TRUE(pictureDataComplete(pictureBytesSpan(whole)));
        // Cut just before the end, in the middle, and at 13 bytes, which leaves a GIF its header
        // and screen descriptor and no image.
        for (std::size_t keep : {whole.size() - 2, whole.size() / 2, std::size_t(13)})
            EXPECT_FALSE(pictureDataComplete(pictureBytesSpan(whole.substr(0, keep)))) << keep;
    }
    const std::string bmp = solidBitmapBytes(7, 5);
    EXPECT_TRUE(pictureDataComplete(pictureBytesSpan(bmp)));
    EXPECT_FALSE(pictureDataComplete(pictureBytesSpan(bmp.substr(0, bmp.size() - 1))));
}
