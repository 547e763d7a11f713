#pragma once
// What the code under test writes to the error output while one of these lives.
#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class ErrorOutput {
public:
    // Into a file, or into a pipe where a file size limit would cut the file too (short texts
    // only: the pipe's buffer holds what is said).
    enum class Into { File, Pipe };
    explicit ErrorOutput(Into into = Into::File)
    {
        std::fflush(stderr);
        int target = -1;
        if (into == Into::Pipe) {
            if (::pipe2(m_pipe, O_NONBLOCK) == 0)
                target = m_pipe[1];
        } else if (m_file.open()) {
            target = m_file.handle();
        }
        if (target < 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(target, STDERR_FILENO);
    }
    ~ErrorOutput()
    {
        restore();
        for (const int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    QString text()
    {
        restore();
        if (m_pipe[0] < 0) {
            m_file.seek(0);
            return QString::fromLocal8Bit(m_file.readAll());
        }
        QByteArray said;
        char chunk[4096];
        for (ssize_t got; (got = ::read(m_pipe[0], chunk, sizeof chunk)) > 0;)
            said.append(chunk, got);
        return QString::fromLocal8Bit(said);
    }

private:
    void restore()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QTemporaryFile m_file;
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};
