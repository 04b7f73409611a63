/*
 * Feeds hotel offers through MergeHotelRate and checks what they leave behind: the HotelResult of
 * the hotel, the rate slot of each site with its chain of further offers, and the grid cells. The
 * two table tests build a fresh ResultsWorld for each case, while the other tests work on the
 * members of ResultsFixture. An offer is matched to a hotel by the site's name for it in the alias
 * map, and its site must have a column. Some settings are globals that outlive a test, so tests
 * that change them put them back themselves, after the last merge that depends on them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

#include "foundation/FoundationGlobals.h"
#include "foundation/TextUtil.h"
#include "foundation/Globals.h"
#include "tests/results/ResultsFixture.h"

namespace {

// The total includes the taxes: with taxes off, 224 with taxes of 24 merges as 200.
struct OfferSpec {
    int site;
    const char* name;
    double total;
    double taxes = 0;
};

// A slot's text is the head's total, a bar, then the chain's totals separated by commas. A slot
// without an offer reads "0.00|", and the grid cell of a site without a price is empty.
struct MergeCase {
    const char* what;
    std::function<void(ResultsWorld&)> setup;
    std::vector<OfferSpec> offers;
    // Hotel 101 afterwards: slots 0 and 1 ("head|chain"), lowest and highest totals, and the grid
    // cells of best total, savings and the two sites.
    std::string slot0, slot1;
    // Both are taken over the slot heads with a total above 0, not over the chains. After 200 and
    // then 150 from one site, the 200 sits in the chain and both figures are 150.
    double lowest, highest;
    // Savings is the highest head less the lowest, so heads of 200 and 180 give "$20.00". It is
    // empty when the two are equal, as with a single priced site.
    std::string best, savings, site0, site1;
};

}  // namespace

TEST(MergeCases, Table) {
    // The values are matched to the MergeCase fields by position, so a field added in the middle
    // of the struct shifts the meaning of each row.
    const MergeCase cases[] = {
        {"new hotel",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}},
         "200.00|",
         "0.00|",
         200,
         200,
         "$200.00",
         "",
         "$200.00",
         ""},
        {"second offer cheaper: the head moves into the chain",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {17, "Grand Plaza Hotel", 150}},
         "150.00|200.00",
         "0.00|",
         150,
         150,
         "$150.00",
         "",
         "$150.00",
         ""},
        {"second offer dearer: into the chain, the grid keeps the head",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {17, "Grand Plaza Hotel", 250}},
         "200.00|250.00",
         "0.00|",
         200,
         200,
         "$200.00",
         "",
         "$200.00",
         ""},
        {"same price goes behind the first",
         nullptr,
         {{17, "Grand Plaza Hotel", 120}, {17, "Grand Plaza Hotel", 120}},
         "120.00|120.00",
         "0.00|",
         120,
         120,
         "$120.00",
         "",
         "$120.00",
         ""},
        {"three offers in ascending chain order",
         nullptr,
         {{17, "Grand Plaza Hotel", 150}, {17, "Grand Plaza Hotel", 120}, {17, "Grand Plaza Hotel", 135}},
         "120.00|135.00,150.00",
         "0.00|",
         120,
         120,
         "$120.00",
         "",
         "$120.00",
         ""},
        {"a second site's first offer fills its empty head (alias ignores case)",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {2, "grand plaza", 180}},
         "200.00|",
         "180.00|",
         180,
         200,
         "$180.00",
         "$20.00",
         "$200.00",
         "$180.00"},
        {"highest falls when the dearest head gets cheaper",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {2, "GRAND PLAZA", 180}, {17, "Grand Plaza Hotel", 190}},
         "190.00|200.00",
         "180.00|",
         180,
         190,
         "$180.00",
         "$10.00",
         "$190.00",
         "$180.00"},
        {"currency conversion divides every price",
         [](ResultsWorld& f) {
             // Prices are divided by the rate, so 250 / 1.25 gives 200. In the expected cells the
             // euro sign is the single byte 0x80, kept in a literal of its own because the digits
             // after it would otherwise be read as part of the hex escape.
             f.dlg.UserInfo.Set("CurrencyRate", "1.25");
             f.dlg.UserInfo.Set("CurrencyCode", "EUR");
         },
         {{17, "Grand Plaza Hotel", 250, 25}},
         "200.00|",
         "0.00|",
         200,
         200,
         "\x80"
         "200.00",
         "",
         "\x80"
         "200.00",
         ""},
        {"a currency rate of 1 leaves dollars",
         [](ResultsWorld& f) { f.dlg.UserInfo.Set("CurrencyRate", "1"); },
         {{17, "Grand Plaza Hotel", 250}},
         "250.00|",
         "0.00|",
         250,
         250,
         "$250.00",
         "",
         "$250.00",
         ""},
        {"taxes off: the total is the subtotal",
         [](ResultsWorld&) { g_bTaxIncluded = 0; },
         {{17, "Grand Plaza Hotel", 224, 24}},
         "200.00|",
         "0.00|",
         200,
         200,
         "$200.00",
         "",
         "$200.00",
         ""},
        {"a zero total never displaces a priced head nor the lowest price",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {17, "Grand Plaza Hotel", 0}, {2, "GRAND PLAZA", -5}},
         "200.00|0.00",
         "-5.00|",
         200,
         200,
         "$200.00",
         "",
         "$200.00",
         ""},
        {"a zero total fills an empty slot; a priced offer then takes the head",
         nullptr,
         {{17, "Grand Plaza Hotel", 0}, {17, "Grand Plaza Hotel", 90}},
         "90.00|",
         "0.00|",
         90,
         90,
         "$90.00",
         "",
         "$90.00",
         ""},
        {"an offer of a site without a column is dropped",
         nullptr,
         {{17, "Grand Plaza Hotel", 200}, {99, "Grand Plaza Hotel", 10}},
         "200.00|",
         "0.00|",
         200,
         200,
         "$200.00",
         "",
         "$200.00",
         ""},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsWorld f;
        // Calling an empty std::function throws, so cases without a setup must be skipped here.
        if (c.setup) c.setup(f);
        // The order of the offers is part of the case: it decides which one is the head, and an
        // equal price goes behind the one already there.
        for (const OfferSpec& o : c.offers) f.Merge(o.site, o.name, o.total, o.taxes);
        // One setup turns this global off, and it has to stay off until the offers are merged. It
        // is restored before the ASSERT below, which leaves the test on failure and would carry
        // the setting into later tests.
        g_bTaxIncluded = 1;
        const HotelResult* r = f.Result(101);
        ASSERT_NE(r, nullptr);
        // A total of 0 is chained behind a priced head ("200.00|0.00"), but a 0 that merely filled
        // an empty slot vanishes when a priced offer takes the head ("90.00|").
        EXPECT_EQ(f.Slot(101, 0), c.slot0);
        EXPECT_EQ(f.Slot(101, 1), c.slot1);
        EXPECT_DOUBLE_EQ(r->dLowestPrice, c.lowest);
        EXPECT_DOUBLE_EQ(r->dHighestPrice, c.highest);
        // Columns 7 and 8 hold best total and savings. The site columns start at 9, so slot 0 is
        // column 9 and slot 1 is column 10.
        EXPECT_EQ(f.Cell(101, 7), c.best);
        EXPECT_EQ(f.Cell(101, 8), c.savings);
        EXPECT_EQ(f.Cell(101, 9), c.site0);
        EXPECT_EQ(f.Cell(101, 10), c.site1);
    }
}

namespace {

// One value of a record field for each of three offers of site 17 for hotel 101: 200 (a new
// result), 250 (dearer: into the chain) and 150 (cheaper: takes the head).
using PutField = std::function<void(HOTEL_ROOM_INFO&, int step)>;
using ReadField = std::function<std::string(const HotelResult&)>;

// T and V are deduced separately so that a string field can be given plain literals. V is then
// const char*, and copying the pointers into the returned function is fine because literals live
// as long as the program.
template <class T, class V>
PutField Put(T HOTEL_ROOM_INFO::*field, V first, V dearer, V cheaper) {
    return [=](HOTEL_ROOM_INFO& rec, int step) {
        const V values[3] = {first, dearer, cheaper};
        rec.*field = values[step];
    };
}

// Builds one reader for text, decimal and whole-number fields. The branches must be chosen with if
// constexpr, since a string could not be compiled in the numeric ones.
template <class T>
ReadField Read(T HotelResult::*field) {
    return [=](const HotelResult& r) {
        if constexpr (std::is_same_v<T, std::string>) {
            return r.*field;
        } else if constexpr (std::is_floating_point_v<T>) {
            return rf::FormatDouble(r.*field, 2);
        } else {
            // The cast lets int ranks and small flag types share one format, so a flag reads as
            // "1" or "0".
            return rf::FormatInt(static_cast<int>(r.*field));
        }
    };
}

// The put function changes one aspect of an otherwise ordinary record before it is merged, and the
// read function turns the hotel's matching field into text.
struct FieldCase {
    const char* what;
    std::function<void(ResultsWorld&)> setup;
    PutField put;
    ReadField read;
    const char* expected[3];  // after each offer
};

}  // namespace

// The second offer lands in the chain, and that tells two kinds of field apart. A hotel-wide field
// takes a valid value even from that offer, while a field tied to the head stays unchanged until
// the third, cheaper offer.
TEST(MergeCases, HotelFieldsKeepOnlyValuesOfTheirKind) {
    const auto pair = [](double HOTEL_ROOM_INFO::*total, double HOTEL_ROOM_INFO::*withTax) {
        return [=](HOTEL_ROOM_INFO& rec, int step) {
            // The second step has a total of 0 beside a with-tax figure of 50. The pair must be
            // taken or left as a whole, so 100/112 has to survive and the 50 must not slip in
            // alone.
            const double totals[3] = {100, 0, 90}, withTaxes[3] = {112, 50, 99};
            rec.*total = totals[step];
            rec.*withTax = withTaxes[step];
        };
    };
    const auto readPair = [](double HotelResult::*total, double HotelResult::*withTax) {
        return
            [=](const HotelResult& r) { return rf::FormatDouble(r.*total, 2) + "/" + rf::FormatDouble(r.*withTax, 2); };
    };
    // Site 30 needs a column, or its offers would be dropped, and a name for hotel 101, keyed as
    // site-hotel. The lookup is built after the name is set so that it contains it.
    const auto site30 = [](ResultsWorld& f) {
        f.dlg.SiteColumns.SetInt("30", 2);
        f.dlg.AliasMap.Set("30-101", "Grand Plaza Hotel");
        f.dlg.BuildAliasLookup();
    };
    // In the star rating case the hotel's class 4 is averaged with the latest Orbitz stars, and
    // halves round up: (4 + 2) / 2 = 3, (4 + 5) / 2 = 4.5 gives 5, and (4 + 1) / 2 = 2.5 gives 3.
    // The limits of the rating ranges are themselves valid: 1.0 and 5.0 enter, 0.99 and 5.1 do
    // not.
    const FieldCase cases[] = {
        {"a rank above 0 is kept, also from a dearer offer",
         nullptr,
         Put(&HOTEL_ROOM_INFO::nExpediaRank, 3, 7, 0),
         Read(&HotelResult::nExpediaRank),
         {"3", "7", "7"}},
        {"a negative rank is not",
         nullptr,
         Put(&HOTEL_ROOM_INFO::nTravelocityRank, 5, -2, 9),
         Read(&HotelResult::nTravelocityRank),
         {"5", "5", "9"}},
        {"whole stars only in 1..5",
         nullptr,
         Put(&HOTEL_ROOM_INFO::nOrbitzStars, 4, 6, 2),
         Read(&HotelResult::nOrbitzStars),
         {"4", "4", "2"}},
        {"a rating of 0 keeps the last",
         nullptr,
         Put(&HOTEL_ROOM_INFO::nNexresStars, 5, 0, 1),
         Read(&HotelResult::nNexresStars),
         {"5", "5", "1"}},
        {"decimal ratings only in 1.0..5.0",
         nullptr,
         Put(&HOTEL_ROOM_INFO::dRating, 4.5, 5.1, 1.0),
         Read(&HotelResult::dRating),
         {"4.50", "4.50", "1.00"}},
        {"a decimal rating below 1.0 never enters",
         nullptr,
         Put(&HOTEL_ROOM_INFO::dNrbRating, 0.9, 5.0, 0.99),
         Read(&HotelResult::dNrbRating),
         {"0.00", "5.00", "5.00"}},
        {"the star rating follows the ratings (class 4)",
         nullptr,
         Put(&HOTEL_ROOM_INFO::nOrbitzStars, 2, 5, 1),
         Read(&HotelResult::nStars),
         {"3", "5", "3"}},
        {"texts only when not empty",
         nullptr,
         Put(&HOTEL_ROOM_INFO::szPropertyCode, "P1", "", "P2"),
         Read(&HotelResult::szPropertyCode),
         {"P1", "P1", "P2"}},
        {"rate descriptions likewise",
         nullptr,
         Put(&HOTEL_ROOM_INFO::szHighestRateDescription, "Rack", "", "Bar"),
         Read(&HotelResult::szHighestRateDescription),
         {"Rack", "Rack", "Bar"}},
        {"Galileo pairs only when the total is above 0",
         nullptr,
         pair(&HOTEL_ROOM_INFO::dAAATotal, &HOTEL_ROOM_INFO::dAAATotalWithTax),
         readPair(&HotelResult::dAAATotal, &HotelResult::dAAATotalWithTax),
         {"100.00/112.00", "100.00/112.00", "90.00/99.00"}},
        {"the highest Galileo rate likewise",
         nullptr,
         pair(&HOTEL_ROOM_INFO::dHighestTotal, &HOTEL_ROOM_INFO::dHighestTotalWithTax),
         readPair(&HotelResult::dHighestTotal, &HotelResult::dHighestTotalWithTax),
         {"100.00/112.00", "100.00/112.00", "90.00/99.00"}},
        {"partner prices only from partner records, each total with its figures",
         nullptr,
         [](HOTEL_ROOM_INFO& rec, int step) {
             // The second record has no partner tag, so its 140 and 200 must leave no trace
             // although both are valid prices.
             const int tags[3] = {1, 0, 1};
             // The third record has a saver total of 0 and a regular total of 180. The saver group
             // keeps 150 with its average of 75, while the regular group becomes 180 with 90,
             // which shows that the groups are judged separately.
             const double saver[3] = {150, 140, 0}, regular[3] = {0, 200, 180};
             rec.nPartnerTag = tags[step];
             rec.dOrbitzSaverTotal = saver[step];
             rec.dOrbitzSaverAverage = saver[step] / 2;
             rec.dOrbitzSaverExtras = 10;
             rec.dOrbitzRegularTotal = regular[step];
             rec.dOrbitzRegularAverage = regular[step] / 2;
         },
         [](const HotelResult& r) {
             return rf::FormatDouble(r.dOrbitzSaverTotal, 2) + "," + rf::FormatDouble(r.dOrbitzSaverAverage, 2) + "," +
                    rf::FormatDouble(r.dOrbitzSaverExtras, 2) + "|" + rf::FormatDouble(r.dOrbitzRegularTotal, 2) + "," +
                    rf::FormatDouble(r.dOrbitzRegularAverage, 2);
         },
         {"150.00,75.00,10.00|0.00,0.00", "150.00,75.00,10.00|0.00,0.00", "150.00,75.00,10.00|180.00,90.00"}},
        {"partner prices in the user's currency",
         [](ResultsWorld& f) { f.dlg.UserInfo.Set("CurrencyRate", "1.25"); },
         [](HOTEL_ROOM_INFO& rec, int step) {
             // At a rate of 1.25, 250 becomes 200 and 125 becomes 100. The 0 in between keeps the
             // 200.
             const double highest[3] = {250, 0, 125};
             rec.nPartnerTag = 1;
             rec.dOrbitzHighestRegularTotal = highest[step];
         },
         Read(&HotelResult::dOrbitzHighestRegularTotal),
         {"200.00", "200.00", "100.00"}},
        {"the head's taxes and nightly rates in the user's currency",
         [](ResultsWorld& f) { f.dlg.UserInfo.Set("CurrencyRate", "1.25"); },
         [](HOTEL_ROOM_INFO& rec, int) { rec.dTaxes = 25; },
         [](const HotelResult& r) {
             // The 200 covers two nights of 100, which become 80 each at 1.25, while taxes of 25
             // become 20 and the total 160. The offer of 250 goes into the chain and leaves these
             // alone. The one of 150 then brings nights of 60 and a total of 120.
             const SiteRate& head = r.pSiteRates[0];
             return rf::FormatDouble(head.dTaxes, 2) + "," + rf::FormatDouble(head.pNightlyRates[0], 2) + "," +
                    rf::FormatDouble(head.dTotal, 2);
         },
         {"20.00,80.00,160.00", "20.00,80.00,160.00", "20.00,60.00,120.00"}},
        {"Orbitz descriptions only from an offer that takes the head",
         nullptr,
         Put(&HOTEL_ROOM_INFO::szOrbitzSaverDescription, "A", "B", "C"),
         Read(&HotelResult::szOrbitzSaverDescription),
         {"A", "A", "C"}},
        {"the Orbitz detail flag only from site 30, copied as it is",
         site30,
         [](HOTEL_ROOM_INFO& rec, int step) {
             // Site 17's 0 in the middle must not clear the flag, but site 30's own 0 must. Here 0
             // is a real value, unlike in the ratings, where it means keep the last.
             const int sites[3] = {30, 17, 30};
             const std::uint8_t flags[3] = {1, 0, 0};
             rec.nTravelSiteID = sites[step];
             rec.bOrbitzDetailFailed = flags[step];
         },
         Read(&HotelResult::bOrbitzDetailFailed),
         {"1", "1", "0"}},
    };
    const double totals[3] = {200, 250, 150};
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsWorld f;
        if (c.setup) c.setup(f);
        for (int step = 0; step < 3; ++step) {
            // The merge takes ownership of the record, so each step needs a new one. The case's
            // change comes before the merge and may even replace the site number given here.
            auto rec = ResultsWorld::Offer(17, "Grand Plaza Hotel", totals[step]);
            c.put(*rec, step);
            f.dlg.MergeHotelRate(std::move(rec));
            const HotelResult* r = f.Result(101);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(c.read(*r), c.expected[step]) << "after offer " << step + 1;
        }
    }
}

TEST_F(ResultsFixture, NewResultTakesTheHotelRecordAndTheOffer) {
    auto rec = Offer(17, "Grand Plaza Hotel", 224, 24);
    rec->nExpediaStars = 5;
    rec->nExpediaRank = 3;
    rec->szRoomType = "";
    rec->szCancellationPolicy = "";
    rec->szRateSource = "PEGSX";
    // The reference point has to be set before the merge, because the distance checked below is
    // already in the new result and its grid row.
    dlg.m_dRefLatitude = 39.80;
    dlg.m_dRefLongitude = -89.60;
    dlg.MergeHotelRate(std::move(rec));
    const HotelResult* r = Result(101);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->szName, "Grand Plaza");  // the hotel record's name, not the site's
    EXPECT_EQ(r->szCity, "Springfield");
    EXPECT_EQ(r->szCouponSource, "10% off");
    EXPECT_EQ(r->nSiteSlots, 2);
    EXPECT_EQ(r->nStars, 5);  // class 4 and Expedia's 5: 4.5 rounds up
    EXPECT_EQ(r->nExpediaRank, 3);
    EXPECT_EQ(r->nNights, 2);
    EXPECT_NEAR(r->dDistance, 2.12, 0.01);
    EXPECT_EQ(r->tUpdated, static_cast<std::int32_t>(view.scheduler.Now()));
    const SiteRate& head = r->pSiteRates[0];
    // 224 less 24 in taxes leaves 200, spread over two nights.
    EXPECT_EQ(head.pNightlyRates, (std::vector<double>{100, 100}));
    EXPECT_EQ(head.dTaxes, 24);
    EXPECT_EQ(head.pszBooking, "http://book.test/17");
    EXPECT_EQ(head.pszRoomType, "See booking page");
    EXPECT_EQ(head.pszCancellation, "See booking page");  // site 17 is not in the site list
    EXPECT_EQ(head.szRateSource, "PEGS");
    // A slot that has had no offer still holds one zero for each night, so its list is as long as
    // a filled one.
    EXPECT_EQ(r->pSiteRates[1].pNightlyRates, (std::vector<double>{0, 0}));
    EXPECT_EQ(Cell(101, 0), "Grand Plaza");
    EXPECT_EQ(Cell(101, 4), "5");
    EXPECT_EQ(Cell(101, 5), "Springfield");
    EXPECT_EQ(Cell(101, 6), "2.12");
    EXPECT_EQ(view.calls.back(), "RefreshGrid");
}

// The text is looked for in three places: the offer itself, then the site's record, and last the
// "See booking page" wording that the test above gets for a site without a record.
TEST_F(ResultsFixture, CancellationTextComesFromTheSiteListWhenTheOfferHasNone) {
    auto site = std::make_unique<CNameValue>();
    site->SetInt("TravelSiteID", 17);
    site->Set("CancelationFee", "One night");
    dlg.TravelSites.Add(std::move(site));
    Merge(17, "Grand Plaza Hotel", 200);
    // At 150 this offer displaces the first one, whose own text must travel with it into the
    // chain.
    auto rec = Offer(17, "Grand Plaza Hotel", 150);
    rec->szCancellationPolicy = "Free until noon";
    rec->szRoomType = "King";
    dlg.MergeHotelRate(std::move(rec));
    const SiteRate& head = Result(101)->pSiteRates[0];
    EXPECT_EQ(head.pszCancellation, "Free until noon");
    EXPECT_EQ(head.pszRoomType, "King");
    EXPECT_EQ(head.pNext->pszCancellation, "One night");  // the old head, moved into the chain
}

// Two hotels with similar names on one site must not share a row. The later offer of 140 has to
// update hotel 104 and leave the $200.00 of hotel 101 alone.
TEST_F(ResultsFixture, HotelsOfTheSameNameKeepTheirOwnRows) {
    Merge(17, "Grand Plaza Hotel", 200);
    Merge(17, "Grand Plaza Downtown", 150);
    ASSERT_EQ(rates.m_List.RowCount(), 2);
    EXPECT_NE(Row(101), Row(104));
    Merge(17, "Grand Plaza Downtown", 140);
    EXPECT_EQ(Cell(101, 9), "$200.00");
    EXPECT_EQ(Cell(104, 9), "$140.00");
    EXPECT_EQ(Cell(104, 4), "n/a");  // class 0 and no rating
}

TEST_F(ResultsFixture, DroppedOffers) {
    // A disabled hotel reaches only administrators.
    Merge(17, "Old Mill", 100);
    EXPECT_EQ(Result(103), nullptr);
    dlg.UserInfo.SetInt("Admin", 1);
    Merge(17, "Old Mill", 100);
    EXPECT_NE(Result(103), nullptr);
    // Another city while the all-cities flag is off.
    rates.m_bAllCities = 0;
    dlg.m_strCity = "Shelbyville";
    Merge(17, "Grand Plaza Hotel", 100);
    EXPECT_EQ(Result(101), nullptr);
    dlg.m_strCity = "SPRINGFIELD";  // the city is compared ignoring case
    Merge(17, "Grand Plaza Hotel", 100);
    EXPECT_NE(Result(101), nullptr);
    // Offers while the dialog closes, and offers of another location's search.
    dlg.m_bClosing = 1;
    // Both refused offers are for hotel 102, which has no result yet, so the one null check at the
    // end covers the closing dialog and the foreign location together.
    Merge(17, "Riverside Inn & Suites", 100);
    dlg.m_bClosing = 0;
    dlg.m_nLocationID = 8;
    Merge(17, "Riverside Inn & Suites", 100);
    EXPECT_EQ(Result(102), nullptr);
}

TEST_F(ResultsFixture, BadRecordsChangeNothingPriced) {
    Merge(17, "Grand Plaza Hotel", 200);
    // Zero nights and no nightly rates.
    auto rec = Offer(2, "GRAND PLAZA", 180);
    // The total of 180 is still good and takes the slot. Only the nights are unknown, and they
    // stay at zero.
    rec->nNights = 0;
    rec->pNightlyRates.clear();
    dlg.MergeHotelRate(std::move(rec));
    EXPECT_EQ(Result(101)->pSiteRates[1].pNightlyRates, (std::vector<double>{0, 0}));
    EXPECT_EQ(Slot(101, 1), "180.00|");
    // More nightly rates than the search's nights.
    rec = Offer(2, "GRAND PLAZA", 170);
    // The search has two nights, so the third rate is cut off.
    rec->pNightlyRates = {50, 60, 60};
    dlg.MergeHotelRate(std::move(rec));
    EXPECT_EQ(Result(101)->pSiteRates[1].pNightlyRates, (std::vector<double>{50, 60}));
    // A cheaper offer with fewer nightly rates: the head shows none of the replaced offer's nights,
    // which stay with that offer in the chain.
    rec = Offer(2, "GRAND PLAZA", 160);
    // The missing second night must become 0. Left as it was, it would show the 60 of the offer
    // this one replaces.
    rec->pNightlyRates = {80};
    dlg.MergeHotelRate(std::move(rec));
    EXPECT_EQ(Result(101)->pSiteRates[1].pNightlyRates, (std::vector<double>{80, 0}));
    EXPECT_EQ(Result(101)->pSiteRates[1].pNext->pNightlyRates, (std::vector<double>{50, 60}));
    rec = Offer(2, "GRAND PLAZA", 155);
    rec->nNights = 0;
    rec->pNightlyRates.clear();
    dlg.MergeHotelRate(std::move(rec));
    EXPECT_EQ(Result(101)->pSiteRates[1].pNightlyRates, (std::vector<double>{0, 0}));
    // Each offer was cheaper than the one before, so each took the head and pushed the last one to
    // the front of the chain, which keeps it ascending.
    EXPECT_EQ(Slot(101, 1), "155.00|160.00,170.00,180.00");
    // A name longer than its field is matched by its first 63 bytes.
    const std::string longName(63, 'x');
    // This replaces site 17's name for hotel 102 with one of exactly 63 bytes. The offer's name
    // has 67, so it matches only after being cut.
    dlg.AliasMap.Set("17-102", longName);
    dlg.BuildAliasLookup();
    Merge(17, longName + "yyyy", 99);
    EXPECT_EQ(Slot(102, 0), "99.00|");
    // A null record.
    dlg.MergeHotelRate(nullptr);
    // The two results are hotels 101 and 102; the null record added none.
    EXPECT_EQ(dlg.ResultTable.Count(), 2u);
}

TEST_F(ResultsFixture, HiddenHotelGetsItsRowWhenAnOfferBringsItIntoRange) {
    // The range is tested against the hotel's lowest price. At 200 the hotel has a result but no
    // row, and the second site's 120 brings it in. The new row must then show the earlier $200.00
    // too, and savings of 200 - 120 = 80.
    dlg.m_dPriceMax = 150;
    dlg.m_dPriceMin = 50;
    Merge(17, "Grand Plaza Hotel", 200);
    EXPECT_NE(Result(101), nullptr);
    EXPECT_EQ(Row(101), -1);
    Merge(2, "GRAND PLAZA", 120);
    ASSERT_GE(Row(101), 0);
    EXPECT_EQ(Cell(101, 9), "$200.00");  // every slot's column is filled
    EXPECT_EQ(Cell(101, 10), "$120.00");
    EXPECT_EQ(Cell(101, 8), "$80.00");
}

TEST_F(ResultsFixture, UnknownHotelsAreLoggedAndListedOnceInAliasMode) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "merge-unknown";
    // The whole log is compared at the end, so lines left by an earlier run would make the test
    // fail.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string savedFolder = g_strProgramFolder;
    g_strProgramFolder = folder.string() + "/";
    g_bLogHotels = 1;
    g_bEditAliases = 1;
    dlg.UserInfo.SetInt("Admin", 1);
    // With this mask an ordinary new file would be readable by others. The 0600 found below
    // therefore comes from the logging code and not from a strict mask in the environment.
    const mode_t savedMask = ::umask(022);

    // The cleaned name drops the apostrophe, writes both the plain and the escaped ampersand as
    // "and", and is put in title case. The next offer's spelling cleans to the same name and so
    // counts as the same hotel.
    auto rec = Offer(2, "joe's b&b &amp; grill", 80);
    rec->szStreet = "One Main Street";
    rec->szCity = "<b>Springfield</b>";
    dlg.MergeHotelRate(std::move(rec));
    Merge(2, "Joes B&B &amp; Grill", 75);  // the same cleaned name: no second record
    Merge(17, "Nowhere Inn", 60);
    rates.m_bAllCities = 0;
    auto elsewhere = Offer(17, "Elsewhere Inn", 10);
    elsewhere->szCity = "Shelbyville";
    dlg.MergeHotelRate(std::move(elsewhere));  // another city: dropped without a record

    // The globals go back before the first ASSERT, which could otherwise leave the test with
    // logging and alias mode still on.
    g_bLogHotels = 0;
    g_bEditAliases = 0;
    g_strProgramFolder = savedFolder;

    EXPECT_EQ(dlg.ResultTable.Count(), 0u);
    ASSERT_EQ(dlg.UnknownHotelList.GetCount(), 2u);
    const CNameValue* first = dlg.UnknownHotelList.GetHead();
    EXPECT_EQ(first->Get("HotelName"), "Joes Bandb And Grill");  // site 2 is title-cased
    // The alias keeps the site's raw spelling, while the name, address and city beside it are
    // cleaned: "One" becomes 1 and the markup is removed.
    EXPECT_EQ(first->Get("Alias"), "joe's b&b &amp; grill");
    EXPECT_EQ(first->Get("Address"), "1 Main Street");
    EXPECT_EQ(first->Get("City"), "Springfield");
    EXPECT_EQ(first->Get("Country"), "USA");
    EXPECT_EQ(first->GetInt("TravelSiteID"), 2);
    EXPECT_DOUBLE_EQ(first->GetDouble("Total"), 80);
    EXPECT_EQ(dlg.UnknownHotelList.GetTail()->Get("HotelName"), "Nowhere Inn");
    // The status line still names the third offer, so the one from the other city was dropped
    // before reaching it.
    EXPECT_EQ(view.statusLine, "Processing unknown \"Nowhere Inn\" (17)");

    ::umask(savedMask);
    struct stat st{};
    ASSERT_EQ(::stat((folder / "NewHotels.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the log is the user's alone
    // Binary mode keeps the \r\n line ends as they are in the file.
    std::FILE* f = std::fopen((folder / "NewHotels.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // Logging comes before the checks for duplicates and for the city, so four offers give four
    // lines although only two hotels are listed.
    EXPECT_EQ(std::string(buf, n),
              "TravelSite: 2 - Hotel (joe's b&b &amp; grill) $80.00\r\n"
              "TravelSite: 2 - Hotel (Joes B&B &amp; Grill) $75.00\r\n"
              "TravelSite: 17 - Hotel (Nowhere Inn) $60.00\r\n"
              "TravelSite: 17 - Hotel (Elsewhere Inn) $10.00\r\n");
}

TEST_F(ResultsFixture, UnknownHotelsFollowChangesMadeToTheListElsewhere) {
    g_bEditAliases = 1;
    dlg.UserInfo.SetInt("Admin", 1);
    Merge(17, "Nowhere Inn", 60);
    Merge(17, "Far Away Lodge", 70);
    Merge(17, "NOWHERE INN", 65);  // the same name in other letters: no second record
    ASSERT_EQ(dlg.UnknownHotelList.GetCount(), 2u);

    // The alias maintenance takes a hotel off the list and renames another: both names count anew.
    dlg.UnknownHotelList.RemoveAndDelete(dlg.UnknownHotelList.GetHead());
    // With the first record gone, the head is now Far Away Lodge.
    dlg.UnknownHotelList.GetHead()->Set("HotelName", "Far Away Lodge Resort");
    Merge(17, "Nowhere Inn", 60);
    Merge(17, "Far Away Lodge", 70);
    // This name matches the renamed record and adds nothing, while the two before it are no longer
    // on the list and are appended. A set of names remembered from earlier merges would get all
    // three wrong.
    Merge(17, "Far Away Lodge Resort", 75);
    g_bEditAliases = 0;

    std::vector<std::string> names;
    for (const CNameValue* rec : dlg.UnknownHotelList) names.push_back(rec->Get("HotelName"));
    EXPECT_EQ(names, (std::vector<std::string>{"Far Away Lodge Resort", "Nowhere Inn", "Far Away Lodge"}));
}

TEST_F(ResultsFixture, CendantUserOffersRestartTheIdleCount) {
    dlg.UserInfo.SetInt("CendantUser", 1);
    dlg.m_nIdleSeconds = 40;
    Merge(17, "Grand Plaza Hotel", 200);
    EXPECT_EQ(dlg.m_nIdleSeconds, 0);
    EXPECT_EQ(dlg.m_nIdleTimer, rf::kCendantIdleTimer);
    // A period of 1000 milliseconds makes the idle count a count of seconds.
    EXPECT_EQ(view.scheduler.PeriodOf(rf::kCendantIdleTimer), 1000);
    Merge(17, "Nowhere", 200);  // unknown hotels count as activity too
    // The second offer must not start another timer beside the running one.
    EXPECT_EQ(view.scheduler.calls.size(), 1u);
}

TEST_F(ResultsFixture, TheFirstMergeThenEveryThirtiethRewritesTheResultsPage) {
    Merge(17, "Grand Plaza Hotel", 200);
    // The first merge leaves the count at 30 and not at 1, and the 29 that follow add one each: 30
    // + 29 = 59.
    EXPECT_EQ(dlg.m_nRatesMerged, 30);
    for (int i = 0; i < 29; ++i) Merge(17, "Grand Plaza Hotel", 200);
    EXPECT_EQ(dlg.m_nRatesMerged, 59);
}

TEST_F(ResultsFixture, WatchListEndsASiteOnceEveryWatchedHotelHasItsRate) {
    for (int id : {101, 102, 103}) {
        auto watched = std::make_unique<CNameValue>();
        watched->SetInt("HotelID", id);
        dlg.HotelierHotelList.Add(std::move(watched));
    }
    // A site cannot be expected to price a hotel it has no name for, so site 17 has to wait for
    // 101 and 102 only.
    dlg.AliasMap.RemoveKey("17-103");  // hotel 103 has no name on site 17
    // A watched hotel counts even when it is switched off, so site 17 must still wait for 102.
    dlg.HotelMap.FindByInt("HotelID", 102)->SetBool("UseHotel", 0);
    dlg.m_bWatchList = 1;
    auto site17 = std::make_shared<SiteSearchContext>();
    auto site2 = std::make_shared<SiteSearchContext>();
    // The contexts are in slot order, site 17 at 0 and site 2 at 1. The test keeps its own shared
    // pointers so that it can read the flags later.
    dlg.m_ppSiteContexts->Replace({site17, site2});

    Merge(17, "Grand Plaza Hotel", 200);
    EXPECT_FALSE(site17->bCancel);  // 102 has no rate from site 17 yet
    Merge(17, "Riverside Inn & Suites", 0);
    EXPECT_FALSE(site17->bCancel);  // an offer without a price does not count
    EXPECT_EQ(Row(102), 1);         // the watch list shows its hotels whatever their UseHotel
    Merge(17, "Riverside Inn & Suites", 120);
    EXPECT_TRUE(site17->bFinishedEarly);
    EXPECT_TRUE(site17->bCancel);
    EXPECT_FALSE(site2->bCancel);
    // Site 2 knows only hotel 101 by name.
    Merge(2, "GRAND PLAZA", 180);
    EXPECT_TRUE(site2->bFinishedEarly);
    EXPECT_TRUE(site2->bCancel);
    // A slot emptied by the site's end is left alone.
    dlg.m_ppSiteContexts->Set(0, nullptr);
    Merge(17, "Grand Plaza Hotel", 150);
    EXPECT_EQ(Slot(101, 0), "150.00|200.00");
}
