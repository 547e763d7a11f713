// A race log of 1,000 runs charted by each race-log chart window, against loading the same race
// log from its file without a window; the ratio of the two (counter "xLoad") should stay under 3.
#include "graphs/frmGraph.h"
#include "graphs/frmGraphET.h"
#include "graphs/frmGraphTS.h"
#include "racelog/Database.h"
#include "support/MsgBoxRecorder.h"
#include "support/OpenLog.h"
#include "support/SampleRaceLog.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <benchmark/benchmark.h>

namespace {

enum Chart { RunChart, TsrChart, PfChart };

// Loads the race log into the open log, timed apart from the charting.
bool timedLoad(const QString& path, fixture::OpenLog& log, qint64& nanoseconds)
{
    QElapsedTimer timer;
    timer.start();
    RaceLogModel loaded;
    loaded.load();
    const bool ok = loadLog(path, loaded) && loaded.Rows() == 1001;
    nanoseconds += timer.nsecsElapsed();
    log.log = std::move(loaded);
    return ok;
}

// The points the chart holds in all its plots.
qint64 chartedPoints(QCustomPlot* chart)
{
    qint64 points = 0;
    for (int i = 0; i < chart->plottableCount(); ++i)
        if (QCPPlottableInterface1D* plot = chart->plottable(i)->interface1D())
            points += plot->dataCount();
    return points;
}

void BM_ChartRaceLog1000Runs(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season.qrl"));
    MsgBoxRecorder boxes(vbYes);
    RaceLogModel season = testenv::sampleSeason(1000);
    season.txtPF = QStringLiteral("2.5");
    if (!writeLogFile(path, season)) {
        state.SkipWithError("save failed");
        return;
    }
    CirrodynState cirrodyn;
    fixture::OpenLog log(cirrodyn);
    frmGraph run(cirrodyn.raceLogs);
    frmGraphTS ts(cirrodyn.raceLogs);
    frmGraphET et(cirrodyn.raceLogs);
    for (RaceChartFrame* window : std::initializer_list<RaceChartFrame*>{&run, &ts, &et}) {
        window->resize(900, 560);
        window->load();
        window->show();
    }
    const Chart chart = Chart(state.range(0));
    const RaceChartFrame* const charts[] = {&run, &ts, &et};
    qint64 loadNs = 0;
    qint64 chartNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!timedLoad(path, log, loadNs)) {
            state.SkipWithError("load failed");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        switch (chart) {
        case RunChart:
            run.chooseRaceLog(0); // "Graph Clear" answered Yes
            run.chooseChart(4);
            run.graph()->replot();
            break;
        case TsrChart:
            ts.chooseRaceLog(0);
            ts.graph()->replot();
            break;
        case PfChart:
            et.chooseRaceLog(0);
            et.chooseRun(0); // every run's line
            et.graph()->replot();
            break;
        }
        chartNs += timer.nsecsElapsed();
    }
    if (state.error_occurred())
        return;
    // A point a run at least, in each chart.
    if (chartedPoints(charts[chart]->graph()) < 1000) {
        state.SkipWithError("not every run was charted");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["loadMs"] = double(loadNs) / 1e6 / iterations;
    state.counters["chartMs"] = double(chartNs) / 1e6 / iterations;
    state.counters["xLoad"] = loadNs > 0 ? double(chartNs) / double(loadNs) : 0.0;
}
BENCHMARK(BM_ChartRaceLog1000Runs)
    ->ArgName("chart") // 0 run chart, 1 throttle-stop ratio, 2 performance factor
    ->Arg(RunChart)
    ->Arg(TsrChart)
    ->Arg(PfChart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
