#pragma once
// The main window's link to the station: the serial port (platform/SerialPort.h) and the relay
// client `IPPort`, with the receive state of each. Every framed record takes ParseWeatherRecord
// once, and no parse ever runs inside another: input that arrives during a fan-out waits its turn.
#include "live/Serial.h"
#include "platform/SerialPort.h"

#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <functional>
#include <memory>

// Relay input is taken from the socket in pieces of this size, and the socket holds at most
// kRelayReadBufferSize bytes that wait for their turn.
constexpr qint64 kRelayReadPiece = 2 * kMaxPendingRecords;
constexpr qint64 kRelayReadBufferSize = 1024 * 1024;

struct CirrodynState;

class PluvexLink : public QObject {
    Q_OBJECT
public:
    // The link settings and the readings live in state. The serial port is the system's unless
    // a test hands in its own.
    explicit PluvexLink(CirrodynState& state, QObject* parent = nullptr,
                        std::unique_ptr<SerialPortDevice> port = nullptr);
    ~PluvexLink() override;

    QTcpSocket IPPort;
    SerialPortDevice& serialPort() const { return *m_port; }

    // Opens the port with the link settings unless it is open already; a port that cannot be
    // opened is said once through the status sink. True unless it failed outright.
    bool StartSerialComm();
    // Empties the receive buffer and closes the port.
    bool StopSerialComm();
    // Closes the port, sets it up from the link settings and reopens it unless the choice is
    // none or TCP/IP. False when the settings were refused or the port did not open.
    bool ApplySerialSettings();
    // The port's receive buffer and the record being assembled are dropped; the next space
    // starts a record.
    void ResetReceiveState();

    bool portOpen() const { return m_port->isOpen(); }
    // Writes text to the station; nothing when the port is closed.
    void write(const QByteArray& bytes);
    // The poll of tmrMain: "l" + CR when the port is open.
    void poll();

    // The relay client.
    bool relayConnected() const;
    // Drops the connection, then connects to host at port; false when port is not a whole
    // number from 1 to 65535 (nothing is connected then).
    bool connectRelay(const QString& host, const QString& port);
    void disconnectRelay();

    // What the port and the socket deliver; tests feed them directly.
    void receiveSerial(const QByteArray& bytes);
    void receiveRelay(const QByteArray& bytes);
    // A line error (code above 1000): "Comm Error: " text in the status bar, receive reset.
    void commEvent(int code);

    // The status bar text for link messages (line errors, a port that did not open).
    void setStatusSink(std::function<void(const QString&)> sink) { m_statusSink = std::move(sink); }
    // Shows text through the status sink.
    void showStatus(const QString& text);
    // Why the last ApplySerialSettings left the port closed; empty when it opened or was not
    // to be opened.
    QString lastOpenFailure() const { return m_openFailure; }
    // What the racer can do about it (empty when the failure says so itself).
    QString lastOpenAdvice() const { return m_openAdvice; }
    // The device of the port number in use (empty when none is known).
    QString device() const { return m_device; }

    CirrodynState& state() const { return m_state; }

    // What runs for each framed record; ParseWeatherRecord unless a test sets its own.
    void setRecordHandler(std::function<void(const QString&)> handler);

    const RecordFramer& serialFramer() const { return m_serialFramer; }
    const RecordFramer& relayFramer() const { return m_relayFramer; }

private:
    void onSerialReadyRead();
    void onSerialLost();
    void onRelayReadyRead();
    void onRelayError(QAbstractSocket::SocketError error);
    // The relay error box's text: what failed, in the system's words, and what to do.
    QString relayErrorText(QAbstractSocket::SocketError error) const;
    void pump();
    // Why the port stays closed, and what to do about it.
    void fail(const QString& reason, const QString& advice);

    CirrodynState& m_state;
    std::unique_ptr<SerialPortDevice> m_port;
    RecordFramer m_serialFramer{RecordFramer::Mode::Serial};
    RecordFramer m_relayFramer{RecordFramer::Mode::Lines};
    bool m_busy = false;
    int m_comPort = 2; // port number until a Com port is chosen
    QString m_device;
    QString m_openFailure;
    QString m_openAdvice;
    QString m_relayHost, m_relayPort; // of the last connect
    bool m_countsAvailable = false;
    LineErrorCounts m_counts;
    std::function<void(const QString&)> m_statusSink;
    std::function<void(const QString&)> m_recordHandler;
};
