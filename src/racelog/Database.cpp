#include "Database.h"

#include "platform/Clock.h"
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
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>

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

// What SQLite said of a failed write to the file: its primary code and text. Code 0 when the
// failure was not the file's (a value refused), so that no cause is said.
struct WriteFailure {
    int code = 0;
    QString text;
};

constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

WriteFailure writeFailureOf(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return {};
    return {code, error.databaseText()};
}

// The reason of the query's failure into reason; always false.
bool failed(const QSqlQuery& query, WriteFailure& reason)
{
    reason = writeFailureOf(query.lastError());
    return false;
}

bool mayWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// What kept a save from the file at path, in the racer's words and with the path, for the line
// under the step's message; empty when it was not the file (a value refused).
QString causeOf(const QString& path, const WriteFailure& failure)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (file.isDir())
        return path + QStringLiteral(" is a folder, not a race log file.");
    if (!file.exists() && !QFileInfo(folder).isDir())
        return QStringLiteral("The folder of ") + path + QStringLiteral(" does not exist.");
    if (file.exists() && !mayWrite(path))
        return QStringLiteral("Cirrodyn is not allowed to write ") + path + QLatin1Char('.');
    // A new file, and the journal beside one, are made in its folder.
    if (!mayWrite(folder))
        return QStringLiteral("Cirrodyn is not allowed to write in the folder of ") + path
               + QLatin1Char('.');
    switch (failure.code) {
    case 0:
        return QString();
    case kSqliteFull:
        return QStringLiteral("There is no room left on the disk for ") + path
               + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(ENOSPC))
               + QStringLiteral(").");
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("Another program holds ") + path
               + QStringLiteral(" and lets nothing write it now.");
    case kSqliteError: // our own statements fail only on tables that are not a race log's
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return path + QStringLiteral(" is not a Cirrodyn race log, or it is damaged.");
    case kSqliteReadOnly:
    case kSqliteCantOpen:
        return QStringLiteral("Cirrodyn is not allowed to write ") + path + QStringLiteral(" (")
               + failure.text + QStringLiteral(").");
    case kSqliteIoError:
    default:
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

// Runs write inside one transaction; anything but a clean commit leaves the file as it was.
// reason gets what the system said of a failed write.
template <typename Write> bool inTransaction(const QString& path, WriteFailure& reason, Write write)
{
    if (!QFileInfo(path).isFile() || isJetDatabase(path))
        return false;
    Connection connection(path);
    if (!connection.isOpen()) {
        reason = writeFailureOf(connection.db().lastError());
        return false;
    }
    QSqlDatabase db = connection.db();
    if (!db.transaction()) {
        reason = writeFailureOf(db.lastError());
        return false;
    }
    if (!write(db)) {
        db.rollback();
        return false;
    }
    if (!commitTransaction(db, reason)) {
        db.rollback();
        return false;
    }
    return true;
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(20);
    return head.size() >= 19
           && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

namespace {
bool createLogDatabase(const QString& path, WriteFailure& reason)
{
    const QFileInfo target(path);
    if (target.isFile())
        return true;
    if (path.isEmpty() || target.exists() || !target.absoluteDir().exists())
        return false;
    const QString temporary = target.absoluteDir().filePath(
        QStringLiteral(".racelog-%1.creating").arg(QUuid::createUuid().toString(QUuid::Id128)));
    bool built = false;
    {
        Connection connection(temporary);
        if (connection.isOpen()) {
            QSqlDatabase db = connection.db();
            QSqlQuery query(db);
            built = db.transaction() && query.exec(createTableSql("Properties", kPropertiesDefs))
                    && query.exec(createTableSql("Log", kLogDefs));
            if (!built)
                reason = writeFailureOf(query.lastError().isValid() ? query.lastError()
                                                                    : db.lastError());
            else
                built = commitTransaction(db, reason);
        } else {
            reason = writeFailureOf(connection.db().lastError());
        }
    }
    // A journal beside a missing file belongs to no file; left there, it would be played back
    // into the new one as if a save of it had been cut off.
    if (built && !QFileInfo::exists(path))
        QFile::remove(journalOf(path));
    if (built && QFile::rename(temporary, path))
        return true;
    QFile::remove(temporary);
    QFile::remove(journalOf(temporary));
    // Someone else may have put a file there meanwhile.
    return QFileInfo(path).isFile();
}
} // namespace

bool createLogDatabase(const QString& path, QString* whyNot)
{
    WriteFailure reason;
    if (createLogDatabase(path, reason))
        return true;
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

bool writeLogFile(const QString& path, const RaceLogModel& window, QString* whyNot)
{
    // The text of the step that failed, with what kept the file from it on a second line.
    const auto say = [&path, whyNot](const QString& text, const WriteFailure& reason,
                                     const QString& title) {
        const QString cause = causeOf(path, reason);
        const QString message = cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
        if (whyNot)
            *whyNot = message;
        MsgBox(message, vbCritical, title);
        return false;
    };
    if (isJetDatabase(path)) {
        if (whyNot)
            *whyNot = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Save Race Log"));
        return false;
    }
    WriteFailure reason;
    if (!createLogDatabase(path, reason))
        return say(QStringLiteral("Unable to create log database!"), reason,
                   QStringLiteral("Database Create"));
    bool tableWritten = false;
    bool propertiesWritten = false;
    const bool saved = inTransaction(path, reason, [&](QSqlDatabase& db) {
        tableWritten = writeLogTable(db, window, reason);
        propertiesWritten = tableWritten && writeLogProperties(db, window, reason);
        return propertiesWritten;
    });
    if (saved)
        return true;
    // A commit that fails loses the runs as well: nothing of the save is in the file.
    if (!tableWritten || propertiesWritten)
        return say(QStringLiteral("Unable to save race log table data!"), reason,
                   QStringLiteral("Race Log Table Data"));
    return say(QStringLiteral("Unable to save race log property information!"), reason,
               QStringLiteral("Race Log Property Information"));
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

bool loadFrom(const QString& path, RaceLogModel& window, QString& why)
{
    Connection connection(path, Access::ReadOnly);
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

bool loadLog(const QString& path, RaceLogModel& window, QString* whyNot)
{
    QString why;
    bool loaded = false;
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("No file was found at the path.");
    } else if (isJetDatabase(path)) {
        why = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Load Race Log"));
    } else {
        // Only a file with an unfinished save is ever opened for writing here.
        const bool unfinished = unfinishedSaveBeside(path);
        if (unfinished)
            undoUnfinishedSave(path);
        loaded = loadFrom(path, window, why);
        if (!loaded && unfinished && unfinishedSaveBeside(path))
            why = kUnfinishedSaveText;
    }
    if (!loaded && window.sFilePath == path)
        window.logFile(QString(), QString());
    if (whyNot)
        *whyNot = why;
    return loaded;
}
