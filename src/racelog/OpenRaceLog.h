#pragma once
// What other windows may do with an open race log window: read its runs and fields, and set
// its performance factor and throttle-stop ratio. A race log window in RaceLogs offers this
// beside RaceLogWindow; the race-log charts reach it through their guarded list entries.
#include "RaceLogModel.h"

#include <QString>

class OpenRaceLog {
public:
    virtual ~OpenRaceLog() = default;
    // The grid and the property fields as the window shows them now.
    virtual const RaceLogModel& raceLogModel() const = 0;
    // The performance factor and throttle-stop ratio fields, set as if typed.
    virtual void setTxtPF(const QString& text) = 0;
    virtual void setTxtTSR(const QString& text) = 0;
};
