#pragma once
// Replay of a daily weather log into the open trend windows and the wind rose: every record
// takes the road of a live reading (chartTrend, feedRose) with its logged time of day as x.
#include <QString>
#include <QtGlobal>

struct CirrodynState;

struct ReplayOutcome {
    bool opened = false;   // the file could be read
    bool busy = false;     // another replay was running; nothing was done
    qint64 records = 0;    // records charted
    qint64 unreadable = 0; // lines that are no log record, skipped
    qint64 noCF = 0;       // records whose correction factor cannot be computed: no CF point
};

// Replays the log file at path. Events keep flowing while it runs, so a long day does not
// freeze the program; windows opened or closed meanwhile are taken as they are per record.
ReplayOutcome LoadLoggedWeather(CirrodynState& state, const QString& path);

// What the replay says at its end: empty when every record was charted.
QString replaySkipMessage(const ReplayOutcome& outcome);

// The replay of the Load Logged Weather command: LoadLoggedWeather, then a box with what it
// skipped ("Cirrodyn - Load Logged Weather") when it skipped anything.
void replayLoggedWeather(CirrodynState& state, const QString& path);
