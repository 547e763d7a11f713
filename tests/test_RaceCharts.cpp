// The race-log charts without their windows: the points of each chart from a race log, the
// throttle-stop ratio between two cursors, and Set PF / Set TSR reaching the right race log.
#include "support/RaceLogFixture.h"

#include "graphs/PfChart.h"
#include "graphs/RunChart.h"
#include "graphs/TsrChart.h"

#include <gtest/gtest.h>

namespace {
using namespace LogCol;
using fixture::OpenLog;

RaceLogModel season()
{
    return fixture::raceLogFromCsv("racelog_30_runs.csv");
}

class RaceChartsTest : public ::testing::Test {
protected:
    CirrodynState state;
};

// ---- the race-log list ---------------------------------------------------------------------

TEST_F(RaceChartsTest, ListNamesEachOpenRaceLogBySlot)
{
    // Slots go 0, 1, 2 in order of opening; a log without a page identifier is listed as "Race
    // Log# " plus its slot plus one, so slot 2 shows as "Race Log# 3".
    OpenLog first(state), second(state), third(state);
    second.log.txtPageIdentifier = "Bracket";
    second.close(); // slot 1 free: not listed
    // A closed slot leaves no entry, so positions in the list and slot numbers no longer match:
    // entries[1] refers to slot 2.
    const auto entries = state.raceLogs.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Race Log# 1");
    EXPECT_EQ(entries[1].text, "Race Log# 3");
    EXPECT_EQ(entries[1].ref.slot, 2);
    EXPECT_EQ(state.raceLogs.find(entries[0].ref), &first);
    EXPECT_EQ(state.raceLogs.find(entries[1].ref), &third);
    // Reopened, the second log takes slot 1 again and is listed by its page identifier instead of
    // its slot caption.
    second.open();
    EXPECT_EQ(state.raceLogs.entries()[1].text, "Bracket");
}

TEST_F(RaceChartsTest, ClosedAndReusedSlotGetsNothing)
{
    auto listed = std::make_unique<OpenLog>(state);
    listed->log.txtPF = "1.5";
    listed->log.txtTSR = "0.0100";
    // The reference is taken while the first log is open, so its slot and generation describe that
    // log and not the one that reuses the slot.
    const RaceLogRef ref = state.raceLogs.entries().at(0).ref;
    listed.reset();        // closed after the list was filled
    OpenLog reuser(state); // takes the same slot
    reuser.log.txtPF = "3";
    reuser.log.txtTSR = "0.0200";
    // The reuser sits in the same slot; only the generation tells the two apart, so find must
    // return null.
    ASSERT_EQ(reuser.iIndex(), ref.slot);

    EXPECT_EQ(state.raceLogs.find(ref), nullptr);
    // Neither setter may write through a stale reference; the reuser's PF and TSR below stay as
    // typed.
    EXPECT_FALSE(setRaceLogPF(state.raceLogs, ref, "4.25"));
    TsrRatio ratio;
    ratio.cursorsMoved(10.0, 3.5, 10.5, 3.0);
    EXPECT_FALSE(setRaceLogTSR(state.raceLogs, ref, ratio));
    EXPECT_EQ(reuser.log.txtPF, "3");
    EXPECT_EQ(reuser.log.txtTSR, "0.0200");

    // A slot beyond the list, as after Close All, is closed too.
    EXPECT_EQ(state.raceLogs.find({7, ref.generation}), nullptr);
    // A negative slot is refused as well.
    EXPECT_EQ(state.raceLogs.find({-1, 0}), nullptr);
}

TEST_F(RaceChartsTest, SetPFAndSetTSRWriteIntoTheChosenRaceLog)
{
    OpenLog a(state), b(state);
    const auto entries = state.raceLogs.entries();

    struct Case {
        QString field;
        bool written;
    } cases[] = {{"4.25", true}, {"-1.5", true}, {" 2 ", true},
                 {"", false},    {"-", false},   {"1-2", false}};
    // Each pass first resets the field to "old", so a refused value shows up as the field left
    // unchanged.
    for (const Case& c : cases) {
        b.log.txtPF = "old";
        EXPECT_EQ(setRaceLogPF(state.raceLogs, entries[1].ref, c.field), c.written)
            << c.field.toStdString();
        // An accepted value is stored as typed, blanks included (" 2 "); "", "-" and "1-2" are
        // refused and write nothing.
        EXPECT_EQ(b.log.txtPF, c.written ? c.field : QString("old")) << c.field.toStdString();
    }
    // Only the chosen log is written: the other log keeps its starting "0".
    EXPECT_EQ(a.log.txtPF, "0");

    TsrRatio ratio;
    EXPECT_FALSE(setRaceLogTSR(state.raceLogs, entries[0].ref, ratio)); // no cursor moved yet
    EXPECT_EQ(a.log.txtTSR, "0");
    // After one cursor move, the ratio is written with six decimals; (10.0, 3.5) to (10.5, 3.0)
    // gives 0.010000.
    ratio.cursorsMoved(10.0, 3.5, 10.5, 3.0);
    EXPECT_TRUE(setRaceLogTSR(state.raceLogs, entries[0].ref, ratio));
    EXPECT_EQ(a.log.txtTSR, "0.010000");
    // The TSR write likewise reaches only the chosen log.
    EXPECT_EQ(b.log.txtTSR, "0");
}

// ---- run chart -----------------------------------------------------------------------------

TEST_F(RaceChartsTest, RunChartReadsAColumnUpToTheFirstRunWithoutANumber)
{
    const RaceLogModel log = season();
    struct Case {
        QString entry;
        size_t charted;
        int stoppedAt;
        float first, last;
        QString note;
    } cases[] = {
        {"60 ft", 20, 21, 1.402f, 1.420f, "Runs 1 to 20 charted: run 21 has no 60 ft value."},
        {"1320 ft", 8, 9, 10.392f, 10.385f, "Runs 1 to 8 charted: run 9 has no 1320 ft value."},
        {"AA", 25, 26, 938.f, 1802.f, "Runs 1 to 25 charted: run 26 has no AA value."},
        {"WS", 30, 0, 10.f, 10.f, ""},
        {"Track Temp", 30, 0, 102.f, 107.f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        int index = -1;
        // Entries are found by their caption; the index found also selects the note text below.
        for (size_t i = 0; i < runChartEntries().size(); ++i)
            if (runChartEntries()[i].entry == c.entry)
                index = int(i);
        ASSERT_GE(index, 0);
        // Each run's value is read until the first run whose cell is not a number; stoppedAtRun
        // names that run, or is 0 when all 30 were read.
        const RunColumn read = readRunColumn(log, runChartEntries()[size_t(index)].column);
        EXPECT_FALSE(read.failed);
        ASSERT_EQ(read.values.size(), c.charted);
        EXPECT_EQ(read.stoppedAtRun, c.stoppedAt);
        EXPECT_FLOAT_EQ(read.values.front(), c.first);
        EXPECT_FLOAT_EQ(read.values.back(), c.last);
        // A note is produced only when reading stopped early; a column read to its end gives an
        // empty note.
        EXPECT_EQ(runChartNote(read, index), c.note);
    }
}

TEST_F(RaceChartsTest, RunChartPlotsAxesAndCursorStart)
{
    // Every entry has a plot of its own; Track Temp is drawn on the ABP axis.
    for (size_t i = 0; i < runChartEntries().size(); ++i) {
        const RunChartEntry& e = runChartEntries()[i];
        const QString plot = runChartPlots()[e.plot];
        const QString axis = runChartYAxes()[runChartAxisOfPlot(e.plot)];
        // Each plot has an axis of its own under the same name, except TrackTemp, which is drawn
        // on the ABP axis.
        EXPECT_EQ(axis, plot == "TrackTemp" ? QString("ABP") : plot) << e.entry.toStdString();
        // The column caption matches the entry name, except Track Temp, whose caption is "T.
        // Temp".
        EXPECT_EQ(logColumnCaption(e.column),
                  e.entry == "Track Temp" ? QString("T. Temp") : e.entry);
    }
    struct Case {
        int chart;
        QString axis;
    } cases[] = {{-1, "ft60"}, {0, "ft60"}, {11, "WS"}, {5, "ABP"}, {12, "ft60"}};
    for (const Case& c : cases)
        EXPECT_EQ(runChartYAxes()[runChartCursorAxis(c.chart)], c.axis) << c.chart;
}

TEST_F(RaceChartsTest, RunChartAppendsAfterWhatAPlotHolds)
{
    const RaceLogModel log = season();
    RunChartData data;
    const RunColumn ws = readRunColumn(log, WS);
    data.append(11, ws.values);
    // Appending to a plot that already holds points continues X from the last run: the second copy
    // starts at 31.
    data.append(11, ws.values); // the same entry twice continues along X
    const auto& points = data.points(11);
    ASSERT_EQ(points.size(), 60u);
    // X counts runs from 1, so the first point of a 30-run column is (1, value of run 1).
    EXPECT_EQ(points[0], QPointF(1, 10));
    EXPECT_EQ(points[30].x(), 31.0);
    EXPECT_EQ(points[30].y(), points[0].y());
    EXPECT_TRUE(data.points(0).empty());
    // clearRuns empties every plot, including one that was filled twice.
    data.clearRuns();
    EXPECT_TRUE(data.points(11).empty());
}

TEST_F(RaceChartsTest, RunChartEdgeColumns)
{
    struct Case {
        QString name;
        std::vector<QString> cells; // column 60 ft of runs 1..n
        size_t charted;
        bool failed;
    } cases[] = {
        {"first run empty", {"", "1.4", "1.5"}, 0, false},
        {"first run not a number", {"abc", "1.4"}, 0, false},
        {"gap at run 3", {"1.4", "1.5", "", "1.6"}, 2, false},
        {"beyond single precision", {"1.4", "1e39", "1.6"}, 1, true},
        {"blanks around a number", {" 1.4 ", "1.5"}, 2, false},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::pair<int, QString>>> runs;
        for (const QString& cell : c.cells)
            runs.push_back({{ft60, cell}});
        // Each case builds a log whose runs have only the 60 ft cell filled.
        const RunColumn read = readRunColumn(fixture::raceLogOf(runs), ft60);
        EXPECT_EQ(read.values.size(), c.charted) << c.name.toStdString();
        // A value beyond single precision (1e39) sets failed; the one value read before it is
        // kept. Blanks around a number are accepted, while an empty or non-numeric first run
        // simply charts nothing.
        EXPECT_EQ(read.failed, c.failed) << c.name.toStdString();
    }
}

TEST_F(RaceChartsTest, CursorReadingHasFourDecimals)
{
    struct Case {
        double y;
        QString text;
    } cases[] = {{1.23456, "1.2346"}, {0.5, "0.5000"}, {2000, "2000.0000"}, {-0.25, "-0.2500"}};
    for (const Case& c : cases)
        EXPECT_EQ(runChartCursorText(c.y), c.text) << c.y;
}

// ---- throttle-stop ratio graph -------------------------------------------------------------

TEST_F(RaceChartsTest, TsrPointsOfTheSeason)
{
    RaceLogModel log = season();
    log.txtPF = "2.5";
    // An empty target ET does not stop the build; only the PF and the per-run values decide.
    log.txtTargetET = ""; // no target ET: still charted
    const TsrPoints points = buildTsrPoints(log);
    EXPECT_TRUE(points.note.isEmpty());
    // Runs 14, 21 and 26 are skipped; the 15 left-lane and 12 right-lane points bring the total to
    // 30.
    EXPECT_EQ(points.skippedRuns, (std::vector<int>{14, 21, 26}));
    // Run 12 ("Right ") is not exactly "Right": left lane, as run 7 ("right").
    EXPECT_EQ(points.left.size(), 15u);
    EXPECT_EQ(points.right.size(), 12u);
    // The X value is not the log's 1320 ft time (10.392 for run 1) but one derived from it, while
    // Y is run 1's Timer 2 value.
    EXPECT_DOUBLE_EQ(points.left[0].x(), 10.329924687); // run 1 at 938 ft
    EXPECT_DOUBLE_EQ(points.left[0].y(), 3.265);
    // Run 9 has no 1320 or 1000 ft time: its 660 ft time is its ET.
    EXPECT_DOUBLE_EQ(points.left[4].x(), 6.4467967825);
    EXPECT_DOUBLE_EQ(points.left[4].y(), 3.340);
}

TEST_F(RaceChartsTest, TsrBuildSkipsRunsAndSaysWhyNothingIsDrawn)
{
    struct Case {
        QString name;
        QString pf;
        std::vector<std::vector<std::pair<int, QString>>> runs;
        size_t left, right;
        QString note;
    } cases[] = {
        {"performance factor empty",
         "",
         {{{ft1320, "10.5"}, {AA, "1000"}, {Timer2, "3.4"}}},
         0,
         0,
         "Nothing drawn: the performance factor of this race log is not a number."},
        {"one run without Timer 2",
         "0",
         {{{ft1320, "10.5"}, {AA, "1000"}}, {{ft1320, "10.4"}, {AA, "1100"}, {Timer2, "3.4"}}},
         1,
         0,
         ""},
        {"no run complete",
         "0",
         {{{ft1320, "10.5"}, {Timer2, "3.4"}}, {{AA, "900"}, {Timer2, "3.4"}}},
         0,
         0,
         "Nothing drawn: no run of this race log has an ET, an AA and a Timer 2 value."},
        {"all right lane",
         "0",
         {{{ft60, "1.4"}, {AA, "1"}, {Timer2, "3"}, {Lane, "Right"}}},
         0,
         1,
         ""},
        {"AA beyond a double",
         "0",
         {{{ft1320, "10.5"}, {AA, "1e400"}, {Timer2, "3.4"}}},
         0,
         0,
         "Nothing drawn: no run of this race log has an ET, an AA and a Timer 2 value."},
    };
    // Each case builds a log from only the listed cells; a run lacking an ET, an AA or a Timer 2
    // value is left out.
    for (const Case& c : cases) {
        RaceLogModel log = fixture::raceLogOf(c.runs);
        log.txtPF = c.pf;
        const TsrPoints points = buildTsrPoints(log);
        EXPECT_EQ(points.left.size(), c.left) << c.name.toStdString();
        EXPECT_EQ(points.right.size(), c.right) << c.name.toStdString();
        EXPECT_EQ(points.note, c.note) << c.name.toStdString();
    }
    RaceLogModel empty;
    // load() gives a table with one run row; removing row 1 leaves a table with no runs.
    empty.load();
    empty.removeRow(1);
    EXPECT_EQ(buildTsrPoints(empty).note, "Nothing drawn: this race log has no runs.");
}

TEST_F(RaceChartsTest, TsrFromTwoCursorPositions)
{
    struct Move {
        double x1, y1, x2, y2;
        QString caption, label0, label1;
    };
    struct Case {
        QString name;
        std::vector<Move> moves;
    } cases[] = {
        {"rising line",
         {{10.0, 3.0, 10.5, 3.5, "Throttle Stop Ratio: 0.010000", "3.0000,  10.0000",
           "3.5000,  10.5000"}}},
        {"falling line shows positive",
         {{10.0, 3.5, 10.5, 3.0, "Throttle Stop Ratio: 0.010000", "3.5000,  10.0000",
           "3.0000,  10.5000"}}},
        {"same height at first",
         {{10.0, 3.0, 10.5, 3.0, "Throttle Stop Ratio: 0.000000", "3.0000,  10.0000",
           "3.0000,  10.5000"}}},
        {"same height keeps the ratio",
         {{10.0, 3.0, 10.2, 3.5, "Throttle Stop Ratio: 0.025000", "3.0000,  10.0000",
           "3.5000,  10.2000"},
          {10.0, 3.2, 10.2, 3.2, "Throttle Stop Ratio: 0.025000", "3.2000,  10.0000",
           "3.2000,  10.2000"}}},
        {"one above the other keeps the caption",
         {{10.0, 3.0, 10.5, 3.5, "Throttle Stop Ratio: 0.010000", "3.0000,  10.0000",
           "3.5000,  10.5000"},
          {10.3, 3.0, 10.3, 3.5, "Throttle Stop Ratio: 0.010000", "3.0000,  10.3000",
           "3.5000,  10.3000"}}},
        {"one above the other at first",
         {{10.3, 3.0, 10.3, 3.5, "Throttle Stop Ratio", "3.0000,  10.3000", "3.5000,  10.3000"}}},
    };
    for (const Case& c : cases) {
        // A fresh ratio for each case, so a value kept from an earlier move shows only inside a
        // case's own sequence of moves.
        TsrRatio ratio;
        for (const Move& m : c.moves) {
            ratio.cursorsMoved(m.x1, m.y1, m.x2, m.y2);
            // The expected ratios equal |Δy / Δx| / 100: 0.5 / 0.5 / 100 = 0.010000 and 0.5 / 0.2
            // / 100 = 0.025000; equal heights or equal X keep the previous caption.
            EXPECT_EQ(ratio.caption(), m.caption) << c.name.toStdString();
            // Labels give Y before X, four decimals each, separated by a comma and two blanks.
            EXPECT_EQ(ratio.labels()[0], m.label0) << c.name.toStdString();
            EXPECT_EQ(ratio.labels()[1], m.label1) << c.name.toStdString();
            // The line runs between the positions at single precision.
            EXPECT_EQ(ratio.cursorPoints()[0].x(), double(float(m.x1)));
            EXPECT_EQ(ratio.cursorPoints()[0].y(), double(float(m.y1)));
            EXPECT_EQ(ratio.cursorPoints()[1].x(), double(float(m.x2)));
            EXPECT_EQ(ratio.cursorPoints()[1].y(), double(float(m.y2)));
        }
    }
}

TEST_F(RaceChartsTest, EachBuildClearsTheRatio)
{
    TsrRatio ratio;
    // The move gives 0.5 / 0.5, i.e. the ratio 0.010000 read back below as text.
    ratio.cursorsMoved(10.0, 3.0, 10.5, 3.5);
    EXPECT_EQ(ratio.ratioText(), QString("0.010000"));
    ratio.reset();
    EXPECT_EQ(ratio.caption(), "Throttle Stop Ratio");
    EXPECT_EQ(ratio.tsrValue(), 0.f);
    // After reset, ratioText holds no value at all, not merely an empty string.
    EXPECT_FALSE(ratio.ratioText());
}

// ---- performance-factor graph --------------------------------------------------------------

TEST_F(RaceChartsTest, PfRatioAndLineOfARun)
{
    const auto r = runRatio(10.392, 938, 0);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 11333.007696634526, 1e-6);
    // The line spans 250 ft on each side of the run's AA: X is 1188, 938 and 688, and its Y values
    // lie symmetrically about the ET (10.392 ± 0.0220595).
    const auto line = runLine(10.392, 938, *r);
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)[0].x(), 1188.0);
    EXPECT_NEAR((*line)[0].y(), 10.414059457356077, 1e-12);
    EXPECT_EQ((*line)[1], QPointF(938, 10.392));
    EXPECT_EQ((*line)[2].x(), 688.0);
    EXPECT_NEAR((*line)[2].y(), 10.369940542643922, 1e-12);

    struct Case {
        QString name;
        double ET, AA, PF;
        bool ratio;
    } cases[] = {
        {"factor 10 makes k 0", 10.4, 938, 10, false},
        {"one foot above the reference", 10.4, 1, 0, false},
        {"factor beyond a double", 10.4, 938, std::numeric_limits<double>::infinity(), false},
        {"at the reference altitude", 10.4, 0, 0, true},
    };
    // A factor of 10, an AA of 1 ft or an infinite factor give no ratio; an AA of 0 gives one, yet
    // its ratio of 0 has no line.
    for (const Case& c : cases)
        EXPECT_EQ(bool(runRatio(c.ET, c.AA, c.PF)), c.ratio) << c.name.toStdString();
    EXPECT_FALSE(runLine(10.4, 0, 0)); // a ratio of 0 has no line
}

