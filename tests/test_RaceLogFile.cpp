#include "platform/Clock.h"
#include "platform/FileIdentity.h"
#include "platform/FileReplace.h"
#include "platform/MessageBox.h"
#include "racelog/Database.h"
#include "shared/TextRules.h"
#include "support/FileReplacement.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleRaceLog.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtEndian>
#include <functional>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using testenv::addRuns;
using testenv::loadedLog;
using testenv::sampleLog;

namespace {
// Reads and writes a file with SQLite's own SQL, beside the store.
class Sql {
public:
    explicit Sql(const QString& path) : m_name(QUuid::createUuid().toString())
    {
        auto db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~Sql()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    std::vector<QVariantList> rows(const QString& sql)
    {
        std::vector<QVariantList> out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out.push_back(row);
        }
        return out;
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }

private:
    QString m_name;
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void expectSameTexts(const RaceLogModel& a, const RaceLogModel& b)
{
    ASSERT_EQ(a.Rows(), b.Rows());
    for (int r = 0; r < a.Rows(); ++r)
        for (int c = 0; c < kLogCols; ++c)
            EXPECT_EQ(a.cellText(r, c), b.cellText(r, c)) << "cell " << r << "," << c;
    EXPECT_EQ(a.txtDate, b.txtDate);
    EXPECT_EQ(a.txtCarNumber, b.txtCarNumber);
    EXPECT_EQ(a.cboRaceTrack, b.cboRaceTrack);
    EXPECT_EQ(a.txtPageIdentifier, b.txtPageIdentifier);
    EXPECT_EQ(a.txtPF, b.txtPF);
    EXPECT_EQ(a.txtTSR, b.txtTSR);
    EXPECT_EQ(a.txtTargetET, b.txtTargetET);
    EXPECT_EQ(a.txtNotes, b.txtNotes);
    EXPECT_EQ(a.txtAA, b.txtAA);
    EXPECT_EQ(a.txtVP, b.txtVP);
    EXPECT_EQ(a.cboRefRunItems, b.cboRefRunItems);
    EXPECT_EQ(a.cboRefRunListIndex(), b.cboRefRunListIndex());
}

class RaceLogFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { setClockNow(QDateTime()); }
    QString path(const QString& name = "log.qrl") const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(RaceLogFileTest, NewFileHasExactlyTheTablesColumnsTypesAndKeys)
{
    ASSERT_TRUE(createLogDatabase(path()));
    Sql sql(path());
    auto tableInfo = [&](const QString& table) {
        QStringList out;
        for (const auto& row : sql.rows("PRAGMA table_info(" + table + ")"))
            out << QString("%1 %2%3").arg(row[1].toString(), row[2].toString(),
                                          row[5].toInt() ? " key" : "");
        return out;
    };
    EXPECT_EQ(tableInfo("Properties"), (QStringList{"GeneralID INTEGER key",
                                                    "Date DATETIME",
                                                    "Version VARCHAR(10)",
                                                    "Notes LONGTEXT",
                                                    "RaceTrack VARCHAR(50)",
                                                    "PageIdent VARCHAR(15)",
                                                    "RefRun INTEGER",
                                                    "PF REAL",
                                                    "TSR REAL",
                                                    "TargetET REAL",
                                                    "ABP REAL",
                                                    "TEMP REAL",
                                                    "RH REAL",
                                                    "AA REAL",
                                                    "AH REAL",
                                                    "GR REAL",
                                                    "VP REAL",
                                                    "DP REAL",
                                                    "ADR REAL",
                                                    "DA REAL",
                                                    "PA REAL",
                                                    "WD REAL",
                                                    "WS REAL",
                                                    "WG REAL",
                                                    "AL REAL"}));
    EXPECT_EQ(tableInfo("Log"), (QStringList{"GeneralID INTEGER key",
                                             "Time DATETIME",
                                             "Date DATETIME",
                                             "Lane VARCHAR(8)",
                                             "DialIn REAL",
                                             "RT REAL",
                                             "TrackTemp REAL",
                                             "ft60 REAL",
                                             "ft330 REAL",
                                             "mph660 REAL",
                                             "ft660 REAL",
                                             "mph1000 REAL",
                                             "ft1000 REAL",
                                             "mph1320 REAL",
                                             "ft1320 REAL",
                                             "Timer1 REAL",
                                             "Timer2 REAL",
                                             "DelayBox REAL",
                                             "ShiftTime REAL",
                                             "Notes LONGTEXT",
                                             "ABP REAL",
                                             "TEMP REAL",
                                             "RH REAL",
                                             "AA REAL",
                                             "AH REAL",
                                             "GR REAL",
                                             "VP REAL",
                                             "DP REAL",
                                             "ADR REAL",
                                             "DA REAL",
                                             "PA REAL",
                                             "WD REAL",
                                             "WS REAL",
                                             "WG REAL",
                                             "AL REAL",
                                             "Status INTEGER"}));
    // Two tables and nothing else: no index besides the keys, each key named PrimaryKey.
    const auto objects = sql.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    ASSERT_EQ(objects.size(), 2u);
    for (const auto& o : objects) {
        EXPECT_EQ(o[0].toString(), "table");
        EXPECT_TRUE(o[2].toString().contains("CONSTRAINT PrimaryKey PRIMARY KEY (GeneralID)"));
    }
    EXPECT_EQ(sql.rows("SELECT COUNT(*) FROM Log")[0][0].toInt(), 0);
    EXPECT_EQ(sql.rows("SELECT COUNT(*) FROM Properties")[0][0].toInt(), 0);
    // Nothing of the creation is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.qrl"});
}

TEST_F(RaceLogFileTest, CreationFindsAnyExistingFileAndFailsCleanly)
{
    QFile foreign(path("foreign.qrl"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a race log");
    foreign.close();
    QFile(path("empty.qrl")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(createLogDatabase(path("foreign.qrl")));
    EXPECT_EQ(bytesOf(path("foreign.qrl")), "not a race log");
    EXPECT_TRUE(createLogDatabase(path("empty.qrl")));
    EXPECT_EQ(QFileInfo(path("empty.qrl")).size(), 0);

    QDir(dir.path()).mkdir("folder.qrl");
    EXPECT_FALSE(createLogDatabase(path("missing/log.qrl")));
    EXPECT_FALSE(createLogDatabase(path("folder.qrl")));
    EXPECT_FALSE(createLogDatabase(""));
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{"empty.qrl", "folder.qrl", "foreign.qrl"}));
}

TEST_F(RaceLogFileTest, SaveThenLoadGivesBackTheSameTexts)
{
    const RaceLogModel saved = sampleLog();
    MsgBoxRecorder boxes;
    ASSERT_TRUE(writeLogFile(path(), saved));
    RaceLogModel loaded = loadedLog();
    loaded.logFile(path(), "log.qrl");
    ASSERT_TRUE(loadLog(path(), loaded));
    expectSameTexts(saved, loaded);
    EXPECT_EQ(loaded.caption, "ABC");
    EXPECT_EQ(loaded.sFilePath, path());
    EXPECT_EQ(loaded.highlightedRun(), 2);
    // 10.54 is kept as a single and reads back as 10.54.
    EXPECT_EQ(loaded.cellText(2, LogCol::Timer1), "10.54");
    EXPECT_EQ(loaded.txtPF, "10.54");
    Sql sql(path());
    EXPECT_EQ(sql.rows("SELECT Timer1 FROM Log WHERE GeneralID = 2")[0][0].toDouble(),
              double(10.54f));
    // Saving the loaded window again gives the same texts once more.
    ASSERT_TRUE(writeLogFile(path(), loaded));
    RaceLogModel again = loadedLog();
    ASSERT_TRUE(loadLog(path(), again));
    expectSameTexts(saved, again);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RaceLogFileTest, StoredValuesFollowTheConversionRules)
{
    setClockSteps(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 45)));
    RaceLogModel log = loadedLog();
    addRuns(log, 3);
    // Run 1 blank; run 2 with texts the number rule reads or refuses.
    log.setTextMatrix(2, LogCol::RT, "abc");
    log.setTextMatrix(2, LogCol::ft60, "12.5");
    log.setTextMatrix(2, LogCol::DialIn, " 7 ");
    log.setTextMatrix(2, LogCol::AL, "1e3");
    log.setTextMatrix(2, LogCol::Lane, "LeftLaneTooLong");
    log.setTextMatrix(2, LogCol::Time, "1:23:59 pm");
    log.setTextMatrix(2, LogCol::Date, "2/3/2026 10:00");
    log.setTextMatrix(3, LogCol::Time, "07/04/2026");
    log.setTextMatrix(3, LogCol::Date, "13:45");
    log.txtCarNumber = "123456";
    log.cboRaceTrack = QString(60, 'T');
    log.txtPageIdentifier = "ABCDEFGHIJKLMNOPQ";
    log.txtPF = "fast";
    log.txtDate = "";
    log.txtNotes = "notes";
    log.setRefRunListIndex(-1);
    MsgBoxRecorder boxes;
    ASSERT_TRUE(writeLogFile(path(), log));

