#include "shared/StationRecord.h"

#include "shared/TextRules.h"
#include "shared/WeatherFields.h"

namespace {

// Only the space counts as a blank between tokens; tabs and line ends belong to the token.
QStringView trimSpaces(QStringView s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == ' ')
        ++from;
    while (to > from && s[to - 1] == ' ')
        --to;
    return s.mid(from, to - from);
}

// The token as a single: nullopt when it is not numeric (its field is skipped), false in
// `fits` when it is numeric but beyond a single.
std::optional<float> singleOf(QStringView token, bool& fits)
{
    fits = true;
    const auto value = numericValue(token);
    if (!value)
        return std::nullopt;
    const auto single = toSingle(*value);
    fits = single.has_value();
    return single;
}

bool applySingle(float& field, QStringView token)
{
    bool fits;
    if (const auto single = singleOf(token, fits))
        field = *single;
    return fits;
}

// The station's value passes through single precision before it is rounded.
bool applyWhole(qint32& field, QStringView token)
{
    bool fits;
    const auto single = singleOf(token, fits);
    if (!single)
        return fits;
    const auto whole = toInt32(double(*single));
    if (whole)
        field = *whole;
    return whole.has_value();
}

// Token numbers 1 to 17; false when the token overflowed its field.
bool applyToken(WeatherData& r, int number, QStringView token)
{
    switch (number) {
    case 1:
        if (parseDate(token.toString()))
            r.sDate = token.toString();
        return true;
    case 2:
        return true;
    }
    const WeatherField& field = weatherFields()[size_t(number - 3)];
    return field.single ? applySingle(r.*field.single, token) : applyWhole(r.*field.whole, token);
}

} // namespace

bool applyStationRecord(WeatherData& reading, const QString& record)
{
    QStringView remainder = trimSpaces(record);
    for (int number = 1; number <= 16; ++number) {
        remainder = trimSpaces(remainder);
        const qsizetype space = remainder.indexOf(' ');
        QStringView token;
        if (space >= 0) {
            token = remainder.left(space);
            remainder = remainder.mid(space + 1);
        }
        if (!applyToken(reading, number, trimSpaces(token)))
            return false;
    }
    return applyToken(reading, 17, trimSpaces(remainder));
}
