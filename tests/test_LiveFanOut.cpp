/*
 * Tests ParseWeatherRecord, which sends one station reading to the race logs in order, then the
 * station indicator, the status text, each open weather window and, last, the day's weather log.
 * Fakes for each window and race log write every call into g_events, so most tests compare that
 * whole list, which checks both what was reached and in what order. The fixture pins the clock,
 * clears the log column switches and today's log, and sets empty views and recording sinks before
 * each test. The later tests open the real weather panel in a QMdiArea and check its boxes, its
 * captions, its layout at any size and its stored screen settings.
 */
#include "graphs/WeatherWindows.h"
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "live/StatusText.h"
#include "live/frmWeather.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "racelog/RaceLogs.h"
#include "shared/TextRules.h"
#include "shared/WeatherLog.h"
#include "support/SampleReading.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

// The record every test feeds unless it builds its own; with every switch on it gives kFullStatus.
const QString kFull = QString::fromLatin1(testenv::kSampleRecord);
// Status text with every switch on: fields in the order the status builder writes them, joined by
// single blanks with none at either end.
const QString kFullStatus = "ABP=29.92 Temp=75.3 RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 "
                            "ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 AL=1023";
// One registry value name per status field, in status order, 15 in all; a test turns a field off
// by writing "0" under kLogColumns with that name.
const char* const kSwitches[] = {"ABP", "Temp", "RH", "AA", "AH", "GR", "VP", "DP",
                                 "ADR", "DA",   "PA", "WD", "WS", "WG", "AL"};
// Ends in a backslash because the value names in kSwitches are read beneath it.
const QString kLogColumns = "SOFTWARE\\Borvenn\\LogColumns\\";

// Shared by every fake and by the two sinks; SetUp clears it, so each test sees only its own
// readings' calls.
QStringList g_events;

// Narrows to float before numberText, so a chart event's y text matches how the same value reads
// in the status and the panel, e.g. 0.4355.
QString yText(double y)
{
    return numberText(float(y));
}

// Race log fake: each set and each prediction call goes into g_events under its name. The two
// fields start as "old AA" and "old VP", so a test can see a reading left them alone.
class FakeRaceLog : public RaceLogWindow {
public:
    explicit FakeRaceLog(QString name) : m_name(std::move(name)) {}
    // Only the members the fan-out reaches are given behaviour; the pager ones return empty text
    // or 0.
    int iIndex() const override { return 0; }
    void setTxtAA(const QString& text) override
    {
        txtAA = text;
        g_events << m_name + ":txtAA " + text;
    }
    void setTxtVP(const QString& text) override
    {
        txtVP = text;
        g_events << m_name + ":txtVP " + text;
    }
    void updatePredictions() override
    {
        g_events << m_name + ":updatePredictions";
        // Thrown after the event is recorded, so the list shows the call was reached before the
        // fan-out ended.
        if (failPrediction)
            throw std::runtime_error("member missing");
    }
    QString sPagerMessage() const override { return {}; }
    int chkPagerPredictions() const override { return 0; }
    QString txtPageIdentifier() const override { return {}; }
    QString txtAA = "old AA", txtVP = "old VP";
    bool failPrediction = false;

private:
    QString m_name;
};

// Trend window fake: records each caption and each chart point as plot name and y text. x is kept
// aside in lastX because it follows the clock, not the reading.
class FakeTrend : public TrendView {
public:
    explicit FakeTrend(QString name) : m_name(std::move(name)) {}
    void setCaption(const QString& caption) override
    {
        this->caption = caption;
        g_events << m_name + ":caption " + caption;
    }
    void chart(const QString& plot, double x, double y) override
    {
        lastX = x;
        // The caption is also kept in a field, so the correction factor test can see whether an
        // update left it as it was.
        g_events << m_name + ":chart " + plot + " " + yText(y);
    }
    void clearGraph() override {}
    QString caption;
    double lastX = -1;

private:
    QString m_name;
};

// Rose fake: takes the speed and the direction by reference and writes a changed direction back,
// so a test can see whether the fan-out handed it the live reading or a copy.
class FakeRose : public RosePlotView {
public:
    void setCaption(const QString& caption) override { g_events << "rose:caption " + caption; }
    void setValue(float& speed, qint16& direction) override
    {
        g_events << QString("rose:setValue %1 %2").arg(speed).arg(direction);
        direction = 90 - direction; // the rose turns the caller's value; the fan-out passes a copy
    }
    void clearValues() override {}
};

