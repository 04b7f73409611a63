// The IHG engine (the " Direct" site's key "IHG") on hand-written replies of the chain's interface.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/engines/DirectHotels.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

constexpr char kPath[] = "/b2b/xml/hotelavailsearch/hotels.xml";

std::string Rate(const std::string& amount, const std::string& currency, const std::string& rateText,
                 const std::string& roomText, const std::string& url = "http://www.ihg.test/book?h=1&amp;r=2") {
    std::string r = "<IHG:RoomRate RatePlanCode=\"X\"><IHG:Rates><IHG:Rate><IHG:Base AmountBeforeTax=\"" + amount +
                    "\" CurrencyCode=\"" + currency + "\"/></IHG:Rate></IHG:Rates>";
    if (!rateText.empty()) r += "<IHG:RateDescription><IHG:Text>" + rateText + "</IHG:Text></IHG:RateDescription>";
    if (!roomText.empty())
        r += "<IHG:RoomRateDescription><IHG:Text>" + roomText + "</IHG:Text></IHG:RoomRateDescription>";
    return r + "<IHG:URL>" + url + "</IHG:URL></IHG:RoomRate>\n";
}

std::string Stay(const std::string& chain, const std::string& code, const std::string& rates,
                 const std::string& zip = "30303") {
    return "<IHG:RoomStay><IHG:BasicPropertyInfo ChainCode=\"" + chain + "\" HotelCode=\"" + code +
           "\"><IHG:Address><IHG:AddressLine>175 Piedmont Ave</IHG:AddressLine><IHG:CityName>Atlanta</IHG:CityName>"
           "<IHG:PostalCode>" + zip + "</IHG:PostalCode><IHG:StateProv StateCode=\"GA\"/></IHG:Address>"
           "</IHG:BasicPropertyInfo><IHG:RoomRates>\n" + rates + "</IHG:RoomRates></IHG:RoomStay>\n";
}

std::string Reply(const std::string& stays) {
    return "<?xml version=\"1.0\"?><IHG:OTA_HotelAvailRS><IHG:Success></IHG:Success><IHG:RoomStays>\n" + stays +
           "</IHG:RoomStays></IHG:OTA_HotelAvailRS>";
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun(" Direct", 22) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.dTaxRate = 0.1;
        ctx.dCurrencyExchangeRate = 1.5;
        ctx.szCountry = "USA";
        ctx.nRooms = 1;
        ctx.nBeds = 2;
        ctx.nChildren = 1;
        ctx.ppDirectKeys = {"Other", "IHG"};
        ctx.ppDirectSearchKeys = {"x", "Atlanta,GA,US,United States"};
    }
    int Run() { return SearchIHG(&ctx, 1); }
};

const char kBodyHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<OTA_HotelAvailRQ xmlns=\"urn:org:opentravel:schemas:OTA:2002:11\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:org:opentravel:schemas:OTA:2002:11 "
    "urn:org:opentravel:schemas:OTA:2002:11:OTA_HotelAvailRQ.xsd\">\r\n"
    "\t<POS>\r\n\t\t<Source>\r\n"
    "\t\t\t<UniqueId URL=\"http://www.roomfinch.test\" Type=\"0\" Id=\"4830215967\">\r\n"
    "\t\t\t\t<CompanyName CompanyShortName=\"Roomfinch\">Roomfinch, Inc.</CompanyName>\r\n"
    "\t\t\t</UniqueId>\r\n\t\t</Source>\r\n\t</POS>\r\n"
    "\t<AvailRequestSegments>\r\n\t\t<AvailRequestSegment AvailReqType=\"Room\">\r\n"
    "\t\t\t<StayDateRange Start=\"2009-03-14\" End=\"2009-03-16\"/>\r\n"
    "\t\t\t<RoomStayCandidates>\r\n";
