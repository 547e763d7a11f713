#pragma once
// What the station link tests share: a pseudo-terminal standing in for the station, the link
// settings in the store, and waiting on the event loop.
#include "TestEnv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct CirrodynState;

namespace linktest {

// A full station record: 12/10/2026 10:15:30, ABP 29.92 ... AL 1023.
extern const QByteArray kRecord;

using testenv::waitFor;

// A pseudo-terminal on a raw line; its device is stored as the device of Com1 while it lives.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master >= 0; }
    QString device() const { return m_device; }
    // The station writes; true when every byte went out.
    bool write(const QByteArray& bytes);
    // What the program wrote so far, without waiting.
    QByteArray readAvailable();
    // Both ends closed, as when the adapter is pulled out.
    void close();

    int master = -1;
    int slave = -1;

private:
    QString m_device;
};

// The eight link values "0" to "7" under "SOFTWARE\Borvenn\SerialPort", as the store holds them.
QStringList storedLink();
void clearStoredLink();
// Port entry `commPort` at 9600 bit/s, no parity, 8 data bits, 1 stop bit, no handshaking.
void storeLink(int commPort, const QString& host = "None", const QString& port = "None");
// The link settings in memory, as list indexes and texts; by default 9600,N,8,1 as above.
void setLink(CirrodynState& state, int commPort, int baud = 5, int parity = 0, int dataBits = 4,
             int stopBits = 0, int flow = 0, const QString& host = "None",
             const QString& port = "None");

} // namespace linktest
