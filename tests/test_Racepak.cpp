/*
 * Tests the export of one race-log row's weather to a fixed-format text file. The file holds a
 * header line, then a single comma-and-space separated data line stamped with the clock time, and
 * each export rewrites it whole. runWithWeather builds a loaded log whose row 1 holds the weather
 * cells, and fileContent reads the file back. The fixture deletes the file and fixes the clock
 * before every test. Unusable rows must leave an earlier file untouched, and cells that would
 * break the line's layout become empty fields.
 */
#include "platform/Clock.h"
#include "racelog/Racepak.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Every exported file starts with these exact bytes, CRLF included; each expected file below is
// this header plus one data line.
const QByteArray kHeader =
    "mm/dd/yyyy hh:mm:ss, Temp, Humidity, Barometric Pressure, Pressure Altitude, Corr Factor, "
    "Density Alt, Air Density, Grains of Water, Vapor Pressure, Dry Barometer, Dew Point, Wet Bulb "
    "Temp\r\n";

// Only pressure, temperature and vapor pressure vary between tests; the other cells are fixed so
// each field of an expected line can be traced to them, e.g. RH 45.5 is the second field after the
// time stamp.
RaceLogModel runWithWeather(const QString& abp, const QString& temp, const QString& vp)
{
    RaceLogModel log;
    log.load();
    log.setTextMatrix(1, LogCol::Time, "09:00am"); // the run's own time is not used
    log.setTextMatrix(1, LogCol::ABP, abp);
    log.setTextMatrix(1, LogCol::Temp, temp);
    log.setTextMatrix(1, LogCol::VP, vp);
    log.setTextMatrix(1, LogCol::RH, "45.5");
    log.setTextMatrix(1, LogCol::PA, "1500");
    log.setTextMatrix(1, LogCol::DA, "2150");
    log.setTextMatrix(1, LogCol::ADR, "1.0234");
    log.setTextMatrix(1, LogCol::GR, "55");
    log.setTextMatrix(1, LogCol::DP, "48");
    return log;
}

// Returns "(none)" when the file is missing, so a comparison with expected bytes fails with a
// readable difference.
QByteArray fileContent()
{
    QFile f(racepakFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return "(none)";
    return f.readAll();
}

class RacepakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without an export, so a check of unchanged content can only pass on
        // bytes this same test wrote.
        QFile::remove(racepakFilePath());
        // The export stamps this clock time, not the row's Time cell, which is why every expected
        // line begins with this moment rather than 09:00am.
        setClockSteps(QDateTime(QDate(2025, 11, 30), QTime(19, 7, 45)));
    }
    void TearDown() override { setClockNow(QDateTime()); }
};
} // namespace

TEST_F(RacepakTest, FileLivesInTheUsersDataFolder)
{
    EXPECT_EQ(racepakFilePath(), testenv::dataDir() + "/Borvenn/Racepak/borvennracepak.dat");
    EXPECT_TRUE(QDir(testenv::dataDir() + "/Borvenn/Racepak").exists());
}

