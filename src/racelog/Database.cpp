#include "Database.h"

#include "platform/Clock.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int g_pageLimit = 0;
std::function<void()> g_builtHook;

// Jet's column types by their Jet SQL names, which SQLite stores with the right kind:
// Long INTEGER, Date/Time DATETIME (day numbers), Text(n) VARCHAR(n), Memo LONGTEXT,
// Single REAL (every value rounded to single precision before it is stored).
struct ColumnDef {
    const char* name;
    const char* type;
};

const ColumnDef kPropertiesDefs[] = {
    {"GeneralID", "INTEGER"},
    {"Date", "DATETIME"},
    {"Version", "VARCHAR(10)"},
    {"Notes", "LONGTEXT"},
    {"RaceTrack", "VARCHAR(50)"},
    {"PageIdent", "VARCHAR(15)"},
    {"RefRun", "INTEGER"},
    {"PF", "REAL"},
    {"TSR", "REAL"},
    {"TargetET", "REAL"},
    {"ABP", "REAL"},
    {"TEMP", "REAL"},
    {"RH", "REAL"},
    {"AA", "REAL"},
    {"AH", "REAL"},
    {"GR", "REAL"},
    {"VP", "REAL"},
    {"DP", "REAL"},
    {"ADR", "REAL"},
    {"DA", "REAL"},
    {"PA", "REAL"},
    {"WD", "REAL"},
    {"WS", "REAL"},
    {"WG", "REAL"},
    {"AL", "REAL"},
};

const ColumnDef kLogDefs[] = {
    {"GeneralID", "INTEGER"}, {"Time", "DATETIME"}, {"Date", "DATETIME"},  {"Lane", "VARCHAR(8)"},
    {"DialIn", "REAL"},       {"RT", "REAL"},       {"TrackTemp", "REAL"}, {"ft60", "REAL"},
    {"ft330", "REAL"},        {"mph660", "REAL"},   {"ft660", "REAL"},     {"mph1000", "REAL"},
    {"ft1000", "REAL"},       {"mph1320", "REAL"},  {"ft1320", "REAL"},    {"Timer1", "REAL"},
    {"Timer2", "REAL"},       {"DelayBox", "REAL"}, {"ShiftTime", "REAL"}, {"Notes", "LONGTEXT"},
    {"ABP", "REAL"},          {"TEMP", "REAL"},     {"RH", "REAL"},        {"AA", "REAL"},
    {"AH", "REAL"},           {"GR", "REAL"},       {"VP", "REAL"},        {"DP", "REAL"},
    {"ADR", "REAL"},          {"DA", "REAL"},       {"PA", "REAL"},        {"WD", "REAL"},
    {"WS", "REAL"},           {"WG", "REAL"},       {"AL", "REAL"},        {"Status", "INTEGER"},
};

template <size_t N> QString createTableSql(const char* table, const ColumnDef (&defs)[N])
{
    QStringList columns;
    for (const auto& d : defs)
        columns << QStringLiteral("\"%1\" %2").arg(QLatin1String(d.name), QLatin1String(d.type));
    columns << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (GeneralID)");
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QLatin1String(table), columns.join(", "));
}

template <size_t N> QStringList namesOf(const ColumnDef (&defs)[N])
{
    QStringList names;
    for (const auto& d : defs)
        names << QLatin1String(d.name);
    return names;
}

enum class Access {
    ReadWrite, // creates the file when missing
    ReadOnly,
    ExistingOnly, // may write, but never creates the file
};

