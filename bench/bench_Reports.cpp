#include "platform/PrintLayer.h"
#include "racelog/RaceLogModel.h"
#include "racelog/TimeSlip.h"
#include "reports/RankTable.h"
#include "reports/SheetPrint.h"
#include "reports/SheetTables.h"

#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Slips of one category with marks scattered the way a day at the track scatters them.
std::vector<TimeSlipRecord> trackDay(int count)
{
    QRandomGenerator random(20260704);
    std::vector<TimeSlipRecord> slips(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TimeSlipRecord& r = slips[size_t(i)];
        const double pace = 0.9 + random.generateDouble() * 0.4;
        r[2] = "Super Pro Heat 1";
        r[4] = QString::number(100 + i % 900);
        r[6] = i % 2 ? "L" : "R";
        const double marks[] = {1.1, 4.2, 6.4, 105.0, 8.4, 0, 10.5, 130.0};
        for (int f = 10; f <= 17; ++f) {
            if (f == 15)
                continue;
            const bool speed = f == 13 || f == 17;
            const double value = speed ? marks[f - 10] / pace : marks[f - 10] * pace;
            r[size_t(f)] = QString::number(value, 'f', speed ? 2 : 3);
        }
    }
    return slips;
}
} // namespace

// Ranking 100,000 slips (filter, cells, twelve columns ranked) against the floor of sorting the
// same twelve columns of values alone, both in every iteration; "ratio" is ranking / floor, the
// target under 1.5. Measured at load 4 to 8: 1.3 to 1.55 while every cell carried its own copy of
// the car and lane, 0.7 to 0.85 since cells name their slip (most of the rest is reading the
// marks' texts).
static void BM_RankingAgainstSortFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<TimeSlipRecord> slips = trackDay(count);
    timeSlips = slips;
    timeSlipUpper = count - 1;
    FilterTimeSlips("", "", "", false);
    BuildRankTable();
    std::array<std::vector<float>, kRankColumns> values;
    for (int c = 0; c < kRankColumns; ++c)
        for (const RankCell& cell : rankTable[size_t(c)])
            values[size_t(c)].push_back(cell.value);

    double rankingSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        timeSlips = slips;
        timeSlipUpper = count - 1;
        auto floorValues = values;
        state.ResumeTiming();

        Clock::time_point start = Clock::now();
        FilterTimeSlips("super pro", "", "", false);
        BuildRankTable();
        SortRankTable();
        rankingSeconds += secondsSince(start);

        start = Clock::now();
        for (auto& column : floorValues)
            std::sort(column.begin(), column.end());
        floorSeconds += secondsSince(start);
        benchmark::DoNotOptimize(floorValues);
        benchmark::DoNotOptimize(rankTable);
    }
    // Every slip is of the category: a ranking that kept fewer ranked less than it says.
    const bool rankedAll = rankCount == count - 1;
    clearRankTable();
    timeSlips.clear();
    resetTimeSlips();
    if (!rankedAll) {
        state.SkipWithError("not every slip was ranked");
        return;
    }
    const double n = double(state.iterations());
    state.counters["ranking_ms"] = rankingSeconds / n * 1000;
    state.counters["sort_floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = rankingSeconds / floorSeconds;
    state.SetLabel(rankingSeconds < 1.5 * floorSeconds ? "within 1.5x of the floor"
                                                       : "ABOVE 1.5x OF THE FLOOR");
}
BENCHMARK(BM_RankingAgainstSortFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A time sheet of 2,000 runs with every column shown, drawn and written as PDF; per page.
static void BM_TimeSheetToPdf(benchmark::State& state)
{
    RaceLogModel log;
    log.layoutLogGrid();
    while (log.Rows() < 2001)
        log.addRow(QString::number(log.Rows()));
    for (qint32 run = 1; run < log.Rows(); ++run) {
        log.setTextMatrix(run, LogCol::Date, "07/04/2026");
        log.setTextMatrix(run, LogCol::Time, "1:15 PM");
        log.setTextMatrix(run, LogCol::Lane, run % 2 ? "Left" : "Right");
        for (int c = LogCol::RT; c <= LogCol::DialIn; ++c)
            log.setTextMatrix(run, c, QString::number(1.0 + run / 1000.0 + c, 'f', 3));
    }
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        printlayer::Document doc;
        doc.setOutputArea(QRectF(QPointF(100, 100), QPointF(1900, 2600)));
        doc.style().fontName = "Tahoma";
        drawRaceLogSheet(doc, timeSheetTable(log));
        const QByteArray pdf = doc.pdf();
        pages = doc.pageCount();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    if (pages == 0 || bytes == 0) {
        state.SkipWithError("no page was written");
        return;
    }
    state.counters["pages"] = pages;
    state.counters["pdf_KiB"] = double(bytes) / 1024;
    state.counters["per_page"] =
        benchmark::Counter(double(state.iterations()) * pages,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimeSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
