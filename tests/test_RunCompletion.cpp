/*
 * Tests the run-completion command: a reference run's finish time and the current run's partial
 * times, AA values and PF give the finish the current run should have had. planRunCompletion(log,
 * row) holds the unrounded result, and runComplete(log) asks through a message box before writing
 * anything. MsgBoxRecorder answers each box with the given button and keeps the calls, so prompts,
 * titles and buttons can be checked exactly. Yes writes the rounded finish into the current run's
 * cell and adds a record to the notes; No, missing inputs and failures leave the log as it was.
 */
#include "platform/MessageBox.h"
#include "racelog/RunCompletion.h"
#include "support/MsgBoxRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// A loaded log with `runs` run rows, reference run 1, current run `current`.
RaceLogModel logWithRuns(int runs, int current)
{
    RaceLogModel log;
    log.load();
    // Starts at 2 because the loaded log is taken to hold run 1; a count of 1 or less adds no
    // rows.
    for (int r = 2; r <= runs; ++r) {
        log.addRow(QString::number(r));
        log.cboRefRunItems.append(QString::number(r));
    }
    // Row selects the current run that runComplete works on.
    log.Row = current;
    return log;
}

// Quarter mile: reference run 1 with 1000 ft 8.4, 1320 ft 10.5, AA 2000; run 2 with 1000 ft 8.5
// and AA 2300; PF 1.
RaceLogModel quarterMile()
{
    RaceLogModel log = logWithRuns(2, 2);
    log.setTextMatrix(1, LogCol::ft1000, "8.4");
    log.setTextMatrix(1, LogCol::ft1320, "10.5");
    log.setTextMatrix(1, LogCol::AA, "2000");
    log.setTextMatrix(2, LogCol::ft1000, "8.5");
    log.setTextMatrix(2, LogCol::AA, "2300");
    log.txtPF = "1";
    return log;
}

// Eighth mile: reference run 1 with 330 ft 5.2, 660 ft 6.6, AA 1000; run 2 with 330 ft 5.25 and AA
// 900; PF 2.
RaceLogModel eighthMile()
{
    RaceLogModel log = logWithRuns(2, 2);
    log.setTextMatrix(1, LogCol::ft330, "5.2");
    log.setTextMatrix(1, LogCol::ft660, "6.6");
    log.setTextMatrix(1, LogCol::AA, "1000");
    log.setTextMatrix(2, LogCol::ft330, "5.25");
    log.setTextMatrix(2, LogCol::AA, "900");
    log.txtPF = "2";
    return log;
}
} // namespace

TEST(RunCompletion, WorkedExamplesAskAndNoteTheirExactTexts)
{
    struct Case {
        const char* name;
        RaceLogModel log;
        QString question;
        QString notes;
        int finish;
        QString finishText;
    };
    const Case cases[] = {
        {"quarter mile", quarterMile(),
         "Using run #1 as a reference run and run completing\r\nrun #2, its ET should be "
         "10.6048.\r\n\r\n"
         "Do you want to overwirte your current 1320ft ET of ?",
         "Run #2\r\n1/4 mile ET: \r\nRun Completed to: 10.6048", LogCol::ft1320, "10.6048"},
        {"eighth mile", eighthMile(),
         "Using run #1 as a reference run and run completing\r\nrun #2, its ET should be "
         "6.6491.\r\n\r\n"
         "Do you want to overwirte your current 660ft ET of ?",
         "Run #2\r\n1/8 mile ET: \r\nRun Completed to: 6.6491", LogCol::ft660, "6.6491"},
    };
    // Each case copies its log so that one answer does not carry into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceLogModel log = c.log;
        MsgBoxRecorder boxes(vbYes);
        // The recorder answers Yes, so the finish is written and the command reports success.
        EXPECT_TRUE(runComplete(log));
        ASSERT_EQ(boxes.calls().size(), 1u);
        const MsgBoxCall& box = boxes.calls()[0];
        EXPECT_EQ(box.prompt, c.question);
        EXPECT_EQ(box.title, "Run Complete");
        // Yes/No buttons with a question icon, and No, the second button, as the default.
        EXPECT_EQ(box.buttons, vbYesNo + vbQuestion + vbDefaultButton2);
        // The old finish cell is empty, so "ET: " is followed by nothing before the line break.
        EXPECT_EQ(log.txtNotes, c.notes);
        EXPECT_EQ(log.cellText(2, c.finish), c.finishText);
    }
    // The planned value is unrounded; the texts show it to four decimals, so 10.604835565 becomes
    // 10.6048 and 6.64905752 becomes 6.6491.
    const RunCompletionPlan plan = planRunCompletion(quarterMile(), 2);
    EXPECT_NEAR(plan.shouldBe, 10.604835565, 1e-12);
    EXPECT_NEAR(planRunCompletion(eighthMile(), 2).shouldBe, 6.64905752, 1e-12);
}

