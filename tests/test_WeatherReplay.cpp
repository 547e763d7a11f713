/*
 * Tests the replay of a logged weather day into the chart windows. LoadLoggedWeather reads a file
 * of weatherLogRecord lines and feeds each record to the open views, either a FakeViews recorder
 * or a real frmMain. It returns a ReplayOutcome with counts of records, unreadable lines and
 * records without a correction factor, and flags for opened, busy and cancelled. replaySkipMessage
 * turns those counts into text, and replayLoggedWeather shows that text in a box. An optional
 * callback gets bytes read and file size and returns false to stop; setReplaySliceMs sets how
 * often the replay lets events run.
 */
#include "app/ViewCommands.h"
#include "app/frmMain.h"
#include "graphs/TrendDesign.h"
#include "graphs/frmTrend.h"
#include "live/WeatherReplay.h"
#include "platform/Clock.h"
#include "platform/DayNumber.h"
#include "shared/WeatherLog.h"
#include "support/FakeWeatherViews.h"
#include "support/LinkTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testenv::FakeViews;

// Only ABP, Temp, VP, WS and WD vary between tests; every other field is fixed, so the expected
// chart events can be written out in full.
WeatherData reading(float ABP, float Temp, float VP, qint32 WS = 5, qint32 WD = 270)
{
    WeatherData r;
    r.ABP = ABP;
    r.Temp = Temp;
    r.RH = 45;
    r.AA = 1234;
    r.AH = 5.8f;
    r.GR = 78;
    r.VP = VP;
    r.DP = 52;
    r.ADR = 0.9876f;
    r.DA = 2345;
    r.PA = 456;
    r.WD = WD;
    r.WS = WS;
    r.WG = 8;
    r.AL = 1023;
    return r;
}

// A log file written line by line by the program's own log writer; raw lines go in as they are.
class LogFile {
public:
    // Removing the file first keeps lines left by an earlier run that stopped midway from being
    // replayed as well.
    explicit LogFile(const QString& name) : path(QDir(testenv::rootDir()).filePath(name))
    {
        QFile::remove(path);
    }
    ~LogFile() { QFile::remove(path); }
    LogFile& add(const WeatherData& r, const QTime& t) { return raw(weatherLogRecord(r, t)); }
    // Each call reopens the file in append mode, so adds and raws land in call order. The text is
    // written as given, so a line without its closing \r\n stays unterminated, as the cut-short
    // case needs.
    LogFile& raw(const QString& line)
    {
        QFile file(path);
        file.open(QIODevice::Append);
        file.write(line.toUtf8());
        return *this;
    }
    QString path;
};

// Each test gets a fresh FakeViews whose events list holds one "window:plot x y" string per value
// a window received.
class Replay : public ::testing::Test {
protected:
    FakeViews views;
};

TEST_F(Replay, EachRecordTakesTheLiveRoadInTheReplayOrderWithItsLoggedTime)
{
    views.openAll();
    LogFile log("order.csv");
    log.add(reading(29.92f, 60, 0), QTime(10, 15, 30));
    const ReplayOutcome out = LoadLoggedWeather(views.state, log.path);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(out.records, 1);
    // The x of every point is the logged time of day as a fraction of 24 hours, narrowed to float:
    // 10:15:30 is 36930 s, and 36930 / 86400 ≈ 0.42743.
    const QString x = numberText(float(QTime(0, 0).secsTo(QTime(10, 15, 30)) / 86400.0));
    // The RH and VP windows each get Temp as a second plot. With ABP 29.92 and VP 0 the CF point
    // is 1. The rose gets speed and direction but no time.
    const QStringList expected = {
        "WS:WS " + x + " 5",      "ABP:ABP " + x + " 29.92", "RH:RH " + x + " 45",
        "RH:TEMP " + x + " 60",   "CF:CF " + x + " 1",       "ADR:ADR " + x + " 0.9876",
        "GR:GR " + x + " 78",     "VP:VP " + x + " 0",       "VP:TEMP " + x + " 60",
        "AADA:AA " + x + " 1234", "AADA:DA " + x + " 2345",  "rose:5 270",
    };
    EXPECT_EQ(views.events, expected); // no caption anywhere
    // sTime keeps the logged time in the 12-hour text form the log uses, not a number.
    EXPECT_EQ(views.state.reading.udtLoggedWeather.sTime, "10:15:30am");
}

