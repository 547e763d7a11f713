#include "live/PluvexLink.h"

#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "platform/MessageBox.h"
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

QString PluvexLink::openFailure(const QString& reason) const
{
    const QString device = m_device.isEmpty() ? QString() : " (" + m_device + ")";
    return QString("Serial port Com%1%2 could not be opened: %3")
        .arg(m_comPort)
        .arg(device, reason);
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
    m_port->close();
    if (m_state.link.iCommPort >= 1 && m_state.link.iCommPort <= kLastComPort)
        m_comPort = m_state.link.iCommPort;

    const QString settings = CommSettings(m_state.link.iBaudRate, m_state.link.iParity,
                                          m_state.link.iDataBits, m_state.link.iStopBits);
    const QStringList parts = settings.split(',');
    if (parts.contains(QString())) {
        m_openFailure = openFailure("the settings \"" + settings + "\" are not valid");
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
        m_openFailure = openFailure("no serial device is present for it");
        return false;
    }
    if (dataBits < 5) {
        // Linux serial drivers know 5 to 8 data bits only.
        m_openFailure = openFailure("4 data bits are not supported");
        return false;
    }
    QString other;
    switch (m_port->open(m_device, line, &other)) {
    case SerialOpenError::None:
        m_countsAvailable = m_port->lineErrorCounts(m_counts);
        return true;
    case SerialOpenError::Missing:
        m_openFailure = openFailure("the device is missing");
        break;
    case SerialOpenError::NoPermission:
        m_openFailure =
            openFailure("no permission; join the dialout group (sudo usermod -aG dialout "
                        "$USER) and log in again");
        break;
    case SerialOpenError::InUse:
        m_openFailure = openFailure("the device is in use by another program");
        break;
    case SerialOpenError::NotADevice:
        m_openFailure = openFailure("it is not a serial device");
        break;
    case SerialOpenError::SettingsRefused:
        m_openFailure = openFailure("the port refused the settings " + settings);
        break;
    case SerialOpenError::Other:
        m_openFailure = openFailure(other);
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
    IPPort.connectToHost(host.trimmed(), quint16(number));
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

void PluvexLink::onRelayError(QAbstractSocket::SocketError error)
{
    MsgBox("Error " + QString::number(int(error)) + ": " + IPPort.errorString(), vbCritical,
           "Network Connection");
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
