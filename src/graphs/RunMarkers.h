#pragma once
// Run markers: a race log marks each of its runs on the open trend windows, at the run's time
// of day and the run's value of each window's quantity.
#include "WeatherWindows.h"

#include <QString>
#include <functional>

// The text of a race log grid cell: run (1..) and column (LogCol).
using RunCellText = std::function<QString(int run, int column)>;

// Marks runs 1 .. runCount with the caption pageIdentifier + " " + run number. A run whose time
// cell holds no time is skipped (only that run); a value cell that is no number skips that
// window. A correction factor that cannot be computed stops the walk with "Unable to load all
// annotations!" (the markers added so far stay); false then.
bool loadAnnotations(const WeatherViews& views, const QString& pageIdentifier, int runCount,
                     const RunCellText& cell);
