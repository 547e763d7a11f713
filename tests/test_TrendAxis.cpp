/*
 * Tests the trend graphs' x axis and designs. TimeOfDayKeys turns times of day, given as fractions
 * of a day, into keys that do not go back: a whole day is added when the clock runs on past
 * midnight or restarts. timeOfDayLabel writes a key back as its time of day only. A table checks
 * the eight trend designs, looked up by window name. PlotPoints is compared with a plain walk over
 * the same values for column summaries, lowerBound searches, keeping the newest points and
 * clearing.
 */
#include "graphs/TrendAxis.h"
#include "graphs/TrendDesign.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

double at(int h, int m, int s = 0)
{
    // A time of day as a fraction of 86400 seconds: at(6, 0) is 0.25.
    return (h * 3600 + m * 60 + s) / 86400.0;
}

TEST(TrendAxis, KeysKeepAppendOrderAcrossMidnightAndReplays)
{
    struct Case {
        const char* what;
        std::vector<double> xs;
        std::vector<double> keys;
    };
    // A large step back counts as a new day, whether at midnight or in a replay. A step back of
    // seconds keeps the previous key: 12:00:10 after 12:00:30 gets 12:00:30's key.
    const Case cases[] = {
        {"a day in order", {at(10, 0), at(10, 1), at(23, 59)}, {at(10, 0), at(10, 1), at(23, 59)}},
        {"past midnight", {at(23, 59, 50), at(0, 0, 5)}, {at(23, 59, 50), 1 + at(0, 0, 5)}},
        {"two midnights",
         {at(23, 0), at(1, 0), at(23, 0), at(1, 0)},
         {at(23, 0), 1 + at(1, 0), 1 + at(23, 0), 2 + at(1, 0)}},
        {"a replayed morning after live afternoon points",
         {at(15, 0), at(15, 1), at(8, 0), at(8, 1)},
         {at(15, 0), at(15, 1), 1 + at(8, 0), 1 + at(8, 1)}},
        {"a clock set back by seconds stays on the same day",
         {at(12, 0, 30), at(12, 0, 10), at(12, 0, 40)},
         {at(12, 0, 30), at(12, 0, 30), at(12, 0, 40)}},
    };
    for (const Case& c : cases) {
        // Each case gets fresh keys, since the day count carries from point to point.
        TimeOfDayKeys keys;
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(keys.keyFor(c.xs[i]), c.keys[i], 1e-9) << c.what << " point " << i;
    }
}

TEST(TrendAxis, ResetStartsFromTheFirstDayAgain)
{
    TimeOfDayKeys keys;
    keys.keyFor(at(23, 0));
    keys.keyFor(at(1, 0));
    keys.startOver();
    EXPECT_TRUE(keys.empty());
    // After startOver the day count restarts, so 9:00 gets its bare fraction although 1:00 had
    // been given day 1.
    EXPECT_NEAR(keys.keyFor(at(9, 0)), at(9, 0), 1e-12);
}

TEST(TrendAxis, TickLabelsShowTheTimeOfDayOnly)
{
    struct Case {
        double key;
        const char* label;
    };
    // Whole days are dropped, the hour has no leading zero, and am or pm is one letter; midnight
    // and noon both show as 12.
    const Case cases[] = {{at(14, 5, 9), "2:05:09p"},
                          {at(0, 0), "12:00:00a"},
                          {at(12, 0), "12:00:00p"},
                          {1 + at(9, 30), "9:30:00a"},
                          {3 + at(23, 59, 59), "11:59:59p"}};
    for (const Case& c : cases)
        EXPECT_EQ(timeOfDayLabel(c.key), c.label) << c.key;
}