// Dial fake: keeps the dial caption, the window caption and the dial value apart, as three kinds
// of event.
class FakeDial : public WindDirectionView {
public:
    void setCaption(const QString& caption) override { g_events << "dial:caption " + caption; }
    void setDialCaption(const QString& text) override { g_events << "dial:dialCaption " + text; }
    void setDialValue(int value) override { g_events << QString("dial:value %1").arg(value); }
};

// Panel fake: one event per box, named by the box, such as "panel:txtWS 5".
class FakePanel : public WeatherPanelView {
public:
    void setCaption(const QString& caption) override { g_events << "panel:caption " + caption; }
    void setBoxText(const QString& box, const QString& text) override
    {
        g_events << "panel:" + box + " " + text;
    }
};

// Lines of today's weather log by the pinned clock's date, or none if no log was written.
// Splitting on CRLF and dropping empty strings means a trailing line end adds no entry, so the
// count equals the readings logged.
QStringList logLines()
{
    QFile file(weatherLogPath(clockToday()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    lines.removeAll(QString());
    return lines;
}

// Fixture around the shared state; the fakes live here, so the pointers openAllWindows puts in
// state.views stay valid for the whole test.
class LiveFanOut : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        // Every test starts at 10:15:30 on this date; the expected log line and the chart x in
        // ConsumersAreReachedInTheFixedOrder depend on it.
        setClockSteps(QDateTime(QDate(2026, 12, 10), QTime(10, 15, 30)));
        // Removed, so logLines counts only the lines this test's readings wrote.
        QFile::remove(weatherLogPath(clockToday()));
        // A missing switch counts as on, so deleting all fifteen gives the full status text.
        for (const char* name : kSwitches)
            DeleteRegistryValue(kLogColumns, name);
        for (bool* flag :
             {&state.views.bWeatherOpen, &state.views.bRosePlotOpen,
              &state.views.bWindDirectionOpen, &state.views.bWindSpeedOpen, &state.views.bABPOpen,
              &state.views.bRHOpen, &state.views.bGROpen, &state.views.bCFOpen,
              &state.views.bADROpen, &state.views.bVPOpen, &state.views.bAADAOpen})
            *flag = false;
        state.views = WeatherViews();
        // No race log slots: a test that wants race logs takes them itself.
        state.raceLogs.resetRaceLogs();
        state.switches.bAutoUpdates = true;
        // Not display-only, so readings write the weather log unless a test says otherwise.
        state.switches.bDisplayMode = false;
        state.switches.bLoggingWeather = false;
        state.reading.udtWeather = WeatherData();
        state.reading.sWeatherStatus.clear();
        g_events.clear();
        // Both sinks write to g_events, so the status text and the station indicator show up in
        // the order of the fan-out.
        state.statusSink = ([](const QString& s) { g_events << "lblStatus " + s; });
        state.stationOnlineSink = ([] { g_events << "lblPluvex on"; });
    }
    // The fakes go with the fixture, so the views and sinks that point at them or at g_events are
    // dropped here.
    void TearDown() override
    {
        state.statusSink = (nullptr);
        state.stationOnlineSink = (nullptr);
        state.views = WeatherViews();
        state.raceLogs.resetRaceLogs();
        setClockNow(QDateTime());
    }

    // Every weather window open, each with its fake.
    void openAllWindows()
    {
        // Each pointer goes to its fake and every open flag is set; tests that want windows closed
        // clear flags afterwards.
        state.views.rosePlot = &rose;
        state.views.windDirection = &dial;
        state.views.windSpeed = &ws;
        state.views.weather = &panel;
        state.views.vp = &vp;
        state.views.aada = &aada;
        state.views.abp = &abp;
        state.views.rh = &rh;
        state.views.gr = &gr;
        state.views.cf = &cf;
        state.views.adr = &adr;
        for (bool* flag :
             {&state.views.bWeatherOpen, &state.views.bRosePlotOpen,
              &state.views.bWindDirectionOpen, &state.views.bWindSpeedOpen, &state.views.bABPOpen,
              &state.views.bRHOpen, &state.views.bGROpen, &state.views.bCFOpen,
              &state.views.bADROpen, &state.views.bVPOpen, &state.views.bAADAOpen})
            *flag = true;
    }

    FakeRose rose;
    FakeDial dial;
    FakePanel panel;
    FakeTrend ws{"ws"}, vp{"vp"}, aada{"aada"}, abp{"abp"}, rh{"rh"}, gr{"gr"}, cf{"cf"},
        adr{"adr"};
};

} // namespace