TEST_F(RaceChartsTest, PfBuildAndDrawTheSeason)
{
    RaceLogModel log = season();
    log.txtPF = "";
    PfChart chart;
    // An empty PF field is shown as "0.00" and taken as factor 0.
    const PfOutcome built = chart.build(log);
    EXPECT_TRUE(built.message.isEmpty());
    EXPECT_EQ(built.note, kPfChooseRunNote);
    EXPECT_EQ(chart.txtPF, "0.00");
    EXPECT_EQ(chart.performanceFactor, 0.0);
    // The run list is "All" followed by one item per run, 31 in all for 30 runs.
    ASSERT_EQ(chart.runItems.size(), 31);
    EXPECT_EQ(chart.runItems.front(), "All");
    EXPECT_EQ(chart.runItems.back(), "30");
    ASSERT_EQ(chart.runs().size(), 30u);
    EXPECT_EQ(chart.runs()[20].state, PfChart::Run::NoET);
    EXPECT_EQ(chart.runs()[25].state, PfChart::Run::NoAA);
    EXPECT_TRUE(chart.plots().empty()); // nothing drawn until a run is chosen

    // Choosing "All" draws each drawable run: 30 runs less run 21 (no ET) and run 26 (no AA) give
    // 28 lines.
    EXPECT_TRUE(chart.draw(0).message.isEmpty());
    ASSERT_EQ(chart.plots().size(), 28u);
    const PlotColor white{255, 255, 255}, green{0, 255, 0}, yellow{255, 255, 0};
    auto same = [](PlotColor a, PlotColor b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    EXPECT_TRUE(same(chart.plots()[0].color, white));
    EXPECT_TRUE(same(chart.plots()[1].color, green));
    // Colours cycle through seven entries, so plot 7 repeats plot 0's white.
    EXPECT_TRUE(same(chart.plots()[7].color, white)); // the eighth line starts the colours again
    EXPECT_EQ(chart.plots()[0].points[1], QPointF(938, 10.392));

    // A single run adds to what is shown, in the colour the plot count gives.
    EXPECT_TRUE(chart.draw(2).message.isEmpty());
    ASSERT_EQ(chart.plots().size(), 29u);
    EXPECT_EQ(chart.plots().back().points[1], QPointF(1014, 10.386));
    // A single run is appended after the 28 plots; its colour comes from the plot count, 28 % 7.
    EXPECT_TRUE(same(chart.plots().back().color, plotColors()[28 % 7]));
    EXPECT_EQ(chart.draw(21).note, "Nothing drawn: run 21 has no ET.");
    EXPECT_EQ(chart.draw(26).note, "Nothing drawn: run 26 has no AA.");
    // Runs that cannot be drawn add no plot, leaving the count at 29.
    EXPECT_EQ(chart.plots().size(), 29u);

    // A new choice empties the plots but keeps them: the next single run follows their count.
    chart.build(log);
    // Building again keeps the 29 plots but empties their points, so the next single run takes
    // colour 29 % 7.
    EXPECT_EQ(chart.plots().size(), 29u);
    EXPECT_TRUE(chart.plots()[0].points.empty());
    chart.draw(1);
    EXPECT_TRUE(same(chart.plots().back().color, plotColors()[29 % 7]));
    chart.draw(0);
    // Plots drawn from "All" are coloured by their own index again: plot 3 is yellow.
    EXPECT_TRUE(same(chart.plots()[3].color, yellow));
}

TEST_F(RaceChartsTest, PfRunsThatCannotBeDrawnAreSkipped)
{
    // The notes say what to do next: choose a run after the build, click the chart once lines
    // are drawn; or why nothing can be drawn.
    const QString skipped = "Nothing drawn: this race log has no run with both an ET and an AA.";
    struct Case {
        QString name;
        QString pf;
        std::vector<std::vector<std::pair<int, QString>>> runs;
        QString buildMessage, buildNote, drawMessage, drawNote;
        size_t lines;
    } cases[] = {
        {"three complete runs",
         "1.5",
         {{{ft1320, "10.4"}, {AA, "900"}},
          {{ft1000, "8.6"}, {AA, "950"}},
          {{ft60, "1.4"}, {AA, "1000"}}},
         "",
         kPfChooseRunNote,
         "",
         kPfClickNote,
         3},
        {"factor 10",
         "10",
         {{{ft1320, "10.4"}, {AA, "900"}}, {{ft1320, "10.5"}, {AA, "950"}}},
         kPfBuildFailed,
         "",
         kPfDrawFailed,
         "",
         0},
        {"run at 1 ft among others",
         "0",
         {{{ft1320, "10.4"}, {AA, "1"}}, {{ft1320, "10.5"}, {AA, "950"}}},
         kPfBuildFailed,
         "",
         kPfDrawFailed,
         kPfClickNote,
         1},
        {"run at 0 ft among others",
         "0",
         {{{ft1320, "10.4"}, {AA, "0"}}, {{ft1320, "10.5"}, {AA, "950"}}},
         "",
         kPfChooseRunNote,
         kPfDrawFailed,
         kPfClickNote,
         1},
        {"no run with an AA",
         "0",
         {{{ft1320, "10.4"}}, {{ft1320, "10.5"}, {AA, "x"}}},
         "",
         skipped,
         "",
         skipped,
         0},
        {"a run without time is not drawn at another run's ET",
         "0",
         {{{ft1320, "10.4"}, {AA, "900"}}, {{AA, "950"}}},
         "",
         kPfChooseRunNote,
         "",
         kPfClickNote,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        RaceLogModel log = fixture::raceLogOf(c.runs);
        log.txtPF = c.pf;
        PfChart chart;
        // Build and draw each return a message (an error) and a note (guidance); both are compared
        // case by case, along with the number of lines drawn.
        const PfOutcome built = chart.build(log);
        EXPECT_EQ(built.message, c.buildMessage);
        EXPECT_EQ(built.note, c.buildNote);
        const PfOutcome drawn = chart.draw(0);
        EXPECT_EQ(drawn.message, c.drawMessage);
        EXPECT_EQ(drawn.note, c.drawNote);
        EXPECT_EQ(chart.plots().size(), c.lines);
        // Graph with the same factor: the lines are drawn anew only when a run is chosen.
        if (c.buildMessage.isEmpty()) {
            EXPECT_EQ(chart.recompute().note, c.buildNote);
        }
    }
    // A single run's line is to be brought into view as well.
    PfChart chart;
    RaceLogModel log = fixture::raceLogOf({{{ft1320, "10.4"}, {AA, "900"}}});
    log.txtPF = "1.5";
    chart.build(log);
    // A single run drawn on its own also ends with the click note.
    EXPECT_EQ(chart.draw(1).note, kPfClickNote);
}

TEST_F(RaceChartsTest, PfRecomputeAndEmptyTable)
{
    PfChart chart;
    // Before any race log was chosen.
    EXPECT_EQ(chart.draw(0).message, kPfDrawFailed);
    EXPECT_EQ(chart.draw(1).message, kPfDrawFailed);
    EXPECT_EQ(chart.recompute().message, kPfRecomputeFailed);

    RaceLogModel log =
        fixture::raceLogOf({{{ft1320, "10.4"}, {AA, "900"}}, {{ft1320, "10.5"}, {AA, "1200"}}});
    log.txtPF = "2";
    chart.build(log);
    EXPECT_EQ(chart.txtPF, "2");
    // The ratio before any recompute, compared after the factor is set back to 2.
    const double before = chart.runs()[0].ratio;

    struct Case {
        QString field, after;
        double factor;
        QString message;
    } cases[] = {{"-", "0.00", 0, ""},
                 {"1-2", "0.00", 0, ""},
                 {"5", "5", 5, ""},
                 {"10", "10", 10, kPfRecomputeFailed}};
    // "-" and "1-2" are not numbers: the field becomes "0.00" and the factor 0 without a message.
    // A factor of 10 is kept in the field and the factor, but recompute reports a failure.
    for (const Case& c : cases) {
        chart.txtPF = c.field;
        EXPECT_EQ(chart.recompute().message, c.message) << c.field.toStdString();
        EXPECT_EQ(chart.txtPF, c.after);
        EXPECT_EQ(chart.performanceFactor, c.factor);
    }
    chart.txtPF = "2";
    chart.recompute();
    // Recomputing with the first factor restores the first ratio exactly, and the run counts as
    // drawable again after the failed factor 10.
    EXPECT_EQ(chart.runs()[0].ratio, before);
    EXPECT_EQ(chart.runs()[0].state, PfChart::Run::Drawable);
}

} // namespace
