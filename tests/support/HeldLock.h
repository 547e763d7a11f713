#pragma once
// A file held locked with flock as another program would hold it: flock locks belong to the open
// file description, so this one's own open() of the file conflicts with every other, also in
// this process. Let go by release(), or by a safety timer, so that code that waits for the lock
// is reported (gaveUp()) instead of hanging the test.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

class HeldLock {
public:
    explicit HeldLock(const QString& path, int operation = LOCK_EX,
                      std::chrono::seconds safety = std::chrono::seconds(30))
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        // Waits only for a holder that lets go by itself (a program's write of a line).
        m_held = m_fd >= 0 && ::flock(m_fd, operation) == 0;
        if (!m_held)
            return;
        m_safety = std::thread([this, safety] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait_for(lock, safety, [this] { return m_released.load(); })) {
                m_gaveUp = true;
                ::flock(m_fd, LOCK_UN);
            }
        });
    }
    ~HeldLock()
    {
        release();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // Taken, and not let go yet.
    bool held() const { return m_held && !m_gaveUp && !m_released; }
    // Let go by the safety timer: something waited for the lock that long.
    bool gaveUp() const { return m_gaveUp; }
    void release()
    {
        if (!m_safety.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        m_safety.join();
        ::flock(m_fd, LOCK_UN);
    }

private:
    int m_fd;
    bool m_held = false;
    std::atomic<bool> m_gaveUp{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_released{false};
    std::thread m_safety;
};
