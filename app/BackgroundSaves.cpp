#include "BackgroundSaves.h"

#include "trelvo/platform/files/AtomicFile.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace trelvo::app {

namespace {

// Files flushed to disk together: enough that a flush of the file system
// serves many, few enough that files land in their places as a long
// sequence goes on.
constexpr std::size_t kFilesPerCommit = 64;

} // namespace

BackgroundSaves::BackgroundSaves(int threads, std::size_t maxQueuedBytes) : m_maxQueuedBytes(maxQueuedBytes)
{
    // A process short of threads or of memory for their stacks saves with
    // the threads it got, or on the caller's when it got none.
    try {
        m_threads.reserve(static_cast<std::size_t>(std::max(threads, 0)));
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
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