// Each case runs SetUp again to clear the switches and g_events, then writes only its own
// switches.
TEST_F(LiveFanOut, StatusTextFollowsTheLogColumnSwitches)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> switches;
        QString status;
    };
    const Case cases[] = {
        {"all missing count as on", {}, kFullStatus},
        {"AH and AL off, DP missing",
         {{"AH", "0"}, {"AL", "0"}},
         "ABP=29.92 Temp=75.3 RH=45 AA=1234 GR=78 VP=0.4355 DP=52 ADR=0.9876 DA=2345 PA=456 "
         "WD=270 WS=5 WG=8"},
        {"only exactly 0 is off",
         {{"ABP", "00"}, {"Temp", " 0"}, {"RH", "1"}, {"AA", "false"}},
         kFullStatus},
        {"first switches off, no leading blank",
         {{"ABP", "0"}, {"Temp", "0"}},
         "RH=45 AA=1234 AH=5.8 GR=78 VP=0.4355 DP=52 ADR=0.9876 DA=2345 PA=456 WD=270 WS=5 WG=8 "
         "AL=1023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const auto& [name, value] : c.switches)
            SetRegistryValue(kLogColumns, name, value);
        // Switches are read while the reading is parsed: only a value of exactly "0" turns a field
        // off, so "00", " 0" and "false" leave it on. Turning off the first fields drops their
        // blank too.
        ParseWeatherRecord(state, kFull);
        EXPECT_EQ(state.reading.sWeatherStatus, c.status);
        // The same text reaches the status sink, not only the state.
        EXPECT_TRUE(g_events.contains("lblStatus " + c.status));
    }
}

// All fifteen switches off give an empty status, yet the sink is still called with it, as
// "lblStatus " with nothing after.
TEST_F(LiveFanOut, AllSwitchesOffEmptyTheStatusAndAChangeShowsWithTheNextReading)
{
    for (const char* name : kSwitches)
        SetRegistryValue(kLogColumns, name, "0");
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(state.reading.sWeatherStatus, "");
    EXPECT_TRUE(g_events.contains("lblStatus "));

    // A change in the column chooser shows with the next reading.
    SetRegistryValue(kLogColumns, "WS", "1");
    // No restart needed: the next reading after a switch is written uses it, showing only WS=5.
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(state.reading.sWeatherStatus, "WS=5");
}

