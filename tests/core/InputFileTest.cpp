/*
 * Checks how InputFile opens and reads files and which errors it raises. Opening refuses folders,
 * devices and pipes and tells a missing file from a bad path, using the category and the action
 * text its caller passes in. Contents are then taken either whole, up to a byte limit, or as a
 * stream.
 */
#include "SpecialFiles.h"

#include "trelvo/platform/files/InputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace trelvo;
using trelvo::testing::FifoWithNoWriter;
namespace fs = std::filesystem;

namespace {

class InputFileTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// The category and message of opening `path`, or -1 when it opens.
    static std::pair<int, std::string> openError(const std::string& path)
    {
        try {
            InputFile f(path, ErrorCategory::InvalidArgument, "Reading");
        } catch (const Error& e) {
            // The category is returned as a number so that -1 can stand for a successful open.
            return {static_cast<int>(e.category()), e.what()};
        }
        return {-1, ""};
    }

    trelvo::testing::TempFolder m_dir;
};

} // namespace

TEST_F(InputFileTest, ReadsARegularFileWholeOrAsAStream)
{
    const std::string path = file("plain", "one\ntwo\n");
    InputFile whole(path, ErrorCategory::InvalidArgument, "Reading");
    EXPECT_EQ(whole.size(), 8u);
    // The limit is inclusive: 8 bytes may be read with a limit of 8.
    const std::vector<std::uint8_t> bytes = whole.readAll(8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\ntwo\n");

    InputFile streamed(path, ErrorCategory::InvalidArgument, "Reading");
    std::istream& in = streamed.stream();
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "one\ntwo\n");
    EXPECT_FALSE(in.bad());
}

// An ordinary blocking open of a pipe for reading waits until a writer appears. The pipe here has
// none, so the watchdog would fire if the open waited.
TEST_F(InputFileTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    FifoWithNoWriter fifo;
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {m_dir.path().string(), "it is a folder, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {"/dev/null", "it is a device, not a file"},
        {fifo.path(), "it is a pipe, not a file"},
    };
    for (const Case& c : cases) {
        const auto [category, message] = openError(c.path);
        EXPECT_EQ(category, static_cast<int>(ErrorCategory::InvalidArgument)) << c.path;
        EXPECT_EQ(message, "Reading: cannot open '" + c.path + "': " + c.why);
    }
    EXPECT_FALSE(fifo.watchdogFired()) << "an open waited for a writer";
}

TEST_F(InputFileTest, AMissingFileOrFolderIsNotFound)
{
    const std::string plain = file("plain", "x");
    EXPECT_EQ(openError((m_dir / "missing").string()).first, static_cast<int>(ErrorCategory::FileNotFound));
    // The parent of this path is a file rather than a folder, which counts as a path error; an
    // empty path counts as a missing file.
    EXPECT_EQ(openError(plain + "/below").first, static_cast<int>(ErrorCategory::PathNotFound));
    EXPECT_EQ(openError("").first, static_cast<int>(ErrorCategory::FileNotFound));
}

// The limit is enforced on the bytes actually read, not on the size seen at opening. The file has
// 5 bytes when opened and 200005 when read, so a limit of 10 fails even though the first size was
// within it.
TEST_F(InputFileTest, ReadingStopsAtTheBoundWhateverTheSizeSaid)
{
    const std::string path = file("growing", "12345");
    EXPECT_THROW(InputFile(path, ErrorCategory::InvalidArgument, "Reading").readAll(4), Error);

    // Opened at 5 bytes, it grows before it is read.
    InputFile grown(path, ErrorCategory::InvalidArgument, "Reading");
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(200000, 'x');
    try {
        grown.readAll(10);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::InvalidArgument);
        EXPECT_EQ(std::string(e.what()), "Reading: cannot read '" + path + "': it is larger than 10 bytes");
    }
    // A limit equal to the full size of 5 + 200000 bytes is enough.
    EXPECT_EQ(InputFile(path, ErrorCategory::InvalidArgument, "Reading").readAll(200005).size(), 200005u);
}
