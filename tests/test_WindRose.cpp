/*
 * Tests WindRose, which adds wind speeds into 12-degree sectors by direction. setValue converts a
 * compass bearing in place to a screen angle, adds the speed rounded half to even to that sector's
 * 64-bit sum, and refuses NaN, infinite and too-large speeds without changing anything. lineLength
 * scales a sector's sum against the largest sum, getValue reads a sector by angle, and clearValues
 * empties the sums but keeps the last angle.
 */
#include "graphs/WindRose.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

TEST(WindRose, CompassDirectionsLandInTheirSector)
{
    struct Case {
        qint16 compass;
        int angle;
        int sector;
    };
    // The angle is 90 minus the compass bearing, wrapped into 0..359, and the sector is the angle
    // divided by 12. For example, 32767 gives 90 - 32767 = -32677, which wraps to 83, in sector 6.
    // Likewise 180 gives 270, and 270 / 12 is 22.
    const Case cases[] = {
        {0, 90, 7},
        {360, 90, 7},
        {90, 0, 0},
        {91, 359, 29},
        {180, 270, 22},
        {-270, 0, 0},
        {270, 180, 15},
        {359, 91, 7},
        // Beyond one turn: brought into range rather than closing the window.
        {500, 310, 25},
        {-500, 230, 19},
        {32767, 83, 6},
        {-32768, 98, 8},
    };
    for (const Case& c : cases) {
        WindRose rose;
        qint16 direction = c.compass;
        ASSERT_TRUE(rose.setValue(5, direction)) << c.compass;
        EXPECT_EQ(direction, c.angle) << c.compass;
        EXPECT_EQ(rose.lastAngle(), c.angle) << c.compass;
        EXPECT_EQ(rose.sectorSum(c.sector), 5) << c.compass;
        EXPECT_EQ(rose.getValue(direction), 5.0f) << c.compass;
    }
}

// 2.5 rounds to the even 2 each time, so the sum goes 2, then 4.
TEST(WindRose, EachAdditionIsRoundedHalfToEven)
{
    WindRose rose;
    qint16 d = 0;
    rose.setValue(2.5f, d);
    EXPECT_EQ(rose.sectorSum(7), 2);
    d = 0;
    rose.setValue(2.5f, d);
    EXPECT_EQ(rose.sectorSum(7), 4);
    d = 0;
    rose.setValue(-7.5f, d);
    EXPECT_EQ(rose.sectorSum(7), -4); // -3.5 goes to the even -4
}

// Float max is larger than a 64-bit sum can hold, so it is refused with NaN and the infinities. d
// keeps its bearing unconverted, lastAngle stays 0 from the bearing 90, and the sums are
// unchanged.
TEST(WindRose, ReadingsThatCannotBeAddedAreSkippedAndChangeNothing)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::max()}; // beyond what a sum keeps exactly
    for (float speed : bad) {
        WindRose rose;
        qint16 first = 90;
        rose.setValue(3, first);
        qint16 d = 180;
        EXPECT_FALSE(rose.setValue(speed, d)) << speed;
        EXPECT_EQ(d, 180) << speed;
        EXPECT_EQ(rose.lastAngle(), 0) << speed;
        EXPECT_EQ(rose.sectorSum(0), 3) << speed;
        EXPECT_EQ(rose.sectorSum(22), 0) << speed;
    }
}

// 3 × 2e9 = 6e9 is beyond 32 bits. As the only and so largest sum, sector 7 gets almost the full
// length of 100.
TEST(WindRose, SumsGoPastThirtyTwoBitsWithoutWrapping)
{
    WindRose rose;
    for (int i = 0; i < 3; ++i) {
        qint16 d = 0;
        ASSERT_TRUE(rose.setValue(2.0e9f, d));
    }
    EXPECT_EQ(rose.sectorSum(7), qint64(6e9));
    EXPECT_GT(rose.lineLength(7, 100), 99.9);
}

// The length is sum / largest sum × full length. Sector 7 holds 10, so it gets 200; sector 0 holds
// 5, so it gets 100. After -30 in sector 15 the largest is still 10, so sector 15 gets -30 / 10 ×
// 200 = -600.
TEST(WindRose, LinesAreScaledAgainstTheLargestSum)
{
    WindRose rose;
    EXPECT_EQ(rose.maxSum(), 0);
    EXPECT_EQ(rose.lineLength(7, 200), 0); // nothing yet: length 0
    qint16 north = 0, east = 90;
    rose.setValue(10, north);
    rose.setValue(5, east);
    EXPECT_DOUBLE_EQ(rose.lineLength(7, 200), 200);
    EXPECT_DOUBLE_EQ(rose.lineLength(0, 200), 100);
    qint16 west = 270;
    rose.setValue(-30, west); // a negative sum points the other way; the max stays >= 0
    EXPECT_DOUBLE_EQ(rose.lineLength(15, 200), -600);
}

// After clearing, the largest sum is 0, so every length is 0, but lastAngle keeps the 90 from
// bearing 0.
TEST(WindRose, ClearEmptiesTheSumsAndKeepsTheNeedle)
{
    WindRose rose;
    qint16 d = 0;
    rose.setValue(5, d);
    rose.clearValues();
    for (int s = 0; s < WindRose::sectorCount; ++s)
        EXPECT_EQ(rose.sectorSum(s), 0);
    EXPECT_EQ(rose.lastAngle(), 90);
    EXPECT_EQ(rose.lineLength(7, 100), 0);
}

// getValue takes a screen angle, not a bearing. 360 and -12 fall outside the 30 sectors, while -11
// / 12 truncates to sector 0.
TEST(WindRose, GetValueOutsideTheSectorsFails)
{
    WindRose rose;
    EXPECT_THROW(rose.getValue(360), std::out_of_range);
    EXPECT_THROW(rose.getValue(-12), std::out_of_range);
    EXPECT_NO_THROW(rose.getValue(359));
    EXPECT_NO_THROW(rose.getValue(-11)); // -11 / 12 is sector 0
}

// Green covers 76..104 and 256..284, within 14 degrees of 90 and of 270; the cases test each edge.
TEST(WindRose, HeadAndTailWindDegreesAreGreen)
{
    struct Case {
        int degree;
        bool green;
    };
    const Case cases[] = {{75, false},  {76, true},  {90, true},  {104, true},  {105, false},
                          {255, false}, {256, true}, {284, true}, {285, false}, {360, false}};
    for (const Case& c : cases)
        EXPECT_EQ(WindRose::isHeadOrTailDegree(c.degree), c.green) << c.degree;
}

} // namespace
