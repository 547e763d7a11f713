#include "RelayServer.h"

#include "RelayRecord.h"
#include "platform/Clock.h"
#include "platform/SocketErrors.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nubilo {

namespace {
// Qt keeps at most this much received data per socket before we take it.
constexpr qint64 kReadBufferSize = 64 * 1024;
constexpr qint16 kMaxConnectionId = 32767;
constexpr int kResumeAcceptMs = 1000;

// The system's long time format, less the time zone name: the log shows the time of day only.
QString longTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*(?<![A-Za-z])t+(?![A-Za-z])")));
    return format.trimmed();
}

// The client ended its sending side and the connection still stands: the client may have closed
// for good too, which only a record sent to it can tell. A reset connection is gone.
bool onlySendingSideEnded(int fd)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0
           && info.tcpi_state == TCP_CLOSE_WAIT;
}

// An IPv4 client on a dual-stack listener shows as its plain IPv4 address.
QString hostText(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}
} // namespace

struct RelayServer::Connection {
    qint16 id = 0;
    QTcpSocket* socket = nullptr;
    QString host;
    LineFramer lines{RelayServer::kMaxRecord}; // the unfinished record
    QString closeReason;                       // set when the server itself closes the connection
    int receiveFd = -1; // a copy of the handle: records go out here once the socket is gone
};

RelayServer::RelayServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_locale(QLocale::system()),
      m_timeFormat(longTimeFormat())
{
    connect(m_server, &QTcpServer::newConnection, this, &RelayServer::onNewConnection);
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        onServerError(socketErrorCode(error), m_server->errorString());
        // The listener pauses after a failed accept (no file handles left, say); listening
        // goes on, a moment later so that a lasting shortage does not spin.
        QTimer::singleShot(kResumeAcceptMs, this, [this] { m_server->resumeAccepting(); });
    });
}

RelayServer::~RelayServer()
{
    // Sockets announce their end while they are destroyed; by then nobody here listens.
    for (auto& [id, c] : m_connections) {
        if (c->socket) {
            c->socket->disconnect(this);
            delete c->socket;
        }
        if (c->receiveFd >= 0)
            ::close(c->receiveFd);
    }
    m_connections.clear();
}

bool RelayServer::listen(const QHostAddress& address, quint16 port, QString* failure)
{
    // Many clients connecting at once are queued by the system, not refused for a retry later.
    m_server->setListenBacklogSize(kListenBacklog);
    if (m_server->listen(address, port))
        return true;
    if (failure)
        *failure = m_server->errorString();
    return false;
}

void RelayServer::stopListening()
{
    m_server->close();
}

bool RelayServer::isListening() const
{
    return m_server->isListening();
}

quint16 RelayServer::serverPort() const
{
    return m_server->serverPort();
}

QString RelayServer::RemoteHost(qint16 connectionId) const
{
    const Connection* c = find(connectionId);
    return c ? c->host : QString();
}

qint64 RelayServer::pendingBytes(qint16 connectionId) const
{
    const Connection* c = find(connectionId);
    return c ? c->lines.partialLength() + (c->socket ? c->socket->bytesAvailable() : 0) : 0;
}

qint64 RelayServer::unsentBytes(qint16 connectionId) const
{
    const Connection* c = find(connectionId);
    return c && c->socket ? c->socket->bytesToWrite() : 0;
}

bool RelayServer::receiveOnly(qint16 connectionId) const
{
    const Connection* c = find(connectionId);
    return c && !c->socket;
}

RelayServer::Connection* RelayServer::find(qint16 connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it == m_connections.end() ? nullptr : it->second.get();
}

qint16 RelayServer::freeConnectionId() const
{
    for (int id = 1; id <= kMaxConnectionId; ++id)
        if (!m_connections.count(qint16(id)))
            return qint16(id);
    return -1;
}

