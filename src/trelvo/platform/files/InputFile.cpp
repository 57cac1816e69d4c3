/*
 * Opens a path only if it is a regular file and hands out its bytes, either all at once up to a
 * limit or through a standard stream. The type is checked by path before the open and again on the
 * descriptor, which is what later reads use. Both ways of reading go through readSome() and share
 * one file position, so bytes taken by one are gone for the other.
 */
#include "trelvo/platform/files/InputFile.h"

#include "trelvo/platform/files/PathCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace trelvo {

namespace {

#ifdef O_BINARY
// Keeps Windows from translating line ends and from taking a Ctrl-Z byte as the end of the file.
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif
#ifdef O_NONBLOCK
// A FIFO with no writer would hold a blocking open for ever.
constexpr int kNoWait = O_NONBLOCK;
#else
constexpr int kNoWait = 0;
#endif
#ifdef O_CLOEXEC
constexpr int kCloseOnExec = O_CLOEXEC;
#else
constexpr int kCloseOnExec = 0;
#endif

const char* notAFile(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
#ifdef S_ISFIFO
    if (S_ISFIFO(st.st_mode))
        return "it is a pipe, not a file";
#endif
    if (S_ISCHR(st.st_mode))
        return "it is a device, not a file";
    return "it is not a regular file";
}

} // namespace

class InputFile::Buffer : public std::streambuf {
public:
    // Keeps a reference to the file, which must outlive the buffer; the file owns the buffer and
    // cannot be copied.
    explicit Buffer(InputFile& file) : m_file(file), m_data(64 * 1024) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // An exception here is how the stream learns of a failed read: it sets badbit.
        const std::size_t n = m_file.readSome(m_data.data(), m_data.size());
        if (n == 0)
            return traits_type::eof();
        // Only the n bytes just read become readable, so a short read is no problem.
        setg(m_data.data(), m_data.data(), m_data.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    InputFile& m_file;
    std::vector<char> m_data;
};

InputFile::InputFile(const std::string& path, ErrorCategory refused, const char* operation)
    : m_path(path), m_operation(operation), m_refused(refused)
{
    auto failOpen = [this](int err) {
        // For "a.txt/b", where a.txt is a file, the system gives ENOTDIR and so PathNotFound; a
        // missing file or a refused permission gives FileNotFound.
        fail(err == ENOTDIR ? ErrorCategory::PathNotFound : ErrorCategory::FileNotFound, "open", std::strerror(err));
    };
    struct stat st {};
    // A device is not even opened (an open may act on it); the check after
    // the open covers a file replaced in between.
    if (statPath(path, st) != 0)
        failOpen(errno);
    if (!S_ISREG(st.st_mode))
        fail(m_refused, "open", notAFile(st));
    m_fd = openPath(path, O_RDONLY | kBinary | kNoWait | kCloseOnExec);
    if (m_fd < 0)
        failOpen(errno);
    if (::fstat(m_fd, &st) != 0) {
        // Saved first, as close() may change errno. The descriptor is closed by hand because the
        // destructor does not run when the constructor throws.
        const int err = errno;
        ::close(m_fd);
        m_fd = -1;
        fail(ErrorCategory::IoError, "open", std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        fail(m_refused, "open", notAFile(st));
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void InputFile::fail(ErrorCategory category, const char* step, const std::string& why) const
{
    throw Error(category, (m_operation.empty() ? "" : m_operation + ": ") + "cannot " + step + " '" + m_path
                              + "': " + why);
}

std::size_t InputFile::readSome(char* data, std::size_t size)
{
    for (;;) {
        const auto n = ::read(m_fd, data, static_cast<unsigned>(size));
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A signal interrupted the read before any byte came, so it is tried again.
        if (errno != EINTR)
            fail(ErrorCategory::IoError, "read", std::strerror(errno));
    }
}

std::vector<std::uint8_t> InputFile::readAll(std::uint64_t maxBytes)
{
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    // Refuses early, before memory is reserved for a file already known to be too large.
    if (m_size > maxBytes)
        fail(m_refused, "read", tooLarge);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(m_size));
    char block[64 * 1024];
    for (;;) {
        const std::size_t n = readSome(block, sizeof block);
        if (n == 0)
            return out;
        // The file may have grown since it was opened.
        if (n > maxBytes - out.size())
            fail(m_refused, "read", tooLarge);
        // The check above keeps out.size() within maxBytes, so its subtraction cannot wrap. With a
        // limit of 100 and 90 bytes held, 10 more fit and 11 are refused.
        out.insert(out.end(), block, block + n);
    }
}

std::istream& InputFile::stream()
{
    // Made on the first call and returned again later, so reading goes on where it stopped. The
    // stream reads up to 64 KiB ahead, and readAll() would miss those bytes.
    if (!m_stream) {
        m_buffer = std::make_unique<Buffer>(*this);
        m_stream = std::make_unique<std::istream>(m_buffer.get());
    }
    return *m_stream;
}

} // namespace trelvo
