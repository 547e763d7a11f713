// From start to the main window shown: Cirrodyn against a bare Qt main window started in the
// same run. Cirrodyn builds and loads its main window while the splash has its second; the
// second is left out of its time (cirrodyn_ms, and ratio: within 2).
// cirrodyn_no_splash_ms is the same start with no least splash time, all its work counted;
// no_splash_ratio holds it against the bare window of the same run.
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {
QString programPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Milliseconds from starting the program to its word that the window is shown.
double runOnce(const QString& program, const QStringList& arguments = {})
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double shownMs = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("shown")) {
            shownMs = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    return shownMs;
}

void prepareStore()
{
    // The link on TCP/IP without a host: nothing to open and no box to answer.
    SetRegistryValue("SOFTWARE\\Borvenn\\SerialPort", "0", "25");
}

void BM_StartToMainWindowShown(benchmark::State& state)
{
    prepareStore();
    const QString cirrodyn = programPath("cirrodyn_start_probe");
    const QString bare = programPath("bare_main_window");
    double cirrodynMs = 0, noSplashMs = 0, bareMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const double c = runOnce(cirrodyn, {"1000"});
        const double n = runOnce(cirrodyn, {"0"});
        const double b = runOnce(bare);
        if (c < 0 || n < 0 || b < 0) {
            state.SkipWithError("a program did not start or end");
            return;
        }
        cirrodynMs += c - 1000;
        noSplashMs += n;
        bareMs += b;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["cirrodyn_ms"] = cirrodynMs / runs;
    state.counters["cirrodyn_no_splash_ms"] = noSplashMs / runs;
    state.counters["bare_qt_ms"] = bareMs / runs;
    state.counters["ratio"] = cirrodynMs / bareMs;
    state.counters["no_splash_ratio"] = noSplashMs / bareMs;
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
} // namespace
