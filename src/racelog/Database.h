#pragma once
// The race log file store: one SQLite file per race log with the tables Properties (the log's
// settings, one record) and Log (one record per run).
#include "RaceLogModel.h"

#include <QString>
#include <QStringList>

// The columns of each table, in file order.
const QStringList& propertiesColumns();
const QStringList& logColumns();

// True when a file already lies at path, or one was created there with both tables empty.
// A failed creation leaves nothing behind: the file is built under another name beside it and
// renamed into place only when complete. whyNot, when given, gets what kept the file from being
// made, in the racer's words with the path (a folder, no room left), or stays as it was.
bool createLogDatabase(const QString& path, QString* whyNot = nullptr);

// True when the file at path begins with the header of a Jet database, the format race logs of
// other installations use.
bool isJetDatabase(const QString& path);

// The table Log rewritten from the grid and the notes; true when done. On a failure the table
// keeps its previous content.
bool saveLogTable(const QString& path, const RaceLogModel& window);
// The first Properties record written (added when there is none) from the fields.
bool saveLogProperties(const QString& path, const RaceLogModel& window);

// The writing steps of saveLog: the file created when missing, then the runs and the properties
// written in one transaction, so the file holds either the whole new content or its old one.
// Each failure shows its message, with what kept the file from it on a second line in the
// racer's words with the path (a folder, not a race log, not allowed, no room left, held by
// another program), and returns false; whyNot, when given, gets the message too.
bool writeLogFile(const QString& path, const RaceLogModel& window, QString* whyNot = nullptr);

// Tests: the most pages a race log file may grow to (0, the start: no limit), so that a save
// meets a full disk the way SQLite reports one.
void setRaceLogPageLimit(int pages);

// Fills a window that has just been loaded from the file at path: runs in run order, then the
// properties. True when both tables were read to the end. On false the window is no longer
// bound to the file (sFilePath empty), so a save cannot overwrite the file with a partial read;
// whyNot, when given, tells the reason. A Jet race log is refused with a message. A save cut off
// during its commit is undone first, so the file loads as its last complete save.
bool loadLog(const QString& path, RaceLogModel& window, QString* whyNot = nullptr);

inline const QString kJetRefusedText =
    QStringLiteral("This race log file is a Jet database from another installation of Cirrodyn.\r\n"
                   "This version reads only the race logs it writes itself.");

inline const QString kUnfinishedSaveText = QStringLiteral(
    "The file holds an unfinished save, which needs write access to the file and its folder "
    "to be undone.");
