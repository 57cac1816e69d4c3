#pragma once
#include "trelvo/platform/basics/Error.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace trelvo {

/// A file opened for reading that is known to be a regular file.
///
/// Only regular files are taken: a folder, a device, a FIFO or a socket may
/// never end or may block a read for ever, so it is refused without being
/// read. Opening never waits, not even for the writer of a FIFO.
class InputFile {
public:
    /// Opens `path`. Fails with FileNotFound when the file is missing or not
    /// readable, PathNotFound when a part of the path is not a folder, and with
    /// the category `refused` when it is not a regular file; every message
    /// names `operation` and the path.
    InputFile(const std::string& path, ErrorCategory refused, const char* operation);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// The size the file had when it was opened.
    std::uint64_t size() const { return m_size; }

    /// The rest of the file. Fails with the category `refused` when it holds
    /// more than maxBytes, counted as they are read whatever size() said, and
    /// with IoError when a read fails.
    std::vector<std::uint8_t> readAll(std::uint64_t maxBytes);

    /// The file as a stream, read in blocks; a failing read sets its badbit.
    std::istream& stream();

private:
    class Buffer;

    [[noreturn]] void fail(ErrorCategory category, const char* step, const std::string& why) const;
    /// Reads at most `size` bytes; 0 at the end of the file.
    std::size_t readSome(char* data, std::size_t size);

    std::string m_path;
    std::string m_operation;
    ErrorCategory m_refused;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::istream> m_stream;
};

} // namespace trelvo
