// The race-log chart windows over a 30-run race log: what each draws, the cursors read with the
// mouse, and Set TSR / Set PF reaching the race log listed, never another one in its slot.
#include "support/RaceLogFixture.h"

#include "graphs/ChartCursor.h"
#include "graphs/frmGraph.h"
#include "graphs/frmGraphET.h"
#include "graphs/frmGraphTS.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/TextRules.h"
#include "support/MsgBoxRecorder.h"
#include "support/RaceLogWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {
using fixture::OpenLog;

// PF and TSR are set to known values so a write by Set PF or Set TSR shows up as a change.
RaceLogModel season()
{
    RaceLogModel log = fixture::raceLogFromCsv("racelog_30_runs.csv");
    log.txtPF = "2.5";
    log.txtTSR = "0.0100";
    return log;
}

// Clicks the plot area at a point given in axis units.
void clickAt(QCustomPlot* graph, double x, double y)
{
    // The pixel follows the current axis ranges and layout, so ranges must be set and the plot
    // replotted before clicking.
    const QPoint pixel(qRound(graph->xAxis->coordToPixel(x)),
                       qRound(graph->yAxis->coordToPixel(y)));
    QTest::mousePress(graph, Qt::LeftButton, {}, pixel);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, pixel);
}

template <class Window> std::unique_ptr<Window> shownWindow(RaceLogList& raceLogs)
{
    // A fixed size, a load, a show and a replot give the axes a real layout, so clickAt and
    // moveToPixel land where they should.
    auto window = std::make_unique<Window>(raceLogs);
    window->resize(900, 560);
    window->load();
    window->show();
    window->graph()->replot();
    // Saved for a look at the chart when asked for.
    return window;
}

