/*
 * Tests and converts numeric text, rounds and narrows numbers, and writes numbers through display
 * patterns or in a general form. numericShape accepts trimmed text made of an optional sign,
 * digits with at most one point and an optional exponent. numericValue converts only such text,
 * with std::from_chars, and uses decimalExponent to map results beyond a double to a signed zero
 * or infinity. formatNumber rounds the value's decimal text rather than its binary value, then
 * places the digits into the pattern's placeholders. numberText writes a float with seven and a
 * double with fifteen significant digits.
 */
#include "shared/NumberText.h"

#include "shared/TextChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

using namespace textchars;

namespace {

bool numericShape(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (isDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // A point without digits (".", "-.") fails, while ".5" and "5." pass. "1.2.3" stops at its
    // second point, so i never reaches n.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        int expDigits = 0;
        for (; i < n && isDigit(s[i]); ++i)
            ++expDigits;
        // "1e" and "1e+" fail for want of exponent digits.
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The power of ten of the first significant digit of a numeric text ("123" 2, "0.05" -2,
// "4e-3" -3); the text has at least one non-zero digit when a conversion ran out of range.
qint64 decimalExponent(std::string_view text)
{
    const size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    qint64 exponent = 0;
    if (e != std::string_view::npos) {
        // Clamped: only the sign of the result matters beyond a double's range.
        for (char c : text.substr(e + 1))
            if (c >= '0' && c <= '9')
                exponent = std::min<qint64>(exponent * 10 + (c - '0'), qint64(1) << 40);
        if (text.substr(e + 1).starts_with('-'))
            exponent = -exponent;
    }
    // Without a point, point is the mantissa's length. For "123" the result is 3-0-1 = 2; for
    // "0.05" the first non-zero digit sits at 3 past the point at 1, giving -(3-1) = -2.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstDigit = mantissa.find_first_of("123456789");
    // All-zero text gives 0, which reads as not too small.
    if (firstDigit == std::string_view::npos)
        return 0;
    const qint64 position =
        firstDigit < point ? qint64(point - firstDigit - 1) : -qint64(firstDigit - point);
    return position + exponent;
}

// Rounds a plain decimal text ("-12.3456") half away from zero to `places` decimals.
QString roundDecimalText(const QString& text, int places)
{
    const bool negative = text.startsWith('-');
    QString digits = negative ? text.mid(1) : text;
    qsizetype point = digits.indexOf('.');
    if (point < 0) {
        digits += '.';
        point = digits.size() - 1;
    }
    QString intPart = digits.left(point);
    QString fracPart = digits.mid(point + 1);
    // The fraction is padded to one digit past places, so the deciding digit always exists: "2.5"
    // at 0 places looks at '5' and gives "3".
    while (fracPart.size() < places + 1)
        fracPart += '0';
    const bool up = fracPart[places] >= '5';
    fracPart.truncate(places);
    QString all = intPart + fracPart;
    // Rounding up adds one to the last kept digit and carries through nines. For "9.96" at one
    // place, "99" carries to "00" with a '1' prepended, and the result is "10.0".
    if (up) {
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend('1');
    }
    intPart = all.left(all.size() - places);
    fracPart = all.right(places);
    QString result = (negative ? "-" : "") + intPart;
    if (places > 0)
        result += '.' + fracPart;
    return result;
}

} // namespace

// ---- numeric test ----------------------------------------------------------------------

bool IsNumeric(const QString& text)
{
    return numericShape(trimmedBlanks(text));
}

std::optional<double> numericValue(const QString& text)
{
    return numericValue(QStringView(text));
}

std::optional<double> numericValue(QStringView text)
{
    const QStringView s = trimmedBlanks(text);
    if (!numericShape(s))
        return std::nullopt;
    char buffer[64] = {};
    std::string large;
    char* first = buffer;
    qsizetype n = s.size();
    // Text of 64 or more characters goes into a heap string instead of the stack buffer.
    if (n >= qsizetype(sizeof buffer)) {
        large.resize(size_t(n));
        first = large.data();
    }
    // A leading '+' is dropped, because std::from_chars does not accept one.
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (!(i == 0 && s[i] == '+'))
            first[k++] = char(s[i].unicode());
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, first + k, value);
    Q_UNUSED(ptr);
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: too small reads as 0; too large keeps its sign as an infinity, so that
        // the field's range check reports it.
        const bool negative = first[0] == '-';
        if (decimalExponent(std::string_view(first, size_t(k))) < 0)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // Any other conversion failure gives no value.
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

double Val(const QString& text)
{
    // Text that is not numeric reads as 0.
    return numericValue(text).value_or(0.0);
}

// ---- rounding and ranges ---------------------------------------------------------------

double roundHalfEven(double value)
{
    // std::nearbyint rounds in the current rounding mode, which by default sends ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

double roundHalfEven(double value, int places)
{
    // The tie is decided on the scaled value: 0.125 at two places scales to 12.5, rounds to 12 and
    // gives 0.12.
    const double scale = std::pow(10.0, places);
    return std::nearbyint(value * scale) / scale;
}

std::optional<qint32> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The value is rounded before the range check, so 2147483647.4 fits and 2147483647.6 does not.
    const double r = std::nearbyint(value);
    if (r < double(std::numeric_limits<qint32>::min())
        || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

std::optional<float> toSingle(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // Infinities land here and fail, since their float is infinite too.
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        // Values that round to the largest single still fit.
        const float f = float(value);
        if (std::isinf(f))
            return std::nullopt;
        return f;
    }
    return float(value);
}

// ---- display patterns ------------------------------------------------------------------

QString formatNumber(double value, const QString& pattern)
{
    // Infinities and NaN are written by QString::number, without the pattern.
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = pattern.indexOf('.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    // Both '0' and '#' after the point count as places, so "0.0#" rounds to two decimals. Before
    // the point only '0' counts toward the minimum number of integer digits.
    int places = 0;
    for (QChar c : fracPattern)
        if (c == '0' || c == '#')
            ++places;
    int minIntDigits = 0;
    for (QChar c : intPattern)
        if (c == '0')
            ++minIntDigits;

    // The exact binary value, written long enough that rounding it as text is exact.
    const QString rounded = roundDecimalText(QString::number(value, 'f', 20), places);
    const bool negative = rounded.startsWith('-');
    const QString body = negative ? rounded.mid(1) : rounded;
    const qsizetype rp = body.indexOf('.');
    QString intDigits = rp < 0 ? body : body.left(rp);
    QString fracDigits = rp < 0 ? QString() : body.mid(rp + 1);

    // Leading zeros are dropped, and a lone zero vanishes when the pattern asks for no integer
    // digit: 0.5 with "#.00" writes ".50".
    while (intDigits.size() > 1 && intDigits.startsWith('0'))
        intDigits.remove(0, 1);
    if (intDigits == "0" && minIntDigits == 0)
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend('0');

    // '#' places at the end of the fraction show only significant digits.
    int required = 0;
    // required is the position of the last '0' among the fraction's placeholders, and trailing
    // zeros beyond it are chopped. 1.5 with "0.0##" rounds to "500", which keeps only "5", so the
    // result is "1.5".
    for (int i = 0, k = 0; i < fracPattern.size(); ++i) {
        if (fracPattern[i] == '0')
            required = ++k;
        else if (fracPattern[i] == '#')
            ++k;
    }
    while (fracDigits.size() > required && fracDigits.endsWith('0'))
        fracDigits.chop(1);

    const auto significant = [](const QString& digits) {
        return std::any_of(digits.begin(), digits.end(),
                           [](QChar c) { return c > '0' && c <= '9'; });
    };
    // A value that rounds to zero loses its minus sign, so -0.001 with "0.00" writes "0.00".
    const bool zero = !significant(intDigits) && !significant(fracDigits);
    QString result = (negative && !zero) ? "-" : "";
    // Literal characters of the pattern stand where they are; digits fill the placeholders.
    qsizetype intPlaceholders = 0;
    for (QChar c : intPattern)
        if (c == '0' || c == '#')
            ++intPlaceholders;
    qsizetype seen = 0;
    bool digitsWritten = false;
    // All integer digits go in at the last integer placeholder. A literal before it, such as '$'
    // in "$0", comes ahead of the digits.
    for (QChar c : intPattern) {
        if (c == '0' || c == '#') {
            ++seen;
            if (seen == intPlaceholders && !digitsWritten) {
                result += intDigits;
                digitsWritten = true;
            }
        } else {
            result += c;
        }
    }
    // A pattern with no integer placeholder still gets its integer digits, after its literals.
    if (!digitsWritten)
        result += intDigits;
    if (point >= 0) {
        result += '.';
        int k = 0;
        for (QChar c : fracPattern) {
            if (c == '0' || c == '#') {
                // A placeholder past the chopped digits writes nothing.
                if (k < fracDigits.size())
                    result += fracDigits[k];
                ++k;
            } else {
                result += c;
            }
        }
    }
    return result;
}

// ---- general number text ---------------------------------------------------------------

namespace {
QString generalText(double value, int digits)
{
    // Zero is written as "0", and -0.0 compares equal, so it is covered too.
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', digits);
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        s[e] = 'E';
        // Two exponent digits at least: 1E+07, 1.5E-05.
        const QString sign = s.mid(e + 1, 1);
        QString exp = s.mid(e + 2);
        // Leading exponent zeros are dropped while more than two digits remain, and the rest is
        // padded to two. A three-digit exponent keeps all three digits.
        while (exp.size() > 2 && exp.startsWith('0'))
            exp.remove(0, 1);
        s = s.left(e + 1) + sign + exp.rightJustified(2, '0');
    }
    return s;
}
} // namespace

QString numberText(float value)
{
    // Seven significant digits let the float 0.1 write "0.1", not the digits of its widened
    // double.
    return generalText(double(value), 7);
}
QString numberText(double value)
{
    return generalText(value, 15);
}
QString numberText(int value)
{
    return QString::number(value);
}
QString numberText(qint64 value)
{
    return QString::number(value);
}
