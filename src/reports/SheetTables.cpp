/*
 * Builds the two race log sheets' tables from the log grid, one row of texts per run for log rows
 * 1 through Rows() - 1. Numbers are reformatted through fixed patterns, and a missing value prints
 * as a single blank. The time sheet takes only the columns whose width in the log is at least 1,
 * pairing headings with cells through kTimeColumns. The incremental sheet works out
 * single-precision differences between the distance marks.
 */
#include "SheetTables.h"

#include "racelog/RaceLogModel.h"
#include "shared/TextRules.h"

namespace {
// Every empty cell or heading becomes this one space.
const QString kBlank = QStringLiteral(" ");

struct TimeColumn {
    int col;
    const char* heading1;
    const char* heading2;
    const char* pattern;
};
// Lane has no pattern: its text prints unchanged.
const TimeColumn kTimeColumns[] = {
    {LogCol::Lane, " ", "LANE", nullptr},         {LogCol::RT, "REAC", "TIME", "#.0000"},
    {LogCol::DelayBox, "BOX", "DELAY", "#0.000"}, {LogCol::ft60, " ", "60'", "#0.0000"},
    {LogCol::ft330, " ", "330'", "#0.0000"},      {LogCol::ft660, "660'", "ET", "#0.0000"},
    {LogCol::mph660, "660'", "MPH", "#0.00"},     {LogCol::ft1000, "1000'", "ET", "#0.0000"},
    {LogCol::mph1000, "1000'", "MPH", "#0.00"},   {LogCol::ft1320, "1320'", "ET", "#0.0000"},
    {LogCol::mph1320, "1320'", "MPH", "#0.00"},   {LogCol::Timer2, "TIMER", "2", "#0.000"},
    {LogCol::DialIn, "DIAL", "IN", "#0.00"},
};

QString orBlank(const QString& text)
{
    return text.isEmpty() ? kBlank : text;
}

// The single-precision value of a numeric text, as the sheets compute with it.
std::optional<float> singleValue(const QString& text)
{
    const auto value = numericValue(text);
    // Text that numericValue can't read, or a value toSingle doesn't give, yields no value.
    return value ? toSingle(*value) : std::nullopt;
}

QString numberCell(const QString& text, const char* pattern)
{
    const auto value = singleValue(text);
    // Non-numeric text in a patterned column prints as a blank, not as the raw text.
    return value ? formatNumber(double(*value), QString::fromLatin1(pattern)) : kBlank;
}
} // namespace

SheetTable timeSheetTable(const RaceLogModel& log)
{
    SheetTable sheet;
    sheet.heading1 = {kBlank, kBlank};
    sheet.heading2 = {QStringLiteral("RUN"), QStringLiteral("TIME")};
    // The headings and the cells below test the same width rule, so each row stays aligned with
    // its headings. A hidden column (width below 1) is left out of both.
    for (const TimeColumn& c : kTimeColumns) {
        if (log.ColWidth(c.col) >= 1) {
            sheet.heading1.push_back(QString::fromLatin1(c.heading1));
            sheet.heading2.push_back(QString::fromLatin1(c.heading2));
        }
    }
    // Log row 0 is skipped, so a log of one row or none gives a sheet with headings only.
    for (qint32 run = 1; run < log.Rows(); ++run) {
        std::vector<QString> row;
        const auto date = parseDateTime(log.cellText(run, LogCol::Date));
        // The first cell is the run number, ")  " and the formatted date, or a blank when the date
        // cell doesn't parse.
        row.push_back(QString::number(run) + ")  "
                      + (date ? formatDateTime(*date, "mm-dd") : kBlank));
        const auto time = parseDateTime(log.cellText(run, LogCol::Time));
        row.push_back(time ? formatDateTime(*time, "hh:mma/p") : kBlank);
        for (const TimeColumn& c : kTimeColumns) {
            if (log.ColWidth(c.col) < 1)
                continue;
            const QString text = log.cellText(run, c.col);
            row.push_back(orBlank(c.pattern ? numberCell(text, c.pattern) : text));
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

SheetTable incrementalTimesTable(const RaceLogModel& log)
{
    SheetTable sheet;
    sheet.heading1 = {kBlank, "60'", "330'", "660'", "1000'", kBlank};
    sheet.heading2 = {"RUN", "330'", "660'", "1000'", "1320'", "FULL "};
    enum { t60, t330, t660, t1000, t1320 };
    const int sources[] = {LogCol::ft60, LogCol::ft330, LogCol::ft660, LogCol::ft1000,
                           LogCol::ft1320};
    // Intervals as (from, to) marks; FULL runs from 330 ft, as the slips of the track count it.
    const std::pair<int, int> intervals[] = {
        {t60, t330}, {t330, t660}, {t660, t1000}, {t1000, t1320}, {t330, t1320}};
    for (qint32 run = 1; run < log.Rows(); ++run) {
        float mark[5];
        for (int i = 0; i < 5; ++i) {
            const auto value = singleValue(log.cellText(run, sources[i]));
            // Missing, non-numeric, zero or negative marks all become 0, which the test below
            // treats as absent.
            mark[i] = value && *value > 0 ? *value : 0.0f;
        }
        std::vector<QString> row{QString::number(run)};
        for (const auto& [from, to] : intervals) {
            // Example: 60 ft 1.2000 and 330 ft 3.5000 give a first interval of 2.3000. If 660 ft
            // is 0, the 330-660 and 660-1000 cells go blank, while FULL still needs only 330 and
            // 1320. A later mark smaller than an earlier one makes the interval negative, and that
            // cell is blank too.
            const float interval = mark[to] - mark[from];
            const bool shown =
                mark[t60] > 0 && mark[t330] > 0 && mark[from] > 0 && mark[to] > 0 && interval > 0;
            row.push_back(shown ? formatNumber(double(interval), "#0.0000") : kBlank);
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}
