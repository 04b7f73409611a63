/*
 * Checks the figures worked out for a hotel result against tables of known answers: the mean star
 * rating, the miles between two coordinates and the symbol of a currency code. The star tests
 * start from a fresh HotelResult and set only some of its ratings, so they rely on the untouched
 * ones not counting.
 */
#include <gtest/gtest.h>

#include "results/ResultFigures.h"
#include "results/ResultTable.h"

TEST(AverageStarRating, RoundsTheMeanOfClassAndRatingsInRange) {
    struct Case {
        int hotelClass;
        int expedia;
        int orbitz;
        double stars;   // dStars
        double rating;  // dRating
        int expected;
    } cases[] = {
        {3, 4, 5, 0, 0, 4},      // 12 / 3
        {0, 2, 3, 0, 0, 3},      // 2.5 goes up
        {0, 0, 0, 0, 0, 0},      // nothing in range
        {7, 0, 0, 0, 0, 5},      // a class above 5 is clamped
        {0, 0, 0, 4.5, 0, 5},    // 4.5 counts (4.5 rounds up)
        {0, 0, 0, 0.9, 5.1, 0},  // out of range
        {0, 6, -1, 0, 3.0, 3},   // ints outside 1..5 do not count
        {2, 0, 0, 0, 0, 2},
    };
    // The class is clamped but a rating out of range is dropped: an Expedia value of 6 beside a
    // rating of 3.0 gives 3, not (5 + 3) / 2 = 4. Doubles are tested before any rounding, or 0.9
    // and 5.1 would count as 1 and 5.
    for (const Case& c : cases) {
        HotelResult r;
        r.nExpediaStars = c.expedia;
        r.nOrbitzStars = c.orbitz;
        r.dStars = c.stars;
        r.dRating = c.rating;
        EXPECT_EQ(AverageStarRatingOf(r, c.hotelClass), c.expected) << c.hotelClass << " " << c.expedia;
    }
}

TEST(AverageStarRating, ReadsAllFifteenRatings) {
    HotelResult r;
    r.nExpediaStars = r.nWorldResStars = r.nOneTravelStars = r.nOrbitzStars = r.nHotelClubStars = 1;
    r.nTripResStars = r.nTravelocityStars = r.nTravelocityDiamonds = r.nOctopusTravelStars = r.nNexresStars = 1;
    r.dStars = r.dRating = r.dSkooshRating = r.dHermesRating = r.dNrbRating = 5.0;
    // (10 x 1 + 5 x 5) / 15 = 2.33
    EXPECT_EQ(AverageStarRatingOf(r, 0), 2);
}

TEST(GreatCircleMiles, Table) {
    EXPECT_DOUBLE_EQ(GreatCircleMiles(40.0, -74.0, 40.0, -74.0), 0.0);
    // One degree along a meridian is 1/360 of the earth's circumference, about 69.05 miles.
    EXPECT_NEAR(GreatCircleMiles(40.0, -74.0, 41.0, -74.0), 69.05, 0.01);
    EXPECT_EQ(GreatCircleMiles(0.0, -74.0, 40.0, -74.0), -1.0);
    EXPECT_EQ(GreatCircleMiles(40.0, -74.0, 0.0, 12.0), -1.0);
    // Longitude 0 gives -1 here at latitude 35 but a real distance below at latitude -35, so it is
    // not refused by itself.
    EXPECT_EQ(GreatCircleMiles(35.0, 0.0, 40.0, -74.0), -1.0);
    EXPECT_GT(GreatCircleMiles(-35.0, 0.0, -36.0, 0.0), 69.0);
}

// The expected symbols are single Windows-1252 bytes, not UTF-8: 0x80 is the euro sign. Case is
// ignored, and an unknown or empty code falls back to "$".
TEST(CurrencySymbol, Table) {
    EXPECT_EQ(CurrencySymbolFor("EUR"), "\x80");
    EXPECT_EQ(CurrencySymbolFor("eur"), "\x80");
    EXPECT_EQ(CurrencySymbolFor("GBP"), "\xA3");
    EXPECT_EQ(CurrencySymbolFor("JPY"), "\xA5");
    EXPECT_EQ(CurrencySymbolFor("AUD"), "$A");
    EXPECT_EQ(CurrencySymbolFor("HKD"), "$HK");
    EXPECT_EQ(CurrencySymbolFor("CAD"), "$C");
    EXPECT_EQ(CurrencySymbolFor("NZD"), "$NZ");
    EXPECT_EQ(CurrencySymbolFor("SGD"), "$SG");
    EXPECT_EQ(CurrencySymbolFor("chf"), "$SF");
    EXPECT_EQ(CurrencySymbolFor("USD"), "$");
    EXPECT_EQ(CurrencySymbolFor("XYZ"), "$");
    EXPECT_EQ(CurrencySymbolFor(""), "$");
}
