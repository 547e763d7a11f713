#pragma once
// Race logs that the system's stop of Cirrodyn would have dropped (nobody is there to name a
// file for them): each is written to a file of its own, and the next start says where.
#include "RaceLogModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

inline const QString kUnsavedRaceLogsKey = QStringLiteral("SOFTWARE\\Borvenn\\RaceLog\\Unsaved");

// A free name in folder, after the time of the clock: "Unsaved race log 2026-12-13 14-05.qrl",
// then " (2)" and up before the extension.
QString unsavedRaceLogPath(const QString& folder);

// Why the stop kept a race log's runs apart from its file, for the next start to say.
struct KeptApart {
    enum class Why {
        NoFile,              // none was named for it
        Changed,             // another program changed the file since it was opened here
        ChangedWhileSaving,  // ... in place while it was being saved here
        ReplacedWhileSaving, // ... put another file at its path while it was being saved here
        SavedByWindow,       // another window of this Cirrodyn saved it since it was opened here
        Unreadable,          // it could not be read to see whether it changed
        NotItsOwn,           // a file this race log never read or wrote is at its name
        NotWritten,          // it could not be written
    };
    Why why = Why::NoFile;
    QString file;   // the race log's file; empty when it had none
    QString detail; // SavedByWindow: that window's caption; NotWritten: the cause, as said then
};

// Writes the log to a new file in the first of folders that takes it and records the file, and
// why it was kept apart, for the next start. The file's path, or empty when none took it (the
// failures were shown); failures, when given, gets a line for each place that failed: where,
// and why.
QString saveUnsavedRaceLog(const RaceLogModel& log, const QStringList& folders,
                           QStringList* failures = nullptr, const KeptApart& why = {});

// A failure for saveUnsavedRaceLog's list: the place and the message shown for it.
QString failureLine(const QString& place, const QString& why);
// What a save's failure message says kept the file from it, on one line: the message without
// its heading ("Unable to save race log table data!"); empty when it says nothing more.
QString failureCause(const QString& message);

// Says on the error output that no place took the log: its page identifier (its caption when
// it has none), its file, its runs, and each place's failure.
void sayRaceLogLost(const RaceLogModel& log, const QStringList& failures);

// A file recorded by a stop: where the runs went and, when that stop said so, why.
struct UnsavedRaceLog {
    QString path;
    std::optional<KeptApart> keptApart;
};

// The files recorded since the last call that are still there, each once; the record is
// cleared. A reason is given only beside the file it was recorded with, as that stop wrote it.
std::vector<UnsavedRaceLog> takeUnsavedRaceLogRecords();
QStringList takeUnsavedRaceLogs();

// The box of the next start: each file, where its runs came from and why they were kept apart.
QString unsavedRaceLogsText(const std::vector<UnsavedRaceLog>& logs);

// Shows where the race logs of the last stop went, once; nothing when there were none.
void showUnsavedRaceLogs();
