// The Excel export of a race log of 200 runs into the default template: the whole export with
// the start and quit of LibreOffice, and the part of it that is our own program's work
// (the cells of the layout and the helper's job).
#include "racelog/ExcelExport.h"
#include "support/SampleRaceLog.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

RaceLogModel twoHundredRuns()
{
    RaceLogModel log = testenv::sampleSeason(200);
    log.cboRaceTrack = QStringLiteral("North Star Dragway");
    log.txtNotes = QStringLiteral("Notes of the season.");
    return log;
}

void BM_ExcelExport200Runs(benchmark::State& state)
{
    const RaceLogModel log = twoHundredRuns();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("season.xls"));
    for (auto _ : state) {
        QString why;
        if (!exportLogToExcel(target, log, &why)) {
            state.SkipWithError(why.toUtf8().constData());
            break;
        }
    }
}
// The time goes to the office, a process of its own: wall time, and few rounds.
BENCHMARK(BM_ExcelExport200Runs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExcelJob200Runs(benchmark::State& state)
{
    const RaceLogModel log = twoHundredRuns();
    const QString templatePath = masterTemplatePath();
    for (auto _ : state) {
        const QByteArray job = excelJob(templatePath, QStringLiteral("/tmp/season.xls"),
                                        excelCells(log, templateLayout(templatePath)));
        benchmark::DoNotOptimize(job.data());
    }
}
BENCHMARK(BM_ExcelJob200Runs)->Unit(benchmark::kMillisecond);

} // namespace