void RelayServer::addReceivingLine(const QString& line)
{
    m_status.prepend(line + QStringLiteral("\r\n"));
    m_statusAdded += quint64(line.size() + 2);
    if (m_status.size() > kMaxStatusLength) {
        m_status.clear();
        ++m_statusEmptied;
    }
    m_statusDirty = true;
}

// Why a client came or went must stay in view, so the oldest lines make room for it; that also
// keeps the log, and the cost of every later line, bounded under connect-and-close churn.
void RelayServer::addEventLine(const QString& line)
{
    m_status.prepend(line + QStringLiteral("\r\n"));
    m_statusAdded += quint64(line.size() + 2);
    if (m_status.size() > kMaxStatusLength) {
        qsizetype keep = line.size() + 2;
        for (;;) {
            const qsizetype next = m_status.indexOf(QLatin1String("\r\n"), keep);
            if (next < 0 || next + 2 > kMaxStatusLength)
                break;
            keep = next + 2;
        }
        m_status.truncate(keep);
    }
    m_statusDirty = true;
}

void RelayServer::onServerError(int errorCode, const QString& description)
{
    addEventLine(QStringLiteral("Error ") + QString::number(errorCode) + description);
    m_errorLook = true;
    m_statusDirty = false;
    emit statusChanged();
}

void RelayServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const qint16 id = freeConnectionId();
        if (id < 0) {
            // Every id is taken: refuse this one rather than confuse two connections.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->id = id;
        c->socket = socket;
        c->host = hostText(socket->peerAddress());
        // The socket closes its handle once the client ends its sending side; this copy keeps
        // the connection for sending.
        c->receiveFd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        socket->setReadBufferSize(kReadBufferSize);
        // Records are small and wanted at once; do not hold them back for coalescing.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onReadyRead(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { onDisconnected(id); });
        addEventLine(QStringLiteral("Connected with ") + c->host);
        m_connections.emplace(id, std::move(c));
        iConnectionIds.append(id);
        if (m_statusDirty) {
            m_statusDirty = false;
            emit statusChanged();
        }
        if (socket->bytesAvailable() > 0)
            onReadyRead(id);
    }
}

void RelayServer::onReadyRead(qint16 connectionId)
{
    if (Connection* c = find(connectionId))
        receive(*c);
}

void RelayServer::receive(Connection& c)
{
    const qint16 id = c.id;
    // One batch per read: the records that parsed, in the order they came.
    while (Connection* live = find(id)) {
        if (!live->socket || live->socket->bytesAvailable() <= 0)
            break;
        const QByteArray data = live->socket->read(kReadBufferSize);
        QByteArray batch;
        frame(*live, data.constData(), data.size(), batch);
        if (!batch.isEmpty())
            forward(id, batch);
    }
    if (m_statusDirty) {
        m_statusDirty = false;
        emit statusChanged();
    }
    if (m_shownDirty) {
        m_shownDirty = false;
        emit readingShown();
    }
}

// A record ends at its first CR or LF and is taken at once, so a sender that ends records with
// a bare CR is not held back until its next record. The line end bytes that follow (Cirrodyn
// sends CR LF behind the record's CR) go out behind the record, so receivers get the sender's
// bytes unchanged.
void RelayServer::frame(Connection& c, const char* p, qsizetype n, QByteArray& batch)
{
    c.lines.append(
        p, n,
        [&](const QByteArray& record) {
            const bool taken = takeRecord(c, record);
            if (taken)
                batch.append(record);
            return taken;
        },
        [&](QByteArrayView lineEnd, bool taken) {
            if (taken)
                batch.append(lineEnd);
        });
}

bool RelayServer::takeRecord(Connection& c, const QByteArray& record)
{
    addReceivingLine(QStringLiteral("Receiving weather data from ") + c.host + QStringLiteral(" [")
                     + m_locale.toString(clockTime(), m_timeFormat) + QStringLiteral("]"));
    if (!ParseRelayRecord(udtWeather, record))
        return false;
    m_shown = udtWeather;
    m_hasShown = true;
    m_shownDirty = true;
    return true;
}

