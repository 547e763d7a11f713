#pragma once
// The station's serial port as the link uses it: QSerialPort and the Linux detail behind a small
// interface, so that tests can put a fake port in its place for the error paths.
#include "LineErrors.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <memory>

struct SerialLineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    bool xonXoffToo = false; // Xon / Xoff beside hardware handshaking
};

// Why a device did not open.
enum class SerialOpenError {
    None,
    Missing,
    NoPermission,
    InUse,
    NotADevice,
    SettingsRefused,
    Other
};

class SerialPortDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Opens device with settings; on failure the port stays closed and `other` holds the
    // system's text for SerialOpenError::Other.
    virtual SerialOpenError open(const QString& device, const SerialLineSettings& settings,
                                 QString* other) = 0;
    virtual void close() = 0;
    // Drops what was received and not yet read.
    virtual void clearInput() = 0;
    virtual QByteArray readAll() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // The device's line error counters; false when its driver keeps none.
    virtual bool lineErrorCounts(LineErrorCounts& counts) const = 0;
    // The settings given to the last open.
    virtual SerialLineSettings settings() const = 0;

signals:
    void readyRead();
    // The device went away (an adapter pulled out) or cannot be read any more.
    void lost();
};

// The real port: QSerialPort on the device.
std::unique_ptr<SerialPortDevice> makeSystemSerialPort();
