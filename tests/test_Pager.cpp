/*
 * Tests the pager through a fake race log window and a fake port. SetUp fixes a stepping clock, a
 * weather status and two hooks: `portOpen` reads the fixture's `open` flag and `write` appends
 * each page to `sent`, so a test sees a page only as an entry in `sent`. `ticksToPage` drives
 * `pager.tick()` and counts the ticks until `sent` grows. TearDown clears the race logs, the
 * status and the clock so that nothing carries over to the next test.
 */
#include "live/Globals.h"
#include "live/Pager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/RaceLogs.h"
#include "support/MsgBoxRecorder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Stands in for a race log window. Only the pager text and the check box value matter here; the
// check box throws while `fail` is set, to model a window that cannot be asked.
class FakeRaceLog : public RaceLogWindow {
public:
    FakeRaceLog(QString message, int checked) : message(std::move(message)), checked(checked) {}
    int iIndex() const override { return 0; }
    void setTxtAA(const QString&) override {}
    void setTxtVP(const QString&) override {}
    void updatePredictions() override {}
    QString sPagerMessage() const override { return message; }
    int chkPagerPredictions() const override
    {
        if (fail)
            throw std::runtime_error("member missing");
        return checked;
    }
    QString txtPageIdentifier() const override { return {}; }
    QString message;
    int checked;
    bool fail = false;
};

class PagerTest : public ::testing::Test {
protected:
    CirrodynState state;
    void SetUp() override
    {
        // The clock is fixed at 15:07:12, which is why every automatic page below starts with
        // "f03:07pm".
        setClockSteps(QDateTime(QDate(2026, 12, 10), QTime(15, 7, 12)));
        state.raceLogs.resetRaceLogs();
        state.reading.sWeatherStatus = "ABP=29.92 Temp=75.3";
        // The hooks read `open` and fill `sent` at each call, so a test can close the port partway
        // through.
        pager.portOpen = [this] { return open; };
        pager.write = [this](const QString& text) { sent << text; };
    }
    void TearDown() override
    {
        state.raceLogs.resetRaceLogs();
        state.reading.sWeatherStatus.clear();
        setClockNow(QDateTime());
    }
    // Ticks until a page goes out; the number of ticks it took (0 when none within limit).
    int ticksToPage(int limit = 1000)
    {
        // Only pages sent after this point count, so each call measures the gap from the previous
        // page. For example, with frequency 15 the 16th tick sends and 16 is returned.
        const qsizetype before = sent.size();
        for (int i = 1; i <= limit; ++i) {
            pager.tick();
            if (sent.size() > before)
                return i;
        }
        return 0;
    }

    // Declared after `state`, so `state` is built before the pager is given it.
    Pager pager{state};
    bool open = true;
    QStringList sent;
};

} // namespace

TEST_F(PagerTest, FrequencyIsReadWithItsDefault)
{
    const QString key = "SOFTWARE\\Borvenn\\Main\\Defaults\\";
    // Values above 135, below 0, not numeric or overflowing give the default 75. Spaces are
    // trimmed, and halves go to the even number (12.5 gives 12, 13.5 gives 14).
    const std::pair<const char*, int> cases[] = {
        {"15", 15},  {"135", 135}, {"136", 75},  {"200", 75},  {"0", 0},     {"-1", 75},
        {"abc", 75}, {"12.5", 12}, {"13.5", 14}, {" 30 ", 30}, {"1e20", 75}, {"-1e20", 75},
    };
    for (const auto& [stored, ticks] : cases) {
        SetRegistryValue(key, "PagerFrequency", stored);
        EXPECT_EQ(LoadPagerFrequency(), ticks) << stored;
    }
    DeleteRegistryValue(key, "PagerFrequency");
    EXPECT_EQ(LoadPagerFrequency(), 75);
}

TEST_F(PagerTest, AutomaticPageOnEveryFrequencyPlusOnethTick)
{
    pager.iPagerFrequency = 15;
    // After a page the count restarts at 0, so the next page again takes frequency plus one ticks.
    EXPECT_EQ(ticksToPage(), 16); // 64 seconds after start
    EXPECT_EQ(pager.tickCount(), 0);
    EXPECT_EQ(ticksToPage(), 16);
    pager.iPagerFrequency = 75;
    EXPECT_EQ(ticksToPage(), 76); // 304 seconds with the default
    pager.iPagerFrequency = 0;
    // A frequency of 0 pages on every tick.
    EXPECT_EQ(ticksToPage(), 1);
}

