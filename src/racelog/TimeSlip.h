#pragma once
// The time-slip table: the slips of the time-slip reader's log, read two records at a time, and
// the search for a car's slip near a run.
#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

class RaceLogModel;

// 21 text fields: 1 date and time, 2 category and session, 4 car number, 6 lane, 9 reaction
// time, 10 to 17 the incremental times and speeds.
using TimeSlipRecord = std::array<QString, 21>;

extern std::vector<TimeSlipRecord> timeSlips;
extern qint32 timeSlipIndex; // first record of the last pair read; -2 when empty
extern qint32 timeSlipUpper; // last record; -1 when empty

inline const QString kSlipreaderKey = QStringLiteral("SOFTWARE\\Slipreader\\LogFile\\");

// Empties the table.
void resetTimeSlips();

// Reads the reader's log named by "LogFile" under kSlipreaderKey. False, silently and with the
// table as it was, when the value is missing or no file is there; false after the error box,
// with the table empty, when the file cannot be read or its items run out inside a pair.
bool loadTimeSlips();

// The same reading from text already at hand: fills the table and returns false, with the
// table empty, when the items run out inside a pair. Shows nothing.
bool readTimeSlips(const QByteArray& content);

// Loads the table afresh and returns the first record of carNumber (exact text) whose moment
// lies less than 15 whole minutes from runMoment, or -1.
qint32 FindTimeSlip(const QDateTime& runMoment, const QString& carNumber);

// The slip's time, lane, reaction time and incremental times into run row of the log. Returns
// false, with nothing written, when the row is not a run row.
bool applyTimeSlip(RaceLogModel& log, qint64 row, const TimeSlipRecord& slip);