TEST_F(Replay, SkipsWhatItCannotChartAndSaysHowMuch)
{
    // Each case writes its lines to a file, replays it, then checks the three counts, how many CF
    // and WS points arrived, and the summary text, which is empty when nothing was skipped.
    struct Case {
        const char* what;
        std::vector<QString> lines; // a line of text, or "ok", "abp0", "vp=abp" for a record
        qint64 records, unreadable, noCF;
        int cfPoints, wsPoints;
        const char* message;
    };
    // A record without a correction factor still counts as a record and still reaches WS; only its
    // CF point is dropped, so the second case gives 4 records, 3 CF points and 4 WS points. A
    // header, a short line, a line with one value too many and a bad time each count as
    // unreadable. Empty lines count as neither.
    const Case cases[] = {
        {"a clean day", {"ok", "ok", "ok"}, 3, 0, 0, 3, 3, ""},
        {"ABP 0 in the third record costs only its CF point",
         {"ok", "ok", "abp0", "ok"},
         4,
         0,
         1,
         3,
         4,
         "1 record has no correction factor (ABP 0 or equal to VP, or Temp below -459.7) and was "
         "left "
         "out of that graph."},
        {"ABP equal to VP",
         {"vp=abp", "ok"},
         2,
         0,
         1,
         1,
         2,
         "1 record has no correction factor (ABP 0 or equal to VP, or Temp below -459.7) and was "
         "left "
         "out of that graph."},
        {"a header of words adds nothing",
         {"\"Time\",ABP,Temp,RH,AA,AH,GR,VP,DP,ADR,DA,PA,WD,WS,WG,AL\r\n"},
         0,
         1,
         0,
         0,
         0,
         "1 line that is no weather record was skipped."},
        {"a broken line in the middle of the day",
         {"ok", "\"10:20:00am\",29.9,oops\r\n", "ok",
          "\"not a time\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n", "ok"},
         3,
         2,
         0,
         3,
         3,
         "2 lines that are no weather records were skipped."},
        {"a last line cut short by a power loss",
         {"ok", "ok", "\"10:20:00am\",29.9"},
         2,
         1,
         0,
         2,
         2,
         "1 line that is no weather record was skipped."},
        {"a line of a million commas, and one value too many",
         {"ok", "\"10:20:00am\"" + QString(1 << 20, ',') + "\r\n",
          "\"10:20:01am\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n", "ok"},
         2,
         2,
         0,
         2,
         2,
         "2 lines that are no weather records were skipped."},
        {"empty lines are no records and no fault",
         {"ok", "\r\n", "\r\n", "ok"},
         2,
         0,
         0,
         2,
         2,
         ""},
    };
    // Only WS and CF are open, so the events hold just the two plots counted below. The views
    // persist across cases, which is why events are cleared per case.
    views.open({"WS", "CF"});
    for (const Case& c : cases) {
        views.events.clear();
        LogFile log("skips.csv");
        // Each line, read or raw, takes the next second after 09:00, so no two records share a
        // time.
        QTime t(9, 0);
        for (const QString& line : c.lines) {
            if (line == "ok")
                log.add(reading(29.5f, 80, 0.5f), t);
            else if (line == "abp0")
                log.add(reading(0, 80, 0.5f), t);
            else if (line == "vp=abp")
                log.add(reading(0.5f, 80, 0.5f), t);
            else
                log.raw(line);
            t = t.addSecs(1);
        }
        const ReplayOutcome out = LoadLoggedWeather(views.state, log.path);
        EXPECT_EQ(out.records, c.records) << c.what;
        EXPECT_EQ(out.unreadable, c.unreadable) << c.what;
        EXPECT_EQ(out.noCF, c.noCF) << c.what;
        EXPECT_EQ(views.events.filter("CF:CF").size(), c.cfPoints) << c.what;
        EXPECT_EQ(views.events.filter("WS:WS").size(), c.wsPoints) << c.what;
        EXPECT_EQ(replaySkipMessage(out), c.message) << c.what;
    }
}

