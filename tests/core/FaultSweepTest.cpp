// Saves made to fail at each step of their atomic write in turn, and
// background pictures that cannot be read: every failure is reported and
// leaves what was there before.
#include "ControlFixture.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace trelvo;
using trelvo::testing::readBytes;
using trelvo::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no specified order, so the names are sorted to be comparable with a
// literal list.
std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Counts Change events, the surface's report that its picture was replaced.
struct ChangeCounter : EventSink {
    int changes = 0;
    void Change() override { ++changes; }
};

// ShownControl is a base class, so its control would be destroyed after the members declared here,
// among them the event sink it points to. TearDown resets the control while that sink is still
// alive.
class FaultSweep : public ::testing::Test, protected trelvo::testing::ShownControl {
protected:
    FaultSweep() : ShownControl(120, 90) {}
    void SetUp() override
    {
        control->setEventSink(&events);
        control->AddPoint3D(1, 2, 3, 3, 255);
        control->AddPoint3D(-4, 0.5, 2, 1, 0x00FF00);
        control->AddLine3DbyPoints(1, 2, 2, 0xFF0000);
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference. Clearing the hook here
        // keeps it from outliving them when an ASSERT leaves a test early.
        setWriteFaultHook({});
        control.reset();
    }

    fs::path dir() const { return m_dir.path(); }

    ChangeCounter events;

private:
    trelvo::testing::TempFolder m_dir;
};

// One row for each way of saving, so that the same checks run over all of them.
struct SaveKind {
    const char* what;
    const char* fileName;
    /// What the error message names: the method, or the host service it writes through.
    const char* operation;
    std::function<void(Trelvoctl&, const std::string&)> save;
};

const SaveKind kSaves[] = {
    {"SaveFigure", "figure.txt", "SaveFigure", [](Trelvoctl& c, const std::string& p) { c.SaveFigure(p); }},
    {"SaveImage", "chart.bmp", "SavePicture", [](Trelvoctl& c, const std::string& p) { c.SaveImage(p); }},
};

} // namespace

// Works in two passes: a save that succeeds records its steps, then the save is repeated once per
// recorded step with that step made to fail. A step added to the write is thus covered without
// changing the test.
TEST_F(FaultSweep, EachFailingStepOfASaveSaysWhatFailedAndLeavesNoTrace)
{
    for (const SaveKind& kind : kSaves) {
        SCOPED_TRACE(kind.what);
        // The steps of a save that goes through, and what it writes.
        std::vector<WriteStep> steps;
        // The hook's result decides the step: true makes it fail, false lets it go ahead.
        setWriteFaultHook([&](WriteStep step) {
            steps.push_back(step);
            return false;
        });
        const fs::path reference = dir() / (std::string("reference-") + kind.fileName);
        kind.save(c(), reference.string());
        const std::string written = readBytes(reference);
        // The folder listings below expect the target as the only name.
        fs::remove(reference);
        // Open, Flush and Rename make three, so at least one more step is required. It is an
        // ASSERT because front() and back() need a non-empty vector.
        ASSERT_GE(steps.size(), 4u);
        EXPECT_EQ(steps.front(), WriteStep::Open);
        EXPECT_EQ(steps.back(), WriteStep::Rename);
        EXPECT_NE(std::find(steps.begin(), steps.end(), WriteStep::Flush), steps.end());

        const fs::path target = dir() / kind.fileName;
        const std::string earlier = "the earlier file\r\nof two lines\r\n";
        writeBytes(target, earlier);
        for (std::size_t failing = 0; failing < steps.size(); ++failing) {
            SCOPED_TRACE("failing at step " + std::to_string(failing));
            std::size_t at = 0;
            // The counter starts at 0 for each attempt. With failing == 2 the first two steps
            // pass, the third fails, and any later call passes again.
            setWriteFaultHook([&](WriteStep) { return at++ == failing; });
            try {
                kind.save(c(), target.string());
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.category(), ErrorCategory::IoError) << e.what();
                const std::string message = e.what();
                EXPECT_NE(message.find(kind.operation), std::string::npos) << message;
                EXPECT_NE(message.find(target.string()), std::string::npos) << message;
            }
            // This holds for the rename too, so the target keeps its old bytes until the very last
            // step has succeeded.
            EXPECT_EQ(readBytes(target), earlier);
            EXPECT_EQ(namesIn(dir()), std::vector<std::string>{kind.fileName}) << "a temporary file is left";
        }
        // The control is none the worse: the next save goes through.
        setWriteFaultHook({});
        kind.save(c(), target.string());
        // Equality with the reference also shows that the failed attempts did not alter the figure
        // or the picture.
        EXPECT_EQ(readBytes(target), written);
        fs::remove(target);
    }
}

