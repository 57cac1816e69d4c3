// What a save does to the file it replaces: the permission bits, owner and
// group stay, a link stays a link, and the process umask is never touched.
#include "ControlFixture.h"
#include "SpecialFiles.h"

#include "trelvo/automation/Registration.h"
#include "trelvo/io/FilePropertyBag.h"
#include "trelvo/platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trelvo;
using trelvo::testing::ShownControl;
namespace fs = std::filesystem;

namespace {

std::atomic<int> g_umaskCalls{0};

} // namespace

// Every umask call of the process, the library's included, passes through here:
// a save that reads the umask by setting it would show up.
extern "C" mode_t umask(mode_t mask)
{
    // The count goes up before the call is passed on as a raw system call; calling umask by name
    // here would recurse without end.
    ++g_umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

// One way of writing a file, with the name that failure traces show, so that a test can put the
// same demand on each of them.
struct Saver {
    const char* what;
    std::function<void(const std::string&)> save;
};

class AtomicSave : public ::testing::Test {
protected:
    // One segment gives the figure some content before a test saves it.
    void SetUp() override { m_control.c().AddLine3D(0, 0, 0, 1, 2, 3, 2, 255); }

    fs::path at(const std::string& name) const { return m_dir / name; }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static struct stat statOf(const fs::path& p)
    {
        // lstat describes a link itself and not the file it leads to, which the link test relies
        // on. If it fails, the test is marked failed and the zeroed record is returned.
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st;
    }
    /// The names in a folder, to show that no temporary file is left behind.
    static std::vector<std::string> namesIn(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<Saver> savers()
    {
        return {
            {"SaveFigure", [this](const std::string& f) { m_control.c().SaveFigure(f); }},
            {"SaveImage", [this](const std::string& f) { m_control.c().SaveImage(f); }},
            {"property bag",
             [this](const std::string& f) {
                 FilePropertyBag bag;
                 m_control.c().WriteProperties(bag);
                 bag.set("angle1", 12.5);
                 bag.save(f);
             }},
            {"writeFileAtomically", [](const std::string& f) { writeFileAtomically(f, "new content", "Saving"); }},
            {"AtomicFileBatch",
             [](const std::string& f) {
                 AtomicFileBatch batch;
                 batch.add(f, "new content", "Saving");
                 batch.commit();
             }},
        };
    }

    trelvo::testing::TempFolder m_dir;
    ShownControl m_control;
};

/// Sets the process umask for as long as it lives.
struct UmaskGuard {
    // Both calls go through the counting umask above, so a test that uses this guard adds two to
    // the count each time.
    explicit UmaskGuard(mode_t mask) : old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old); }
    mode_t old;
};

} // namespace

TEST_F(AtomicSave, KeepsThePermissionBitsOfTheFileItReplaces)
{
    for (const Saver& s : savers()) {
        // A file newly created under a common umask such as 022 would come out as 0644, which is
        // none of these modes, so a save that forgets to copy the bits fails here.
        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0664)}) {
            SCOPED_TRACE(std::string(s.what) + " over a file of mode " + std::to_string(mode));
            const fs::path target = at("target");
            // All four modes let the owner write, so later rounds can refill the file in place
            // before chmod gives it the next mode.
            write(target, "earlier content");
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);
            s.save(target.string());
            EXPECT_NE(read(target), "earlier content");
            // The mask 07777 drops the file type and keeps the set-id and sticky bits along with
            // the ordinary permissions.
            EXPECT_EQ(statOf(target).st_mode & 07777, mode);
            EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"target"});
        }
    }
}

