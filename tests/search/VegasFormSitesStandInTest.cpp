// The engines of the Las Vegas form sites against their stand-in sites, over loopback HTTP, each run
// by the site thread as a search runs it: the demo hotels as each site spells them, the demo prices,
// the sites' cookies through the shared cookie store.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/search/SiteThreadRun.h"

using namespace rf;

namespace {

const standin::Stay kStay = standin::Stay::FromCheckIn(2009, 3, 14, 2);  // Saturday 14 March 2009, two nights

class VegasFormSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override {
        Start({"800GoVegas", "AANHotels", "BookVegas", "DestinationLasVegas", "LasVegasHotel", "LVTB",
               "TheReservationCompany", "TravelSwitch", "WorryFreeVacations"});
    }

    // The site's search of the demo city for three adults, as the site thread runs it; the count it
    // reports.
    int Run(const std::string& site) {
        auto ctx = rf::test::DemoCityContext(site, 50, kStay, window_);
        ctx->nAdults = 3;
        ctx->nBeds = 1;
        result_ = rf::test::RunSiteThread(ctx, window_);
        return result_.count;
    }
    const HOTEL_ROOM_INFO* Named(const std::string& name, std::size_t i = 0) const {
        auto [first, last] = result_.records.equal_range(name);
        for (; first != last && i > 0; --i) ++first;
        return first == last ? nullptr : first->second.get();
    }
    static std::vector<double> Nights(const std::string& site, int hotelId, double factor = 1.0) {
        return DemoCitySites::Nights(site, hotelId, kStay, factor);
    }

    rf::test::SiteThreadResult result_;
};

}  // namespace

TEST_F(VegasFormSites, EverySiteFillsItsColumnOfTheDemoCity) {
    // Each site's count: the demo city's 24 hotels less the ones its rules leave out. Hacienda Del
    // Sol Inn's first night costs exactly 5.00 (DestinationLasVegas adds the third adult's fee to
    // it, WorryFreeVacations knows only the stay's price); Boulder Trail Motel is on request, by
    // telephone or sold out on most sites; AANHotels lists every hotel twice, as two room types.
    struct Case {
        const char* site;
        int count;
        bool fiveDollarHotelPosted, boulderTrailPosted;
    } cases[] = {{"800GoVegas", 22, false, false},     {"DestinationLasVegas", 23, true, false},
                 {"WorryFreeVacations", 24, true, true}, {"LVTB", 22, false, false},
                 {"TheReservationCompany", 22, false, false}, {"BookVegas", 22, false, false},
                 {"LasVegasHotel", 23, false, true},   {"AANHotels", 46, false, true},
                 {"TravelSwitch", 23, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.site), c.count) << c.site;
        std::set<std::string> names = Names(c.site, c.fiveDollarHotelPosted);
        if (!c.boulderTrailPosted) names.erase(standin::Demo().SpellingOf(c.site, 1021).name);
        EXPECT_EQ(result_.Names(), names) << c.site;
        bool thousands = false;  // Crystal Fountain Hotel's prices have a thousands comma
        for (const auto& [name, r] : result_.records) thousands = thousands || r->dSubtotal > 2000;
        EXPECT_TRUE(thousands) << c.site;
    }
}