TEST_F(PagerTest, PageTextHoldsTheCheckedRaceLogsBetweenTimeAndStatus)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, int>> logs; // pager text, check box value; "" = empty slot
        QString status;
        QString page;
    };
    // Each log whose box holds exactly 1 puts its text between the time and the status, separated
    // by single spaces. Empty slots are skipped, and the page ends with CR.
    const Case cases[] = {
        {"no race log", {}, "ABP=29.92 Temp=75.3", "f03:07pm ABP=29.92 Temp=75.3\r"},
        {"only the second checked",
         {{"RaceLog# 1> ET: 10.5", 0}, {"PRO> ET: 9.9", 1}},
         "ABP=29.92",
         "f03:07pm PRO> ET: 9.9 ABP=29.92\r"},
        {"empty slot between, both checked",
         {{"A> 1", 1}, {"", 0}, {"B> 2", 1}},
         "WS=5",
         "f03:07pm A> 1 B> 2 WS=5\r"},
        {"a value other than 1 is not checked", {{"A> 1", 2}}, "WS=5", "f03:07pm WS=5\r"},
        {"before the first reading", {}, "", "f03:07pm \r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<FakeRaceLog>> windows;
        state.raceLogs.resetRaceLogs();
        // The slots are rebuilt from the case in order, with nullptr for an empty slot.
        state.raceLogs.RaceLogs.clear();
        for (const auto& [message, checked] : c.logs) {
            if (message.isEmpty()) {
                state.raceLogs.RaceLogs.push_back(nullptr);
                continue;
            }
            windows.push_back(std::make_unique<FakeRaceLog>(message, checked));
            state.raceLogs.RaceLogs.push_back(windows.back().get());
        }
        state.reading.sWeatherStatus = c.status;
        sent.clear();
        // A forced page goes out on the very next tick, whatever the count.
        pager.forcePage();
        pager.tick();
        EXPECT_EQ(sent, QStringList{c.page});
    }
}

TEST_F(PagerTest, ForcePageSendsAtTheNextTickEvenRightAfterAPage)
{
    pager.iPagerFrequency = 15;
    ASSERT_EQ(ticksToPage(), 16);
    pager.forcePage();
    EXPECT_EQ(ticksToPage(), 1);
    // A forced page also restarts the count.
    EXPECT_EQ(ticksToPage(), 16); // the count starts afresh
}

TEST_F(PagerTest, ClosedPortDropsTheAutomaticPageSilently)
{
    open = false;
    MsgBoxRecorder boxes;
    pager.iPagerFrequency = 2;
    for (int i = 0; i < 3; ++i)
        pager.tick();
    EXPECT_TRUE(sent.isEmpty());
    // The turn was used up even though nothing was written.
    EXPECT_EQ(pager.tickCount(), 0); // the turn was taken all the same
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PagerTest, ARaceLogThatCannotBeAskedEndsTheTickWithoutAPage)
{
    FakeRaceLog log("A> 1", 1);
    state.raceLogs.takeRaceLogSlot(&log);
    log.fail = true;
    pager.iPagerFrequency = 3;
    pager.forcePage();
    pager.tick();
    EXPECT_TRUE(sent.isEmpty());
    // The throw ends the tick, but the count is already 0, so the next page comes after 4 ticks.
    EXPECT_EQ(pager.tickCount(), 0);
    log.fail = false;
    EXPECT_EQ(ticksToPage(), 4);
}

TEST_F(PagerTest, CustomPage)
{
    // Every box in this test is answered with Cancel.
    MsgBoxRecorder boxes(vbCancel);
    pager.customPage("Back in 5");
    // A custom page is "f ", the text and CR, with no time or status.
    EXPECT_EQ(sent, QStringList{"f Back in 5\r"});
    pager.customPage("");
    EXPECT_EQ(sent.last(), "f \r");
    EXPECT_TRUE(boxes.calls().empty());

    // Port closed, as in the display-only instance: the box, and nothing sent whatever the answer.
    open = false;
    sent.clear();
    pager.customPage("Back in 5");
    ASSERT_EQ(boxes.calls().size(), 1u);
    const MsgBoxCall& box = boxes.calls().front();
    EXPECT_EQ(box.prompt, "The serial port is not open");
    EXPECT_EQ(box.title, "Custom Message");
    EXPECT_EQ(box.buttonSet(), vbOKCancel);
    EXPECT_EQ(box.icon(), vbInformation);
    EXPECT_TRUE(sent.isEmpty());
    // A custom page, sent or not, leaves the tick count as it was.
    EXPECT_EQ(pager.tickCount(), 0);
}
