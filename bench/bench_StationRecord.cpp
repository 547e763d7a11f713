#include "shell/StationRecord.h"

#include <benchmark/benchmark.h>

// The parsing half of ParseWeatherRecord: one full station record into the reading (target:
// under 5 microseconds). The whole road of a record, fan-out and log line included, is
// measured in bench_StationLink.
static void BM_ApplyStationRecord(benchmark::State& state)
{
    const QString record =
        " 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023\r";
    WeatherData reading;
    for (auto _ : state) {
        applyStationRecord(reading, record);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ApplyStationRecord)->Repetitions(5)->ReportAggregatesOnly(true);
