#include "shared/StationRecord.h"
#include "support/SampleReading.h"

#include <benchmark/benchmark.h>

// The parsing half of ParseWeatherRecord: one full station record into the reading (target:
// under 5 microseconds). The whole road of a record, fan-out and log line included, is
// measured in bench_StationLink.
static void BM_ApplyStationRecord(benchmark::State& state)
{
    const QString record = QString::fromLatin1(testenv::kSampleRecord);
    WeatherData reading;
    for (auto _ : state) {
        applyStationRecord(reading, record);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ApplyStationRecord)->Repetitions(5)->ReportAggregatesOnly(true);
