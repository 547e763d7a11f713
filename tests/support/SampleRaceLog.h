#pragma once
// The sample race logs that tests and benchmarks share.
#include "racelog/RaceLogModel.h"

namespace testenv {

// A race log window as loaded, without runs of its own.
RaceLogModel loadedLog();
// Adds empty runs up to `runs`.
void addRuns(RaceLogModel& log, int runs);
// Three runs written as the grid shows runs read from a file, so a round trip keeps them.
RaceLogModel sampleLog();
// A season of `runs` runs with every column filled the way the grid shows them.
RaceLogModel sampleSeason(int runs);

} // namespace testenv
