// The run weather import searches a whole day's log for one minute. A station that sends a
// record every second fills a day with 86,400 lines; one search should stay under 30 ms.
#include "live/Globals.h"
#include "platform/Clock.h"
#include "shared/WeatherLog.h"
#include "support/SampleReading.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const QDate kFullDay(2026, 12, 10); // a record every second, every minute present
const QDate kGapDay(2026, 12, 11);  // as many records, none in the day's last minute

// Writes the day's file afresh; false, said as the bench's error, when it cannot.
bool writeDay(benchmark::State& state, const QDate& day, double secondsApart)
{
    WeatherData r = testenv::sampleReading();
    QByteArray content;
    for (int i = 0; i < 86400; ++i) {
        r.Temp = 60.0f + float(i % 300) / 10.0f;
        content += weatherLogRecord(r, QTime(0, 0).addSecs(int(i * secondsApart))).toUtf8();
    }
    QFile file(weatherLogPath(day));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size()) {
        state.SkipWithError("cannot write the day's log");
        return false;
    }
    return true;
}

// A search of the day at runTime, whose record is there or not as `found` says; false, said as
// the bench's error, when the day's file does not hold what the search is to find.
bool setUpSearch(benchmark::State& state, const QDate& day, double secondsApart,
                 const QTime& runTime, bool found)
{
    if (!writeDay(state, day, secondsApart))
        return false;
    Switches switches;
    if ((FindLoggedWeather(switches, runTime, day).ABP != 0) != found) {
        state.SkipWithError(found ? "the record searched for is missing"
                                  : "a record found where there is none");
        return false;
    }
    return true;
}

void BM_FindLoggedWeather_LastMinute(benchmark::State& state)
{
    CirrodynState cirrodyn;
    if (!setUpSearch(state, kFullDay, 1.0, QTime(23, 59, 30), true))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLoggedWeather(cirrodyn.switches, QTime(23, 59, 30), kFullDay));
}
BENCHMARK(BM_FindLoggedWeather_LastMinute)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FindLoggedWeather_Noon(benchmark::State& state)
{
    CirrodynState cirrodyn;
    if (!setUpSearch(state, kFullDay, 1.0, QTime(12, 0), true))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLoggedWeather(cirrodyn.switches, QTime(12, 0), kFullDay));
}
BENCHMARK(BM_FindLoggedWeather_Noon)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FindLoggedWeather_NotFound(benchmark::State& state)
{
    CirrodynState cirrodyn;
    if (!setUpSearch(state, kGapDay, 86340.0 / 86400.0, QTime(23, 59), false))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLoggedWeather(cirrodyn.switches, QTime(23, 59), kGapDay));
}
BENCHMARK(BM_FindLoggedWeather_NotFound)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The lines of the day's file, which is then removed.
qint64 takeLines(const QDate& day)
{
    QFile file(weatherLogPath(day));
    const qint64 lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    file.remove();
    return lines;
}

// One reading appended to today's file, as the fan-out does for every record.
void BM_LogWeather(benchmark::State& state)
{
    CirrodynState cirrodyn;
    cirrodyn.reading.udtWeather.ABP = 29.92f;
    cirrodyn.reading.udtWeather.VP = 0.4355f;
    cirrodyn.reading.udtWeather.AL = 1023;
    const QDate first = clockToday();
    takeLines(first);
    for (auto _ : state)
        LogWeather(cirrodyn.switches, cirrodyn.weatherLog, cirrodyn.reading.udtWeather);
    const QDate last = clockToday();
    const qint64 lines = takeLines(first) + (last != first ? takeLines(last) : 0);
    if (lines != qint64(state.iterations()))
        state.SkipWithError("not every reading was logged");
}
BENCHMARK(BM_LogWeather)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