    Sql sql(path());
    const double today = toDayNumber(QDate(2026, 3, 5));
    const auto runs =
        sql.rows("SELECT GeneralID, Time, Date, Lane, RT, ft60, DialIn, AL, ABP, Notes, "
                 "Status FROM Log ORDER BY GeneralID");
    ASSERT_EQ(runs.size(), 3u);
    // The blank run takes the time and date of the save, whole minutes.
    EXPECT_EQ(runs[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(runs[0][1].toDouble(), toDayFraction(QTime(14, 7)));
    EXPECT_DOUBLE_EQ(runs[0][2].toDouble(), today);
    EXPECT_EQ(runs[0][3].toString(), "");
    EXPECT_EQ(sql.rows("SELECT COUNT(*) FROM Log WHERE Lane IS NULL")[0][0].toInt(), 0);
    EXPECT_EQ(runs[0][4].toDouble(), 0.0);
    EXPECT_EQ(runs[0][8].toDouble(), 0.0);
    EXPECT_EQ(runs[0][9].toString(), "notes");
    EXPECT_EQ(runs[0][10].toInt(), 0);
    // Numbers, lane and cut times of run 2.
    EXPECT_DOUBLE_EQ(runs[1][1].toDouble(), toDayFraction(QTime(13, 23)));
    EXPECT_DOUBLE_EQ(runs[1][2].toDouble(), toDayNumber(QDate(2026, 2, 3)));
    EXPECT_EQ(runs[1][3].toString(), "LeftLane");
    EXPECT_EQ(runs[1][4].toDouble(), 0.0);
    EXPECT_EQ(runs[1][5].toDouble(), 12.5);
    EXPECT_EQ(runs[1][6].toDouble(), 7.0);
    EXPECT_EQ(runs[1][7].toDouble(), 1000.0);
    EXPECT_EQ(runs[1][9].toString(), "notes");
    // A date alone is midnight; a time alone is a date of 30 December 1899, which "MM/DD/YY"
    // writes as 12/30/99, read back as 1999.
    EXPECT_DOUBLE_EQ(runs[2][1].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(runs[2][2].toDouble(), toDayNumber(QDate(1999, 12, 30)));

    const auto props =
        sql.rows("SELECT GeneralID, Date, Version, RaceTrack, PageIdent, RefRun, PF, "
                 "ABP, AL FROM Properties");
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(props[0][1].toDouble(), today);
    EXPECT_EQ(props[0][2].toString(), "12345");
    EXPECT_EQ(props[0][3].toString(), QString(50, 'T'));
    EXPECT_EQ(props[0][4].toString(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(props[0][5].toInt(), -1);
    EXPECT_EQ(props[0][6].toDouble(), 0.0);
    EXPECT_EQ(props[0][7].toDouble(), 0.0);
    EXPECT_EQ(props[0][8].toDouble(), 0.0);
}

TEST_F(RaceLogFileTest, PropertiesRecordIsAddedOnceAndOnlyTheFirstIsChanged)
{
    ASSERT_TRUE(createLogDatabase(path()));
    RaceLogModel log = loadedLog();
    log.txtCarNumber = "A1";
    ASSERT_TRUE(saveLogProperties(path(), log));
    ASSERT_TRUE(saveLogProperties(path(), log));
    {
        Sql sql(path());
        const auto rows = sql.rows("SELECT GeneralID, Version FROM Properties");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toInt(), 1);
        sql.exec("INSERT INTO Properties (GeneralID, Version) VALUES (7, 'other')");
    }
    log.txtCarNumber = "B2";
    ASSERT_TRUE(saveLogProperties(path(), log));
    Sql sql(path());
    const auto rows = sql.rows("SELECT GeneralID, Version FROM Properties ORDER BY GeneralID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), "B2");
    EXPECT_EQ(rows[1][1].toString(), "other");
}

TEST_F(RaceLogFileTest, GridWithoutRunsEmptiesTheLogTable)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(writeLogFile(path(), sampleLog()));
    RaceLogModel empty = loadedLog();
    ASSERT_TRUE(empty.removeRow(1));
    ASSERT_TRUE(saveLogTable(path(), empty));
    Sql sql(path());
    EXPECT_EQ(sql.rows("SELECT COUNT(*) FROM Log")[0][0].toInt(), 0);
}

TEST_F(RaceLogFileTest, FailedSaveLeavesThePreviousFileIntact)
{
    MsgBoxRecorder boxes;
    const RaceLogModel first = sampleLog();
    ASSERT_TRUE(writeLogFile(path(), first));
    const QByteArray before = bytesOf(path());

    struct Case {
        const char* name;
        std::function<void(RaceLogModel&)> spoil;
        QString prompt;
        QString title;
    };
    const Case cases[] = {
        {"a number beyond a single in the third run",
         [](RaceLogModel& l) { l.setTextMatrix(3, LogCol::ft60, "1E39"); },
         "Unable to save race log table data!", "Race Log Table Data"},
        {"a property beyond a single", [](RaceLogModel& l) { l.txtTSR = "-4e38"; },
         "Unable to save race log property information!", "Race Log Property Information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceLogModel changed = sampleLog();
        changed.setTextMatrix(1, LogCol::RT, ".9999");
        changed.txtNotes = "changed";
        c.spoil(changed);
        const size_t shown = boxes.calls().size();
        EXPECT_FALSE(writeLogFile(path(), changed));
        ASSERT_EQ(boxes.calls().size(), shown + 1);
        EXPECT_EQ(boxes.calls().back().prompt, c.prompt);
        EXPECT_EQ(boxes.calls().back().title, c.title);
        EXPECT_EQ(boxes.calls().back().icon(), vbCritical);
        EXPECT_EQ(bytesOf(path()), before);
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(path(), loaded));
        expectSameTexts(first, loaded);
    }
}

// A disk that is full: the message of the step keeps its text and says the system's reason on
// a second line; the file keeps its last save, and a file never saved is not left half made.
TEST_F(RaceLogFileTest, ASaveOnAFullDiskSaysWhyAndKeepsTheLastSave)
{
    MsgBoxRecorder boxes;
    ASSERT_TRUE(writeLogFile(path("saved.qrl"), sampleLog()));
    const QByteArray before = bytesOf(path("saved.qrl"));
    struct Case {
        const char* name;
        QString file;
        QString prompt;
        QString title;
    };
    const Case cases[] = {
        {"a new file", "new.qrl",
         "Unable to create log database!\r\nThere is no room left on the disk for "
             + path("new.qrl") + " (No space left on device).",
         "Database Create"},
        {"a saved file", "saved.qrl",
         "Unable to save race log table data!\r\nThere is no room left on the disk for "
             + path("saved.qrl") + " (No space left on device).",
         "Race Log Table Data"},
    };
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    {
        // No page more than a file has: as full as a disk can be.
        struct FullDisk {
            FullDisk() { setRaceLogPageLimit(1); }
            ~FullDisk() { setRaceLogPageLimit(0); }
        } full;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const size_t shown = boxes.calls().size();
            EXPECT_FALSE(writeLogFile(path(c.file), testenv::sampleSeason(60)));
            ASSERT_EQ(boxes.calls().size(), shown + 1);
            EXPECT_EQ(boxes.calls().back().prompt.toStdString(), c.prompt.toStdString());
            EXPECT_EQ(boxes.calls().back().title, c.title);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    EXPECT_EQ(bytesOf(path("saved.qrl")), before);
    RaceLogModel loaded = loadedLog();
    ASSERT_TRUE(loadLog(path("saved.qrl"), loaded));
    expectSameTexts(sampleLog(), loaded);
    // With room again the same save goes through.
    EXPECT_TRUE(writeLogFile(path("saved.qrl"), testenv::sampleSeason(60)));
}

// A growing log on a nearly full disk: the journal fits, the grown pages do not, so the save
// fails at its commit. The message says why as it does when the journal does not fit, and the
// file keeps its last save. Needs a disk of its own (root).
TEST_F(RaceLogFileTest, ADiskThatFillsDuringTheCommitSaysWhyAndKeepsTheLastSave)
{
    testenv::SmallDisk disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of its own needs root";
    MsgBoxRecorder boxes;
    const RaceLogModel season = testenv::sampleSeason(200);
    ASSERT_TRUE(writeLogFile(path("season.qrl"), season));
    const qint64 grown = QFileInfo(path("season.qrl")).size();
    const QString file = disk.filePath("season.qrl");
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(20)));
    const QByteArray before = bytesOf(file);
    RaceLogModel saved = loadedLog();
    ASSERT_TRUE(loadLog(file, saved));
    // Room for the journal (about the old file) but not for the grown file beside it: half
    // way between, on a page.
    const qint64 left = (before.size() + (grown - before.size()) / 2) / 4096 * 4096;
    ASSERT_GT(left, 2 * before.size());
    ASSERT_TRUE(disk.fillLeaving(left));

    EXPECT_FALSE(writeLogFile(file, season));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
              ("Unable to save race log table data!\r\nThere is no room left on the disk for "
               + file + " (No space left on device).")
                  .toStdString());
    EXPECT_EQ(boxes.calls().back().title, "Race Log Table Data");
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"filler", "season.qrl"}));
    EXPECT_EQ(bytesOf(file), before);
    RaceLogModel loaded = loadedLog();
    ASSERT_TRUE(loadLog(file, loaded));
    expectSameTexts(saved, loaded);
    // With room again the same save goes through.
    ASSERT_TRUE(QFile::remove(disk.filePath("filler")));
    EXPECT_TRUE(writeLogFile(file, season));
}

// A save that a file cannot take keeps the step's message and says under it, with the path,
// what stood in its way; the file is left as it was.
TEST_F(RaceLogFileTest, ASaveAFileCannotTakeSaysWhyWithThePath)
{
    MsgBoxRecorder boxes;
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(path("notes.qrl"), "just some text\r\n");
    QByteArray broken = "SQLite format 3";
    broken.append('\0');
    broken.append(QByteArray(4080, '\x5a'));
    write(path("broken.qrl"), broken);
    {
        Sql other(path("other.sqlite"));
        other.exec("CREATE TABLE Cars (Name TEXT)");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.qrl"));
    ASSERT_TRUE(QFile::link(path("gone/log.qrl"), path("dangling.qrl")));
    ASSERT_TRUE(QFile::link(path("gone"), path("gonelink")));
    // Written in place (another name), with its journal's name leading into no folder.
    ASSERT_TRUE(writeLogFile(path("journal.qrl"), sampleLog()));
    ASSERT_EQ(::link(QFile::encodeName(path("journal.qrl")).constData(),
                     QFile::encodeName(path("journal-other.qrl")).constData()),
              0);
    ASSERT_TRUE(QFile::link(path("gone/journal"), path("journal.qrl-journal")));
    const QString create = "Unable to create log database!\r\n";
    const QString table = "Unable to save race log table data!\r\n";
    const struct {
        const char* what;
        QString file;
        QString prompt;
        QString title;
    } cases[] = {
        {"a folder", path("folder.qrl"),
         create + path("folder.qrl") + " is a folder, not a race log file.", "Database Create"},
        {"a folder not there", path("missing/log.qrl"),
         create + "The folder of " + path("missing/log.qrl") + " does not exist.",
         "Database Create"},
        {"a link into a folder not there", path("dangling.qrl"),
         create + path("dangling.qrl") + " leads into the folder " + path("gone")
             + ", which does not exist.",
         "Database Create"},
        {"a name past a link to a folder not there", path("gonelink/log.qrl"),
         create + path("gonelink/log.qrl") + " leads into the folder " + path("gone")
             + ", which does not exist.",
         "Database Create"},
        {"a journal SQLite cannot open", path("journal.qrl"),
         table + path("journal.qrl") + " could not be written (unable to open database file).",
         "Race Log Table Data"},
        {"a text file", path("notes.qrl"),
         table + path("notes.qrl") + " is not a Cirrodyn race log, or it is damaged.",
         "Race Log Table Data"},
        {"a broken file", path("broken.qrl"),
         table + path("broken.qrl") + " is not a Cirrodyn race log, or it is damaged.",
         "Race Log Table Data"},
        {"another program's database", path("other.sqlite"),
         table + path("other.sqlite") + " is not a Cirrodyn race log, or it is damaged.",
         "Race Log Table Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytesOf(c.file);
        const size_t shown = boxes.calls().size();
        QString why;
        EXPECT_FALSE(writeLogFile(c.file, sampleLog(), &why));
        ASSERT_EQ(boxes.calls().size(), shown + 1);
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(), c.prompt.toStdString());
        EXPECT_EQ(boxes.calls().back().title, c.title);
        EXPECT_EQ(boxes.calls().back().icon(), vbCritical);
        EXPECT_EQ(why, c.prompt);
        EXPECT_EQ(bytesOf(c.file), before);
    }

    // Held by another program in the middle of its own write.
    ASSERT_TRUE(writeLogFile(path("held.qrl"), sampleLog()));
    const QByteArray held = bytesOf(path("held.qrl"));
    {
        Sql holder(path("held.qrl"));
        holder.exec("BEGIN EXCLUSIVE");
        EXPECT_FALSE(writeLogFile(path("held.qrl"), testenv::sampleSeason(5)));
        EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
                  (table + "Another program holds " + path("held.qrl")
                   + " and lets nothing write it now.")
                      .toStdString());
        holder.exec("ROLLBACK");
    }
    EXPECT_EQ(bytesOf(path("held.qrl")), held);
}