const char kBodyTail[] =
    "\t\t\t\t\t</Address>\r\n\t\t\t\t</Criterion>\r\n\t\t\t</HotelSearchCriteria>\r\n"
    "\t\t</AvailRequestSegment>\r\n\t</AvailRequestSegments>\r\n</OTA_HotelAvailRQ>";

}  // namespace

TEST(IHG, OneRequestExactRecords) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(Stay("HI", "ATLDT",
                                 Rate("89.50", "USD", "  No penalty for changes or cancellations. ", "1 KING BED NONSMOKING") +
                                     Rate("100", "EUR", "ADVANCE PURCHASE", "")) +
                            Stay("IC", "ATLIC", Rate("5.00", "usd", "", "", "http://x.test/?a=1&amp;b=2"), "30303-12345")));
    Search s;
    EXPECT_EQ(s.Run(), 3);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const rf::test::FakeRequest& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.host, "xml.ihg.test");
    EXPECT_EQ(q.port, 80);
    EXPECT_FALSE(q.secure);
    EXPECT_TRUE(q.http11);
    EXPECT_FALSE(q.useCookies);
    EXPECT_EQ(q.target, kPath);
    // Basic authorization of "4711:quorvante".
    EXPECT_NE(std::find(q.headers.begin(), q.headers.end(), "Authorization: Basic NDcxMTpxdW9ydmFudGU="), q.headers.end());
    EXPECT_EQ(q.body, std::string(kBodyHead) +
                          "\t\t\t\t<RoomStayCandidate Quantity=\"1\" NonSmoking=\"true\" RoomTypeCode=\"2BD\">\r\n"
                          "\t\t\t\t\t<GuestCounts IsPerRoom=\"false\">\r\n"
                          "\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"8\" Count=\"1\"/>\r\n"
                          "\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"10\" Count=\"2\"/>\r\n"
                          "\t\t\t\t\t</GuestCounts>\r\n\t\t\t\t</RoomStayCandidate>\r\n\t\t\t</RoomStayCandidates>\r\n"
                          "\t\t\t<HotelSearchCriteria>\r\n\t\t\t\t<Criterion>\r\n\t\t\t\t\t<Address>\r\n"
                          "\t\t\t\t\t\t<CityName>Atlanta</CityName>\r\n"
                          "\t\t\t\t\t\t<StateProv StateCode=\"GA\"/>\r\n"
                          "\t\t\t\t\t\t<CountryName Code=\"US\">United States</CountryName>\r\n" +
                          kBodyTail);

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& flex = *s.records[0];
    EXPECT_EQ(flex.szHotelName, "HI:ATLDT");
    EXPECT_EQ(flex.szStreet, "175 Piedmont Ave");
    EXPECT_EQ(flex.szCity, "Atlanta");
    EXPECT_EQ(flex.szState, "GA");
    EXPECT_EQ(flex.szZip, "30303");
    EXPECT_EQ(flex.szCountry, "USA");
    EXPECT_EQ(flex.nTravelSiteID, 22);
    EXPECT_EQ(flex.szRatePlan, "Best Flexible Rate");
    EXPECT_EQ(flex.szRoomType, "Best Flexible Rate: 1 King Bed Nonsmoking");
    EXPECT_EQ(flex.pNightlyRates, (std::vector<double>{89.5, 89.5}));
    EXPECT_DOUBLE_EQ(flex.dSubtotal, 179.0);
    EXPECT_DOUBLE_EQ(flex.dTaxes, 17.9);
    EXPECT_DOUBLE_EQ(flex.dTotal, 196.9);
    EXPECT_EQ(flex.BookingKind, 1);
    const std::string click = "http://click.affiliates.test/fs-bin/click?id=4711&amp;offerid=95012&amp;url="
                              "http://www.ihg.test/book?h=1&amp;r=2";
    EXPECT_EQ(flex.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='" + click +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>InterContinental Hotels Group</u></b> website to complete your reservation.<BR><BR>Please "
                  "wait...</font><br><br>\r\nIf the reservation page doesn't load within 30 seconds, <a href=\"" +
                  click + "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");

    const HOTEL_ROOM_INFO& euro = *s.records[1];
    EXPECT_EQ(euro.szRoomType, "Advance Purchase");  // a rate description alone
    EXPECT_EQ(euro.pNightlyRates, (std::vector<double>{150.0, 150.0}));  // EUR at the exchange rate

    const HOTEL_ROOM_INFO& plain = *s.records[2];
    EXPECT_EQ(plain.szHotelName, "IC:ATLIC");
    EXPECT_EQ(plain.szRoomType, "");  // neither description
    EXPECT_EQ(plain.szZip, "30303-123");  // at most 9 characters
    EXPECT_EQ(plain.pNightlyRates, (std::vector<double>{5.0, 5.0}));  // no 5.00 rule on this interface
    EXPECT_NE(plain.pszBooking.find("url=http://x.test/?a=1&amp;b=2'"), std::string::npos);
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE}));
}

