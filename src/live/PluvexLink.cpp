#include "live/PluvexLink.h"

#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/StatusText.h"
#include "platform/MessageBox.h"
#include "platform/SocketErrors.h"
#include "shared/StationRecord.h"

PluvexLink::PluvexLink(CirrodynState& state, QObject* parent,
                       std::unique_ptr<SerialPortDevice> port)
    : QObject(parent), m_state(state), m_port(port ? std::move(port) : makeSystemSerialPort())
{
    IPPort.setObjectName("IPPort");
    connect(m_port.get(), &SerialPortDevice::readyRead, this, &PluvexLink::onSerialReadyRead);
    connect(m_port.get(), &SerialPortDevice::lost, this, &PluvexLink::onSerialLost);
    connect(&IPPort, &QTcpSocket::readyRead, this, &PluvexLink::onRelayReadyRead);
    connect(&IPPort, &QTcpSocket::errorOccurred, this, &PluvexLink::onRelayError);
    // What waits in the socket while a fan-out runs stays bounded; the server drops a client
    // that falls this far behind.
    IPPort.setReadBufferSize(kRelayReadBufferSize);
}

PluvexLink::~PluvexLink()
{
    // A socket torn down with the window must not raise its error box on the way out.
    IPPort.disconnect(this);
    m_port->disconnect(this);
    IPPort.abort();
    m_port->close();
}

void PluvexLink::setRecordHandler(std::function<void(const QString&)> handler)
{
    m_recordHandler = std::move(handler);
}

void PluvexLink::showStatus(const QString& text)
{
    if (m_statusSink)
        m_statusSink(text);
}

namespace {
const QString kStationLineAdvice =
    QStringLiteral("The Pluvex works at 9600 bits per second, 8 data bits, no parity, 1 stop bit "
                   "and no flow control: Restore Defaults chooses these.");
const QString kPlugInAdvice =
    QStringLiteral("Plug in the station's serial adapter, open Port Settings again and choose "
                   "the Com port of its device.");
} // namespace

void PluvexLink::fail(const QString& reason, const QString& advice)
{
    const QString device = m_device.isEmpty() ? QString() : " (" + m_device + ")";
    m_openFailure =
        QString("Serial port Com%1%2 could not be opened: %3").arg(m_comPort).arg(device, reason);
    m_openAdvice = advice;
}

// ---- serial port -----------------------------------------------------------------------

bool PluvexLink::StartSerialComm()
{
    if (m_port->isOpen())
        return true;
    ApplySerialSettings();
    // A station that never shows up deserves one line saying why.
    if (!m_openFailure.isEmpty())
        showStatus(m_openFailure);
    else if (m_port->isOpen())
        showStatus(kWaitingStatus);
    return true;
}

bool PluvexLink::StopSerialComm()
{
    if (m_port->isOpen()) {
        m_port->clearInput();
        m_port->close();
    }
    return true;
}

bool PluvexLink::ApplySerialSettings()
{
    m_openFailure.clear();
    m_openAdvice.clear();
    m_port->close();
    if (m_state.link.iCommPort >= 1 && m_state.link.iCommPort <= kLastComPort)
        m_comPort = m_state.link.iCommPort;

    const QString settings = CommSettings(m_state.link.iBaudRate, m_state.link.iParity,
                                          m_state.link.iDataBits, m_state.link.iStopBits);
    const QStringList parts = settings.split(',');
    if (parts.contains(QString())) {
        fail("the settings \"" + settings + "\" are not valid", kStationLineAdvice);
        return false;
    }

    SerialLineSettings line;
    static const QSerialPort::FlowControl flows[] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl,
        QSerialPort::HardwareControl};
    if (m_state.link.iFlowControl >= 0 && m_state.link.iFlowControl <= 3)
        line.flowControl = flows[m_state.link.iFlowControl];
    line.xonXoffToo = m_state.link.iFlowControl == 3;
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    line.baudRate = parts[0].toInt();
    line.parity = parities[m_state.link.iParity];
    line.stopBits = m_state.link.iStopBits == 0 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    const int dataBits = parts[2].toInt();
    if (dataBits >= 5)
        line.dataBits = QSerialPort::DataBits(dataBits);

    if (m_state.link.iCommPort == 0 || m_state.link.iCommPort == kTcpIpPort)
        return true;

    m_device = comDevice(m_comPort);
    if (m_device.isEmpty()) {
        fail("no serial device is present for it", kPlugInAdvice);
        return false;
    }
    if (dataBits < 5) {
        // Linux serial drivers know 5 to 8 data bits only.
        fail("4 data bits are not supported", kStationLineAdvice);
        return false;
    }
    QString other;
    switch (m_port->open(m_device, line, &other)) {
    case SerialOpenError::None:
        m_countsAvailable = m_port->lineErrorCounts(m_counts);
        return true;
    case SerialOpenError::Missing:
        fail("the device is missing", kPlugInAdvice);
        break;
    case SerialOpenError::NoPermission:
        // The reason says what to do.
        fail("no permission; join the dialout group (sudo usermod -aG dialout $USER) and log in "
             "again",
             QString());
        break;
    case SerialOpenError::InUse:
        fail("the device is in use by another program",
             "Close the program that uses it, or choose another Com port.");
        break;
    case SerialOpenError::NotADevice:
        fail("it is not a serial device", "Choose the Com port of the station's serial adapter.");
        break;
    case SerialOpenError::SettingsRefused:
        fail("the port refused the settings " + settings, kStationLineAdvice);
        break;
    case SerialOpenError::Other:
        fail(other, "Check the serial adapter and its cable, then press Apply again.");
        break;
    }
    return false;
}

