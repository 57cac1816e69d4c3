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
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

// Each test gets a directory of its own, removed with all it holds when the object goes. If
// mkdtemp fails the path stays empty, so tests assert on it before use.
struct Folder {
    fs::path path;
    Folder()
    {
        // mkdtemp replaces the X's in place, so it needs this writable buffer, which then holds
        // the name it made.
        std::string t = (fs::temp_directory_path() / "trelvo-saves-XXXXXX").string();
        path = mkdtemp(t.data()) ? fs::path(t) : fs::path();
    }
    ~Folder() { fs::remove_all(path); }
};

// Length and letter both follow from i, so a truncated or swapped file compares unequal: i = 3
// gives 1111 bytes of 'd'. Files 26 apart share a letter but differ in length by 962.
std::string content(int i)
{
    return std::string(static_cast<std::size_t>(1000 + i * 37), static_cast<char>('a' + i % 26));
}

// A file that can't be opened reads as an empty string, which no content(i) equals, since that has
// at least 1000 bytes.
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
        // "f17" gives 17; a name with no number after its first character makes stoi throw, which
        // fails the test.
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
    // Nothing creates the directory "missing". The call stands outside the try block, so its
    // failure has to surface from a later call.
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
    // A reported failure isn't used up: save() and finish() both keep throwing after the first
    // Error was caught.
    EXPECT_THROW(saves.save((dir.path / "later").string(), "z", "save image"), Error);
    EXPECT_THROW(saves.finish(), Error);
    EXPECT_FALSE(fs::exists(dir.path / "later"));
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedAddressSpace = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitizedAddressSpace = true;
#else
constexpr bool kSanitizedAddressSpace = false;
#endif
#else
constexpr bool kSanitizedAddressSpace = false;
#endif

// The address space this process has mapped, in bytes.
std::uint64_t mappedBytes()
{
    // VmSize is given in kB, hence the 1024; stoull skips the blanks before the number and stops
    // at the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// The stack size a std::thread gets by default, or 0 when it can't be queried, which the test
// below rejects.
std::uint64_t threadStackBytes()
{
    pthread_attr_t attr;
    std::size_t size = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

} // namespace

TEST(BackgroundSaves, AProcessShortOfThreadsStillSavesEveryFile)
{
    if (kSanitizedAddressSpace)
        GTEST_SKIP() << "the sanitizer reserves more address space than any limit allows";
    const std::uint64_t stack = threadStackBytes();
    ASSERT_GT(stack, 0u);
    // Room in the address space for none of the threads' stacks, or for two of eight.
    const struct {
        const char* what;
        // With 8 MiB stacks the first case leaves 6 MiB, less than one stack, and the second 24
        // MiB, of which two stacks take 16.
        std::uint64_t room;
    } cases[] = {{"no thread starts", stack * 3 / 4}, {"two threads of eight start", stack * 5 / 2 + (4u << 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder dir;
        ASSERT_FALSE(dir.path.empty());
        // The limit is set in a child, so the test process and the next case keep their own
        // address space.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // Every path through the child ends in _exit, which runs no destructors: dir's would
        // delete the files the parent has yet to read.
        if (child == 0) {
            const rlimit limit{mappedBytes() + c.room, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(3);
            // The limit holds: one thread more cannot start.
            std::vector<std::thread> probe;
            // Reserved up front, so the vector needn't grow while the limit is being tried out.
            probe.reserve(8);
            bool refused = false;
            try {
                for (int i = 0; i < 8; ++i)
                    probe.emplace_back([] {});
            } catch (const std::system_error&) {
                refused = true;
            }
            // Joined before the saves begin, so no probe thread runs beside theirs.
            for (std::thread& t : probe)
                t.join();
            if (!refused)
                ::_exit(4);
            try {
                // The twenty files come to 27030 bytes, far past the 2500 allowed, so they can't
                // all just wait in the queue for finish().
                app::BackgroundSaves saves(8, 2500);
                for (int i = 0; i < 20; ++i)
                    saves.save((dir.path / ("f" + std::to_string(i))).string(), content(i), "save image");
                saves.finish();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status means something only after a normal exit, so this check comes first.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_EQ(WEXITSTATUS(status), 0) << "2: a save failed, 3: no limit, 4: the limit let every thread start";
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(read(dir.path / ("f" + std::to_string(i))), content(i)) << i;
    }
}