TEST(IHG, TheSearchKeyAndTheRoomInTheRequest) {
    struct Case {
        const char* key;
        int beds, children;
        std::string rooms, address;
    };
    const std::string adults = "\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"10\" Count=\"2\"/>\r\n";
    const Case cases[] = {
        {"London,NA,GB,United Kingdom", 1, 0, "RoomTypeCode=\"1BD\">\r\n\t\t\t\t\t<GuestCounts IsPerRoom=\"false\">\r\n" + adults,
         "<CityName>London</CityName>\r\n\t\t\t\t\t\t<CountryName Code=\"GB\">United Kingdom</CountryName>\r\n"},
        // An empty state is no state: the fields keep their places.
        {"Paris,,FR,France", 3, 0, "RoomTypeCode=\"1BD\">", "<CityName>Paris</CityName>\r\n\t\t\t\t\t\t<CountryName "
                                                           "Code=\"FR\">France</CountryName>\r\n"},
        {"Atlanta,ga,US,United States, of America", 2, 2, "RoomTypeCode=\"2BD\">\r\n\t\t\t\t\t<GuestCounts IsPerRoom=\"false\">\r\n"
                                                          "\t\t\t\t\t\t<GuestCount AgeQualifyingCode=\"8\" Count=\"2\"/>\r\n" + adults,
         "<StateProv StateCode=\"ga\"/>\r\n\t\t\t\t\t\t<CountryName Code=\"US\">United States, of America</CountryName>"},
        {"Q&A <City>", 1, 0, "RoomTypeCode=\"1BD\">", "<CityName>Q&amp;A &lt;City&gt;</CityName>\r\n\t\t\t\t\t\t"
                                                      "<CountryName Code=\"\"></CountryName>\r\n"},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        Search s;
        s.ctx.ppDirectSearchKeys[1] = c.key;
        s.ctx.nBeds = c.beds;
        s.ctx.nChildren = c.children;
        EXPECT_EQ(s.Run(), 0);  // nothing answers
        ASSERT_EQ(site.RequestCount(), 3u) << c.key;  // its three attempts
        const std::string body = site.Requests()[0].body;
        EXPECT_NE(body.find(c.rooms), std::string::npos) << c.key;
        EXPECT_NE(body.find(c.address), std::string::npos) << c.key;
        if (std::string_view(c.key).find(",ga,") == std::string_view::npos) {
            EXPECT_EQ(body.find("StateProv"), std::string::npos) << c.key;
        }
    }
}

TEST(IHG, PostingRuleAtItsEdge) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(Stay("HI", "A", Rate("0", "USD", "", "") + Rate("0.01", "USD", "", "") +
                                                Rate("", "USD", "", "") + Rate("abc", "USD", "", "")) +
                            Stay("HI", "B", "<IHG:RoomRate X=\"1\"></IHG:RoomRate>")));
    Search s;
    EXPECT_EQ(s.Run(), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{0.01, 0.01}));
}

