#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A handoff: tag, the text's length in UTF-16 units (32-bit, big-endian), the UTF-16 units.
// The instance answers kReady (or kRefused); the sender, still there, says kGo (a sender that
// gave up before the answer came closes instead); the instance then answers kTaken and opens
// the path, or kRefused when its stop began meanwhile. The instance takes the path only once its
// kTaken has reached the sender's socket: a sender that gave up waiting has closed it, and the
// path it has said was not opened never opens later.
// Every change of this exchange takes a new tag: a start of one build may meet the instance of
// another (updated while it runs). An instance answers a tag it does not speak with
// kOtherVersion and takes nothing. Builds before this one ("CDH1", and "CDH2" with and without
// the word after the go) close without a word on a tag they do not know, but answer kWhere.
const QByteArray kMagic = QByteArrayLiteral("CDH3");
// A question where the window stands: no text; the answer is kTaken and four 32-bit numbers.
// Every build that holds the claim answers it alike, so it never changes.
const QByteArray kWhere = QByteArrayLiteral("CDW1");
constexpr int kHeaderSize = 8;
// A path is far shorter; a longer claim is not read into memory.
constexpr quint32 kMaxUnits = 32768;
constexpr char kTaken = '1';
constexpr char kRefused = '0';
constexpr char kReady = 'R';
constexpr char kGo = 'G';
constexpr char kOtherVersion = 'V';

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

// The peer runs as this user: a socket in the user's own folder could still be reached by root
// or through a folder whose rights were loosened.
bool sameUser(const QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t size = sizeof cred;
    const auto fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == getuid();
}

QByteArray encode(const QString& path)
{
    QByteArray bytes = kMagic;
    const quint32 units = quint32(path.size());
    char length[4];
    qToBigEndian(units, length);
    bytes.append(length, 4);
    for (const QChar c : path) {
        char unit[2];
        qToLittleEndian(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

// The instance's last word on a connection: nothing more of it is read.
void answerAndClose(QLocalSocket* socket, const QByteArray& answer)
{
    socket->setProperty("answered", true);
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
}

// The instance's answer to where its window stands, as it came (empty when none came in time).
QByteArray whereAnswer(const QString& name, const QDeadlineTimer& deadline)
{
    const auto left = [&deadline] { return int(deadline.remainingTime()); };
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath(name));
    if (!socket.waitForConnected(left()))
        return {};
    socket.write(kWhere + QByteArray(4, '\0'));
    if (!socket.waitForBytesWritten(left()))
        return {};
    // The answer, then left, top, width and height.
    constexpr qint64 size = 1 + 4 * 4;
    while (socket.bytesAvailable() < size && socket.waitForReadyRead(left())) {
    }
    return socket.read(size);
}
} // namespace

QString instanceSocketPath(const QString& name)
{
    return QDir(runtimeFolder()).filePath(name + QStringLiteral("-instance"));
}

InstanceLock::InstanceLock(const QString& name)
{
    const QByteArray path = QFile::encodeName(instanceSocketPath(name) + QStringLiteral(".lock"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd < 0)
        return;
    // Nobody holds it exclusively while any instance holds it shared.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        m_others = true;
    ::flock(m_fd, LOCK_SH);
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

NormalInstanceClaim::NormalInstanceClaim(const QString& name) : m_name(name) {}

NormalInstanceClaim::~NormalInstanceClaim()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NormalInstanceClaim::tryTake()
{
    if (m_held)
        return true;
    if (m_fd < 0) {
        const QByteArray path =
            QFile::encodeName(instanceSocketPath(m_name) + QStringLiteral(".normal"));
        // Not inherited: a program the instance starts must not hold the claim after it ends.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }
    // Where no claim can be made at all (the folder refuses the file), it stands in nobody's
    // way: each start goes on as it would alone.
    m_held = m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    return m_held;
}

StartRole claimOrHandOff(NormalInstanceClaim& claim, const QString& path, int waitMs,
                         const QString& name)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (claim.tryTake())
            return StartRole::Normal;
        const qint64 left = waitMs - waited.elapsed();
        if (left <= 0)
            return StartRole::NoAnswer;
        // The answer is awaited for all the time left; a try that gave up leaves nothing to
        // open, so the next one opens the path once.
        switch (handOffPath(path, int(left), name)) {
        case HandoffResult::Taken:
            return StartRole::HandedOver;
        case HandoffResult::OtherVersion:
            return StartRole::OtherVersion; // it will not speak this exchange however long
        case HandoffResult::Refused:
        case HandoffResult::NoListener:
            break;
        }
        // Not listening yet, or ending: its claim goes with it.
        QThread::msleep(50);
    }
}

HandoffResult handOffPath(const QString& path, int timeoutMs, const QString& name)
{
    // One deadline for the whole exchange: the wait the start says it gave is the wait it gave.
    const QDeadlineTimer deadline(timeoutMs);
    const auto left = [&deadline] { return int(deadline.remainingTime()); };
    QLocalSocket socket;
    socket.connectToServer(instanceSocketPath(name));
    if (!socket.waitForConnected(left()))
        return HandoffResult::NoListener;
    socket.write(encode(path));
    if (!socket.waitForBytesWritten(left()))
        return HandoffResult::NoListener;
    while (socket.bytesAvailable() < 1) {
        if (socket.waitForReadyRead(left()))
            continue;
        // Closed without a word: the instance ended, or it is of an earlier build, which drops
        // a tag it does not know. Only the latter still answers where it stands.
        if (socket.state() != QLocalSocket::ConnectedState && !deadline.hasExpired()
            && !whereAnswer(name, deadline).isEmpty())
            return HandoffResult::OtherVersion;
        // Given up: the socket closes here, and the instance drops the path it finds later.
        return HandoffResult::NoListener;
    }
    char answer = 0;
    socket.getChar(&answer);
    if (answer == kRefused)
        return HandoffResult::Refused;
    // kOtherVersion, or a word of no exchange of this build's.
    if (answer != kReady)
        return HandoffResult::OtherVersion;
    socket.putChar(kGo);
    socket.flush();
    if (socket.bytesToWrite() > 0 || socket.state() != QLocalSocket::ConnectedState)
        return HandoffResult::NoListener;
    // Taken only on the instance's word: one that began its stop before it read the go refuses,
    // and one that ended closes without a word.
    while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(left())) {
    }
    // Given up, or closed without a word: the instance has not taken the path.
    if (!socket.getChar(&answer))
        return HandoffResult::NoListener;
    socket.disconnectFromServer();
    return answer == kTaken ? HandoffResult::Taken : HandoffResult::Refused;
}

std::optional<QRect> askWhereNormalInstanceStands(int timeoutMs, const QString& name)
{
    const QByteArray answer = whereAnswer(name, QDeadlineTimer(timeoutMs));
    if (answer.size() < 1 + 4 * 4 || answer.at(0) != kTaken)
        return std::nullopt;
    const auto number = [&](int n) {
        return qFromBigEndian<qint32>(answer.constData() + 1 + 4 * n);
    };
    return QRect(number(0), number(1), number(2), number(3));
}

HandoffServer::HandoffServer(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandoffServer::onNewConnection);
}

