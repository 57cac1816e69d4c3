/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target, so the
 * target holds either its old content or all of the new. The steps run in the order create, write,
 * flush, close, rename; a failure removes the temporary file and throws with a category taken from
 * errno. A process-wide hook can make a chosen step fail.
 */
#include "trelvo/platform/AtomicFile.h"

#include "trelvo/platform/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo {

namespace {

std::function<bool(WriteStep)>& faultHook()
{
    static std::function<bool(WriteStep)> hook;
    return hook;
}

bool injected(WriteStep step)
{
    return faultHook() && faultHook()(step);
}

[[noreturn]] void fail(const char* operation, const std::string& path, int err, const char* step)
{
    ErrorCategory category = ErrorCategory::IoError;
    if (err == ENOENT || err == ENOTDIR)
        category = ErrorCategory::PathNotFound;
    else if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR)
        category = ErrorCategory::FileNotFound;
    throw Error(category, std::string(operation) + ": cannot " + step + " '" + path + "': " + std::strerror(err));
}

} // namespace

void setWriteFaultHook(std::function<bool(WriteStep)> hook)
{
    faultHook() = std::move(hook);
}

void writeFileAtomically(const std::string& path, std::string_view content, const char* operation)
{
    if (path.empty())
        throw Error(ErrorCategory::InvalidArgument, std::string(operation) + ": empty file name");
    // Staying in the target's directory keeps the rename within one file system. mkstemp fills in
    // the X's in place.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = -1;
    if (injected(WriteStep::Open)) {
        errno = EIO;
    } else {
        fd = mkstemp(temp.data());
    }
    if (fd < 0)
        fail(operation, path, errno ? errno : EIO, "create");

    // Takes the error by value, as close and unlink may change errno.
    auto abandon = [&](int err, const char* step) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(operation, path, err, step);
    };

    std::size_t done = 0;
    while (done < content.size()) {
        if (injected(WriteStep::Write))
            abandon(EIO, "write");
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno, "write");
        }
        // A write may be partial: 4 of 10 bytes leaves 6 for the next round.
        done += static_cast<std::size_t>(n);
    }
    // Empty content skips the loop, so the write fault is asked for here.
    if (content.empty() && injected(WriteStep::Write))
        abandon(EIO, "write");
    if (injected(WriteStep::Flush))
        abandon(EIO, "flush");
    if (::fsync(fd) != 0)
        abandon(errno, "flush");
    // mkstemp makes the file private; a saved file gets the usual permissions
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // Not sent through abandon, which would close the descriptor again.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(operation, path, err, "close");
    }
    bool renameFault = injected(WriteStep::Rename);
    if (renameFault || std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = renameFault ? EIO : errno;
        ::unlink(temp.c_str());
        fail(operation, path, err, "replace");
    }
}

} // namespace trelvo
