// The ranking report's data: the time slips filtered in place, one cell per column for each
// slip, and every column ranked on its own.
#include "racelog/TimeSlip.h"
#include "reports/RankTable.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// A slip with its category (field 2), car (4), lane (6) and marks 60, 330, 660, 660 MPH, 1000,
// 1320, 1320 MPH (fields 10 to 14, 16, 17).
struct Slip {
    QString category;
    QString car;
    // The defaults describe a complete slip with rising times, so a case names only the fields it
    // tests and every other column has a value.
    QString lane = "L";
    QString ft60 = "1.1", ft330 = "4.2", ft660 = "6.4", mph660 = "105", ft1000 = "8.4",
            ft1320 = "10.5", mph1320 = "130";
};

// Replaces the global record list with one record per slip and sets the upper bound the filter
// reads; an empty list gives -1 as the upper bound.
void setSlips(const std::vector<Slip>& slips)
{
    // assign discards the previous case's records, so no stale fields survive in reused slots.
    timeSlips.assign(slips.size(), TimeSlipRecord{});
    for (size_t i = 0; i < slips.size(); ++i) {
        TimeSlipRecord& r = timeSlips[i];
        const Slip& s = slips[i];
        r[2] = s.category;
        r[4] = s.car;
        r[6] = s.lane;
        r[10] = s.ft60;
        r[11] = s.ft330;
        r[12] = s.ft660;
        r[13] = s.mph660;
        r[14] = s.ft1000;
        r[16] = s.ft1320;
        r[17] = s.mph1320;
    }
    timeSlipUpper = qint32(slips.size()) - 1;
    timeSlipIndex = timeSlipUpper - 1;
}

// Car numbers of records 0 to rankCount, in table order.
QStringList keptCars()
{
    QStringList cars;
    for (qint32 i = 0; i <= rankCount; ++i)
        cars << timeSlips[size_t(i)][4];
    return cars;
}

// rankTable is indexed by column first and row second; only rows 0 to rankCount are read.
QStringList columnCars(int column)
{
    QStringList cars;
    for (qint32 r = 0; r <= rankCount; ++r)
        cars << rankTable[size_t(column)][size_t(r)].car();
    return cars;
}

std::vector<float> columnValues(int column)
{
    std::vector<float> values;
    for (qint32 r = 0; r <= rankCount; ++r)
        values.push_back(rankTable[size_t(column)][size_t(r)].value);
    return values;
}

class RankTableTest : public ::testing::Test {
protected:
    // The record list, the kept count and the rank table are globals shared by every test, so each
    // test leaves them empty for the next.
    void TearDown() override
    {
        resetTimeSlips();
        timeSlips.clear();
        clearRankTable();
    }
};
} // namespace

