#pragma once
// The run chart: one column of a race log's grid charted run by run, several columns side by
// side, each on a Y axis of its own over one X axis.
#include "racelog/RaceLogModel.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

struct RunChartEntry {
    QString entry; // text in the chart list
    int column;    // grid column read
    int plot;      // index into runChartPlots()
};

// The chart list in order: "60 ft" ... "WS", "Track Temp".
const std::array<RunChartEntry, 13>& runChartEntries();
// Plot names, in the graph's order; the last, "TrackTemp", is drawn on the "ABP" axis.
const QStringList& runChartPlots();
// Y axis names ("ft60" ... "WS"); the X axis is "Time".
const QStringList& runChartYAxes();
// The Y axis (index into runChartYAxes()) a plot is drawn against.
int runChartAxisOfPlot(int plot);
// The Y axis the cursor starts on for the chosen chart entry (-1: none chosen): the entry's own
// axis, "ft60" for "Track Temp" and for no entry.
int runChartCursorAxis(int chartIndex);

// The cursor reading, "0.0000".
QString runChartCursorText(double y);

struct RunColumn {
    std::vector<float> values; // runs 1, 2, ... up to the first one without a number
    int stoppedAtRun = 0;      // the run whose cell stopped the reading; 0 when all were read
    bool failed = false; // a value beyond single precision: "Error detected in graph trend finder!"
};
// Reads the column for runs 1 .. Rows - 1, stopping at the first cell that is not a number.
RunColumn readRunColumn(const RaceLogModel& log, int column);

inline const QString kRunChartFailed = QStringLiteral("Error detected in graph trend finder!");
inline const QString kGraphClearTitle = QStringLiteral("Graph Clear");
inline const QString kGraphClearQuestion =
    QStringLiteral("Question:\r\n  Would you like to clear the graph?");

// Why a chart choice drew nothing or stopped early, for the chart's note; empty when every run
// was charted.
QString runChartNote(const RunColumn& read, int chartIndex);

// The points of every plot: each charting appends after what the plot holds, one X step on.
class RunChartData {
public:
    RunChartData() { m_plots.resize(size_t(runChartPlots().size())); }
    // Appends the values to the plot; X continues from its last point (the first point at 1).
    void append(int plot, const std::vector<float>& values);
    void clearRuns();
    const std::vector<QPointF>& points(int plot) const { return m_plots[size_t(plot)]; }

private:
    std::vector<std::vector<QPointF>> m_plots;
};
