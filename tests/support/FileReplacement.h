#pragma once
// Files as another program changes them behind a window's back: aged so that a later write shows
// in their time at once, replaced the ways other programs put a new file at a path, renamed over
// by a sync client at work, and a pipe watched for any program that opens it.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <QList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testenv {

// Sets a file's modification time an hour back, so that a write from now on shows in it at once;
// the time it has then, or an invalid one when it could not be set.
inline QDateTime agedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime))
        return {};
    file.close();
    return QFileInfo(path).lastModified();
}

enum class Replacement {
    RemovedAndCopied, // a new file, maybe on the inode just freed
    MovedOver,        // written beside it and renamed over it, as folder sync tools do
    CopiedInPlace,    // the same inode written anew
    CopiedTimesKept,  // the same inode written anew, its times put back as a copy keeping them does
};

struct ReplacementCase {
    const char* what;
    Replacement how;
};

inline constexpr ReplacementCase kReplacements[] = {
    {"removed and copied", Replacement::RemovedAndCopied},
    {"moved over", Replacement::MovedOver},
    {"copied over in place", Replacement::CopiedInPlace},
    {"copied over in place, its times kept", Replacement::CopiedTimesKept},
};

// Puts the bytes of source at path the given way; true when done.
inline bool replaceFile(const QString& path, const QString& source, Replacement how)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = from.readAll();
    const auto write = [&bytes](const QString& to) {
        QFile file(to);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(bytes) == bytes.size() && file.flush();
    };
    switch (how) {
    case Replacement::RemovedAndCopied:
        return QFile::remove(path) && write(path);
    case Replacement::MovedOver: {
        const QString beside = path + QStringLiteral(".sync");
        return write(beside)
               && std::rename(QFile::encodeName(beside).constData(),
                              QFile::encodeName(path).constData())
                      == 0;
    }
    case Replacement::CopiedInPlace:
        return write(path);
    case Replacement::CopiedTimesKept: {
        struct stat before {};
        if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !write(path))
            return false;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    }
    }
    return false;
}

} // namespace testenv

namespace testenv {

// A sync client at work: from a thread of its own it waits `every`, then puts the next version
// at path, written beside it and renamed over it, in turn until stopped or `times` are put.
class SyncRenames {
public:
    SyncRenames(const QString& path, QList<QByteArray> versions,
                std::chrono::microseconds every = std::chrono::microseconds(300), int times = -1)
        : m_thread([this, path, versions = std::move(versions), every, times] {
              for (int n = 0; !m_stop && n != times; ++n) {
                  std::this_thread::sleep_for(every);
                  putOver(path, versions.at(n % versions.size()));
              }
          })
    {
    }
    ~SyncRenames() { stop(); }
    SyncRenames(const SyncRenames&) = delete;
    SyncRenames& operator=(const SyncRenames&) = delete;
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Writes bytes beside path and renames them over it, as a sync client puts a download.
    static void putOver(const QString& path, const QByteArray& bytes)
    {
        const QByteArray beside = QFile::encodeName(path + QStringLiteral(".sync-download"));
        const int fd = ::open(beside.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        if (written)
            std::rename(beside.constData(), QFile::encodeName(path).constData());
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Watches a pipe for a program that opens it: a writer's open that does not wait succeeds only
// while a reader has the pipe open. A reader found is given a few bytes and the end, so that a
// program stuck on the pipe goes on and the test can say so.
class PipeWatch {
public:
    explicit PipeWatch(const QString& path)
        : m_thread([this, name = QFile::encodeName(path)] {
              while (!m_stop) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_opened = true;
                      (void)!::write(fd, "not a race log", 14);
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    bool opened() const { return m_opened; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

} // namespace testenv