TEST_F(LiveFanOut, ConsumersAreReachedInTheFixedOrder)
{
    FakeRaceLog first("log0"), third("log2");
    // Slot 0 is taken, slot 1 holds nothing and slot 2 holds the third fake; the null slot is
    // passed over, so no log1 events appear.
    state.raceLogs.takeRaceLogSlot(&first);
    state.raceLogs.RaceLogs.push_back(nullptr);
    state.raceLogs.RaceLogs.push_back(&third);
    openAllWindows();

    // Expected order: for each race log AA, VP, then predictions; then indicator and status; then
    // rose, dial, wind speed, panel, and the vp, aada, abp, rh, gr, cf and adr trends; then the
    // log.
    ParseWeatherRecord(state, kFull);

    QStringList expected = {
        "log0:txtAA 1234",
        "log0:txtVP 0.4355",
        "log0:updatePredictions",
        "log2:txtAA 1234",
        "log2:txtVP 0.4355",
        "log2:updatePredictions",
        "lblPluvex on",
        "lblStatus " + kFullStatus,
        "rose:caption Wind Direction: 270 deg  Wind Speed: 5 MPH  Gust: 8 MPH",
        "rose:setValue 5 270",
        "dial:dialCaption 270",
        "dial:caption Wind Direction: 270 deg",
        "dial:value 13",
        "ws:chart WS 5",
        "ws:caption Wind Speed: 5 MPH  Gust: 8 MPH",
        "panel:caption " + kFullStatus,
        "panel:txtABP 29.92",
        "panel:txtAA 1234",
        "panel:txtWD 270",
        "panel:txtTEMP 75.3",
        "panel:txtRH 45",
        "panel:txtAH 5.8",
        "panel:txtGR 78",
        "panel:txtDA 2345",
        "panel:txtVP 0.4355",
        "panel:txtPA 456",
        "panel:txtADR 0.9876",
        "panel:txtWS 5",
        "panel:txtWG 8",
        "panel:txtAL 1023",
        "panel:txtDP 52",
        "vp:chart VP 0.4355",
        "vp:chart TEMP 75.3",
        QString("vp:caption Vapor Pressure: 0.4355 Temp: 75.3") + QChar(0xB0) + "F",
        "aada:chart AA 1234",
        "aada:chart DA 2345",
        "aada:caption Adjusted Altitude: 1234 Density Altitude: 2345",
        "abp:chart ABP 29.92",
        "abp:caption Absolute Barometric Pressure: 29.92",
        "rh:chart RH 45",
        "rh:chart TEMP 75.3",
        "rh:caption Relative Humidity: 45",
        "gr:chart GR 78",
        "gr:caption Grains per lb: 78",
    };
    // The CF value is computed from ABP 29.92, Temp 75.3 and VP 0.4355 by the same
    // correctionFactor, not written out; dereferencing it takes for granted that these values give
    // one.
    const QString cfText = numberText(*correctionFactor(29.92f, 75.3f, 0.4355f));
    expected << "cf:chart CF " + cfText << "cf:caption Correction Factor: " + cfText
             << "adr:chart ADR 0.9876"
             << "adr:caption Air Density Ratio: 0.9876";
    // After the list, x is checked against the clock: 10:15:30 is 36930 seconds, and 36930 / 86400
    // is 0.42743.
    EXPECT_EQ(g_events, expected);

    // The rose turned its own copy of the direction, not the live reading.
    EXPECT_EQ(state.reading.udtWeather.WD, 270);
    // x is the time of day of the clock: 10:15:30 is about 0.42743.
    EXPECT_NEAR(ws.lastX, 0.42743, 0.0001);
    // The weather log comes last, with the reading's line.
    ASSERT_EQ(logLines().size(), 1);
    // The time is quoted with am or pm, then the fifteen values follow in status order, unnamed
    // and unquoted.
    EXPECT_EQ(logLines().first(),
              "\"10:15:30am\",29.92,75.3,45,1234,5.8,78,0.4355,52,0.9876,2345,456,270,5,8,1023");
}

// With auto updates off, the race logs' AA and VP fields keep their old text, yet each race log is
// still asked to update its predictions, in slot order.
TEST_F(LiveFanOut, AutoUpdatesOffLeavesTheRaceLogFieldsButStillPredicts)
{
    FakeRaceLog first("log0"), third("log2");
    state.raceLogs.takeRaceLogSlot(&first);
    state.raceLogs.RaceLogs.push_back(nullptr);
    state.raceLogs.RaceLogs.push_back(&third);
    state.switches.bAutoUpdates = false;
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(first.txtAA, "old AA");
    EXPECT_EQ(third.txtVP, "old VP");
    EXPECT_EQ(g_events.mid(0, 2),
              QStringList({"log0:updatePredictions", "log2:updatePredictions"}));
}

// A throwing prediction call ends this reading's fan-out right there. ParseWeatherRecord still
// returns, the status stays empty from SetUp and no log line is written.
TEST_F(LiveFanOut, AFailedPredictionCallEndsTheFanOutOfThatReadingOnly)
{
    FakeRaceLog log("log0");
    state.raceLogs.takeRaceLogSlot(&log);
    log.failPrediction = true;
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(g_events,
              QStringList({"log0:txtAA 1234", "log0:txtVP 0.4355", "log0:updatePredictions"}));
    EXPECT_EQ(state.reading.sWeatherStatus, "");
    EXPECT_TRUE(logLines().isEmpty());

    // The failure holds no state: the next reading with a working race log goes all the way
    // through.
    log.failPrediction = false;
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(state.reading.sWeatherStatus, kFullStatus);
    EXPECT_EQ(logLines().size(), 1);
}

