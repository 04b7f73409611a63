// The JazzNetHotels engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteNames.h"
#include "tests/harness/EngineHarness.h"

int SearchJazzNetHotels(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kMarker[] = "<td height=\"20\" width=\"420\"><b>&nbsp;&nbsp;";
constexpr char kOffer[] = "<td width=\"470\" class=\"tbl_fontguestheader\">";
constexpr char kCell[] = "<td width=\"3%\" align=\"center\" class=\"tbl_fontguestheader\">";
constexpr char kForm[] =
    "<FORM name=f action=\"http://www.jazznethotels.test/book\">\n<table><tr><td>"
    "<input type='hidden' name='CheckInDate' value=''><input type='hidden' name='CheckOutDate' value=''>"
    "<input type='hidden' name='HotelCode' value=''><input type=\"hidden\" name=\"hidTotalNumRooms\" value=\"\">"
    "<input type=\"hidden\" name=\"hidTotalNumAdults\" value=\"\"><input type=\"hidden\" name=\"hidTotalNumChild\" value=\"\">"
    "<input type='hidden' name='RoomDetails' value=''></td></tr></table>\n<table>";

std::string Offer(std::initializer_list<const char*> nights, const std::string& call) {
    std::string o = std::string("<tr>") + kOffer + "Room</td>";
    for (const char* n : nights) o += std::string(kCell) + n + "</td>";
    if (!call.empty()) o += "<td><a href=\"javascript:fnMakeBooking(" + call + ")\">Book</a></td>";
    return o + "</tr>\n";
}

std::string Hotel(const std::string& name, const std::string& street, const std::string& offers) {
    return std::string("<tr>") + kMarker + name + "</b></td></tr><tr><td valign=\"top\">" + street + "</td></tr>\n" +
           offers;
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun(kSiteNameJazzNetHotels, 31, rf::test::TestStay{2005, 3, 5, 2, 2}) {
        setenv("TZ", "America/Chicago", 1);
        tzset();
        ctx.szSearchKey = "CityCd=NO&CityDes=New Orleans";
        ctx.dTaxRate = 0.13;
        ctx.szCountry = "Canada";  // every record says USA whatever the location
        ctx.nChildren = 1;
        g_bDebugJazzNetHotels = 0;
    }
};

}  // namespace

TEST(JazzNetHotels, OffersOfEachHotelExactRecordsAndBookingPage) {
    rf::test::FakeSite site;
    site.Serve("/servlets/CRES2/CRES2_SearchResults",
               std::string("<html>") + kForm +
                   Hotel("Hotel Monteleone &amp; Spa ", " 214 Royal St,-", Offer({"189.00", "1,199.00"}, "'HM1','x','RACK','KNG'") +
                                                                       Offer({"99", "99"}, "")) +
                   Hotel("Le Pavillon", "833 Poydras", Offer({"120", "130"}, "'LP2','x','AAA','DBL'")) +
                   "</table><input type='hidden' name='hid_RatesPlanHM1RACK' value='RP-9'>"
                   "<input type='hidden' name='Lang' value='EN'></FORM></html>");
    Search s;
    EXPECT_EQ(SearchJazzNetHotels(&s.ctx), 3);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].host, "www.jazznethotels.test");
    EXPECT_EQ(requests[0].target,
              "/servlets/CRES2/CRES2_SearchResults?Type=OBJECT&Order=HOTEL_NAME&CtryCd=All&CtryDes=All&StateCd=LA"
              "&StateDes=Louisiana&CityCd=NO&CityDes=New%20Orleans&HotelCd=All&HotelDes=All&CheckIn=05-03-2005"
              "&CheckOut=07-03-2005&Nights=02&Rooms=01&Adults=02&Child=1&affcode=QWZ");

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& m = *s.records[0];
    EXPECT_EQ(m.szHotelName, "Hotel Monteleone & Spa");
    EXPECT_EQ(m.szStreet, "214 Royal St");
    EXPECT_EQ(m.szCity, "n/a");
    EXPECT_EQ(m.szState, "LA");
    EXPECT_EQ(m.szZip, "n/a");
    EXPECT_EQ(m.szCountry, "USA");
    EXPECT_EQ(m.pNightlyRates, (std::vector<double>{189.0, 1199.0}));
    EXPECT_DOUBLE_EQ(m.dSubtotal, 1388.0);
    EXPECT_DOUBLE_EQ(m.dTaxes, 0.13 * 1388.0);
    EXPECT_DOUBLE_EQ(m.dTotal, 1.13 * 1388.0);
    EXPECT_EQ(m.BookingKind, 1);
    EXPECT_EQ(m.pszBooking,
              "<HTML>\r\n<BODY OnLoad=\"document.forms[0].submit()\">\r\n\r\n"
              "<FORM name=f action=\"http://www.jazznethotels.test/book\">\n"
              "<input type='hidden' name='CheckInDate' value='05-03-2005'><input type='hidden' name='CheckOutDate' "
              "value='07-03-2005'><input type='hidden' name='HotelCode' value='HM1'><input type=\"hidden\" "
              "name=\"hidTotalNumRooms\" value=\"1\"><input type=\"hidden\" name=\"hidTotalNumAdults\" value=\"2\">"
              "<input type=\"hidden\" name=\"hidTotalNumChild\" value=\"1\"><input type='hidden' name='RoomDetails' "
              "value=':HM1;RP-9;05-03-2005;07-03-2005;1;2;1;KNG'></td></tr></table>\n"
              "<input type='hidden' name='hid_RatesPlanHM1RACK' value='RP-9'>\r\n<input type='hidden' name='Lang' "
              "value='EN'>\r\n\r\n</FORM>\r\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
              "<b><u>Jazznet Hotels</u></b> website to complete your reservation.<BR><BR>Please wait...</font>"
              "</CENTER>\r\n</BODY>\r\n</HTML>");
    // The second offer of the hotel: same name and street, no booking call, posted all the same.
    EXPECT_EQ(s.records[1]->szHotelName, "Hotel Monteleone & Spa");
    EXPECT_EQ(s.records[1]->szStreet, "214 Royal St");
    EXPECT_EQ(s.records[1]->pszBooking, "");
    // A rate plan without its hidden field: empty in the room details.
    EXPECT_NE(s.records[2]->pszBooking.find("value=':LP2;;05-03-2005;07-03-2005;1;2;1;DBL'"), std::string::npos);
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE}));
}

