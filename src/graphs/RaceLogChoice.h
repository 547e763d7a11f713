#pragma once
// The race-log list of the chart windows. An entry keeps the slot of its race log window and
// the slot's generation, so a race log closed since the list was filled counts as closed even
// when another race log has taken its slot.
#include "racelog/OpenRaceLog.h"
#include "shell/Globals.h"

#include <QString>
#include <vector>

struct RaceLogRef {
    qint64 slot = -1;
    quint64 generation = 0;
};

struct RaceLogEntry {
    QString text; // page identifier, or "Race Log# " and the window's number
    RaceLogRef ref;
};

// One entry per open race log window, in slot order.
std::vector<RaceLogEntry> raceLogEntries(const CirrodynState& state);

// The race log window the entry was made for, or nullptr when it has closed since.
OpenRaceLog* findRaceLog(const CirrodynState& state, const RaceLogRef& ref);
