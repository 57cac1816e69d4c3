#include "trelvo/platform/files/AtomicFile.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/SaveTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo {

namespace {

[[noreturn]] void fail(const char* operation, const std::string& path, int err, const char* step)
{
    ErrorCategory category = ErrorCategory::IoError;
    if (err == ENOENT || err == ENOTDIR)
        category = ErrorCategory::PathNotFound;
    else if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR)
        category = ErrorCategory::FileNotFound;
    throw Error(category, std::string(operation) + ": cannot " + step + " '" + path + "': " + std::strerror(err));
}

// The folder part of a path, with its final '/', or "" for the current folder.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at (which need not exist yet), so
// that a save replaces that file in its own folder and the links stay links.
std::string linkTarget(std::string path, const char* operation)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0)
                fail(operation, path, errno, "follow the link");
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        path = (!link.empty() && link[0] == '/') ? link : folderOf(path) + link;
    }
    fail(operation, path, ELOOP, "follow the link");
}

std::string randomTag()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string tag;
    for (int i = 0; i < 8; ++i)
        tag += letters[random() % (sizeof letters - 1)];
    return tag;
}

// The stems of a temporary's name beside `target`: named after it, and the
// folder alone for a name that leaves no room for the suffix.
std::vector<std::string> temporaryStems(const std::string& target)
{
    return {target, folderOf(target)};
}

// Makes `make(name)` succeed under a fresh temporary name beside `target`,
// trying again while the name is taken; returns false with errno set.
template <typename Make>
bool underFreshName(const std::string& target, std::string& temp, Make make)
{
    int err = EEXIST;
    for (const std::string& stem : temporaryStems(target)) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = saveTemporaryName(stem, static_cast<unsigned long>(::getpid()), randomTag());
            if (make(temp))
                return true;
            err = errno;
            if (err != EEXIST)
                break;
        }
        if (err != ENAMETOOLONG)
            break;
    }
    temp.clear();
    errno = err;
    return false;
}

// Creates a new, empty, named temporary file beside `target`.
int createNamedTemporary(const std::string& target, mode_t mode, std::string& temp)
{
    int fd = -1;
    underFreshName(target, temp, [&](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd >= 0;
    });
    return fd;
}

// A file with no name in the folder of `target`, where the file system has
// them: a save that is killed leaves nothing behind. -1 where it has not.
int createUnnamedTemporary(const std::string& target, mode_t mode)
{
#ifdef O_TMPFILE
    const std::string folder = folderOf(target);
    // Read-write: where it cannot be named it is copied into a named one.
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    (void)target;
    (void)mode;
    return -1;
#endif
}

