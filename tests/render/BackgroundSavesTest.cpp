// Files saved on threads of their own: each one whole, the first failure
// reported to the caller, nothing saved after it.
#include "BackgroundSaves.h"

#include "trelvo/platform/basics/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder()
    {
        std::string t = (fs::temp_directory_path() / "trelvo-saves-XXXXXX").string();
        path = mkdtemp(t.data()) ? fs::path(t) : fs::path();
    }
    ~Folder() { fs::remove_all(path); }
};

std::string content(int i)
{
    return std::string(static_cast<std::size_t>(1000 + i * 37), static_cast<char>('a' + i % 26));
}

std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(BackgroundSaves, SavesEveryFileWholeWithLittleRoomInTheQueue)
{
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    {
        // Room for about two files: save() must wait for the threads.
        app::BackgroundSaves saves(4, 2500);
        for (int i = 0; i < 200; ++i)
            saves.save((dir.path / ("f" + std::to_string(i))).string(), content(i), "save image");
        saves.finish();
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        ++files;
        const int i = std::stoi(e.path().filename().string().substr(1));
        EXPECT_EQ(read(e.path()), content(i)) << e.path();
    }
    EXPECT_EQ(files, 200) << "no temporary file is left";
}

TEST(BackgroundSaves, TheFirstFailureReachesTheCallerAndEndsTheSaves)
{
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    app::BackgroundSaves saves(3, 1 << 20);
    saves.save((dir.path / "missing" / "a").string(), "x", "save image");
    bool thrown = false;
    try {
        // The failure comes back from a later save, or at the latest from finish().
        for (int i = 0; i < 10000 && !thrown; ++i)
            saves.save((dir.path / ("after" + std::to_string(i))).string(), "y", "save image");
        saves.finish();
    } catch (const Error& e) {
        thrown = true;
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(thrown);
    EXPECT_THROW(saves.save((dir.path / "later").string(), "z", "save image"), Error);
    EXPECT_THROW(saves.finish(), Error);
    EXPECT_FALSE(fs::exists(dir.path / "later"));
}