// With only the rose open, the replay reaches it alone, once per record in file order.
TEST_F(Replay, OnlyOpenWindowsAreFedAndTheRoseAlsoAlone)
{
    views.open({"rose"});
    LogFile log("rose.csv");
    log.add(reading(29.92f, 60, 0, 7, 0), QTime(8, 0))
        .add(reading(29.92f, 60, 0, 3, 90), QTime(8, 0, 1));
    LoadLoggedWeather(views.state, log.path);
    EXPECT_EQ(views.events, QStringList({"rose:7 0", "rose:3 90"}));
}

// A missing file gives opened false and touches no window.
TEST_F(Replay, AFileThatCannotBeReadIsSaid)
{
    views.openAll();
    const ReplayOutcome out =
        LoadLoggedWeather(views.state, QDir(testenv::rootDir()).filePath("missing.csv"));
    EXPECT_FALSE(out.opened);
    EXPECT_TRUE(views.events.isEmpty());
    EXPECT_EQ(replaySkipMessage(out), "The weather log file could not be read.");
}

// 86400 records, one per second of the day. The zero-interval timer fires only if the replay lets
// the event loop run. On its first tick it starts a second replay of the same file, which must
// come back busy with no records while the first still finishes them all.
TEST_F(Replay, ALongDayKeepsEventsFlowingAndASecondReplayWaits)
{
    views.open({"WS"});
    LogFile log("long.csv");
    QString day;
    const WeatherData r = reading(29.92f, 60, 0);
    for (int s = 0; s < 86400; s += 1)
        day += weatherLogRecord(r, QTime(0, 0).addSecs(s));
    log.raw(day);
    int ticks = 0;
    ReplayOutcome nested;
    QTimer timer;
    timer.setInterval(0);
    // Only the first tick starts the nested replay; later ticks just count.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 1)
            nested = LoadLoggedWeather(views.state, log.path);
    });
    timer.start();
    const ReplayOutcome out = LoadLoggedWeather(views.state, log.path);
    EXPECT_EQ(out.records, 86400);
    EXPECT_GT(ticks, 0); // the program answered while the day was replayed
    EXPECT_TRUE(nested.busy);
    EXPECT_EQ(nested.records, 0);
}

// A rose that takes a millisecond for each reading, so that a replay of a few hundred takes
// long enough to report its progress.
struct SlowRose : RosePlotView {
    // Counts the readings that reached the rose, to tell how far a stopped replay got.
    int values = 0;
    void setCaption(const QString&) override {}
    void setValue(float&, qint16&) override
    {
        // At 1 ms a reading, 300 readings take at least 300 ms, which is long enough for several
        // progress slices.
        QThread::msleep(1);
        ++values;
    }
    void clearValues() override {}
};

// Writes records one second apart from 06:00 in a single append and returns the file's path.
QString slowDay(LogFile& log, int records)
{
    QString lines;
    for (int s = 0; s < records; ++s)
        lines += weatherLogRecord(reading(29.92f, 60, 0), QTime(6, 0).addSecs(s));
    log.raw(lines);
    return log.path;
}

