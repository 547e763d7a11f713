/*
 * Checks the race-log prediction against one fixed reference run. Each test builds a fresh log
 * from referenceLog, applies a change, and calls updatePredictions with the VP Variance switch. It
 * then compares the caption and pager text, or checks that nothing was written and counts the
 * failure boxes held by the fixture's MsgBoxRecorder. TearDown puts the switch back, so one test's
 * VP setting does not reach the next. The last test calls computePrediction directly to see both
 * publications in order, and checks the referenceRunET row lookup.
 */
#include "platform/MessageBox.h"
#include "racelog/Prediction.h"
#include "shared/LiveReading.h"
#include "support/MsgBoxRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// The worked example: reference run 1 (1320 ft 10.5, AA 2000, Timer 2 3.5, VP 0.5) and the
// fields AA 2500, PF 1, target ET 10.6, TSR 0.05, VP 0.4; slot 0, no page identifier.
RaceLogModel referenceLog()
{
    RaceLogModel log;
    log.load();
    log.setTextMatrix(1, LogCol::ft1320, "10.5");
    log.setTextMatrix(1, LogCol::AA, "2000");
    log.setTextMatrix(1, LogCol::Timer2, "3.5");
    log.setTextMatrix(1, LogCol::VP, "0.5");
    // The form fields are the current conditions, and row 1 of the grid is the run they are
    // compared with; every expected line below comes from this pair.
    log.txtAA = "2500";
    log.txtPF = "1";
    log.txtTargetET = "10.6";
    log.txtTSR = "0.05";
    log.txtVP = "0.4";
    return log;
}

// One table row: deltaVP sets the VP Variance switch, change edits the log before predicting, and
// caption is the whole expected caption, from which the pager text is also derived.
struct Case {
    const char* name;
    bool deltaVP;
    std::function<void(RaceLogModel&)> change;
    QString caption;
};

class PredictionTest : public ::testing::Test {
protected:
    Switches switches;
    // Sets bDeltaVP back to false after each test, so later tests start with VP Variance off.
    void TearDown() override { switches.bDeltaVP = false; }
    // Records the message boxes raised during the test; calls() lists them in order, so tests
    // compare counts taken before and after a step.
    MsgBoxRecorder boxes;
};
} // namespace

