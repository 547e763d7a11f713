/*
 * Tests the key filters and the small text helpers. FilterKeyAlphaNumeric upper-cases the key
 * through its reference, and each filter returns the accepted key or 0 to reject it.
 * GetTodayString is read under a pinned clock.
 */
#include "platform/Clock.h"
#include "shared/Support.h"

#include <gtest/gtest.h>

TEST(Support, KeyFilters)
{
    int q = 'q';
    // The lower-case key is returned as upper case and also written back into q.
    EXPECT_EQ(FilterKeyAlphaNumeric(q), 'Q');
    EXPECT_EQ(q, 'Q');
    int minus = '-', backspace = 8;
    EXPECT_EQ(FilterKeyAlphaNumeric(minus), 0);
    // Backspace (8) passes unchanged.
    EXPECT_EQ(FilterKeyAlphaNumeric(backspace), 8);

    struct Case {
        int (*filter)(int);
        char key;
        bool accepted;
    };
    const Case cases[] = {
        {FilterKeyTime, 'a', true},
        {FilterKeyTime, 'P', true},
        {FilterKeyTime, 'm', true},
        {FilterKeyTime, 'x', false},
        {FilterKeyTime, '.', false},
        {FilterKeyTime, ':', true},
        {FilterKeyDecimal, '-', false},
        {FilterKeyDecimal, '.', true},
        {FilterKeySignedDecimal, '-', true},
        {FilterKeySignedDecimal, 'e', false},
        {FilterKeyLetters, 'z', true},
        {FilterKeyLetters, '1', false},
        {FilterKeyDate, '/', true},
        {FilterKeyDate, '-', false},
        {FilterKeyAlphaNumericSpace, ' ', true},
        {FilterKeyAlphaNumericSpace, '_', false},
        {FilterKeyDecimal, '\r', false},
        {FilterKeyLetters, '\b', true},
    };
    // The test expects accepted keys back unchanged and rejected ones as 0. For example, '\b'
    // passes the letters filter, while '\r' is rejected by the decimal filter.
    for (const auto& c : cases)
        EXPECT_EQ(c.filter(c.key), c.accepted ? c.key : 0) << c.key;
}

TEST(Support, TextHelpers)
{
    // A pinned clock gives a fixed ISO date. The clock is unpinned straight after so the later
    // checks don't depend on it.
    setClockSteps(QDateTime(QDate(2008, 3, 5), QTime(9, 0)));
    EXPECT_EQ(GetTodayString(), "2008-03-05");
    setClockNow(QDateTime());
    EXPECT_EQ(GetVersionString(), " v2.9.2");
    EXPECT_EQ(GetExtension("chart.pdf"), "pdf");
    // With no dot, the whole text comes back as the extension.
    EXPECT_EQ(GetExtension("ab"), "ab");
    // A path that ends in a separator, or has no separator at all, gives an empty file name.
    EXPECT_EQ(GetFileName("C:\\Races\\"), "");
    EXPECT_EQ(GetFileName("ab"), "");
    EXPECT_EQ(GetFileName("noseparator.qrl"), "");
    EXPECT_EQ(GetFileName("/home/racer/friday.qrl"), "friday.qrl");
    EXPECT_EQ(GetTextBefore("/home/racer/friday.qrl", "friday.qrl"), "/home/racer/");
    // A search text that is not found still gives a non-empty result.
    EXPECT_FALSE(GetTextBefore("/home/racer/friday.qrl", "saturday").isEmpty());
}