// Every view pointer is set but every flag cleared; the flag alone keeps the fakes from being
// called.
TEST_F(LiveFanOut, ClosedWindowsAreNeverTouched)
{
    openAllWindows();
    for (bool* flag :
         {&state.views.bWeatherOpen, &state.views.bRosePlotOpen, &state.views.bWindDirectionOpen,
          &state.views.bWindSpeedOpen, &state.views.bABPOpen, &state.views.bRHOpen,
          &state.views.bGROpen, &state.views.bCFOpen, &state.views.bADROpen, &state.views.bVPOpen,
          &state.views.bAADAOpen})
        *flag = false;
    ParseWeatherRecord(state, kFull);
    // With no window open and no race log: indicator, status text and log only.
    EXPECT_EQ(g_events, QStringList({"lblPluvex on", "lblStatus " + kFullStatus}));
    EXPECT_EQ(logLines().size(), 1);

    // A flag set while its window is already gone: that updater ends, the rest go on.
    g_events.clear();
    // Flag set with a null pointer: the wind speed updater stops, the ABP updater after it still
    // charts. mid(2) skips the indicator and status events.
    state.views.bWindSpeedOpen = true;
    state.views.bABPOpen = true;
    state.views.windSpeed = nullptr;
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(g_events.mid(2), QStringList({"abp:chart ABP 29.92",
                                            "abp:caption Absolute Barometric Pressure: 29.92"}));
}

// Display-only still updates every window and the status text, but writes no weather log line.
TEST_F(LiveFanOut, DisplayOnlyInstanceKeepsNoWeatherLog)
{
    // The last event is the ADR caption, so ADR is the last window updater to run.
    state.switches.bDisplayMode = true;
    openAllWindows();
    ParseWeatherRecord(state, kFull);
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(state.reading.sWeatherStatus, kFullStatus);
    EXPECT_EQ(g_events.last(), "adr:caption Air Density Ratio: 0.9876");
}

TEST_F(LiveFanOut, WindDirectionDialValue)
{
    // Bands as the cases pin them: 0 to 22 and 352 to 359 give 17, 23 to 43 give 2, 44 to 65 give
    // 3, 66 gives 4, 330 to 351 give 16. A negative -5 also gives 17.
    const std::pair<int, int> cases[] = {{0, 17},   {22, 17},  {23, 2},   {43, 2},
                                         {44, 3},   {65, 3},   {66, 4},   {330, 16},
                                         {351, 16}, {352, 17}, {359, 17}, {-5, 17}};
    for (const auto& [wd, value] : cases)
        EXPECT_EQ(windDirectionDialValue(wd), value) << "WD " << wd;
}