void saveShot(QWidget* window, const QString& name)
{
    // Nothing is saved unless RACECHART_SHOTS names a folder.
    const QString folder = qEnvironmentVariable("RACECHART_SHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + "/" + name + ".png");
}

class RaceChartWindowsTest : public ::testing::Test {
protected:
    CirrodynState state;

    // Stored window placement is deleted under both keys so a size saved by one test cannot move
    // another test's window.
    void SetUp() override
    {
        // Every window opens at its laid-out place.
        for (const char* key : {"Graph", "GraphTS"})
            DeleteRegistryKey("SOFTWARE\\Borvenn\\" + QString(key), "ScreenSettings");
    }
};

// An unnamed log is listed as "Race Log# 1" and a named one by its page identifier. No entry is
// chosen at load. The performance-factor window has no graph-tool or cursor box.
TEST_F(RaceChartWindowsTest, FramesOpenAsLaidOut)
{
    OpenLog first(state, season());
    OpenLog second(state);
    second.log.txtPageIdentifier = "Qualifying";
    struct Case {
        std::unique_ptr<RaceChartFrame> window;
        QString caption;
        bool tools;
    };
    Case cases[3] = {
        {std::make_unique<frmGraph>(state.raceLogs), "Run / Weather Information", true},
        {std::make_unique<frmGraphTS>(state.raceLogs), "Throttle Stop Ratio", true},
        {std::make_unique<frmGraphET>(state.raceLogs), " Performance Factor", false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        c.window->load();
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        QComboBox* list = c.window->cboRaceLogs();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "Race Log# 1");
        EXPECT_EQ(list->itemText(1), "Qualifying");
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_EQ(list->placeholderText(), "Race Logs");
        EXPECT_EQ(bool(c.window->cboGraph()), c.tools);
        if (c.tools) {
            EXPECT_EQ(c.window->cboGraph()->currentText(), "Auto Scale");
            EXPECT_EQ(c.window->cboCursors()->currentText(), "Float");
            EXPECT_FALSE(c.window->cboCursors()->isEnabled());
            // Tool 1 tracks cursors and enables the cursor-mode box; tool 2 pans and disables it.
            c.window->chooseGraphTool(1);
            EXPECT_TRUE(c.window->cboCursors()->isEnabled());
            EXPECT_EQ(c.window->trackMode(), RaceChartFrame::TrackCursors);
            c.window->chooseGraphTool(2);
            EXPECT_FALSE(c.window->cboCursors()->isEnabled());
            EXPECT_EQ(c.window->trackMode(), RaceChartFrame::TrackPan);
        }
    }
}

// Tool 4 zooms out. After three steps each end of each axis has moved 0.6: x goes from 10..11 to
// 9.4..11.6 and y from 3 to 2.4, which fits 0.2 per side per step.
TEST_F(RaceChartWindowsTest, ZoomOutWidensEveryAxisEachTime)
{
    frmGraphTS window(state.raceLogs);
    window.load();
    window.graph()->xAxis->setRange(10, 11);
    window.graph()->yAxis->setRange(3, 4);
    for (int i = 0; i < 3; ++i)
        window.chooseGraphTool(4);
    EXPECT_NEAR(window.graph()->xAxis->range().lower, 9.4, 1e-9);
    EXPECT_NEAR(window.graph()->xAxis->range().upper, 11.6, 1e-9);
    EXPECT_NEAR(window.graph()->yAxis->range().lower, 2.4, 1e-9);
}

TEST_F(RaceChartWindowsTest, ThrottleStopRatioFromTheMouseIntoTheRaceLog)
{
    // The log opened first takes list index 0, so the charted season is index 1.
    OpenLog other(state);
    OpenLog charted(state, season());
    auto window = shownWindow<frmGraphTS>(state.raceLogs);
    window->chooseRaceLog(1);
    EXPECT_EQ(window->plot("left")->dataCount(), 15);
    EXPECT_EQ(window->plot("right")->dataCount(), 12);
    EXPECT_TRUE(window->note().isEmpty());
    EXPECT_FALSE(window->cursor(0)->shown());

    window->chooseGraphTool(1);
    window->graph()->xAxis->setRange(10.0, 11.0);
    window->graph()->yAxis->setRange(3.0, 4.0);
    window->graph()->replot();
    // Both cursors start in the middle; the first click takes the first of them.
    window->chooseCursorMode(0);
    clickAt(window->graph(), 10.1, 3.2);
    clickAt(window->graph(), 10.6, 3.55);
    // Values are read back as float, the same way the ratio is built below, so the formatted text
    // matches the title exactly.
    const float x1 = float(window->cursor(0)->xPosition()),
                y1 = float(window->cursor(0)->yPosition());
    const float x2 = float(window->cursor(1)->xPosition()),
                y2 = float(window->cursor(1)->yPosition());
    EXPECT_NEAR(x1, 10.1, 0.01);
    EXPECT_NEAR(y2, 3.55, 0.01);
    // Ratio = |(y1 − y2)/(x1 − x2)| × 0.01. With clicks near (10.1, 3.2) and (10.6, 3.55) that is
    // about 0.35/0.5 × 0.01 = 0.007, shown as "0.007000".
    const QString ratio = formatNumber(std::fabs((y1 - y2) / (x1 - x2) * 0.01f), "0.000000");
    EXPECT_EQ(window->windowTitle(), "Throttle Stop Ratio: " + ratio);
    // The cursor label shows y first, then x, each with four decimals.
    EXPECT_EQ(window->lblCursor(0)->text(),
              formatNumber(y1, "0.0000") + ",  " + formatNumber(x1, "0.0000"));
    // The "line" plot joins the two cursors, so it has two points.
    EXPECT_EQ(window->plot("line")->dataCount(), 2);
    saveShot(window.get(), "frmGraphTS");

    window->cmdSet()->click();
    // Set TSR writes only to the charted log; the other log keeps its "0".
    EXPECT_EQ(charted.log.txtTSR, ratio);
    EXPECT_EQ(other.log.txtTSR, "0");

    // A new build clears the ratio: Set TSR writes nothing until a cursor moves again.
    charted.log.txtTSR = "0.0100";
    window->chooseRaceLog(1);
    EXPECT_EQ(window->windowTitle(), "Throttle Stop Ratio");
    EXPECT_EQ(window->plot("line")->dataCount(), 0);
    window->cmdSet()->click();
    EXPECT_EQ(charted.log.txtTSR, "0.0100");
}

// An empty PF draws nothing and says why. "0" is a number, so it clears the note.
TEST_F(RaceChartWindowsTest, ThrottleStopGraphSaysWhyItIsEmpty)
{
    OpenLog log(state, season());
    log.log.txtPF = "";
    frmGraphTS window(state.raceLogs);
    window.load();
    window.chooseRaceLog(0);
    EXPECT_EQ(window.plot("left")->dataCount(), 0);
    EXPECT_EQ(window.note(),
              "Nothing drawn: the performance factor of this race log is not a number.");
    log.log.txtPF = "0";
    window.chooseRaceLog(0);
    EXPECT_TRUE(window.note().isEmpty());
}

TEST_F(RaceChartWindowsTest, ClosedRaceLogLeavesTheListAndItsSlotsNewLogGetsNothing)
{
    // The first log holds slot 0 until it is reset. The log opened afterwards reuses that slot,
    // though both windows still list the closed entry.
    auto closed = std::make_unique<OpenLog>(state, season());
    OpenLog second(state, season());
    second.log.txtPageIdentifier = "Second";
    frmGraphTS ts(state.raceLogs);
    frmGraphET et(state.raceLogs);
    ts.load();
    et.load();
    ts.chooseRaceLog(0);
    et.chooseRaceLog(0);
    closed.reset();
    OpenLog reuser(state); // takes slot 0
    reuser.log.txtPF = "1";
    reuser.log.txtTSR = "0.0200";

    // Set on the closed entry writes nowhere.
    et.txtPF()->setText("4.5");
    et.setPF();
    ts.chooseGraphTool(1);
    // The cursor is moved so that Set TSR has something it could write.
    ts.cursor(0)->moveToPixel(QPointF(10, 10));
    ts.cmdSet()->click();
    EXPECT_EQ(reuser.log.txtPF, "1");
    EXPECT_EQ(reuser.log.txtTSR, "0.0200");

    // Choosing it again drops it and charts the first remaining race log.
    for (RaceChartFrame* window : std::initializer_list<RaceChartFrame*>{&ts, &et}) {
        window->chooseRaceLog(0);
        ASSERT_EQ(window->cboRaceLogs()->count(), 1);
        EXPECT_EQ(window->cboRaceLogs()->itemText(0), "Second");
        EXPECT_EQ(window->cboRaceLogs()->currentIndex(), 0);
    }
    EXPECT_EQ(ts.plot("left")->dataCount(), 15);
    et.txtPF()->setText("3.25");
    et.setPF();
    EXPECT_EQ(second.log.txtPF, "3.25");
    EXPECT_EQ(reuser.log.txtPF, "1");
}

TEST_F(RaceChartWindowsTest, PerformanceFactorGraphWithoutARaceLogSaysToOpenOne)
{
    frmGraphET window(state.raceLogs);
    window.load();
    // With no log open at load the note says to open one, unlike the choose-a-log note when a log
    // is open.
    EXPECT_EQ(window.note(), kPfNoRaceLogNote);
}

TEST_F(RaceChartWindowsTest, PerformanceFactorGraph)
{
    OpenLog log(state, season());
    log.log.txtPF = "";
    MsgBoxRecorder boxes;
    auto window = shownWindow<frmGraphET>(state.raceLogs);
    // Each step says the next one until the lines are in view.
    EXPECT_EQ(window->note(), kPfChooseRaceLogNote);
    window->chooseRaceLog(0);
    // An empty PF is shown as "0.00".
    EXPECT_EQ(window->txtPF()->text(), "0.00");
    EXPECT_EQ(window->cboRun()->count(), 31);
    EXPECT_EQ(window->graph()->graphCount(), 0);
    EXPECT_EQ(window->note(), kPfChooseRunNote);

    window->chooseRun(0);
    // The first run draws 28 graphs; choosing another run adds one graph.
    EXPECT_EQ(window->graph()->graphCount(), 28);
    EXPECT_EQ(window->graph()->graph(1)->pen().color(), QColor(0, 255, 0));
    // The new lines fall outside the view, so the note asks for a left click, which fits the view
    // and clears the note.
    EXPECT_EQ(window->note(), kPfClickNote); // the lines lie outside the first view
    window->graphButton(Qt::LeftButton);
    EXPECT_EQ(window->trackMode(), RaceChartFrame::TrackZoom);
    EXPECT_EQ(window->note(), "");
    saveShot(window.get(), "frmGraphET");
    window->chooseRun(3);
    EXPECT_EQ(window->graph()->graphCount(), 29);
    EXPECT_EQ(window->note(), ""); // within the fitted view
    EXPECT_TRUE(boxes.calls().empty());

    // Zoomed in, a line drawn outside the view: the click the note asks for fits the view again.
    const QCPRange fitted = window->graph()->xAxis->range();
    // The view is narrowed to one unit before run 5 is charted, so run 5 falls outside it and the
    // note comes back.
    window->graph()->xAxis->setRange(fitted.lower, fitted.lower + 1);
    window->chooseRun(5);
    EXPECT_EQ(window->note(), kPfClickNote);
    window->graphButton(Qt::LeftButton);
    EXPECT_EQ(window->note(), "");
    EXPECT_NEAR(window->graph()->xAxis->range().lower, fitted.lower, 1e-6);
    EXPECT_NEAR(window->graph()->xAxis->range().upper, fitted.upper, 1e-6);

    const QCPRange before = window->graph()->xAxis->range();
    window->graphButton(Qt::RightButton);
    window->graphButton(Qt::RightButton);
    window->graphButton(Qt::RightButton);
    // Three right clicks move the lower x end by 0.6 and leave no tracking mode.
    EXPECT_NEAR(window->graph()->xAxis->range().lower, before.lower - 0.6, 1e-9);
    EXPECT_EQ(window->trackMode(), RaceChartFrame::TrackNone);

    // The field takes a signed decimal only; Graph makes anything else "0.00".
    window->txtPF()->clear();
    // Letters are refused as they are typed; "1.5-" passes the field but is not a number, so
    // recompute resets it to "0.00" and clears the run choice.
    QTest::keyClicks(window->txtPF(), "a1.5x-");
    EXPECT_EQ(window->txtPF()->text(), "1.5-");
    window->recompute();
    EXPECT_EQ(window->txtPF()->text(), "0.00");
    EXPECT_EQ(window->cboRun()->currentIndex(), -1);
    EXPECT_TRUE(window->cmdGraph()->isEnabled());

    struct Case {
        QString field, written;
    } cases[] = {{"2.75", "2.75"}, {"-", "2.75"}, {"", "2.75"}, {"-1", "-1"}};
    for (const Case& c : cases) {
        window->txtPF()->setText(c.field);
        window->cmdSet()->click();
        EXPECT_EQ(log.log.txtPF, c.written) << c.field.toStdString();
    }
}

TEST_F(RaceChartWindowsTest, PerformanceFactorMessages)
{
    MsgBoxRecorder boxes;
    frmGraphET window(state.raceLogs);
    window.load();
    // A run is chosen before any log exists. Together with the fresh window below, whose PF is 10,
    // this produces four boxes in the order checked, and the fresh window draws nothing.
    window.chooseRun(0); // before any race log
    window.recompute();
    OpenLog log(state, season());
    log.log.txtPF = "10";
    frmGraphET fresh(state.raceLogs);
    fresh.load();
    fresh.chooseRaceLog(0);
    fresh.chooseRun(0);
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Error detected in slope calculation!");
    EXPECT_EQ(boxes.calls()[1].prompt, "Error detected in graph option!");
    EXPECT_EQ(boxes.calls()[2].prompt, "Error detected in data retrieve!");
    EXPECT_EQ(boxes.calls()[3].prompt, "Error detected in slope calculation!");
    for (const MsgBoxCall& call : boxes.calls()) {
        EXPECT_EQ(call.icon(), vbInformation);
        EXPECT_EQ(call.title, "Cirrodyn");
    }
    EXPECT_EQ(fresh.graph()->graphCount(), 0);
}

TEST_F(RaceChartWindowsTest, RunChartChartsAndReadsTheCursor)
{
    OpenLog log(state, season());
    MsgBoxRecorder boxes(vbYes);
    auto window = shownWindow<frmGraph>(state.raceLogs);
    window->chooseRaceLog(0);
    // Choosing a log first asks whether to clear the graph, and Yes clears it.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Graph Clear");
    EXPECT_EQ(boxes.calls()[0].prompt, "Question:\r\n  Would you like to clear the graph?");
    EXPECT_EQ(boxes.calls()[0].icon(), vbQuestion);
    EXPECT_EQ(boxes.calls()[0].buttonSet(), vbYesNo);

    window->chooseChart(4);  // 1320 ft: runs 1 to 8
    window->chooseChart(5);  // ABP
    // Chart 12 has no axis of its own and is drawn on the ABP axis.
    window->chooseChart(12); // Track Temp, on the ABP axis
    EXPECT_EQ(window->graph()->graph(4)->dataCount(), 8);
    EXPECT_EQ(window->note(), "");
    EXPECT_EQ(window->graph()->graph(12)->valueAxis()->objectName(), "ABP");
    window->chooseChart(0);
    // 60 ft stops at run 20 because run 21 has no 60 ft value, and the note says so.
    EXPECT_EQ(window->note(), "Runs 1 to 20 charted: run 21 has no 60 ft value.");
    window->chooseGraphTool(0);
    saveShot(window.get(), "frmGraph");

    window->chooseGraphTool(1);
    EXPECT_TRUE(window->cursor()->shown());
    QCPAxis* ft60 = window->graph()->yAxis;
    // Tool 1 shows the cursor at the middle of the 60 ft axis range.
    EXPECT_DOUBLE_EQ(window->cursor()->yPosition(), ft60->range().center());
    const QPoint pixel(qRound(window->graph()->xAxis->coordToPixel(3)),
                       qRound(ft60->coordToPixel(1.43)));
    QTest::mousePress(window->graph(), Qt::LeftButton, {}, pixel);
    QTest::mouseRelease(window->graph(), Qt::LeftButton, {}, pixel);
    EXPECT_EQ(window->lblCursor()->text(), runChartCursorText(window->cursor()->yPosition()));
    EXPECT_NEAR(window->cursor()->yPosition(), 1.43, 0.01);

    // Snap: the cursor sits on a point and reads its value.
    window->chooseCursorMode(1);
    QTest::mousePress(window->graph(), Qt::LeftButton, {}, pixel);
    QTest::mouseRelease(window->graph(), Qt::LeftButton, {}, pixel);
    const double y = window->cursor()->yPosition();
    bool onPoint = false;
    for (int p = 0; p < window->graph()->graphCount(); ++p)
        for (auto it = window->graph()->graph(p)->data()->constBegin();
             it != window->graph()->graph(p)->data()->constEnd(); ++it)
            onPoint = onPoint || (it->value == y && it->key == window->cursor()->xPosition());
    EXPECT_TRUE(onPoint);

    // No keeps what is charted; the next choice appends after it.
    boxes.setAnswer(vbNo);
    window->chooseRaceLog(0);
    window->chooseChart(0);
    // No keeps the 20 points already charted, and charting 60 ft again appends another 20.
    EXPECT_EQ(window->graph()->graph(0)->dataCount(), 40);
    boxes.setAnswer(vbYes);
    window->chooseRaceLog(0);
    EXPECT_EQ(window->graph()->graph(0)->dataCount(), 0);
}

TEST_F(RaceChartWindowsTest, RunChartWithoutRaceLogChartsNothing)
{
    MsgBoxRecorder boxes;
    frmGraph window(state.raceLogs);
    window.load();
    window.chooseChart(0);
    EXPECT_EQ(window.graph()->graph(0)->dataCount(), 0);
    EXPECT_TRUE(boxes.calls().empty());
    // The second row's value is not charted; after the clear question a critical box reports the
    // trend finder error.
    OpenLog log(state, fixture::raceLogOf({{{LogCol::ft60, "1.4"}}, {{LogCol::ft60, "1e39"}}}));
    frmGraph listed(state.raceLogs);
    listed.load();
    boxes.setAnswer(vbYes);
    listed.chooseRaceLog(0);
    listed.chooseChart(0);
    EXPECT_EQ(listed.graph()->graph(0)->dataCount(), 1);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].prompt, "Error detected in graph trend finder!");
    EXPECT_EQ(boxes.calls()[1].icon(), vbCritical);
}