TEST_F(PredictionTest, WorkedExamplesGiveTheirExactLines)
{
    auto none = [](RaceLogModel&) {};
    // The VP piece is the row VP minus the field VP, signed and with three decimals: 0.5 - 0.4
    // gives VP+0.100 and 0.348 - 0.4 gives VP-0.052. Timer2 3.5 gives TS 3.7896 and 0.1 gives
    // .3896, which is printed without its leading zero.
    const Case cases[] = {
        {"complete line", true, none, "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896 VP+0.100"},
        {"VP Variance off", false, none, "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896"},
        {"negative VP change", true,
         [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::VP, "0.348"); },
         "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896 VP-0.052"},
        {"no target ET: ET piece alone, no VP piece", true,
         [](RaceLogModel& l) { l.txtTargetET = ""; }, "Race Log# 1  ET: 10.5402"},
        {"small positive timer still shown", false,
         [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::Timer2, "0.1"); },
         "Race Log# 1  ET: 10.5402  TS @ 10.60: .3896"},
        {"negative timer leaves the ET and VP pieces", true,
         [](RaceLogModel& l) {
             // Target 9.0 with TSR 0.5 drives the throttle-stop value below zero, so that piece is
             // dropped, while the ET and VP pieces remain.
             l.txtTargetET = "9.0";
             l.txtTSR = "0.5";
             l.txtAA = "2000";
         },
         "Race Log# 1  ET: 10.5001 VP+0.100"},
        {"best ET from 1000 ft", false,
         [](RaceLogModel& l) {
             // With 1320 ft empty, the ET comes from the 1000 ft column: 6.5 at 1500 moved to 1200
             // with PF 0 gives 6.4835.
             l.setTextMatrix(1, LogCol::ft1320, "");
             l.setTextMatrix(1, LogCol::ft1000, "6.5");
             l.setTextMatrix(1, LogCol::AA, "1500");
             l.txtAA = "1200";
             l.txtPF = "0";
             l.txtTargetET = "";
         },
         "Race Log# 1  ET: 6.4835"},
        {"equal altitudes still add k", false,
         [](RaceLogModel& l) {
             // The same altitude with PF 0 still gives 10.0001, so the extra 0.0001 is added even
             // when the altitude term is zero.
             l.setTextMatrix(1, LogCol::ft1320, "10");
             l.setTextMatrix(1, LogCol::AA, "1000");
             l.txtAA = "1000";
             l.txtPF = "0";
             l.txtTargetET = "";
         },
         "Race Log# 1  ET: 10.0001"},
        {"VP change of exactly 0.01 is not shown", true,
         [](RaceLogModel& l) {
             // A change of 0.01 - 0 is exactly at the limit and stays hidden, just like a zero
             // change.
             l.setTextMatrix(1, LogCol::VP, "0.01");
             l.txtVP = "0";
         },
         "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896"},
        {"equal VP is not shown", true, [](RaceLogModel& l) { l.txtVP = "0.5"; },
         "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896"},
        {"VP field not numeric skips the VP piece", true, [](RaceLogModel& l) { l.txtVP = "."; },
         "Race Log# 1  ET: 10.5402  TS @ 10.60: 3.7896"},
        {"slot 2", false, [](RaceLogModel& l) { l.iIndex = 2; },
         "Race Log# 3  ET: 10.5402  TS @ 10.60: 3.7896"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the changes never stack.
        RaceLogModel log = referenceLog();
        c.change(log);
        switches.bDeltaVP = c.deltaVP;
        updatePredictions(log, switches.bDeltaVP);
        EXPECT_EQ(log.caption, c.caption);
        // The pager text swaps the caption's "Race Log# n  " lead for "RaceLog# n> " and keeps the
        // rest; for slot 2 that is "Race Log# 3  " becoming "RaceLog# 3> ".
        const QString n = QString::number(log.iIndex + 1);
        EXPECT_EQ(log.sPagerMessage,
                  "RaceLog# " + n + "> " + c.caption.mid(QString("Race Log# " + n + "  ").size()));
    }
    // No case in the table fails, so no box may have been raised.
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PredictionTest, PageIdentifierLeadsCaptionAndPagerText)
{
    RaceLogModel log = referenceLog();
    // A page identifier replaces the "Race Log# n" lead in both texts, and sPrediction holds the
    // prediction with no lead at all.
    log.txtPageIdentifier = "SS";
    updatePredictions(log, switches.bDeltaVP);
    EXPECT_EQ(log.caption, "SS  ET: 10.5402  TS @ 10.60: 3.7896");
    EXPECT_EQ(log.sPagerMessage, "SS> ET: 10.5402  TS @ 10.60: 3.7896");
    EXPECT_EQ(log.sPrediction, "ET: 10.5402  TS @ 10.60: 3.7896");
}

