#include "UnsavedRaceLogs.h"

#include "Database.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString unsavedRaceLogPath(const QString& folder)
{
    const QString stem = QStringLiteral("Unsaved race log ")
                         + clockNow().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".qrl"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).qrl").arg(stem).arg(n));
    return path;
}

QString failureLine(const QString& place, const QString& why)
{
    return place + QStringLiteral(": ")
           + QString(why).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString saveUnsavedRaceLog(const RaceLogModel& log, const QStringList& folders,
                           QStringList* failures)
{
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isWritable()) {
            if (failures)
                *failures << failureLine(folder,
                                         QStringLiteral("not a folder that can be written to"));
            continue;
        }
        QString path = unsavedRaceLogPath(folder);
        QString why;
        // A name no file had: one put there meanwhile is not written over.
        if (!writeLogFile(path, log, &why, {SaveOver::What::NoFile, {}})) {
            if (failures)
                *failures << failureLine(path, why);
            continue;
        }
        QStringList names;
        int type = 0;
        GetRegistryValueNames(kUnsavedRaceLogsKey, names, type);
        int n = int(names.size());
        while (GetRegistryValue(kUnsavedRaceLogsKey, QString::number(n)) != kNoKeyValue)
            ++n;
        SetRegistryValue(kUnsavedRaceLogsKey, QString::number(n), path);
        // Said now as well: the system's log of the stop keeps it.
        std::fprintf(stderr, "Cirrodyn: the unsaved race log %s was saved to %s\n",
                     qPrintable(log.caption), qPrintable(path));
        std::fflush(stderr);
        return path;
    }
    return QString();
}

void sayRaceLogLost(const RaceLogModel& log, const QStringList& failures)
{
    const QString name =
        log.txtPageIdentifier.isEmpty() ? log.defaultCaption() : log.txtPageIdentifier;
    const QString file = log.sFilePath.isEmpty() ? QStringLiteral("no file") : log.sFilePath;
    const int runs = int(log.Rows()) - 1;
    std::fprintf(stderr,
                 "Cirrodyn: the race log %s (%s, %d %s) could not be kept anywhere; its runs "
                 "are lost:\n  %s\n",
                 qPrintable(name), qPrintable(file), runs, runs == 1 ? "run" : "runs",
                 qPrintable(failures.join(QStringLiteral("\n  "))));
    std::fflush(stderr);
}

QStringList takeUnsavedRaceLogs()
{
    QStringList names;
    int type = 0;
    if (!GetRegistryValueNames(kUnsavedRaceLogsKey, names, type))
        return {};
    QStringList paths;
    for (const QString& name : names) {
        const QString path = GetRegistryValue(kUnsavedRaceLogsKey, name);
        DeleteRegistryValue(kUnsavedRaceLogsKey, name);
        if (path != kNoKeyValue && QFileInfo(path).isFile() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

void showUnsavedRaceLogs()
{
    const QStringList paths = takeUnsavedRaceLogs();
    if (paths.isEmpty())
        return;
    MsgBox(QStringLiteral("The system stopped Cirrodyn before these race logs were saved; "
                          "their runs were kept in:\r\n  ")
               + paths.join(QStringLiteral("\r\n  "))
               + QStringLiteral("\r\nFile -> Open Race Log... opens them."),
           vbInformation, QStringLiteral("Cirrodyn - Unsaved Race Logs"));
}