TEST(ReplayProgress, IsToldWhereEventsFlowAndOnceAtTheEnd)
{
    CirrodynState state;
    SlowRose rose;
    state.views.setRosePlot(&rose);
    LogFile log("progress.csv");
    // The file's size is the total each report must give as its second value.
    const qint64 size = QFileInfo(slowDay(log, 300)).size();
    std::vector<std::pair<qint64, qint64>> told;
    QElapsedTimer took;
    took.start();
    // The callback is told (bytes read, file size); returning true lets the replay go on.
    const ReplayOutcome out = LoadLoggedWeather(state, log.path, [&](qint64 read, qint64 all) {
        told.emplace_back(read, all);
        return true;
    });
    const qint64 tookMs = took.elapsed();
    EXPECT_EQ(out.records, 300);
    EXPECT_FALSE(out.cancelled);
    // 300 ms of work at the least: a few reports, one a slice of 40 ms at the most however
    // long a busy machine made it take, and the one at the end; not one per record.
    ASSERT_GE(told.size(), 3u);
    // At most one report per 40 ms slice plus the final one: if the run took 320 ms, at most 320 /
    // 40 + 1 = 9 reports.
    EXPECT_LE(qint64(told.size()), tookMs / 40 + 1);
    for (size_t i = 1; i < told.size(); ++i) {
        // Bytes read strictly grow between reports.
        EXPECT_GT(told[i].first, told[i - 1].first);
        EXPECT_EQ(told[i].second, size);
    }
    EXPECT_EQ(told.back(), std::make_pair(size, size));
}

TEST(ReplayProgress, StoppedItKeepsWhatItChartedAndSaysNothing)
{
    CirrodynState state;
    SlowRose rose;
    state.views.setRosePlot(&rose);
    LogFile log("stopped.csv");
    slowDay(log, 300);
    log.raw("junk\r\n"); // would be said at the end
    MsgBoxRecorder boxes(vbOK);
    int told = 0;
    // ++told < 2 is true on the first call and false on the second, so the replay must stop after
    // exactly two reports. Because it was stopped, the unreadable junk line is never reported in a
    // box.
    replayLoggedWeather(state, log.path, [&](qint64, qint64) { return ++told < 2; });
    EXPECT_EQ(told, 2);
    EXPECT_GT(rose.values, 0);
    EXPECT_LT(rose.values, 300);
    EXPECT_TRUE(boxes.calls().empty());
    // The next replay is not kept out.
    EXPECT_FALSE(LoadLoggedWeather(state, log.path).busy);
}

// The command's replay past a second shows a progress dialog over the main window, which stops it.
TEST(ReplayProgress, TheCommandShowsItsProgressModalToTheMainWindow)
{
    // A real main window, so the command's own progress dialog can be found among its children.
    CirrodynState state;
    frmMain window(state);
    window.show();
    SlowRose rose;
    state.views.setRosePlot(&rose);
    LogFile log("shown.csv");
    slowDay(log, 3000); // three seconds and more
    MsgBoxRecorder boxes(vbOK);
    QString seen;
    QTimer look;
    look.setInterval(20);
    // Every 20 ms this looks for the dialog named replayProgress. On the first sighting it records
    // the title, label, modality and whether the value has moved. It then cancels the dialog,
    // which must stop the replay.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = window.findChild<QProgressDialog*>("replayProgress");
        if (!dialog || !dialog->isVisible() || !seen.isEmpty())
            return;
        seen = QString("%1 | %2 | %3 | %4")
                   .arg(dialog->windowTitle(), dialog->labelText())
                   .arg(dialog->windowModality() == Qt::WindowModal ? "window modal" : "not modal",
                        dialog->value() > 0 ? "under way" : "not begun");
        dialog->cancel();
    });
    look.start();
    window.LoadLoggedWeather(log.path);
    EXPECT_EQ(seen.toStdString(), "Cirrodyn - Load Logged Weather | Loading the weather of "
                                  "shown.csv... | window modal | under way");
    EXPECT_LT(rose.values, 3000); // stopped
    // The dialog is gone once the command returns.
    EXPECT_EQ(window.findChild<QProgressDialog*>("replayProgress"), nullptr);
    EXPECT_TRUE(boxes.calls().empty());
}

// Every look at the clock a round of events, as on a slow machine or with a slow window.
struct EveryLookASlice {
    // The constructor sets the slice to 0 ms, and the destructor sets -1 when the guard leaves
    // scope, so the change lasts only for the enclosing block.
    EveryLookASlice() { setReplaySliceMs(0); }
    ~EveryLookASlice() { setReplaySliceMs(-1); }
};