TEST_F(LiveFanOut, CorrectionFactorWindow)
{
    openAllWindows();
    // Records list date, time, then ABP, Temp, RH, AA, AH, GR, VP, DP, ADR, DA, PA, WD, WS, WG and
    // AL, as in the status text.
    struct Case {
        const char* record;
        QString caption; // empty: no point and the caption left as it was
    };
    // VP 0 gives a factor of exactly 1; ABP 29.5, Temp 80 and VP 0.5 give 1.051389. ABP 0, ABP 0.5
    // or Temp -500 give no point at all.
    const Case cases[] = {
        {" 12/10/2026 10:15:30 29.92 60 45 1234 5.8 78 0 52 0.9876 2345 456 270 5 8 1023\r",
         "Correction Factor: 1"},
        {" 12/10/2026 10:15:30 29.5 80 45 1234 5.8 78 0.5 52 0.9876 2345 456 270 5 8 1023\r",
         "Correction Factor: 1.051389"},
        {" 12/10/2026 10:15:30 0 80 45 1234 5.8 78 0.5 52 0.9876 2345 456 270 5 8 1023\r", ""},
        {" 12/10/2026 10:15:30 0.5 80 45 1234 5.8 78 0.5 52 0.9876 2345 456 270 5 8 1023\r", ""},
        {" 12/10/2026 10:15:30 29.5 -500 45 1234 5.8 78 0.5 52 0.9876 2345 456 270 5 8 1023\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Both captions are reset to "before", so a skipped CF update shows as an unchanged
        // caption.
        cf.caption = "before";
        adr.caption = "before";
        g_events.clear();
        ParseWeatherRecord(state, c.record);
        const bool charted = g_events.filter("cf:chart").size() == 1;
        if (c.caption.isEmpty()) {
            EXPECT_FALSE(charted);
            EXPECT_EQ(cf.caption, "before");
        } else {
            EXPECT_TRUE(charted);
            EXPECT_EQ(cf.caption, c.caption);
        }
        // The updater after it still runs.
        EXPECT_EQ(adr.caption, "Air Density Ratio: 0.9876");
    }
}

TEST_F(LiveFanOut, WindRoseTakesADirectionBeyondSixteenBitsAsTheSameCompassDirection)
{
    // Only the WD field differs from kFull: 40000 is 111 × 360 = 39960 plus 40, so the rose gets
    // 40.
    openAllWindows();
    ParseWeatherRecord(state, " 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52 0.9876 "
                              "2345 456 40000 5 8 1023\r");
    // 40000 degrees is 111 turns and 40 degrees.
    EXPECT_TRUE(g_events.contains("rose:setValue 5 40"));
    EXPECT_TRUE(g_events.contains("dial:value 1819"));
}

TEST_F(LiveFanOut, WeatherPanelShowsTheFifteenValuesAndTheStatusCaption)
{
    // A panel left maximised by another test would come back maximised.
    SetRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", "WindowState", "0");
    // A real area, shown, so the panel's sub-window has a frame, a geometry and widths to check.
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    // Opening sets the open flag and gives a panel with every box empty until a reading comes.
    auto* panel = qobject_cast<frmWeather*>(openWeatherPanel(state, &area));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(state.views.bWeatherOpen);
    EXPECT_EQ(panel->windowTitle(), "Weather Information");
    EXPECT_EQ(panel->box("txtABP")->text(), "");
    struct Face {
        const char* name;
        const char* label;
        const char* toolTip;
    };
    const Face faces[] = {
        {"ABP", "ABP:", "Absolute Barometric Pressure"},
        {"AA", "AA:", "Adjusted Altitude"},
        {"WD", "WD:", "Wind Direction"},
        {"TEMP", "TEMP:", "Temperature in Degrees Fahrenheit"},
        {"RH", "RH:", "Relative Humidity"},
        {"AH", "AH:", "Absolute Humidity"},
        {"GR", "GR:", "Grains per lb"},
        {"DA", "DA:", "Density Altitude"},
        {"VP", "VP:", "Vapor Pressure"},
        {"PA", "PA:", "Pressure Altitude"},
        {"ADR", "ADR:", "Air Density Ratio"},
        {"WS", "WS:", "Wind Speed"},
        {"WG", "WG:", "Wind Gust"},
        {"AL", "AL:", "Ambient Light"},
        {"DP", "DP:", "Dew Point"},
    };
    // Exactly fifteen boxes, each with a label named lbl plus the field; box() finds the same
    // widget by object name.
    EXPECT_EQ(panel->findChildren<QLineEdit*>().size(), 15);
    for (const Face& f : faces) {
        SCOPED_TRACE(f.name);
        QLineEdit* box = panel->findChild<QLineEdit*>(QString("txt") + f.name);
        QLabel* label = panel->findChild<QLabel*>(QString("lbl") + f.name);
        ASSERT_TRUE(box && label);
        EXPECT_EQ(box, panel->box(box->objectName()));
        EXPECT_EQ(label->text(), f.label);
        EXPECT_EQ(box->toolTip(), f.toolTip);
        EXPECT_EQ(box->font().family(), "Tahoma");
        EXPECT_EQ(box->font().pointSize(), 24);
        EXPECT_EQ(label->font().pointSize(), 24);
    }
    // A second open hands back the same panel and adds no sub-window.
    EXPECT_EQ(openWeatherPanel(state, &area), panel); // exists once
    EXPECT_EQ(area.subWindowList().size(), 1);

    // Negative values show with their minus sign.
    ParseWeatherRecord(state, " 12/10/2026 10:15:30 29.92 -3.5 45.0 1234 5.8 78 0.4355 -52 0.9876 "
                              "-2345 456 270 5 8 1023\r");
    const std::pair<const char*, const char*> expected[] = {
        {"txtABP", "29.92"}, {"txtAA", "1234"}, {"txtWD", "270"},     {"txtTEMP", "-3.5"},
        {"txtRH", "45"},     {"txtAH", "5.8"},  {"txtGR", "78"},      {"txtDA", "-2345"},
        {"txtVP", "0.4355"}, {"txtPA", "456"},  {"txtADR", "0.9876"}, {"txtWS", "5"},
        {"txtWG", "8"},      {"txtAL", "1023"}, {"txtDP", "-52"},
    };
    for (const auto& [box, text] : expected)
        EXPECT_EQ(panel->box(box)->text(), text) << box;
    // The status text titles both the panel and its frame.
    EXPECT_EQ(panel->windowTitle(), state.reading.sWeatherStatus);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), state.reading.sWeatherStatus);
    // The widest value a station gives shows whole, and any value shows from its start: a box
    // that showed its tail made -0.8888888 read as .8888888.
    const struct {
        const char* record;
        const char* box;
        const char* text;
    } cases[] = {
        {" 12/10/2026 10:15:30 29.92125 -0.8888888 45.12345 -1234 -0.8888888 78 0.4355123 -52 "
         "0.9876543 -12345 -456 270 5 8 1023\r",
         "txtTEMP", "-0.8888888"},
        // Beyond what fits: its start still shows.
        {" 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52 12345678 2345 456 270 5 8 "
         "1023\r",
         "txtADR", "1.234568E+07"},
    };
    // Each box shows its text from position 0. A text of at most ten characters must fit whole:
    // its pixel width plus 8 pixels of frame and margin within the box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ParseWeatherRecord(state, QString::fromLatin1(c.record));
        EXPECT_EQ(panel->box(c.box)->text(), c.text);
        for (QLineEdit* box : panel->findChildren<QLineEdit*>()) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_EQ(box->cursorPosition(), 0);
            if (box->text().size() <= 10) {
                // Frame and margins of the box on both sides: 8 pixels.
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 8, box->width());
            }
        }
    }
    // Setting FANOUT_GRAB to a file path saves a picture of the area there, to look at by eye.
    if (qEnvironmentVariableIsSet("FANOUT_GRAB"))
        area.grab().save(qEnvironmentVariable("FANOUT_GRAB"));

    // Closing the frame clears the flag and the panel pointer and stores the screen settings: a
    // normal window state of "0" and a numeric width.
    area.subWindowList().first()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.views.bWeatherOpen);
    EXPECT_EQ(weatherPanel(state), nullptr);
    EXPECT_EQ(GetRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", "WindowState"), "0");
    EXPECT_TRUE(IsNumeric(GetRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", "Width")));

    // A reading while the panel is closed goes nowhere near it.
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(state.reading.sWeatherStatus, kFullStatus);
}

TEST_F(LiveFanOut, WeatherPanelChangesOnlyWhatAReadingChanged)
{
    SetRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", "WindowState", "0");
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    auto* panel = qobject_cast<frmWeather*>(openWeatherPanel(state, &area));
    ASSERT_NE(panel, nullptr);
    ParseWeatherRecord(state, kFull);

    // Counts title changes without consuming them, since it returns false, so the panel still
    // handles every event.
    struct TitleChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::WindowTitleChange;
            return false;
        }
    } titles;
    panel->installEventFilter(&titles);
    QStringList changedBoxes;
    // Each box reports its name whenever its text changes, to catch writes of unchanged text.
    for (QLineEdit* box : panel->findChildren<QLineEdit*>())
        QObject::connect(box, &QLineEdit::textChanged,
                         [&changedBoxes, box] { changedBoxes << box->objectName(); });

    // The same reading twice: no title change and no box written again.
    ParseWeatherRecord(state, kFull);
    EXPECT_EQ(titles.count, 0);
    EXPECT_EQ(changedBoxes, QStringList());

    // Only the wind speed changes, from 5 to 6, so one title change and only txtWS.
    const QString windier = QString(kFull).replace(" 5 8 1023", " 6 8 1023");
    ParseWeatherRecord(state, windier);
    EXPECT_EQ(titles.count, 1);
    EXPECT_EQ(changedBoxes, QStringList{"txtWS"});
    EXPECT_EQ(panel->windowTitle(), state.reading.sWeatherStatus);
    EXPECT_TRUE(state.reading.sWeatherStatus.contains("WS=6"));

    // An empty status text is a caption like any other, on the panel and on its frame.
    for (const char* name : kSwitches)
        SetRegistryValue(kLogColumns, name, "0");
    // Three readings with every switch off give one change, to the empty title; repeating the same
    // empty text does not change it again, so the count goes from 1 to 2.
    for (int reading = 0; reading < 3; ++reading)
        ParseWeatherRecord(state, windier);
    EXPECT_EQ(titles.count, 2);
    EXPECT_EQ(panel->windowTitle(), "");
    // The frame shows no values the status text left out.
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), "");
    // Turning WS back on shows on the frame at the next reading.
    SetRegistryValue(kLogColumns, "WS", "1");
    ParseWeatherRecord(state, windier);
    EXPECT_EQ(area.subWindowList().first()->windowTitle(), "WS=6");

    // The frame's title font is its own: the panel's labels keep theirs.
    for (QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_EQ(label->font().styleStrategy(), QFont::PreferDefault)
            << label->objectName().toStdString();
}