void RelayServer::forward(qint16 senderId, const QByteArray& bytes)
{
    std::vector<std::pair<qint16, QPointer<QTcpSocket>>> targets;
    const int upper = iConnectionUpper();
    for (int index = 0; index <= upper; ++index) {
        const qint16 id = iConnectionIds.at(index);
        if (id == senderId)
            continue;
        if (const Connection* c = find(id))
            targets.emplace_back(id, c->socket);
    }
    std::vector<qint16> stuck;
    std::vector<qint16> gone;
    for (const auto& [id, socket] : targets) {
        if (!socket) {
            Connection* c = find(id);
            if (c && !c->socket && !sendReceiveOnly(*c, bytes))
                gone.push_back(id);
            continue;
        }
        // A failed send is logged and the others are still served.
        if (socket->write(bytes) != bytes.size())
            onServerError(socketErrorCode(socket->error()), socket->errorString());
        else if (socket->bytesToWrite() > kMaxUnsent)
            stuck.push_back(id);
    }
    for (const qint16 id : stuck)
        dropConnection(id, QStringLiteral("(client not reading: more than 1 MiB unsent)"));
    for (const qint16 id : gone)
        removeConnection(id, QStringLiteral("Connection closed"));
}

// A client that only ended its sending side still gets every record; one that has closed for
// good refuses the record (at the latest the one after it), and one that does not take a record
// at once is not reading.
bool RelayServer::sendReceiveOnly(Connection& c, const QByteArray& bytes)
{
    const ssize_t sent =
        ::send(c.receiveFd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == bytes.size();
}

void RelayServer::dropConnection(qint16 connectionId, const QString& reason)
{
    Connection* c = find(connectionId);
    if (!c)
        return;
    c->closeReason = reason;
    if (!c->socket) {
        removeConnection(connectionId, reason);
        return;
    }
    c->socket->abort();
    if (find(connectionId)) // abort() did not report the end itself
        onDisconnected(connectionId);
}

void RelayServer::onDisconnected(qint16 connectionId)
{
    Connection* c = find(connectionId);
    if (!c)
        return;
    // What came in before the close still counts.
    if (c->closeReason.isEmpty() && c->socket->bytesAvailable() > 0) {
        receive(*c);
        c = find(connectionId);
        if (!c)
            return;
    }
    if (c->receiveFd >= 0 && c->closeReason.isEmpty() && onlySendingSideEnded(c->receiveFd)) {
        // Still a receiver: it leaves the list when a record finds it gone.
        c->socket->disconnect(this);
        c->socket->deleteLater();
        c->socket = nullptr;
        c->lines.reset(); // an unfinished record ends with its sender's side
        m_receiveOnly.append(connectionId);
        if (m_receiveOnly.size() > kMaxReceiveOnly)
            removeConnection(m_receiveOnly.first(), QStringLiteral("Connection closed"));
        return;
    }
    QString description = c->closeReason;
    if (description.isEmpty())
        description = c->socket->error() == QAbstractSocket::UnknownSocketError
                          ? QStringLiteral("Connection closed")
                          : c->socket->errorString();
    removeConnection(connectionId, description);
}

void RelayServer::removeConnection(qint16 connectionId, const QString& description)
{
    Connection* c = find(connectionId);
    if (!c)
        return;
    addEventLine(QStringLiteral("Disconnected ") + description + QStringLiteral(" from ")
                 + QString::number(connectionId));

    if (QTcpSocket* socket = c->socket) {
        socket->disconnect(this);
        socket->deleteLater();
    }
    if (c->receiveFd >= 0)
        ::close(c->receiveFd);
    m_connections.erase(connectionId);
    m_receiveOnly.removeOne(connectionId);

    const qsizetype index = iConnectionIds.indexOf(connectionId);
    if (index >= 0) {
        if (index != iConnectionIds.size() - 1)
            iConnectionIds[index] = iConnectionIds.last();
        iConnectionIds.removeLast();
    }
    m_statusDirty = false;
    emit statusChanged();
}

} // namespace nubilo
