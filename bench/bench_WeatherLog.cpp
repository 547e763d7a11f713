// The run weather import searches a whole day's log for one minute. A station that sends a
// record every second fills a day with 86,400 lines; one search should stay under 30 ms.
#include "live/Globals.h"
#include "shared/WeatherLog.h"
#include "support/SampleReading.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const QDate kFullDay(2026, 12, 10); // a record every second, every minute present
const QDate kGapDay(2026, 12, 11);  // as many records, none in the day's last minute

void writeDay(const QDate& day, double secondsApart)
{
    QFile file(weatherLogPath(day));
    if (file.exists())
        return;
    if (!file.open(QIODevice::WriteOnly))
        return;
    WeatherData r = testenv::sampleReading();
    QByteArray content;
    for (int i = 0; i < 86400; ++i) {
        r.Temp = 60.0f + float(i % 300) / 10.0f;
        content += weatherLogRecord(r, QTime(0, 0).addSecs(int(i * secondsApart))).toUtf8();
    }
    file.write(content);
}

void BM_FindLoggedWeather_LastMinute(benchmark::State& state)
{
    CirrodynState cirrodyn;
    writeDay(kFullDay, 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLoggedWeather(cirrodyn.switches, QTime(23, 59, 30), kFullDay));
    state.SetLabel(FindLoggedWeather(cirrodyn.switches, QTime(23, 59, 30), kFullDay).ABP != 0
                       ? "found"
                       : "MISSING");
}
BENCHMARK(BM_FindLoggedWeather_LastMinute)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FindLoggedWeather_Noon(benchmark::State& state)
{
    CirrodynState cirrodyn;
    writeDay(kFullDay, 1.0);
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
    writeDay(kGapDay, 86340.0 / 86400.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLoggedWeather(cirrodyn.switches, QTime(23, 59), kGapDay));
    state.SetLabel(FindLoggedWeather(cirrodyn.switches, QTime(23, 59), kGapDay).ABP == 0
                       ? "empty"
                       : "UNEXPECTED");
}
BENCHMARK(BM_FindLoggedWeather_NotFound)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One reading appended to today's file, as the fan-out does for every record.
void BM_LogWeather(benchmark::State& state)
{
    CirrodynState cirrodyn;
    cirrodyn.reading.udtWeather.ABP = 29.92f;
    cirrodyn.reading.udtWeather.VP = 0.4355f;
    cirrodyn.reading.udtWeather.AL = 1023;
    for (auto _ : state)
        LogWeather(cirrodyn.switches, cirrodyn.weatherLog, cirrodyn.reading.udtWeather);
    QFile::remove(weatherLogPath(QDate::currentDate()));
}
BENCHMARK(BM_LogWeather)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
