#pragma once
// Replay of a daily weather log into the open trend windows and the wind rose: every record
// takes the road of a live reading (chartTrend, feedRose) with its logged time of day as x.
#include <QString>
#include <QtGlobal>
#include <functional>

struct CirrodynState;

struct ReplayOutcome {
    bool opened = false;    // the file could be read
    bool busy = false;      // another replay was running; nothing was done
    bool cancelled = false; // the progress said stop: what was charted stays
    qint64 records = 0;     // records charted
    qint64 unreadable = 0;  // lines that are no log record, skipped
    qint64 noCF = 0;        // records whose correction factor cannot be computed: no CF point
};

// How far a replay is: the bytes read of the file's size. False stops the replay.
using ReplayProgress = std::function<bool(qint64 read, qint64 size)>;

// Replays the log file at path. Events keep flowing while it runs, also through lines that are
// no records, so a long day does not freeze the program; windows opened or closed meanwhile are
// taken as they are per record. Live readings that arrive meanwhile are charted when it ends,
// after the day's points (the daily log takes them at once). progress, when given, hears how far
// it is each time events flow, and once at the end.
ReplayOutcome LoadLoggedWeather(CirrodynState& state, const QString& path,
                                const ReplayProgress& progress = {});

// Test seam: the work between two rounds of events, in ms (0: at every look at the clock); a
// negative value returns to the program's own.
void setReplaySliceMs(qint64 ms);

// What the replay says at its end: empty when every record was charted.
QString replaySkipMessage(const ReplayOutcome& outcome);

// The replay of the Load Logged Weather command: LoadLoggedWeather, then a box with what it
// skipped ("Cirrodyn - Load Logged Weather") when it skipped anything and was not stopped.
void replayLoggedWeather(CirrodynState& state, const QString& path,
                         const ReplayProgress& progress = {});
