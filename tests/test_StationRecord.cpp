/*
 * Tests how applyStationRecord turns a space-separated station record into a WeatherData, and how
 * the per-field texts are built. Each record case starts from startingReading, whose values differ
 * from the full sample, so the test shows which fields a short, long or broken record leaves
 * alone. Each expected reading is built by overwriting only the fields that record should set. The
 * last test checks that a field's text follows the reading's current value when the same field is
 * read several times and values change or repeat.
 */
#include "shared/StationRecord.h"
#include "shared/WeatherFields.h"
#include "support/SampleReading.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Non-default values that differ from the sample's, so any field a record fails to set still shows
// its starting value.
WeatherData startingReading()
{
    WeatherData r;
    r.ABP = 29.9f;
    r.Temp = 70;
    r.AL = 5;
    r.sDate = "01/01/2026";
    return r;
}

const QString kFull = QString::fromLatin1(testenv::kSampleRecord);

WeatherData fullReading()
{
    return testenv::sampleReading();
}

// Replaces the 1-based token `number` in the full record and rebuilds it with the leading space
// and CR. In the cases below, token 1 is the date, 4 is Temp and 6 is AA.
QString withToken(int number, const QString& token)
{
    QStringList tokens = kFull.trimmed().split(' ');
    tokens[number - 1] = token;
    return " " + tokens.join(' ') + "\r";
}

} // namespace

TEST(StationRecord, RecordsAndTheReadingTheyLeave)
{
    struct Case {
        const char* name;
        QString record;
        WeatherData expected;
        bool ok;
    };
    std::vector<Case> cases;
    cases.push_back({"full record", kFull, fullReading(), true});
    {
        QString spaced = kFull;
        spaced.replace("29.92 75.3", "29.92   75.3").replace("1023\r", "1023   \r");
        cases.push_back({"extra spaces", spaced, fullReading(), true});
    }
    {
        WeatherData e = fullReading();
        e.Temp = 70;
        // A non-numeric Temp leaves Temp at its start value of 70, but the later fields still
        // apply and the result stays true.
        cases.push_back({"temp not numeric", withToken(4, "--"), e, true});
    }
    {
        WeatherData e = fullReading();
        e.sDate = "01/01/2026";
        cases.push_back({"date not a date", withToken(1, "13/45/2026"), e, true});
    }
    {
        WeatherData e = startingReading();
        e.sDate = "12/10/2026";
        e.ABP = 29.92f;
        e.Temp = 75.3f;
        e.RH = 45;
        e.AA = 1234;
        e.AH = 5.8f;
        e.GR = 78;
        e.VP = 0.4355f;
        e.AL = 52;
        // Ten tokens: the first nine fill the date through VP, and the tenth, 52, lands in AL. DP
        // through PA keep their starting values.
        cases.push_back({"ten tokens",
                         " 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52\r", e, true});
    }
    {
        WeatherData e = fullReading();
        e.AL = 5;
        // Two extra tokens: every field but AL is taken from the record, and AL keeps its starting
        // 5.
        cases.push_back({"nineteen tokens", kFull.chopped(1) + " 7 9\r", e, true});
    }
    {
        WeatherData e = startingReading();
        e.sDate = "12/10/2026";
        e.ABP = 29.92f;
        e.Temp = 75.3f;
        e.RH = 45;
        // AA overflows 32 bits: the call returns false, the date, ABP, Temp and RH are kept, and
        // AA and everything after it stay at their starting values.
        cases.push_back({"AA beyond 32 bits", withToken(6, "9999999999"), e, false});
    }
    cases.push_back({"space and CR", " \r", startingReading(), true});
    {
        WeatherData e = startingReading();
        e.sDate = "12/10/2026";
        cases.push_back({"two tokens", " 12/10/2026 10:15:30\r", e, true});
    }
    {
        WeatherData e = fullReading();
        cases.push_back({"CR LF from the relay", kFull + "\r\n", e, true});
    }

    for (const auto& c : cases) {
        WeatherData reading = startingReading();
        EXPECT_EQ(applyStationRecord(reading, c.record), c.ok) << c.name;
        EXPECT_EQ(reading, c.expected) << c.name;
        // No record case sets sTime.
        EXPECT_TRUE(reading.sTime.isEmpty()) << c.name;
    }
}

TEST(StationRecord, WholeFieldsRoundHalfToEven)
{
    struct Case {
        const char* token;
        qint32 aa;
    };
    // Ties go to the even neighbour: 1234.5 gives 1234, 1235.5 gives 1236 and -2.5 gives -2.
    // 1234.49 is not a tie and rounds down.
    const Case cases[] = {{"1234.5", 1234}, {"1235.5", 1236}, {"1234.49", 1234}, {"-2.5", -2}};
    for (const auto& c : cases) {
        WeatherData reading = startingReading();
        applyStationRecord(reading, withToken(6, c.token));
        EXPECT_EQ(reading.AA, c.aa) << c.token;
    }
}

// The texts of a field are kept between the consumers of one reading; a reading with another
// value, or the one before again, still gets its own text.
TEST(WeatherFieldText, FollowsTheValueWhateverTheOrderOfReadings)
{
    const WeatherField& abp = weatherFields()[0];
    const WeatherField& dp = weatherFields()[7];
    ASSERT_STREQ(abp.statusTag, "ABP");
    ASSERT_STREQ(dp.statusTag, "DP");
    struct Case {
        float abp;
        qint32 dp;
        const char* abpText;
        const char* dpText;
    };
    const Case cases[] = {
        {29.92f, 52, "29.92", "52"},
        {29.93f, -52, "29.93", "-52"},
        {29.92f, 52, "29.92", "52"},
        {-0.0f, 0, "0", "0"},
        {0.0f, 1, "0", "1"},
        {12345678.0f, 1, "1.234568E+07", "1"},
        {-0.8888888f, 2147483647, "-0.8888888", "2147483647"},
    };
    // 29.92 comes back after 29.93, so a text kept from an earlier reading must not be reused for
    // the wrong value. -0.0 prints as "0", and 12345678 prints in exponent form with seven
    // significant digits.
    WeatherData reading = testenv::sampleReading();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abpText);
        reading.ABP = c.abp;
        reading.DP = c.dp;
        // Three calls per reading stand for three consumers of the same reading, and each must get
        // the same text.
        for (int consumer = 0; consumer < 3; ++consumer) {
            EXPECT_EQ(abp.text(reading), c.abpText);
            EXPECT_EQ(dp.text(reading), c.dpText);
        }
    }
}
