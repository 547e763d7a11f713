/*
 * Tests how a slip reader's CSV log becomes a global table of records (timeSlips, with
 * timeSlipUpper and timeSlipIndex), how a run finds its slip by time and car, and how a record
 * fills a race log row. The log's path comes from the LogFile value under kSlipreaderKey in the
 * store, so each test points that value at a written file or a fixture. The table is shared
 * program state: the fixture resets it before and after each test and then removes the stored
 * path. MsgBoxRecorder catches message boxes, so a load can be checked for showing none or exactly
 * one.
 */
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogModel.h"
#include "racelog/TimeSlip.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// One record of 21 items: field 1 the moment, field 2 the category, field 4 the car, field 6
// the lane; the other fields carry their own number.
QByteArray slip(const QString& when, const QString& car, const QString& category = "Bracket",
                const QString& lane = "L")
{
    // Each item starts as its own marker, f0 to f20, so a field read from the wrong place shows
    // up.
    QStringList f;
    for (int i = 0; i < 21; ++i)
        f << QString("f%1").arg(i);
    f[1] = when;
    f[2] = category;
    f[4] = car;
    f[6] = lane;
    // Each record ends with CR LF, so concatenated slips make a log.
    return f.join(',').toUtf8() + "\r\n";
}

class TimeSlipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test starts from the empty table, so a load left by an earlier test cannot answer.
        resetTimeSlips();
    }
    void TearDown() override
    {
        // Dropping the path keeps a later test from reading this test's temporary file.
        DeleteRegistryValue(kSlipreaderKey, "LogFile");
        resetTimeSlips();
    }
    // The reader's log, named in the store as the reader program names it.
    void useLog(const QByteArray& content)
    {
        const QString path = dir.filePath("slips.csv");
        QFile f(path);
        // Truncate replaces the earlier log, which the fresh-read test depends on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        SetRegistryValue(kSlipreaderKey, "LogFile", path);
    }
    void useFixture(const QString& name)
    {
        SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath(name));
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(TimeSlipTest, ItemGrammar)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<std::pair<int, QString>> fields; // field of record 0 and its text
    };
    QByteArray base;
    // base is "0,1,...,20": one record whose every item is its own index.
    for (int i = 0; i < 21; ++i)
        base += (i ? "," : "") + QByteArray::number(i);
    // The three slips after base make four records, two pairs, so every case expects upper 3 and
    // index 2.
    const QByteArray tail = "\r\n" + slip("x", "y") + slip("x", "y") + slip("x", "y");
    // Records are counted by items, not lines. A record may span line breaks and blank lines are
    // skipped. A quoted item keeps its commas, and anything between its closing quote and the next
    // comma is dropped. Leading spaces and tabs are skipped and trailing spaces cut. LF alone ends
    // an item, the last line needs no line end, and bytes above 0x7F are read as Latin-1.
    const Case cases[] = {
        {"plain items", base + tail, {{0, "0"}, {20, "20"}}},
        {"quoted item keeps its commas and drops what follows the quote",
         "0,\"7/4/2026, 1:15 PM\" junk,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20" + tail,
         {{1, "7/4/2026, 1:15 PM"}, {2, "2"}}},
        {"blanks before an item skipped, trailing spaces removed",
         "0, \t 1  ,2,3,  \"4\",5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20" + tail,
         {{1, "1"}, {4, "4"}}},
        {"records laid over lines freely",
         "0,1,2\r\n3,4,5,6,7,8,9,10\r\n11,12,13,14,15,16,17,18,19,20" + tail,
         {{3, "3"}, {11, "11"}}},
        {"empty items between commas and before a line end",
         "0,,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19," + tail,
         {{1, ""}, {20, ""}}},
        {"blank lines and a last line without line end",
         "\r\n" + base + "\r\n\r\n" + slip("x", "y") + slip("x", "y") + slip("x", "y").chopped(2),
         {{0, "0"}, {20, "20"}}},
        {"line feeds alone end items too",
         base + "\n" + slip("x", "y") + slip("x", "y") + slip("x", "y"),
         {{20, "20"}}},
        {"single-byte text",
         "0,Caf\xe9,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20" + tail,
         {{1, QString::fromLatin1("Caf\xe9")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // readTimeSlips takes the bytes directly, without the stored path.
        ASSERT_TRUE(readTimeSlips(c.text));
        ASSERT_EQ(timeSlipUpper, 3);
        EXPECT_EQ(timeSlipIndex, 2);
        for (const auto& [field, text] : c.fields)
            EXPECT_EQ(timeSlips[0][field], text) << field;
        // Later records are checked too, so a case that shifts items into the next record shows
        // up.
        EXPECT_EQ(timeSlips[1][1], "x");
        EXPECT_EQ(timeSlips[3][4], "y");
    }
}

TEST_F(TimeSlipTest, RecordsAreReadInPairsAndAnEmptyCategoryEndsALaterPair)
{
    MsgBoxRecorder boxes;
    useFixture("timeslip_end_rule.csv");
    EXPECT_TRUE(loadTimeSlips());
    // The first fixture yields two records: upper 1, index 0.
    EXPECT_EQ(timeSlipUpper, 1);
    EXPECT_EQ(timeSlipIndex, 0);
    EXPECT_EQ(timeSlips.size(), 2u);
    EXPECT_EQ(timeSlips[1][0], "1");

    useFixture("timeslip_first_pair.csv");
    EXPECT_TRUE(loadTimeSlips());
    EXPECT_EQ(timeSlipUpper, 3);
    // Record 1's category is empty, yet all four records are read, so an empty category inside the
    // first pair does not stop the reading.
    EXPECT_EQ(timeSlips[1][2], "");
    // Neither load shows a box.
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(TimeSlipTest, ItemsRunningOutInsideAPairEmptyTheTableWithTheErrorBox)
{
    MsgBoxRecorder boxes;
    useFixture("timeslip_first_pair.csv");
    ASSERT_TRUE(loadTimeSlips());
    useFixture("timeslip_three_records.csv");
    // A log whose items run out inside a pair fails the load and empties the table loaded before
    // it, to upper -1 and index -2; a missing log keeps the table instead.
    EXPECT_FALSE(loadTimeSlips());
    EXPECT_EQ(timeSlipUpper, -1);
    EXPECT_EQ(timeSlipIndex, -2);
    EXPECT_TRUE(timeSlips.empty());
    // Exactly one critical box appears, and its prompt, CR LF breaks included, and its title are
    // compared exactly.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Error:\r\n  Unable to import race log file!\r\n\r\n"
                                       "  Please try closing the file if it is open or select\r\n"
                                       "  a valid formated Slipcard Race Log CSV file");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Slipreader Import");
    EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
}

TEST_F(TimeSlipTest, MissingValueOrFileKeepsTheTableSilently)
{
    MsgBoxRecorder boxes;
    useFixture("timeslip_first_pair.csv");
    ASSERT_TRUE(loadTimeSlips());
    // With no stored path, and then with a path to no file, loading fails but keeps the table
    // (upper is still 3) and shows no box.
    DeleteRegistryValue(kSlipreaderKey, "LogFile");
    EXPECT_FALSE(loadTimeSlips());
    EXPECT_EQ(timeSlipUpper, 3);
    SetRegistryValue(kSlipreaderKey, "LogFile", dir.filePath("gone.csv"));
    EXPECT_FALSE(loadTimeSlips());
    EXPECT_EQ(timeSlipUpper, 3);
    EXPECT_EQ(FindTimeSlip(QDateTime(QDate(2026, 7, 4), QTime(13, 15)), "12"), -1);
    EXPECT_TRUE(boxes.calls().empty());
    resetTimeSlips();
    // The reset values are upper -1 and index -2.
    EXPECT_EQ(timeSlipUpper, -1);
    EXPECT_EQ(timeSlipIndex, -2);
}

TEST_F(TimeSlipTest, FindTimeSlipMatchesCarExactlyWithinFifteenWholeMinutes)
{
    const QDate day(2026, 7, 4);
    // The cases are met when both times are cut to whole minutes and the slip must lie under 15 of
    // them from the run, either way. Run 13:25:00 and slip 13:10:59 become 13:25 and 13:10, 15
    // apart, so they do not match although only 14 min 1 s separate them. Run 13:24:59 is 14
    // minutes from the slip and matches.
    useLog(slip("not a date", "7") + slip("7/4/2026 1:10:59 PM", "7")
           + // 15 minutes before 13:25:00
           slip("7/4/2026 1:11:00 PM", "12") + slip("7/4/2026 1:40:00 PM", "12")
           + slip("7/4/2026 1:24:00 PM", "12") + slip("7/4/2026 1:25:00 PM", "9")
           + slip("7/4/2026 1:39:59 PM", "9") + slip("07/04/2026 13:10", "9"));
    struct Case {
        QTime run;
        QString car;
        qint32 found;
    };
    // Among several matches the lowest record wins: for car 12 at 13:25:59, records 2 and 4 (13:11
    // and 13:24) both match and 2 is returned. Car text is compared as it stands, so "12 " and
    // "012" match nothing.
    const Case cases[] = {
        {QTime(13, 25, 59), "12", 2}, // 13:11 is 14 whole minutes before: the earliest wins
        {QTime(13, 25, 0), "7", -1},  // 13:10:59 is 15 before; the record before it is no date
        {QTime(13, 24, 59), "7", 1},   {QTime(13, 54, 59), "12", 3}, // 14 minutes after 13:40
        {QTime(13, 55, 0), "12", -1},                                // 15 minutes after 13:40
        {QTime(13, 25, 0), "12 ", -1},                               // no trimming
        {QTime(13, 25, 0), "012", -1}, {QTime(13, 25, 0), "9", 5},
        {QTime(13, 54, 0), "9", -1}, // 13:39:59 is 15 whole minutes before 13:54
        {QTime(13, 53, 59), "9", 6},
    };
    MsgBoxRecorder boxes;
    for (const Case& c : cases)
        EXPECT_EQ(FindTimeSlip(QDateTime(day, c.run), c.car), c.found)
            << c.run.toString().toStdString() << " car " << c.car.toStdString();
    // The date counts: the same clock time a day later matches nothing.
    EXPECT_EQ(FindTimeSlip(QDateTime(day.addDays(1), QTime(13, 25)), "12"), -1);
    // No lookup showed a box, not even past the record whose time is not a date.
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(TimeSlipTest, FindTimeSlipReadsTheLogAfreshEveryTime)
{
    MsgBoxRecorder boxes;
    const QDateTime run(QDate(2026, 7, 4), QTime(13, 20));
    useLog(slip("7/4/2026 1:15:00 PM", "5") + slip("7/4/2026 1:16:00 PM", "6"));
    // With only cars 5 and 6 in the log, car 7 is not found. After the log is rewritten, the same
    // call finds it at record 2, so the lookup sees the rewritten file.
    EXPECT_EQ(FindTimeSlip(run, "7"), -1);
    useLog(slip("7/4/2026 1:15:00 PM", "5") + slip("7/4/2026 1:16:00 PM", "6")
           + slip("7/4/2026 1:17:00 PM", "7") + slip("7/4/2026 1:18:00 PM", "8"));
    EXPECT_EQ(FindTimeSlip(run, "7"), 2);
}

TEST_F(TimeSlipTest, SlipIntoARun)
{
    RaceLogModel log;
    // load() gives the model its rows; row 0 is the header row, whose Time cell reads "Time".
    log.load();
    log.setTextMatrix(1, LogCol::Lane, "Right");
    log.setTextMatrix(1, LogCol::Date, "07/03/26");
    TimeSlipRecord record;
    for (int i = 0; i < 21; ++i)
        record[size_t(i)] = QString("f%1").arg(i);
    record[1] = "7/4/2026 1:05:30 PM";
    // Among these, only the exact text L gives Left; R, lower-case l and Left all give Right.
    const std::pair<QString, QString> lanes[] = {
        {"L", "Left"}, {"R", "Right"}, {"l", "Right"}, {"Left", "Right"}};
    for (const auto& [field, lane] : lanes) {
        // Every case starts from Right.
        log.setTextMatrix(1, LogCol::Lane, "Right");
        record[6] = field;
        ASSERT_TRUE(applyTimeSlip(log, 1, record));
        EXPECT_EQ(log.cellText(1, LogCol::Lane), lane) << field.toStdString();
    }
    // Field 1's moment fills the time cell in hh:mmam/pm form with seconds dropped. The row's date
    // stays 07/03/26 rather than taking the record's day.
    EXPECT_EQ(log.cellText(1, LogCol::Time), "01:05pm");
    EXPECT_EQ(log.cellText(1, LogCol::Date), "07/03/26");
    // Fields 9 to 17 go, in order, to the RT, distance and speed cells. DelayBox and Timer2 end
    // empty although the record has text in every field.
    const std::pair<int, QString> cells[] = {
        {LogCol::RT, "f9"},       {LogCol::ft60, "f10"},   {LogCol::ft330, "f11"},
        {LogCol::ft660, "f12"},   {LogCol::mph660, "f13"}, {LogCol::ft1000, "f14"},
        {LogCol::mph1000, "f15"}, {LogCol::ft1320, "f16"}, {LogCol::mph1320, "f17"},
        {LogCol::DelayBox, ""},   {LogCol::Timer2, ""},
    };
    for (const auto& [c, text] : cells)
        EXPECT_EQ(log.cellText(1, c), text) << c;
    // Rows 0 and 2 are refused, and the header row keeps its text.
    EXPECT_FALSE(applyTimeSlip(log, 0, record));
    EXPECT_FALSE(applyTimeSlip(log, 2, record));
    EXPECT_EQ(log.cellText(0, LogCol::Time), "Time");
}