// A file or folder Cirrodyn may not write: the cause names it. A write-protected disk when the
// tests run as root (whom no file's mode stops), the files' modes otherwise.
TEST_F(RaceLogFileTest, ASaveCirrodynMayNotWriteSaysSoWithThePath)
{
    MsgBoxRecorder boxes;
    testenv::SmallDisk disk(512);
    const bool root = ::geteuid() == 0;
    if (root && !disk.mounted())
        GTEST_SKIP() << "a write-protected disk of its own needs to be mounted";
    const QString folder = root ? disk.path() : dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString saved = folder + "/saved.qrl";
    ASSERT_TRUE(writeLogFile(saved, sampleLog()));
    const QByteArray before = bytesOf(saved);
    if (root) {
        ASSERT_TRUE(disk.makeReadOnly());
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(saved).constData(), 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    // The disk says it is read-only; the modes, that Cirrodyn is not allowed.
    const QString newFile = folder + "/new.qrl";
    EXPECT_FALSE(writeLogFile(saved, testenv::sampleSeason(5)));
    EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
              ("Unable to save race log table data!\r\n"
               + (root ? saved + " is on a read-only disk."
                       : "Cirrodyn is not allowed to write " + saved + "."))
                  .toStdString());
    EXPECT_FALSE(writeLogFile(newFile, sampleLog()));
    EXPECT_EQ(boxes.calls().back().prompt.toStdString(),
              ("Unable to create log database!\r\n"
               + (root ? newFile + " is on a read-only disk."
                       : "Cirrodyn is not allowed to write in the folder of " + newFile + "."))
                  .toStdString());
    if (!root) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(saved).constData(), 0644);
    }
    EXPECT_EQ(bytesOf(saved), before);
    EXPECT_FALSE(QFileInfo::exists(folder + "/new.qrl"));
}

TEST_F(RaceLogFileTest, JetRaceLogIsRefusedWithAClearMessage)
{
    const QString jet = path("jet.qrl");
    ASSERT_TRUE(QFile::copy(testenv::dataPath("racelog_jet4.qrl"), jet));
    const QByteArray before = bytesOf(jet);
    EXPECT_TRUE(isJetDatabase(jet));
    EXPECT_FALSE(isJetDatabase(testenv::dataPath("racelog_three_runs.qrl")));

    MsgBoxRecorder boxes;
    RaceLogModel log = loadedLog();
    log.logFile(jet, "jet.qrl");
    QString why;
    EXPECT_FALSE(loadLog(jet, log, &why));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, kJetRefusedText);
    EXPECT_TRUE(boxes.calls()[0].prompt.contains("reads only the race logs it writes"));
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Load Race Log");
    EXPECT_EQ(why, kJetRefusedText);
    EXPECT_EQ(log.sFilePath, "");
    EXPECT_EQ(log.Rows(), 2);

    EXPECT_FALSE(writeLogFile(jet, sampleLog()));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].prompt, kJetRefusedText);
    EXPECT_EQ(bytesOf(jet), before);
}

TEST_F(RaceLogFileTest, LoadedCellsAndFieldsTakeTheirDisplayForms)
{
    // The fixture holds three runs; run 1 carries the values below, runs 2 and 3 little.
    RaceLogModel log = loadedLog();
    log.caption = "Race Log# 1";
    ASSERT_TRUE(loadLog(testenv::dataPath("racelog_three_runs.qrl"), log));
    EXPECT_EQ(log.Rows(), 4);
    EXPECT_EQ(log.cboRefRunItems, (QStringList{"1", "2", "3"}));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(log.cellText(r, 0), QString::number(r));
    const std::pair<int, QString> cells[] = {
        {LogCol::Time, "01:30pm"},   {LogCol::Date, "07/04/26"},  {LogCol::Lane, "Left"},
        {LogCol::ft60, ""},          {LogCol::RT, ".0000"},       {LogCol::DialIn, "10.00"},
        {LogCol::ft1320, "10.5000"}, {LogCol::TrackTemp, "95.0"}, {LogCol::mph1320, "130.25"},
        {LogCol::Timer1, "0"},       {LogCol::ABP, "29.92"},      {LogCol::ADR, "1.1"},
        {LogCol::mph660, ""},        {LogCol::ft330, ".5123"},
    };
    for (const auto& [c, text] : cells)
        EXPECT_EQ(log.cellText(1, c), text) << logColumnCaption(c).toStdString();
    EXPECT_EQ(log.txtDate, "7/4/2026");
    EXPECT_EQ(log.txtPageIdentifier, "");
    EXPECT_EQ(log.caption, "Race Log# 1");
    EXPECT_EQ(log.txtPF, "1.5");
    EXPECT_EQ(log.txtTargetET, "0");
    EXPECT_EQ(log.cboRefRunListIndex(), 2);
}

TEST_F(RaceLogFileTest, LoadFollowsRunOrderAndToleratesOtherWriters)
{
    // Records added out of order, column names in other cases, an extra table and column, and
    // nulls in the columns shown only when not 0.
    Sql sql(path());
    sql.exec(
        "CREATE TABLE LOG (GENERALID INTEGER PRIMARY KEY, TIME REAL, DATE REAL, LANE TEXT, "
        "dialin REAL, rt REAL, tracktemp REAL, FT60 REAL, ft330 REAL, mph660 REAL, ft660 REAL, "
        "mph1000 REAL, ft1000 REAL, mph1320 REAL, ft1320 REAL, timer1 REAL, timer2 REAL, "
        "delaybox REAL, shifttime REAL, abp REAL, temp REAL, rh REAL, aa REAL, ah REAL, gr REAL, "
        "vp REAL, dp REAL, adr REAL, da REAL, pa REAL, wd REAL, ws REAL, wg REAL, al REAL, "
        "Extra TEXT)");
    sql.exec("CREATE TABLE properties (date REAL, version TEXT, racetrack TEXT, pageident TEXT, "
             "refrun INTEGER, pf REAL, tsr REAL, targetet REAL, notes TEXT, aa REAL, vp REAL)");
    sql.exec("CREATE TABLE Other (x)");
    const QString values =
        "0.5, 46207, '%1', NULL, 0.5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, 1, 2, 3, 4, 29.92, 68, 45, 2000, 5, 60, 0.5, 48, 1.02, 2150, "
        "1500, 270, 5, 9, 300, 'x'";
    sql.exec("INSERT INTO LOG VALUES (2, " + values.arg("Right") + ")");
    sql.exec("INSERT INTO LOG VALUES (1, " + values.arg("Left") + ")");
    sql.exec("INSERT INTO properties VALUES (46207, '12', 'North', 'ABC', 1, 1, 0.05, 9.9, 'n', "
             "2100, 0.4)");
    RaceLogModel log = loadedLog();
    QString why;
    ASSERT_TRUE(loadLog(path(), log, &why)) << why.toStdString();
    EXPECT_EQ(log.cellText(1, LogCol::Lane), "Left");
    EXPECT_EQ(log.cellText(2, LogCol::Lane), "Right");
    EXPECT_EQ(log.cellText(1, LogCol::DialIn), "");
    EXPECT_EQ(log.cellText(1, LogCol::Time), "12:00pm");
    EXPECT_EQ(log.caption, "ABC");
    EXPECT_EQ(log.cboRefRunListIndex(), 1);
}

