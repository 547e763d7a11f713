/*
 * Writes a race log that the system's stop would drop to a new file in the first usable folder. It
 * records that file's path under kUnsavedRaceLogsKey and a one-line JSON reason under
 * kUnsavedFromKey, both under the same number name. On the next start takeUnsavedRaceLogRecords
 * reads and deletes both sets of values. It keeps each still-existing file once and accepts a
 * reason only when the reason's path and SHA-256 digest still match that file. unsavedRaceLogsText
 * and showUnsavedRaceLogs turn the result into the box shown to the racer. When no folder takes
 * the log, sayRaceLogLost reports the loss on the error output.
 */
#include "UnsavedRaceLogs.h"

#include "Database.h"
#include "platform/Clock.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {
// Beside each value under kUnsavedRaceLogsKey, by the same name: where the runs came from and
// why they were kept apart. An earlier build reads and deletes only the paths and leaves these
// behind, so each names the kept file and its content as written, and is said only beside that.
const QString kUnsavedFromKey = QStringLiteral("SOFTWARE\\Borvenn\\RaceLog\\UnsavedFrom");

// This table is used both ways: recordOf stores a reason by its name, and keptApartFrom maps the
// name back. Renaming an entry makes reasons already stored under the old name unreadable.
constexpr std::array<std::pair<KeptApart::Why, const char*>, 8> kWhyNames{{
    {KeptApart::Why::NoFile, "no file"},
    {KeptApart::Why::Changed, "changed"},
    {KeptApart::Why::ChangedWhileSaving, "changed while saving"},
    {KeptApart::Why::ReplacedWhileSaving, "replaced while saving"},
    {KeptApart::Why::SavedByWindow, "saved by window"},
    {KeptApart::Why::Unreadable, "unreadable"},
    {KeptApart::Why::NotItsOwn, "not its own"},
    {KeptApart::Why::NotWritten, "not written"},
}};

// The bytes of the kept file as a digest that every process computes alike (FileContent's is
// this process's own); empty when it cannot be read.
QString keptFileDigest(const QString& kept)
{
    // A file that cannot be read gives an empty digest, which saveUnsavedRaceLog and keptApartFrom
    // both treat as no reason.
    const FileRead file = readFile(kept);
    return file.read() ? QString::fromLatin1(
               QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex())
                       : QString();
}

QString recordOf(const QString& kept, const QString& digest, const KeptApart& keptApart)
{
    QString why;
    // The reason is stored by its text name rather than its enum number, so reordering Why does
    // not change what stored records mean.
    for (const auto& [code, name] : kWhyNames)
        if (code == keptApart.why)
            why = QString::fromLatin1(name);
    const QJsonObject record{
        {QStringLiteral("kept"), kept},
        {QStringLiteral("sha256"), digest},
        {QStringLiteral("why"), why},
        {QStringLiteral("file"), keptApart.file},
        {QStringLiteral("detail"), keptApart.detail},
    };
    // Compact JSON keeps the record on one line as one registry value.
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The reason recorded for kept; nothing when the record was made for another file, or for
// another version of it.
std::optional<KeptApart> keptApartFrom(const QString& text, const QString& kept)
{
    // Text that is not a JSON object gives an empty object. Its missing "kept" reads as empty
    // text, so the path test below refuses it for any real path.
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    if (record.value(QStringLiteral("kept")).toString() != kept)
        return std::nullopt;
    const QString written = record.value(QStringLiteral("sha256")).toString();
    // A file changed or replaced since the stop no longer matches its digest, so an old reason is
    // never said about new content. An unreadable file gives an empty digest and fails the same
    // way.
    if (written.isEmpty() || keptFileDigest(kept) != written)
        return std::nullopt;
    const QString why = record.value(QStringLiteral("why")).toString();
    for (const auto& [code, name] : kWhyNames)
        if (why == QLatin1String(name))
            return KeptApart{code, record.value(QStringLiteral("file")).toString(),
                             record.value(QStringLiteral("detail")).toString()};
    return std::nullopt;
}

// Where the runs came from and why they were not saved there, in the racer's words.
QString keptApartText(const KeptApart& kept)
{
    // Any reason with an empty file name also ends here, since there is no file to name.
    if (kept.why == KeptApart::Why::NoFile || kept.file.isEmpty())
        return QStringLiteral("from a race log with no file: no file was named for it.");
    const QString theirs = QStringLiteral("; the file keeps that program's version.");
    QString because;
    switch (kept.why) {
    case KeptApart::Why::NoFile:
        break;
    case KeptApart::Why::Changed:
        because =
            QStringLiteral("another program changed that file since it was opened here") + theirs;
        break;
    case KeptApart::Why::ChangedWhileSaving:
        because = QStringLiteral("another program changed that file while it was being saved here")
                  + theirs;
        break;
    case KeptApart::Why::ReplacedWhileSaving:
        because = QStringLiteral("another program replaced that file while it was being saved here")
                  + theirs;
        break;
    case KeptApart::Why::SavedByWindow:
        // For SavedByWindow, detail holds the caption of the other window.
        because = QStringLiteral("the race log window ") + kept.detail
                  + QStringLiteral(" of this Cirrodyn saved that file since it was opened here; "
                                   "the file keeps what that window saved.");
        break;
    case KeptApart::Why::Unreadable:
        because = QStringLiteral("Cirrodyn could not read that file to see whether another "
                                 "program changed it; it was left as it is.");
        break;
    case KeptApart::Why::NotItsOwn:
        because = QStringLiteral("a file that this race log did not write is there now; it was "
                                 "left as it is.");
        break;
    case KeptApart::Why::NotWritten:
        because = QStringLiteral("that file could not be written.");
        // The cause recorded at the stop is appended only when there is one.
        if (!kept.detail.isEmpty())
            because += QLatin1Char(' ') + kept.detail;
        break;
    }
    return QStringLiteral("from ") + kept.file + QStringLiteral(": ") + because;
}
} // namespace

