#include "trelvo/platform/files/AtomicFile.h"

#include "trelvo/platform/basics/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <fcntl.h>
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

// Creates a new, empty temporary file beside `target`, named after it when
// the name leaves room for the suffix and with a short name when it does not.
int createTemporary(const std::string& target, mode_t mode, std::string& temp)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string stems[] = {target + ".tmp-", folderOf(target) + ".tmp-"};
    int err = EEXIST;
    for (const std::string& stem : stems) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = stem;
            for (int i = 0; i < 8; ++i)
                temp += letters[random() % (sizeof letters - 1)];
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0)
                return fd;
            err = errno;
            if (err != EEXIST)
                break;
        }
        if (err != ENAMETOOLONG)
            break;
    }
    errno = err;
    return -1;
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

    // A new file gets the usual permissions (the kernel applies the umask);
    // a replacement starts private and takes on the earlier file's below.
    std::string temp;
    int fd = -1;
    if (writeFaultInjected(WriteStep::Open))
        errno = EIO;
    else
        fd = createTemporary(target, replacing ? 0600 : 0666, temp);
    if (fd < 0)
        fail(operation, path, errno ? errno : EIO, "create");

    auto abandon = [&](int err, const char* step) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(operation, path, err, step);
    };

    if (replacing && S_ISREG(earlier.st_mode))
        keepOwnerAndMode(fd, earlier);

    std::size_t done = 0;
    while (done < content.size()) {
        if (writeFaultInjected(WriteStep::Write))
            abandon(EIO, "write");
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno, "write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (content.empty() && writeFaultInjected(WriteStep::Write))
        abandon(EIO, "write");
    if (writeFaultInjected(WriteStep::Flush))
        abandon(EIO, "flush");
    if (::fsync(fd) != 0)
        abandon(errno, "flush");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(operation, path, err, "close");
    }
    bool renameFault = writeFaultInjected(WriteStep::Rename);
    if (renameFault || std::rename(temp.c_str(), target.c_str()) != 0) {
        int err = renameFault ? EIO : errno;
        ::unlink(temp.c_str());
        fail(operation, path, err, "replace");
    }
    syncFolder(target);
}

} // namespace trelvo
