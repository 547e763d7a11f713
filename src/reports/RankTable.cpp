#include "RankTable.h"

#include "racelog/TimeSlip.h"
#include "shared/TextRules.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

std::vector<RankSlip> rankSlips;
std::array<std::vector<RankCell>, kRankColumns> rankTable;
qint32 rankCount = 0;

namespace {
// Slip fields the report reads.
enum Field {
    Category = 2,
    Car = 4,
    Lane = 6,
    ft60 = 10,
    ft330 = 11,
    ft660 = 12,
    mph660 = 13,
    ft1000 = 14,
    ft1320 = 16,
    mph1320 = 17
};
constexpr int kCopiedFields[] = {Category, Car,    Lane,   ft60,   ft330,
                                 ft660,    mph660, ft1000, ft1320, mph1320};
constexpr int kValueFields[] = {ft60, ft330, ft660, mph660, ft1000, ft1320, mph1320};

// Column c: the field it shows, or the pair (to - from) of an increment.
struct ColumnSource {
    int to;
    int from;
}; // from < 0: the field alone
constexpr ColumnSource kSources[kRankColumns] = {
    {ft60, -1},      {ft330, ft60}, {ft330, -1},      {ft660, ft330},  {ft660, -1},  {mph660, -1},
    {ft1000, ft660}, {ft1000, -1},  {ft1320, ft1000}, {ft1320, ft660}, {ft1320, -1}, {mph1320, -1}};

// Stable sort of (key << 32 | slip) by key: one count of every digit, then a pass per 11-bit
// digit of the key, skipped when all items share it, so a column of 100,000 cells ranks in a
// few passes instead of n log n comparisons.
void sortByKey(std::vector<quint64>& items, std::vector<quint64>& scratch)
{
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t(1) << kBits;
    constexpr int kShifts[] = {32, 32 + kBits, 32 + 2 * kBits};
    std::array<std::array<size_t, kBuckets>, 3> count{};
    for (quint64 item : items)
        for (size_t d = 0; d < 3; ++d)
            ++count[d][(item >> kShifts[d]) & (kBuckets - 1)];
    for (size_t d = 0; d < 3; ++d) {
        const int shift = kShifts[d];
        if (count[d][(items.front() >> shift) & (kBuckets - 1)] == items.size())
            continue;
        size_t position = 0;
        for (size_t& n : count[d])
            position += std::exchange(n, position);
        for (quint64 item : items)
            scratch[count[d][(item >> shift) & (kBuckets - 1)]++] = item;
        items.swap(scratch);
    }
}

template <typename Keep> void filterPass(Keep keep)
{
    qint32 i = 0;
    while (i <= rankCount) {
        TimeSlipRecord& slip = timeSlips[size_t(i)];
        if (keep(slip)) {
            ++i;
            continue;
        }
        if (i != rankCount) {
            const TimeSlipRecord& last = timeSlips[size_t(rankCount)];
            for (int f : kCopiedFields)
                slip[size_t(f)] = last[size_t(f)];
        }
        --rankCount;
    }
}

// Sort key of a value: ascending times with missing ones behind, descending speeds. As the bits
// of a float order like unsigned integers once the sign is folded in, key and slip pack into one
// 64-bit number, and the slip in the low half keeps equal values in their order.
quint32 orderedBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

constexpr quint32 kMissing = std::numeric_limits<quint32>::max();

quint32 sortKey(float value, bool speed)
{
    if (value <= 0)
        return kMissing;
    return speed ? ~orderedBits(value) : orderedBits(value);
}

// The value a key was made from (values are positive or 0).
float keyValue(quint32 key, bool speed)
{
    if (key == kMissing)
        return 0;
    const quint32 bits = (speed ? ~key : key) & 0x7FFFFFFFu;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

const std::array<QString, kRankColumns>& rankColumnHeadings()
{
    static const std::array<QString, kRankColumns> headings = {
        "60 ft Time",  "60 to 330",  "330 ft ET",    "330 to 660", "660 ft ET", "660 MPH",
        "660 to 1000", "1000 ft ET", "1000 to 1320", "Last 1 / 8", "1 / 4 ET",  "1/ 4 MPH"};
    return headings;
}

bool isSpeedColumn(int column)
{
    return column == 5 || column == 11;
}

void FilterTimeSlips(const QString& category, const QString& car1, const QString& car2,
                     bool taggedOnly)
{
    rankCount = std::min<qint32>(timeSlipUpper, qint32(timeSlips.size()) - 1);
    if (rankCount < 0) {
        rankCount = -1;
        return;
    }
    // Slips of one session carry the same text one after another: test each text once.
    QString lastField;
    bool lastContains = false;
    filterPass([&](const TimeSlipRecord& slip) {
        const QString& field = slip[Category];
        if (slip[Car].isEmpty() || field.isEmpty())
            return false;
        if (field != lastField || lastField.isNull()) {
            lastField = field;
            lastContains = field.contains(category, Qt::CaseInsensitive);
        }
        return lastContains;
    });
    if (taggedOnly)
        filterPass(
            [&](const TimeSlipRecord& slip) { return slip[Car] == car1 || slip[Car] == car2; });
}

void BuildRankTable()
{
    const size_t rows = rankCount < 0 ? 0 : size_t(rankCount) + 1;
    rankSlips.assign(rows, RankSlip{});
    for (auto& column : rankTable)
        column.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        TimeSlipRecord& slip = timeSlips[r];
        std::array<float, 21> mark{};
        for (int f : kValueFields) {
            const auto value = numericValue(QStringView(slip[size_t(f)]));
            const auto single = value ? toSingle(*value) : std::nullopt;
            if (!value)
                slip[size_t(f)] = QStringLiteral("0");
            // A mark too large for the table counts as missing rather than stopping the report.
            mark[size_t(f)] = single && *single > 0 ? *single : 0.0f;
        }
        rankSlips[r] = {slip[Lane].isEmpty() ? QChar(u' ') : slip[Lane].at(0), slip[Car]};
        for (int c = 0; c < kRankColumns; ++c) {
            const ColumnSource source = kSources[c];
            float value = mark[size_t(source.to)];
            if (source.from >= 0) {
                const float from = mark[size_t(source.from)];
                value = value > 0 && from > 0 ? value - from : 0.0f;
            }
            rankTable[size_t(c)][r] = {quint32(r), value > 0 ? value : 0.0f};
        }
    }
}

void SortRankTable()
{
    if (rankCount < 1)
        return;
    const size_t rows = size_t(rankCount) + 1;
    std::vector<quint64> keys(rows);
    std::vector<quint64> scratch(rows);
    for (int c = 0; c < kRankColumns; ++c) {
        std::vector<RankCell>& column = rankTable[size_t(c)];
        const bool speed = isSpeedColumn(c);
        for (size_t r = 0; r < rows; ++r)
            keys[r] = (quint64(sortKey(column[r].value, speed)) << 32) | column[r].slip;
        sortByKey(keys, scratch);
        for (size_t r = 0; r < rows; ++r)
            column[r] = {quint32(keys[r]), keyValue(quint32(keys[r] >> 32), speed)};
    }
}

void clearRankTable()
{
    for (auto& column : rankTable)
        column.clear();
    rankSlips.clear();
    rankCount = -1;
}
