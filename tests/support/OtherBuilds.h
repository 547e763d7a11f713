#pragma once
// The path handoff as other builds speak it, byte for byte: a start and an instance of different
// builds meet when Cirrodyn is updated while it runs. The normal instance of another build
// listens in a thread of its own; the path start of an earlier build runs where it is called.
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>
#include <QtEndian>
#include <memory>

namespace otherbuild {

enum class Exchange {
    // "CDH1": the path; the instance opens it and answers '1' ('0': it takes no paths).
    Answered,
    // "CDH2": the path; the instance's 'R'; the start's 'G', after which the start counts the
    // path taken; the instance opens it and closes without a word.
    GoUnanswered,
    // "CDH2" with a word after the go: ... the start's 'G'; the instance's '1' (opened) or '0'.
    GoAnswered,
    // A later change, "CDH9": any other tag is answered 'V' (another version), as this build does.
    Later,
};

inline QByteArray tagOf(Exchange exchange)
{
    switch (exchange) {
    case Exchange::Answered:
        return "CDH1";
    case Exchange::GoUnanswered:
    case Exchange::GoAnswered:
        return "CDH2";
    case Exchange::Later:
        break;
    }
    return "CDH9";
}

inline const char* nameOf(Exchange exchange)
{
    switch (exchange) {
    case Exchange::Answered:
        return "CDH1";
    case Exchange::GoUnanswered:
        return "CDH2, no word after the go";
    case Exchange::GoAnswered:
        return "CDH2 with a word after the go";
    case Exchange::Later:
        break;
    }
    return "a later tag";
}

// A handoff's first message: tag, the path's length in UTF-16 units (32-bit, big-endian), the
// units (little-endian). Written out here, not taken from this build: these are the bytes that
// the other builds send, whatever this one comes to send.
inline QByteArray messageOf(Exchange exchange, const QString& path)
{
    QByteArray bytes = tagOf(exchange) + QByteArray(4, '\0');
    qToBigEndian(quint32(path.size()), bytes.data() + 4);
    for (const QChar c : path)
        bytes += QByteArray{char(c.unicode() & 0xff), char(c.unicode() >> 8)};
    return bytes;
}

// The normal instance of another build: holds the claim and the instance lock, listens, answers
// where its window stands, and opens (here: keeps) the paths its own exchange gives it. A tag it
// does not know it drops without a word (earlier builds) or answers 'V' (a later one).
class Instance {
public:
    explicit Instance(Exchange exchange, const QString& name = QStringLiteral("cirrodyn"))
        : m_exchange(exchange), m_lock(name), m_claim(name)
    {
        m_claim.tryTake();
        m_server = new QLocalServer;
        QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        const QString path = instanceSocketPath(name);
        QMetaObject::invokeMethod(
            m_server,
            [this, path] {
                QLocalServer::removeServer(path);
                m_listening = m_server->listen(path);
            },
            Qt::BlockingQueuedConnection);
    }
    ~Instance()
    {
        m_thread.quit();
        m_thread.wait();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool listening() const { return m_listening; }
    bool holdsClaim() const { return m_claim.held(); }
    // The paths it opened, each time it opened one.
    QStringList opened() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_opened;
    }

private:
    void open(const QString& path)
    {
        const QMutexLocker locker(&m_mutex);
        m_opened << path;
    }

    void serve(QLocalSocket* socket)
    {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto heard = std::make_shared<QByteArray>();
        auto pending = std::make_shared<QString>();
        auto ready = std::make_shared<bool>(false);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [=, this] {
            *heard += socket->readAll();
            const auto say = [socket](const QByteArray& word) {
                socket->write(word);
                socket->flush();
            };
            if (!*ready) {
                if (heard->size() < 8)
                    return;
                const QByteArray tag = heard->left(4);
                const quint32 units = qFromBigEndian<quint32>(heard->constData() + 4);
                if (tag == "CDW1") {
                    say(QByteArray("1") + QByteArray(16, '\0'));
                    socket->disconnectFromServer();
                    return;
                }
                if (tag != tagOf(m_exchange) || units > 32768) {
                    if (m_exchange == Exchange::Later) {
                        say("V");
                        socket->disconnectFromServer();
                    } else {
                        socket->abort();
                    }
                    return;
                }
                if (heard->size() < 8 + qint64(units) * 2)
                    return;
                QString path(qsizetype(units), Qt::Uninitialized);
                for (quint32 i = 0; i < units; ++i)
                    path[i] = QChar(qFromLittleEndian<quint16>(heard->constData() + 8 + 2 * i));
                heard->remove(0, 8 + qsizetype(units) * 2);
                if (m_exchange == Exchange::Answered) {
                    open(path);
                    say("1");
                    socket->disconnectFromServer();
                    return;
                }
                *pending = path;
                *ready = true;
                say("R");
            }
            if (heard->isEmpty())
                return;
            const bool go = heard->at(0) == 'G';
            if (m_exchange == Exchange::GoAnswered)
                say(go ? "1" : "0");
            if (go)
                open(*pending);
            socket->disconnectFromServer();
        });
    }

    Exchange m_exchange;
    InstanceLock m_lock;
    NormalInstanceClaim m_claim;
    QThread m_thread;
    QLocalServer* m_server;
    bool m_listening = false;
    mutable QMutex m_mutex;
    QStringList m_opened;
};

// One try of an earlier build's path start; true when it counted the path taken.
inline bool handedOverOnce(Exchange exchange, const QString& path, const QDeadlineTimer& deadline,
                           const QString& name)
{
    const auto left = [&deadline] { return int(deadline.remainingTime()); };
    const auto answer = [&](QLocalSocket& socket) {
        while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(left())) {
        }
        char word = 0;
        return socket.getChar(&word) ? word : '\0';
    };
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath(name));
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(messageOf(exchange, path));
    if (!socket.waitForBytesWritten(left()))
        return false;
    const char first = answer(socket);
    if (exchange == Exchange::Answered)
        return first == '1';
    if (first != 'R')
        return false;
    socket.putChar('G');
    socket.flush();
    if (socket.bytesToWrite() > 0 || socket.state() != QLocalSocket::ConnectedState)
        return false;
    return exchange == Exchange::GoUnanswered || answer(socket) == '1';
}

// The path start of an earlier build: it tries again, 50 ms apart, until the path is taken or
// its wait has passed, as each did. True when it counted the path taken: it ended in silence
// with exit status 0; else it said the race log was not opened.
inline bool startCountsTaken(Exchange exchange, const QString& path, int waitMs,
                             const QString& name = QStringLiteral("cirrodyn"))
{
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (handedOverOnce(exchange, path, deadline, name))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace otherbuild
