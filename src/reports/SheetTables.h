#pragma once
// What the two race log sheets print: their two heading rows and one row of cell texts per run,
// taken from the race log's grid. Drawing them is SheetPrint's.
#include <QString>
#include <vector>

class RaceLogModel;

struct SheetTable {
    std::vector<QString> heading1;
    std::vector<QString> heading2;
    std::vector<std::vector<QString>> rows; // rows[i] is run i + 1; empty texts are " "
};

// The time sheet: run, time, and each of the columns Lane, RT, Delay Box, 60 ft to 1320 MPH,
// Timer 2 and Dial-In that the race log shows.
SheetTable timeSheetTable(const RaceLogModel& log);
// The incremental-times sheet: the run and the times from mark to mark (60 to 330, 330 to 660,
// 660 to 1000, 1000 to 1320) and FULL (330 to 1320). A run without its 60 ft or 330 ft time
// has all five blank; an interval whose other mark is missing is blank too.
SheetTable incrementalTimesTable(const RaceLogModel& log);