TEST(RunCompletion, OldFinishTextAndEarlierNotesAreKept)
{
    RaceLogModel log = quarterMile();
    log.setTextMatrix(2, LogCol::ft1320, "10.7");
    log.txtNotes = "windy";
    MsgBoxRecorder boxes(vbYes);
    runComplete(log);
    // The prompt quotes the finish text that is about to be replaced.
    EXPECT_TRUE(boxes.calls()[0].prompt.endsWith("current 1320ft ET of 10.7?"));
    // Earlier notes stay first, with a blank line between them and the new record.
    EXPECT_EQ(log.txtNotes,
              "windy\r\n\r\nRun #2\r\n1/4 mile ET: 10.7\r\nRun Completed to: 10.6048");
    EXPECT_EQ(log.cellText(2, LogCol::ft1320), "10.6048");
}

TEST(RunCompletion, AnsweringNoChangesNothing)
{
    RaceLogModel log = quarterMile();
    MsgBoxRecorder boxes(vbNo);
    // No still costs one box, but the command returns false and writes neither the notes nor the
    // finish.
    EXPECT_FALSE(runComplete(log));
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(log.txtNotes, "");
    EXPECT_EQ(log.cellText(2, LogCol::ft1320), "");
}

TEST(RunCompletion, ReferenceRunAsCurrentRunIsAskedAsUsual)
{
    RaceLogModel log = quarterMile();
    log.Row = 1;
    const RunCompletionPlan plan = planRunCompletion(log, 1);
    ASSERT_EQ(plan.outcome, RunCompletionPlan::Outcome::Ready);
    // Reference and current are the same run here, and k·(10.5 − 8.4) is about 1.6e-5, so the
    // value stays just above 10.5 and the prompt shows 10.5000.
    const double k = 8.5E-06 - 8.5E-07;
    EXPECT_NEAR(plan.shouldBe, 10.5 + k * (10.5 - 8.4), 1e-12);
    EXPECT_TRUE(plan.question.contains("run #1, its ET should be 10.5000."));
}

// Each change removes or spoils one input; the command then returns false without any box and
// leaves the notes empty.
TEST(RunCompletion, MissingInputsStopSilently)
{
    const std::pair<const char*, std::function<void(RaceLogModel&)>> cases[] = {
        {"quarter-mile reference, current run has only 330 ft",
         [](RaceLogModel& l) {
             l.setTextMatrix(2, LogCol::ft1000, "");
             l.setTextMatrix(2, LogCol::ft330, "5.3");
         }},
        {"current run without AA", [](RaceLogModel& l) { l.setTextMatrix(2, LogCol::AA, ""); }},
        {"reference run without AA", [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::AA, "x"); }},
        {"reference run without finish",
         [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::ft1320, ""); }},
        {"reference run without 1000 or 330 ft",
         [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::ft1000, ""); }},
        {"PF not numeric", [](RaceLogModel& l) { l.txtPF = "-"; }},
        {"caption row current", [](RaceLogModel& l) { l.Row = 0; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        RaceLogModel log = quarterMile();
        change(log);
        MsgBoxRecorder boxes(vbYes);
        EXPECT_FALSE(runComplete(log));
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(log.txtNotes, "");
    }
}

// Unlike missing inputs, these cases end in one critical box titled "Cirrodyn - Run Complete".
TEST(RunCompletion, ReferenceBeyondTheGridOrOverflowShowsTheFailure)
{
    RaceLogModel beyond = quarterMile();
    // A reference run 3 is listed, but the grid holds only rows 1 and 2.
    beyond.cboRefRunItems << "3";
    {
        // Any box raised by selecting the list entry goes to this recorder, which is scoped to the
        // block, so the loop's recorders start empty.
        MsgBoxRecorder highlight;
        beyond.setRefRunListIndex(2);
    }
    RaceLogModel overflow = quarterMile();
    // 1E400 is beyond the range of a double.
    overflow.setTextMatrix(2, LogCol::AA, "1E400");
    RaceLogModel current = quarterMile();
    // Row 7 points past the last grid row.
    current.Row = 7;
    // The intermediate piece overflows before the missing finish time is looked at.
    RaceLogModel early = quarterMile();
    early.txtPF = "1E308";
    early.setTextMatrix(2, LogCol::AA, "1E300");
    early.setTextMatrix(1, LogCol::ft1320, "");
    for (RaceLogModel* log : {&beyond, &overflow, &current, &early}) {
        MsgBoxRecorder boxes(vbYes);
        EXPECT_FALSE(runComplete(*log));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].prompt, "Unable to run complete this run!");
        EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Run Complete");
        EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
    }
}
