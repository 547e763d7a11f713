// The race log window's own cost: opening a race log of 1,000 runs into a window, as a ratio
// to loading the same file without one (at most 2), and one live reading with 8 race logs of
// 200 runs open (under 5 ms of the window thread).
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "platform/FileDialog.h"
#include "racelog/Database.h"
#include "racelog/frmLog.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleRaceLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString writeSample(const QTemporaryDir& dir, const QString& name, int runs)
{
    const QString path = dir.filePath(name);
    RaceLogModel log = testenv::sampleSeason(runs);
    // Run 1 as the reference: the prediction is made on every reading.
    log.setRefRunListIndex(0);
    return writeLogFile(path, log) ? path : QString();
}

// Each iteration times both: the file loaded without a window (the floor), and opened into a
// window that is shown and has painted. The iteration time is the window's; "ratio" is
// window/floor.
void BM_OpenRaceLog1000RunsIntoWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbNo);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    const QString path = writeSample(dir, QStringLiteral("season.qrl"), 1000);
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    CirrodynState cirrodyn;
    qint64 floorNs = 0;
    qint64 windowNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool loaded = false;
        {
            RaceLogModel log;
            log.load();
            loaded = loadLog(path, log);
            log.stripeGrid();
            loaded = loaded && log.Rows() == 1001;
        }
        floorNs += timer.nsecsElapsed();

        timer.restart();
        auto window =
            std::make_unique<frmLog>(cirrodyn.raceLogs, cirrodyn.reading, cirrodyn.switches);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setIndex(cirrodyn.raceLogs.takeRaceLogSlot(window.get()));
        window->load();
        window->logFile(path, QStringLiteral("season.qrl"));
        loaded = window->loadFile(path) && loaded;
        window->resize(1000, 600);
        window->show();
        QApplication::processEvents(); // shown and painted
        const qint64 elapsed = timer.nsecsElapsed();
        windowNs += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
        loaded = loaded && window->log().Rows() == 1001;
        window->close();
        if (!loaded) {
            state.SkipWithError("the race log did not load whole");
            break;
        }
    }
    if (!state.error_occurred())
        state.counters["ratio"] = floorNs > 0 ? double(windowNs) / double(floorNs) : 0;
    setFileDialogHandler(nullptr);
}
BENCHMARK(BM_OpenRaceLog1000RunsIntoWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One reading through the whole live fan-out with 8 race logs of 200 runs open in the main
// window's area, and the repaint that follows.
void BM_LiveReadingWith8RaceLogs(benchmark::State& state)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbNo);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    const QString path = writeSample(dir, QStringLiteral("day.qrl"), 200);
    CirrodynState cirrodyn;
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    bool loaded = !path.isEmpty();
    for (int i = 0; i < 8; ++i) {
        auto* window = new frmLog(cirrodyn.raceLogs, cirrodyn.reading, cirrodyn.switches);
        window->setIndex(cirrodyn.raceLogs.takeRaceLogSlot(window));
        QMdiSubWindow* sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->load();
        window->logFile(path, QStringLiteral("day.qrl"));
        loaded = window->loadFile(path) && window->log().Rows() == 201 && loaded;
        sub->show();
    }
    // The loop below runs no reading once this is said.
    if (!loaded)
        state.SkipWithError("the race logs did not all load whole");
    QApplication::processEvents();
    cirrodyn.switches.bAutoUpdates = true;
    cirrodyn.switches.bDisplayMode = true; // no daily log file: the window thread's own work only
    WeatherData reading;
    reading.ABP = 29.92f;
    reading.Temp = 75.3f;
    reading.VP = 0.4355f;
    int aa = 1000;
    for (auto _ : state) {
        reading.AA = aa++; // a new value each time, so every field and caption changes
        runLiveFanOut(cirrodyn, reading, QTime(14, 5));
        QApplication::processEvents();
    }
    area.closeAllSubWindows();
    setFileDialogHandler(nullptr);
}
BENCHMARK(BM_LiveReadingWith8RaceLogs)->Unit(benchmark::kMillisecond);

} // namespace