// Resizing the panel leaves its labels and boxes where they are and as large as they are: a
// smaller panel shows what fits of them, never a label over a value.
TEST_F(LiveFanOut, WeatherPanelKeepsItsLabelsAndBoxesInPlaceAtAnySize)
{
    // Opened at its own size, whatever another test left.
    for (const char* value : {"WindowState", "Width", "Height", "Top", "Left"})
        DeleteRegistryValue("SOFTWARE\\Borvenn\\Weather\\ScreenSettings", value);
    // About the workspace of the main window as it first opens.
    QMdiArea area;
    // Sizes for the resize cases below come from this area: 1016 / 3 is 338 wide, 620 / 11 is 56
    // high.
    area.resize(1016, 620);
    area.show();
    auto* panel = qobject_cast<frmWeather*>(openWeatherPanel(state, &area));
    ASSERT_NE(panel, nullptr);
    ParseWeatherRecord(state, kFull);
    QMdiSubWindow* frame = area.subWindowList().first();
    QCoreApplication::processEvents();
    // Each label and box in the panel's own coordinates.
    auto places = [panel] {
        std::map<QString, QRect> at;
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w))
                at[w->objectName()] = QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
        return at;
    };
    const std::map<QString, QRect> first = places();
    // Fifteen labels and fifteen boxes.
    ASSERT_EQ(first.size(), 30u);
    // Opened, it shows every label and box whole.
    for (const auto& [name, rect] : first)
        EXPECT_TRUE(panel->rect().contains(rect)) << qPrintable(name);
    struct Case {
        const char* what;
        QSize size;
    };
    const Case cases[] = {
        {"as it opened", frame->size()},
        {"tiled three across", {1016 / 3, 620}},
        {"tiled three across in a smaller main window", {240, 400}},
        {"small", {200, 150}},
        {"one of eleven tiled one above the other", {1016, 620 / 11}},
        {"large", {1016, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resizes the frame and lets the events run, then every label and box must keep
        // the rectangle it had at opening.
        frame->resize(c.size);
        QCoreApplication::processEvents();
        const std::map<QString, QRect> now = places();
        // Rectangles turned into "x,y wxh" text, so a failure prints readable positions.
        auto text = [](const QRect& r) {
            return QString("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .toStdString();
        };
        for (const auto& [name, rect] : now)
            EXPECT_EQ(text(rect), text(first.at(name))) << qPrintable(name);
        // No label may meet any box at this size, whichever field each belongs to.
        for (const auto& [label, labelRect] : now)
            for (const auto& [box, boxRect] : now)
                if (label.startsWith("lbl") && box.startsWith("txt")) {
                    EXPECT_FALSE(labelRect.intersects(boxRect))
                        << qPrintable(label) << " meets " << qPrintable(box);
                }
    }
}

TEST_F(LiveFanOut, WeatherPanelComesBackAsItWasLeft)
{
    const QString key = "SOFTWARE\\Borvenn\\Weather\\ScreenSettings";
    SetRegistryValue(key, "WindowState", "0");
    // Each stored number is fifteen times the pixel value it gives: 150, 300, 9000 and 4500 open
    // the frame at 10, 20, 600 by 300.
    SetRegistryValue(key, "Width", "9000");
    SetRegistryValue(key, "Height", "4500");
    SetRegistryValue(key, "Top", "300");
    SetRegistryValue(key, "Left", "150");
    {
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        openWeatherPanel(state, &area);
        QMdiSubWindow* sub = area.subWindowList().first();
        EXPECT_EQ(sub->geometry(), QRect(10, 20, 600, 300));
        // Maximised, then closed: the state is stored as "2", while the width stays 9000, so the
        // maximised size is not written over the stored one.
        sub->showMaximized();
        sub->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(GetRegistryValue(key, "WindowState"), "2");
    EXPECT_EQ(GetRegistryValue(key, "Width"), "9000");
    {
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        // The next open reads the stored state and opens maximised.
        openWeatherPanel(state, &area);
        EXPECT_TRUE(area.subWindowList().first()->isMaximized());
        EXPECT_TRUE(state.views.bWeatherOpen);
    }
    // The main window going away takes the panel with it.
    EXPECT_FALSE(state.views.bWeatherOpen);
    EXPECT_EQ(state.views.weather, nullptr);
}
