// What the time sheet and the incremental-times sheet print for the runs of a race log.
#include "racelog/RaceLogModel.h"
#include "reports/SheetTables.h"
#include "support/ReportSupport.h"

#include <gtest/gtest.h>

namespace {
using reportsupport::RunCells;
// Builds a RaceLogModel from a list of runs, each given as column/text pairs.
const auto logOf = reportsupport::raceLogOf;

// Turns UTF-8 literals into the QString row the sheet functions return, for direct comparison.
std::vector<QString> cells(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.emplace_back(QString::fromUtf8(t));
    return out;
}
} // namespace

TEST(TimeSheet, HeadingsFollowTheShownColumns)
{
    RaceLogModel log = logOf({});
    EXPECT_EQ(timeSheetTable(log).heading2,
              cells({"RUN", "TIME", "LANE", "TIME", "DELAY", "60'", "330'", "ET", "MPH", "ET",
                     "MPH", "ET", "MPH", "2", "IN"}));
    EXPECT_EQ(timeSheetTable(log).heading1,
              cells({" ", " ", " ", "REAC", "BOX", " ", " ", "660'", "660'", "1000'", "1000'",
                     "1320'", "1320'", "TIMER", "DIAL"}));
    // Setting a width of 0 hides a column. With every column from Lane on hidden, only RUN and
    // TIME remain.
    for (int c = LogCol::Lane; c < kLogCols; ++c)
        log.setColWidth(c, 0);
    EXPECT_EQ(timeSheetTable(log).heading2, cells({"RUN", "TIME"}));
    // A width of 1 is enough to show a column, just as 1140 is; both heading rows gain the
    // column's two texts.
    log.setColWidth(LogCol::mph660, 1);
    log.setColWidth(LogCol::DialIn, 1140);
    EXPECT_EQ(timeSheetTable(log).heading1, cells({" ", " ", "660'", "DIAL"}));
    EXPECT_EQ(timeSheetTable(log).heading2, cells({"RUN", "TIME", "MPH", "IN"}));
}

TEST(TimeSheet, CellsOfARun)
{
    struct Case {
        const char* name;
        RunCells run;
        // Only the first nine cells of the row are compared (see first below).
        std::vector<QString> expected; // run, time, lane, RT, box, 60, 330, 660, 660 MPH
    };
    const std::vector<Case> cases = {
        {"dated run with time",
         {{LogCol::Date, "04/18/2026"},
          {LogCol::Time, "3:07 PM"},
          {LogCol::Lane, "Left"},
          {LogCol::RT, "0.5"},
          {LogCol::DelayBox, "x"},
          {LogCol::ft60, "1.1"},
          {LogCol::mph660, "101"}},
         cells({"1)  04-18", "03:07p", "Left", ".5000", " ", "1.1000", " ", " ", "101.00"})},
        // Run, ")", two blanks and the blank of a missing date.
        {"run without date or time",
         {{LogCol::ft330, "4.2"}, {LogCol::ft660, "6.4567"}},
         cells({"1)   ", " ", " ", " ", " ", " ", "4.2000", "6.4567", " "})},
        {"morning time and a number rounded",
         {{LogCol::Time, "09:05"}, {LogCol::DelayBox, "0.12345"}},
         cells({"1)   ", "09:05a", " ", " ", "0.123", " ", " ", " ", " "})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetTable sheet = timeSheetTable(logOf({c.run}));
        ASSERT_EQ(sheet.rows.size(), 1u);
        const std::vector<QString> first(sheet.rows[0].begin(), sheet.rows[0].begin() + 9);
        EXPECT_EQ(first, c.expected);
    }
}

TEST(TimeSheet, RunNumberIsTheRowNotTheGridText)
{
    RaceLogModel log = logOf({{}, {}, {{LogCol::Date, "7/4/2026"}}});
    // The grid's Run text is set to "17", yet both sheets number this run 3 from its position in
    // the log.
    log.setTextMatrix(3, LogCol::Run, "17");
    const SheetTable sheet = timeSheetTable(log);
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[2][0], "3)  07-04");
    EXPECT_EQ(incrementalTimesTable(log).rows[2][0], "3");
}

TEST(IncrementalTimes, IntervalsBetweenMarks)
{
    struct Case {
        const char* name;
        RunCells run;
        std::vector<QString> expected; // run, 60-330, 330-660, 660-1000, 1000-1320, FULL
    };
    const std::vector<Case> cases = {
        {"quarter mile",
         {{LogCol::ft60, "1.000"},
          {LogCol::ft330, "3.900"},
          {LogCol::ft660, "6.100"},
          {LogCol::ft1000, "7.900"},
          {LogCol::ft1320, "9.400"}},
         cells({"1", "2.9000", "2.2000", "1.8000", "1.5000", "5.5000"})},
        {"eighth mile: missing marks print blank, not negative",
         {{LogCol::ft60, "1.000"}, {LogCol::ft330, "3.900"}, {LogCol::ft660, "6.100"}},
         cells({"1", "2.9000", "2.2000", " ", " ", " "})},
        {"no 60 ft time",
         {{LogCol::ft330, "3.9"}, {LogCol::ft1320, "9.4"}},
         cells({"1", " ", " ", " ", " ", " "})},
        {"no 330 ft time",
         {{LogCol::ft60, "1.0"}, {LogCol::ft660, "6.1"}},
         cells({"1", " ", " ", " ", " ", " "})},
        {"60 ft not a number",
         {{LogCol::ft60, "abc"}, {LogCol::ft330, "3.9"}},
         cells({"1", " ", " ", " ", " ", " "})},
        {"a 1000 ft mark missing in a quarter-mile run",
         {{LogCol::ft60, "1.0"},
          {LogCol::ft330, "3.9"},
          {LogCol::ft660, "6.1"},
          {LogCol::ft1320, "9.4"}},
         cells({"1", "2.9000", "2.2000", " ", " ", "5.5000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetTable sheet = incrementalTimesTable(logOf({c.run}));
        ASSERT_EQ(sheet.rows.size(), 1u);
        EXPECT_EQ(sheet.rows[0], c.expected);
    }
    const SheetTable sheet = incrementalTimesTable(logOf({}));
    EXPECT_EQ(sheet.heading1, cells({" ", "60'", "330'", "660'", "1000'", " "}));
    EXPECT_EQ(sheet.heading2, cells({"RUN", "330'", "660'", "1000'", "1320'", "FULL "}));
}