QString unsavedRaceLogPath(const QString& folder)
{
    // The name carries only the minute, so a second save in the same minute finds the first file
    // and moves on to " (2)", then " (3)".
    const QString stem = QStringLiteral("Unsaved race log ")
                         + clockNow().toString(QStringLiteral("yyyy-MM-dd HH-mm"));
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".qrl"));
    // This only tests for existence. A file that appears before the write is still refused by
    // writeLogFile's NoFile mode.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).qrl").arg(stem).arg(n));
    return path;
}

QString failureLine(const QString& place, const QString& why)
{
    // Line breaks in the message become spaces so that each failure stays on one line of the list.
    // For example, place "P" with why "A\r\nB" gives "P: A B".
    return place + QStringLiteral(": ")
           + QString(why).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString failureCause(const QString& message)
{
    QStringList lines = message.split(QStringLiteral("\r\n"));
    // The first line counts as the heading only when it ends in '!'. For example, "Unable!\r\nDisk
    // full" gives "Disk full", and a heading alone gives empty.
    if (lines.first().endsWith(QLatin1Char('!')))
        lines.removeFirst();
    return lines.join(QLatin1Char(' '));
}

QString saveUnsavedRaceLog(const RaceLogModel& log, const QStringList& folders,
                           QStringList* failures, const KeptApart& keptApart)
{
    for (const QString& folder : folders) {
        // Empty folder entries are skipped without adding a failure line.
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
        // Numbering starts at the current count of names and moves up past any name already taken.
        // For example, with names "0" and "2" the count is 2, "2" is taken, and "3" is used.
        GetRegistryValueNames(kUnsavedRaceLogsKey, names, type);
        int n = int(names.size());
        while (GetRegistryValue(kUnsavedRaceLogsKey, QString::number(n)) != kNoKeyValue)
            ++n;
        const QString name = QString::number(n);
        // The reason first: a stop cut off between the two leaves one beside no path.
        const QString written = keptFileDigest(path);
        // When the new file cannot be read back, any older reason under this number is deleted, so
        // it never stands beside the new path.
        if (!written.isEmpty())
            SetRegistryValue(kUnsavedFromKey, name, recordOf(path, written, keptApart));
        else
            DeleteRegistryValue(kUnsavedFromKey, name);
        // The path is written last, so a path is never recorded without its reason having been
        // written or cleared first.
        SetRegistryValue(kUnsavedRaceLogsKey, name, path);
        // Said now as well: the system's log of the stop keeps it.
        std::fprintf(stderr, "Cirrodyn: the unsaved race log %s was saved to %s\n",
                     qPrintable(log.caption), qPrintable(path));
        // Flushed at once, so the line is out even if the process ends right after the return.
        std::fflush(stderr);
        return path;
    }
    // Empty only when every folder was skipped or failed; failures then holds the reasons.
    return QString();
}

void sayRaceLogLost(const RaceLogModel& log, const QStringList& failures)
{
    const QString name =
        log.txtPageIdentifier.isEmpty() ? log.defaultCaption() : log.txtPageIdentifier;
    const QString file = log.sFilePath.isEmpty() ? QStringLiteral("no file") : log.sFilePath;
    // Row 0 is not a run, so it is left out of the count.
    const int runs = int(log.Rows()) - 1;
    std::fprintf(stderr,
                 "Cirrodyn: the race log %s (%s, %d %s) could not be kept anywhere; its runs "
                 "are lost:\n  %s\n",
                 qPrintable(name), qPrintable(file), runs, runs == 1 ? "run" : "runs",
                 qPrintable(failures.join(QStringLiteral("\n  "))));
    std::fflush(stderr);
}

std::vector<UnsavedRaceLog> takeUnsavedRaceLogRecords()
{
    QStringList names;
    int type = 0;
    GetRegistryValueNames(kUnsavedRaceLogsKey, names, type);
    std::vector<UnsavedRaceLog> logs;
    for (const QString& name : names) {
        const QString path = GetRegistryValue(kUnsavedRaceLogsKey, name);
        // Each value is deleted before it is checked. A missing value, a vanished file or a
        // repeated path is therefore dropped for good, and each record is reported on at most one
        // start.
        DeleteRegistryValue(kUnsavedRaceLogsKey, name);
        // When two names hold the same path, only the first is kept, together with its own reason.
        if (path == kNoKeyValue || !QFileInfo(path).isFile()
            || std::any_of(logs.begin(), logs.end(),
                           [&path](const UnsavedRaceLog& log) { return log.path == path; }))
            continue;
        const QString record = GetRegistryValue(kUnsavedFromKey, name);
        logs.push_back({path, record == kNoKeyValue ? std::nullopt : keptApartFrom(record, path)});
    }
    // Also those whose paths an earlier build took, or that a stop cut off left.
    QStringList reasons;
    // Every reason is cleared afterwards, including reasons whose path was already gone, so a
    // reason is never shown without its file.
    GetRegistryValueNames(kUnsavedFromKey, reasons, type);
    for (const QString& name : reasons)
        DeleteRegistryValue(kUnsavedFromKey, name);
    return logs;
}

QStringList takeUnsavedRaceLogs()
{
    QStringList paths;
    // The reasons are dropped here; only the paths are returned.
    for (const UnsavedRaceLog& log : takeUnsavedRaceLogRecords())
        paths << log.path;
    return paths;
}

QString unsavedRaceLogsText(const std::vector<UnsavedRaceLog>& logs)
{
    // A blank line between two: a long path wraps, and each reason stays with its file.
    QStringList entries;
    // Each entry is the path indented by two spaces, with its reason on the next line indented by
    // four.
    for (const UnsavedRaceLog& log : logs)
        entries << QStringLiteral("  ") + log.path
                       + (log.keptApart ? QStringLiteral("\r\n    ") + keptApartText(*log.keptApart)
                                        : QString());
    return QStringLiteral("The system stopped Cirrodyn before these race logs were saved; their "
                          "runs were kept in:\r\n\r\n")
           + entries.join(QStringLiteral("\r\n\r\n"))
           + QStringLiteral("\r\n\r\nFile -> Open Race Log... opens them.");
}

void showUnsavedRaceLogs()
{
    const std::vector<UnsavedRaceLog> logs = takeUnsavedRaceLogRecords();
    // The records are already cleared by the take above, so an empty result shows nothing, and a
    // later call shows nothing either.
    if (logs.empty())
        return;
    MsgBox(unsavedRaceLogsText(logs), vbInformation,
           QStringLiteral("Cirrodyn - Unsaved Race Logs"));
}