TEST_F(RacepakTest, TwoLinesWithTheCorrectionFactor)
{
    struct Case {
        QString abp, temp, vp;
        QByteArray line;
    };
    // The second and third case hold the same numbers written differently: cells are copied as
    // typed (a leading blank, 85.0, .6), while the correction factor, 1.0979 in both, comes from
    // their values. With 29.92, 60 and 0 the factor is exactly 1.
    const Case cases[] = {
        {"29.92", "60", "0",
         "11/30/2025 19:07:45, 60, 45.5, 29.92, 1500, 1, 2150, 1.0234, 55, 0, 0, 48, 0\r\n"},
        {"28.5", "85", "0.6",
         "11/30/2025 19:07:45, 85, 45.5, 28.5, 1500, 1.0979, 2150, 1.0234, 55, 0.6, 0, 48, 0\r\n"},
        {" 28.5", "85.0", ".6",
         "11/30/2025 19:07:45, 85.0, 45.5,  28.5, 1500, 1.0979, 2150, 1.0234, 55, .6, 0, 48, "
         "0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abp.toStdString());
        // Each export replaces the file, so the comparison sees only this case's line.
        ASSERT_TRUE(exportRacepak(runWithWeather(c.abp, c.temp, c.vp), 1));
        EXPECT_EQ(fileContent(), kHeader + c.line);
    }
}

TEST_F(RacepakTest, RunWithoutUsableWeatherLeavesTheOldFile)
{
    // A good export comes first, so the unusable rows below have a file they must not touch.
    ASSERT_TRUE(exportRacepak(runWithWeather("29.92", "60", "0"), 1));
    const QByteArray before = fileContent();
    // Rows that must be rejected: no pressure, a temperature that is not a number, a zero
    // pressure, a vapor pressure as large as the pressure, and a pressure too large to use.
    const RaceLogModel unusable[] = {
        runWithWeather("", "60", "0"),     runWithWeather("29.92", "warm", "0"),
        runWithWeather("0", "60", "0"),    runWithWeather("0.5", "60", "0.5"),
        runWithWeather("1E39", "60", "0"),
    };
    for (const RaceLogModel& log : unusable)
        EXPECT_FALSE(exportRacepak(log, 1));
    EXPECT_FALSE(exportRacepak(runWithWeather("29.92", "60", "0"), 0)); // caption row
    EXPECT_FALSE(exportRacepak(runWithWeather("29.92", "60", "0"), 2)); // beyond the grid
    // Neither a rejected row nor an out-of-range row number may rewrite or delete the file.
    EXPECT_EQ(fileContent(), before);
}

TEST_F(RacepakTest, EmptyCellsGiveEmptyFieldsAndALaterExportReplacesTheFile)
{
    RaceLogModel log = runWithWeather("29.92", "60", "0");
    log.setTextMatrix(1, LogCol::DP, "");
    ASSERT_TRUE(exportRacepak(log, 1));
    // The dry barometer and wet bulb fields are written as 0 in every line shown, so the empty dew
    // point sits between two zeros.
    EXPECT_TRUE(fileContent().endsWith(", 0, , 0\r\n"));

    // Row 2 gets only the three cells an export needs; every other weather field of its line comes
    // out empty.
    log.addRow("2");
    log.setTextMatrix(2, LogCol::ABP, "28.5");
    log.setTextMatrix(2, LogCol::Temp, "85");
    log.setTextMatrix(2, LogCol::VP, "0.6");
    // A new clock time shows that the second export rewrote the file rather than appending to it.
    setClockSteps(QDateTime(QDate(2026, 7, 4), QTime(14, 5, 9)));
    ASSERT_TRUE(exportRacepak(log, 2));
    EXPECT_EQ(fileContent(),
              kHeader + "07/04/2026 14:05:09, 85, , 28.5, , 1.0979, , , , 0.6, 0, , 0\r\n");
}

// A cell that would add a field or a line to the file, or that the single-byte file cannot
// hold, leaves its field empty; the other fields stand where the reader expects them.
TEST_F(RacepakTest, CellsThatWouldBreakTheLineLeaveTheirFieldEmpty)
{
    const struct {
        const char* name;
        QString dp;
    } cases[] = {{"comma", "4,8"},
                 {"line feed", "48\n"},
                 {"carriage return", "\r48"},
                 {"beyond one byte", "48\u2103"}};
    for (const auto& c : cases) {
        RaceLogModel log = runWithWeather("29.92", "60", "0");
        log.setTextMatrix(1, LogCol::DP, c.dp);
        // racepakContent builds the bytes for a given time without writing the file or reading the
        // clock, so each case is checked on its own.
        const auto content =
            racepakContent(log, 1, QDateTime(QDate(2025, 11, 30), QTime(19, 7, 45)));
        ASSERT_TRUE(content) << c.name;
        EXPECT_EQ(
            *content,
            kHeader
                + "11/30/2025 19:07:45, 60, 45.5, 29.92, 1500, 1, 2150, 1.0234, 55, 0, 0, , 0\r\n")
            << c.name;
    }
}