TEST_F(RankTableTest, FilterKeepsCategoryAndCarsInPlace)
{
    // category matches as a substring without regard to case, so Heat 1 also matches Heat 10, and
    // an empty category keeps any slip that has both a category and a car. car1 and car2 filter
    // only when taggedOnly is set; then a car must equal the tag text exactly, so 0123, a leading
    // blank and 12a do not match 123.
    struct Case {
        const char* name;
        std::vector<Slip> slips;
        QString category, car1, car2;
        bool taggedOnly;
        QStringList kept;
    };
    // Tracing the first case: records 1 and 3 match category A, record 2 fails on its category and
    // the last record has no car, so two rows remain, in their original order.
    const std::vector<Case> cases = {
        {"a failing slip is replaced by the last one",
         {{"A", "1"}, {"B", "2"}, {"A", "3"}, {"A", ""}},
         "A",
         "",
         "",
         false,
         {"1", "3"}},
        {"substring without regard to case",
         {{"Super Pro Heat 2", "1"}, {"Street", "2"}, {"Heat 10", "3"}},
         "pro",
         "",
         "",
         false,
         {"1"}},
        {"Heat 1 also keeps Heat 10",
         {{"Heat 10", "1"}, {"Heat 2", "2"}},
         "Heat 1",
         "",
         "",
         false,
         {"1"}},
        {"an empty category keeps every slip with a car and a category",
         {{"A", "1"}, {"", "2"}, {"B", ""}, {"C", "4"}},
         "",
         "",
         "",
         false,
         {"1", "4"}},
        {"tagged only compares whole texts in their case",
         {{"A", "0123"}, {"A", "123"}, {"A", " 123"}, {"A", "12a"}},
         "A",
         "123",
         "",
         true,
         {"123"}},
        {"tags filter nothing unless tagged only",
         {{"A", "1"}, {"A", "2"}},
         "A",
         "1",
         "",
         false,
         {"1", "2"}},
        {"a selection that keeps nothing leaves no row",
         {{"A", "1"}, {"B", "2"}},
         "C",
         "",
         "",
         false,
         {}},
        {"the only slip left failing is not kept", {{"B", "2"}}, "A", "", "", false, {}},
        {"tagged only without a match", {{"A", "1"}}, "A", "9", "", true, {}},
        {"no slips at all", {}, "A", "", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSlips(c.slips);
        FilterTimeSlips(c.category, c.car1, c.car2, c.taggedOnly);
        // rankCount is the index of the last kept record, so a case keeping nothing expects -1.
        EXPECT_EQ(rankCount, qint32(c.kept.size()) - 1);
        EXPECT_EQ(keptCars(), c.kept);
        // Filtering moves records within the list but leaves the stored upper bound as it was.
        EXPECT_EQ(timeSlipUpper, qint32(c.slips.size()) - 1);
    }
}

TEST_F(RankTableTest, CellsOfTimesIncrementsAndSpeeds)
{
    // The lane text Left gives the cell's lane letter L.
    setSlips({{"A", "7", "Left", "1.000", "3.900", "6.100", "110.5", "7.900", "9.400", "140.25"}});
    FilterTimeSlips("A", "", "", false);
    BuildRankTable();
    ASSERT_EQ(rankCount, 0);
    // Column order: 60 ft, 60 to 330, 330 ft, 330 to 660, 660 ft, 660 MPH, 660 to 1000, 1000 ft,
    // 1000 to 1320, 660 to 1320, 1320 ft, 1320 MPH. An increment is the later time minus the
    // earlier, e.g. column 9 is 9.4 - 6.1 = 3.3.
    const float expected[kRankColumns] = {1.0f,        3.9f - 1.0f, 3.9f,        6.1f - 3.9f,
                                          6.1f,        110.5f,      7.9f - 6.1f, 7.9f,
                                          9.4f - 7.9f, 9.4f - 6.1f, 9.4f,        140.25f};
    for (int c = 0; c < kRankColumns; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(rankTable[size_t(c)][0].value, expected[c]);
        EXPECT_EQ(rankTable[size_t(c)][0].car(), "7");
        EXPECT_EQ(rankTable[size_t(c)][0].lane(), u'L');
    }
    // Column 11 is the quarter-mile speed, read from the 1320 MPH field.
    EXPECT_EQ(rankColumnHeadings()[11], "1/ 4 MPH");
}

TEST_F(RankTableTest, MissingMarksGiveMissingCellsNeverNegativeOrWholeRun)
{
    struct Case {
        const char* name;
        Slip slip;
        std::vector<int> missing; // columns without a value
    };
    // A value of 0 marks a missing cell. An absent or unreadable 330 ft time empties the 330 ft
    // cell and both increments that use it. A 330 ft time of 0.9 after 1.1 keeps its own cell, but
    // its increment would be -0.2 and is left missing.
    const std::vector<Case> cases = {
        {"no 330 ft time", {"A", "1", "L", "1.1", "", "6.4"}, {1, 2, 3}},
        {"330 ft not a number", {"A", "1", "L", "1.1", "x", "6.4"}, {1, 2, 3}},
        {"eighth mile only",
         {"A", "1", "L", "1.1", "4.2", "6.4", "105", "", "", ""},
         {6, 7, 8, 9, 10, 11}},
        {"no 60 ft time", {"A", "1", "L", "", "4.2"}, {0, 1}},
        {"a later mark below an earlier one", {"A", "1", "L", "1.1", "0.9"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSlips({c.slip});
        FilterTimeSlips("A", "", "", false);
        BuildRankTable();
        for (int col = 0; col < kRankColumns; ++col) {
            const bool missing =
                std::find(c.missing.begin(), c.missing.end(), col) != c.missing.end();
            // A cell must be 0 exactly when the case lists its column as missing.
            EXPECT_EQ(rankTable[size_t(col)][0].value == 0, missing) << "column " << col;
            // No case may produce a negative increment.
            EXPECT_GE(rankTable[size_t(col)][0].value, 0) << "column " << col;
        }
    }
    // Fields that are not numbers are written back as "0".
    setSlips({{"A", "1", "", "1.1", "x"}});
    FilterTimeSlips("A", "", "", false);
    BuildRankTable();
    // Field 11 holds the 330 ft time, given as x above.
    EXPECT_EQ(timeSlips[0][11], "0");
    // An empty lane field gives a blank lane letter.
    EXPECT_EQ(rankTable[0][0].lane(), u' ');
}

TEST_F(RankTableTest, ColumnsRankOnTheirOwn)
{
    // Times rank ascending and speeds descending, values of 0 or below sort after all others, and
    // equal values keep their slip order, as B before C at 1.1.
    struct Case {
        const char* name;
        int column;
        std::vector<std::pair<QString, QString>> carAndValue; // value in the column's field
        QStringList order;
    };
    // Column 0 reads the 60 ft field, column 5 the 660 MPH field.
    const std::vector<Case> cases = {
        {"times ascending, 0 behind",
         0,
         {{"a", "0"}, {"b", "1.25"}, {"c", "1.2"}},
         {"c", "b", "a"}},
        {"equal times keep their order",
         0,
         {{"A", "1.3"}, {"B", "1.1"}, {"C", "1.1"}, {"D", "1.0"}},
         {"D", "B", "C", "A"}},
        {"all missing", 0, {{"a", "0"}, {"b", "-1"}}, {"a", "b"}},
        {"speeds descending", 5, {{"a", "150.1"}, {"b", "0"}, {"c", "155.3"}}, {"c", "a", "b"}},
        {"one row", 0, {{"a", "0"}}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Slip> slips;
        for (const auto& [car, value] : c.carAndValue) {
            Slip s{"A", car};
            (c.column == 0 ? s.ft60 : s.mph660) = value;
            slips.push_back(s);
        }
        setSlips(slips);
        FilterTimeSlips("A", "", "", false);
        BuildRankTable();
        // Sorting reorders each column on its own, so a car can sit at a different row in each
        // column.
        SortRankTable();
        EXPECT_EQ(columnCars(c.column), c.order);
    }
}

TEST_F(RankTableTest, SlipMissingADistanceRanksLastForTheIncrementsItLacks)
{
    // gap has no 330 ft time: it leads the 60 ft, 660 ft and speed columns, yet both increments
    // that use 330 ft are missing for it and put it last there.
    setSlips({{"A", "slow", "L", "1.3", "4.5", "7.0", "98", "9.1", "11.3", "120"},
              {"A", "gap", "R", "1.0", "", "6.0", "110", "8.0", "10.0", "135"},
              {"A", "quick", "L", "1.1", "4.2", "6.4", "105", "8.4", "10.5", "130"}});
    FilterTimeSlips("A", "", "", false);
    BuildRankTable();
    SortRankTable();
    EXPECT_EQ(columnCars(0), (QStringList{"gap", "quick", "slow"}));  // 60 ft
    EXPECT_EQ(columnCars(1), (QStringList{"quick", "slow", "gap"}));  // 60 to 330
    EXPECT_EQ(columnCars(3), (QStringList{"quick", "slow", "gap"}));  // 330 to 660
    EXPECT_EQ(columnCars(4), (QStringList{"gap", "quick", "slow"}));  // 660 ft
    EXPECT_EQ(columnCars(11), (QStringList{"gap", "quick", "slow"})); // 1/4 MPH
    // The last cell of the 60 to 330 column is gap's missing value, 0.
    EXPECT_EQ(columnValues(1).back(), 0.0f);
    // The lane letter travels with each cell.
    EXPECT_EQ(rankTable[1][2].lane(), u'R');
}

TEST_F(RankTableTest, ALargeTableRanksAsAStableSortOfItsCells)
{
    // Marks spread over several powers of two, repeated values, missing and unreadable marks.
    QRandomGenerator random(42);
    std::vector<Slip> slips;
    // Each mark is empty, unreadable or 1.25 one time in twelve each, otherwise a random number
    // below the given scale with three decimals. Random times can fall below earlier ones, which
    // yields missing increments as well.
    const auto mark = [&](double scale) -> QString {
        switch (random.bounded(12)) {
        case 0:
            return "";
        case 1:
            return "x";
        case 2:
            return "1.25"; // ties across slips
        default:
            return QString::number(random.generateDouble() * scale, 'f', 3);
        }
    };
    for (int i = 0; i < 3000; ++i)
        slips.push_back({"A", QString::number(i), i % 3 ? "L" : "R", mark(4), mark(8), mark(16),
                         mark(300), mark(24), mark(40), mark(600)});
    setSlips(slips);
    FilterTimeSlips("A", "", "", false);
    BuildRankTable();
    // A copy of the unsorted columns gives the reference order.
    std::array<std::vector<RankCell>, kRankColumns> built = rankTable;
    SortRankTable();
    for (int c = 0; c < kRankColumns; ++c) {
        SCOPED_TRACE(c);
        // Missing values last, equal values in the order of their slips.
        std::vector<RankCell> expected = built[size_t(c)];
        // The reference is a stable sort that puts positive values first and treats all values of
        // 0 or below as equal, so missing cells keep their built order; times rise and speeds
        // fall.
        std::stable_sort(expected.begin(), expected.end(),
                         [speed = isSpeedColumn(c)](const RankCell& a, const RankCell& b) {
                             if ((a.value > 0) != (b.value > 0))
                                 return a.value > 0;
                             return speed ? a.value > b.value : a.value < b.value;
                         });
        ASSERT_EQ(rankTable[size_t(c)].size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r) {
            // Comparing slip indices, not just values, checks that ties keep the order of their
            // slips.
            ASSERT_EQ(rankTable[size_t(c)][r].slip, expected[r].slip) << "row " << r;
            ASSERT_EQ(rankTable[size_t(c)][r].value, expected[r].value) << "row " << r;
            // Each cell's slip index must still point at the record whose car it shows.
            ASSERT_EQ(rankTable[size_t(c)][r].car(), timeSlips[expected[r].slip][4]);
        }
    }
}