TEST(IHG, FailuresAndCancel) {
    {  // no success mark: nothing read
        rf::test::FakeSite site;
        site.Serve(kPath, "<IHG:Errors/>" + Stay("HI", "A", Rate("90", "USD", "", "")));
        Search s;
        EXPECT_EQ(s.Run(), 0);
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    {  // cancelled while the reply is on its way: none of its offers is posted
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(Stay("HI", "A", Rate("90", "USD", "", "") + Rate("95", "USD", "", ""))));
        Search s;
        site.onRequest = [&](const rf::test::FakeRequest&) { s.ctx.bCancel = 1; };
        EXPECT_EQ(s.Run(), 0);
        s.Collect();
        EXPECT_TRUE(s.ids.empty());
    }
    {  // an index past the keys sends nothing
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchIHG(&s.ctx, 2), 0);
        EXPECT_EQ(SearchIHG(&s.ctx, -1), 0);
        EXPECT_EQ(site.RequestCount(), 0u);
    }
}

TEST(IHG, DebugLogKeepsTheCredentialOut) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(Stay("HI", "A", Rate("90", "USD", "DISCOUNT RATE", "king quorvante"))));
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 4;
    g_bDebugIhg = 1;
    EXPECT_EQ(s.Run(), 1);
    g_bDebugIhg = 0;
    g_nSearchID = 0;
    const std::string log = ReadFileText(folder + "IHGDebug-4.dbg");
    const std::string sep = "\r\n\r\n<!-- IHG Debug Separator for Roomfinch -->\r\n\r\n";
    EXPECT_EQ(log.rfind(sep + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OTA_HotelAvailRQ", 0), 0u);
    EXPECT_NE(log.find(sep + "HTTP/1.1 200"), std::string::npos);
    EXPECT_NE(log.find("\r\nDebug: Hotel[HI:A], Room[Discount Rate: King Quorvante], Rate[Discount Rate], "
                       "Address[175 Piedmont Ave], BaseRate[90.00], Subtotal[180.00]\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("quorvante"), std::string::npos);
    EXPECT_EQ(log.find("NDcxMTpxdW9ydmFudGU="), std::string::npos);
}

TEST(IHGBadInput, DamagedReplies) {
    const std::string full = Reply(Stay("HI", "A", Rate("60", "USD", "R", "M")) + Stay("HI", "B", Rate("70", "USD", "", "")));
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = s.Run();
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    const std::string damaged[] = {
        "<IHG:Success>",
        "<IHG:Success><IHG:RoomStay><IHG:RoomRate <IHG:Base AmountBeforeTax=\"",            // cut in the attribute
        "<IHG:Success><IHG:RoomStay><IHG:RoomRate <IHG:Base CurrencyCode=\"USD\"/>",        // no amount
        "<IHG:Success><IHG:RoomStay><IHG:RoomRate <IHG:Base AmountBeforeTax=\"x\"/><IHG:URL>a",  // no URL end
        "<IHG:Success><IHG:RoomRate <IHG:Base AmountBeforeTax=\"60\"/>",                     // a rate outside a stay
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve(kPath, page);
        Search s;
        EXPECT_EQ(s.Run(), 0) << page;
    }
}

TEST(IHGBadInput, HugeReplyInOnePass) {
    std::string stays;
    int count = 0;
    for (; stays.size() < 4 * 1024 * 1024; count += 2)
        stays += Stay("HI", FormatInt(count), Rate("60", "USD", "R", "M") + Rate("61", "USD", "", ""));
    // Rates that lack every element, each of which would otherwise be looked for to the stay's end.
    std::string bare;
    for (int i = 0; i < 20000; ++i) bare += "<IHG:RoomRate >";
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(stays + "<IHG:RoomStay>" + bare + "<IHG:Base AmountBeforeTax=\"1\"></IHG:RoomStay>"));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.Run(), count + 20000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