TEST_F(PredictionTest, NonNumericInputsChangeNothingAndShowNothing)
{
    // Each change makes one required input unusable; the prediction then stops quietly, leaves the
    // earlier texts and raises no box.
    const std::pair<const char*, std::function<void(RaceLogModel&)>> cases[] = {
        {"no numeric ET in the reference row",
         [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::ft1320, "x"); }},
        {"reference AA", [](RaceLogModel& l) { l.setTextMatrix(1, LogCol::AA, ""); }},
        {"txtAA", [](RaceLogModel& l) { l.txtAA = "-"; }},
        {"txtPF", [](RaceLogModel& l) { l.txtPF = ""; }},
        {"no reference run chosen", [](RaceLogModel& l) { l.setRefRunListIndex(-1); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        RaceLogModel log = referenceLog();
        // Markers that show whether anything was written.
        log.caption = "before";
        log.sPagerMessage = "pager before";
        change(log);
        updatePredictions(log, switches.bDeltaVP);
        EXPECT_EQ(log.caption, "before");
        EXPECT_EQ(log.sPagerMessage, "pager before");
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PredictionTest, ReferenceRunBeyondTheGridFailsWithTheBoxAtEveryCall)
{
    RaceLogModel log = referenceLog();
    // Three list entries, but the grid has no row for the third, as the last test's
    // referenceRunET(log, 2) shows.
    log.cboRefRunItems = QStringList{"1", "2", "3"};
    ASSERT_FALSE(log.setRefRunListIndex(2)); // the highlight's own box
    // The index stays at 2 even though the highlight failed.
    ASSERT_EQ(log.cboRefRunListIndex(), 2);
    log.caption = "before";
    // Taken after the highlight's box, so only the prediction's boxes are counted.
    const size_t before = boxes.calls().size();
    updatePredictions(log, switches.bDeltaVP);
    updatePredictions(log, switches.bDeltaVP);
    // Unlike the quiet stops above, a run beyond the grid raises the failure box on every call:
    // two calls, two boxes.
    ASSERT_EQ(boxes.calls().size(), before + 2);
    const MsgBoxCall& box = boxes.calls().back();
    EXPECT_EQ(box.prompt, "Failed to make a valid prediction!");
    EXPECT_EQ(box.title, "Predict");
    EXPECT_EQ(box.icon(), vbInformation);
    EXPECT_EQ(box.buttonSet(), vbOKOnly);
    EXPECT_EQ(log.caption, "before");
}

TEST_F(PredictionTest, OverflowFailsAndKeepsWhatWasPublishedBeforeIt)
{
    // Overflow in the ET piece: nothing published.
    RaceLogModel early = referenceLog();
    early.caption = "before";
    // 1E308 overflows in the ET step, before anything is published, so the caption keeps its
    // marker.
    early.txtAA = "1E308";
    updatePredictions(early, switches.bDeltaVP);
    EXPECT_EQ(early.caption, "before");
    // The recorder spans the whole test, so the counts below go up across the three logs.
    ASSERT_EQ(boxes.calls().size(), 1u);

    // Overflow in the throttle-stop piece: the ET piece stays published.
    RaceLogModel late = referenceLog();
    // 1E308 in TSR overflows only in the throttle-stop step, after the ET piece was published, so
    // that piece stays in the caption.
    late.txtTSR = "1E308";
    updatePredictions(late, switches.bDeltaVP);
    EXPECT_EQ(late.caption, "Race Log# 1  ET: 10.5402");
    ASSERT_EQ(boxes.calls().size(), 2u);

    // A numeric text beyond a double is the overflow too, not a silent stop.
    RaceLogModel huge = referenceLog();
    // 1E400 does not fit a double, yet it still counts as numeric and gives the overflow box, not
    // the quiet non-numeric stop.
    huge.setTextMatrix(1, LogCol::AA, "1E400");
    updatePredictions(huge, switches.bDeltaVP);
    EXPECT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls().back().prompt, "Failed to make a valid prediction!");
}

TEST_F(PredictionTest, OneFailureBoxAtATimePerLog)
{
    RaceLogModel log = referenceLog();
    log.txtAA = "1E308";
    int shown = 0;
    // Live readings arrive while the box is up and predict again.
    setMsgBoxHandler([&](const MsgBoxCall&) {
        ++shown;
        updatePredictions(log, switches.bDeltaVP);
        updatePredictions(log, switches.bDeltaVP);
        return vbOK;
    });
    updatePredictions(log, switches.bDeltaVP);
    EXPECT_EQ(shown, 1);
    // Once it is closed the next failure is reported again.
    updatePredictions(log, switches.bDeltaVP);
    EXPECT_EQ(shown, 2);
    // The handler captures this test's locals by reference, so it must be removed before they go
    // away.
    setMsgBoxHandler(nullptr);
}

TEST_F(PredictionTest, ComputationPublishesTwiceWhenItReachesTheThrottleStop)
{
    RaceLogModel log = referenceLog();
    // Returns each publication in order: first the ET piece alone, then the full line with the
    // throttle-stop and VP pieces.
    const PredictionResult r = computePrediction(log, true);
    ASSERT_EQ(r.published.size(), 2u);
    EXPECT_EQ(r.published[0], "ET: 10.5402");
    EXPECT_EQ(r.published[1], "ET: 10.5402  TS @ 10.60: 3.7896 VP+0.100");
    EXPECT_FALSE(r.failed);
    // Gives row 1's 1320 ft text, an empty string for row 0, and nullopt for row 2, which the grid
    // lacks.
    EXPECT_EQ(referenceRunET(log, 1), QString("10.5"));
    EXPECT_EQ(referenceRunET(log, 0), QString());
    EXPECT_EQ(referenceRunET(log, 2), std::nullopt);
}
