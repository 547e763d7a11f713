// Reads from the settings store. One read of an existing value should stay well under 50
// microseconds; the live display keeps its fifteen log-column switches and only asks the store
// whether anything changed, once per station record.
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

namespace {

const QString kColumns = QStringLiteral("SOFTWARE\\Borvenn\\LogColumns\\");
const char* const kSwitches[] = {"ABP", "Temp", "RH", "AA", "AH", "GR", "VP", "DP",
                                 "ADR", "DA",   "PA", "WD", "WS", "WG", "AL"};

void fillStore()
{
    static bool filled = false;
    if (filled)
        return;
    for (const char* name : kSwitches)
        SetRegistryValue(kColumns, name, "1");
    for (int i = 0; i < 200; ++i) // a store with other keys and values around
        SetRegistryValue(QStringLiteral("SOFTWARE\\Borvenn\\Other%1").arg(i % 20),
                         QString::number(i), "x");
    filled = true;
}

void BM_GetRegistryValue_Existing(benchmark::State& state)
{
    fillStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRegistryValue(kColumns, QStringLiteral("WS")));
}
BENCHMARK(BM_GetRegistryValue_Existing)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_GetRegistryValue_Missing(benchmark::State& state)
{
    fillStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRegistryValue(kColumns, QStringLiteral("NoSuchColumn")));
}
BENCHMARK(BM_GetRegistryValue_Missing)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What the status text costs the store for one reading: all fifteen switches.
void BM_GetRegistryValue_FifteenSwitches(benchmark::State& state)
{
    fillStore();
    const QString lower = kColumns.toLower(); // callers do not always spell the path alike
    for (auto _ : state) {
        for (const char* name : kSwitches)
            benchmark::DoNotOptimize(GetRegistryValue(lower, QLatin1String(name)));
    }
}
BENCHMARK(BM_GetRegistryValue_FifteenSwitches)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The status text's way: all fifteen switches in one read of the key.
void BM_GetRegistryValues_FifteenSwitches(benchmark::State& state)
{
    fillStore();
    for (auto _ : state) {
        const RegistryValues switches = GetRegistryValues(kColumns);
        for (const char* name : kSwitches)
            benchmark::DoNotOptimize(switches.value(QLatin1String(name)));
    }
}
BENCHMARK(BM_GetRegistryValues_FifteenSwitches)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The status text's way now: the switches kept, the store asked whether it changed.
void BM_RegistryKeyCache_Unchanged(benchmark::State& state)
{
    fillStore();
    RegistryKeyCache switches(kColumns);
    for (auto _ : state) {
        switches.refresh();
        benchmark::DoNotOptimize(switches.values().value(QStringLiteral("WS")));
    }
}
BENCHMARK(BM_RegistryKeyCache_Unchanged)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SetRegistryValue(benchmark::State& state)
{
    fillStore();
    int i = 0;
    for (auto _ : state)
        SetRegistryValue(kColumns, QStringLiteral("Scratch"), QString::number(++i));
    // The key holds its fifteen switches again for the reads that run after.
    DeleteRegistryValue(kColumns, QStringLiteral("Scratch"));
}
BENCHMARK(BM_SetRegistryValue)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
