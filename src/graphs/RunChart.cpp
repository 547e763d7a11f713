/*
 * Gives the chart list's entries their grid columns, plot names and Y axes, reads one race log
 * column into single-precision values, and collects the charted points of each plot. A chart
 * choice goes through readRunColumn, and its result feeds both RunChartData::append and
 * runChartNote. The entry's plot index chooses which plot takes the points, and runChartAxisOfPlot
 * chooses the axis they are drawn against. Plot 12, Track Temp, has no Y axis of its own and is
 * drawn on ABP's.
 */
#include "RunChart.h"

#include "shared/TextRules.h"

const std::array<RunChartEntry, 13>& runChartEntries()
{
    using namespace LogCol;
    static const std::array<RunChartEntry, 13> entries{{
        {QStringLiteral("60 ft"), ft60, 0},
        {QStringLiteral("330 ft"), ft330, 1},
        {QStringLiteral("660 ft"), ft660, 2},
        {QStringLiteral("1000 ft"), ft1000, 3},
        {QStringLiteral("1320 ft"), ft1320, 4},
        {QStringLiteral("ABP"), ABP, 5},
        {QStringLiteral("Temp"), Temp, 6},
        {QStringLiteral("RH"), RH, 7},
        {QStringLiteral("AA"), AA, 8},
        {QStringLiteral("VP"), VP, 9},
        {QStringLiteral("DA"), DA, 10},
        {QStringLiteral("WS"), WS, 11},
        {QStringLiteral("Track Temp"), TrackTemp, 12},
    }};
    return entries;
}

const QStringList& runChartPlots()
{
    static const QStringList plots{"ft60", "ft330", "ft660", "ft1000", "ft1320", "ABP",      "Temp",
                                   "RH",   "AA",    "VP",    "DA",     "WS",     "TrackTemp"};
    return plots;
}

const QStringList& runChartYAxes()
{
    static const QStringList axes{"ft60", "ft330", "ft660", "ft1000", "ft1320", "ABP",
                                  "Temp", "RH",    "AA",    "VP",     "DA",     "WS"};
    return axes;
}

int runChartAxisOfPlot(int plot)
{
    // The ABP index is looked up once, on the first call; with the list above it is 5, so plot 12
    // goes to axis 5 and every other plot to the axis with its own index.
    static const int abp = int(runChartYAxes().indexOf(QStringLiteral("ABP")));
    return plot == 12 ? abp : plot;
}

int runChartCursorAxis(int chartIndex)
{
    // Entries 0 to 11 start on the axis with their own index; 12 (Track Temp), -1 and anything
    // else out of range start on axis 0.
    return chartIndex >= 0 && chartIndex < 12 ? chartIndex : 0;
}

QString runChartCursorText(double y)
{
    return formatNumber(y, QStringLiteral("0.0000"));
}

RunColumn readRunColumn(const RaceLogModel& log, int column)
{
    RunColumn read;
    const qint32 rows = log.Rows();
    // Row 0 is never read, because runs start at row 1; the max keeps a grid with no rows from
    // giving a negative size.
    read.values.reserve(size_t(std::max(0, rows - 1)));
    for (qint32 row = 1; row < rows; ++row) {
        const auto text = log.TextMatrix(row, column);
        // A cell that cannot be read at all fails the whole read rather than stopping it; the
        // values read so far come back with the failure.
        if (!text) {
            read.failed = true;
            return read;
        }
        const auto value = numericValue(*text);
        // Numbers in rows 1 to 3 and text in row 4 give three values and stoppedAtRun 4.
        if (!value) {
            read.stoppedAtRun = row;
            return read;
        }
        const auto single = toSingle(*value);
        if (!single) {
            read.failed = true;
            return read;
        }
        read.values.push_back(*single);
    }
    return read;
}

QString runChartNote(const RunColumn& read, int chartIndex)
{
    // A read that went through every run, or no chosen entry, gives no note.
    if (read.stoppedAtRun == 0 || chartIndex < 0 || chartIndex >= int(runChartEntries().size()))
        return QString();
    const QString what = runChartEntries()[size_t(chartIndex)].entry;
    const QString run = QString::number(read.stoppedAtRun);
    if (read.values.empty())
        return QStringLiteral("Nothing charted: run ") + run + QStringLiteral(" has no ") + what
               + QStringLiteral(" value.");
    // Because values start at run 1, their count is the last run charted: stopping at run 4 gives
    // "Runs 1 to 3 charted: run 4 has no DA value."
    const QString charted = read.values.size() == 1
                                ? QStringLiteral("Run 1 charted")
                                : QStringLiteral("Runs 1 to ") + QString::number(read.values.size())
                                      + QStringLiteral(" charted");
    return charted + QStringLiteral(": run ") + run + QStringLiteral(" has no ") + what
           + QStringLiteral(" value.");
}

void RunChartData::append(int plot, const std::vector<float>& values)
{
    auto& points = m_plots[size_t(plot)];
    // The pre-increment starts an empty plot at x 1; three values appended after three others get
    // x 4, 5 and 6.
    double x = points.empty() ? 0.0 : points.back().x();
    points.reserve(points.size() + values.size());
    for (float v : values)
        points.emplace_back(++x, double(v));
}

void RunChartData::clearRuns()
{
    // The number of plots stays the same; only their points go.
    for (auto& points : m_plots)
        points.clear();
}
