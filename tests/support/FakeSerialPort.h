#pragma once
// A serial port that a test drives: it opens or fails as told, delivers what the test feeds it,
// counts line errors as the test sets them and goes away on request.
#include "platform/SerialPort.h"

class FakeSerialPort : public SerialPortDevice {
public:
    SerialOpenError openResult = SerialOpenError::None;
    QString otherText;      // the system's text for SerialOpenError::Other
    bool countsKept = true; // false: the driver keeps no line error counters
    LineErrorCounts counts;
    QByteArray written;
    QString openedDevice;

    bool isOpen() const override { return m_open; }
    SerialOpenError open(const QString& device, const SerialLineSettings& settings,
                         QString* other) override
    {
        m_settings = settings;
        openedDevice = device;
        if (openResult == SerialOpenError::Other && other)
            *other = otherText;
        m_open = openResult == SerialOpenError::None;
        return openResult;
    }
    void close() override { m_open = false; }
    void clearInput() override { m_input.clear(); }
    QByteArray readAll() override { return std::exchange(m_input, QByteArray()); }
    void write(const QByteArray& bytes) override
    {
        if (m_open)
            written += bytes;
    }
    bool lineErrorCounts(LineErrorCounts& out) const override
    {
        if (!m_open || !countsKept)
            return false;
        out = counts;
        return true;
    }
    SerialLineSettings settings() const override { return m_settings; }

    // The station sends bytes: they wait in the port and the port says so.
    void feed(const QByteArray& bytes)
    {
        m_input += bytes;
        emit readyRead();
    }
    void goAway() { emit lost(); }

private:
    bool m_open = false;
    QByteArray m_input;
    SerialLineSettings m_settings;
};