TEST_F(AtomicSave, AFileTheSaverMayNotWriteIsNotReplaced)
{
    // Root may write any file: then the save runs in a child process as an ordinary user.
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    if (root) {
        // The ordinary user must be able to create and rename files in the folder, so that a
        // refusal can only come from the mode of the file itself.
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 0777), 0);
    }
    for (const Saver& s : savers()) {
        SCOPED_TRACE(s.what);
        const fs::path target = at("read-only");
        // The file left by the round before is read-only, and without root it could not be opened
        // for writing again, so it is removed first.
        fs::remove(target);
        write(target, "earlier content");
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), nobody, nogroup), 0);
        }
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);

        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // The child leaves through _exit on every path, so it never returns into the test runner
        // and never runs the parent's exit handlers. Its exit code is the only thing it reports
        // back.
        if (child == 0) {
            // The group goes first: once the user id is given up, the process no longer has the
            // right to change its group.
            if (root && (::setgid(nogroup) != 0 || ::setuid(nobody) != 0))
                ::_exit(3);
            int outcome = 1; // saved
            try {
                s.save(target.string());
            } catch (const Error& e) {
                // Only the FileNotFound category counts as the expected refusal; another Error, or
                // any other exception, gives 2.
                outcome = e.category() == ErrorCategory::FileNotFound ? 0 : 2;
            } catch (...) {
                outcome = 2;
            }
            ::_exit(outcome);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this is settled before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save went through, 2: another error, 3: no ordinary user";
        EXPECT_TRUE(read(target) == "earlier content") << "the file was replaced";
        EXPECT_EQ(statOf(target).st_mode & 07777, 0444u);
        EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{"read-only"});
    }
}

TEST_F(AtomicSave, ANewFileGetsThePermissionsTheUmaskLeaves)
{
    // The expected modes are 0644 for mask 022, 0640 for 027 and 0600 for 077.
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        UmaskGuard guard(mask);
        // Each mask gets a file name of its own, since a file already there would keep its old
        // mode. The number is written in decimal, so 022 gives new-18.
        const fs::path target = at("new-" + std::to_string(mask));
        writeFileAtomically(target.string(), "x", "Saving");
        EXPECT_EQ(statOf(target).st_mode & 07777, 0666 & ~mask) << "umask " << mask;
    }
}

TEST_F(AtomicSave, NeverChangesTheProcessUmask)
{
    // The count is shared by the whole process and other tests may have raised it, so only the
    // difference matters.
    const int before = g_umaskCalls;
    for (const Saver& s : savers())
        s.save(at(std::string(s.what) + ".out").string());
    // Registration writes a file too, so it is held to the same rule as the savers.
    registerServer(at("registry").string());
    EXPECT_EQ(g_umaskCalls - before, 0);
}

