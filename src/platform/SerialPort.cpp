/*
 * Wraps QSerialPort as the SerialPortDevice that makeSystemSerialPort hands out. open() sets the
 * line settings before the port name and the open, turns a failed open into a SerialOpenError with
 * the help of the device checks, and adds Xon / Xoff when asked. The settings given are kept for
 * settings(). Qt's resource and read errors become lost(), while reads and writes pass straight
 * through.
 */
#include "SerialPort.h"

#include "SerialDevice.h"

namespace {
class SystemSerialPort : public SerialPortDevice {
public:
    SystemSerialPort()
    {
        m_port.setObjectName("serialPort");
        // Forwards the port's signal as the interface's own, so listeners never deal with the
        // QSerialPort.
        connect(&m_port, &QSerialPort::readyRead, this, &SerialPortDevice::readyRead);
        connect(&m_port, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) {
                    // Only errors saying the device is gone or unreadable count as lost; any other
                    // error is left to the call that met it.
                    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
                        return;
                    // Qt's own text here is whatever errno the last call left behind.
                    m_port.clearError();
                    emit lost();
                });
    }
    ~SystemSerialPort() override
    {
        // Disconnected first, so errors raised while the port closes do not emit lost() from an
        // object being destroyed.
        m_port.disconnect(this);
        if (m_port.isOpen())
            m_port.close();
    }

    bool isOpen() const override { return m_port.isOpen(); }

    SerialOpenError open(const QString& device, const SerialLineSettings& settings,
                         QString* other) override
    {
        // Kept even when the open fails, so settings() reports what was last asked for.
        m_settings = settings;
        // A port already open is closed first, so the new settings take effect on a fresh open.
        if (m_port.isOpen())
            m_port.close();
        m_port.setFlowControl(settings.flowControl);
        m_port.setBaudRate(settings.baudRate);
        m_port.setParity(settings.parity);
        m_port.setStopBits(settings.stopBits);
        m_port.setDataBits(settings.dataBits);
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::ReadWrite)) {
            SerialOpenError result = SerialOpenError::Other;
            switch (m_port.error()) {
            case QSerialPort::DeviceNotFoundError:
                result = SerialOpenError::Missing;
                break;
            case QSerialPort::PermissionError:
                // Refused although this user may read and write the device: something else holds
                // it.
                result =
                    mayReadWrite(device) ? SerialOpenError::InUse : SerialOpenError::NoPermission;
                break;
            default:
                // A stored path that names a file or a folder is refused like a setting would be.
                if (!isCharacterDevice(device))
                    result = SerialOpenError::NotADevice;
                else if (m_port.error() == QSerialPort::UnsupportedOperationError)
                    result = SerialOpenError::SettingsRefused;
                else if (other)
                    *other = m_port.errorString();
                break;
            }
            // Cleared so this failure does not linger in error() for the next open.
            m_port.clearError();
            return result;
        }
        // Qt knows one kind of handshaking at a time; the line takes both.
        if (settings.xonXoffToo)
            addSoftwareHandshake(int(m_port.handle()));
        return SerialOpenError::None;
    }

    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }
    void clearInput() override
    {
        if (!m_port.isOpen())
            return;
        // Flushes the driver's input queue, then readAll() drops whatever Qt had already buffered.
        m_port.clear(QSerialPort::Input);
        m_port.readAll();
    }
    QByteArray readAll() override { return m_port.readAll(); }
    void write(const QByteArray& bytes) override
    {
        if (m_port.isOpen())
            m_port.write(bytes);
    }
    bool lineErrorCounts(LineErrorCounts& counts) const override
    {
        // Counters come from the open descriptor; a closed port reports none.
        return m_port.isOpen() && readLineErrorCounts(int(m_port.handle()), counts);
    }
    SerialLineSettings settings() const override { return m_settings; }

private:
    QSerialPort m_port;
    SerialLineSettings m_settings;
};
} // namespace

std::unique_ptr<SerialPortDevice> makeSystemSerialPort()
{
    return std::make_unique<SystemSerialPort>();
}
