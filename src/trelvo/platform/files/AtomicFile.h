#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// The steps of an atomic write, for fault injection in tests.
enum class WriteStep { Open, Write, Flush, Rename };

/// Writes the whole content to a temporary file beside `path`, flushes it to
/// disk and renames it into place. On any failure the temporary file is
/// removed, an I/O, path or file error is thrown, and an earlier file at
/// `path` stays as it was.
void writeFileAtomically(const std::string& path, std::string_view content, const char* operation);

/// Files saved as writeFileAtomically saves each, but flushed to disk
/// together: add() writes a file whole to a temporary beside its place, and
/// commit() flushes all the files added since the last commit at once (one
/// flush of each file system where the platform has one, rather than one a
/// file, each of which waits for the file system's journal), then renames
/// each into place, in the order they came, and flushes their folders. An
/// earlier file is replaced only once the new one is on disk; on a failure
/// the temporaries not renamed yet are removed and their earlier files stay
/// as they were, as they do for files never committed. add() and commit()
/// may be called from several threads.
class AtomicFileBatch {
public:
    AtomicFileBatch();
    ~AtomicFileBatch();
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    /// Writes the file's temporary, or throws as writeFileAtomically does;
    /// returns the files waiting for a commit (each holds an open file).
    std::size_t add(const std::string& path, std::string_view content, const char* operation);
    /// Puts every file added so far in its place, or throws the first failure.
    void commit();

private:
    struct File;
    std::mutex m_mutex;
    std::mutex m_commitMutex;
    std::vector<File> m_files;
};

/// Test hook: when set, called before each step; returning true makes that step fail.
void setWriteFaultHook(std::function<bool(WriteStep)> hook);
/// Whether the hook makes `step` fail (the saver asks before each step).
bool writeFaultInjected(WriteStep step);

} // namespace trelvo