TEST(ReplayProgress, AFileOfLinesThatAreNoRecordsLetsEventsFlowAndHearsItsCancel)
{
    CirrodynState state;
    LogFile log("line-ends.csv");
    // 65536 carriage returns and no record. The replay must still report progress and let the
    // timer run, and must count neither records nor unreadable lines.
    log.raw(QString(64 * 1024, '\r')); // nothing but line ends, as a broken logger leaves them
    const qint64 size = QFileInfo(log.path).size();
    EveryLookASlice slices;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    std::vector<qint64> told;
    ReplayOutcome out = LoadLoggedWeather(state, log.path, [&](qint64 read, qint64) {
        told.push_back(read);
        return true;
    });
    EXPECT_EQ(out.records, 0);
    EXPECT_EQ(out.unreadable, 0);
    // At least four reports, the first before the end of the file, show progress came during the
    // run.
    ASSERT_GE(told.size(), 4u); // told as it went, not only at the end
    EXPECT_LT(told.front(), size);
    EXPECT_EQ(told.back(), size);
    EXPECT_GT(ticks, 0); // the program answered meanwhile
    // Cancel is heard before the end of the file.
    told.clear();
    // Returning false on the second report must stop the run early: cancelled is set and the last
    // bytes-read value is below the size.
    out = LoadLoggedWeather(state, log.path, [&](qint64 read, qint64) {
        told.push_back(read);
        return told.size() < 2;
    });
    EXPECT_TRUE(out.cancelled);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_LT(told.back(), size);
}

