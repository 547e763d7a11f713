#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString GetDataFolder(const QString& subFolder)
{
    QString name = subFolder;
    while (name.startsWith('\\') || name.startsWith('/'))
        name.remove(0, 1);
    name.replace('\\', '/');
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return kFolderNotValid;
    const QString folder = QDir(base).filePath(name);
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return kFolderNotValid;
    return folder;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}
