#include "support/SampleRaceLog.h"
#include "support/TestEnv.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "support/MsgBoxRecorder.h"
#include "racelog/Database.h"
#include "shell/TextRules.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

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
}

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
    EXPECT_EQ(tableInfo("Properties"),
              (QStringList{"GeneralID INTEGER key", "Date DATETIME", "Version VARCHAR(10)",
                           "Notes LONGTEXT", "RaceTrack VARCHAR(50)", "PageIdent VARCHAR(15)",
                           "RefRun INTEGER", "PF REAL", "TSR REAL", "TargetET REAL", "ABP REAL",
                           "TEMP REAL", "RH REAL", "AA REAL", "AH REAL", "GR REAL", "VP REAL",
                           "DP REAL", "ADR REAL", "DA REAL", "PA REAL", "WD REAL", "WS REAL",
                           "WG REAL", "AL REAL"}));
    EXPECT_EQ(tableInfo("Log"),
              (QStringList{"GeneralID INTEGER key", "Time DATETIME", "Date DATETIME", "Lane VARCHAR(8)",
                           "DialIn REAL", "RT REAL", "TrackTemp REAL", "ft60 REAL", "ft330 REAL",
                           "mph660 REAL", "ft660 REAL", "mph1000 REAL", "ft1000 REAL", "mph1320 REAL",
                           "ft1320 REAL", "Timer1 REAL", "Timer2 REAL", "DelayBox REAL",
                           "ShiftTime REAL", "Notes LONGTEXT", "ABP REAL", "TEMP REAL", "RH REAL",
                           "AA REAL", "AH REAL", "GR REAL", "VP REAL", "DP REAL", "ADR REAL", "DA REAL",
                           "PA REAL", "WD REAL", "WS REAL", "WG REAL", "AL REAL", "Status INTEGER"}));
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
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
    EXPECT_EQ(sql.rows("SELECT Timer1 FROM Log WHERE GeneralID = 2")[0][0].toDouble(), double(10.54f));
    // Saving the loaded window again gives the same texts once more.
    ASSERT_TRUE(writeLogFile(path(), loaded));
    RaceLogModel again = loadedLog();
    ASSERT_TRUE(loadLog(path(), again));
    expectSameTexts(saved, again);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RaceLogFileTest, StoredValuesFollowTheConversionRules)
{
    setClockNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 45)));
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
    const auto runs = sql.rows("SELECT GeneralID, Time, Date, Lane, RT, ft60, DialIn, AL, ABP, Notes, "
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

    const auto props = sql.rows("SELECT GeneralID, Date, Version, RaceTrack, PageIdent, RefRun, PF, "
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
        {"a property beyond a single",
         [](RaceLogModel& l) { l.txtTSR = "-4e38"; },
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

TEST_F(RaceLogFileTest, FilesThatCannotTakeARaceLog)
{
    MsgBoxRecorder boxes;
    QFile text(path("notes.qrl"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text\r\n");
    text.close();
    EXPECT_FALSE(writeLogFile(path("notes.qrl"), sampleLog()));
    EXPECT_EQ(bytesOf(path("notes.qrl")), "just some text\r\n");
    EXPECT_FALSE(writeLogFile(path("missing/log.qrl"), sampleLog()));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Unable to save race log table data!");
    EXPECT_EQ(boxes.calls()[1].prompt, "Unable to create log database!");
    EXPECT_EQ(boxes.calls()[1].title, "Database Create");
    EXPECT_EQ(boxes.calls()[1].icon(), vbCritical);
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
        {LogCol::Time, "01:30pm"},  {LogCol::Date, "07/04/26"},  {LogCol::Lane, "Left"},
        {LogCol::ft60, ""},         {LogCol::RT, ".0000"},       {LogCol::DialIn, "10.00"},
        {LogCol::ft1320, "10.5000"}, {LogCol::TrackTemp, "95.0"}, {LogCol::mph1320, "130.25"},
        {LogCol::Timer1, "0"},      {LogCol::ABP, "29.92"},      {LogCol::ADR, "1.1"},
        {LogCol::mph660, ""},       {LogCol::ft330, ".5123"},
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
    sql.exec("CREATE TABLE LOG (GENERALID INTEGER PRIMARY KEY, TIME REAL, DATE REAL, LANE TEXT, "
             "dialin REAL, rt REAL, tracktemp REAL, FT60 REAL, ft330 REAL, mph660 REAL, ft660 REAL, "
             "mph1000 REAL, ft1000 REAL, mph1320 REAL, ft1320 REAL, timer1 REAL, timer2 REAL, "
             "delaybox REAL, shifttime REAL, abp REAL, temp REAL, rh REAL, aa REAL, ah REAL, gr REAL, "
             "vp REAL, dp REAL, adr REAL, da REAL, pa REAL, wd REAL, ws REAL, wg REAL, al REAL, "
             "Extra TEXT)");
    sql.exec("CREATE TABLE properties (date REAL, version TEXT, racetrack TEXT, pageident TEXT, "
             "refrun INTEGER, pf REAL, tsr REAL, targetet REAL, notes TEXT, aa REAL, vp REAL)");
    sql.exec("CREATE TABLE Other (x)");
    const QString values = "0.5, 46207, '%1', NULL, 0.5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                           "NULL, NULL, 1, 2, 3, 4, 29.92, 68, 45, 2000, 5, 60, 0.5, 48, 1.02, 2150, "
                           "1500, 270, 5, 9, 300, 'x'";
    sql.exec("INSERT INTO LOG VALUES (2, " + values.arg("Right") + ")");
    sql.exec("INSERT INTO LOG VALUES (1, " + values.arg("Left") + ")");
    sql.exec("INSERT INTO properties VALUES (46207, '12', 'North', 'ABC', 1, 1, 0.05, 9.9, 'n', 2100, 0.4)");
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
