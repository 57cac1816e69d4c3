// The core as the Windows build compiles it: a control on the headless host,
// figure files and the atomic save through Windows' own file calls.
#include "ControlFixture.h"
#include "WinCheck.h"

#include "trelvo/automation/Registration.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <windows.h>

#include <fstream>
#include <iterator>

using namespace trelvo;
using trelvo::testing::ShownControl;

namespace {

// The folder is made once, on the first call, and later calls return the same path. The process id
// in its name keeps test runs going on at the same time out of each other's files.
std::wstring workFolder()
{
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW's result ends in a backslash, so the folder name is appended without a
        // separator.
        std::wstring f = std::wstring(temp) + L"trelvo-core-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(f.c_str(), nullptr);
        return f;
    }();
    return folder;
}

std::string workFile(const std::wstring& name)
{
    return fromWide(workFolder() + L"\\" + name);
}

// Reads the bytes as they lie on disk, with no line-end translation, so a test can look for
// "\r\n". A file that can't be opened gives "<missing>", which no test mistakes for an empty file.
std::string readAll(const std::string& path)
{
    // Sharing only reads makes this open fail while someone still holds the file for writing.
    HANDLE h = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

// Subfolders are not counted, so the "sweep" folder another test creates here doesn't change the
// number.
int filesInWorkFolder()
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((workFolder() + L"\\*").c_str(), &data);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        n += !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return n;
}

// Makes saves fail at one chosen step for as long as the object lives. The destructor clears the
// hook rather than restoring an earlier one, so these must not be nested.
struct FailAt {
    explicit FailAt(WriteStep step) { setWriteFaultHook([step](WriteStep s) { return s == step; }); }
    ~FailAt() { setWriteFaultHook({}); }
};

// MemberNotFound stands for "nothing was thrown", so this only suits calls that don't fail with
// that category themselves. Exceptions other than Error pass through.
template <typename F>
ErrorCategory failureOf(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.category();
    }
    return ErrorCategory::MemberNotFound;
}

} // namespace

WIN_TEST(FigureSavedAndLoadedBackThroughWindowsFiles)
{
    ShownControl a;
    CHECK(a.control->AddLine3D(0, 0, 0, 1.5, -2, 3e-7, 2, 255));
    CHECK(a.control->AddPoint3D(4, 5, 6, 3, 0x00FF00));
    const std::string file = workFile(L"figure.txt");
    a.control->SaveFigure(file);
    const std::string text = readAll(file);
    CHECK(text.find("\r\n") != std::string::npos);
    CHECK(text.find("3E-07") != std::string::npos);

    ShownControl b;
    CHECK_EQ(b.control->loadFigureReport(file), std::string());
    // The line brings two points, its ends, and AddPoint3D the third. The 1.5 expected below is
    // the x of the line's second end.
    CHECK_EQ(b.figure().pointCount(), 3);
    CHECK_EQ(b.figure().lineCount(), 1);
    CHECK_EQ(b.figure().point(2).x, 1.5);
}

WIN_TEST(AFailedSaveLeavesTheEarlierFileAndNoTemporaryFile)
{
    const std::string file = workFile(L"atomic.txt");
    writeFileAtomically(file, "first", "Test");
    // Counted after the first save, so atomic.txt is included and any higher number later means a
    // temporary was left behind.
    const int filesBefore = filesInWorkFolder();
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Rename}) {
        // Lives for one pass of the loop, so the hook is gone before the next step is tried and
        // before the final save, which has to succeed.
        FailAt fault(step);
        CHECK(failureOf([&] { writeFileAtomically(file, "second", "Test"); }) != ErrorCategory::MemberNotFound);
        CHECK_EQ(readAll(file), std::string("first"));
        CHECK_EQ(filesInWorkFolder(), filesBefore);
    }
    writeFileAtomically(file, "second", "Test");
    CHECK_EQ(readAll(file), std::string("second"));
    CHECK_EQ(filesInWorkFolder(), filesBefore);
}

