/*
 * Helpers for the station link tests. PseudoTerminal opens a raw pseudo-terminal, lists its slave
 * device under kDevicesKey for as long as it lives, and lets the test speak as the station through
 * the master end. The free functions read, clear and write the eight serial link values under
 * kSerialPortKey, and setLink puts the same settings into a CirrodynState.
 */
#include "LinkTestSupport.h"
#include "SampleReading.h"

#include "live/Globals.h"
#include "live/Properties.h"
#include "live/Serial.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace linktest {

const QByteArray kRecord = testenv::kSampleRecord;

// When openpty fails, both descriptors stay -1, the device name stays empty and nothing is stored,
// so isOpen() reports the failure.
PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    // No echo and no CR to LF translation: the bytes pass as a serial line passes them.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    m_device = QString::fromLatin1(name);
    // Value "1" under the devices key is where this device is listed, so code that looks up the
    // port finds this terminal's slave end.
    SetRegistryValue(kDevicesKey, "1", m_device);
}

PseudoTerminal::~PseudoTerminal()
{
    close();
    // Runs even when the constructor failed and stored nothing.
    DeleteRegistryValue(kDevicesKey, "1");
}

bool PseudoTerminal::write(const QByteArray& bytes)
{
    return master >= 0 && ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// The poll timeout of 0 never blocks. The loop drains 1024-byte chunks until no input is pending,
// and a read of 0 or an error (as once the slave is closed) ends it with what was gathered.
QByteArray PseudoTerminal::readAvailable()
{
    QByteArray got;
    pollfd fd{master, POLLIN, 0};
    while (master >= 0 && ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        char buffer[1024];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

void PseudoTerminal::close()
{
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    // Resetting to -1 makes a second close, including the destructor's, do nothing.
    master = slave = -1;
}

QStringList storedLink()
{
    QStringList values;
    for (int name = 0; name <= 7; ++name)
        values << GetRegistryValue(kSerialPortKey, QString::number(name));
    return values;
}

void clearStoredLink()
{
    for (int name = 0; name <= 7; ++name)
        DeleteRegistryValue(kSerialPortKey, QString::number(name));
}

void storeLink(int commPort, const QString& host, const QString& port)
{
    // Entries 1 to 5 are the same list indexes that setLink takes by default (5, 0, 4, 0, 0), so a
    // stored link and a default in-memory link agree.
    const QStringList values{QString::number(commPort), "5", "0", "4", "0", "0", host, port};
    for (int name = 0; name <= 7; ++name)
        SetRegistryValue(kSerialPortKey, QString::number(name), values[name]);
}

void setLink(CirrodynState& state, int commPort, int baud, int parity, int dataBits, int stopBits,
             int flow, const QString& host, const QString& port)
{
    state.link.iCommPort = qint16(commPort);
    state.link.iBaudRate = qint16(baud);
    state.link.iParity = qint16(parity);
    state.link.iDataBits = qint16(dataBits);
    state.link.iStopBits = qint16(stopBits);
    state.link.iFlowControl = qint16(flow);
    state.link.sServerHost = host;
    state.link.sServerPort = port;
}

} // namespace linktest
