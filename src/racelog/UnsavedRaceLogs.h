#pragma once
// Race logs that the system's stop of Cirrodyn would have dropped (nobody is there to name a
// file for them): each is written to a file of its own, and the next start says where.
#include "RaceLogModel.h"

#include <QString>
#include <QStringList>

inline const QString kUnsavedRaceLogsKey = QStringLiteral("SOFTWARE\\Borvenn\\RaceLog\\Unsaved");

// A free name in folder, after the time of the clock: "Unsaved race log 2026-12-13 14-05.qrl",
// then " (2)" and up before the extension.
QString unsavedRaceLogPath(const QString& folder);

// Writes the log to a new file in the first of folders that takes it and records the file for
// the next start. The file's path, or empty when none took it (the failures were shown);
// failures, when given, gets a line for each place that failed: where, and why.
QString saveUnsavedRaceLog(const RaceLogModel& log, const QStringList& folders,
                           QStringList* failures = nullptr);

// A failure for saveUnsavedRaceLog's list: the place and the message shown for it.
QString failureLine(const QString& place, const QString& why);

// Says on the error output that no place took the log: its page identifier (its caption when
// it has none), its file, its runs, and each place's failure.
void sayRaceLogLost(const RaceLogModel& log, const QStringList& failures);

// The files recorded since the last call that are still there; the record is cleared.
QStringList takeUnsavedRaceLogs();

// Shows where the race logs of the last stop went, once; nothing when there were none.
void showUnsavedRaceLogs();
