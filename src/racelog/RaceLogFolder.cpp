#include "RaceLogFolder.h"

#include "platform/DataFolder.h"
#include "platform/Registry.h"

#include <QDir>

QString raceLogFolder()
{
    QString stored = GetRegistryValue(kRaceLogPathKey, QStringLiteral("0"));
    if (stored != kNoKeyValue && !stored.isEmpty() && QDir(stored).exists())
        return stored;
    // Not the program's folder: an installed one is no place for the racer's files.
    if (GetDataFolder(QStringLiteral("Cirrodyn")) != kFolderNotValid) {
        QString folder = GetDataFolder(QStringLiteral("Cirrodyn/Race Logs"));
        if (folder != kFolderNotValid)
            return folder;
    }
    return QDir::homePath();
}