TEST_F(AtomicSave, ALinkStaysALinkAndTheFileItNamesIsReplacedInItsOwnFolder)
{
    // a -> b -> ../elsewhere/real, both links relative to their own folders.
    fs::create_directories(at("here"));
    fs::create_directories(at("elsewhere"));
    write(at("elsewhere/real"), "earlier content");
    // The mode is set once, before the loop. Refilling the file keeps its mode, so bits lost by
    // one saver would stay lost for the rest.
    ASSERT_EQ(::chmod(at("elsewhere/real").c_str(), 0640), 0);
    fs::create_symlink("../elsewhere/real", at("here/b"));
    fs::create_symlink("b", at("here/a"));
    for (const Saver& s : savers()) {
        SCOPED_TRACE(s.what);
        write(at("elsewhere/real"), "earlier content");
        s.save(at("here/a").string());
        // Both links are checked, because a save that followed only the first would put a regular
        // file in the place of b.
        EXPECT_TRUE(S_ISLNK(statOf(at("here/a")).st_mode));
        EXPECT_TRUE(S_ISLNK(statOf(at("here/b")).st_mode));
        EXPECT_NE(read(at("elsewhere/real")), "earlier content");
        EXPECT_EQ(statOf(at("elsewhere/real")).st_mode & 07777, 0640u);
        EXPECT_EQ(namesIn(at("here")), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(namesIn(at("elsewhere")), std::vector<std::string>{"real"});
    }

    // A link to a file not there yet creates that file.
    fs::create_symlink("made-by-the-save", at("here/dangling"));
    // The target is a bare name, so it is looked up in the folder of the link, and the new file
    // appears there.
    writeFileAtomically(at("here/dangling").string(), "x", "Saving");
    EXPECT_TRUE(S_ISLNK(statOf(at("here/dangling")).st_mode));
    EXPECT_EQ(read(at("here/made-by-the-save")), "x");

    // A loop of links is an error, and nothing is written.
    fs::create_symlink("loop2", at("here/loop1"));
    fs::create_symlink("loop1", at("here/loop2"));
    EXPECT_THROW(writeFileAtomically(at("here/loop1").string(), "x", "Saving"), Error);
    // The six are a, b, dangling, made-by-the-save, loop1 and loop2; a seventh would be a leftover
    // temporary file.
    EXPECT_EQ(namesIn(at("here")).size(), 6u);
}

TEST_F(AtomicSave, ANameWithNoRoomForTheSuffixTakesAShortTemporaryName)
{
    const std::string name(250, 'n'); // a name may have 255 bytes; with ".tmp-" and 8 letters it would not fit
    writeFileAtomically(at(name).string(), "long", "Saving");
    EXPECT_EQ(read(at(name)), "long");
    // The first save created the file and this one replaces it, so the short temporary name is
    // tried in both cases.
    writeFileAtomically(at(name).string(), "longer", "Saving");
    EXPECT_EQ(read(at(name)), "longer");
    EXPECT_EQ(namesIn(m_dir.path()), std::vector<std::string>{name});
}

TEST_F(AtomicSave, ADeviceOrAFifoIsNotReplacedByAFile)
{
    trelvo::testing::FifoWithNoWriter fifo;
    for (const Saver& s : savers()) {
        SCOPED_TRACE(s.what);
        try {
            s.save(fifo.path());
            // This records a failure without throwing, so the handler below does not mistake it
            // for the error it waits for.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(S_ISFIFO(statOf(fifo.path()).st_mode));
        EXPECT_EQ(namesIn(fs::path(fifo.path()).parent_path()), std::vector<std::string>{"fifo"});
    }
    // A plain open of a fifo waits until the other end is opened. The watchdog staying quiet shows
    // that no save hung there.
    EXPECT_FALSE(fifo.watchdogFired());
}

TEST_F(AtomicSave, KeepsTheOwnerAndGroupWhereTheSaverMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a saver running as root may give a file to another user";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    for (const Saver& s : savers()) {
        SCOPED_TRACE(s.what);
        const fs::path target = at("owned");
        // From the second round on the file belongs to another user, which does not stop root from
        // refilling it.
        write(target, "earlier content");
        ASSERT_EQ(::chown(target.c_str(), nobody, nogroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        s.save(target.string());
        const struct stat st = statOf(target);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nogroup);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

namespace {

/// The id of a process that has come and gone.
pid_t goneProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string temporaryOf(const std::string& stem, pid_t owner, const char* tag = "abcdEFGH")
{
    return stem + ".trelvo-tmp-" + std::to_string(owner) + "-" + tag;
}

/// Whether the file system of `dir` makes files with no name (O_TMPFILE).
bool makesUnnamedFiles(const fs::path& dir)
{
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

} // namespace

TEST_F(AtomicSave, ASaveKilledMidwayLeavesTheEarlierFileAndNoTemporaryForLong)
{
    const std::string earlier = "earlier content";
    const std::string content(8 << 20, 'n');
    // Killed as it starts writing, with the data written but not on disk, and
    // when the file is whole under a temporary name, about to be renamed.
    for (const WriteStep killedAt : {WriteStep::Write, WriteStep::Flush, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(killedAt));
        // A folder of its own: a process looks for stale temporaries in a folder once a minute at most.
        const fs::path dir = at("killed-" + std::to_string(static_cast<int>(killedAt)));
        fs::create_directories(dir);
        const fs::path target = dir / "chart.bmp";
        write(target, earlier);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            setWriteFaultHook([killedAt](WriteStep s) {
                if (s == killedAt)
                    ::raise(SIGKILL);
                return false;
            });
            try {
                writeFileAtomically(target.string(), content, "Saving");
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
        EXPECT_EQ(read(target), earlier);
        EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);

        // A file with no name is gone with its process; only a named one stays behind.
        std::vector<std::string> left{"chart.bmp"};
        if (killedAt == WriteStep::Rename || !makesUnnamedFiles(dir)) {
            const std::vector<std::string> names = namesIn(dir);
            ASSERT_EQ(names.size(), 2u);
            EXPECT_EQ(names[0], "chart.bmp");
            EXPECT_EQ(names[1].rfind(temporaryOf("chart.bmp", child, ""), 0), 0u) << names[1];
        } else {
            EXPECT_EQ(namesIn(dir), left);
        }

        // The next save of the file takes the temporary away.
        writeFileAtomically(target.string(), "next", "Saving");
        EXPECT_EQ(read(target), "next");
        EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);
        EXPECT_EQ(namesIn(dir), left);
    }
}

TEST_F(AtomicSave, TheNextSaveRemovesTemporariesOfProcessesThatAreGoneAndOnlyThose)
{
    const pid_t gone = goneProcess();
    ASSERT_GT(gone, 0);
    const fs::path dir = at("sweep");
    fs::create_directories(dir);
    const std::vector<std::string> stale{
        temporaryOf("chart.png", gone),
        temporaryOf("other.png", gone),
        temporaryOf("", gone), // the short name of a file whose own name was too long
    };
    for (const std::string& name : stale)
        write(dir / name, "stale");
    const std::vector<std::string> kept{
        temporaryOf("chart.png", ::getppid()),        // its process still runs
        temporaryOf("chart.png", ::getpid()),         // a save of this process, on another thread
        temporaryOf("chart.png", gone, "locked12"),   // a saver this process cannot see still holds it
        temporaryOf("chart.png", gone, "folder12"),   // no file
        temporaryOf("chart.png", gone, "symlink1"),   // not a file of a save
        "chart.png.tmp-abcdEFGH",                     // not of this saver
        "chart.png.trelvo-tmp-x-abcdEFGH",
        "chart.png.trelvo-tmp-" + std::to_string(gone) + "-",
        "chart.png.trelvo-tmp-0-abcdEFGH",
        "notes.txt",
    };
    for (const std::string& name : kept) {
        if (name.find("folder12") != std::string::npos)
            fs::create_directory(dir / name);
        else if (name.find("symlink1") != std::string::npos)
            fs::create_symlink("notes.txt", dir / name);
        else
            write(dir / name, "kept");
    }
    // A lock of another process: the saver's own locks would let it in.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        const int fd = ::open((dir / temporaryOf("chart.png", gone, "locked12")).c_str(), O_RDONLY);
        const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &locked, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char locked = 0;
    const ssize_t told = ::read(ready[0], &locked, 1);
    ::close(ready[0]);

    writeFileAtomically((dir / "chart.png").string(), "new", "Saving");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(told == 1 && locked == 'y') << "the other process took no lock";

    std::vector<std::string> expected = kept;
    expected.push_back("chart.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected);
    EXPECT_EQ(read(dir / "chart.png"), "new");
}

TEST_F(AtomicSave, ABatchPutsItsFilesInPlaceOnlyWhenCommittedAndLeavesNoTemporary)
{
    write(at("kept"), "old");
    std::vector<std::string> names{"kept"};
    {
        AtomicFileBatch batch;
        // Added from several threads at once, as a sequence's saves are.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = t; i < 40; i += 4)
                    batch.add(at("f" + std::to_string(i)).string(), std::string(100 + i, 'a' + i % 26), "Saving");
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(batch.add(at("kept").string(), "new", "Saving"), 41u);
        EXPECT_FALSE(fs::exists(at("f0"))) << "in place before the commit";
        EXPECT_EQ(read(at("kept")), "old");
        batch.commit();
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(read(at("f" + std::to_string(i))), std::string(100 + i, 'a' + i % 26)) << i;
            names.push_back("f" + std::to_string(i));
        }
        EXPECT_EQ(read(at("kept")), "new");
        // A batch goes on after a commit; what is never committed is removed.
        batch.add(at("uncommitted").string(), "x", "Saving");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesIn(m_dir.path()), names);
}

TEST_F(AtomicSave, ABatchThatFailsLeavesTheEarlierFilesOfItsFailedPartAndNoTemporary)
{
    for (const WriteStep step : {WriteStep::Flush, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        write(at("a"), "old a");
        write(at("b"), "old b");
        AtomicFileBatch batch;
        batch.add(at("a").string(), "new a", "Saving");
        batch.add(at("b").string(), "new b", "Saving");
        // The second file's step fails: the first may already be in place
        // when the rename fails, never before its data was flushed.
        int calls = 0;
        setWriteFaultHook([&](WriteStep s) { return s == step && ++calls == 2; });
        EXPECT_THROW(batch.commit(), Error);
        setWriteFaultHook({});
        EXPECT_EQ(read(at("a")), step == WriteStep::Rename ? "new a" : "old a");
        EXPECT_EQ(read(at("b")), "old b");
        EXPECT_EQ(namesIn(m_dir.path()), (std::vector<std::string>{"a", "b"}));
    }
}
