/*
 * Saves a file on Windows so that readers of the target name find either the earlier content or
 * the new one, whole. The target is checked and leftovers of dead processes are swept before a new
 * temporary is created, written, flushed, closed and moved over the target. That order matters:
 * the flush must come before the move, and the move needs the handle closed. Each failure after
 * creation deletes the temporary and then throws through one function that maps system codes to
 * error categories. The batch class hands each file straight to this path, so nothing waits for
 * its commit.
 */
#include "trelvo/platform/files/AtomicFile.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/SaveTemporaries.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <optional>

namespace trelvo {

namespace {

std::string systemMessage(DWORD err)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(err);
    // The system allocated this buffer, and the text has been copied out of it by now.
    if (text)
        LocalFree(text);
    // System texts end in a full stop and a line end, which would break the message they are put
    // into: "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return fromWide(message);
}

// The same categories as the other platforms give for the same causes.
[[noreturn]] void fail(const char* operation, const std::string& path, DWORD err, const char* step)
{
    // Codes not listed below, such as that of a full disk, stay I/O errors.
    ErrorCategory category = ErrorCategory::IoError;
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        category = ErrorCategory::PathNotFound;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DIRECTORY:
        category = ErrorCategory::FileNotFound;
        break;
    default: break;
    }
    throw Error(category, std::string(operation) + ": cannot " + step + " '" + path + "': " + systemMessage(err));
}

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_h; }
    // May be called twice: the first call gives up the handle even when closing fails, so the
    // destructor then does nothing.
    bool close()
    {
        if (m_h == INVALID_HANDLE_VALUE)
            return true;
        const bool ok = CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

std::wstring temporaryName(const std::wstring& target)
{
    // Atomic, so that threads saving at the same moment get different names; the process ID in the
    // name keeps processes apart. The first tag is 00000001.
    static std::atomic<unsigned> counter{0};
    wchar_t tag[16];
    std::swprintf(tag, 16, L"%08x", ++counter);
    return toWide(saveTemporaryName(fromWide(target), GetCurrentProcessId(), fromWide(tag)));
}

bool processIsGone(DWORD id)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while somebody holds a handle to it, so its exit code
    // decides.
    const bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return gone;
}

// Removes the temporaries beside `target` that saves of processes now gone
// left behind. A temporary still being written is open without sharing, so
// that deleting it fails.
void removeStaleTemporaries(const std::wstring& target)
{
    const std::size_t slash = target.find_last_of(L"\\/");
    // The separator is kept, so that names can be appended directly: "C:\data\a.txt" gives
    // "C:\data\". A bare name gives an empty folder, which searches the current one.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    if (!staleTemporarySweepDue(fromWide(folder)))
        return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"*.trelvo-tmp-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::optional<unsigned long> owner = saveTemporaryOwner(fromWide(found.cFileName));
        // Temporaries of this process are skipped, since another thread may be about to rename one
        // of them.
        if (owner && *owner != GetCurrentProcessId() && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            && processIsGone(static_cast<DWORD>(*owner)))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

void writeFileAtomically(const std::string& path, std::string_view content, const char* operation)
{
    if (path.empty())
        throw Error(ErrorCategory::InvalidArgument, std::string(operation) + ": empty file name");
    const std::wstring target = toWide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // Decides below how the file is moved into place. A target that appears after this point makes
    // the plain move fail, as that move is not told to overwrite.
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(operation, path, ERROR_DIRECTORY, "create");
    removeStaleTemporaries(target);

    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    // Reported when the hook makes the open fail, as no system call has set a code then.
    DWORD err = ERROR_WRITE_FAULT;
    if (!writeFaultInjected(WriteStep::Open)) {
        for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
            temp = temporaryName(target);
            // CREATE_NEW refuses a name already in use instead of overwriting that file. Only this
            // clash is worth another name; any other error ends the loop.
            created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            err = GetLastError();
            if (created == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS)
                break;
        }
    }
    if (created == INVALID_HANDLE_VALUE)
        fail(operation, path, err, "create");
    Handle file(created);

    // Closes before deleting, because a file opened without sharing cannot be deleted while it is
    // open. It never returns, as fail() throws, so the callers need no return of their own.
    auto abandon = [&](DWORD e, const char* step) {
        file.close();
        DeleteFileW(temp.c_str());
        fail(operation, path, e, step);
    };

    std::size_t done = 0;
    while (done < content.size()) {
        if (writeFaultInjected(WriteStep::Write))
            abandon(ERROR_WRITE_FAULT, "write");
        // WriteFile takes a 32-bit count, so large content goes in pieces of at most 1 GiB: 2.5
        // GiB is written as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr))
            abandon(GetLastError(), "write");
        done += written;
    }
    // Empty content never enters the loop, so its write step is asked about here.
    if (content.empty() && writeFaultInjected(WriteStep::Write))
        abandon(ERROR_WRITE_FAULT, "write");
    if (writeFaultInjected(WriteStep::Flush))
        abandon(ERROR_WRITE_FAULT, "flush");
    // Without this, a power loss after the rename could leave the target name on content that
    // never reached the disk.
    if (!FlushFileBuffers(file.get()))
        abandon(GetLastError(), "flush");
    // The handle shares nothing, so the move below would fail while it is open.
    if (!file.close()) {
        const DWORD e = GetLastError();
        DeleteFileW(temp.c_str());
        fail(operation, path, e, "close");
    }

    bool moved = false;
    err = ERROR_WRITE_FAULT;
    if (!writeFaultInjected(WriteStep::Rename)) {
        // Replacing keeps the earlier file's attributes and access rights.
        moved = replacing ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                         nullptr, nullptr)
                          : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!moved)
            err = GetLastError();
    }
    if (!moved) {
        DeleteFileW(temp.c_str());
        fail(operation, path, err, "replace");
    }
    // Not every implementation of ReplaceFileW carries the attributes over.
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                            | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (replacing && (attributes & kKept) != (GetFileAttributesW(target.c_str()) & kKept))
        SetFileAttributesW(target.c_str(), attributes & kKept);
}

// A flush of a whole volume needs an administrator here: each file is saved
// whole at once, with its own flush.
struct AtomicFileBatch::File {};

// Defined after File is complete, which the vector of File needs for its construction and
// destruction.
AtomicFileBatch::AtomicFileBatch() = default;
AtomicFileBatch::~AtomicFileBatch() = default;

// The file is already in its place on return, hence 0 files waiting; a failure is thrown here and
// not by commit().
std::size_t AtomicFileBatch::add(const std::string& path, std::string_view content, const char* operation)
{
    writeFileAtomically(path, content, operation);
    return 0;
}

void AtomicFileBatch::commit() {}

} // namespace trelvo