TEST(TrendAxis, EightDesignsWithTheirNamesPlotsAndFlags)
{
    struct Case {
        const char* window;
        const char* caption;
        const char* graph;
        std::vector<const char*> plots;
        std::vector<const char*> cursorItems;
        Trend trend;
        const char* tool;
    };
    // Each row gives the window name, caption, graph name, plot names in order, the cursor items
    // expected, the trend and showTool.
    const Case cases[] = {
        {"frmWindSpeed",
         "Wind Speed",
         "windSpeed",
         {"WS"},
         {"miWSCursor"},
         Trend::WindSpeed,
         "miWindSpeed"},
        {"frmVP",
         "Vapor Pressure",
         "graphVP",
         {"VP", "TEMP"},
         {"miVPCursor", "miTempCursor"},
         Trend::VP,
         "miVaporPressure"},
        {"frmAADA",
         "Adjusted Altitude",
         "graphAA",
         {"AA", "DA"},
         {"miAACursor", "miDACursor"},
         Trend::AADA,
         "miAADA"},
        {"frmABP",
         "Absolute Barometric Pressure",
         "graphABP",
         {"ABP"},
         {"miABPCursor"},
         Trend::ABP,
         "miABP"},
        {"frmGR", "Grains per lb", "graphGR", {"GR"}, {"miGRCursor"}, Trend::GR, "miGR"},
        {"frmRH",
         "Relative Humidity",
         "graphRH",
         {"RH", "TEMP"},
         {"miRHCursor"},
         Trend::RH,
         "miRH"},
        {"frmCF", "Correction Factor", "Graph", {"CF"}, {"miCFCursor"}, Trend::CF, "miCF"},
        {"frmADR", "Air Density Ratio", "Graph", {"ADR"}, {"miADRCursor"}, Trend::ADR, "miADR"},
    };
    // There are exactly these eight designs, no more.
    ASSERT_EQ(trendDesigns().size(), std::size(cases));
    std::set<QString> keys;
    for (const Case& c : cases) {
        const TrendDesign* d = trendDesign(c.window);
        ASSERT_NE(d, nullptr) << c.window;
        EXPECT_EQ(d->caption, c.caption);
        EXPECT_EQ(d->graph, c.graph);
        EXPECT_EQ(d->trend, c.trend);
        EXPECT_EQ(d->showTool, c.tool);
        // The marker plot is always the first plot.
        EXPECT_EQ(d->markerPlot, c.plots[0]) << c.window;
        ASSERT_EQ(d->plots.size(), c.plots.size());
        std::vector<QString> items;
        for (size_t i = 0; i < c.plots.size(); ++i) {
            EXPECT_EQ(d->plots[i].name, c.plots[i]);
            // A plot may have no cursor item (RH's TEMP has none while VP's TEMP has one), so only
            // non-empty items are compared.
            if (!d->plots[i].cursorItem.isEmpty())
                items.push_back(d->plots[i].cursorItem);
        }
        ASSERT_EQ(items.size(), c.cursorItems.size()) << c.window;
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i], c.cursorItems[i]);
        keys.insert(d->placementKey);
    }
    // CF and ADR share the graph name Graph, yet every window has its own placement key.
    EXPECT_EQ(keys.size(), 8u); // one placement key per window
    // A window with no design gives nullptr.
    EXPECT_EQ(trendDesign("frmWeather"), nullptr);
}

} // namespace

namespace {

TEST(TrendAxis, PlotPointsGiveEachRunTheValuesAWalkWouldFind)
{
    PlotPoints points;
    std::vector<double> values;
    unsigned seed = 7;
    for (int i = 0; i < 5000; ++i) {
        // A fixed linear congruential sequence, so every run draws the same 5000 values, from
        // -5000 to 5006, at keys 0 to 4999.
        seed = seed * 1103515245u + 12345u;
        values.push_back(double(seed % 10007) - 5000);
        points.addPoint(i, values.back());
    }
    struct Case {
        qsizetype from, to;
    };
    // Inside one block, across a block edge, whole blocks, and the whole plot.
    const Case cases[] = {{0, 1},    {3, 9},    {14, 18},     {16, 32},
                          {5, 4999}, {0, 5000}, {4990, 5000}, {100, 2100}};
    for (const Case& c : cases) {
        // from and to are indices with to excluded, as the expected min and max over values[from,
        // to) show.
        const PlotPoints::Column col = points.columnOf(c.from, c.to);
        EXPECT_EQ(col.first, values[size_t(c.from)]);
        EXPECT_EQ(col.last, values[size_t(c.to - 1)]);
        EXPECT_EQ(col.min, *std::min_element(values.begin() + c.from, values.begin() + c.to))
            << c.from;
        EXPECT_EQ(col.max, *std::max_element(values.begin() + c.from, values.begin() + c.to))
            << c.from;
    }
    // lowerBound gives the first index whose key is not below the value, so 2500.5 lands on key
    // 2501. The second argument is an index to start from, and a value past every key gives the
    // size, 5000.
    EXPECT_EQ(points.lowerBound(2500.5), 2501);
    EXPECT_EQ(points.lowerBound(2500.5, 100), 2501);
    EXPECT_EQ(points.lowerBound(-1, 0), 0);
    EXPECT_EQ(points.lowerBound(1e9, 4000), 5000);

    const quint64 before = points.generation();
    // Keeping the newest 1000 drops keys 0 to 3999 so that index 0 holds key 4000, and it raises
    // generation.
    points.keepNewest(1000);
    EXPECT_GT(points.generation(), before);
    ASSERT_EQ(points.size(), 1000);
    EXPECT_EQ(points.key(0), 4000);
    EXPECT_EQ(points.span().min, *std::min_element(values.begin() + 4000, values.end()));
    points.clearPoints();
    EXPECT_TRUE(points.empty());
    // Empty points have no span.
    EXPECT_FALSE(points.span().any);
}

} // namespace
