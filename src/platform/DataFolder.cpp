/*
 * Resolves the paths the program uses. A data folder sits under the user's writable generic data
 * location and is created on demand. Files shipped with the program are looked up beside the
 * executable, then in the installed share folder.
 */
#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString GetDataFolder(const QString& subFolder)
{
    QString name = subFolder;
    // Leading separators are stripped so that filePath joins the name instead of taking it as an
    // absolute path: "\Cirrodyn" becomes "Cirrodyn".
    while (name.startsWith('\\') || name.startsWith('/'))
        name.remove(0, 1);
    name.replace('\\', '/');
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return kFolderNotValid;
    QString folder = QDir(base).filePath(name);
    // The daily log asks for every reading: a folder that is there costs one look.
    if (QFileInfo(folder).isDir())
        return folder;
    // Only the base and the last level are made: a nested subFolder whose middle level is missing
    // makes mkdir fail and gives kFolderNotValid.
    if (!QDir().mkpath(base) || (!QDir(folder).exists() && !QDir().mkdir(folder)))
        return kFolderNotValid;
    return folder;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programFileFrom(const QString& programFolder, const QString& name)
{
    const QDir beside(programFolder);
    if (QFileInfo::exists(beside.filePath(name)))
        return beside.filePath(name);
    const QString installed =
        QDir::cleanPath(beside.filePath(QStringLiteral(CIRRODYN_SHARE_FROM_BIN "/") + name));
    return QFileInfo::exists(installed) ? installed : beside.filePath(name);
}

QString programFile(const QString& name)
{
    return programFileFrom(programFolder(), name);
}