WIN_TEST(TheNextSaveRemovesTemporariesOfProcessesThatAreGone)
{
    // A folder of its own: a process looks for stale temporaries in a folder once a minute at most.
    const std::wstring folder = workFolder() + L"\\sweep";
    CreateDirectoryW(folder.c_str(), nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so this must be an array and not a literal.
    wchar_t command[] = L"cmd.exe /c exit 0";
    CHECK(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                         &process));
    // The process must have ended before its id can stand for an owner that is gone.
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::wstring gone = std::to_wstring(process.dwProcessId);
    const std::wstring self = std::to_wstring(GetCurrentProcessId());
    auto make = [&](const std::wstring& name) {
        const HANDLE h = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                     nullptr);
        CloseHandle(h);
    };
    auto exists = [&](const std::wstring& name) {
        return GetFileAttributesW((folder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    // Two target names, because a save of chart.bmp is also expected to clear what was left for
    // other.bmp.
    const std::wstring stale[] = {L"chart.bmp.trelvo-tmp-" + gone + L"-0000000a",
                                  L"other.bmp.trelvo-tmp-" + gone + L"-0000000b"};
    // These must survive: one whose process is still running (this one), one with a different
    // suffix, and one with nothing after the last dash.
    const std::wstring kept[] = {L"chart.bmp.trelvo-tmp-" + self + L"-0000000c", L"chart.bmp.tmp-1a2b",
                                 L"chart.bmp.trelvo-tmp-" + gone + L"-"};
    for (const std::wstring& name : stale)
        make(name);
    for (const std::wstring& name : kept)
        make(name);
    // One still open, as a saver holds its temporary, is not taken from it.
    const std::wstring open = L"chart.bmp.trelvo-tmp-" + gone + L"-0000000d";
    // Share mode 0 keeps others from deleting the file while the handle is open, so it is closed
    // only after the checks.
    const HANDLE held = CreateFileW((folder + L"\\" + open).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                    nullptr);
    CHECK(held != INVALID_HANDLE_VALUE);

    // The first save in this folder is the one that sweeps, so all the files have to be in place
    // by now.
    writeFileAtomically(fromWide(folder + L"\\chart.bmp"), "new", "Test");
    CHECK_EQ(readAll(fromWide(folder + L"\\chart.bmp")), std::string("new"));
    for (const std::wstring& name : stale)
        CHECK(!exists(name));
    for (const std::wstring& name : kept)
        CHECK(exists(name));
    CHECK(exists(open));
    CloseHandle(held);
}

WIN_TEST(ReplacingAFileKeepsItsAttributes)
{
    const std::string file = workFile(L"hidden.txt");
    writeFileAtomically(file, "one", "Test");
    SetFileAttributesW(toWide(file).c_str(), FILE_ATTRIBUTE_HIDDEN);
    writeFileAtomically(file, "two", "Test");
    CHECK_EQ(readAll(file), std::string("two"));
    // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has every bit set and
    // would pass this test. The read above rules that out.
    CHECK(GetFileAttributesW(toWide(file).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

WIN_TEST(AReadOnlyFileIsNotReplaced)
{
    const std::string file = workFile(L"read-only.txt");
    writeFileAtomically(file, "one", "Test");
    SetFileAttributesW(toWide(file).c_str(), FILE_ATTRIBUTE_READONLY);
    // The file does exist; FileNotFound is the category expected for a target that can't be
    // replaced, as for a folder in the next test.
    CHECK(failureOf([&] { writeFileAtomically(file, "two", "Test"); }) == ErrorCategory::FileNotFound);
    CHECK_EQ(readAll(file), std::string("one"));
    CHECK(GetFileAttributesW(toWide(file).c_str()) & FILE_ATTRIBUTE_READONLY);
    // Without this the read-only file would resist deletion and later saves.
    SetFileAttributesW(toWide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

WIN_TEST(SaveFailuresAreNamedLikeOnTheOtherPlatforms)
{
    CHECK(failureOf([] { writeFileAtomically(workFile(L"no-such-folder\\f.txt"), "x", "Test"); })
          == ErrorCategory::PathNotFound);
    CHECK(failureOf([] { writeFileAtomically(fromWide(workFolder()), "x", "Test"); }) == ErrorCategory::FileNotFound);
    CHECK(failureOf([] { writeFileAtomically("", "x", "Test"); }) == ErrorCategory::InvalidArgument);
}

WIN_TEST(FileNamesAreUtf8AndReachWindowsAsWideNames)
{
    // Saved and read back under a name the ANSI code page cannot spell.
    const std::wstring wide = L"fig\u00E9-\u03A9.txt";
    const std::string file = workFile(wide);
    ShownControl a;
    CHECK(a.control->AddPoint3D(1, 2, 3, 2, 255));
    a.control->SaveFigure(file);
    // Asks Windows for the original wide name directly. A name garbled the same way by save and
    // load would pass the reload below, but not this.
    CHECK(GetFileAttributesW((workFolder() + L"\\" + wide).c_str()) != INVALID_FILE_ATTRIBUTES);
    ShownControl b;
    CHECK_EQ(b.control->loadFigureReport(file), std::string());
    CHECK_EQ(b.figure().pointCount(), 1);
    CHECK_EQ(toWide(fromWide(wide)) == wide, true);
}

// The library is linked into this program, so the path expected is that of the executable, which a
// null module handle stands for.
WIN_TEST(TheLibraryFileIsTheModuleTheCodeCameFrom)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    CHECK_EQ(libraryFilePath(), fromWide(self));
}

int main()
{
    return trelvo::wintest::runAll();
}
