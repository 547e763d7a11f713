// A race log's open: the file read under the read lock SQLite takes, so that it shows one commit
// whole, and its bytes read through one descriptor meanwhile, so that the window knows exactly
// what it shows. Nothing is copied and nothing waits on the temporary folder.
#include "Database.h"
#include "LeftSaves.h"
#include "RaceLogStore.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace racelogstore;

namespace {
std::function<void()> g_readHook;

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

// Why an unfinished save beside the file at path cannot be undone here: in a folder that lets
// only a file's owner remove it (sticky), another user's journal stays whoever may write.
QString unfinishedSaveText(const QString& path)
{
    const std::optional<struct stat> folder = fileStatus(QFileInfo(path).absolutePath());
    const std::optional<struct stat> journal = fileStatus(journalOf(path));
    const uid_t me = ::geteuid();
    if (!folder || !journal || !(folder->st_mode & S_ISVTX) || me == 0 || journal->st_uid == me
        || folder->st_uid == me)
        return kUnfinishedSaveText;
    const passwd* user = ::getpwuid(journal->st_uid);
    const QString name =
        user ? QString::fromLocal8Bit(user->pw_name) : QString::number(journal->st_uid);
    return QStringLiteral("The file holds an unfinished save of the user ") + name
           + QStringLiteral(", which only that user or an administrator can undo: the folder "
                            "lets no one else remove its journal, ")
           + journalOf(path) + QLatin1Char('.');
}

// The most an open waits for another program's lock, all tries together: as long as a save waits.
constexpr int kWaitMs = 5000;

// What is left of the open's wait, for the next connection's statements.
int leftOf(const QDeadlineTimer& until)
{
    return int(qMax<qint64>(0, until.remainingTime()));
}

// How one read of the file went: Moved when SQLite's file cannot be proven to be the one held
// (another file put at the path between the two opens); Held when another program's lock kept
// every read out; NoSharedMemory when SQLite cannot make what it reads a file in
// write-ahead-log mode with.
enum class Read { Loaded, Failed, Unfinished, Moved, Held, NoSharedMemory };

// The first read through a connection that may write rolls an unfinished save back; Held when
// another program's lock kept it out.
Read undoUnfinishedSave(const QString& path, const QDeadlineTimer& until)
{
    Connection connection(path, Access::ExistingOnly, leftOf(until));
    if (!connection.isOpen())
        return Read::Unfinished;
    QSqlQuery undo(connection.db());
    if (undo.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return Read::Loaded;
    const int code = sqliteCode(undo.lastError());
    return code == kSqliteBusy || code == kSqliteLocked ? Read::Held : Read::Unfinished;
}

// The runs, then the properties, read through db into window; shown is set once the table of
// runs could be read at all.
bool loadTables(QSqlDatabase& db, RaceLogModel& window, QString& why, bool& shown)
{
    try {
        {
            QSqlQuery runs(db);
            runs.setForwardOnly(true);
            // Run order; a log from another writer without GeneralID keeps its own order.
            if (!runs.exec(QStringLiteral("SELECT * FROM Log ORDER BY GeneralID"))
                && !runs.exec(QStringLiteral("SELECT * FROM Log")))
                throw LoadFailure{QStringLiteral("The file holds no readable table Log.")};
            shown = true;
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

// SQLite's shared lock on a file it reads, on unix: a read lock over these bytes, from the
// transaction's first read to its end (in write-ahead-log mode, as long as the connection is
// open).
constexpr qint64 kSharedLockStart = 0x40000002;
constexpr qint64 kSharedLockLength = 510;

// One read of the race log at real.
struct ReadTry {
    const QString& real;
    RaceLogModel& window;
    QString& why;
    std::optional<FileContent>* read;
    const QDeadlineTimer& until;
    bool lastTry = false;
    // Read as a file no one changes, with no lock: a file in write-ahead-log mode with no log
    // beside it, in a folder where SQLite can make nothing.
    bool unchanging = false;
    bool shown = false;
};

// A writer puts a commit's frames in the write-ahead log before it makes them part of the race
// log, and holds the log's write lock (a byte of its shared memory) until then: bytes read
// meanwhile may hold a commit no reader sees yet. True also where that cannot be told.
bool logWriterAt(const QString& real)
{
    constexpr qint64 kLogWriteLock = 120;
    const std::optional<struct stat> shared = fileStatus(real + QStringLiteral("-shm"));
    const std::optional<QList<ListedLock>> locks =
        shared ? listedLocks(*shared) : std::optional<QList<ListedLock>>();
    return !locks || std::any_of(locks->begin(), locks->end(), [](const ListedLock& lock) {
        return lock.write && lock.from <= kLogWriteLock && lock.to >= kLogWriteLock;
    });
}

// Loads the race log within one read transaction; read gets the content of its bytes when no
// other commit came in between. On the last try a file SQLite opened that is not proven to be
// the one held does not stop the load: it is shown, and not known.
Read loadUnderReadLock(ReadTry& at)
{
    // The one descriptor of the file from here until the last connection to it is closed.
    const HeldFile file(at.real);
    // Read only: even a connection that writes nothing may fold a write-ahead log into the file
    // as it closes.
    const Connection connection(at.real, at.unchanging ? Access::Unchanging : Access::ReadOnly,
                                leftOf(at.until));
    if (!connection.isOpen()) {
        at.why = QStringLiteral("The file cannot be opened.");
        return Read::Failed;
    }
    QSqlDatabase db = connection.db();
    // Unchanging: no lock tells which file SQLite reads, nor keeps commits out. It is known only
    // when the held file is at the path once SQLite has opened it and again after the last read,
    // with the same content before and after.
    const bool atFirst = at.unchanging && file.isAt(at.real);
    const std::optional<FileContent> before =
        at.unchanging && at.read ? heldContent(file, at.real) : std::nullopt;
    bool locked = true;
    {
        // The read lock from the first read to the last: a writer's commit waits for it.
        QSqlQuery lock(db);
        locked = lock.exec(QStringLiteral("BEGIN"))
                 && lock.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!locked) {
            const int code = sqliteCode(lock.lastError());
            if (code == kSqliteBusy || code == kSqliteLocked)
                return Read::Held;
            if (unfinishedSaveBeside(at.real))
                return Read::Unfinished;
            if (code == kSqliteReadOnly || code == kSqliteCantOpen)
                return Read::NoSharedMemory;
        }
    }
    // SQLite opened the file by its path: its read lock on the held file proves it reads that
    // one. A file SQLite could not read at all is read no better again.
    const bool same =
        locked
        && (at.unchanging ? atFirst
                          : file.lockedByThisProcess(kSharedLockStart, kSharedLockLength));
    if (!same && locked && !at.lastTry)
        return Read::Moved;
    const std::optional<qint64> version = dataVersion(db);
    QSqlQuery mode(db);
    const bool walMode =
        mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next()
        && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    mode.finish();
    const bool loaded = loadTables(db, at.window, at.why, at.shown);
    if (loaded && g_readHook)
        g_readHook();
    std::optional<FileContent> content =
        loaded && at.read && same ? heldContent(file, at.real) : std::nullopt;
    if (at.unchanging && (!file.isAt(at.real) || content != before))
        content.reset();
    // Checked before the commits are counted again: a writer still holding the log then is
    // seen here, one that has let go by then has its commit counted.
    if (content && walMode && !at.unchanging && logWriterAt(at.real))
        content.reset();
    QSqlQuery end(db);
    end.exec(QStringLiteral("COMMIT"));
    // The read lock keeps every commit out of the file, but a write-ahead log takes commits
    // while it is read: its bytes are known only when none came.
    if (content
        && (!walMode
            || (version && end.exec(QStringLiteral("BEGIN")) && dataVersion(db) == version)))
        *at.read = content;
    end.exec(QStringLiteral("COMMIT"));
    return loaded ? Read::Loaded : Read::Failed;
}

// Loads the race log, again while the file SQLite opened is not proven to be the one held.
Read loadFile(ReadTry& at)
{
    constexpr int kTries = 20;
    Read done = Read::Moved;
    for (int tried = 1; done == Read::Moved; ++tried) {
        at.lastTry = tried == kTries;
        done = loadUnderReadLock(at);
    }
    return done;
}
} // namespace

bool loadLog(const QString& path, RaceLogModel& window, QString* whyNot,
             std::optional<FileContent>* read, LoadEnd* ended)
{
    QString why;
    LoadEnd end = LoadEnd::NothingRead;
    if (read)
        read->reset();
    const QString real = reachedPath(path);
    const FileRead head = readFile(real, 20);
    if (head.kind == FileKind::Missing) {
        why = QStringLiteral("No file was found at the path.");
    } else if (head.kind != FileKind::Regular) {
        why = path + QStringLiteral(" is ") + fileKindText(head.kind)
              + QStringLiteral(", not a race log file.");
    } else if (head.error != 0) {
        why = QStringLiteral("The file cannot be opened (") + systemText(head.error)
              + QStringLiteral(").");
    } else if (isJetHeader(head.bytes)) {
        why = kJetRefusedText;
        MsgBox(kJetRefusedText, vbCritical, QStringLiteral("Cirrodyn - Load Race Log"));
    } else {
        removeLeftSaves(QFileInfo(real).absolutePath());
        const QDeadlineTimer until(kWaitMs);
        ReadTry at{real, window, why, read, until};
        Read done = loadFile(at);
        // Only a file with an unfinished save is ever opened for writing here, and SQLite, under
        // its own locks, undoes only a save whose writer is gone.
        if (done == Read::Unfinished) {
            done = undoUnfinishedSave(real, until);
            if (done != Read::Held)
                done = loadFile(at);
            if (done == Read::Unfinished)
                why = unfinishedSaveText(real);
        }
        // SQLite makes what it shares among a file's readers in write-ahead-log mode beside the
        // file; with no log beside, the file alone is the race log.
        if (done == Read::NoSharedMemory && isWriteAheadLogHeader(head.bytes)
            && !QFileInfo::exists(walOf(real))) {
            at.unchanging = true;
            done = loadFile(at);
        }
        if (done == Read::NoSharedMemory)
            why = isWriteAheadLogHeader(head.bytes)
                          && writeRefusal(QFileInfo(real).absolutePath()) != 0
                      ? QStringLiteral("The file is in write-ahead-log mode: SQLite reads it "
                                       "only where it may write beside it, and Cirrodyn is not "
                                       "allowed to write in its folder ")
                            + QFileInfo(real).absolutePath() + QLatin1Char('.')
                      : QStringLiteral("The file cannot be read.");
        if (done == Read::Held)
            why = QStringLiteral("Another program holds ") + path
                  + QStringLiteral(" and lets nothing read it now.");
        end = done == Read::Loaded ? LoadEnd::Loaded
              : done == Read::Held ? LoadEnd::Held
              : at.shown           ? LoadEnd::Partly
                                   : LoadEnd::NothingRead;
    }
    if (end != LoadEnd::Loaded && window.sFilePath == path)
        window.logFile(QString(), QString());
    if (whyNot)
        *whyNot = why;
    if (ended)
        *ended = end;
    return end == LoadEnd::Loaded;
}

void setRaceLogReadHook(std::function<void()> hook)
{
    g_readHook = std::move(hook);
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
