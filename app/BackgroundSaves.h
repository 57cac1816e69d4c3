#pragma once
#include "trelvo/platform/files/AtomicFile.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trelvo::app {

/// Files saved through the atomic save on threads of their own, so that
/// their writing overlaps the drawing of the images after them, and flushed
/// to disk in batches (a batch's files land in their places together). The
/// queue holds a bounded number of files and bytes; save() waits for room.
class BackgroundSaves {
public:
    /// Starts up to `threads` threads. When the process cannot start them all
    /// (too many threads, no room for their stacks) it saves on those it got,
    /// and on the caller's thread, in save(), when it got none.
    BackgroundSaves(int threads, std::size_t maxQueuedBytes);
    /// Waits for the files already queued and puts them in their places.
    ~BackgroundSaves();
    BackgroundSaves(const BackgroundSaves&) = delete;
    BackgroundSaves& operator=(const BackgroundSaves&) = delete;

    /// Queues a file. Throws the error of an earlier save that failed
    /// (trelvo::Error), after which nothing more is queued.
    void save(std::string path, std::string content, const char* operation);
    /// Waits until every queued file is saved and in its place; throws the first failure.
    void finish();

private:
    struct Job {
        std::string path;
        std::string content;
        const char* operation;
    };
    void work();
    void throwFailure();

    std::mutex m_mutex;
    std::condition_variable m_queued; // for the threads: a file, or the end
    std::condition_variable m_saved;  // for the caller: room, or all done
    std::deque<Job> m_queue;
    std::size_t m_queuedBytes = 0;
    std::size_t m_maxQueuedBytes;
    int m_busy = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    AtomicFileBatch m_batch;
    std::vector<std::thread> m_threads;
};

} // namespace trelvo::app