TEST_F(RaceLogFileTest, FailedLoadsReportFailureAndUnbindTheWindow)
{
    MsgBoxRecorder boxes;
    // No file: the window stays as it was.
    {
        RaceLogModel log = loadedLog();
        log.txtPF = "2";
        EXPECT_FALSE(loadLog(path("none.qrl"), log));
        EXPECT_EQ(log.txtPF, "2");
        EXPECT_EQ(log.Rows(), 2);
    }
    // Created but never written: runs (none) load, the fields keep the window's defaults.
    {
        ASSERT_TRUE(createLogDatabase(path("created.qrl")));
        RaceLogModel log = loadedLog();
        log.logFile(path("created.qrl"), "created.qrl");
        log.txtPF = "2";
        EXPECT_FALSE(loadLog(path("created.qrl"), log));
        EXPECT_EQ(log.txtPF, "2");
        EXPECT_EQ(log.sFilePath, "");
        EXPECT_EQ(log.sFileName, "");
        EXPECT_EQ(log.txtFileName, "");
    }
    // A Log table without mph660: the first record's cells before it are set, none after it.
    {
        Sql sql(path("partial.qrl"));
        sql.exec("CREATE TABLE Log (Time REAL, Date REAL, Lane TEXT, DialIn REAL, RT REAL, "
                 "TrackTemp REAL, ft60 REAL, ft330 REAL, ft660 REAL, Timer1 REAL)");
        sql.exec("INSERT INTO Log VALUES (0.25, 46207, 'Left', 10, 0.5, 90, 1.1, 4.2, 6.5, 1)");
        sql.exec("INSERT INTO Log VALUES (0.25, 46207, 'Right', 10, 0.5, 90, 1.1, 4.2, 6.5, 1)");
        RaceLogModel log = loadedLog();
        log.logFile(path("partial.qrl"), "partial.qrl");
        EXPECT_FALSE(loadLog(path("partial.qrl"), log));
        EXPECT_EQ(log.cellText(1, LogCol::ft330), "4.2000");
        EXPECT_EQ(log.cellText(1, LogCol::ft660), "");
        EXPECT_EQ(log.cellText(1, LogCol::Timer1), "");
        EXPECT_EQ(log.Rows(), 2);
        EXPECT_EQ(log.sFilePath, "");
    }
    // A null where a value is always written, and a reference run beyond the runs.
    {
        MsgBoxRecorder quiet;
        ASSERT_TRUE(writeLogFile(path("nulls.qrl"), sampleLog()));
        ASSERT_TRUE(writeLogFile(path("refrun.qrl"), sampleLog()));
        Sql(path("nulls.qrl")).exec("UPDATE Log SET Time = NULL WHERE GeneralID = 3");
        Sql(path("refrun.qrl")).exec("UPDATE Properties SET RefRun = 3");
        RaceLogModel nulls = loadedLog();
        EXPECT_FALSE(loadLog(path("nulls.qrl"), nulls));
        EXPECT_EQ(nulls.cellText(2, LogCol::Lane), "Right");
        RaceLogModel refrun = loadedLog();
        EXPECT_FALSE(loadLog(path("refrun.qrl"), refrun));
        EXPECT_EQ(refrun.txtPageIdentifier, "ABC");
        EXPECT_EQ(refrun.txtPF, "0");
    }
    // A file that is not a database.
    {
        QFile text(path("text.qrl"));
        text.open(QIODevice::WriteOnly);
        text.write("Time,Date\r\n");
        text.close();
        RaceLogModel log = loadedLog();
        EXPECT_FALSE(loadLog(path("text.qrl"), log));
        EXPECT_EQ(bytesOf(path("text.qrl")), "Time,Date\r\n");
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RaceLogFileTest, EmptyLogTableLeavesOneEmptyRunAndReadsTheProperties)
{
    MsgBoxRecorder boxes;
    RaceLogModel source = loadedLog();
    source.removeRow(1);
    source.cboRefRunItems = QStringList{"1"};
    source.txtCarNumber = "9";
    ASSERT_TRUE(writeLogFile(path(), source));
    RaceLogModel log = loadedLog();
    QString why;
    ASSERT_TRUE(loadLog(path(), log, &why)) << why.toStdString();
    EXPECT_EQ(log.Rows(), 2);
    EXPECT_EQ(log.cellText(1, LogCol::Time), "");
    EXPECT_EQ(log.cboRefRunItems, QStringList{"1"});
    EXPECT_EQ(log.txtCarNumber, "9");
}

namespace {
// A child that one of the tests below starts from this program does its part here, before any
// test runs, and ends without running tests.
const char* const kChildPart = "RACELOG_TEST_CHILD_PART";
const char* const kChildFile = "RACELOG_TEST_CHILD_FILE";
const char* const kSaidMark = "\n--- said:\n";
constexpr uid_t kOtherUser = 65534;

[[noreturn]] void endChild(bool done, const QByteArray& said = {})
{
    if (!said.isEmpty()) {
        // After what gtest has printed already.
        fwrite(kSaidMark, 1, strlen(kSaidMark), stdout);
        fwrite(said.constData(), 1, size_t(said.size()), stdout);
        fflush(stdout);
    }
    ::_exit(done ? 0 : 1);
}

// A save killed before its commit: the cache is kept so small that the new pages spill into
// the file while their old content waits in the journal.
[[noreturn]] void cutSave(const QString& file)
{
    auto db = QSqlDatabase::addDatabase("QSQLITE", "cut-save");
    db.setDatabaseName(file);
    if (!db.open())
        endChild(false);
    QSqlQuery q(db);
    bool done = q.exec("PRAGMA cache_size=10") && db.transaction() && q.exec("DELETE FROM Log")
                && q.prepare("INSERT INTO Log (GeneralID, Lane, Notes) VALUES (?, ?, ?)");
    for (int run = 1; done && run <= 400; ++run) {
        q.bindValue(0, run);
        q.bindValue(1, "Cut");
        q.bindValue(2, QString(2000, QChar('x')));
        done = q.exec();
    }
    endChild(done);
}

// Loads as a user without root's right to write anywhere; says whether it loaded, why not,
// and the lanes of the runs.
[[noreturn]] void loadAsOtherUser(const QString& file)
{
    if (::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
        endChild(false);
    RaceLogModel log;
    log.load();
    QString why;
    const bool loaded = loadLog(file, log, &why);
    QStringList lanes;
    for (int r = 1; r < log.Rows(); ++r)
        lanes << log.cellText(r, LogCol::Lane);
    endChild(true, QString("%1\n%2\n%3").arg(loaded).arg(why, lanes.join(',')).toUtf8());
}

// Another program's commit into the write-ahead log of a race log in that mode: a copy of run 3
// as run 4 in the lane "Theirs", then killed before it closes, so the commit stays in the log.
[[noreturn]] void walCommit(const QString& file)
{
    auto db = QSqlDatabase::addDatabase("QSQLITE", "wal-commit");
    db.setDatabaseName(file);
    if (!db.open())
        endChild(false);
    QSqlQuery q(db);
    const bool done = q.exec("CREATE TEMP TABLE Run AS SELECT * FROM Log WHERE GeneralID=3")
                      && q.exec("UPDATE Run SET GeneralID=4, Lane='Theirs'")
                      && q.exec("INSERT INTO Log SELECT * FROM Run");
    endChild(done);
}

class ChildPart : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QString part = qEnvironmentVariable(kChildPart);
        if (part.isEmpty())
            return;
        // The child's own folders are of no use to it and would outlive the _exit.
        QDir(testenv::rootDir()).removeRecursively();
        if (part == "cut-save")
            cutSave(qEnvironmentVariable(kChildFile));
        if (part == "load-as-other-user")
            loadAsOtherUser(qEnvironmentVariable(kChildFile));
        if (part == "wal-commit")
            walCommit(qEnvironmentVariable(kChildFile));
        endChild(false);
    }
};
[[maybe_unused]] ::testing::Environment* const childPart =
    ::testing::AddGlobalTestEnvironment(new ChildPart);

struct ChildResult {
    bool done = false;
    QByteArray said;
};

ChildResult runChild(const QString& part, const QString& file)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildPart, part);
    env.insert(kChildFile, file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Some test must be chosen, or gtest sets up no environment.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RaceLogFileTest.*", "--gtest_shuffle=0", "--gtest_repeat=1"});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype mark = out.lastIndexOf(kSaidMark);
    return {child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            mark < 0 ? QByteArray() : out.mid(mark + qsizetype(strlen(kSaidMark)))};
}

QString journalOf(const QString& file)
{
    return file + "-journal";
}

class RaceLogCutSaveTest : public RaceLogFileTest {
protected:
    // The sample, its notes long enough to need pages of their own in Properties.
    static RaceLogModel longLog()
    {
        RaceLogModel log = sampleLog();
        log.txtNotes += QString(6000, QChar('n'));
        return log;
    }
    // longLog() saved as file, then a second save cut off before its commit.
    void saveAndCut()
    {
        MsgBoxRecorder quiet;
        ASSERT_TRUE(writeLogFile(path(file), longLog()));
        saved = bytesOf(path(file));
        ASSERT_TRUE(runChild("cut-save", path(file)).done);
        ASSERT_GT(QFileInfo(journalOf(path(file))).size(), 0);
        ASSERT_NE(bytesOf(path(file)), saved) << "the cut save wrote no page into the file";
    }
    QString file = "log.qrl";
    QByteArray saved;
};
} // namespace

TEST_F(RaceLogCutSaveTest, LoadGivesTheLastCompleteSave)
{
    MsgBoxRecorder boxes;
    // Names with the characters that mean something in a file URI.
    for (const QString name : {"log.qrl", "Race #2 at 50% ?.qrl"}) {
        SCOPED_TRACE(name.toStdString());
        file = name;
        saveAndCut();
        RaceLogModel loaded = loadedLog();
        loaded.logFile(path(file), file);
        QString why;
        ASSERT_TRUE(loadLog(path(file), loaded, &why)) << why.toStdString();
        expectSameTexts(longLog(), loaded);
        EXPECT_EQ(loaded.sFilePath, path(file));
        EXPECT_EQ(bytesOf(path(file)), saved);
        EXPECT_FALSE(QFileInfo::exists(journalOf(path(file))));
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left.join('|').toStdString(), "Race #2 at 50% ?.qrl|log.qrl");
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RaceLogCutSaveTest, NextSaveWritesItsOwnContent)
{
    struct Case {
        const char* name;
        bool loadFirst;  // the cut save undone by a load before the save
        bool removeFile; // the file removed since, its journal left behind
    };
    const Case cases[] = {
        {"save after loading", true, false},
        {"save straight over the cut save", false, false},
        {"save where only the journal was left", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveAndCut();
        if (c.loadFirst) {
            RaceLogModel loaded = loadedLog();
            ASSERT_TRUE(loadLog(path(), loaded));
        }
        if (c.removeFile) {
            ASSERT_TRUE(QFile::remove(path()));
        }
        MsgBoxRecorder boxes;
        RaceLogModel next = longLog();
        next.setTextMatrix(1, LogCol::Lane, "Right");
        next.txtPF = "11.5";
        ASSERT_TRUE(writeLogFile(path(), next));
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_FALSE(QFileInfo::exists(journalOf(path())));
        RaceLogModel loaded = loadedLog();
        QString why;
        ASSERT_TRUE(loadLog(path(), loaded, &why)) << why.toStdString();
        expectSameTexts(next, loaded);
        EXPECT_EQ(Sql(path()).rows("PRAGMA integrity_check")[0][0].toString().toStdString(), "ok");
        ASSERT_TRUE(QFile::remove(path()));
    }
}

// Root writes through any mode bits, so the loads run in a child as another user.
TEST_F(RaceLogCutSaveTest, WithoutWriteAccessTheUnfinishedSaveIsNamed)
{
    struct Case {
        const char* name;
        bool cut;
        QFile::Permissions file;
        QFile::Permissions folder;
        bool loads;
    };
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto writable = readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const auto folderOf = [](QFile::Permissions p) {
        return p | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    };
    const Case cases[] = {
        {"cut save, file and folder read-only", true, readOnly, folderOf(readOnly), false},
        {"cut save, file read-only", true, readOnly, folderOf(writable), false},
        {"cut save, folder read-only", true, writable, folderOf(readOnly), false},
        {"cut save, both writable", true, writable, folderOf(writable), true},
        {"complete save, file and folder read-only", false, readOnly, folderOf(readOnly), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cut) {
            saveAndCut();
        } else {
            MsgBoxRecorder quiet;
            ASSERT_TRUE(writeLogFile(path(), sampleLog()));
            saved = bytesOf(path());
        }
        for (const QString& f : {path(), journalOf(path())}) {
            if (QFileInfo::exists(f)) {
                ASSERT_TRUE(QFile::setPermissions(f, c.file));
            }
        }
        ASSERT_TRUE(QFile::setPermissions(dir.path(), c.folder));
        const ChildResult child = runChild("load-as-other-user", path());
        ASSERT_TRUE(QFile::setPermissions(dir.path(), folderOf(writable)));
        ASSERT_TRUE(child.done) << child.said.toStdString();
        const QList<QByteArray> said = child.said.split('\n');
        ASSERT_EQ(said.size(), 3);
        if (c.loads) {
            EXPECT_EQ(said[0], "1") << said[1].toStdString();
            EXPECT_EQ(said[2], "Left,Right,");
        } else {
            EXPECT_EQ(said[0], "0");
            EXPECT_EQ(said[1].toStdString(), kUnfinishedSaveText.toStdString());
        }
        if (!c.cut) {
            EXPECT_EQ(bytesOf(path()), saved);
        }
        QFile::remove(journalOf(path()));
        ASSERT_TRUE(QFile::remove(path()));
    }
}

// An unfinished save another user left in a folder that lets only a file's owner remove it: the
// open names that user, not a right the racer has.
TEST_F(RaceLogCutSaveTest, AnotherUsersUnfinishedSaveInAStickyFolderIsNamedAsTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners need root";
    saveAndCut();
    for (const QString& f : {path(), journalOf(path())}) {
        const QByteArray name = QFile::encodeName(f);
        ASSERT_EQ(::chown(name.constData(), 1234, 1234), 0);
        ASSERT_EQ(::chmod(name.constData(), 0666), 0);
    }
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    const ChildResult child = runChild("load-as-other-user", path());
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    ASSERT_TRUE(child.done) << child.said.toStdString();
    const QList<QByteArray> said = child.said.split('\n');
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[0], "0");
    const passwd* user = ::getpwuid(1234);
    EXPECT_EQ(said[1].toStdString(),
              ("The file holds an unfinished save of the user "
               + (user ? QString::fromLocal8Bit(user->pw_name) : QString("1234"))
               + ", which only that user or an administrator can undo: the folder lets no one "
                 "else remove its journal, "
               + journalOf(path()) + ".")
                  .toStdString());
}

