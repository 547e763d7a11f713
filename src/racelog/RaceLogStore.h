#pragma once
// What the race log file store's open, save and tables share: connections, the causes of a
// failed write in the racer's words, and a write in one transaction. Not for use outside the
// store (Database.cpp, RaceLogSave.cpp, RaceLogOpen.cpp).
#include "RaceLogModel.h"
#include "platform/FileIdentity.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace racelogstore {

enum class Access {
    ReadWrite, // creates the file when missing
    ReadOnly,
    ExistingOnly, // may write, but never creates the file
    // Read only, as a file no one changes: no lock, no journal and no write-ahead log looked for,
    // no file made beside it.
    Unchanging,
};

// One connection of its own per operation, closed and removed on every way out. While one is
// open to a file, that file is read only through a HeldFile opened before it. Each statement
// waits up to waitMs for another program's lock (-1: SQLite's wait as Qt sets it, 5 s).
class Connection {
public:
    explicit Connection(const QString& path, Access access = Access::ReadWrite, int waitMs = -1);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

// What kept a write from the file: SQLite's primary code and text, the system's error of a step
// of our own, or a cause already in the racer's words. All empty when it was not the file's (a
// value refused), so that no cause is said.
struct WriteFailure {
    int code = 0;
    QString text;
    int systemError = 0;
    QString cause;
};
WriteFailure systemFailure(int error);
WriteFailure causeFailure(const QString& cause);
WriteFailure writeFailureOf(const QSqlError& error);
// SQLite's primary code of error; 0 when it holds none.
int sqliteCode(const QSqlError& error);
// SQLite's primary codes the store tells apart.
constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;
// The reason of the query's failure into reason; always false.
bool failed(const QSqlQuery& query, WriteFailure& reason);

// The system's refusal to let this program write path; 0 when it may.
int writeRefusal(const QString& path);
QString systemText(int error);
// What kept a save from the file at path, in the racer's words and with the path, for the line
// under the step's message; empty when it was not the file (a value refused).
QString causeOf(const QString& path, const WriteFailure& failure);

bool writeLogTable(QSqlDatabase& db, const RaceLogModel& window, WriteFailure& reason);
bool writeLogProperties(QSqlDatabase& db, const RaceLogModel& window, WriteFailure& reason);
// Commits the open transaction; a failure's SQLite code goes to reason.
bool commitTransaction(QSqlDatabase& db, WriteFailure& reason);
// The tables of an empty race log made in the new (or empty) file at path.
bool buildEmptyLog(const QString& path, WriteFailure& reason);

// Where SQLite keeps the old pages of a commit in progress, and the commits of a file in
// write-ahead-log mode until they are checkpointed.
QString journalOf(const QString& path);
QString walOf(const QString& path);
bool isJetHeader(const QByteArray& head);
// A file whose header says its readers or writers go through a write-ahead log.
bool isWriteAheadLogHeader(const QByteArray& head);

// The content of the race log at path (its bytes and its write-ahead log), its bytes read
// through file, the one descriptor held while connections to it are open.
std::optional<FileContent> heldContent(const HeldFile& file, const QString& path);
// SQLite's count of the commits other connections made to the file, as db last saw it.
std::optional<qint64> dataVersion(QSqlDatabase& db);

// Runs write on the race log at path inside one transaction that holds the file against other
// writers from its start; check, run first, may refuse the write. Anything but a clean commit
// leaves the file as it was. file is the file at path, held open before the connection. A
// scratch file (one a save builds and throws away on any failure) keeps its journal in memory.
template <typename Check, typename Write>
bool inTransaction(const HeldFile& file, const QString& path, WriteFailure& reason, Check check,
                   Write write, bool scratch = false)
{
    if (file.kind() != FileKind::Regular || isJetHeader(file.read(20).bytes))
        return false;
    Connection connection(path, Access::ExistingOnly);
    if (!connection.isOpen()) {
        reason = writeFailureOf(connection.db().lastError());
        return false;
    }
    QSqlDatabase db = connection.db();
    QSqlQuery begin(db);
    if (scratch && !begin.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")))
        return failed(begin, reason);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(begin, reason);
    if (!check() || !write(db) || !commitTransaction(db, reason)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

} // namespace racelogstore