// One connection of its own per operation, closed and removed on every way out.
class Connection {
public:
    explicit Connection(const QString& path, Access access = Access::ReadWrite)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("racelog-%1-%2")
                     .arg(counter.fetchAndAddRelaxed(1))
                     .arg(QUuid::createUuid().toString(QUuid::Id128));
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        switch (access) {
        case Access::ReadWrite:
            db.setDatabaseName(path);
            break;
        case Access::ReadOnly:
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            break;
        case Access::ExistingOnly:
            db.setDatabaseName(
                QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            break;
        }
        m_open = db.open();
        if (m_open && g_pageLimit > 0 && access != Access::ReadOnly)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = %1").arg(g_pageLimit));
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

// The number rule: a numeric text as single precision, anything else 0. A number beyond the
// single range cannot be stored.
std::optional<double> singleOf(const QString& text)
{
    const auto v = numericValue(text);
    if (!v)
        return 0.0;
    const auto f = toSingle(*v);
    if (!f)
        return std::nullopt;
    return double(*f);
}

// A time or date cell as the time of day in whole minutes; the current time when it is none.
double timeOfDayOf(const QString& text)
{
    const auto at = parseDateTime(text);
    const QTime t = at ? at->time() : clockTime();
    return toDayFraction(QTime(t.hour(), t.minute()));
}

// A time or date cell as a date of whole days, by way of its "MM/DD/YY" text, so that the
// two-digit year reads back as every reader of those texts reads it.
double dateOf(const QString& text, const QString& pattern)
{
    const auto at = parseDateTime(text);
    const QString shown = formatDateTime(at ? *at : clockNow(), pattern);
    const auto day = parseDate(shown);
    return toDayNumber(day ? *day : clockToday());
}

// Empty texts are stored as empty texts, never as missing values, which the reader refuses.
QString storedTextOf(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Grid column of each Log column after Lane that follows the number rule.
struct NumberColumn {
    const char* name;
    int gridColumn;
};
const NumberColumn kLogNumbersBeforeNotes[] = {
    {"DialIn", LogCol::DialIn},       {"RT", LogCol::RT},
    {"TrackTemp", LogCol::TrackTemp}, {"ft60", LogCol::ft60},
    {"ft330", LogCol::ft330},         {"mph660", LogCol::mph660},
    {"ft660", LogCol::ft660},         {"mph1000", LogCol::mph1000},
    {"ft1000", LogCol::ft1000},       {"mph1320", LogCol::mph1320},
    {"ft1320", LogCol::ft1320},       {"Timer1", LogCol::Timer1},
    {"Timer2", LogCol::Timer2},       {"DelayBox", LogCol::DelayBox},
    {"ShiftTime", LogCol::ShiftTime},
};
const NumberColumn kLogWeather[] = {
    {"ABP", LogCol::ABP}, {"TEMP", LogCol::Temp}, {"RH", LogCol::RH}, {"AA", LogCol::AA},
    {"AH", LogCol::AH},   {"GR", LogCol::GR},     {"VP", LogCol::VP}, {"DP", LogCol::DP},
    {"ADR", LogCol::ADR}, {"DA", LogCol::DA},     {"PA", LogCol::PA}, {"WD", LogCol::WD},
    {"WS", LogCol::WS},   {"WG", LogCol::WG},     {"AL", LogCol::AL},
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

WriteFailure systemFailure(int error)
{
    WriteFailure failure;
    failure.systemError = error;
    return failure;
}

WriteFailure causeFailure(const QString& cause)
{
    WriteFailure failure;
    failure.cause = cause;
    return failure;
}

constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADatabase = 26;

WriteFailure writeFailureOf(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return {};
    return {code, error.databaseText(), 0, {}};
}

// The reason of the query's failure into reason; always false.
bool failed(const QSqlQuery& query, WriteFailure& reason)
{
    reason = writeFailureOf(query.lastError());
    return false;
}

// The system's refusal to let this program write path; 0 when it may.
int writeRefusal(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno;
}

// The line for a refusal of the system to write path (or, for a new file, in its folder); empty
// for an error that is no refusal.
QString refusalText(const QString& path, int error, bool inFolder)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return inFolder
                   ? QStringLiteral("Cirrodyn is not allowed to write in the folder of ") + path
                         + QLatin1Char('.')
                   : QStringLiteral("Cirrodyn is not allowed to write ") + path + QLatin1Char('.');
    case EROFS:
        return path + QStringLiteral(" is on a read-only disk.");
    default:
        return QString();
    }
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What kept a save from the file at path, in the racer's words and with the path, for the line
// under the step's message; empty when it was not the file (a value refused).
QString causeOf(const QString& path, const WriteFailure& failure)
{
    if (!failure.cause.isEmpty())
        return failure.cause;
    const FileKind kind = fileKindAt(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular)
        return path + QStringLiteral(" is ") + fileKindText(kind)
               + QStringLiteral(", not a race log file.");
    const QString folder = QFileInfo(path).absolutePath();
    if (kind == FileKind::Missing && !QFileInfo(folder).isDir())
        return QStringLiteral("The folder of ") + path + QStringLiteral(" does not exist.");
    QString refused;
    if (kind == FileKind::Regular)
        refused = refusalText(path, writeRefusal(path), false);
    // A new file, and the one a save builds beside an existing one, are made in its folder.
    if (refused.isEmpty())
        refused = refusalText(path, writeRefusal(folder), true);
    if (refused.isEmpty())
        refused = refusalText(path, failure.systemError, kind == FileKind::Missing);
    if (!refused.isEmpty())
        return refused;
    if (failure.systemError == ENOSPC || failure.code == kSqliteFull)
        return QStringLiteral("There is no room left on the disk for ") + path
               + QStringLiteral(" (") + systemText(ENOSPC) + QStringLiteral(").");
    if (failure.systemError != 0)
        return path + QStringLiteral(" could not be written (") + systemText(failure.systemError)
               + QStringLiteral(").");
    switch (failure.code) {
    case 0:
        return QString();
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("Another program holds ") + path
               + QStringLiteral(" and lets nothing write it now.");
    case kSqliteError: // our own statements fail only on tables that are not a race log's
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return path + QStringLiteral(" is not a Cirrodyn race log, or it is damaged.");
    default:
        // "Unable to open database file" among them: SQLite does not say which of many causes.
        return path + QStringLiteral(" could not be written (") + failure.text
               + QStringLiteral(").");
    }
}

bool writeLogTable(QSqlDatabase& db, const RaceLogModel& window, WriteFailure& reason)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("DELETE FROM Log")))
        return failed(query, reason);
    const QStringList& columns = logColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    if (!query.prepare(QStringLiteral("INSERT INTO Log (%1) VALUES (%2)")
                           .arg(columns.join(','), marks.join(','))))
        return failed(query, reason);
    const qint32 rows = window.Rows();
    for (qint32 r = 1; r < rows; ++r) {
        int i = 0;
        query.bindValue(i++, r);
        query.bindValue(i++, timeOfDayOf(window.cellText(r, LogCol::Time)));
        query.bindValue(i++, dateOf(window.cellText(r, LogCol::Date), QStringLiteral("MM/DD/YY")));
        query.bindValue(i++, storedTextOf(window.cellText(r, LogCol::Lane).left(8)));
        for (const auto& n : kLogNumbersBeforeNotes) {
            const auto v = singleOf(window.cellText(r, n.gridColumn));
            if (!v)
                return false;
            query.bindValue(i++, *v);
        }
        query.bindValue(i++, storedTextOf(window.txtNotes));
        for (const auto& n : kLogWeather) {
            const auto v = singleOf(window.cellText(r, n.gridColumn));
            if (!v)
                return false;
            query.bindValue(i++, *v);
        }
        query.bindValue(i++, 0);
        if (!query.exec())
            return failed(query, reason);
    }
    return true;
}

