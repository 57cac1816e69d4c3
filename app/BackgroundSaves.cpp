#include "BackgroundSaves.h"

#include "StartThreads.h"

#include "trelvo/platform/files/AtomicFile.h"

namespace trelvo::app {

namespace {

// Files flushed to disk together: enough that a flush of the file system
// serves many, few enough that files land in their places as a long
// sequence goes on.
constexpr std::size_t kFilesPerCommit = 64;

} // namespace

BackgroundSaves::BackgroundSaves(int threads, std::size_t maxQueuedBytes) : m_maxQueuedBytes(maxQueuedBytes)
{
    // With no thread at all, save() saves on the caller's.
    startThreads(m_threads, threads, [this](int) { work(); });
}

BackgroundSaves::~BackgroundSaves()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    // What was written whole lands, as it would have without the batch; a
    // failure here has no one left to hear it.
    try {
        m_batch.commit();
    } catch (...) {
    }
}

void BackgroundSaves::throwFailure()
{
    std::exception_ptr failure = m_failure;
    std::rethrow_exception(failure);
}

void BackgroundSaves::save(std::string path, std::string content, const char* operation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threads.empty()) {
        if (m_failure)
            throwFailure();
        try {
            writeFileAtomically(path, content, operation);
        } catch (...) {
            m_failure = std::current_exception();
            throw;
        }
        return;
    }
    // One file at least may always wait, however large.
    m_saved.wait(lock, [&] {
        return m_failure || m_queue.empty() || m_queuedBytes + content.size() <= m_maxQueuedBytes;
    });
    if (m_failure)
        throwFailure();
    m_queuedBytes += content.size();
    m_queue.push_back(Job{std::move(path), std::move(content), operation});
    lock.unlock();
    m_queued.notify_one();
}

void BackgroundSaves::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_saved.wait(lock, [&] { return m_failure || (m_queue.empty() && m_busy == 0); });
    if (m_failure)
        throwFailure();
    lock.unlock();
    try {
        m_batch.commit();
    } catch (...) {
        lock.lock();
        m_failure = std::current_exception();
        throwFailure();
    }
}

void BackgroundSaves::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_busy;
        // After a failure the rest is dropped: the run ends with its error.
        const bool dropped = m_failure != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        try {
            if (!dropped && m_batch.add(job.path, job.content, job.operation) >= kFilesPerCommit)
                m_batch.commit();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        --m_busy;
        m_queuedBytes -= job.content.size();
        if (failure && !m_failure)
            m_failure = failure;
        m_saved.notify_one();
    }
}

} // namespace trelvo::app