HandoffServer::~HandoffServer()
{
    close();
}

bool HandoffServer::listen(const QString& name)
{
    const QString path = instanceSocketPath(name);
    // Someone answers there: that is a normal instance, not a leftover. (Listening with access
    // options would put a new socket over the old one without a word.)
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool HandoffServer::isListening() const
{
    return m_server->isListening();
}

void HandoffServer::close()
{
    if (m_server->isListening())
        m_server->close();
}

void HandoffServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HandoffServer::onReadyRead(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    // The sender's go for a path it handed over and was told is ready.
    const QVariant pending = socket->property("pending");
    if (pending.isValid()) {
        char go = 0;
        if (!socket->getChar(&go))
            return;
        socket->setProperty("answered", true);
        // No receiver any more: the instance's stop began after it said ready.
        const bool takes = go == kGo && m_receiver;
        socket->write(QByteArray(1, takes ? kTaken : kRefused));
        socket->flush();
        // The word reached the sender's socket (a sender that gave up has closed it): only
        // then is the path this instance's to open.
        const bool told =
            socket->bytesToWrite() == 0 && socket->state() == QLocalSocket::ConnectedState;
        if (takes && told)
            m_receiver(pending.toString());
        socket->disconnectFromServer();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    const QByteArray header = socket->peek(kHeaderSize);
    const quint32 units = qFromBigEndian<quint32>(header.constData() + 4);
    if (header.startsWith(kWhere)) {
        socket->read(kHeaderSize);
        QByteArray answer(1, m_locator ? kTaken : kRefused);
        if (m_locator) {
            const QRect at = m_locator();
            for (const int value : {at.x(), at.y(), at.width(), at.height()}) {
                char number[4];
                qToBigEndian(qint32(value), number);
                answer.append(number, 4);
            }
        }
        answerAndClose(socket, answer);
        return;
    }
    // Another build's handoff (or no handoff at all): said so, and nothing of it is taken.
    if (!header.startsWith(kMagic)) {
        answerAndClose(socket, QByteArray(1, kOtherVersion));
        return;
    }
    // Too long a path: refused unread.
    if (units > kMaxUnits) {
        answerAndClose(socket, QByteArray(1, kRefused));
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + qint64(units) * 2)
        return;
    socket->read(kHeaderSize);
    const QByteArray body = socket->read(qint64(units) * 2);
    QString path(qsizetype(units), Qt::Uninitialized);
    for (quint32 i = 0; i < units; ++i)
        path[i] = QChar(qFromLittleEndian<quint16>(body.constData() + 2 * i));
    if (!m_receiver) {
        answerAndClose(socket, QByteArray(1, kRefused));
        return;
    }
    // Not opened yet: the sender may have given up meanwhile (this instance was stopped, or
    // busy), and then it closes instead of saying go.
    socket->setProperty("pending", path);
    socket->write(QByteArray(1, kReady));
    socket->flush();
    if (m_onReady)
        m_onReady();
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
}