void PluvexLink::ResetReceiveState()
{
    m_port->clearInput();
    // The busy flag stays: a run of the framing loop may be waiting in a fan-out, and clearing
    // it would let the next receive start a second, nested one.
    m_serialFramer.reset();
}

void PluvexLink::write(const QByteArray& bytes)
{
    m_port->write(bytes);
}

void PluvexLink::poll()
{
    write(kPollCommand);
}

void PluvexLink::onSerialReadyRead()
{
    if (m_countsAvailable) {
        LineErrorCounts now;
        if (m_port->lineErrorCounts(now)) {
            const QList<int> codes = lineErrorCodes(m_counts, now);
            m_counts = now;
            if (!codes.isEmpty()) {
                for (int code : codes)
                    commEvent(code);
                return;
            }
        }
    }
    receiveSerial(m_port->readAll());
}

void PluvexLink::onSerialLost()
{
    // A device that went away (an adapter pulled out) cannot be read again: say so and close.
    m_serialFramer.reset();
    m_port->close();
    showStatus("Comm Error: The device " + m_device + " is no longer available");
}

void PluvexLink::commEvent(int code)
{
    if (code <= 1000)
        return;
    ResetReceiveState();
    showStatus(commErrorText(code));
}

void PluvexLink::receiveSerial(const QByteArray& bytes)
{
    m_serialFramer.append(bytes);
    pump();
}

// ---- relay client ----------------------------------------------------------------------

bool PluvexLink::relayConnected() const
{
    return IPPort.state() == QAbstractSocket::ConnectedState;
}

bool PluvexLink::connectRelay(const QString& host, const QString& port)
{
    disconnectRelay();
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 65535 || host.trimmed().isEmpty())
        return false;
    m_relayFramer.reset();
    m_relayHost = host.trimmed();
    m_relayPort = QString::number(number);
    IPPort.connectToHost(m_relayHost, quint16(number));
    return true;
}

void PluvexLink::disconnectRelay()
{
    if (IPPort.state() == QAbstractSocket::UnconnectedState)
        return;
    IPPort.flush();
    IPPort.abort();
}

void PluvexLink::onRelayReadyRead()
{
    // The bytes stay in the socket until the framer has handed on what it holds: a burst of
    // records read at once would overrun the framer's cap on waiting records and lose some.
    pump();
}

void PluvexLink::receiveRelay(const QByteArray& bytes)
{
    m_relayFramer.append(bytes);
    pump();
}

QString PluvexLink::relayErrorText(QAbstractSocket::SocketError error) const
{
    // The client's own line first, its code and the system's words; then what to do, for a
    // racer who runs Nubilo and for one who never meant to.
    const QString said =
        "Error " + QString::number(socketErrorCode(error)) + ": " + IPPort.errorString();
    if (m_state.switches.bDisplayMode)
        return said + "\n\nThe connection to Nubilo at " + m_relayHost + ":" + m_relayPort
               + " failed. Lumenfold does not connect again by itself: close it and start it "
                 "again.";
    return said + "\n\nThe connection to Nubilo at " + m_relayHost + ":" + m_relayPort
           + " failed.\nWith Nubilo: start it, then press Apply under Pluvex->Properties.\n"
             "Without Nubilo: choose None as the host under Pluvex->Properties (Restore Defaults "
             "does that), then press OK.";
}

void PluvexLink::onRelayError(QAbstractSocket::SocketError error)
{
    MsgBox(relayErrorText(error), vbCritical, "Network Connection");
}

// ---- records ---------------------------------------------------------------------------

void PluvexLink::pump()
{
    if (m_busy)
        return; // the run below picks up what was just appended
    m_busy = true;
    // Whatever a fan-out does, the link must not stay busy for good.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_busy};
    for (;;) {
        if (m_serialFramer.hasRecord()) {
            bool afterCut = false;
            const QByteArray record = m_serialFramer.takeRecord(&afterCut);
            const QString text = QString::fromLatin1(record);
            // The next space after a reset may lie inside a record the
            // station was sending: its tail would parse into the wrong fields and be logged.
            // Every record the station sends is whole at 17 tokens, so a shorter one here is
            // such a tail.
            if (afterCut && text.split(' ', Qt::SkipEmptyParts).size() < kRecordTokens)
                continue;
            if (m_recordHandler)
                m_recordHandler(text);
            else
                ParseWeatherRecord(m_state, text);
            // Only this station's own records go to Nubilo, each after its fan-out.
            if (relayConnected())
                IPPort.write(record + "\r\n");
        } else if (m_relayFramer.hasRecord()) {
            const QString text = QString::fromLatin1(m_relayFramer.takeRecord());
            if (m_recordHandler)
                m_recordHandler(text);
            else
                ParseWeatherRecord(m_state, text);
        } else if (IPPort.bytesAvailable() > 0) {
            // A piece small enough that its records never pass the framer's cap.
            m_relayFramer.append(IPPort.read(kRelayReadPiece));
        } else {
            break;
        }
    }
}