bool writeLogProperties(QSqlDatabase& db, const RaceLogModel& window, WriteFailure& reason)
{
    const auto pf = singleOf(window.txtPF);
    const auto tsr = singleOf(window.txtTSR);
    const auto target = singleOf(window.txtTargetET);
    const auto aa = singleOf(window.txtAA);
    const auto vp = singleOf(window.txtVP);
    if (!pf || !tsr || !target || !aa || !vp)
        return false;

    QSqlQuery first(db);
    if (!first.exec(QStringLiteral("SELECT rowid FROM Properties ORDER BY rowid LIMIT 1")))
        return failed(first, reason);
    const bool found = first.next();
    const qint64 rowid = found ? first.value(0).toLongLong() : 0;
    first.finish();

    const QStringList set{"Date", "Version",  "RaceTrack", "PageIdent", "RefRun", "PF",
                          "TSR",  "TargetET", "Notes",     "ABP",       "TEMP",   "RH",
                          "AA",   "AH",       "GR",        "VP",        "DP",     "ADR",
                          "DA",   "PA",       "WD",        "WS",        "WG",     "AL"};
    QSqlQuery query(db);
    bool prepared;
    if (found) {
        QStringList assignments;
        for (const QString& c : set)
            assignments << c + QStringLiteral("=?");
        prepared = query.prepare(
            QStringLiteral("UPDATE Properties SET %1 WHERE rowid=?").arg(assignments.join(',')));
    } else {
        QStringList marks;
        for (qsizetype i = 0; i <= set.size(); ++i)
            marks << QStringLiteral("?");
        prepared = query.prepare(QStringLiteral("INSERT INTO Properties (%1,GeneralID) VALUES (%2)")
                                     .arg(set.join(','), marks.join(',')));
    }
    if (!prepared)
        return failed(query, reason);
    int i = 0;
    query.bindValue(i++, dateOf(window.txtDate, QStringLiteral("MM/DD/YYYY")));
    query.bindValue(i++, storedTextOf(window.txtCarNumber.left(5)));
    query.bindValue(i++, storedTextOf(window.cboRaceTrack.left(50)));
    query.bindValue(i++, storedTextOf(window.txtPageIdentifier.left(15)));
    query.bindValue(i++, window.cboRefRunListIndex());
    query.bindValue(i++, *pf);
    query.bindValue(i++, *tsr);
    query.bindValue(i++, *target);
    query.bindValue(i++, storedTextOf(window.txtNotes));
    for (int k = 0; k < 3; ++k) // ABP, TEMP, RH
        query.bindValue(i++, 0.0);
    query.bindValue(i++, *aa);
    for (int k = 0; k < 2; ++k) // AH, GR
        query.bindValue(i++, 0.0);
    query.bindValue(i++, *vp);
    for (int k = 0; k < 8; ++k) // DP to AL
        query.bindValue(i++, 0.0);
    query.bindValue(i++, found ? QVariant(rowid) : QVariant(1));
    return query.exec() || failed(query, reason);
}

// Commits the open transaction. Qt's driver reports a failed COMMIT without SQLite's code, so it
// runs as a query, whose error keeps the code: a disk that fills while the grown pages are
// written says so in reason.
bool commitTransaction(QSqlDatabase& db, WriteFailure& reason)
{
    QSqlQuery commit(db);
    if (commit.exec(QStringLiteral("COMMIT")))
        return true;
    return failed(commit, reason);
}

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

// Where SQLite keeps the commits of a file in write-ahead-log mode until they are checkpointed.
QString walOf(const QString& path)
{
    return path + QStringLiteral("-wal");
}

