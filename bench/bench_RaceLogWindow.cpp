// The race log window's own cost: opening a race log of 1,000 runs into a window, as a ratio
// to loading the same file without one (at most 2), one live reading with 8 race logs of
// 200 runs open (under 5 ms of the window thread), and what knowing a file by its bytes adds to
// a Save and an open of 2,000 runs (a few percent at most); an open and a Save of 2,000 and
// of 20,000 runs in a window, every check of the file included; and the peak memory of an open
// of 20,000 runs.
#include "live/Globals.h"
#include "live/LiveFanOut.h"
#include "platform/FileDialog.h"
#include "platform/FileIdentity.h"
#include "racelog/Database.h"
#include "racelog/frmLog.h"
#include "support/MsgBoxRecorder.h"
#include "support/SampleRaceLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>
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

// The race log at path opened into a window of its own, shown and painted; loaded says whether
// it was read whole.
std::unique_ptr<frmLog> openShown(CirrodynState& cirrodyn, const QString& path, bool& loaded)
{
    auto window = std::make_unique<frmLog>(cirrodyn.raceLogs, cirrodyn.reading, cirrodyn.switches);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setIndex(cirrodyn.raceLogs.takeRaceLogSlot(window.get()));
    window->load();
    window->logFile(path, QFileInfo(path).fileName());
    loaded = window->loadFile(path);
    window->resize(1000, 600);
    window->show();
    QApplication::processEvents(); // shown and painted
    return window;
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
        bool opened = false;
        const std::unique_ptr<frmLog> window = openShown(cirrodyn, path, opened);
        loaded = loaded && opened;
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

// The race log at path (of runs) opened into a shown, painted window, changed and saved to its
// file through the window (its question answered Yes); each one's time is added to openNs and
// saveNs, and during is run on the window after the save. False when the race log did not open
// whole or did not save, or the window does not know its file after the save.
bool openAndSave(CirrodynState& cirrodyn, MsgBoxRecorder& boxes, const QString& path, int runs,
                 qint64& openNs, qint64& saveNs, const std::function<void(frmLog&)>& after = {})
{
    QElapsedTimer timer;
    timer.start();
    bool opened = false;
    const std::unique_ptr<frmLog> window = openShown(cirrodyn, path, opened);
    openNs += timer.nsecsElapsed();
    window->log().setTextMatrix(1, LogCol::RT, QStringLiteral("0.4%1").arg(saveNs % 1000));
    timer.restart();
    const bool saved = window->saveLog(path);
    saveNs += timer.nsecsElapsed();
    if (after)
        after(*window);
    const bool done =
        opened && saved && window->log().Rows() == runs + 1 && !window->fileChangedOnDisk();
    boxes.setAnswer(vbNo);
    window->close();
    boxes.setAnswer(vbYes);
    return done;
}

// A window knows its file by its bytes: a Save reads the file three times (the check before its
// question, block by block; the check under the hold, whole, as its bytes seed the new file; the
// new file once, block by block), and its last check before the rename compares the file's
// status alone; an open reads it once, block by block, after SQLite has loaded the runs. Each
// iteration times an open of 2,000 runs into a shown, painted window, a Save of it, and two
// reads of the file alone (the iteration time). "check_of_save" is the Save's three reads'
// share of it. Left out: the file is in the page cache, as it is right after the window read or
// wrote it.
void BM_KnowingARaceLogOf2000RunsByItsBytes(benchmark::State& state)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbYes);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    const QString path = writeSample(dir, QStringLiteral("season.qrl"), 2000);
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    CirrodynState cirrodyn;
    qint64 checkNs = 0;
    qint64 saveNs = 0;
    qint64 openNs = 0;
    bool known = true;
    const auto check = [&](frmLog&) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<FileContent> content = raceLogContent(path);
        known = content && raceLogHolds(path, *content) && known;
        checkNs += timer.nsecsElapsed();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    };
    for (auto _ : state)
        known = openAndSave(cirrodyn, boxes, path, 2000, openNs, saveNs, check) && known;
    if (!known || saveNs <= 0)
        state.SkipWithError("the window did not save, or did not know its file");
    else
        state.counters["check_of_save"] = double(3 * checkNs) / double(2 * saveNs);
    setFileDialogHandler(nullptr);
}
BENCHMARK(BM_KnowingARaceLogOf2000RunsByItsBytes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The racer's open and Save of a large race log, every check of the file included: the race
// log opened into a window that is shown and has painted, then saved to its file through the
// window (its question answered Yes). Each iteration times both; "open_ms" and "save_ms" are
// their means, the iteration time the two together. Left out: the file is in the page cache, as
// it is right after it was written; the disk's own write-back after the save.
// Open under SQLite's read lock with no copy, Save through one held descriptor, the file's
// digest read block by block through it, against the build before (in a worktree of its own),
// run alternately in one session on a busy 8-core machine; medians of 18 means of 5 (6 rounds
// of 3), before -> after: 2,000 runs open 57.0 -> 55.0 ms, Save 59.8 -> 60.0 ms; 20,000 runs
// open 410 -> 401 ms, Save 540 -> 548 ms. The medians of the rounds' own ratios: 2,000 runs open
// 0.98, Save 0.99; 20,000 runs open 0.98, Save 1.02; the rounds spread from 0.85 to 1.31.
void BM_OpenAndSaveARaceLogInAWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbYes);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    const int runs = int(state.range(0));
    const QString path = writeSample(dir, QStringLiteral("season.qrl"), runs);
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    CirrodynState cirrodyn;
    qint64 openNs = 0;
    qint64 saveNs = 0;
    for (auto _ : state) {
        const qint64 before = openNs + saveNs;
        const bool done = openAndSave(cirrodyn, boxes, path, runs, openNs, saveNs);
        state.SetIterationTime(double(openNs + saveNs - before) / 1e9);
        if (!done) {
            state.SkipWithError("the race log did not open whole, or did not save");
            break;
        }
    }
    if (!state.error_occurred()) {
        state.counters["open_ms"] = double(openNs) / 1e6 / double(state.iterations());
        state.counters["save_ms"] = double(saveNs) / 1e6 / double(state.iterations());
    }
    setFileDialogHandler(nullptr);
}
BENCHMARK(BM_OpenAndSaveARaceLogInAWindow)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A field of /proc/self/status in KiB: "VmHWM:" the process's peak resident memory since it was
// last reset, "VmRSS:" its resident memory now; -1 when unknown.
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The peak memory of the racer's open of 20,000 runs: the race log opened into a window that is
// shown and has painted. Before each open the freed heap is handed back and the peak reset, so
// the sample's writing and earlier opens do not count. "peak_mb" is the process's peak during an
// open, "open_mb" what the open added over the memory before it (the largest of the iterations).
// Left out: the page cache and the temporary folder's disk.
// The same comparison, this case alone in a process, medians of 8 runs each, before -> after:
// open_mb 78.7 -> 69.4, peak_mb 111.2 -> 100.7 (before: 105.3 to 111.8, after: 98.4 to 100.8;
// the median of the runs' own ratios 0.90). Before holds the file's 16 MiB whole during the
// open; after, the digest is read block by block through the held descriptor once SQLite has
// loaded the runs, so no buffer of the whole file is made. The heap in use at the peak
// (valgrind's massif): 78.6 -> 61.8 MB.
void BM_PeakMemoryOfOpeningARaceLogOf20000Runs(benchmark::State& state)
{
    QTemporaryDir dir;
    MsgBoxRecorder boxes(vbNo);
    setFileDialogHandler([](const FileDialogRequest&) { return QString(); });
    const QString path = writeSample(dir, QStringLiteral("season.qrl"), 20000);
    if (path.isEmpty()) {
        state.SkipWithError("save failed");
        return;
    }
    CirrodynState cirrodyn;
    qint64 peakKiB = 0;
    qint64 addedKiB = 0;
    for (auto _ : state) {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const qint64 before = statusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        bool opened = false;
        const std::unique_ptr<frmLog> window = openShown(cirrodyn, path, opened);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const qint64 peak = statusKiB("VmHWM:");
        opened = opened && window->log().Rows() == 20001;
        window->close();
        if (!reset || before < 0 || peak < 0 || !opened) {
            state.SkipWithError("the race log did not open whole, or the peak is unknown");
            break;
        }
        peakKiB = std::max(peakKiB, peak);
        addedKiB = std::max(addedKiB, peak - before);
    }
    if (!state.error_occurred()) {
        state.counters["peak_mb"] = double(peakKiB) / 1024;
        state.counters["open_mb"] = double(addedKiB) / 1024;
    }
    setFileDialogHandler(nullptr);
}
BENCHMARK(BM_PeakMemoryOfOpeningARaceLogOf20000Runs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