// No hook is set here: the errors come from the file system itself.
TEST_F(FaultSweep, ASaveOntoAFolderOrIntoAMissingOneFailsAndTouchesNothing)
{
    fs::create_directory(dir() / "occupied");
    writeBytes(dir() / "occupied" / "inside.txt", "kept");
    writeBytes(dir() / "a-file", "kept too");
    struct Target {
        const char* what;
        fs::path path;
    };
    const Target targets[] = {
        {"the name of a folder", dir() / "occupied"},
        {"a folder that does not exist", dir() / "missing" / "name"},
        {"a file where a folder should be", dir() / "a-file" / "name"},
    };
    for (const SaveKind& kind : kSaves)
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(kind.what) + " onto " + t.what);
            EXPECT_THROW(kind.save(c(), t.path.string()), Error);
            // Rules out both a leftover temporary file and a "missing" folder created on the way.
            EXPECT_EQ(namesIn(dir()), (std::vector<std::string>{"a-file", "occupied"}));
            EXPECT_EQ(namesIn(dir() / "occupied"), std::vector<std::string>{"inside.txt"});
            EXPECT_EQ(readBytes(dir() / "occupied" / "inside.txt"), "kept");
            EXPECT_EQ(readBytes(dir() / "a-file"), "kept too");
        }
}

namespace {

/// A valid 24-bit bitmap of w x h, and ways to spoil it.
std::vector<std::uint8_t> bitmap(int w, int h, bool indexed = false)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, 0xFF204080u);
    if (indexed) {
        // Entry 7 is the colour of the pixels without their top byte, so each pixel has a match in
        // the palette.
        p.palette.assign(256, 0);
        p.palette[7] = 0x204080;
    }
    return encodeBmp(p);
}

