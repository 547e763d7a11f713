/*
 * Exercises the shared text rules with table-driven cases: how numbers are recognised, read,
 * rounded and written by pattern or in general form, how dates and times are written and read, and
 * how moments convert to and from day numbers, whole days with the time as a fraction. Each table
 * row carries an input and its exact expected text or value, and the loop names the input on
 * failure. The skipped-hour test sets TZ only for its two conversions and then puts the earlier
 * value back. Smaller checks cover the correction factor, colour values and twips.
 */
#include "platform/Colors.h"
#include "shared/TextRules.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(TextRules, NumericTest)
{
    // One input text and whether IsNumeric accepts it.
    struct Case {
        const char* text;
        bool numeric;
    };
    // Surrounding whitespace, tabs and line ends included, is ignored; a sign, and a point on
    // either side of the digits, are allowed; an exponent needs its digits. A lone sign, point or
    // exponent, a second point, a comma, a letter, an inner space, or empty or blank text make the
    // text non-numeric.
    const Case cases[] = {
        {"29.92", true}, {" 1023\r", true}, {"\t-3.5 \n", true}, {"+7", true},     {".5", true},
        {"5.", true},    {"1E5", true},     {"2.5e-3", true},    {"1e+07", true},  {"", false},
        {"  ", false},   {"-", false},      {".", false},        {"1.2.3", false}, {"1e", false},
        {"--", false},   {"12a", false},    {"1 2", false},      {"e5", false},    {"1,5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
    // numericValue ignores the same surrounding whitespace, and a sign may come before a bare
    // point.
    EXPECT_DOUBLE_EQ(*numericValue(" 1023\r"), 1023);
    EXPECT_DOUBLE_EQ(*numericValue("+.5"), 0.5);
    // Beyond a double: too large keeps its sign as an infinity, too small reads as 0.
    const QString zeros(400, '0');
    struct Range {
        QString text;
        double value;
    };
    const Range ranges[] = {
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0.0},
        {"-1E-999", -0.0},
        {"1" + zeros, INFINITY},
        {"0." + zeros + "1", 0.0},
        {"1" + zeros + "e-10", INFINITY},
        {"0." + zeros + "1e+10", 0.0},
        {"-." + zeros + "5", -0.0},
    };
    for (const auto& r : ranges) {
        const auto value = numericValue(r.text);
        // ASSERT ends the test at the first text that does not read, before it is dereferenced;
        // left(20) keeps the 400-zero inputs short in the message.
        ASSERT_TRUE(value.has_value()) << r.text.left(20).toStdString();
        // Exact comparison is meant, since infinities equal themselves. 0.0 and -0.0 compare
        // equal, so the next check tests the sign on its own.
        EXPECT_EQ(*value, r.value) << r.text.left(20).toStdString();
        EXPECT_EQ(std::signbit(*value), std::signbit(r.value)) << r.text.left(20).toStdString();
    }
    // Text that is not a number gives an empty optional, not 0.
    EXPECT_FALSE(numericValue("abc").has_value());
}

TEST(TextRules, HalfToEvenAndRanges)
{
    // Halves go to the even neighbour: 1234.5 gives 1234 and 1235.5 gives 1236.
    EXPECT_EQ(*toInt32(1234.5), 1234);
    EXPECT_EQ(*toInt32(1235.5), 1236);
    // The rule holds below zero too: -2.5 gives -2, not -3.
    EXPECT_EQ(*toInt32(-2.5), -2);
    EXPECT_EQ(*toInt32(1234.49), 1234);
    // 9999999999 is past the 32-bit maximum of 2147483647, so no value is given rather than a
    // wrapped one.
    EXPECT_FALSE(toInt32(9999999999.0).has_value());
    EXPECT_FALSE(toInt32(INFINITY).has_value());
    // 1e39 is past the largest float (about 3.4e38), so toSingle gives none.
    EXPECT_FALSE(toSingle(1e39).has_value());
    EXPECT_FLOAT_EQ(*toSingle(29.92), 29.92f);
    // The expected 1.0012 keeps the even 2 in the fourth place rather than going up to 1.0013.
    EXPECT_DOUBLE_EQ(roundHalfEven(1.00125, 4), 1.0012);
}

TEST(TextRules, NumberPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // '0' is a digit always written and '#' one written only when needed: 0.5 with "##.0000" loses
    // its leading zero, 7 with "00" gains one, and "#0.00##" writes two to four decimals. Halves
    // here round away from zero (0.125 to 0.13, 2.5 to 3), unlike toInt32, and -0.0001 to two
    // places loses its sign. double(10.54f) is slightly below 10.54 yet still writes 10.54.
    const Case cases[] = {
        {0.5, "##.0000", ".5000"},
        {10.54021, "##.0000", "10.5402"},
        {10.5, "#0.00##", "10.50"},
        {10.543219, "#0.00##", "10.5432"},
        {3.78964, "#0.0000", "3.7896"},
        {0.1, "#0.000", "0.100"},
        {12.345, "##0.0", "12.3"},
        {0.125, "0.00", "0.13"},
        {2.5, "0", "3"},
        {-1.25, "#0.00", "-1.25"},
        {-0.0001, "0.00", "0.00"},
        {7, "00", "07"},
        {double(10.54f), "#0.00", "10.54"},
        {123.4, "###.00", "123.40"},
        {0.4355, "0.000000", "0.435500"},
        {99.99, "#0.0", "100.0"},
        // The race log's cells as a loaded file shows them.
        {0.5123, "##.0000", ".5123"},
        {0, "#.0000", ".0000"},
        {95, "##0.0", "95.0"},
        {99.5, "###.00", "99.50"},
        {10, "##.00", "10.00"},
        {double(130.25f), "###.00", "130.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

// D and Y are read in either case. m means minutes after an hour and month otherwise, so
// "m/d/yyyy" writes 7/4/2026 and "mmmm" writes the month's name. hh is 12-hour with am/pm or a/p
// and 24-hour without, so 15:07 writes as 03:07pm or as 15:07.
TEST(TextRules, DateTimePatterns)
{
    // Every field of this moment differs (month 3, day 5, hour 15, minute 7, second 9), so a token
    // that reads the wrong field shows up.
    const QDateTime afternoon(QDate(2008, 3, 5), QTime(15, 7, 9));
    // Five past midnight checks that hour 0 is written as 12 with am; the noon row checks 12 with
    // pm.
    const QDateTime morning(QDate(2026, 12, 10), QTime(0, 5, 30));
    struct Case {
        QDateTime at;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {afternoon, "hh:mmam/pm", "03:07pm"},
        {afternoon, "hh:mm:ssam/pm", "03:07:09pm"},
        {morning, "hh:mm:ssam/pm", "12:05:30am"},
        {afternoon, "MM/DD/YY", "03/05/08"},
        {afternoon, "MM/DD/YYYY", "03/05/2008"},
        {afternoon, "MM/dd/yyyy hh:mm:ss", "03/05/2008 15:07:09"},
        {afternoon, "dddd - mmmm dd, yyyy", "Wednesday - March 05, 2008"},
        {afternoon, "h:mm a/p", "3:07 p"},
        {afternoon, "H:mm", "15:07"},
        {QDateTime(QDate(2026, 7, 4), QTime(13, 30)), "hh:mmam/pm", "01:30pm"},
        {QDateTime(QDate(2026, 7, 4), QTime(13, 30)), "MM/DD/YY", "07/04/26"},
        {QDateTime(QDate(2026, 7, 4), QTime(13, 30)), "m/d/yyyy", "7/4/2026"},
        {QDateTime(QDate(2026, 7, 4), QTime(12, 0)), "hh:mm:ssam/pm", "12:00:00pm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(c.at, c.pattern), c.text) << c.pattern;
}

TEST(TextRules, ReadingDatesAndTimes)
{
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // A time alone is placed on dayZero() and a date alone at midnight. Two-digit years land as 26
    // to 2026 and 99 to 1999. 12am is hour 0, and am/pm may follow a space in any case.
    const QDate zero = dayZero();
    const Case cases[] = {
        {"10:15", QDateTime(zero, QTime(10, 15))},
        {"10:15:30am", QDateTime(zero, QTime(10, 15, 30))},
        {"12:00:04am", QDateTime(zero, QTime(0, 0, 4))},
        {"3:07 PM", QDateTime(zero, QTime(15, 7))},
        {"12/10/2026", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
        {"12-10-26", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
        {"3/5/99", QDateTime(QDate(1999, 3, 5), QTime(0, 0))},
        {"2026-12-10", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
        {"2026/12/10", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
        {"12/10/2026 10:15:30 pm", QDateTime(QDate(2026, 12, 10), QTime(22, 15, 30))},
    };
    for (const auto& c : cases) {
        const auto parsed = parseDateTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
    // Rejected: month 13, February 30, hour 25, minute 61, hour 13 with pm, an unknown suffix,
    // words, a date without its year, and a bare number.
    for (const char* bad : {"", "13/45/2026", "2/30/2026", "25:00", "10:61", "13:00pm", "10:15 xm",
                            "Time", "12/10", "1234"})
        EXPECT_FALSE(parseDateTime(bad).has_value()) << bad;
    // Each of the narrower readers refuses text that belongs to the other.
    EXPECT_FALSE(parseDate("10:15").has_value());
    EXPECT_FALSE(parseTime("12/10/2026").has_value());
}

TEST(TextRules, DayNumbers)
{
    // Day 1 is 1899-12-31 and day 36526 is 2000-01-01, so day 0 is 1899-12-30.
    EXPECT_DOUBLE_EQ(toDayNumber(QDate(1899, 12, 31)), 1.0);
    EXPECT_DOUBLE_EQ(toDayNumber(QDate(2000, 1, 1)), 36526.0);
    // The time is the fraction of 86400 seconds: 10:15:30 is 36930 / 86400 = 0.42743.
    EXPECT_NEAR(toDayFraction(QTime(10, 15, 30)), 0.42743, 1e-5);
    const QDateTime at(QDate(2026, 12, 10), QTime(10, 15));
    EXPECT_EQ(fromDayNumber(toDayNumber(at)), at);
    // A time stored with float noise still reads as its whole second.
    EXPECT_EQ(fromDayNumber(double(float(toDayFraction(QTime(10, 15))))).time(), QTime(10, 15));

    // Before day zero the number is negative and its fraction still counts from midnight.
    struct Case {
        QDateTime at;
        double number;
    };
    // Worked: -1.25 reads as day -1 (1899-12-29) plus 0.25 of a day, 06:00; taking the floor would
    // give day -2 at 18:00. Likewise, -2.75 is 1899-12-28 at 18:00.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toDayNumber(c.at), c.number) << c.number;
        EXPECT_EQ(fromDayNumber(c.number), c.at) << c.number;
    }
    // A fraction that rounds to a whole day lands on the next midnight.
    EXPECT_EQ(fromDayNumber(36525.9999999), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // A number that is not finite gives an invalid moment.
    EXPECT_FALSE(fromDayNumber(INFINITY).isValid());
}

// Times as written stay valid in the hour that the change to daylight-saving time skips.
TEST(TextRules, WallClockTimesInTheSkippedHour)
{
    // The test keeps both the value and whether TZ was set at all, so an unset variable ends unset
    // again rather than empty.
    const QByteArray oldTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // In this zone, local clocks jump from 2:00 to 3:00 on the springForward day, so 2:30 has no
    // local instant.
    qputenv("TZ", "America/New_York");
    const QDate springForward(2026, 3, 8);
    // A failed parse becomes an invalid QDateTime, which the isValid check reports.
    const QDateTime parsed = parseDateTime("3/8/2026 2:30").value_or(QDateTime());
    // 2.5 / 24 of a day past the day's number is 02:30.
    const QDateTime fromNumber = fromDayNumber(toDayNumber(springForward) + 2.5 / 24);
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");

    for (const QDateTime& at : {parsed, fromNumber}) {
        EXPECT_TRUE(at.isValid());
        EXPECT_EQ(at.date(), springForward);
        EXPECT_EQ(at.time(), QTime(2, 30));
        EXPECT_EQ(formatDateTime(at, "MM/DD/YY hh:mmam/pm"), "03/08/26 02:30am");
    }
    // The number read back is the one given, so the time stayed 02:30 both ways.
    EXPECT_DOUBLE_EQ(toDayNumber(fromNumber), toDayNumber(springForward) + 2.5 / 24);
}

TEST(TextRules, GeneralNumberText)
{
    // Floats are written without trailing zeros or point. As 12345678 shows, a value needing more
    // digits switches to exponent form with seven significant digits, and -0 is written as 0.
    EXPECT_EQ(numberText(29.92f), "29.92");
    EXPECT_EQ(numberText(68.0f), "68");
    EXPECT_EQ(numberText(0.5f), "0.5");
    EXPECT_EQ(numberText(-3.0f), "-3");
    EXPECT_EQ(numberText(0.4355f), "0.4355");
    EXPECT_EQ(numberText(10.54f), "10.54");
    EXPECT_EQ(numberText(-0.0f), "0");
    EXPECT_EQ(numberText(12345678.0f), "1.234568E+07");
    // The double 0.1 + 0.2, which is 0.30000000000000004, is written as 0.3.
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberText(-1234), "-1234");
    // The program reads back what it writes.
    for (float v : {12345678.0f, 0.00001234f, -3.5f})
        EXPECT_FLOAT_EQ(float(*numericValue(numberText(v))), v);
}

TEST(TextRules, CorrectionFactor)
{
    // 29.92, 60 and 0 give exactly 1.
    EXPECT_FLOAT_EQ(*correctionFactor(29.92f, 60.0f, 0.0f), 1.0f);
    // numberText shows the float's seven significant digits: 1.051389.
    EXPECT_EQ(numberText(*correctionFactor(29.5f, 80.0f, 0.5f)), "1.051389");
    // The Racepak file's field: rounded to four places, trailing zeros dropped.
    EXPECT_EQ(numberText(roundHalfEven(double(*correctionFactor(28.5f, 85.0f, 0.6f)), 4)),
              "1.0979");
    // Rounded to four places, 1.0 loses its point and zeros.
    EXPECT_EQ(numberText(roundHalfEven(double(*correctionFactor(29.92f, 60.0f, 0.0f)), 4)), "1");
    // A first argument of 0, a first of 0.5 with a third of 0.5, or a second of -500 give no
    // factor.
    EXPECT_FALSE(correctionFactor(0.0f, 60.0f, 0.0f).has_value());
    EXPECT_FALSE(correctionFactor(0.5f, 60.0f, 0.5f).has_value());
    EXPECT_FALSE(correctionFactor(29.92f, -500.0f, 0.0f).has_value());
}

TEST(TextRules, ColoursAndTwips)
{
    // The value holds red in its low byte and blue in its high one: 0xC0FFFF is red 0xFF, green
    // 0xFF and blue 0xC0 (192), and the conversion goes both ways.
    EXPECT_EQ(colorFromValue(0xC0FFFF), QColor(255, 255, 192));
    EXPECT_EQ(valueFromColor(QColor(255, 255, 192)), 0xC0FFFFu);
    // 1440 twips make 96 pixels, so one pixel is 15 twips.
    EXPECT_EQ(twipsToPixels(1440), 96);
    EXPECT_EQ(pixelsToTwips(1), 15);
}

// A time of day is written from its own fields, whatever the zone; an invalid one as midnight.
TEST(TextRules, TimeOfDayText)
{
    // 23:59:59.999 writes as 11:59:59pm, so milliseconds are dropped rather than rounded into the
    // next second or day.
    const struct {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(10, 15, 30), "10:15:30am"}, {QTime(0, 0, 4), "12:00:04am"},
        {QTime(12, 0, 0), "12:00:00pm"},   {QTime(23, 59, 59, 999), "11:59:59pm"},
        {QTime(), "12:00:00am"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.time, "hh:mm:ssam/pm"), c.text) << c.text;
}
