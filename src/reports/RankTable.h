#pragma once
// The rank table of the ranking report: the loaded time slips filtered to one category and
// session (and, on request, to two tagged cars), one cell per report column for each slip, and
// every column ranked on its own, so that row r holds the cell of rank r + 1 of each column.
#include <QChar>
#include <QString>
#include <array>
#include <vector>

constexpr int kRankColumns = 12;

// Lane letter and car number of a ranked slip, kept once however many columns rank it.
struct RankSlip {
    QChar lane = u' '; // first character of the slip's lane field, a blank when it is empty
    QString car;       // the slip's car number
};
// The slips of the rank table, in the order of the records they came from.
extern std::vector<RankSlip> rankSlips;

// A cell names its slip rather than holding a copy of its texts, so that ranking moves eight
// bytes a cell.
struct RankCell {
    quint32 slip = 0; // index in rankSlips
    float value = 0;  // time, increment or speed; 0 when the slip lacks a mark it needs
    QChar lane() const { return rankSlips[slip].lane; }
    const QString& car() const { return rankSlips[slip].car; }
};

// rankTable[column][row], rows 0 to rankCount.
extern std::array<std::vector<RankCell>, kRankColumns> rankTable;
extern qint32 rankCount; // last row; -1 when no slip is left

// Column headings as the report prints them, and whether a column is a speed (ranked
// highest first, two decimals) rather than a time (lowest first, three decimals).
const std::array<QString, kRankColumns>& rankColumnHeadings();
bool isSpeedColumn(int column);

// Keeps in timeSlips, as records 0 to rankCount, the slips that have a car number and whose
// category and session contains `category` (any case); with taggedOnly, only those of car1 or
// car2 (exact text). A failing slip is overwritten by the current last one, which is then
// tested in its place. A selection that keeps nothing leaves rankCount at -1.
void FilterTimeSlips(const QString& category, const QString& car1, const QString& car2,
                     bool taggedOnly);
// One cell per column for each kept slip. Time and speed fields that are not numbers are
// written back as "0" and count as missing; an increment lacking either of its marks (or not
// positive) is missing too, so it prints blank and ranks last instead of as a negative or a
// whole-run time.
void BuildRankTable();
// Orders every column on its own: times ascending, speeds descending, missing values last.
// Equal values keep the order the filter left them in.
void SortRankTable();
// The table after drawing: no rows.
void clearRankTable();
