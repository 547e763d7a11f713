// The row commands that fill a run from the live reading, the daily weather log and the
// time-slip reader's log.
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RunImports.h"
#include "racelog/TimeSlip.h"
#include "shared/LiveReading.h"
#include "shared/WeatherLog.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 7, 4);

class RunImportsTest : public ::testing::Test {
protected:
    // The clock starts at kDay 09:41:12; that is the minute the no-time case expects to be
    // written.
    void SetUp() override
    {
        setClockSteps(QDateTime(kDay, QTime(9, 41, 12)));
        // Removing the day's weather log first means each test sees only the readings it writes
        // itself.
        QFile::remove(weatherLogPath(kDay));
        log.load();
        // All commands here act on run 1.
        log.Row = 1;
    }
    void TearDown() override
    {
        QFile::remove(weatherLogPath(kDay));
        // A null date-time hands the clock back, and the registry value and time slips are cleared
        // so later tests are not affected.
        setClockNow(QDateTime());
        DeleteRegistryValue(kSlipreaderKey, "LogFile");
        resetTimeSlips();
    }
    // One reading logged on kDay at `at`.
    void logReadingAt(const QTime& at, float abp = 29.92f)
    {
        WeatherData reading = testenv::sampleReading();
        reading.ABP = abp;
        QFile file(weatherLogPath(kDay));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appends one Latin-1 record; ABP can be overridden so that a zero reading can be logged.
        file.write(weatherLogRecord(reading, at).toLatin1());
    }
    Switches switches;
    RaceLogModel log;
    // Every box is answered with OK and recorded, so each test can read the last prompt.
    MsgBoxRecorder boxes{vbOK};
};

TEST_F(RunImportsTest, LoggedWeatherOfTheRunsMinute)
{
    const struct {
        const char* name;
        QString time;
        QString date;
        QTime logged;
        float abp;
        bool imported;
        const char* timeAfter;
    } cases[] = {
        {"same minute, later second", "01:23pm", "07/04/26", QTime(13, 23, 59), 29.92f, true,
         "01:23pm"},
        {"next minute", "01:23pm", "07/04/26", QTime(13, 24, 0), 29.92f, false, "01:23pm"},
        {"ABP 0 counts as none", "01:23pm", "07/04/26", QTime(13, 23, 10), 0.0f, false, "01:23pm"},
        {"no time: the clock's minute, written", "", "07/04/26", QTime(9, 41, 0), 29.92f, true,
         "09:41am"},
        {"no date: today, written", "01:23pm", "", QTime(13, 23, 0), 29.92f, true, "01:23pm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is cleared for each case, so the only logged reading is the one written next.
        QFile::remove(weatherLogPath(kDay));
        logReadingAt(c.logged, c.abp);
        log.setTextMatrix(1, LogCol::Time, c.time);
        log.setTextMatrix(1, LogCol::Date, c.date);
        // ABP starts at 28.1, so the cell shows whether the logged 29.92 was written.
        log.setTextMatrix(1, LogCol::ABP, "28.1");
        EXPECT_EQ(getLoggedWeather(switches, log), c.imported);
        EXPECT_EQ(boxes.calls().back().prompt,
                  c.imported ? "Weather data from log imported!" : "No weather data was imported!");
        EXPECT_EQ(boxes.calls().back().title, "Log Weather Import");
        EXPECT_EQ(log.cellText(1, LogCol::ABP), c.imported ? "29.92" : "28.1");
        // An empty time is filled with the clock's minute, so 09:41:12 becomes "09:41am"; a given
        // time is kept.
        EXPECT_EQ(log.cellText(1, LogCol::Time), c.timeAfter);
        // The date is always written as 07/04/26, whether it was given or taken from today.
        EXPECT_EQ(log.cellText(1, LogCol::Date), "07/04/26");
    }
}

TEST_F(RunImportsTest, CurrentWeatherOnlyOnceAReadingHasArrived)
{
    log.setTextMatrix(1, LogCol::WD, "90");
    // An empty reading marked as not arrived imports nothing, and WD keeps its 90.
    EXPECT_FALSE(getCurrentWeather(log, WeatherData{}, false));
    EXPECT_EQ(boxes.calls().back().prompt, "No weather data was imported!");
    EXPECT_EQ(log.cellText(1, LogCol::WD), "90");
    EXPECT_TRUE(getCurrentWeather(log, testenv::sampleReading(), true));
    EXPECT_EQ(boxes.calls().back().prompt, "Weather data imported!");
    EXPECT_EQ(boxes.calls().back().title, "Pluvex Weather Import");
    EXPECT_EQ(log.cellText(1, LogCol::WD), "270");
    EXPECT_EQ(log.cellText(1, LogCol::GR), "78");
    // The live import fills weather cells but, unlike the logged import, leaves Time empty.
    EXPECT_EQ(log.cellText(1, LogCol::Time), "");
}

TEST_F(RunImportsTest, SlipcardNeedsACarNumberAndASlipNearTheRun)
{
    // The slip reader's log file is found through the registry, pointing here at a test data file.
    SetRegistryValue(kSlipreaderKey, "LogFile", testenv::dataPath("timeslip_first_pair.csv"));
    log.setTextMatrix(1, LogCol::Date, "07/04/26");
    const struct {
        const char* name;
        const char* car;
        const char* time;
        SlipImport result;
        const char* box;
    } cases[] = {
        {"no car number", "", "01:20pm", SlipImport::NoCarNumber,
         "You must have a car number entered for this feature!"},
        {"another car", "13", "01:20pm", SlipImport::NoSlip,
         "No Slipcard information was imported!"},
        {"15 minutes away", "12", "01:30pm", SlipImport::NoSlip,
         "No Slipcard information was imported!"},
        {"14 minutes away", "12", "01:29pm", SlipImport::Imported, "No weather data was imported!"},
    };
    // The cases share one log, so only the last one, which imports, changes the row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.txtCarNumber = c.car;
        log.setTextMatrix(1, LogCol::Time, c.time);
        // A slip matches only this car number; 01:29pm is 14 minutes from the slip at 01:15pm and
        // matches, while 01:30pm at 15 minutes does not.
        EXPECT_EQ(slipcardWeather(switches, log), c.result);
        // After a slip is imported, the last box is the weather message, since no weather log
        // exists for kDay here.
        EXPECT_EQ(boxes.calls().back().prompt, c.box);
    }
    // The import overwrites the row's time with the slip's 01:15pm and fills lane and 660 ft from
    // the slip.
    EXPECT_EQ(log.cellText(1, LogCol::Time), "01:15pm");
    EXPECT_EQ(log.cellText(1, LogCol::Lane), "Left");
    EXPECT_EQ(log.cellText(1, LogCol::ft660), "6.403");
}

} // namespace