// Writes v with its low byte first, as bitmap headers store numbers: 1 << 20 becomes 00 00 10 00.
// The vector is taken by value, so the caller's sample stays intact for the next case. Nothing
// checks the range: at + 3 must lie inside the vector.
std::vector<std::uint8_t> with32(std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

std::vector<std::uint8_t> with16(std::vector<std::uint8_t> b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return b;
}

// resize would pad with zeros if size were larger than the vector, so callers must pass a smaller
// one.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> b, std::size_t size)
{
    b.resize(size);
    return b;
}

std::vector<std::uint8_t> bytesOf(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Offsets in a bitmap file's headers.
constexpr std::size_t kDataOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22, kBitCount = 28,
                      kCompression = 30, kColorsUsed = 46;

} // namespace

TEST_F(FaultSweep, ABackgroundPictureThatCannotBeReadFailsAndTheEarlierOneStays)
{
    const fs::path good = dir() / "good.bmp";
    const std::vector<std::uint8_t> goodBytes = bitmap(6, 4);
    writeBytes(good, std::string(goodBytes.begin(), goodBytes.end()));
    c().setPictureFileName(good.string());
    // Holding this pointer keeps the picture alive, so its address cannot be reused and the
    // pointer comparisons below really mean the same object.
    const std::shared_ptr<const Picture> earlier = c().PictWChart().picture();
    ASSERT_TRUE(earlier);
    ASSERT_EQ(earlier->width, 6);

    // A row of 6 pixels takes 18 bytes, padded to 20, so the file is 54 header bytes plus 80.
    // Cutting 5 bytes removes the last row's padding and its last pixel.
    const std::vector<std::uint8_t> small = bitmap(6, 4);
    // The palette starts at byte 54 with 4 bytes per colour, so the cut to 14 + 40 + 100 leaves 25
    // of the 256 entries.
    const std::vector<std::uint8_t> indexed = bitmap(6, 4, true);
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Most cases change a single field of a valid file, so that field alone is the reason for
    // refusal. Several aim at 32-bit arithmetic: 14 + 0xFFFFFFF2 wraps to 0, 2^31 colours of 4
    // bytes also wrap to 0, and a height of 0x80000000 has no positive counterpart. Other negative
    // heights are legal in the format and mean rows stored from the top down.
    const Bad bad[] = {
        {"an empty file", {}},
        {"text", bytesOf("this is not a picture\r\n")},
        {"a PNG, which this host does not read", bytesOf("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x06\0\0\0\x04\x08\x02")},
        {"the headers cut short", cut(small, 30)},
        {"the pixels cut short", cut(small, small.size() - 5)},
        {"the palette cut short", cut(indexed, 14 + 40 + 100)},
        {"pixels said to start past the end", with32(small, kDataOffset, 1u << 20)},
        {"pixels said to start at 4 GB", with32(small, kDataOffset, 0xFFFFFFF0u)},
        {"a header that wraps round 4 GB", with32(indexed, kHeaderSize, 0xFFFFFFF2u)},
        {"a header too small", with32(small, kHeaderSize, 12)},
        {"a huge width", with32(small, kWidth, 1u << 20)},
        {"a negative width", with32(small, kWidth, static_cast<std::uint32_t>(-6))},
        {"a zero height", with32(small, kHeight, 0)},
        {"the most negative height", with32(small, kHeight, 0x80000000u)},
        {"more pixels than allowed", with32(with32(small, kWidth, 30000), kHeight, 30000)},
        {"a large size and no pixels", with32(with32(small, kWidth, 8192), kHeight, 8192)},
        {"16 bits per pixel", with16(small, kBitCount, 16)},
        {"0 bits per pixel", with16(small, kBitCount, 0)},
        {"run-length compressed", with32(indexed, kCompression, 1)},
        {"a palette of 2^31 colours", with32(indexed, kColorsUsed, 0x80000000u)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // The path is the same for each case, so from the second on the name is already the stored
        // one, and setting it must still load the file again.
        const fs::path path = dir() / "bad.bmp";
        writeBytes(path, std::string(b.bytes.begin(), b.bytes.end()));
        // Cleared for each case, so the checks after the load speak of this attempt alone and not
        // of the good picture's own Change event.
        host.notifications.clear();
        events.changes = 0;
        try {
            c().setPictureFileName(path.string());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture) << e.what();
        }
        EXPECT_EQ(c().PictureFileName(), path.string()) << "the name is stored before the load";
        EXPECT_EQ(c().PictWChart().picture(), earlier);
        EXPECT_EQ(events.changes, 0);
        EXPECT_TRUE(host.notifications.empty());
    }

    // A file larger than any bitmap the decoder takes is refused before it is read in.
    const fs::path big = dir() / "big.bmp";
    // The file begins with a complete valid bitmap and is then stretched to 300 MiB, which leaves
    // its size as the reason to refuse it.
    writeBytes(big, std::string(small.begin(), small.end()));
    fs::resize_file(big, std::uintmax_t(300) << 20); // sparse: no disk is used
    try {
        c().setPictureFileName(big.string());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture) << e.what();
    }
    EXPECT_EQ(c().PictWChart().picture(), earlier);
    fs::remove(big);

    // A folder, a device that never ends, a FIFO that nobody writes to, and a file that is not there.
    trelvo::testing::FifoWithNoWriter fifo;
    // Reading /dev/zero to its end would never finish, and a plain blocking open of a FIFO waits
    // for a writer. The load must therefore turn these down without waiting on them.
    for (const std::string& special : {dir().string(), std::string("/dev/zero"), fifo.path()}) {
        try {
            c().setPictureFileName(special);
            ADD_FAILURE() << special << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPicture) << e.what();
        }
        EXPECT_EQ(c().PictWChart().picture(), earlier);
    }
    EXPECT_FALSE(fifo.watchdogFired()) << "the load waited for a writer";
    // A missing file has its own category, unlike the paths above, which exist but hold no
    // picture.
    try {
        c().setPictureFileName((dir() / "not-there.bmp").string());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::FileNotFound) << e.what();
    }
    EXPECT_EQ(c().PictWChart().picture(), earlier);

    // And a good one after all that is taken.
    c().setPictureFileName(good.string());
    // Loading the same file again makes a new Picture object, so the pointers differ while the
    // contents compare equal.
    EXPECT_NE(c().PictWChart().picture(), earlier);
    EXPECT_EQ(*c().PictWChart().picture(), *earlier);
}
