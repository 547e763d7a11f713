// A race log's open: the file read under the read lock SQLite takes, so that it shows one commit
// whole, and its bytes read through one descriptor meanwhile, so that the window knows exactly
// what it shows. Nothing is copied and nothing waits on the temporary folder.
#include "Database.h"
#include "LeftSaves.h"
#include "RaceLogStore.h"
#include "platform/FileIdentity.h"
#include "platform/MessageBox.h"
#include "shared/TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <array>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace racelogstore;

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

// The first read through a connection that may write rolls an unfinished save back.
void undoUnfinishedSave(const QString& path)
{
    Connection connection(path, Access::ExistingOnly);
    if (connection.isOpen())
        QSqlQuery(connection.db()).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

// The runs, then the properties, read through db into window.
bool loadTables(QSqlDatabase& db, RaceLogModel& window, QString& why)
{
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

// How one read of the file under SQLite's read lock went: Moved when another file was put at
// the path between the two opens, so that SQLite may read another file than the one held.
enum class Read { Loaded, Failed, Unfinished, Moved };

// Loads the race log at real within one read transaction; read gets the content of its bytes
// when no other commit came in between. On the last try a move does not stop the load: it is
// shown, and not known.
Read loadUnderReadLock(const QString& real, RaceLogModel& window, QString& why,
                       std::optional<FileContent>* read, bool lastTry)
{
    // The one descriptor of the file from here until the last connection to it is closed.
    const HeldFile file(real);
    // Read only: even a connection that writes nothing may fold a write-ahead log into the file
    // as it closes.
    const Connection connection(real, Access::ReadOnly);
    const bool same = file.isAt(real);
    if (!same && !lastTry)
        return Read::Moved;
    if (!connection.isOpen()) {
        why = QStringLiteral("The file cannot be opened.");
        return Read::Failed;
    }
    QSqlDatabase db = connection.db();
    {
        // The read lock from the first read to the last: a writer's commit waits for it.
        QSqlQuery lock(db);
        if ((!lock.exec(QStringLiteral("BEGIN"))
             || !lock.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            && unfinishedSaveBeside(real))
            return Read::Unfinished;
    }
    const std::optional<qint64> version = dataVersion(db);
    QSqlQuery mode(db);
    const bool walMode =
        mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next()
        && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    mode.finish();
    const bool loaded = loadTables(db, window, why);
    const std::optional<FileContent> content =
        loaded && read && same ? heldContent(file, real) : std::nullopt;
    QSqlQuery end(db);
    end.exec(QStringLiteral("COMMIT"));
    // The read lock keeps every commit out of the file, but a write-ahead log takes commits
    // while it is read: its bytes are known only when none came.
    if (content
        && (!walMode
            || (version && end.exec(QStringLiteral("BEGIN")) && dataVersion(db) == version)))
        *read = content;
    end.exec(QStringLiteral("COMMIT"));
    return loaded ? Read::Loaded : Read::Failed;
}

// Loads the race log at real, again while another file is put at the path during the opens.
Read loadFile(const QString& real, RaceLogModel& window, QString& why,
              std::optional<FileContent>* read)
{
    constexpr int kTries = 20;
    Read done = Read::Moved;
    for (int tried = 1; done == Read::Moved; ++tried)
        done = loadUnderReadLock(real, window, why, read, tried == kTries);
    return done;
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
        Read done = loadFile(real, window, why, read);
        // Only a file with an unfinished save is ever opened for writing here, and SQLite, under
        // its own locks, undoes only a save whose writer is gone.
        if (done == Read::Unfinished) {
            undoUnfinishedSave(real);
            done = loadFile(real, window, why, read);
            if (done == Read::Unfinished)
                why = unfinishedSaveText(real);
        }
        loaded = done == Read::Loaded;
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