TEST_F(RaceChartWindowsTest, ThrottleStopAndPerformanceGraphsShareTheirPlacement)
{
    {
        // The throttle-stop window saves its placement when it closes, and the performance-factor
        // window opens with the same size.
        frmGraphTS ts(state.raceLogs);
        ts.load();
        ts.resize(640, 410);
        ts.move(33, 44);
        ts.close();
    }
    frmGraphET et(state.raceLogs);
    et.load();
    EXPECT_EQ(et.size(), QSize(640, 410));
}

} // namespace

namespace {
TEST_F(RaceChartWindowsTest, EachChartWindowExistsOnceInTheMainArea)
{
    OpenLog log(state, season());
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    // Each opener returns the window already open and makes it active instead of making a second
    // one.
    frmGraph* run = openRunChart(state.raceLogs, &area);
    frmGraphTS* ts = openTsrChart(state.raceLogs, &area);
    frmGraphET* et = openPfChart(state.raceLogs, &area);
    EXPECT_EQ(openRunChart(state.raceLogs, &area), run);
    EXPECT_EQ(openTsrChart(state.raceLogs, &area), ts);
    EXPECT_EQ(area.subWindowList().size(), 3);
    EXPECT_EQ(area.activeSubWindow()->widget(), ts);
    EXPECT_EQ(openPfChart(state.raceLogs, &area), et);
    EXPECT_EQ(area.activeSubWindow()->widget(), et);
    area.tileSubWindows();
    saveShot(&area, "mainArea");
    QPointer<frmGraphTS> closed = ts;
    // Sub-windows are deleted later, so the wait runs until the area is empty and the tracked
    // window has gone.
    area.closeAllSubWindows();
    // Closed windows are gone: the next command makes a fresh one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.subWindowList().isEmpty() && !closed; }));
    EXPECT_NE(openTsrChart(state.raceLogs, &area), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
}
} // namespace

namespace {
TEST_F(RaceChartWindowsTest, AChartOpenedAgainRightAfterItsCloseIsANewOne)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    const std::function<QWidget*()> openers[] = {
        [&] { return openRunChart(state.raceLogs, &area); },
        [&] { return openTsrChart(state.raceLogs, &area); },
        [&] { return openPfChart(state.raceLogs, &area); }};
    for (const auto& open : openers) {
        QPointer<QWidget> first = open();
        const std::string name = first->objectName().toStdString();
        // The window is closed but not yet deleted; opening again must not return the dying
        // window.
        area.activeSubWindow()->close(); // its deletion is still pending
        QWidget* second = open();
        EXPECT_NE(second, first) << name;
        EXPECT_TRUE(second->isVisible()) << name;
        EXPECT_EQ(area.activeSubWindow()->widget(), second) << name;
    }
}
} // namespace

