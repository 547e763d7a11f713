#include "Nubilo.h"

#include "RelayServer.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>

namespace nubilo {

QString LoadServerPort()
{
    QString value = GetRegistryValue(kSerialPortKey, kServerPortValue);
    const QString trimmed = value.trimmed();
    if (value == kNoKeyValue || trimmed.isEmpty() || trimmed == QLatin1String("None"))
        return kDefaultServerPort;
    return value;
}

std::optional<quint16> serverPortNumber(const QString& sServerPort)
{
    const auto value = numericValue(sServerPort);
    if (!value)
        return std::nullopt;
    const double port = roundHalfEven(*value);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

bool startListening(RelayServer& server, const QString& sServerPort, QString& failure,
                    const QHostAddress& address)
{
    const auto port = serverPortNumber(sServerPort);
    if (!port) {
        failure =
            QStringLiteral("Nubilo cannot listen: the TCP port \"%1\" (value \"%2\" under \"%3\") "
                           "is not a port number from 1 to 65535.")
                .arg(sServerPort, kServerPortValue, kSerialPortKey);
        return false;
    }
    QString reason;
    if (!server.listen(address, *port, &reason)) {
        failure = QStringLiteral("Nubilo cannot listen on TCP port %1: %2").arg(*port).arg(reason);
        return false;
    }
    return true;
}

namespace {
// Said on stderr first: a box may have nobody to read it.
void tell(const QString& text, int icon)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    MsgBox(text, vbOKOnly + icon, kServerCaption);
}
} // namespace

void showSettingsStoreNotice()
{
    const QString notice = takeSettingsStoreNotice();
    if (!notice.isEmpty())
        tell(notice, vbExclamation);
}

bool startNubilo(RelayServer& server, const QHostAddress& address)
{
    QString failure;
    if (startListening(server, LoadServerPort(), failure, address)) {
        // The window opens minimised; a user without a task bar learns the port here.
        std::fprintf(stderr, "Nubilo is listening on TCP port %u.\n",
                     unsigned(server.serverPort()));
        std::fflush(stderr);
        return true;
    }
    // A store put aside is why the port fell back to 5555: said before the failure it explains.
    showSettingsStoreNotice();
    tell(failure, vbCritical);
    return false;
}

QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/nubilo.lock");
}

std::unique_ptr<QLockFile> claimSingleInstance()
{
    auto lock = std::make_unique<QLockFile>(instanceLockPath());
    // Held for as long as Nubilo runs; only a lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
        return nullptr;
    // A runtime folder we cannot write to must not keep Nubilo from starting; the port still
    // keeps a second listener out.
    return lock;
}

} // namespace nubilo
