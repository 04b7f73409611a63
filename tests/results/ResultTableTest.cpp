/*
 * Covers the life of a result, from its creation with empty offers through its ownership by the
 * table to the freeing of its offer chains, and the test that decides whether the grid shows it.
 * The filter test is one long sequence over the same result, filters and input, so a step depends
 * on what earlier ones left behind.
 */
#include <gtest/gtest.h>

#include "results/ResultTable.h"

TEST(ResultTable, NewResultHasEveryNightlyArrayAndTheTableOwnsIt) {
    HotelResultTable table;
    HotelResult& r = table.Add(HotelResult::Make(12, 8, 3));
    EXPECT_EQ(r.nSiteSlots, 8);
    ASSERT_EQ(r.pSiteRates.size(), 8u);
    for (const SiteRate& head : r.pSiteRates) {
        EXPECT_EQ(head.pNightlyRates, std::vector<double>(3, 0.0));
        // A slot without an offer is recognised by a total that is not positive.
        EXPECT_LE(head.dTotal, 0.0);
    }
    EXPECT_EQ(table.Find(12), &r);
    EXPECT_EQ(table.Find(13), nullptr);
    // Eight slots are numbered 0 to 7. Outside them Slot gives null and SlotTotal gives 0.0, so
    // callers can ask without a range check.
    EXPECT_EQ(r.Slot(8), nullptr);
    EXPECT_EQ(r.SlotTotal(-1), 0.0);
    // The table owns the result, so the reference r must not be used after this.
    table.RemoveAll();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(12), nullptr);
}

// Each offer owns the next through a unique_ptr, whose default destruction would nest one call per
// link. 200000 links make that depth fatal, so the chain has to be taken apart in a loop.
TEST(ResultTable, LongChainsAreFreedWithoutRecursion) {
    auto r = HotelResult::Make(1, 1, 1);
    SiteRate* tail = &r->pSiteRates[0];
    for (int i = 0; i < 200000; ++i) {
        tail->pNext = std::make_unique<SiteRate>();
        tail = tail->pNext.get();
    }
    // The head is not counted: only the 200000 links behind it are.
    EXPECT_EQ(r->pSiteRates[0].ChainLength(), 200000u);
    r.reset();  // must not overflow the stack
}

// Default filters let the result through. Assigning ResultFilters() between the groups clears the
// filters only; changes to r and in carry over, such as nStars staying 0.
TEST(ResultTable, ShownTestInItsOrder) {
    HotelResult r;
    r.nStars = 3;
    r.dDistance = 2.0;
    r.pSiteRates.resize(2);
    r.pSiteRates[0].dTotal = 80;
    r.pSiteRates[1].dTotal = 150;
    ResultFilters f;
    ShownTestInput in;
    in.useHotel = true;
    in.hotelName = "Grand Plaza";
    EXPECT_TRUE(IsResultShown(r, f, in));

    // Watch list replaces UseHotel.
    in.useHotel = false;
    EXPECT_FALSE(IsResultShown(r, f, in));
    in.watchList = true;
    in.inWatchList = true;
    EXPECT_TRUE(IsResultShown(r, f, in));
    in.watchList = false;
    in.useHotel = true;

    // Stars: the flag of 3 stars; a value outside 0..5 passes.
    f.m_bShowStars3 = 0;
    EXPECT_FALSE(IsResultShown(r, f, in));
    r.nStars = 9;
    EXPECT_TRUE(IsResultShown(r, f, in));
    r.nStars = 0;
    f.m_bShowUnrated = 0;
    EXPECT_FALSE(IsResultShown(r, f, in));
    f = ResultFilters();

    // Name keywords ignore case; empty ones are skipped.
    f.m_strNameKeywords = {"", "PLAZA", "", ""};
    EXPECT_TRUE(IsResultShown(r, f, in));
    f.m_strNameKeywords = {"inn", "", "", ""};
    EXPECT_FALSE(IsResultShown(r, f, in));
    f = ResultFilters();

    // Price range only with the hide flag and a maximum; one head in range is enough.
    f.m_dPriceMin = 100;
    f.m_dPriceMax = 120;
    // The heads of 80 and 150 both lie outside 100 to 120. Raising the maximum to 150 below lets
    // the second in, so the upper bound is inclusive.
    EXPECT_FALSE(IsResultShown(r, f, in));
    f.m_bHideOutOfRange = 0;
    EXPECT_TRUE(IsResultShown(r, f, in));
    f.m_bHideOutOfRange = 1;
    f.m_dPriceMax = 150;
    EXPECT_TRUE(IsResultShown(r, f, in));
    f = ResultFilters();

    // Distance: an unknown distance fails an active filter.
    f.m_dDistanceMax = 1.5;
    EXPECT_FALSE(IsResultShown(r, f, in));
    f.m_dDistanceMax = 2.0;
    EXPECT_TRUE(IsResultShown(r, f, in));
    // -1 is numerically below the maximum of 2.0, so the unknown distance has to be refused
    // explicitly.
    r.dDistance = -1;
    EXPECT_FALSE(IsResultShown(r, f, in));
    f = ResultFilters();

    // Amenities: any (mode 1) and all (mode 0).
    in.amenitiesFilter = true;
    in.hotelAmenities = "Pool, Gym";
    in.selectedAmenities = {"Spa", "Sauna", "Gym"};
    f.m_nAmenityMode = 1;
    // Gym alone satisfies mode 1, while mode 0 fails on the missing Spa and Sauna. An empty
    // selection passes even in mode 1, where no amenity could match.
    EXPECT_TRUE(IsResultShown(r, f, in));
    f.m_nAmenityMode = 0;
    EXPECT_FALSE(IsResultShown(r, f, in));
    in.selectedAmenities = {"Pool", "Gym"};
    EXPECT_TRUE(IsResultShown(r, f, in));
    in.selectedAmenities.clear();
    f.m_nAmenityMode = 1;
    EXPECT_TRUE(IsResultShown(r, f, in));
}
