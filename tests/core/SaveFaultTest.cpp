#include "ControlFixture.h"
#include "TempFolder.h"

#include "trelvo/platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace trelvo;
using trelvo::testing::ShownControl;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Fails the one step named, for as long as it lives.
struct FailAt {
    explicit FailAt(WriteStep step)
    {
        setWriteFaultHook([step](WriteStep s) { return s == step; });
    }
    ~FailAt() { setWriteFaultHook({}); }
};

} // namespace

TEST(SaveFaults, EveryFailingStepReportsAndLeavesTheEarlierFileAsItWas)
{
    namespace fs = std::filesystem;
    // A folder of its own: two suites may run at once on one machine.
    const trelvo::testing::TempFolder folder;
    const fs::path& dir = folder.path();

    struct Saver {
        const char* what;
        std::function<void(Trelvoctl&, const std::string&)> save;
    } savers[] = {
        {"SaveFigure", [](Trelvoctl& c, const std::string& f) { c.SaveFigure(f); }},
        {"SaveImage", [](Trelvoctl& c, const std::string& f) { c.SaveImage(f); }},
    };
    const WriteStep steps[] = {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Rename};

    for (const Saver& saver : savers) {
        ShownControl f;
        f.c().AddLine3D(0, 0, 0, 1, 2, 3, 2, 255);
        const std::string file = (dir / (std::string(saver.what) + ".out")).string();
        saver.save(f.c(), file);
        const std::string earlier = readAll(file);
        ASSERT_FALSE(earlier.empty()) << saver.what;

        // The next save would write something else.
        f.c().AddPoint3D(5, 5, 5, 3, 0);
        f.c().setBackColor(0x00FF00);
        for (WriteStep step : steps) {
            FailAt fault(step);
            EXPECT_THROW(saver.save(f.c(), file), Error) << saver.what << " step " << static_cast<int>(step);
            EXPECT_TRUE(readAll(file) == earlier) << saver.what << " step " << static_cast<int>(step);
        }
        // Nothing is left beside the file.
        int entries = 0;
        for (const auto& e : fs::directory_iterator(dir))
            entries += e.path().filename().string().rfind(saver.what, 0) == 0;
        EXPECT_EQ(entries, 1) << saver.what;
        // And with no fault the save goes through.
        saver.save(f.c(), file);
        EXPECT_FALSE(readAll(file) == earlier) << saver.what;
    }
}
