#include "Database.h"

#include "LeftSaves.h"
#include "RaceLogStore.h"
#include "platform/Clock.h"
#include "platform/FileIdentity.h"
#include "platform/FileReplace.h"
#include "shared/TextRules.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace racelogstore;

namespace {
int g_pageLimit = 0;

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
} // namespace

namespace racelogstore {

Connection::Connection(const QString& path, Access access, int waitMs)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("racelog-%1-%2")
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    const auto uri = [&](const char* parameters) {
        return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
               + QLatin1String(parameters);
    };
    QStringList options;
    switch (access) {
    case Access::ReadWrite:
        db.setDatabaseName(path);
        break;
    case Access::ReadOnly:
        db.setDatabaseName(path);
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
        break;
    case Access::ExistingOnly:
        db.setDatabaseName(uri("?mode=rw"));
        options << QStringLiteral("QSQLITE_OPEN_URI");
        break;
    case Access::Unchanging:
        db.setDatabaseName(uri("?immutable=1"));
        options << QStringLiteral("QSQLITE_OPEN_URI") << QStringLiteral("QSQLITE_OPEN_READONLY");
        break;
    }
    if (waitMs >= 0)
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    m_open = db.open();
    if (m_open && g_pageLimit > 0 && access != Access::ReadOnly)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = %1").arg(g_pageLimit));
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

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

int sqliteCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok ? code : 0;
}

WriteFailure writeFailureOf(const QSqlError& error)
{
    const int code = sqliteCode(error);
    if (code == 0)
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
    const QByteArray name = QFile::encodeName(path);
    // As the program's own user is let in (its effective and file system user), not as the user
    // that started it.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    // A file the system lets only grow (append-only) passes the check above, yet no save may
    // write it. Its flags are read without opening it: a descriptor closed here would let go of
    // SQLite's locks on the file.
    struct statx info {};
    const bool kept = ::statx(AT_FDCWD, name.constData(), 0, STATX_BASIC_STATS, &info) == 0
                      && (info.stx_attributes_mask & info.stx_attributes
                          & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE))
                             != 0;
    return kept ? EPERM : 0;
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
    // The folder the file is made in: a link's, not the link's own.
    const QString folder = QFileInfo(reachedPath(path)).absolutePath();
    if (kind == FileKind::Missing && !QFileInfo(folder).isDir())
        return folder == QFileInfo(path).absolutePath()
                   ? QStringLiteral("The folder of ") + path + QStringLiteral(" does not exist.")
                   : path + QStringLiteral(" leads into the folder ") + folder
                         + QStringLiteral(", which does not exist.");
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
        // SQLite's "unable to open database file" among them: it does not say which of many
        // causes kept it from the file or its journal.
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

bool isWriteAheadLogHeader(const QByteArray& head)
{
    // The file format's write and read versions: 2 in write-ahead-log mode.
    return head.size() >= 20 && (head.at(18) == 2 || head.at(19) == 2);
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

// The write-ahead log is read by its name: SQLite takes no lock on it that a close could drop.
std::optional<FileContent> heldContent(const HeldFile& file, const QString& path)
{
    const std::optional<QByteArray> wal = besideBytes(walOf(path));
    if (!wal)
        return std::nullopt;
    return file.content(*wal);
}

// SQLite's count of the commits other connections made to the file, as this one last saw it.
std::optional<qint64> dataVersion(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

} // namespace racelogstore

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
        noteSaveFolder(target.absolutePath());
        BuiltFile built(path, kBuildPrefix, kBuildSuffix);
        if (built.error() != 0) {
            reason = systemFailure(built.error());
        } else if (buildEmptyLog(built.path(), reason)) {
            // Someone else may have put a file there meanwhile: it stays, and serves.
            const int error = placeFile(built, path, false);
            if (error == 0 || error == EEXIST)
                return QFileInfo(path).isFile();
            reason = systemFailure(error);
        }
    }
    if (whyNot)
        *whyNot = causeOf(path, reason);
    return false;
}

bool saveLogTable(const QString& path, const RaceLogModel& window)
{
    WriteFailure reason;
    const HeldFile file(path);
    return inTransaction(
        file, path, reason, [] { return true; },
        [&](QSqlDatabase& db) { return writeLogTable(db, window, reason); });
}

bool saveLogProperties(const QString& path, const RaceLogModel& window)
{
    WriteFailure reason;
    const HeldFile file(path);
    return inTransaction(
        file, path, reason, [] { return true; },
        [&](QSqlDatabase& db) { return writeLogProperties(db, window, reason); });
}

void setRaceLogPageLimit(int pages)
{
    g_pageLimit = pages;
}
