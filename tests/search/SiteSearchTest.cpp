/*
 * Checks the pieces a site search is built from: text fields that cut what is assigned to them,
 * the packing of a result count into a message parameter, the posting of records and notices to a
 * window, and the table of running contexts. A context carries the window, generation and id that
 * posting copies into each message, so a receiver can tell which search sent it. The slot table is
 * keyed by context identity, which lets a finished thread leave a replacement alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/SiteSearch.h"

TEST(FixedText, CutsEveryAssignmentToTheFieldLimit) {
    HOTEL_ROOM_INFO r;
    std::string longName(100, 'x');
    r.szHotelName = longName;
    EXPECT_EQ(r.szHotelName.size(), 63u);
    r.szState = "n/a";
    EXPECT_EQ(r.szState, "n/a");
    // The second argument sets a tighter limit for this one assignment, so 200 characters become
    // 40.
    r.szRoomType.Assign(std::string(200, 'r'), 40);
    EXPECT_EQ(r.szRoomType.size(), 40u);
    // Twelve characters go in and nine stay, so the cut also applies to a string_view.
    r.szChainCode = std::string_view("ABCDEFGHIJKL");
    EXPECT_EQ(r.szChainCode.str(), "ABCDEFGHI");
    // A null pointer is accepted and leaves the field empty.
    r.szCity = static_cast<const char*>(nullptr);
    EXPECT_TRUE(r.szCity.empty());
    // Bytes are kept as they are, high bytes included.
    r.szStreet =
        "Caf\xE9 Stra\xDF"
        "e";
    EXPECT_EQ(r.szStreet.str(),
              "Caf\xE9 Stra\xDF"
              "e");
}

// The count sits above the low 16 bits, which stay 0. Since -1 is packed as 0xFFFF, that pattern
// is reserved for failure and larger counts are capped at 65534: 70000 would otherwise wrap to
// 70000 - 65536 = 4464.
TEST(SiteSearch, DoneCountFieldPacking) {
    struct Case {
        int count;
        std::intptr_t lParam;
        int read;
    } cases[] = {
        {0, 0, 0},
        {5, std::intptr_t{5} << 16, 5},
        {-1, std::intptr_t{0xFFFF} << 16, -1},
        {65534, std::intptr_t{65534} << 16, 65534},
        {65535, std::intptr_t{65534} << 16, 65534},  // never read as a failure
        {70000, std::intptr_t{65534} << 16, 65534},  // nor as a small count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SiteDoneLParam(c.count), c.lParam) << c.count;
        EXPECT_EQ(SiteDoneCount(SiteDoneLParam(c.count)), c.read) << c.count;
        EXPECT_EQ(SiteDoneLParam(c.count) & 0xFFFF, 0);
    }
}

TEST(SiteSearch, MessagesCarryGenerationAndContextId) {
    rf::RecordingTarget window;
    auto a = std::make_shared<SiteSearchContext>();
    auto b = std::make_shared<SiteSearchContext>();
    EXPECT_NE(a->nContextId, b->nContextId);
    a->hWndNotify = window.Target();
    a->nSearchGeneration = 7;
    a->nTravelSiteID = 17;
    auto rec = std::make_unique<HOTEL_ROOM_INFO>();
    rec->szHotelName = "Hotel One";
    EXPECT_TRUE(PostHotelRate(*a, std::move(rec)));
    EXPECT_TRUE(PostSiteMessage(*a, WM_SITE_FIRST_RATE, 17));
    auto got = window.Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, WM_HOTEL_RATE);
    // The record travels as the message's owned payload, so both numeric parameters stay 0 and the
    // receiver gets it through Take.
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].lParam, 0);
    EXPECT_EQ(got[0].generation, 7u);
    EXPECT_EQ(got[0].contextId, a->nContextId);
    auto taken = got[0].Take<HOTEL_ROOM_INFO>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->szHotelName, "Hotel One");
    EXPECT_EQ(got[1].id, WM_SITE_FIRST_RATE);
    EXPECT_EQ(got[1].wParam, 17u);
    EXPECT_EQ(got[1].contextId, a->nContextId);
}

TEST(SiteSearch, PostToAGoneWindowFreesTheRecord) {
    auto ctx = std::make_shared<SiteSearchContext>();
    {
        rf::RecordingTarget window;
        ctx->hWndNotify = window.Target();
    }
    // The target died with the inner block, so posting reports false. The record was moved into
    // the call, and the caller has nothing left to free.
    EXPECT_FALSE(PostHotelRate(*ctx, std::make_unique<HOTEL_ROOM_INFO>()));
    EXPECT_FALSE(PostHotelRate(SiteSearchContext(), std::make_unique<HOTEL_ROOM_INFO>()));  // no window at all
}

TEST(SiteSlotTable, ThreadClearsOnlyItsOwnSlot) {
    SiteSlotTable table;
    auto a = std::make_shared<SiteSearchContext>();
    auto b = std::make_shared<SiteSearchContext>();
    auto refreshed = std::make_shared<SiteSearchContext>();
    table.Replace({a, b});
    EXPECT_EQ(table.Count(), 2);
    table.Set(1, refreshed);  // a Refresh replaced b
    // Slot 1 now holds the refreshed context, so the search for b finds no match and must not
    // empty it.
    EXPECT_FALSE(table.ClearSlotOf(b.get()));
    EXPECT_EQ(table.Get(1), refreshed);
    EXPECT_TRUE(table.ClearSlotOf(a.get()));
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.Count(), 2);  // slots stay, emptied
    EXPECT_EQ(table.Get(5), nullptr);
    // An index outside the table is harmless: Get(5) gives null and Set(-1) leaves the slots
    // usable.
    table.Set(-1, a);
    // Slots may be empty after a thread has finished, so a walk under the lock has to test each
    // pointer before setting its cancel flag.
    table.WithLock([&](auto& slots) {
        for (auto& s : slots)
            if (s) s->bCancel = 1;
    });
    EXPECT_EQ(refreshed->bCancel.load(), 1);
}