namespace {
// The list is filled only at load, so a log opened later is never offered and Set TSR cannot reach
// it.
TEST_F(RaceChartWindowsTest, ListIsFilledOnlyWhenTheWindowLoads)
{
    auto only = std::make_unique<OpenLog>(state, season());
    MsgBoxRecorder boxes(vbYes);
    frmGraphTS ts(state.raceLogs);
    frmGraph run(state.raceLogs);
    ts.load();
    run.load();
    OpenLog later(state, season()); // opened after the chart windows: not offered
    EXPECT_EQ(ts.cboRaceLogs()->count(), 1);
    ts.chooseRaceLog(0);
    run.chooseRaceLog(0);
    run.chooseChart(11);
    ASSERT_EQ(ts.plot("left")->dataCount(), 15);

    // The only race log closed: its entry goes, nothing is charted, the graph keeps its data.
    only.reset();
    // Choosing the closed entry removes it and leaves the list empty, while the plot keeps its 15
    // points.
    ts.chooseRaceLog(0);
    EXPECT_EQ(ts.cboRaceLogs()->count(), 0);
    EXPECT_EQ(ts.plot("left")->dataCount(), 15);
    const size_t asked = boxes.calls().size();
    run.chooseChart(11);
    EXPECT_EQ(run.cboRaceLogs()->count(), 0);
    // The run chart still draws 30 points from data it already holds, and asks nothing because no
    // log is left.
    EXPECT_EQ(run.graph()->graph(11)->dataCount(), 30);
    EXPECT_EQ(boxes.calls().size(), asked); // no race log left to ask about
    ts.setTSR();
    EXPECT_EQ(later.log.txtTSR, "0.0100");
}
} // namespace