TEST_F(VegasFormSites, RecordsAsEachSiteSpellsAndPricesThem) {
    ASSERT_EQ(Run("800GoVegas"), 22);
    const HOTEL_ROOM_INFO* rose = Named("Desert Rose Hotel and Casino");
    ASSERT_NE(rose, nullptr);
    EXPECT_EQ(rose->pNightlyRates, Nights("800GoVegas", 1001));
    EXPECT_DOUBLE_EQ(rose->dTaxes, 0.12 * rose->dSubtotal);
    EXPECT_EQ(rose->BookingKind, 0);
    EXPECT_EQ(rose->pszBooking, "https://www.800govegas.test/Checkout/index.cfm?property=1001&stay=W20090314N2");
    EXPECT_EQ(Named("Boulder Trail Motel"), nullptr);  // its prices are in red

    // Three adults: the extra-person fee of $15 a night, and the site's 12% tax plus the booking fee.
    ASSERT_EQ(Run("DestinationLasVegas"), 23);
    const HOTEL_ROOM_INFO* springs = Named("Mirage Springs Suites");  // listed with " - Tower"
    ASSERT_NE(springs, nullptr);
    const std::vector<double> dlv = Nights("DestinationLasVegas", 1005);
    EXPECT_EQ(springs->pNightlyRates, (std::vector<double>{dlv[0] + 15, dlv[1] + 15}));
    EXPECT_NEAR(springs->dTaxes, standin::RoundCents(springs->dSubtotal * 0.12) + 5.95, 1e-9);
    EXPECT_NE(springs->pszBooking.find("action=\"http://www.destinationlasvegas.test/check_outcc.asp?hotel=1005\">"),
              std::string::npos);

    // The cheaper of two rooms, its price split by the tax rate; the session cookie went back.
    ASSERT_EQ(Run("WorryFreeVacations"), 24);
    const HOTEL_ROOM_INFO* isle = Named("Emerald Isle Casino Resort Las Vegas");  // listed with " USA*"
    ASSERT_NE(isle, nullptr);
    const std::vector<double> wfv = Nights("WorryFreeVacations", 1024);
    EXPECT_NEAR(isle->dTotal, standin::RoundCents((wfv[0] + wfv[1]) * 1.12), 1e-9);
    EXPECT_NE(isle->pszBooking.find("value=\"BK1024STD\">"), std::string::npos);

    // Three pages of ten; the bureau's reservation form.
    ASSERT_EQ(Run("LVTB"), 22);
    const HOTEL_ROOM_INFO* sands = Named("Royal Sands Hotel and Casino");
    ASSERT_NE(sands, nullptr);
    EXPECT_EQ(sands->pNightlyRates, Nights("LVTB", 1020));
    EXPECT_NE(sands->pszBooking.find("action=\"http://www.lvtb.test/rooms/special_request.asp\""), std::string::npos);
    EXPECT_EQ(sands->pszBooking.find("Call us at"), std::string::npos);

    // Downtown without its remark; the page's reservation form with the hotel's ids; BookVegas's
    // waiting text in Las Vegas.
    ASSERT_EQ(Run("TheReservationCompany"), 22);
    const HOTEL_ROOM_INFO* star = Named("Fremont Star Hotel");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->pNightlyRates, Nights("TheReservationCompany", 1008));
    EXPECT_NE(star->pszBooking.find("name=\"hotelid\" value=\"1008\""), std::string::npos);
    EXPECT_NE(star->pszBooking.find("name=\"vendorid\" value=\"73\""), std::string::npos);
    EXPECT_NE(star->pszBooking.find("<b><u>BookVegas</u></b>"), std::string::npos);

    // The strip's page, then downtown's (whose hotels post to their own script).
    ASSERT_EQ(Run("LasVegasHotel"), 23);
    const HOTEL_ROOM_INFO* horseshoe = Named("Lucky Horseshoe Casino");
    ASSERT_NE(horseshoe, nullptr);
    EXPECT_NE(horseshoe->pszBooking.find("ACTION=\"http://www.lasvegashotel.test/reslv1.php3\""), std::string::npos);
    ASSERT_NE(Named("Neon Canyon"), nullptr);

    // Two room types a hotel, each with the site's quote: taxes = tax + the site's subtotal less ours.
    ASSERT_EQ(Run("AANHotels"), 46);
    const HOTEL_ROOM_INFO* oasis = Named("OASIS  RESORT & SPA", 1);  // the DELUXE room
    ASSERT_NE(oasis, nullptr);
    EXPECT_EQ(oasis->pNightlyRates, Nights("AANHotels", 1010, 1.25));
    const double siteSubtotal = oasis->dSubtotal + 6.0;
    EXPECT_NEAR(oasis->dTaxes, standin::RoundCents(siteSubtotal * 0.12) + 6.0, 1e-9);

    // The session in the shared cookie store across three pages.
    ASSERT_EQ(Run("TravelSwitch"), 23);
    const HOTEL_ROOM_INFO* spa = Named("Oasis Tower Resort  Spa");
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->szStreet, "3950 Las Vegas Blvd S");
    EXPECT_EQ(spa->pNightlyRates, Nights("TravelSwitch", 1010));
}
