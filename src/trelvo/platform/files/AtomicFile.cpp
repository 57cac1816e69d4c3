#include "trelvo/platform/files/AtomicFile.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/SaveTemporaries.h"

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
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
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

struct FillFailure {
    int err = 0;
    const char* step = nullptr; // none: written and flushed
};

FillFailure writeAndFlush(int fd, std::string_view content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        if (writeFaultInjected(WriteStep::Write))
            return {EIO, "write"};
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {errno, "write"};
        }
        done += static_cast<std::size_t>(n);
    }
    if (content.empty() && writeFaultInjected(WriteStep::Write))
        return {EIO, "write"};
    if (writeFaultInjected(WriteStep::Flush))
        return {EIO, "flush"};
    if (::fsync(fd) != 0)
        return {errno, "flush"};
    return {};
}

// Makes the durable record of a rename: the folder's entry, not only the data.
void syncFolder(const std::string& target)
{
    const std::string folder = folderOf(target);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void writeFileAtomically(const std::string& path, std::string_view content, const char* operation)
{
    if (path.empty())
        throw Error(ErrorCategory::InvalidArgument, std::string(operation) + ": empty file name");
    const std::string target = linkTarget(path, operation);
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
    std::string temp;
    int fd = -1;
    auto abandon = [&](int err, const char* step) {
        if (fd >= 0)
            ::close(fd);
        if (!temp.empty())
            ::unlink(temp.c_str());
        fail(operation, path, err ? err : EIO, step);
    };
    // Fills the new temporary `fd` and flushes it to disk.
    auto fill = [&] {
        if (fd < 0)
            abandon(errno, "create");
        // Held until the file is in place: a sweep of another process leaves it be.
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (replacing && S_ISREG(earlier.st_mode))
            keepOwnerAndMode(fd, earlier);
        const FillFailure failure = writeAndFlush(fd, content);
        if (failure.step)
            abandon(failure.err, failure.step);
    };

    if (writeFaultInjected(WriteStep::Open)) {
        errno = EIO;
    } else {
        fd = createUnnamedTemporary(target, mode);
        if (fd < 0)
            fd = createNamedTemporary(target, mode, temp);
    }
    fill();
    if (temp.empty() && !nameUnnamedTemporary(fd, target, temp)) {
        // No way to name it here (no /proc, say): the same save with a named temporary.
        ::close(fd);
        fd = createNamedTemporary(target, mode, temp);
        fill();
    }
    const bool renameFault = writeFaultInjected(WriteStep::Rename);
    if (renameFault || std::rename(temp.c_str(), target.c_str()) != 0)
        abandon(renameFault ? EIO : errno, "replace");
    // The data is on disk and in place; closing reports nothing more of it.
    ::close(fd);
    syncFolder(target);
}

} // namespace trelvo
