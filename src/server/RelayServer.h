#pragma once
// Nubilo's listener and relay: accepts any number of clients, cuts what each one sends into
// records at their line ends, shows each record that parses and forwards its bytes, unchanged,
// to every other connection in list order. It also keeps the connection log that the window
// shows, so that everything here runs and is tested without a window.
#include "shared/LineFramer.h"
#include "shared/StationRecord.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>
#include <unordered_map>

class QTcpServer;
class QTcpSocket;

namespace nubilo {

class RelayServer : public QObject {
    Q_OBJECT
public:
    // An unfinished record longer than this is dropped, up to its line end.
    static constexpr qsizetype kMaxRecord = 1024;
    // A client that lets more than this wait unsent is not reading; it is disconnected.
    static constexpr qint64 kMaxUnsent = 1024 * 1024;
    // Clients kept as receivers after they ended their sending side; beyond this the oldest goes
    // (a client that closed for good cannot be told from one that only stopped sending).
    static constexpr int kMaxReceiveOnly = 64;
    // The log's bound: a received-data line that makes it longer empties it, the line too; a
    // connection, disconnection or error line stays and the oldest lines go instead.
    static constexpr qsizetype kMaxStatusLength = 1000;
    // Connections the system queues for accepting.
    static constexpr int kListenBacklog = 4096;

    explicit RelayServer(QObject* parent = nullptr);
    ~RelayServer() override;

    // False, with the reason in failure, when the port cannot be listened on.
    bool listen(const QHostAddress& address, quint16 port, QString* failure = nullptr);
    void stopListening();
    bool isListening() const;
    quint16 serverPort() const;

    // The connection list: the ids of the open connections. A new one is appended; a removed
    // entry's place is taken by the last one.
    const QList<qint16>& connectionIds() const { return iConnectionIds; }
    int iConnectionUpper() const { return int(iConnectionIds.size()) - 1; }
    QString RemoteHost(qint16 connectionId) const;
    // True for a connection whose client ended its sending side: it still receives records.
    bool receiveOnly(qint16 connectionId) const;

    // The reading as parsed, and as last shown (after the last record that parsed).
    const WeatherData& reading() const { return udtWeather; }
    const WeatherData& shownReading() const { return m_shown; }
    bool hasShownReading() const { return m_hasShown; }

    // The connection log: the newest line first, lines ended by CR LF.
    const QString& statusText() const { return m_status; }
    // How often the log was emptied, and the characters ever put at its front: while the first
    // stays the same, the log only grew at its front and lost lines at its end.
    quint64 statusEmptied() const { return m_statusEmptied; }
    quint64 statusAdded() const { return m_statusAdded; }
    // Set by the first server error; it stays for the rest of the run.
    bool errorLook() const { return m_errorLook; }

    // What the server holds for one connection: the unfinished record, the data not yet sent.
    qint64 pendingBytes(qint16 connectionId) const;
    qint64 unsentBytes(qint16 connectionId) const;

    // A server error (a failed accept or send): logged as "Error " code description, and the
    // log takes its error look. Listening and the connection list go on.
    void onServerError(int errorCode, const QString& description);

signals:
    void statusChanged(); // the log text or its look changed
    void readingShown();  // a record parsed: the value fields show shownReading()

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(qint16 connectionId);
    void onDisconnected(qint16 connectionId);
    bool sendReceiveOnly(Connection& c, const QByteArray& bytes);
    void removeConnection(qint16 connectionId, const QString& description);
    void receive(Connection& c);
    void frame(Connection& c, const char* data, qsizetype size, QByteArray& batch);
    bool takeRecord(Connection& c, const QByteArray& record);
    void forward(qint16 senderId, const QByteArray& bytes);
    void dropConnection(qint16 connectionId, const QString& reason);
    void addReceivingLine(const QString& line);
    void addEventLine(const QString& line);
    qint16 freeConnectionId() const;
    Connection* find(qint16 connectionId) const;

    QTcpServer* m_server = nullptr;
    std::unordered_map<qint16, std::unique_ptr<Connection>> m_connections;
    QList<qint16> iConnectionIds;
    QList<qint16> m_receiveOnly; // oldest first
    WeatherData udtWeather;
    WeatherData m_shown;
    bool m_hasShown = false;
    QString m_status;
    quint64 m_statusEmptied = 0;
    quint64 m_statusAdded = 0;
    bool m_errorLook = false;
    bool m_statusDirty = false;
    bool m_shownDirty = false;
    QLocale m_locale;
    QString m_timeFormat;
};

} // namespace nubilo