// Gives the unnamed file `fd` a temporary name beside `target`, to be renamed
// over it: a link cannot replace a file.
bool nameUnnamedTemporary(int fd, const std::string& target, std::string& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return underFreshName(target, temp, [&](const std::string& name) {
#ifdef AT_EMPTY_PATH
        // Only with the privilege to open files by handle; others go through /proc.
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
#endif
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

// Removes the temporaries in the folder of `target` that saves of processes
// now gone left behind (killed, or out of power). A temporary in use is
// locked by its saver, which also covers a saver that this process cannot
// see (another PID namespace sharing the folder).
void removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    if (!staleTemporarySweepDue(folder))
        return;
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const unsigned long self = static_cast<unsigned long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<unsigned long> owner = saveTemporaryOwner(entry->d_name);
        if (!owner || *owner == self)
            continue;
        if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH)
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The earlier file's owner and group where the saver may set them (root may;
// others may keep a group they belong to), then its permission bits. What
// cannot be kept is the saver's own, as for a new file.
void keepOwnerAndMode(int fd, const struct stat& earlier)
{
    [[maybe_unused]] const bool kept = ::fchown(fd, earlier.st_uid, earlier.st_gid) == 0
                                       || ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) == 0;
    ::fchmod(fd, earlier.st_mode & 0777);
}

// Flushes a folder ("" for the current one) to disk.
void syncFolderNamed(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Makes the durable record of a rename: the folder's entry, not only the data.
void syncFolder(const std::string& target)
{
    syncFolderNamed(folderOf(target));
}

/// A file written whole to its temporary, not flushed or renamed yet.
struct Written {
    std::string path, target;
    std::string temp; // "" while the temporary has no name
    const char* operation;
    int fd = -1; // open until flushed, or -1 once closed
};

// Removes the temporary, whether it has a name yet or not.
void discard(Written& w)
{
    if (w.fd >= 0)
        ::close(w.fd);
    w.fd = -1;
    if (!w.temp.empty())
        ::unlink(w.temp.c_str());
}

// Writes all of `content` to `fd`, or returns the error.
int writeAll(int fd, std::string_view content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        if (writeFaultInjected(WriteStep::Write))
            return EIO;
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    if (content.empty() && writeFaultInjected(WriteStep::Write))
        return EIO;
    return 0;
}

// Where the unnamed temporary cannot be named (no /proc, say): its data,
// owner and mode copied into a named temporary, flushed to disk.
int copyIntoNamedTemporary(Written& w)
{
    struct stat st {};
    if (::fstat(w.fd, &st) != 0)
        return errno;
    const int named = createNamedTemporary(w.target, 0600, w.temp);
    if (named < 0)
        return errno;
    ::flock(named, LOCK_EX | LOCK_NB);
    keepOwnerAndMode(named, st);
    char block[64 * 1024];
    int err = 0;
    for (off_t at = 0; err == 0;) {
        const ssize_t n = ::pread(w.fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        err = writeAll(named, std::string_view(block, static_cast<std::size_t>(n)));
        at += n;
    }
    if (err == 0 && ::fsync(named) != 0)
        err = errno;
    ::close(w.fd);
    w.fd = named;
    return err;
}

// The checks of a save, then its content written whole to a new temporary
// file beside the target; what fails throws and leaves nothing behind.
Written writeTemporary(const std::string& path, std::string_view content, const char* operation)
{
    if (path.empty())
        throw Error(ErrorCategory::InvalidArgument, std::string(operation) + ": empty file name");
    Written w{path, linkTarget(path, operation), {}, operation};
    const std::string& target = w.target;
    struct stat earlier {};
    const bool replacing = ::stat(target.c_str(), &earlier) == 0;
    // A device or a FIFO would be replaced by a plain file, not written to.
    if (replacing && !S_ISREG(earlier.st_mode) && !S_ISDIR(earlier.st_mode))
        throw Error(ErrorCategory::FileNotFound,
                    std::string(operation) + ": cannot replace '" + path + "': it is not a regular file");
    // The rename needs only the folder's permission: a file the saver may not
    // write (one made read-only, say) must refuse the save as opening it would.
    if (replacing && S_ISREG(earlier.st_mode) && ::access(target.c_str(), W_OK) != 0)
        fail(operation, path, errno, "write");

    removeStaleTemporaries(target);

    // A new file gets the usual permissions (the kernel applies the umask);
    // a replacement starts private and takes on the earlier file's below.
    const mode_t mode = replacing ? 0600 : 0666;
    if (writeFaultInjected(WriteStep::Open)) {
        errno = EIO;
    } else {
        w.fd = createUnnamedTemporary(target, mode);
        if (w.fd < 0)
            w.fd = createNamedTemporary(target, mode, w.temp);
    }
    if (w.fd < 0)
        fail(operation, path, errno ? errno : EIO, "create");
    // Held until the file is in place: a sweep of another process leaves it be.
    ::flock(w.fd, LOCK_EX | LOCK_NB);

    if (replacing && S_ISREG(earlier.st_mode))
        keepOwnerAndMode(w.fd, earlier);
    if (const int err = writeAll(w.fd, content)) {
        discard(w);
        fail(operation, path, err, "write");
    }
    return w;
}

// Flushes the temporary to disk (unless `flushed` says its data is there
// already), names it if it has no name yet, and closes it; on failure removes
// it and throws.
void flushTemporary(Written& w, bool flushed)
{
    auto abandon = [&](int err, const char* step) {
        discard(w);
        fail(w.operation, w.path, err ? err : EIO, step);
    };
    if (writeFaultInjected(WriteStep::Flush))
        abandon(EIO, "flush");
    if (!flushed && ::fsync(w.fd) != 0)
        abandon(errno, "flush");
    // Only now, whole and on disk, does it take a name to be renamed from.
    if (w.temp.empty() && !nameUnnamedTemporary(w.fd, w.target, w.temp))
        if (const int err = copyIntoNamedTemporary(w))
            abandon(err, "write");
    const int fd = w.fd;
    w.fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(w.temp.c_str());
        fail(w.operation, w.path, err, "close");
    }
}

// Renames a flushed temporary into place; on failure removes it and throws.
void renameIntoPlace(const Written& w)
{
    const bool renameFault = writeFaultInjected(WriteStep::Rename);
    if (renameFault || std::rename(w.temp.c_str(), w.target.c_str()) != 0) {
        const int err = renameFault ? EIO : errno;
        ::unlink(w.temp.c_str());
        fail(w.operation, w.path, err, "replace");
    }
}

} // namespace

void writeFileAtomically(const std::string& path, std::string_view content, const char* operation)
{
    Written w = writeTemporary(path, content, operation);
    flushTemporary(w, false);
    renameIntoPlace(w);
    syncFolder(w.target);
}

struct AtomicFileBatch::File : Written {};

AtomicFileBatch::AtomicFileBatch() = default;

AtomicFileBatch::~AtomicFileBatch()
{
    for (File& f : m_files)
        discard(f);
}

std::size_t AtomicFileBatch::add(const std::string& path, std::string_view content, const char* operation)
{
    File f{writeTemporary(path, content, operation)};
    const std::lock_guard<std::mutex> lock(m_mutex);
    try {
        m_files.push_back(std::move(f));
    } catch (...) {
        discard(f);
        throw;
    }
    return m_files.size();
}

void AtomicFileBatch::commit()
{
    // One commit at a time, in the order the files came: a later save of a
    // name always lands after an earlier one.
    const std::lock_guard<std::mutex> committing(m_commitMutex);
    std::vector<File> files;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(files, m_files);
    }
    // On failure the temporaries not renamed yet go, and the earlier files stay.
    struct Cleanup {
        std::vector<File>& files;
        std::size_t done = 0;
        ~Cleanup()
        {
            for (std::size_t i = done; i < files.size(); ++i)
                discard(files[i]);
        }
    } cleanup{files};
    // One flush of each file system for all the files on it, where the
    // system has one: a flush a file costs a commit of the file system's
    // journal each, one after another.
    std::vector<dev_t> flushed;
    std::vector<bool> done(files.size(), false);
#if defined(__linux__)
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (::fstat(files[i].fd, &st) != 0)
            continue;
        if (std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
            if (::syncfs(files[i].fd) != 0)
                continue;
            flushed.push_back(st.st_dev);
        }
        done[i] = true;
    }
#endif
    for (std::size_t i = 0; i < files.size(); ++i)
        flushTemporary(files[i], done[i]);
    std::vector<std::string> folders;
    for (; cleanup.done < files.size(); ++cleanup.done) {
        const File& f = files[cleanup.done];
        renameIntoPlace(f);
        if (std::string folder = folderOf(f.target); std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    for (const std::string& folder : folders)
        syncFolderNamed(folder);
}

} // namespace trelvo
