#pragma once
// Nubilo's start: one instance per user, the port from the settings store, the listener.
#include <QHostAddress>
#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

namespace nubilo {

class RelayServer;

inline const QString kSerialPortKey = QStringLiteral("SOFTWARE\\Borvenn\\SerialPort");
inline const QString kServerPortValue = QStringLiteral("7");
inline const QString kDefaultServerPort = QStringLiteral("5555");
inline const QString kServerCaption = QStringLiteral("Borvenn Weather Server");

// The port text as stored; "5555" when it is missing, empty or "None", as Cirrodyn's
// display-only instance takes it, so that both meet on the same port.
QString LoadServerPort();

// The port number of a port text: a number, rounded half to even, from 1 to 65535.
std::optional<quint16> serverPortNumber(const QString& sServerPort);

// Starts listening on the port text; false with a message that says why not.
bool startListening(RelayServer& server, const QString& sServerPort, QString& failure,
                    const QHostAddress& address = QHostAddress::Any);

// Reads the port and starts listening, and says the port on stderr. When that fails, the reason
// goes to stderr and into a message box (after the settings store's notice, if any), and the result
// is false: the program then ends.
bool startNubilo(RelayServer& server, const QHostAddress& address = QHostAddress::Any);

// When the settings store could not be read and was put aside, says so once, on stderr and in
// a message box; nothing when the store was fine.
void showSettingsStoreNotice();

// The lock that only one running Nubilo of this user holds (in the runtime folder).
QString instanceLockPath();
// The lock when this is the only Nubilo; null when another one runs and holds it.
std::unique_ptr<QLockFile> claimSingleInstance();

} // namespace nubilo
