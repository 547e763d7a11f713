#pragma once
// The race log file store: one SQLite file per race log with the tables Properties (the log's
// settings, one record) and Log (one record per run).
#include "RaceLogModel.h"
#include "platform/FileIdentity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// What a save may write over at its path: whatever is there, no file (a new name: a file put
// there meanwhile is left alone), or a file that still holds content.
struct SaveOver {
    enum class What { Anything, NoFile, Content };
    What what = What::Anything;
    FileContent content;
};

struct SaveResult {
    // The content of the file as the save wrote it; nothing when it cannot be known.
    std::optional<FileContent> written;
    // True when another program changed or replaced the file while it was saved: what that
    // program wrote stays, and the save's runs are in no file.
    bool replaced = false;
    // True when that program changed the file where it is rather than putting another file at
    // the path.
    bool inPlace = false;
};

// The writing steps of saveLog: the runs and the properties written in one transaction, so the
// file holds either the whole new content or its old one, and only over what over allows. The
// target is held against SQLite's other writers from its check until the runs are in place. A
// file is built beside its target from the bytes checked there and put in its place by an
// exchange that gives back another file found there, or a rename where the disk has none (a
// link stays a link, the file keeps its owner, group, mode and extended attributes), and the
// folder is synced; one with other names, SQLite's state beside it, an owner, mode or attribute
// the new file cannot have, or a rename refused by its folder or for the file itself, is
// written in place. Each failure shows its message, with what kept the file
// from it on a second line in the racer's words with the path (a folder or a pipe, not a race log,
// not allowed, a read-only disk, no room left, held or changed by another program), and returns
// false; whyNot, when given, gets the message too.
bool writeLogFile(const QString& path, const RaceLogModel& window, QString* whyNot = nullptr,
                  const SaveOver& over = {}, SaveResult* result = nullptr);

// What SQLite reads as the race log at path: the file's bytes and the commits its write-ahead
// log keeps beside it. Nothing when no file is there or it cannot be read.
std::optional<FileContent> raceLogContent(const QString& path);
// True when the race log at path holds known (sizes first: a grown file is not read).
bool raceLogHolds(const QString& path, const FileContent& known);

// Tests: the most pages a race log file may grow to (0, the start: no limit), so that a save
// meets a full disk the way SQLite reports one.
void setRaceLogPageLimit(int pages);
// Tests: run when a save holds its target and has written its runs (beside it in a new file, or
// in it before the commit), before it checks the target for the last time and puts the runs in
// place (empty: nothing).
void setRaceLogBuiltHook(std::function<void()> hook);
// Tests: run when a save in place has committed, before it reads what the window knows.
void setRaceLogCommittedHook(std::function<void()> hook);
// Tests: run when a save in place holds its file again after its commit, just before it reads
// what the window knows (empty: nothing).
void setRaceLogHeldAgainHook(std::function<void()> hook);
// Tests: run when an open has read the tables, just before it reads the file's bytes.
void setRaceLogReadHook(std::function<void()> hook);

// Fills a window that has just been loaded from the file at path: runs in run order, then the
// properties. True when both tables were read to the end. The file is read under the read lock
// SQLite takes, so it shows one commit whole, and its bytes (with its write-ahead log) are read
// through one held descriptor meanwhile: read gets their content only when SQLite's lock proves
// it reads that very file and no other commit came in between, so what the window knows is
// exactly what it shows. The open waits for another program's lock about as long as a save does
// (5 s in all), then says that program holds the file. A file in write-ahead-log mode with no log
// beside it, in a folder where SQLite can make nothing, is read as a file no one changes.
// On false the window is no longer bound to the file (sFilePath empty), so a save cannot
// overwrite the file with a partial read; whyNot, when given, tells the reason, and ended how
// much was shown. A Jet race log is refused with a message; a pipe or a device at the path is
// never opened. A save cut off during its commit is undone first, so the file loads as its last
// complete save.
enum class LoadEnd {
    Loaded,
    Partly,      // what was read is shown
    NothingRead, // nothing of the file is shown
    Held,        // another program's lock let nothing read it: nothing is shown
};
bool loadLog(const QString& path, RaceLogModel& window, QString* whyNot = nullptr,
             std::optional<FileContent>* read = nullptr, LoadEnd* ended = nullptr);

inline const QString kJetRefusedText =
    QStringLiteral("This race log file is a Jet database from another installation of Cirrodyn.\r\n"
                   "This version reads only the race logs it writes itself.");

inline const QString kUnfinishedSaveText = QStringLiteral(
    "The file holds an unfinished save, which needs write access to the file and its folder "
    "to be undone.");

// The box of a race log that could not be opened: the path, and what lies there when that is no
// file (a folder, a pipe).
QString notLoadedText(const QString& path);