namespace {
// While it lives, files are reached as user and group, as by a racer other than root.
struct AsUser {
    AsUser(uid_t user, gid_t group)
    {
        ::setfsgid(group);
        ::setfsuid(user);
    }
    ~AsUser()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
};

// A race log of three runs at file, of that owner, group and mode.
void ownedRaceLog(const QString& file, uid_t owner, gid_t group, mode_t mode)
{
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner, group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
}

// Saves by racers other than root, each reaching the files as another user: root only gives
// them; the temporary folder is theirs to reach.
class RaceLogUserTest : public RaceLogFileTest {
protected:
    void SetUp() override
    {
        RaceLogFileTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "files of other users need root";
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
};

SaveOver holding(const QString& file)
{
    const std::optional<FileContent> now = raceLogContent(file);
    EXPECT_TRUE(now);
    return {SaveOver::What::Content, now.value_or(FileContent())};
}
} // namespace

// A save writes over the file at its path and keeps what stands there: a file keeps its mode, a
// symbolic link stays a link to the file it leads to, a file with another name keeps it; the
// window knows exactly what was written, and nothing the save built is left beside. A file with
// one name is built anew, whatever mode the umask would give a new file.
TEST_F(RaceLogFileTest, ASaveKeepsWhatStandsAtThePathAndLeavesNothingBeside)
{
    MsgBoxRecorder boxes;
    RaceLogModel next = sampleLog();
    next.setTextMatrix(1, LogCol::Lane, "Next");
    const QString real = path("real.qrl");
    const mode_t umaskWas = ::umask(022);
    ::umask(umaskWas);
    const struct {
        const char* what;
        QString saved; // the name the save is given
        std::function<void()> make;
        QStringList files;
        bool built; // built anew beside, not written in place
    } cases[] = {
        {"a file of its own mode",
         real,
         [&] { ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0); },
         {"real.qrl"},
         true},
        {"a file its group may write, saved under a umask that would take that",
         real,
         [&] {
             ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0664), 0);
             ::umask(022);
         },
         {"real.qrl"},
         true},
        {"a symbolic link",
         path("link.qrl"),
         [&] { ASSERT_TRUE(QFile::link(real, path("link.qrl"))); },
         {"link.qrl", "real.qrl"},
         true},
        {"a file with another name",
         real,
         [&] {
             ASSERT_EQ(::link(QFile::encodeName(real).constData(),
                              QFile::encodeName(path("hard.qrl")).constData()),
                       0);
         },
         {"hard.qrl", "real.qrl"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name :
             QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(path(name));
        ASSERT_TRUE(writeLogFile(real, testenv::sampleSeason(3)));
        c.make();
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &before), 0);
        SaveResult result;
        ASSERT_TRUE(writeLogFile(c.saved, next, nullptr, holding(c.saved), &result));
        EXPECT_EQ(result.written, raceLogContent(c.saved));
        EXPECT_FALSE(result.replaced);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_ino != before.st_ino, c.built);
        EXPECT_EQ(QFileInfo(c.saved).isSymLink(), c.saved != real);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  c.files);
        for (const QString& name : c.files) {
            RaceLogModel loaded = loadedLog();
            ASSERT_TRUE(loadLog(path(name), loaded));
            expectSameTexts(next, loaded);
        }
        ::umask(umaskWas);
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// A save writes only over what it may: the file the window knows, no file for a new name. What
// another program put there meanwhile stays, and the save says so.
TEST_F(RaceLogFileTest, ASaveWritesOverOnlyWhatItMay)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    RaceLogModel theirs = testenv::sampleSeason(3);
    theirs.setTextMatrix(1, LogCol::Lane, "Theirs");
    const QString theirsFile = path("theirs.qrl");
    ASSERT_TRUE(writeLogFile(theirsFile, theirs));
    QByteArray putDuringSave; // what the other program put at X while the save ran
    const QString changed = "Unable to save race log table data!\r\nAnother program changed " + file
                            + " while the race log was being saved; what that program wrote "
                              "there was left as it is.";
    const QString replaced = "Unable to save race log table data!\r\nAnother program replaced "
                             + file
                             + " while the race log was being saved; what that program put "
                               "there was left as it is.";
    const struct {
        const char* what;
        bool hardLink; // written in place
        std::function<SaveOver()> over;
        QString said; // empty: saved
    } cases[] = {
        {"the file as the window knows it", false, [&] { return holding(file); }, ""},
        {"anything there", false, [] { return SaveOver{}; }, ""},
        {"the file as it was before another program wrote it", false,
         [&] {
             SaveOver known = holding(file);
             EXPECT_TRUE(writeLogFile(file, theirs));
             return known;
         },
         replaced},
        {"... with another name, written in place", true,
         [&] {
             SaveOver known = holding(file);
             EXPECT_TRUE(writeLogFile(file, theirs));
             return known;
         },
         changed},
        {"the file as the window knows it, changed while the new file was built", false,
         [&] {
             setRaceLogBuiltHook([&] {
                 EXPECT_TRUE(
                     testenv::replaceFile(file, theirsFile, testenv::Replacement::MovedOver));
                 putDuringSave = bytesOf(file);
             });
             return holding(file);
         },
         replaced},
        {"no file, where there is one", false,
         [] {
             return SaveOver{SaveOver::What::NoFile, {}};
         },
         "Unable to save race log table data!\r\nAnother program put a file at " + file
             + " while the race log was being saved; that file was left as it is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("hard.qrl"));
        ASSERT_TRUE(writeLogFile(file, sampleLog()));
        if (c.hardLink) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                             QFile::encodeName(path("hard.qrl")).constData()),
                      0);
        }
        const SaveOver over = c.over();
        const QByteArray before = bytesOf(file);
        const size_t shown = boxes.calls().size();
        SaveResult result;
        QString why;
        putDuringSave.clear();
        EXPECT_EQ(writeLogFile(file, testenv::sampleSeason(5), &why, over, &result),
                  c.said.isEmpty());
        setRaceLogBuiltHook(nullptr);
        EXPECT_EQ(why.toStdString(), c.said.toStdString());
        EXPECT_EQ(boxes.calls().size(), shown + (c.said.isEmpty() ? 0 : 1));
        if (!c.said.isEmpty()) {
            EXPECT_EQ(bytesOf(file), putDuringSave.isEmpty() ? before : putDuringSave);
            EXPECT_EQ(result.replaced, over.what == SaveOver::What::Content);
            // The stop keeps the runs as changed or replaced while saving by this.
            EXPECT_EQ(result.inPlace, c.said == changed);
            EXPECT_FALSE(result.written);
        }
    }
}

// A killed program's commit in the write-ahead log beside the race log is part of it: X's own
// bytes are as they were, yet the race log holds another run, which an open shows and knows, and
// a save over the race log as it was refuses.
TEST_F(RaceLogFileTest, ACommitInTheWriteAheadLogIsPartOfTheRaceLog)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
    Sql(file).rows("PRAGMA journal_mode=WAL");
    ASSERT_FALSE(QFileInfo::exists(file + "-wal"));
    const SaveOver before = holding(file);
    const QByteArray bytes = bytesOf(file);
    ASSERT_TRUE(runChild("wal-commit", file).done);
    ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
    ASSERT_EQ(bytesOf(file), bytes);
    EXPECT_FALSE(raceLogHolds(file, before.content));

    RaceLogModel loaded = loadedLog();
    std::optional<FileContent> read;
    ASSERT_TRUE(loadLog(file, loaded, nullptr, &read));
    EXPECT_EQ(loaded.cellText(4, LogCol::Lane), "Theirs");
    EXPECT_EQ(read, raceLogContent(file));
    EXPECT_NE(read, before.content);

    const QByteArray wal = bytesOf(file + "-wal");
    EXPECT_FALSE(writeLogFile(file, sampleLog(), nullptr, before));
    EXPECT_EQ(bytesOf(file), bytes);
    EXPECT_EQ(bytesOf(file + "-wal"), wal);
    // Over the race log as it is now, the save goes in through SQLite.
    SaveResult result;
    ASSERT_TRUE(
        writeLogFile(file, sampleLog(), nullptr, {SaveOver::What::Content, *read}, &result));
    EXPECT_EQ(result.written, raceLogContent(file));
    RaceLogModel saved = loadedLog();
    ASSERT_TRUE(loadLog(file, saved));
    expectSameTexts(sampleLog(), saved);
    EXPECT_EQ(Sql(file).rows("PRAGMA integrity_check")[0][0].toString().toStdString(), "ok");
}

// A pipe at a race log's path is never opened: an open, a save, the check of its content and a
// creation say what is there, and nothing waits on it.
TEST_F(RaceLogFileTest, APipeAtThePathIsNeverOpened)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    testenv::PipeWatch watch(file);
    const QString pipe = file + " is a pipe, not a race log file.";
    RaceLogModel log = loadedLog();
    QString why;
    EXPECT_FALSE(loadLog(file, log, &why));
    EXPECT_EQ(why, pipe);
    EXPECT_FALSE(writeLogFile(file, sampleLog(), &why));
    EXPECT_EQ(why, "Unable to create log database!\r\n" + pipe);
    EXPECT_FALSE(raceLogContent(file));
    EXPECT_FALSE(isJetDatabase(file));
    EXPECT_FALSE(createLogDatabase(file, &why));
    EXPECT_EQ(why, pipe);
    EXPECT_FALSE(watch.opened());
    EXPECT_EQ(fileKindAt(file), FileKind::Pipe);
}

