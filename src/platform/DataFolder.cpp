#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString GetDataFolder(const QString& subFolder)
{
    QString name = subFolder;
    while (name.startsWith('\\') || name.startsWith('/'))
        name.remove(0, 1);
    name.replace('\\', '/');
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return kFolderNotValid;
    const QString folder = QDir(base).filePath(name);
    // The daily log asks for every reading: a folder that is there costs one look.
    if (QFileInfo(folder).isDir())
        return folder;
    if (!QDir().mkpath(base) || (!QDir(folder).exists() && !QDir().mkdir(folder)))
        return kFolderNotValid;
    return folder;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}