TEST(JazzNetHotels, PostingRuleAliasModeAndSiteValuesEscaped) {
    const std::string page = std::string(kForm) +
                             Hotel("Five", "", Offer({"5.00", "90"}, "") + Offer({"5.01", "90"}, "'a\"b','x','P','R'") +
                                                   Offer({"90"}, ""));
    {
        rf::test::FakeSite site;
        site.Serve("/servlets/", page);
        Search s;
        EXPECT_EQ(SearchJazzNetHotels(&s.ctx), 1);
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{5.01, 90.0}));
        EXPECT_NE(s.records[0]->pszBooking.find("name='HotelCode' value='a&quot;b'"), std::string::npos);
    }
    {
        rf::test::FakeSite site;
        site.Serve("/servlets/", page);
        Search s;
        s.ctx.bAliasMode = 1;
        EXPECT_EQ(SearchJazzNetHotels(&s.ctx), 3);  // every offer, priced or not
    }
}

TEST(JazzNetHotels, SiteMapMarkerAndNoForm) {
    const std::string page = "<h3>Own Inn<br>" + Offer({"70", "71"}, "'O','x','P','R'") + Hotel("Marked", "", Offer({"80", "81"}, "'M','x','P','R'"));
    for (const auto& [separator, first] : {std::pair<std::string, std::string>{"h", "Marked"}, {"<h3>", "Own Inn"}}) {
        rf::test::FakeSite site;
        site.Serve("/servlets/", page);
        Search s;
        s.ctx.szSearchSeparator = separator;
        SearchJazzNetHotels(&s.ctx);
        s.Collect();
        ASSERT_FALSE(s.records.empty()) << separator;
        EXPECT_EQ(s.records[0]->szHotelName, first) << separator;
        EXPECT_EQ(s.records[0]->pszBooking, "");  // a reply without a form gives no booking page
    }
}

TEST(JazzNetHotels, DebugLogOfARun) {
    rf::test::FakeSite site;
    site.Serve("/servlets/", std::string(kForm) + Hotel("Logged", "", Offer({"70", "71"}, "'L','x','P','R'")));
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 12;
    g_bDebugJazzNetHotels = 1;
    SearchJazzNetHotels(&s.ctx);
    g_bDebugJazzNetHotels = 0;
    g_nSearchID = 0;
    const std::string log = ReadFileText(folder + "JazzNetHotelsDebug-12.dbg");
    const std::string sep = "\r\n\r\n<!-- JazzNetHotels Debug Separator for Roomfinch -->\r\n\r\n";
    EXPECT_EQ(log.rfind(sep + "/servlets/CRES2/CRES2_SearchResults?Type=OBJECT&", 0), 0u);
    EXPECT_NE(log.find(sep + "HTTP/1.1 200"), std::string::npos);
    EXPECT_NE(log.find(sep + "<HTML>\r\n<BODY OnLoad="), std::string::npos);
}

TEST(JazzNetHotelsBadInput, DamagedPages) {
    const std::string full = std::string(kForm) + Hotel("Alpha", "1 Main", Offer({"60", "61"}, "'A','x','P','R'")) +
                             "<input type='hidden' name='hid_RatesPlanAP' value='V'>";
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/servlets/", full.substr(0, n));
        Search s;
        const int count = SearchJazzNetHotels(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 1);
    }
    const std::string damaged[] = {
        "", kMarker, std::string(kMarker) + "No end", Hotel("A", "", Offer({"x", "y"}, "")), Hotel("A", "", Offer({"60"}, "")),
        std::string(kForm) + Hotel("A", "", Offer({"1", "2"}, "'A','x")),  // a call cut short
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/servlets/", page);
        Search s;
        EXPECT_EQ(SearchJazzNetHotels(&s.ctx), 0) << page;
    }
}

TEST(JazzNetHotelsBadInput, HugePageInOnePass) {
    std::string page = kForm;
    int count = 0;
    for (; page.size() < 4 * 1024 * 1024; ++count) {
        const std::string code = FormatInt(count);
        page += Hotel("Hotel " + code, "1 Main", Offer({"60", "61"}, "'" + code + "','x','P','R'")) + "<INPUT name='hid_RatesPlan" +
                code + "P' value='V" + code + "'>";
    }
    rf::test::FakeSite site;
    site.Serve("/servlets/", page);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchJazzNetHotels(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    s.Collect();
    EXPECT_NE(s.records.back()->pszBooking.find(";V" + FormatInt(count - 1) + ";"), std::string::npos);
}