namespace {
TEST_F(RaceChartWindowsTest, ChartsReadAndSetARaceLogWindow)
{
    MsgBoxRecorder boxes;
    auto log =
        std::make_unique<fixture::RaceLogUnderTest>(state.raceLogs, state.reading, state.switches);
    // Without delete-on-close the unique_ptr stays the only owner, and closing the slot does not
    // delete the window.
    log->setAttribute(Qt::WA_DeleteOnClose, false);
    // The window takes a slot and is given its index; its log then gets the season data with index
    // 0, and refresh shows it.
    log->setIndex(state.raceLogs.takeRaceLogSlot(log.get()));
    log->load();
    log->log() = season();
    log->log().iIndex = 0;
    log->refresh();

    frmGraphTS ts(state.raceLogs);
    frmGraphET et(state.raceLogs);
    ts.load();
    et.load();
    ts.chooseRaceLog(0);
    EXPECT_EQ(ts.plot("left")->dataCount(), 15);
    et.chooseRaceLog(0);
    EXPECT_EQ(et.txtPF()->text(), "2.5");

    et.txtPF()->setText("3.75");
    et.setPF();
    // Set PF reaches both the log window's field and its model; Set TSR below does the same with
    // the ratio text.
    EXPECT_EQ(log->ui.txtPF->text(), "3.75");
    EXPECT_EQ(log->log().txtPF, "3.75");
    ts.chooseGraphTool(1);
    ts.cursor(0)->moveToPixel(QPointF(40, 40));
    ts.cursor(1)->moveToPixel(QPointF(120, 90));
    ASSERT_TRUE(ts.ratio().ratioText());
    ts.setTSR();
    EXPECT_EQ(log->ui.txtTSR->text(), *ts.ratio().ratioText());
    EXPECT_EQ(log->log().txtTSR, *ts.ratio().ratioText());

    // Closed: its slot empty, the charts write nowhere.
    state.raceLogs.releaseRaceLogSlot(log.get());
    et.txtPF()->setText("9");
    et.setPF();
    EXPECT_EQ(log->ui.txtPF->text(), "3.75");
}
} // namespace
