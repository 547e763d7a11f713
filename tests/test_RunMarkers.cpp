/*
 * Tests loadAnnotations, which places one marker per run on each open trend window, in the order
 * WS, ABP, RH, ADR, CF, GR, VP, then AA on the AADA window. Runs are read through a RunCellText
 * callback built by grid, and FakeViews records every marker as "window:marker name [page run] x
 * value". The x position is the run's time of day as a fraction of a day. Runs or values that
 * cannot be placed are skipped, but a correction factor that cannot be computed stops the command
 * with a critical box.
 */
#include "graphs/RunMarkers.h"
#include "racelog/RaceLogModel.h"
#include "support/FakeWeatherViews.h"
#include "support/MsgBoxRecorder.h"

#include <QTime>
#include <gtest/gtest.h>
#include <map>

namespace {

using testenv::FakeViews;

// Runs of a race log by run number: time and the cells that the markers read.
struct RaceRun {
    QString time, WS, ABP, RH, ADR, Temp, VP, GR, AA;
};

RunCellText grid(const std::vector<RaceRun>& runs)
{
    // Runs are numbered from 1 and the vector is captured by copy; columns outside the listed ones
    // read as empty text.
    return [runs](int run, int col) -> QString {
        const RaceRun& r = runs.at(run - 1);
        switch (col) {
        case LogCol::Time:
            return r.time;
        case LogCol::WS:
            return r.WS;
        case LogCol::ABP:
            return r.ABP;
        case LogCol::RH:
            return r.RH;
        case LogCol::ADR:
            return r.ADR;
        case LogCol::Temp:
            return r.Temp;
        case LogCol::VP:
            return r.VP;
        case LogCol::GR:
            return r.GR;
        case LogCol::AA:
            return r.AA;
        default:
            return QString();
        }
    };
}

const RaceRun kFull{"02:15pm", "5", "29.5", "45", "0.9876", "80", "0.5", "78", "1234"};
QString x(const char* time)
{
    // Seconds since midnight divided by 86400: 2:15pm is 51300 s, which gives 0.59375.
    return numberText(float(QTime(0, 0).secsTo(*parseTime(time)) / 86400.0));
}

class RunMarkers : public ::testing::Test {
protected:
    FakeViews views;
    MsgBoxRecorder boxes;
};

TEST_F(RunMarkers, EveryOpenTrendWindowGetsTheRunInTheMarkerOrder)
{
    // With every window open, each one receives the run's marker.
    views.openAll();
    ASSERT_TRUE(loadAnnotations(views.state.views, "PRO", 1, grid({kFull})));
    const QString at = x("2:15pm");
    EXPECT_EQ(at, "0.59375");
    EXPECT_EQ(
        views.events,
        QStringList(
            {"WS:marker WS [PRO 1] " + at + " 5", "ABP:marker ABP [PRO 1] " + at + " 29.5",
             "RH:marker RH [PRO 1] " + at + " 45", "ADR:marker ADR [PRO 1] " + at + " 0.9876",
             "CF:marker CF [PRO 1] " + at + " 1.051389", "GR:marker GR [PRO 1] " + at + " 78",
             "VP:marker VP [PRO 1] " + at + " 0.5", "AADA:marker AA [PRO 1] " + at + " 1234"}));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RunMarkers, RunsAndValuesThatCannotBePlacedAreSkipped)
{
    RaceRun noTime = kFull;
    noTime.time = "";
    RaceRun badTime = kFull;
    badTime.time = "later";
    RaceRun noWS = kFull;
    noWS.WS = "";
    RaceRun noTemp = kFull;
    noTemp.Temp = "hot";
    RaceRun dateAndTime = kFull;
    dateAndTime.time = "12/10/2026 9:00am";
    struct Case {
        const char* what;
        QStringList open;
        QString page;
        std::vector<RaceRun> runs;
        QStringList markers;
    };
    const Case cases[] = {
        {"no trend window open", {}, "PRO", {kFull, kFull}, {}},
        {"an untimed run costs only its own markers",
         {"WS"},
         "PRO",
         {kFull, noTime, badTime, kFull},
         {"WS:marker WS [PRO 1] 0.59375 5", "WS:marker WS [PRO 4] 0.59375 5"}},
        {"a run without wind speed is marked on ABP only",
         {"WS", "ABP"},
         "PRO",
         {noWS},
         {"ABP:marker ABP [PRO 1] 0.59375 29.5"}},
        {"CF needs all three of Temp, ABP and VP",
         {"CF"},
         "PRO",
         {noTemp, kFull},
         {"CF:marker CF [PRO 2] 0.59375 1.051389"}},
        {"an empty page identifier leaves the blank",
         {"GR"},
         "",
         {kFull},
         {"GR:marker GR [ 1] 0.59375 78"}},
        {"a date with the time places it by the time of day",
         {"GR"},
         "A",
         {dateAndTime},
         {"GR:marker GR [A 1] 0.375 78"}},
    };
    for (const Case& c : cases) {
        // Each case gets fresh views, so events do not carry over.
        FakeViews fresh;
        fresh.open(c.open);
        EXPECT_TRUE(loadAnnotations(fresh.state.views, c.page, int(c.runs.size()), grid(c.runs)))
            << c.what;
        EXPECT_EQ(fresh.events, c.markers) << c.what;
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RunMarkers, ACorrectionFactorThatCannotBeComputedStopsWithTheMessage)
{
    views.open({"CF", "GR"});
    RaceRun same = kFull;
    // VP equal to ABP makes the correction factor impossible to compute.
    same.VP = same.ABP;
    EXPECT_FALSE(loadAnnotations(views.state.views, "PRO", 3, grid({kFull, kFull, same})));
    EXPECT_EQ(views.events.filter("CF:marker").size(), 2);
    // Runs 1 and 2 are marked in full; run 3 stops at CF, which comes before GR in the order.
    EXPECT_EQ(views.events.filter("GR:marker").size(), 2); // run 3 stopped before GR
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, "Unable to load all annotations!");
    EXPECT_EQ(boxes.calls()[0].title, "Cirrodyn - Annotations");
    EXPECT_EQ(boxes.calls()[0].icon(), vbCritical);
}

TEST_F(RunMarkers, RunningTheCommandTwiceDoublesTheMarkers)
{
    views.open({"WS"});
    loadAnnotations(views.state.views, "PRO", 2, grid({kFull, kFull}));
    loadAnnotations(views.state.views, "PRO", 2, grid({kFull, kFull}));
    // Markers are not checked for duplicates, so two calls over two runs leave four.
    EXPECT_EQ(views.events.size(), 4);
}

} // namespace