// The cause under a failed save is what the system said, and only that: no room for a new file
// entry is no room, no free descriptor is no refusal, a damaged race log is damaged.
TEST_F(RaceLogFileTest, ASaveSaysWhatTheSystemSaidAndNoMore)
{
    MsgBoxRecorder boxes;
    const QString table = "Unable to save race log table data!\r\n";
    // A damaged page inside the runs, behind a sound header.
    const QString damaged = path("damaged.qrl");
    ASSERT_TRUE(writeLogFile(damaged, testenv::sampleSeason(200)));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        f.seek(5 * 4096);
        f.write(QByteArray(4096, '\x5a'));
    }
    QString why;
    EXPECT_FALSE(writeLogFile(damaged, sampleLog(), &why));
    EXPECT_EQ(why.toStdString(),
              (table + damaged + " is not a Cirrodyn race log, or it is damaged.").toStdString());

    // No descriptor free: no refusal, the system's words.
    const QString saved = path("saved.qrl");
    ASSERT_TRUE(writeLogFile(saved, sampleLog()));
    {
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit was = limit;
        // A new descriptor takes the lowest free number: with the limit there, none is left.
        const int lowestFree = ::dup(0);
        ASSERT_GE(lowestFree, 0);
        ::close(lowestFree);
        limit.rlim_cur = rlim_t(lowestFree);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        const bool written = writeLogFile(saved, testenv::sampleSeason(5), &why);
        ::setrlimit(RLIMIT_NOFILE, &was);
        EXPECT_FALSE(written);
    }
    EXPECT_TRUE(why.startsWith(table + saved + " could not be written (")) << why.toStdString();
    EXPECT_FALSE(why.contains("allowed")) << why.toStdString();

    // No free file entry on the disk.
    testenv::SmallDisk disk(1024, 16);
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of its own needs root";
    const QString onDisk = disk.filePath("saved.qrl");
    ASSERT_TRUE(writeLogFile(onDisk, sampleLog()));
    ASSERT_TRUE(disk.fillEntries());
    const QString noRoom = " (No space left on device).";
    EXPECT_FALSE(writeLogFile(onDisk, testenv::sampleSeason(5), &why));
    EXPECT_EQ(why.toStdString(),
              (table + "There is no room left on the disk for " + onDisk + noRoom).toStdString());
    EXPECT_FALSE(writeLogFile(disk.filePath("new.qrl"), sampleLog(), &why));
    EXPECT_EQ(why.toStdString(), ("Unable to create log database!\r\nThere is no room left on "
                                  "the disk for "
                                  + disk.filePath("new.qrl") + noRoom)
                                     .toStdString());
}

namespace {
// Another program at work on a race log with SQLite: the sqlite3 tool, waiting up to waitMs for
// the file's locks. Its exit code, 0 when its SQL was done.
int otherWriter(const QString& file, const QString& sql, int waitMs = 0)
{
    QProcess tool;
    tool.start("sqlite3", {"-bail", "-cmd", QString(".timeout %1").arg(waitMs), file, sql});
    if (!tool.waitForFinished(testenv::kPatienceMs))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// What stands at path for the roads a save takes: a plain file is built anew beside it, one with
// another name or in write-ahead-log mode is written where it is.
enum class Road { ByCopy, HardLink, WriteAheadLog };
const struct {
    const char* what;
    Road road;
} kRoads[] = {
    {"a file built anew beside", Road::ByCopy},
    {"a file with another name, written in place", Road::HardLink},
    {"a file in write-ahead-log mode, written in place", Road::WriteAheadLog},
};

// A race log of the sample season at file, made to take the given road.
void raceLogFor(const QString& file, Road road)
{
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    QFile::remove(file + ".other");
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(40)));
    if (road == Road::HardLink) {
        ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                         QFile::encodeName(file + ".other").constData()),
                  0);
    }
    if (road == Road::WriteAheadLog) {
        ASSERT_EQ(otherWriter(file, "PRAGMA journal_mode=WAL;"), 0);
    }
}
// The lane of the first run in the race log at file; empty when it does not load.
QString firstLane(const QString& file)
{
    RaceLogModel loaded = loadedLog();
    return loadLog(file, loaded) ? loaded.cellText(1, LogCol::Lane) : QString();
}
} // namespace

// While a save holds its race log, another program's writer of SQLite waits: the save's own
// reads never let the hold go. One that waits long enough either finds the file moved and is
// told so, or commits to the file at the path; it is never told success for a write on no path.
TEST_F(RaceLogFileTest, ASaveHoldsItsRaceLogUntilTheRunsAreInPlace)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.what);
        raceLogFor(file, road.road);
        int refused = 0;
        QProcess waiting;
        setRaceLogBuiltHook([&] {
            // One that will not wait is refused at once.
            refused = otherWriter(file, "BEGIN IMMEDIATE; ROLLBACK;");
            waiting.start("sqlite3", {"-bail", "-cmd", ".timeout 4000", file,
                                      "UPDATE Log SET Lane='Theirs';"});
            ASSERT_TRUE(waiting.waitForStarted());
            // Long enough for it to reach the lock and wait there.
            QThread::msleep(300);
        });
        SaveResult result;
        const bool saved = writeLogFile(file, sampleLog(), nullptr, holding(file), &result);
        setRaceLogBuiltHook(nullptr);
        EXPECT_TRUE(saved);
        EXPECT_NE(refused, 0);
        ASSERT_TRUE(waiting.waitForFinished(testenv::kPatienceMs));
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(file, loaded));
        if (waiting.exitCode() == 0) {
            EXPECT_EQ(loaded.cellText(1, LogCol::Lane), "Theirs");
        } else {
            expectSameTexts(sampleLog(), loaded);
            EXPECT_EQ(result.written, raceLogContent(file));
        }
    }
}

// Another program's write that is under way when a save begins is waited for, and then seen:
// the save checks the file once it holds it, and writes over nothing that program committed.
TEST_F(RaceLogFileTest, ASaveChecksItsRaceLogOnceItHoldsIt)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.what);
        raceLogFor(file, road.road);
        const SaveOver known = holding(file);
        // It waits for the file as long as the probe below holds it now and then.
        QProcess writing;
        writing.start("sh", {"-c",
                             "(printf \"BEGIN IMMEDIATE;\\nUPDATE Log SET Lane='Theirs';\\n\"; "
                             "sleep 0.6; printf 'COMMIT;\\n') | sqlite3 -bail -cmd '.timeout "
                             "10000' \"$0\"",
                             file});
        ASSERT_TRUE(writing.waitForStarted());
        // Once it holds the file, the save begins.
        while (otherWriter(file, "BEGIN IMMEDIATE; ROLLBACK;") == 0)
            ASSERT_FALSE(writing.waitForFinished(5)) << "it ended before it held the file";
        QString why;
        EXPECT_FALSE(writeLogFile(file, sampleLog(), &why, known));
        EXPECT_TRUE(why.contains("Another program changed " + file)) << why.toStdString();
        ASSERT_TRUE(writing.waitForFinished(testenv::kPatienceMs));
        EXPECT_EQ(writing.exitCode(), 0);
        EXPECT_EQ(firstLane(file), "Theirs");
    }
}

// After a save in place the window knows the bytes of its own commit, read before any other
// writer can commit; a commit that came in between is not taken for its own.
TEST_F(RaceLogFileTest, ASaveInPlaceKnowsOnlyItsOwnCommit)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    for (const auto& road : kRoads) {
        if (road.road == Road::ByCopy)
            continue;
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(road.what) + (another ? ", another commit after" : ""));
            raceLogFor(file, road.road);
            if (another)
                setRaceLogCommittedHook(
                    [&] { EXPECT_EQ(otherWriter(file, "UPDATE Log SET Lane='Theirs';"), 0); });
            // Once it holds the file again, to read what it knows, no other writer commits.
            int refused = -1;
            setRaceLogHeldAgainHook(
                [&] { refused = otherWriter(file, "UPDATE Log SET Lane='Late';"); });
            SaveResult result;
            EXPECT_TRUE(writeLogFile(file, sampleLog(), nullptr, holding(file), &result));
            setRaceLogCommittedHook(nullptr);
            setRaceLogHeldAgainHook(nullptr);
            EXPECT_NE(firstLane(file), "Late");
            if (another) {
                EXPECT_NE(result.written, raceLogContent(file));
            } else {
                EXPECT_NE(refused, 0);
                EXPECT_EQ(result.written, raceLogContent(file));
            }
        }
    }
}

// A file put at the path after the runs are in place is another program's: the save says so,
// and the window knows no version of its own.
TEST_F(RaceLogFileTest, ASaveChecksTheFileAtThePathOnceItsRunsAreInPlace)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    const QString theirs = path("theirs.qrl");
    RaceLogModel other = testenv::sampleSeason(3);
    other.setTextMatrix(1, LogCol::Lane, "Theirs");
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.what);
        ASSERT_TRUE(writeLogFile(theirs, other));
        raceLogFor(file, road.road);
        const auto putTheirs = [&] {
            EXPECT_TRUE(testenv::replaceFile(file, theirs, testenv::Replacement::MovedOver));
        };
        if (road.road == Road::ByCopy)
            setSyncCall([&](int fd, SyncOf) {
                putTheirs();
                return ::fsync(fd) == 0 ? 0 : errno;
            });
        else
            setRaceLogCommittedHook(putTheirs);
        SaveResult result;
        QString why;
        EXPECT_FALSE(writeLogFile(file, sampleLog(), &why, holding(file), &result));
        setSyncCall(nullptr);
        setRaceLogCommittedHook(nullptr);
        EXPECT_TRUE(result.replaced);
        EXPECT_FALSE(result.inPlace);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(why.contains("Another program replaced " + file)) << why.toStdString();
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
        EXPECT_EQ(firstLane(file), "Theirs");
    }
}

// A save says it saved only once the folder that names the new file is synced with it there:
// a power cut after that brings back the new file. A disk that cannot sync a folder keeps what
// it keeps without it; a sync that failed is said. The window knows the bytes it built, not what
// another program commits once they are in place.
TEST_F(RaceLogFileTest, ASaveSyncsTheFolderOnceItsFileIsInPlace)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    const struct {
        const char* what;
        int answer;       // what the folder's sync answers
        bool commitAfter; // another program commits once the file is in place
        bool saved;
    } cases[] = {
        {"synced", 0, false, true},
        {"a disk that cannot sync a folder", EINVAL, false, true},
        {"a read-only folder", EROFS, false, true},
        {"a folder that cannot be synced through its descriptor", EBADF, false, true},
        {"a sync that failed", EIO, false, false},
        {"another program commits once the file is in place", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(fresh ? "a new name" : "a file saved over");
            QFile::remove(file);
            if (!fresh) {
                ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
            }
            std::vector<std::pair<std::optional<struct stat>, std::optional<struct stat>>> synced;
            std::optional<FileContent> placed;
            setSyncCall([&](int fd, SyncOf what) {
                EXPECT_EQ(what, SyncOf::Folder);
                synced.emplace_back(descriptorStatus(fd), fileStatus(file));
                if (c.commitAfter) {
                    placed = raceLogContent(file);
                    EXPECT_EQ(otherWriter(file, "UPDATE Log SET Lane='Theirs';"), 0);
                }
                if (::fsync(fd) != 0)
                    return errno;
                return c.answer;
            });
            SaveResult result;
            QString why;
            const bool saved =
                writeLogFile(file, sampleLog(), &why,
                             fresh ? SaveOver{SaveOver::What::NoFile, {}} : holding(file), &result);
            setSyncCall(nullptr);
            EXPECT_EQ(saved, c.saved) << why.toStdString();
            ASSERT_EQ(synced.size(), 1u);
            EXPECT_TRUE(sameInode(synced[0].first, fileStatus(dir.path())));
            EXPECT_TRUE(sameInode(synced[0].second, fileStatus(file)));
            if (c.saved) {
                EXPECT_EQ(result.written, c.commitAfter ? placed : raceLogContent(file));
                EXPECT_NE(result.written, std::optional<FileContent>());
                if (c.commitAfter) {
                    EXPECT_NE(result.written, raceLogContent(file));
                }
            } else {
                EXPECT_EQ(why.toStdString(),
                          ((fresh ? "Unable to create log database!\r\n"
                                  : "Unable to save race log table data!\r\n")
                           + file + " could not be written (Input/output error).")
                              .toStdString());
            }
        }
    }
}

