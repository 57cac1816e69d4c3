#pragma once
#include "TempFolder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo::testing {

/// A FIFO that nobody writes to, in a folder of its own, for inputs that must
/// be refused rather than read. Should a reader open it and wait for a writer
/// all the same, a watchdog opens it for writing after a generous time, so the
/// wait ends and the test fails (watchdogFired()) instead of hanging.
class FifoWithNoWriter {
public:
    FifoWithNoWriter()
    {
        m_path = (m_dir / "fifo").string();
        if (::mkfifo(m_path.c_str(), 0600) != 0)
            std::abort();
        m_watchdog = std::thread([this] { watch(); });
    }
    ~FifoWithNoWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
    }
    FifoWithNoWriter(const FifoWithNoWriter&) = delete;
    FifoWithNoWriter& operator=(const FifoWithNoWriter&) = delete;

    const std::string& path() const { return m_path; }
    /// Whether a reader had to be released.
    bool watchdogFired() const { return m_fired; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; }))
            return;
        // Succeeds only while a reader holds the FIFO open; closing at once gives it the end of file.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
        }
    }

    TempFolder m_dir;
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_watchdog;
};

} // namespace trelvo::testing
