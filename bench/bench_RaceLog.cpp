// Saving and loading a race log of 1,000 runs (each should stay under 100 ms), of 2,000 and of
// 20,000 runs, and loading a time-slip reader's log of 100,000 slips (under 300 ms).
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "racelog/Database.h"
#include "racelog/TimeSlip.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleRaceLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each round writes the same unchanged 1,000-run sample over the file that the round before wrote,
// so only the save itself is timed.
void BM_SaveRaceLog1000Runs(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season.qrl"));
    const RaceLogModel log = testenv::sampleSeason(1000);
    MsgBoxRecorder boxes;
    for (auto _ : state)
        if (!writeLogFile(path, log))
            state.SkipWithError("save failed");
}
// Five repetitions, of which Google Benchmark reports only the aggregates (mean, median, spread)
// and not each run.
BENCHMARK(BM_SaveRaceLog1000Runs)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadRaceLog1000Runs(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season.qrl"));
    MsgBoxRecorder boxes;
    // The file is written once, before the loop, so the rounds time reads alone.
    if (!writeLogFile(path, testenv::sampleSeason(1000))) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        RaceLogModel log;
        // A fresh model each round, loaded before the file is read into it, so rows from the round
        // before cannot add up; 1,000 runs read back as 1,001 rows.
        log.load();
        if (!loadLog(path, log) || log.Rows() != 1001)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadRaceLog1000Runs)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A Save over the race log's file and a load of it, at the sizes a season and many seasons
// reach. Left out: the window (bench_RaceLogWindow has it) and the disk's own write-back.
void BM_SaveRaceLogOverItsFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season.qrl"));
    // Not const, since each round edits a cell before saving.
    RaceLogModel log = testenv::sampleSeason(int(state.range(0)));
    MsgBoxRecorder boxes;
    if (!writeLogFile(path, log)) {
        state.SkipWithError("save failed");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // One cell changes each round so every save writes new content; n cycles 0 to 999, so n =
        // 7 gives "0.47" and n = 123 gives "0.4123".
        log.setTextMatrix(1, LogCol::RT, QStringLiteral("0.4%1").arg(n++ % 1000));
        if (!writeLogFile(path, log)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
// Each Arg becomes state.range(0), the number of runs in the sample.
BENCHMARK(BM_SaveRaceLogOverItsFile)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadRaceLog(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("season.qrl"));
    const int runs = int(state.range(0));
    MsgBoxRecorder boxes;
    if (!writeLogFile(path, testenv::sampleSeason(runs))) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        RaceLogModel log;
        log.load();
        // Checked as runs + 1, so 20,000 runs must read back as 20,001 rows.
        if (!loadLog(path, log) || log.Rows() != runs + 1) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_LoadRaceLog)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadSlipLog100000Slips(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slips.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the slip log");
            return;
        }
        QByteArray content;
        // All 100,000 lines are built in memory and written at once; i = 0 yields a line starting
        // 0,"7/1/2026 1:00:05 PM","Bracket, Round 0",T,100,X,R,,,0.400,1.100.
        for (int i = 0; i < 100000; ++i)
            content +=
                QStringLiteral("%1,\"7/%2/2026 %3:%4:05 PM\",\"Bracket, Round %5\",T,%6,X,%7,,,"
                               "0.%8,1.1%9,4.2%9,6.4%9,105.%9,8.4%9,125.%9,10.5%9,130.%9,a,b,c\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i % 60, 2, 10, QChar('0'))
                    .arg(i % 8)
                    .arg(100 + i % 500)
                    .arg(i % 2 ? "L" : "R")
                    .arg(400 + i % 500)
                    .arg(i % 100, 2, 10, QChar('0'))
                    .toLatin1();
        file.write(content);
    }
    // The loader finds the slip log through this setting, so the path must be stored before the
    // first load.
    SetRegistryValue(kSlipreaderKey, QStringLiteral("LogFile"), path);
    MsgBoxRecorder boxes;
    for (auto _ : state)
        if (!loadTimeSlips() || timeSlipUpper != 99999)
            state.SkipWithError("load failed");
    resetTimeSlips();
}
BENCHMARK(BM_LoadSlipLog100000Slips)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