// A folder the racer may write in and enter but not list cannot be opened to be synced: the
// save syncs the disk of its file instead and says it saved, a file saved over and a new name.
TEST_F(RaceLogUserTest, ASaveInAFolderItCannotListSaysItSaved)
{
    MsgBoxRecorder boxes;
    const QString folder = path("unlisted");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/X.qrl";
    const QString fresh = folder + "/New.qrl";
    ownedRaceLog(file, 65534, 65534, 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0733), 0);
    const SaveOver over = holding(file);
    std::vector<SyncOf> synced;
    setSyncCall([&](int fd, SyncOf what) {
        synced.push_back(what);
        return (what == SyncOf::Folder ? ::fsync(fd) : ::syncfs(fd)) == 0 ? 0 : errno;
    });
    QString why, whyNew;
    SaveResult result, resultNew;
    bool saved = false, savedNew = false;
    {
        const AsUser nobody(65534, 65534);
        saved = writeLogFile(file, sampleLog(), &why, over, &result);
        savedNew =
            writeLogFile(fresh, sampleLog(), &whyNew, {SaveOver::What::NoFile, {}}, &resultNew);
    }
    setSyncCall(nullptr);
    EXPECT_TRUE(saved) << why.toStdString();
    EXPECT_TRUE(savedNew) << whyNew.toStdString();
    EXPECT_EQ(synced, (std::vector<SyncOf>{SyncOf::Disk, SyncOf::Disk}));
    EXPECT_EQ(result.written, raceLogContent(file));
    EXPECT_EQ(resultNew.written, raceLogContent(fresh));
    EXPECT_EQ(firstLane(file), sampleLog().cellText(1, LogCol::Lane));
    EXPECT_EQ(firstLane(fresh), sampleLog().cellText(1, LogCol::Lane));
}

// A new name is saved only where no file is: a file another program puts there at the last
// moment stays as it is, also on a disk that can neither rename without replacing nor make hard
// links.
TEST_F(RaceLogFileTest, ANewNameIsSavedOnlyWhereNoFileIs)
{
    MsgBoxRecorder boxes;
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "a disk with links" : "a disk without links");
        setPlaceWithoutLinks(!links);
        const QString fresh = path(links ? "new.qrl" : "new-without.qrl");
        EXPECT_TRUE(writeLogFile(fresh, sampleLog(), nullptr, {SaveOver::What::NoFile, {}}));
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(fresh, loaded));
        expectSameTexts(sampleLog(), loaded);

        const QString taken = path("taken.qrl");
        QFile::remove(taken);
        setBeforePlaceHook([&](const QString&) {
            QFile theirs(taken);
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("theirs");
        });
        QString why;
        EXPECT_FALSE(writeLogFile(taken, sampleLog(), &why, {SaveOver::What::NoFile, {}}));
        setBeforePlaceHook(nullptr);
        setPlaceWithoutLinks(false);
        EXPECT_EQ(bytesOf(taken), "theirs");
        EXPECT_TRUE(why.contains("Another program put a file at " + taken)) << why.toStdString();
        EXPECT_TRUE(
            QDir(dir.path()).entryList({".racelog-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// An open during another program's commits shows one commit whole, refuses nothing SQLite
// reads, and knows exactly the commit it shows, whatever the temporary folder is: the other
// program keeps a copy of the file as each of its commits left it.
TEST_F(RaceLogFileTest, AnOpenDuringAnotherProgramsCommitsShowsOneCommitWhole)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(2000)));
    ASSERT_EQ(otherWriter(file, "UPDATE Log SET Lane='0';"), 0);
    const QString copies = path("copies");
    const QByteArray tmpWas = qgetenv("TMPDIR");
    const QString noFolder = path("not a folder");
    QFile(noFolder).open(QIODevice::WriteOnly);
    for (const bool tmpUsable : {true, false}) {
        SCOPED_TRACE(tmpUsable ? "a temporary folder" : "no temporary folder");
        ASSERT_TRUE(QDir(copies).removeRecursively() && QDir().mkpath(copies));
        ASSERT_TRUE(QFile::copy(file, copies + "/" + firstLane(file)));
        // Each commit gives every run one lane, the commit's number, and is copied by that name.
        const QString script = path("commits.sql");
        {
            QFile commits(script);
            ASSERT_TRUE(commits.open(QIODevice::WriteOnly));
            for (int n = firstLane(file).toInt() + 1, last = n + 4000; n < last; ++n)
                commits.write(QString("UPDATE Log SET Lane='%1';\n"
                                      ".shell cp '%2' '%3/%1.part' && mv '%3/%1.part' '%3/%1'\n")
                                  .arg(n)
                                  .arg(file, copies)
                                  .toUtf8());
        }
        if (!tmpUsable)
            qputenv("TMPDIR", QFile::encodeName(noFolder));
        QProcess writer;
        writer.start("sqlite3", {"-bail", "-cmd", ".timeout 20000", file, ".read " + script});
        ASSERT_TRUE(writer.waitForStarted());
        std::vector<std::pair<QString, FileContent>> known;
        for (int opens = 1; opens <= 30; ++opens) {
            RaceLogModel loaded = loadedLog();
            std::optional<FileContent> read;
            QString why;
            ASSERT_TRUE(loadLog(file, loaded, &why, &read)) << why.toStdString();
            const QString lane = loaded.cellText(1, LogCol::Lane);
            int mixed = 0;
            for (int r = 2; r < loaded.Rows(); ++r)
                mixed += loaded.cellText(r, LogCol::Lane) != lane;
            ASSERT_EQ(mixed, 0) << "open " << opens << " showed runs of two commits";
            EXPECT_TRUE(read) << "open " << opens;
            if (read)
                known.emplace_back(lane, *read);
        }
        ASSERT_FALSE(known.empty());
        // The copy of the last commit shown is made a moment after that commit.
        testenv::waitFor([&] { return QFile::exists(copies + "/" + known.back().first); });
        writer.kill();
        writer.waitForFinished();
        if (tmpWas.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpWas);
        for (const auto& [lane, content] : known) {
            const std::optional<FileContent> commit = fileContent(copies + "/" + lane);
            ASSERT_TRUE(commit) << "commit " << lane.toStdString() << " was not copied";
            EXPECT_EQ(content, *commit)
                << "an open showed commit " << lane.toStdString() << " and knew other bytes";
        }
    }
}

// A save by a user who is not the file's owner keeps the file's owner, group and mode: a race log
// shared through a group, and one in a folder anyone may write in but only owners rename in.
TEST_F(RaceLogUserTest, ASaveByAnotherUserKeepsTheFilesOwnerGroupAndMode)
{
    MsgBoxRecorder boxes;
    const struct {
        const char* what;
        const char* folder;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t fileMode;
        uid_t owner;
        gid_t group;
        gid_t saverGroup;
    } cases[] = {
        {"a race log shared through a group", "shared", 0775, 1234, 4321, 0664, 1234, 4321, 4321},
        {"a folder anyone writes in, only owners rename in", "sticky", 01777, 0, 0, 0666, 1234,
         1234, 65534},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(c.folder);
        const QByteArray folderName = QFile::encodeName(folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(folderName.constData(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folderName.constData(), c.folderMode), 0);
        const QString file = folder + "/X.qrl";
        const QByteArray fileName = QFile::encodeName(file);
        ownedRaceLog(file, c.owner, c.group, c.fileMode);
        const SaveOver over = holding(file);
        QString why;
        SaveResult result;
        bool saved = false;
        {
            const AsUser saver(65534, c.saverGroup);
            saved = writeLogFile(file, sampleLog(), &why, over, &result);
        }
        EXPECT_TRUE(saved) << why.toStdString();
        struct stat after {};
        ASSERT_EQ(::stat(fileName.constData(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(result.written, raceLogContent(file));
        RaceLogModel loaded = loadedLog();
        ASSERT_TRUE(loadLog(file, loaded));
        expectSameTexts(sampleLog(), loaded);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"X.qrl"});
    }
}

namespace {
// An access list as the system keeps it in the attribute system.posix_acl_access (or _default):
// the owner's, one user's, the group's, the mask's and the others' rights (rwx as 4, 2, 1).
QByteArray accessList(int ownerRights, uid_t user, int userRights, int groupRights, int mask,
                      int otherRights)
{
    // Little-endian on every machine.
    QByteArray list;
    const auto add = [&](auto value) {
        const auto stored = qToLittleEndian(value);
        list.append(reinterpret_cast<const char*>(&stored), sizeof stored);
    };
    const auto put = [&](quint16 tag, quint16 rights, quint32 id) {
        add(tag);
        add(rights);
        add(id);
    };
    add(quint32(2)); // the version
    put(0x01, quint16(ownerRights), quint32(-1));
    put(0x02, quint16(userRights), quint32(user));
    put(0x04, quint16(groupRights), quint32(-1));
    put(0x10, quint16(mask), quint32(-1));
    put(0x20, quint16(otherRights), quint32(-1));
    return list;
}

// Saves the sample race log over file as it is now, on a disk that answers a change of the new
// file's owner, mode or attributes with changes and the rename over file with places (0: as it
// does); expects it saved, and the window to know the file.
void expectSavedOnDisk(const QString& file, int changes, int places)
{
    setDiskRefusals(changes, places);
    SaveResult result;
    QString why;
    const bool saved = writeLogFile(file, sampleLog(), &why, holding(file), &result);
    setDiskRefusals(0, 0);
    EXPECT_TRUE(saved) << why.toStdString();
    EXPECT_EQ(result.written, raceLogContent(file));
    EXPECT_EQ(firstLane(file), sampleLog().cellText(1, LogCol::Lane));
}

const char* const kAccessList = "system.posix_acl_access";
const char* const kDefaultList = "system.posix_acl_default";

// Sets the attribute name of path; the system's error, 0 when set.
int setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0)
                   == 0
               ? 0
               : errno;
}

// The attribute name of path; nothing when it has none.
std::optional<QByteArray> attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t size =
        ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (size < 0)
        return std::nullopt;
    value.truncate(size);
    return value;
}
} // namespace

