// From start to the main window shown: Cirrodyn against a bare Qt main window started in the
// same run. Cirrodyn builds and loads its main window while the splash has its second; the
// second is left out of its time (cirrodyn_ms, and ratio: within 2).
// cirrodyn_no_splash_ms is the same start with no least splash time, all its work counted;
// no_splash_ratio holds it against the bare window of the same run.
// BM_StartWithNotedFolders times the same start (no least splash time) with one noted save
// folder against 1,000 (noted_ratio: no dearer), and against an earlier build's list of 1,000
// met for the first time (earlier_list_ratio: paid once, at that start alone). The start's
// part of the sweep on the main thread is counted; the sweep's own thread is left out, since
// the window waits for nothing it does.
#include "platform/Registry.h"
#include "racelog/LeftSaves.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
QString programPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Milliseconds from starting the program to its word that the window is shown.
double runOnce(const QString& program, const QStringList& arguments = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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

// Each start's mean time in ms, the starts run side by side in every iteration (before runs
// first, untimed); empty when one did not start or end.
std::vector<double> meansSideBySide(benchmark::State& state,
                                    const std::vector<std::function<double()>>& starts,
                                    const std::function<void()>& before = {})
{
    std::vector<double> sums(starts.size());
    int runs = 0;
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        for (size_t i = 0; i < starts.size(); ++i) {
            const double ms = starts[i]();
            if (ms < 0) {
                state.SkipWithError("a program did not start or end");
                return {};
            }
            sums[i] += ms;
        }
        ++runs;
    }
    for (double& sum : sums)
        sum /= std::max(runs, 1);
    return runs > 0 ? sums : std::vector<double>{};
}

void BM_StartToMainWindowShown(benchmark::State& state)
{
    prepareStore();
    const QString cirrodyn = programPath("cirrodyn_start_probe");
    const QString bare = programPath("bare_main_window");
    const std::vector<double> ms = meansSideBySide(
        state, {[&] {
                    const double shown = runOnce(cirrodyn, {"1000"});
                    return shown < 0 ? shown : shown - 1000;
                },
                [&] { return runOnce(cirrodyn, {"0"}); }, [&] { return runOnce(bare); }});
    if (ms.empty())
        return;
    state.counters["cirrodyn_ms"] = ms[0];
    state.counters["cirrodyn_no_splash_ms"] = ms[1];
    state.counters["bare_qt_ms"] = ms[2];
    state.counters["ratio"] = ms[0] / ms[2];
    state.counters["no_splash_ratio"] = ms[1] / ms[2];
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Settings stores of their own, one for each start: the store follows XDG_CONFIG_HOME.
class Stores {
public:
    QProcessEnvironment use(const QString& name)
    {
        const QString config = m_root.filePath(name);
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        prepareStore();
        return environment;
    }
    ~Stores() { qputenv("XDG_CONFIG_HOME", m_was); }

private:
    QByteArray m_was = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir m_root;
};

void BM_StartWithNotedFolders(benchmark::State& state)
{
    constexpr int kFolders = 1000;
    QTemporaryDir saved;
    QStringList folders;
    for (int n = 0; n < kFolders; ++n) {
        folders << saved.filePath(QString("season %1").arg(n));
        QDir().mkpath(folders.back());
    }
    Stores stores;
    const QProcessEnvironment one = stores.use("one");
    noteSaveFolder(folders.front());
    const QProcessEnvironment thousand = stores.use("thousand");
    for (const QString& folder : folders)
        noteSaveFolder(folder);
    const QProcessEnvironment earlier = stores.use("earlier");
    const QString cirrodyn = programPath("cirrodyn_start_probe");
    const std::vector<double> ms =
        meansSideBySide(state,
                        {[&] { return runOnce(cirrodyn, {"0"}, one); },
                         [&] { return runOnce(cirrodyn, {"0"}, thousand); },
                         [&] { return runOnce(cirrodyn, {"0"}, earlier); }},
                        [&] {
                            // The earlier build's list, as every start of that build left it.
                            stores.use("earlier");
                            for (int n = 0; n < kFolders; ++n)
                                SetRegistryValue("SOFTWARE\\Borvenn\\RaceLog\\SaveFolders",
                                                 QString::number(n), folders[n]);
                        });
    if (ms.empty())
        return;
    state.counters["one_folder_ms"] = ms[0];
    state.counters["thousand_noted_ms"] = ms[1];
    state.counters["earlier_list_first_start_ms"] = ms[2];
    state.counters["noted_ratio"] = ms[1] / ms[0];
    state.counters["earlier_list_ratio"] = ms[2] / ms[0];
}
BENCHMARK(BM_StartWithNotedFolders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
} // namespace