// A station reading that arrives while a logged day loads: the day keeps its own times, and the
// reading, taken at the clock's time of day (earlier than the day's last point), comes after the
// whole day on the time axis. The daily log takes it at once.
TEST(ReplayWithLiveReadings, TheLoadedDayKeepsItsTimesAndTheLiveReadingComesAfterIt)
{
    using namespace linktest;
    // The station's reading is written through pty while the replay runs.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    storeLink(1);
    // A fixed clock fixes today's daily log path. The log is removed first, so a count of its line
    // ends shows only the live reading.
    setClockNow(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
    const QString dailyLog = weatherLogPath(clockToday());
    QFile::remove(dailyLog);
    CirrodynState state;
    MsgBoxRecorder boxes(vbOK);
    {
        frmMain window(state);
        ASSERT_TRUE(window.load());
        // Every trend window is opened, so each one's plots can be checked below.
        for (const TrendDesign& d : trendDesigns())
            window.toolClick(d.showTool);
        // Yesterday from 08:00 to 20:00, a reading a minute.
        LogFile log("yesterday.csv");
        QString day;
        std::vector<double> times;
        WeatherData r = testenv::sampleReading();
        // 721 readings, 08:00 through 20:00 inclusive, with Temp rising one degree an hour. times
        // holds each expected x, narrowed to float as the replay does.
        for (int m = 0; m <= 12 * 60; ++m) {
            const QTime t = QTime(8, 0).addSecs(60 * m);
            r.Temp = 60 + m / 60.0f;
            day += weatherLogRecord(r, t);
            times.push_back(float(QTime(0, 0).secsTo(t) / 86400.0));
        }
        log.raw(day);
        EveryLookASlice slices;
        int told = 0;
        bool liveDuringLoad = false, loggedAtOnce = false;
        // The live reading is charted the next day at the clock's time when it came.
        double liveEarliest = 0, liveLatest = 0;
        const ReplayOutcome out = LoadLoggedWeather(state, log.path, [&](qint64, qint64) {
            // Past 13:00 of the loaded day the station sends a reading.
            if (++told == 5 * 60 + 2) {
                // The live key is 1 plus the clock's day fraction, placing it on the next day
                // after the replayed 0..1. Reading the clock before and after the write brackets
                // the key the reading gets.
                liveEarliest = 1.0 + float(toDayFraction(clockTime()));
                pty.write(kRecord);
                liveDuringLoad = waitFor([&] { return !state.reading.sWeatherStatus.isEmpty(); });
                liveLatest = 1.0 + float(toDayFraction(clockTime()));
                QFile file(dailyLog);
                // The daily log must hold exactly one line end, the live reading's, written while
                // the replay is still running.
                loggedAtOnce = file.open(QIODevice::ReadOnly) && file.readAll().count("\r\n") == 1;
            }
            return true;
        });
        EXPECT_EQ(out.records, qint64(times.size()));
        ASSERT_TRUE(liveDuringLoad);
        EXPECT_TRUE(loggedAtOnce);
        for (const TrendDesign& d : trendDesigns()) {
            frmTrend* w = frmTrend::instance(d);
            ASSERT_NE(w, nullptr);
            for (const TrendPlotDesign& p : d.plots) {
                const PlotPoints& points = w->points(p.name);
                const QString what = d.window + " " + p.name;
                // Each plot has the 721 replayed points plus the one live point. The replayed keys
                // must equal times exactly, and the last key must lie between liveEarliest and
                // liveLatest.
                ASSERT_EQ(points.size(), qsizetype(times.size() + 1)) << qPrintable(what);
                for (size_t i = 0; i < times.size(); ++i)
                    ASSERT_DOUBLE_EQ(points.key(qsizetype(i)), times[i]) << qPrintable(what) << i;
                EXPECT_GE(points.key(points.size() - 1), liveEarliest) << qPrintable(what);
                EXPECT_LE(points.key(points.size() - 1), liveLatest) << qPrintable(what);
            }
        }
        EXPECT_TRUE(window.close());
    }
    EXPECT_TRUE(boxes.calls().empty());
    QFile::remove(dailyLog);
    // A null QDateTime is passed so later tests do not run with this fixed clock.
    setClockNow(QDateTime());
}

// ClearViews clears each open window once, in a fixed order that differs from the order the replay
// feeds them. With nothing open it does nothing.
TEST_F(Replay, ClearViewsEmptiesOpenWindowsInItsOrder)
{
    views.openAll();
    ClearViews(views.state);
    EXPECT_EQ(views.events,
              QStringList({"WS:clear", "ABP:clear", "RH:clear", "GR:clear", "VP:clear",
                           "AADA:clear", "rose:clear", "ADR:clear", "CF:clear"}));
    FakeViews none;
    ClearViews(none.state); // nothing open: nothing happens
    EXPECT_TRUE(none.events.isEmpty());
}

TEST_F(Replay, TheCommandsReplaySaysWhatItSkipped)
{
    struct Case {
        std::vector<QString> lines; // "ok", "abp0", or a raw line
        QString said;               // empty: no box
    };
    // In the second case, the ABP-0 record still reaches WS but the junk line does not, so one WS
    // point fewer than lines. The two skip reasons are joined by a newline, unreadable lines
    // first.
    const Case cases[] = {
        {{"ok", "ok"}, ""},
        {{"abp0", "junk\r\n"},
         "1 line that is no weather record was skipped.\n1 record has no correction factor "
         "(ABP 0 or equal to VP, or Temp below -459.7) and was left out of that graph."},
    };
    for (const Case& c : cases) {
        FakeViews views;
        views.open({"WS"});
        LogFile log("command.csv");
        for (const QString& line : c.lines) {
            if (line == "ok")
                log.add(reading(29.92f, 60, 0), QTime(11, 0));
            else if (line == "abp0")
                log.add(reading(0, 60, 0), QTime(11, 0));
            else
                log.raw(line);
        }
        MsgBoxRecorder boxes(vbOK);
        replayLoggedWeather(views.state, log.path);
        // Each case with a box has exactly one line that never reaches WS, hence one point fewer
        // than lines.
        EXPECT_EQ(views.events.filter("WS:WS").size(), c.lines.size() - (c.said.isEmpty() ? 0 : 1));
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            // The skip summary comes as a single information box under the command's title.
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Load Logged Weather");
            EXPECT_EQ(boxes.calls()[0].prompt, c.said);
            EXPECT_EQ(boxes.calls()[0].icon(), vbInformation);
        }
    }
    // A file that cannot be read is said too.
    FakeViews views;
    MsgBoxRecorder boxes(vbOK);
    replayLoggedWeather(views.state, QDir(testenv::rootDir()).filePath("missing.csv"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "The weather log file could not be read.");
}

} // namespace
