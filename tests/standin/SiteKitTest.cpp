// The stand-in site kit: page texts, the stay of a request, the demo price rule.
#include <gtest/gtest.h>

#include "tests/platform/TestHelper.h"
#include "tools/standin/SiteKit.h"

using namespace rf::standin;

namespace {

TEST(SiteKit, TextsOfThePages) {
    EXPECT_EQ(Html("Bed & \"Breakfast\" <Joe's>"), "Bed &amp; &quot;Breakfast&quot; &lt;Joe&#39;s&gt;");
    struct Case {
        double amount;
        const char *text, *plain, *dollars;
    } cases[] = {
        {5.0, "5.00", "5.00", "$5.00"},
        {999.999, "1,000.00", "1000.00", "$1,000.00"},
        {1234.5, "1,234.50", "1234.50", "$1,234.50"},
        {1234567.891, "1,234,567.89", "1234567.89", "$1,234,567.89"},
        {-1234.5, "-1,234.50", "-1234.50", "$-1,234.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountText(c.amount), c.text);
        EXPECT_EQ(PlainAmount(c.amount), c.plain);
        EXPECT_EQ(Dollars(c.amount), c.dollars);
    }
    EXPECT_DOUBLE_EQ(RoundCents(181.499999), 181.5);
    EXPECT_DOUBLE_EQ(RoundCents(0.125), 0.13);  // halves away from zero
    EXPECT_DOUBLE_EQ(RoundCents(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(RoundCents(169.0 * 1.2), 202.8);
}

TEST(SiteKit, TheStayOfARequest) {
    rf::test::ScopedEnv tz("TZ", "America/Los_Angeles");
    Stay s = Stay::FromTexts("3/7/2009", "3/9/2009", "m/d/y");  // across the change to summer time
    ASSERT_TRUE(s.Valid());
    EXPECT_EQ(s.nights, 2);
    EXPECT_EQ(s.Night(1).tm_mday, 8);
    EXPECT_EQ(s.Night(-1).tm_mday, 6);
    EXPECT_EQ(s.Token(), "W20090307N2");
    Stay t = Stay::FromToken(s.Token());
    EXPECT_EQ(t.checkIn, s.checkIn);
    EXPECT_EQ(t.nights, 2);
    EXPECT_EQ(Stay::FromTexts("07-03-2009", "10-03-2009", "dd-mm-yyyy").nights, 3);
    EXPECT_EQ(Stay::FromTexts("Mar 7 09", "MAR 8 09", "mmm d yy").nights, 1);
    for (const char* bad : {"3/7", "3/7/2009x", "13/7/2009", "a/b/c", ""})
        EXPECT_FALSE(Stay::FromTexts(bad, "3/9/2009", "m/d/y").Valid()) << bad;
    EXPECT_FALSE(Stay::FromTexts("3/9/2009", "3/9/2009", "m/d/y").Valid());  // no night
    EXPECT_FALSE(Stay::FromToken("X20090307N2").Valid());
    int y = 0, m = 0, d = 0;
    EXPECT_TRUE(ParseDay("Saturday, March 07, 2009", "dddd, mmmm dd, yyyy", y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20090307);

    // A day sent without its year: this year's, unless that lies more than a month back.
    const std::time_t now = Stay::FromCheckIn(2009, 3, 14, 1).checkIn;
    EXPECT_EQ(Stay::YearOf(3, 20, now), 2009);
    EXPECT_EQ(Stay::YearOf(2, 20, now), 2009);
    EXPECT_EQ(Stay::YearOf(1, 2, now), 2010);
    EXPECT_EQ(Stay::YearOf(12, 31, now), 2009);
    // A stay sent without its year: its check-in in the year YearOf gives, the check-out after it.
    struct Case {
        int month, day, outMonth, outDay;
        const char* token;
    } cases[] = {
        {3, 14, 3, 16, "W20090314N2"},
        {3, 12, 3, 13, "W20090312N1"},  // a little before today: still this year's
        {2, 1, 2, 3, "W20100201N2"},    // more than a month before: next year's
        {12, 30, 1, 2, "W20091230N3"},  // across the year's end
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stay::FromMonthDays(c.month, c.day, c.outMonth, c.outDay, now).Token(), c.token) << c.token;
    EXPECT_FALSE(Stay::FromMonthDays(3, 14, 3, 14, now).Valid());  // the same day is a year on: too long
}

// One rule for every site, from the data set: deterministic, sites apart, and the edge prices.
TEST(SiteKit, DemoPriceRule) {
    rf::test::ScopedEnv tz("TZ", "America/Los_Angeles");
    const DemoData& data = Demo();
    ASSERT_NE(data.Hotel(1001), nullptr);
    const Stay thursday = Stay::FromCheckIn(2009, 3, 12, 2);  // Thursday and Friday nights

    // Expedia's own row: 45 + 30 x 4 stars + 4 x (1001 mod 7 = 0), a fifth more on Friday.
    const DemoPrices expedia = DemoPrices::For(data, "Expedia");
    EXPECT_DOUBLE_EQ(expedia.Night(*data.Hotel(1001), thursday, 0), 165.0);
    EXPECT_DOUBLE_EQ(expedia.Night(*data.Hotel(1001), thursday, 1), 198.0);
    EXPECT_DOUBLE_EQ(expedia.Night(*data.Hotel(1001), thursday, 0, 1.25), 206.25);
    EXPECT_DOUBLE_EQ(expedia.Total(*data.Hotel(1001), thursday), 363.0);

    // Sites without a row of their own share the default row, a few dollars apart by name.
    const DemoPrices a = DemoPrices::For(data, "Skoosh"), b = DemoPrices::For(data, "HDN");
    EXPECT_EQ(a.Night(*data.Hotel(1001), thursday, 0), DemoPrices::For(data, "skoosh").Night(*data.Hotel(1001), thursday, 0));
    EXPECT_NE(a.base, b.base);
    ASSERT_GT(a.fiveDollarHotel, 0);
    ASSERT_GT(a.thousandHotel, 0);
    const DemoHotel* five = data.Hotel(a.fiveDollarHotel);
    const DemoHotel* thousand = data.Hotel(a.thousandHotel);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(thousand, nullptr);
    EXPECT_EQ(a.Night(*five, thursday, 0, 1.3), 5.0);  // exactly, whatever the room
    EXPECT_GT(a.Night(*five, thursday, 1), 5.0);
    EXPECT_GT(a.Night(*thousand, thursday, 0), 1000.0);
    EXPECT_NE(Dollars(a.Night(*thousand, thursday, 0)).find(','), std::string::npos);
}

}  // namespace

TEST(SiteKit, PagesOfTheListedHotels) {
    DemoData data;
    for (int id = 1; id <= 7; ++id) {
        DemoHotel h;
        h.hotelId = id;
        h.enabled = id != 3;  // not listed
        data.hotels.push_back(h);
    }
    auto ids = [](const HotelPage& p) {
        std::vector<int> out;
        for (const DemoHotel* h : p.hotels) out.push_back(h->hotelId);
        return out;
    };
    struct Case {
        int page, hotelsPerPage;
        std::vector<int> ids;
        int shown, pages;
    } cases[] = {
        {1, 0, {1, 2, 4, 5}, 1, 2}, {2, 0, {6, 7}, 2, 2}, {9, 0, {6, 7}, 2, 2},  // kept within the pages
        {0, 0, {1, 2, 4, 5}, 1, 2}, {1, 100, {1, 2, 4, 5, 6, 7}, 1, 1},           // the data set's page size
    };
    for (const Case& c : cases) {
        data.hotelsPerPage = c.hotelsPerPage;
        const HotelPage p = PageOfHotels(data, c.page, 4);
        EXPECT_EQ(ids(p), c.ids) << c.page;
        EXPECT_EQ(p.page, c.shown);
        EXPECT_EQ(p.pages, c.pages);
        EXPECT_EQ(p.Last(), c.shown == c.pages);
    }
    EXPECT_EQ(PageOfHotels(DemoData(), 3, 10).pages, 1);  // no hotels: one empty page

    httplib::Response res;
    EXPECT_EQ(HotelOr404(data, 4, res)->hotelId, 4);
    EXPECT_NE(res.status, 404);
    for (long long id : {0LL, 99LL, -4LL, 0x100000004LL}) {
        httplib::Response missing;
        EXPECT_EQ(HotelOr404(data, id, missing), nullptr) << id;
        EXPECT_EQ(missing.status, 404);
    }
}

TEST(SiteKit, TheDemoCityAndTheHotelsASiteLists) {
    const DemoData& data = Demo();
    EXPECT_EQ(CityAndState(data), "Las Vegas, NV");
    std::size_t enabled = 0;
    for (const DemoHotel& h : data.hotels) enabled += h.enabled;
    EXPECT_EQ(ListedHotels(data).size(), enabled);
    const auto named = ListedHotels(data, "Orbitz", "golden PALM");  // by the site's spelling, any case
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]->hotelId, 1003);
    EXPECT_TRUE(ListedHotels(data, "Orbitz", "Nowhere Palace").empty());
}