// A save keeps what the file has beside its bytes: an access list (and with it the group's
// bits), a user attribute; a new file gets none the old one lacks, not even its folder's default
// access list. Where the new file cannot take one, the file is written in place and keeps it.
TEST_F(RaceLogFileTest, ASaveKeepsTheFilesAccessListAndAttributes)
{
    MsgBoxRecorder boxes;
    const QString folder = path("listed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/X.qrl";
    ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
    const QByteArray shared = accessList(6, 1234, 6, 4, 6, 4);
    if (const int error = setAttribute(file, kAccessList, shared))
        GTEST_SKIP() << "the temporary folder's disk keeps no access lists: " << error;
    if (const int error = setAttribute(file, "user.note", "qualifying"))
        GTEST_SKIP() << "the temporary folder's disk keeps no user attributes: " << error;
    const struct {
        const char* what;
        std::function<void()> make;
        int refused; // what the disk answers a change of the new file
        bool built;  // built anew beside, not written in place
    } cases[] = {
        {"an access list and a user attribute", [] {}, 0, true},
        {"a folder whose default access list the file lacks",
         [&] {
             ASSERT_EQ(::removexattr(QFile::encodeName(file).constData(), kAccessList), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
             ASSERT_EQ(setAttribute(folder, kDefaultList, accessList(7, 1234, 7, 5, 7, 5)), 0);
         },
         0, true},
        {"a disk that takes no attribute",
         [&] { ASSERT_EQ(::removexattr(QFile::encodeName(folder).constData(), kDefaultList), 0); },
         EOPNOTSUPP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::optional<struct stat> before = fileStatus(file);
        const std::optional<QByteArray> list = attribute(file, kAccessList);
        ASSERT_EQ(attribute(file, "user.note"), QByteArray("qualifying"));
        expectSavedOnDisk(file, c.refused, 0);
        const std::optional<struct stat> after = fileStatus(file);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(!sameInode(before, after), c.built);
        EXPECT_EQ(after->st_mode, before->st_mode);
        EXPECT_EQ(attribute(file, kAccessList), list);
        EXPECT_EQ(attribute(file, "user.note"), QByteArray("qualifying"));
    }
}

// A race log shared with one other racer through an access list: saved by its owner, the racer
// listed may still write it, and saves it in turn; the list and the group's bits stay.
TEST_F(RaceLogUserTest, ARaceLogSharedThroughAnAccessListStaysShared)
{
    MsgBoxRecorder boxes;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString file = path("X.qrl");
    const QByteArray fileName = QFile::encodeName(file);
    ownedRaceLog(file, 4321, 4321, 0640);
    // bob (1234) may read and write; the group only reads, whatever the mask.
    const QByteArray list = accessList(6, 1234, 6, 4, 6, 0);
    if (const int error = setAttribute(file, kAccessList, list))
        GTEST_SKIP() << "the temporary folder's disk keeps no access lists: " << error;
    const std::optional<struct stat> shared = fileStatus(file);
    ASSERT_TRUE(shared);
    for (const uid_t saver : {4321u, 1234u}) {
        SCOPED_TRACE(saver == 4321 ? "saved by its owner" : "saved by the racer listed");
        const SaveOver over = holding(file);
        QString why;
        bool saved = false;
        int mayWrite = -1, bobMayWrite = -1;
        {
            const AsUser racer(saver, saver);
            saved = writeLogFile(file, sampleLog(), &why, over);
            mayWrite = ::open(fileName.constData(), O_RDWR | O_CLOEXEC);
        }
        {
            const AsUser bob(1234, 1234);
            bobMayWrite = ::open(fileName.constData(), O_RDWR | O_CLOEXEC);
        }
        EXPECT_TRUE(saved) << why.toStdString();
        EXPECT_GE(mayWrite, 0);
        EXPECT_GE(bobMayWrite, 0);
        ::close(mayWrite);
        ::close(bobMayWrite);
        const std::optional<struct stat> after = fileStatus(file);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->st_uid, 4321u);
        EXPECT_EQ(after->st_gid, 4321u);
        EXPECT_EQ(after->st_mode, shared->st_mode);
        EXPECT_EQ(attribute(file, kAccessList), list);
    }
}

// A race log is saved on a disk that takes no change of a file's mode or owner, and where the
// rename over it is refused for the file itself or by its folder: it is written in place, as
// SQLite writes it. A new name on such a disk is saved, and saved again.
TEST_F(RaceLogFileTest, ASaveWritesInPlaceWhereTheNewFileCannotStandIn)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    const mode_t umaskWas = ::umask(022);
    const struct {
        const char* what;
        int changes; // what the disk answers a change of mode or owner
        int places;  // what it answers the rename over the file
    } cases[] = {
        {"a driver without mode changes", ENOSYS, 0},
        {"a driver that refuses mode changes", EPERM, 0},
        {"a driver that does not support mode changes", EOPNOTSUPP, 0},
        {"the target of a bind mount", 0, EBUSY},
        {"a name on another disk", 0, EXDEV},
        {"a folder that refuses the rename", 0, EACCES},
        {"a sticky folder of another owner", 0, EPERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
        // A mode the umask takes from a new file: only a change gives it.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
        const std::optional<struct stat> before = fileStatus(file);
        expectSavedOnDisk(file, c.changes, c.places);
        const std::optional<struct stat> after = fileStatus(file);
        EXPECT_TRUE(sameInode(before, after));
        ASSERT_TRUE(after);
        EXPECT_EQ(after->st_mode & 07777, 0664u);
        EXPECT_TRUE(
            QDir(dir.path()).entryList({".racelog-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
    const QString fresh = path("New.qrl");
    setDiskRefusals(ENOSYS, 0);
    QString why;
    EXPECT_TRUE(writeLogFile(fresh, sampleLog(), &why, {SaveOver::What::NoFile, {}}))
        << why.toStdString();
    for (int again = 0; again < 2; ++again)
        EXPECT_TRUE(writeLogFile(fresh, testenv::sampleSeason(4 + again), &why, holding(fresh)))
            << why.toStdString();
    setDiskRefusals(0, 0);
    ::umask(umaskWas);
    EXPECT_EQ(firstLane(fresh), testenv::sampleSeason(5).cellText(1, LogCol::Lane));
}

// A race log that is the target of a bind mount (a file shared into a sandbox) cannot be renamed
// over: it is written in place, and the file it shows holds the runs.
TEST_F(RaceLogFileTest, ARaceLogThatIsTheTargetOfABindMountIsWrittenInPlace)
{
    MsgBoxRecorder boxes;
    const QString shared = path("shared.qrl");
    const QString file = path("X.qrl");
    ASSERT_TRUE(writeLogFile(shared, testenv::sampleSeason(3)));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    if (::mount(QFile::encodeName(shared).constData(), QFile::encodeName(file).constData(), nullptr,
                MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "bind mounts need root: " << std::strerror(errno);
    expectSavedOnDisk(file, 0, 0);
    ::umount2(QFile::encodeName(file).constData(), MNT_DETACH);
    EXPECT_EQ(firstLane(shared), sampleLog().cellText(1, LogCol::Lane));
}

// A sync client's version renamed over the race log just before the save puts its file there
// is never written over, where the disk can exchange two names: it stays at the path, the save
// says the file was replaced, and nothing the save built is left. A file removed then, and any
// save on a disk that cannot exchange names, is saved.
TEST_F(RaceLogFileTest, AVersionThatLandsJustBeforeTheRenameIsKept)
{
    MsgBoxRecorder boxes;
    const QString file = path("X.qrl");
    const QString theirs = path("theirs.qrl");
    if (::renameat2(AT_FDCWD, QFile::encodeName(dir.path()).constData(), AT_FDCWD,
                    QFile::encodeName(dir.path()).constData(), RENAME_EXCHANGE)
            != 0
        && errno == EINVAL)
        GTEST_SKIP() << "the temporary folder's disk cannot exchange two names";
    RaceLogModel other = testenv::sampleSeason(3);
    other.setTextMatrix(1, LogCol::Lane, "Theirs");
    ASSERT_TRUE(writeLogFile(theirs, other));
    const struct {
        const char* what;
        bool exchanges;               // the disk can exchange two names
        std::function<void()> before; // just before the save puts its file there
        QString lane;                 // the first run's lane at the path after the save
    } cases[] = {
        {"another version moved over it", true,
         [&] { EXPECT_TRUE(testenv::replaceFile(file, theirs, testenv::Replacement::MovedOver)); },
         "Theirs"},
        {"the file removed", true, [&] { EXPECT_TRUE(QFile::remove(file)); },
         sampleLog().cellText(1, LogCol::Lane)},
        {"a disk that cannot exchange names", false, [] {}, sampleLog().cellText(1, LogCol::Lane)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeLogFile(file, testenv::sampleSeason(3)));
        const std::optional<struct stat> before = fileStatus(file);
        setPlaceWithoutLinks(!c.exchanges);
        setBeforePlaceHook([&](const QString&) { c.before(); });
        SaveResult result;
        QString why;
        const bool saved = writeLogFile(file, sampleLog(), &why, holding(file), &result);
        setBeforePlaceHook(nullptr);
        setPlaceWithoutLinks(false);
        EXPECT_EQ(firstLane(file), c.lane);
        EXPECT_TRUE(
            QDir(dir.path()).entryList({".racelog-*"}, QDir::Files | QDir::Hidden).isEmpty());
        if (c.lane == "Theirs") {
            EXPECT_FALSE(saved);
            EXPECT_EQ(why.toStdString(),
                      ("Unable to save race log table data!\r\nAnother program replaced " + file
                       + " while the race log was being saved; what that program put there was "
                         "left as it is.")
                          .toStdString());
            EXPECT_TRUE(result.replaced);
            EXPECT_FALSE(result.inPlace);
            EXPECT_FALSE(result.written);
        } else {
            EXPECT_TRUE(saved) << why.toStdString();
            EXPECT_FALSE(sameInode(before, fileStatus(file)));
            EXPECT_EQ(result.written, raceLogContent(file));
        }
    }
}

// On a disk without links, a new name is claimed by an empty file of the save's own: a file
// another program puts there in place of that claim is left as it is.
TEST_F(RaceLogFileTest, ANewNameIsSavedOnlyOverItsOwnClaim)
{
    MsgBoxRecorder boxes;
    const QString fresh = path("new.qrl");
    const QString theirs = path("theirs.qrl");
    setPlaceWithoutLinks(true);
    setNameClaimedHook([&](const QString& target) {
        QFile put(theirs);
        ASSERT_TRUE(put.open(QIODevice::WriteOnly));
        put.write("theirs");
        put.close();
        EXPECT_TRUE(testenv::replaceFile(target, theirs, testenv::Replacement::MovedOver));
    });
    QString why;
    EXPECT_FALSE(writeLogFile(fresh, sampleLog(), &why, {SaveOver::What::NoFile, {}}));
    setNameClaimedHook(nullptr);
    setPlaceWithoutLinks(false);
    EXPECT_EQ(bytesOf(fresh), "theirs");
    EXPECT_TRUE(why.contains("Another program put a file at " + fresh)) << why.toStdString();
}