bool isJetHeader(const QByteArray& head)
{
    return head.size() >= 19
           && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

// Runs write inside one transaction that holds the file against other writers from its start;
// check, run first, may refuse the write. Anything but a clean commit leaves the file as it was.
// reason gets what the system said of a failed write.
// A scratch file (one a save builds and throws away on any failure) keeps its journal in memory:
// nothing of it needs to outlive a crash.
template <typename Check, typename Write>
bool inTransaction(const QString& path, WriteFailure& reason, Check check, Write write,
                   bool scratch = false)
{
    if (fileKindAt(path) != FileKind::Regular || isJetDatabase(path))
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

template <typename Write> bool inTransaction(const QString& path, WriteFailure& reason, Write write)
{
    return inTransaction(
        path, reason, [] { return true; }, write);
}

// A file of its own for a save to build in the folder of target. Hidden and without the race
// log extension: one that a killed save leaves behind shows in no Open dialog and is never taken
// for a race log.
QString temporaryBeside(const QString& target)
{
    return QFileInfo(target).absoluteDir().filePath(
        QStringLiteral(".racelog-%1.saving").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

void removeTemporary(const QString& temporary)
{
    QFile::remove(temporary);
    QFile::remove(journalOf(temporary));
}

// The tables of an empty race log made in the new file at path.
bool buildEmptyLog(const QString& path, WriteFailure& reason)
{
    Connection connection(path);
    if (!connection.isOpen()) {
        reason = writeFailureOf(connection.db().lastError());
        return false;
    }
    QSqlDatabase db = connection.db();
    QSqlQuery query(db);
    // Built under a name of its own and thrown away on any failure: no journal to keep on disk.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")) || !db.transaction()
        || !query.exec(createTableSql("Properties", kPropertiesDefs))
        || !query.exec(createTableSql("Log", kLogDefs))) {
        reason = writeFailureOf(query.lastError().isValid() ? query.lastError() : db.lastError());
        return false;
    }
    return commitTransaction(db, reason);
}

// Puts the file built at temporary at target, over a file there only when replace; the system's
// error, 0 when done.
int moveIntoPlace(const QString& temporary, const QString& target, bool replace)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (replace)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A disk that cannot rename without replacing: a link is made only where no file is.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

const QStringList& propertiesColumns()
{
    static const QStringList names = namesOf(kPropertiesDefs);
    return names;
}

const QStringList& logColumns()
{
    static const QStringList names = namesOf(kLogDefs);
    return names;
}

bool isJetDatabase(const QString& path)
{
    return isJetHeader(readFile(path, 20).bytes);
}

std::optional<FileContent> raceLogContent(const QString& path)
{
    const QString real = reachedPath(path);
    return fileContent(real, walOf(real));
}

bool raceLogHolds(const QString& path, const FileContent& known)
{
    const QString real = reachedPath(path);
    return fileHolds(real, known, walOf(real));
}

bool createLogDatabase(const QString& path, QString* whyNot)
{
    const QFileInfo target(path);
    if (target.isFile())
        return true;
    WriteFailure reason;
    if (!path.isEmpty() && !target.exists() && target.absoluteDir().exists()) {
        const QString temporary = temporaryBeside(path);
        // Someone else may have put a file there meanwhile: it stays, and serves.
        if (buildEmptyLog(temporary, reason)) {
            const int error = moveIntoPlace(temporary, path, false);
            if (error == 0 || error == EEXIST) {
                removeTemporary(temporary);
                return QFileInfo(path).isFile();
            }
            reason = systemFailure(error);
        }
        removeTemporary(temporary);
    }
    if (whyNot)
        *whyNot = causeOf(path, reason);
    return false;
}

bool saveLogTable(const QString& path, const RaceLogModel& window)
{
    WriteFailure reason;
    return inTransaction(path, reason,
                         [&](QSqlDatabase& db) { return writeLogTable(db, window, reason); });
}

bool saveLogProperties(const QString& path, const RaceLogModel& window)
{
    WriteFailure reason;
    return inTransaction(path, reason,
                         [&](QSqlDatabase& db) { return writeLogProperties(db, window, reason); });
}

void setRaceLogPageLimit(int pages)
{
    g_pageLimit = pages;
}

void setRaceLogBuiltHook(std::function<void()> hook)
{
    g_builtHook = std::move(hook);
}

namespace {
// The steps of a save, each with the message and title of its failure.
enum class SaveStep { Create, Table, Properties };

// One save of a race log: where it writes, what it may write over, and how it went.
class RaceLogSave {
public:
    RaceLogSave(const QString& path, const RaceLogModel& window, const SaveOver& over)
        : m_path(path), m_target(reachedPath(path)), m_window(window), m_over(over)
    {
    }

    bool run();

    SaveStep step = SaveStep::Create;
    WriteFailure reason;
    SaveResult result;
    bool jet = false;

private:
    bool fail(SaveStep at, const WriteFailure& why)
    {
        step = at;
        reason = why;
        return false;
    }
    // The runs and properties written in one transaction on the file at file; check first.
    template <typename Check> bool writeRuns(const QString& file, Check check, bool scratch);
    bool saveInPlace(const struct stat& before);
    bool saveByCopy(const FileRead* current, const struct stat* before);
    // True when the file at the target is still what the save may write over; else the reason
    // says what another program did meanwhile. now, when given, is its content as just read;
    // otherwise it is read only when the save may write over no other content.
    bool stillReplaceable(const std::optional<FileContent>* now = nullptr);
    WriteFailure changedMeanwhile()
    {
        result.replaced = true;
        result.inPlace = sameInode(m_inode, fileStatus(m_target));
        return causeFailure(QStringLiteral("Another program changed ") + m_path
                            + QStringLiteral(" while the race log was being saved; what that "
                                             "program wrote there was left as it is."));
    }

    const QString m_path;   // as the racer named it, for the messages
    const QString m_target; // the file it reaches, links followed
    const RaceLogModel& m_window;
    const SaveOver& m_over;
    std::optional<struct stat> m_inode; // the file the save found at the target
};

bool RaceLogSave::stillReplaceable(const std::optional<FileContent>* now)
{
    switch (m_over.what) {
    case SaveOver::What::Anything:
        return true;
    case SaveOver::What::NoFile:
        if (fileKindAt(m_target) == FileKind::Missing)
            return true;
        reason = causeFailure(QStringLiteral("Another program put a file at ") + m_path
                              + QStringLiteral(" while the race log was being saved; that file "
                                               "was left as it is."));
        return false;
    case SaveOver::What::Content:
        if (now ? *now == m_over.content : raceLogHolds(m_target, m_over.content))
            return true;
        reason = changedMeanwhile();
        return false;
    }
    return false;
}

template <typename Check>
bool RaceLogSave::writeRuns(const QString& file, Check check, bool scratch)
{
    bool tableWritten = false;
    bool propertiesWritten = false;
    WriteFailure why;
    const bool written = inTransaction(
        file, why, check,
        [&](QSqlDatabase& db) {
            tableWritten = writeLogTable(db, m_window, why);
            propertiesWritten = tableWritten && writeLogProperties(db, m_window, why);
            return propertiesWritten;
        },
        scratch);
    if (written)
        return true;
    if (!reason.cause.isEmpty()) // the check refused
        return fail(SaveStep::Table, reason);
    // A commit that fails loses the runs as well: nothing of the save is in the file.
    return fail(!tableWritten || propertiesWritten ? SaveStep::Table : SaveStep::Properties, why);
}

// A file with other names (hard links), or one that SQLite keeps state of beside it (a
// write-ahead log, an unfinished save's journal), is written where it is, by SQLite, which keeps
// the other names and plays that state in. The check runs once the file is held against other
// writers, as late as can be.
bool RaceLogSave::saveInPlace(const struct stat& before)
{
    const std::optional<struct stat> inode = before;
    // Checked first without SQLite too: even a connection that writes nothing may fold the
    // write-ahead log into the file as it closes, and a refused save leaves every byte.
    if (!stillReplaceable())
        return fail(SaveStep::Table, reason);
    if (!writeRuns(
            m_target, [this] { return stillReplaceable(); }, false)) {
        if (!sameInode(inode, fileStatus(m_target)))
            reason = changedMeanwhile();
        return false;
    }
    if (!sameInode(inode, fileStatus(m_target)))
        return fail(SaveStep::Table, changedMeanwhile());
    result.written = raceLogContent(m_target);
    return true;
}

// Any other file is built anew beside its target, from the bytes the check read there, and
// renamed into place only when the target still holds them: the target holds either its old
// bytes or the whole of the new, and the window knows exactly the bytes it wrote.
bool RaceLogSave::saveByCopy(const FileRead* current, const struct stat* before)
{
    const QString temporary = temporaryBeside(m_target);
    const SaveStep making = current ? SaveStep::Table : SaveStep::Create;
    struct Removal {
        QString path;
        ~Removal() { removeTemporary(path); }
    } removal{temporary};
    {
        // A new race log takes the mode SQLite gives a file; one saved over keeps its own.
        const mode_t mode = before ? (before->st_mode & 07777) : 0644;
        const int fd = ::open(QFile::encodeName(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return fail(making, systemFailure(errno));
        int error = 0;
        if (before) {
            if (::fchmod(fd, mode) != 0)
                error = errno;
            // Only root may give the file back its owner; anyone else saves it as their own.
            if (::geteuid() == 0)
                (void)!::fchown(fd, before->st_uid, before->st_gid);
            const QByteArray& bytes = current->bytes;
            for (qint64 done = 0; error == 0 && done < bytes.size();) {
                const ssize_t n =
                    ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n < 0 && errno != EINTR)
                    error = errno;
                else if (n > 0)
                    done += n;
            }
        }
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            return fail(making, systemFailure(error));
    }
    if (!current) {
        WriteFailure why;
        if (!buildEmptyLog(temporary, why))
            return fail(SaveStep::Create, why);
    }
    if (!writeRuns(
            temporary, [] { return true; }, true))
        return false;
    const FileRead made = readFile(temporary);
    const std::optional<struct stat> madeInode = fileStatus(temporary);
    if (!made.read() || !madeInode)
        return fail(SaveStep::Table, systemFailure(made.error ? made.error : EIO));
    if (g_builtHook)
        g_builtHook();
    if (!stillReplaceable())
        return fail(making, reason);
    // What SQLite left beside a file that is gone belongs to no file; left there, it would be
    // played back into the new one as if a save of it had been cut off.
    if (!current) {
        QFile::remove(journalOf(m_target));
        QFile::remove(walOf(m_target));
    }
    if (const int error =
            moveIntoPlace(temporary, m_target, m_over.what != SaveOver::What::NoFile)) {
        if (error == EEXIST) {
            stillReplaceable();
            return fail(making, reason);
        }
        return fail(making, systemFailure(error));
    }
    // Renamed over by another program at the very moment: the runs are on no path.
    if (!sameInode(madeInode, fileStatus(m_target)))
        return fail(making, changedMeanwhile());
    result.written = contentOf(made.bytes);
    return true;
}

bool RaceLogSave::run()
{
    if (m_path.isEmpty())
        return fail(SaveStep::Create, {});
    const FileKind kind = fileKindAt(m_target);
    if (kind == FileKind::Missing) {
        if (!QFileInfo(m_target).absoluteDir().exists() || !stillReplaceable())
            return fail(SaveStep::Create, reason);
        return saveByCopy(nullptr, nullptr);
    }
    if (kind != FileKind::Regular)
        return fail(SaveStep::Create, {}); // a folder, a pipe: the cause says what is there
    if (const int refused = writeRefusal(m_target))
        return fail(SaveStep::Table, systemFailure(refused));
    const FileRead head = readFile(m_target, 20);
    if (head.read() && isJetHeader(head.bytes)) {
        jet = true;
        return false;
    }
    const std::optional<struct stat> before = fileStatus(m_target);
    m_inode = before;
    if (!head.read() || !before)
        return fail(SaveStep::Table, systemFailure(head.error ? head.error : ENOENT));
    const bool walMode = head.bytes.size() > 18 && head.bytes.at(18) == 2;
    if (before->st_nlink > 1 || walMode || fileKindAt(walOf(m_target)) != FileKind::Missing
        || fileKindAt(journalOf(m_target)) != FileKind::Missing)
        return saveInPlace(*before);
    // Held against other writers of SQLite from here until the new file is in place: one in the
    // middle of its write is waited for, or said to hold the file.
    Connection holder(m_target, Access::ExistingOnly);
    if (!holder.isOpen())
        return fail(SaveStep::Table, writeFailureOf(holder.db().lastError()));
    QSqlQuery hold(holder.db());
    if (!hold.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(SaveStep::Table, writeFailureOf(hold.lastError()));
    const FileRead current = readFile(m_target);
    if (!current.read())
        return fail(SaveStep::Table, systemFailure(current.error ? current.error : ENOENT));
    const std::optional<QByteArray> wal = besideBytes(walOf(m_target));
    const std::optional<FileContent> now =
        wal ? std::optional(contentOf(current.bytes, *wal)) : std::nullopt;
    if (!stillReplaceable(&now))
        return fail(SaveStep::Table, reason);
    return saveByCopy(&current, &*before);
}
} // namespace

bool writeLogFile(const QString& path, const RaceLogModel& window, QString* whyNot,
                  const SaveOver& over, SaveResult* result)
{
    RaceLogSave save(path, window, over);
    const bool saved = save.run();
    if (result)
        *result = save.result;
    if (saved)
        return true;
    if (save.jet) {
        if (whyNot)
            *whyNot = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Save Race Log"));
        return false;
    }
    // The text of the step that failed, with what kept the file from it on a second line.
    static const struct {
        const char* text;
        const char* title;
    } kSteps[] = {
        {"Unable to create log database!", "Database Create"},
        {"Unable to save race log table data!", "Race Log Table Data"},
        {"Unable to save race log property information!", "Race Log Property Information"},
    };
    const auto& step = kSteps[int(save.step)];
    const QString cause = causeOf(path, save.reason);
    const QString text = QString::fromLatin1(step.text);
    const QString message = cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
    if (whyNot)
        *whyNot = message;
    MsgBox(message, vbCritical, QString::fromLatin1(step.title));
    return false;
}

// ---- loading ---------------------------------------------------------------------------

namespace {
// A stored number as a single; nothing for a null, a non-number or one beyond the single range.
std::optional<float> storedSingle(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return toSingle(d);
}

// A stored date or time: a day number, or a date text from another writer.
std::optional<QDateTime> storedDateTime(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) {
        const QDateTime at = fromDayNumber(d);
        return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
    }
    return parseDateTime(v.toString());
}

std::optional<QString> storedText(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

enum class CellRule { Plain, PatternAlways, PatternNonZero };
struct LoadColumn {
    const char* name;
    int gridColumn;
    CellRule rule;
    const char* pattern;
};
const LoadColumn kLoadNumbers[] = {
    {"DialIn", LogCol::DialIn, CellRule::PatternNonZero, "##.00"},
    {"RT", LogCol::RT, CellRule::PatternAlways, "#.0000"},
    {"TrackTemp", LogCol::TrackTemp, CellRule::PatternNonZero, "##0.0"},
    {"ft60", LogCol::ft60, CellRule::PatternNonZero, "##.0000"},
    {"ft330", LogCol::ft330, CellRule::PatternNonZero, "##.0000"},
    {"mph660", LogCol::mph660, CellRule::PatternNonZero, "###.00"},
    {"ft660", LogCol::ft660, CellRule::PatternNonZero, "##.0000"},
    {"mph1000", LogCol::mph1000, CellRule::PatternNonZero, "###.00"},
    {"ft1000", LogCol::ft1000, CellRule::PatternNonZero, "##.0000"},
    {"mph1320", LogCol::mph1320, CellRule::PatternNonZero, "###.00"},
    {"ft1320", LogCol::ft1320, CellRule::PatternNonZero, "##.0000"},
    {"Timer1", LogCol::Timer1, CellRule::Plain, ""},
    {"Timer2", LogCol::Timer2, CellRule::Plain, ""},
    {"DelayBox", LogCol::DelayBox, CellRule::Plain, ""},
    {"ShiftTime", LogCol::ShiftTime, CellRule::Plain, ""},
    {"ABP", LogCol::ABP, CellRule::Plain, ""},
    {"TEMP", LogCol::Temp, CellRule::Plain, ""},
    {"RH", LogCol::RH, CellRule::Plain, ""},
    {"AA", LogCol::AA, CellRule::Plain, ""},
    {"AH", LogCol::AH, CellRule::Plain, ""},
    {"GR", LogCol::GR, CellRule::Plain, ""},
    {"VP", LogCol::VP, CellRule::Plain, ""},
    {"DP", LogCol::DP, CellRule::Plain, ""},
    {"ADR", LogCol::ADR, CellRule::Plain, ""},
    {"DA", LogCol::DA, CellRule::Plain, ""},
    {"PA", LogCol::PA, CellRule::Plain, ""},
    {"WD", LogCol::WD, CellRule::Plain, ""},
    {"WS", LogCol::WS, CellRule::Plain, ""},
    {"WG", LogCol::WG, CellRule::Plain, ""},
    {"AL", LogCol::AL, CellRule::Plain, ""},
};

struct LoadFailure {
    QString why;
};

// Where each column read from Log stands in the result, found once by name without regard to
// case; a missing one fails only when a record asks for it, so the cells before it are set.
class LogPositions {
public:
    explicit LogPositions(const QSqlRecord& record)
    {
        m_time = record.indexOf(QStringLiteral("Time"));
        m_date = record.indexOf(QStringLiteral("Date"));
        m_lane = record.indexOf(QStringLiteral("Lane"));
        for (size_t i = 0; i < std::size(kLoadNumbers); ++i)
            m_numbers[i] = record.indexOf(QLatin1String(kLoadNumbers[i].name));
    }
    int time() const { return checked(m_time, "Time"); }
    int date() const { return checked(m_date, "Date"); }
    int lane() const { return checked(m_lane, "Lane"); }
    int number(size_t i) const { return checked(m_numbers[i], kLoadNumbers[i].name); }

private:
    static int checked(int position, const char* name)
    {
        if (position < 0)
            throw LoadFailure{
                QStringLiteral("The table Log has no column %1.").arg(QLatin1String(name))};
        return position;
    }
    int m_time, m_date, m_lane;
    std::array<int, std::size(kLoadNumbers)> m_numbers{};
};

void loadRun(const QSqlQuery& query, const LogPositions& at, RaceLogModel& window, qint32 r)
{
    auto bad = [](const char* name) {
        return LoadFailure{
            QStringLiteral("Run values of column %1 cannot be read.").arg(QLatin1String(name))};
    };
    auto set = [&](int col, const QString& text) {
        if (!window.setTextMatrix(r, col, text))
            throw LoadFailure{QStringLiteral("The grid refused a cell.")};
    };
    const auto time = storedDateTime(query.value(at.time()));
    if (!time)
        throw bad("Time");
    set(LogCol::Time, formatDateTime(*time, QStringLiteral("hh:mmam/pm")));
    const auto date = storedDateTime(query.value(at.date()));
    if (!date)
        throw bad("Date");
    set(LogCol::Date, formatDateTime(*date, QStringLiteral("MM/DD/YY")));
    const auto lane = storedText(query.value(at.lane()));
    if (!lane)
        throw bad("Lane");
    set(LogCol::Lane, *lane);
    for (size_t i = 0; i < std::size(kLoadNumbers); ++i) {
        const LoadColumn& c = kLoadNumbers[i];
        const QVariant v = query.value(at.number(i));
        if (c.rule == CellRule::PatternNonZero && v.isNull())
            continue;
        const auto value = storedSingle(v);
        if (!value)
            throw bad(c.name);
        switch (c.rule) {
        case CellRule::PatternNonZero:
            if (*value != 0)
                set(c.gridColumn, formatNumber(double(*value), QLatin1String(c.pattern)));
            break;
        case CellRule::PatternAlways:
            set(c.gridColumn, formatNumber(double(*value), QLatin1String(c.pattern)));
            break;
        case CellRule::Plain:
            set(c.gridColumn, numberText(*value));
            break;
        }
    }
}

void loadProperties(const QSqlQuery& query, RaceLogModel& window)
{
    auto bad = [](const char* name) {
        return LoadFailure{
            QStringLiteral("The property %1 cannot be read.").arg(QLatin1String(name))};
    };
    auto text = [&](int i, const char* name) {
        const auto t = storedText(query.value(i));
        if (!t)
            throw bad(name);
        return *t;
    };
    auto single = [&](int i, const char* name) {
        const auto v = storedSingle(query.value(i));
        if (!v)
            throw bad(name);
        return numberText(*v);
    };
    const auto date = storedDateTime(query.value(0));
    if (!date)
        throw bad("Date");
    window.txtDate = formatDateTime(*date, QStringLiteral("m/d/yyyy"));
    window.txtCarNumber = text(1, "Version");
    window.cboRaceTrack = text(2, "RaceTrack");
    window.txtPageIdentifier = text(3, "PageIdent");
    if (!window.txtPageIdentifier.isEmpty())
        window.caption = window.txtPageIdentifier;
    const QVariant refRun = query.value(4);
    bool ok = false;
    const qlonglong index = refRun.toLongLong(&ok);
    if (refRun.isNull() || !ok || index < -1 || index >= window.cboRefRunItems.size()
        || !window.setRefRunListIndex(qint32(index)))
        throw LoadFailure{QStringLiteral("The stored reference run is not one of the runs.")};
    window.txtPF = single(5, "PF");
    window.txtTSR = single(6, "TSR");
    window.txtTargetET = single(7, "TargetET");
    window.txtNotes = text(8, "Notes");
    window.txtAA = single(9, "AA");
    window.txtVP = single(10, "VP");
}

// A save cut off during its commit leaves the old content of the pages it changed in a journal
// beside the file; SQLite puts them back on the first open that may write.
bool unfinishedSaveBeside(const QString& path)
{
    QFile journal(journalOf(path));
    if (!journal.open(QIODevice::ReadOnly))
        return journal.exists();
    char first = 0;
    return journal.getChar(&first) && first != 0;
}

// The first read through a connection that may write rolls an unfinished save back.
void undoUnfinishedSave(const QString& path)
{
    Connection connection(path, Access::ExistingOnly);
    if (connection.isOpen())
        QSqlQuery(connection.db()).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

bool loadFrom(const QString& path, RaceLogModel& window, QString& why, Access access)
{
    Connection connection(path, access);
    if (!connection.isOpen()) {
        why = QStringLiteral("The file cannot be opened.");
        return false;
    }
    QSqlDatabase db = connection.db();
    try {
        {
            QSqlQuery runs(db);
            runs.setForwardOnly(true);
            // Run order; a log from another writer without GeneralID keeps its own order.
            if (!runs.exec(QStringLiteral("SELECT * FROM Log ORDER BY GeneralID"))
                && !runs.exec(QStringLiteral("SELECT * FROM Log")))
                throw LoadFailure{QStringLiteral("The file holds no readable table Log.")};
            const LogPositions positions(runs.record());
            qint32 r = 1;
            while (runs.next()) {
                if (r > 1) {
                    window.addRow(QString::number(window.Rows()));
                    window.cboRefRunItems.append(QString::number(window.cboRefRunItems.size() + 1));
                }
                loadRun(runs, positions, window, r);
                ++r;
            }
            if (runs.lastError().isValid())
                throw LoadFailure{QStringLiteral("The table Log cannot be read to its end.")};
        }
        QSqlQuery properties(db);
        properties.setForwardOnly(true);
        if (!properties.exec(QStringLiteral("SELECT Date,Version,RaceTrack,PageIdent,RefRun, PF, "
                                            "TSR, TargetET, Notes, AA, VP FROM Properties")))
            throw LoadFailure{QStringLiteral("The file holds no readable table Properties.")};
        if (!properties.next())
            throw LoadFailure{QStringLiteral("The table Properties holds no record.")};
        loadProperties(properties, window);
    } catch (const LoadFailure& failure) {
        why = failure.why;
        return false;
    }
    return true;
}
} // namespace

namespace {
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size()
           && file.flush();
}

// Loads the race log whose file held bytes (and its write-ahead log wal) from a private copy of
// them. False with why empty when no copy could be made.
bool loadCopy(const QByteArray& bytes, const QByteArray& wal, RaceLogModel& window, QString& why)
{
    const QTemporaryDir copies;
    const QString copy = copies.filePath(QStringLiteral("race log.qrl"));
    if (!copies.isValid() || !writeWhole(copy, bytes)
        || (!wal.isEmpty() && !writeWhole(walOf(copy), wal)))
        return false;
    // The copy is this read's own: SQLite may play its log in there.
    return loadFrom(copy, window, why, Access::ExistingOnly);
}

// Loads the race log at real, whose file held bytes and its write-ahead log wal; read gets
// their content.
bool loadRead(const QString& real, const QByteArray& bytes, const QByteArray& wal,
              RaceLogModel& window, QString& why, std::optional<FileContent>* read)
{
    const FileContent content = contentOf(bytes, wal);
    if (loadCopy(bytes, wal, window, why)) {
        if (read)
            *read = content;
        return true;
    }
    if (!why.isEmpty())
        return false;
    // No room for a copy: read from the file itself, and know it only when it still holds what
    // was checked.
    const bool loaded = loadFrom(real, window, why, Access::ReadOnly);
    if (loaded && read && raceLogHolds(real, content))
        *read = content;
    return loaded;
}
} // namespace

bool loadLog(const QString& path, RaceLogModel& window, QString* whyNot,
             std::optional<FileContent>* read)
{
    QString why;
    bool loaded = false;
    if (read)
        read->reset();
    const QString real = reachedPath(path);
    FileRead file = readFile(real);
    if (file.kind == FileKind::Missing) {
        why = QStringLiteral("No file was found at the path.");
    } else if (file.kind != FileKind::Regular) {
        why = path + QStringLiteral(" is ") + fileKindText(file.kind)
              + QStringLiteral(", not a race log file.");
    } else if (file.error != 0) {
        why = QStringLiteral("The file cannot be opened (") + systemText(file.error)
              + QStringLiteral(").");
    } else if (isJetHeader(file.bytes.left(20))) {
        why = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Load Race Log"));
    } else {
        // Only a file with an unfinished save is ever opened for writing here.
        if (unfinishedSaveBeside(real)) {
            undoUnfinishedSave(real);
            if (unfinishedSaveBeside(real))
                why = kUnfinishedSaveText;
            else
                file = readFile(real);
        }
        const std::optional<QByteArray> wal = besideBytes(walOf(real));
        if (why.isEmpty() && (!file.read() || !wal))
            why = QStringLiteral("The file cannot be read whole.");
        if (why.isEmpty())
            loaded = loadRead(real, file.bytes, *wal, window, why, read);
    }
    if (!loaded && window.sFilePath == path)
        window.logFile(QString(), QString());
    if (whyNot)
        *whyNot = why;
    return loaded;
}

QString notLoadedText(const QString& path)
{
    QString text = QStringLiteral("Not able to load Race Log...\n") + path;
    const FileKind kind = fileKindAt(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular)
        text += QStringLiteral("\n") + path + QStringLiteral(" is ") + fileKindText(kind)
                + QStringLiteral(", not a race log file.");
    return text;
}
