// The QuikBook engine on hand-written home and result pages of the site.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Drives SearchQuikBook through its two steps: the home page supplies the market value and
// message, and a form post with them brings the result page. That page holds a script table in
// which a hotel takes as many columns as the stay has nights, so Search's nights, the number of
// prices given to Hotel and the next hotel's start column must agree. Cell, Hotel and Results
// build the table, and kHome is the usual home page. The return value is the count of posted
// hotels, or -1 when a step before the results fails.
int SearchQuikBook(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Reno comes first so that the option must be chosen by its text, not its place. The hidden
// message has to come back in the posted form.
constexpr char kHome[] =
    "<select><option value=\"99X\">Reno</option><option value=\"12C\">Las Vegas</option></select>\n"
    "<input type=hidden name=\"txtmsg\" value=\"HELLO\">";

// The value is written raw, so text must bring its own quotes: a key goes in as 1001, a name as
// "Mesa" in quotes.
std::string Cell(int row, int column, const std::string& value) {
    return "result_array[" + FormatInt(row) + "][" + FormatInt(column) + "] = " + value + ";\n";
}

// A hotel of as many nights as prices, starting in `column`.
std::string Hotel(int column, const std::string& key, const std::string& name, std::initializer_list<const char*> prices) {
    // Rows 0 to 3 hold hotel key, name, tier key and tier name, in the hotel's first column only;
    // they return in the booking form as HotelKey, HotelName, TierKey and TierName.
    std::string t = Cell(0, column, key) + Cell(1, column, "\"" + name + "\"") + Cell(2, column, "31") +
                    Cell(3, column, "\"Run of House\"");
    const int nights = static_cast<int>(prices.size());
    // Inventory keys run across row 4, one column for each night. A hotel starting in column 3
    // gets 70004, 70005 and 70006.
    for (int j = 0; j < nights; ++j) t += Cell(4, column + j, FormatInt(70001 + column + j));
    int j = 0;
    // Prices run down instead: the first night is in row 19, the second in row 20, all in the
    // hotel's first column.
    for (const char* p : prices) t += Cell(19 + j++, column, p);
    return t;
}

// The two market inputs stand outside the script and are copied into each booking form.
std::string Results(const std::string& cells) {
    return "<input name=\"MarketAreaId\" value=\"3\"><input name=\"MarketAreaName\" value=\"Strip &amp; Downtown\">\n"
           "<script>\n" + cells + "</script>";
}

struct Search : rf::test::EngineRun {
    // The nights also set the column width the engine expects, so a test with two prices a hotel
    // must pass 2.
    explicit Search(int nights = 3) : EngineRun("QuikBook", 16, rf::test::TestStay{2009, 3, 14, nights, 2}) {
        ctx.szSearchKey = "Las Vegas";
        ctx.nChildren = 1;
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
    }
};

}  // namespace

TEST(QuikBook, ColumnsOfEachHotelExactRecordsAndTheRequests) {
    rf::test::FakeSite site;
    site.Serve("/", kHome);
    // The name's entity is decoded and its trailing blanks are dropped. Three nights put the
    // second hotel in column 3.
    site.Serve("/avail_search_mix.asp", Results(Hotel(0, "1001", "Rose &#38; Palm  ", {"129.99", "100", "1099.50"}) +
                                                Hotel(3, "1002", "Mesa", {"80", "80", "80"})));
    Search s;
    EXPECT_EQ(SearchQuikBook(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/");
    EXPECT_EQ(requests[0].host, "www.quikbook.test");
    EXPECT_TRUE(requests[0].http11);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/avail_search_mix.asp");
    // The referer names main.asp although the page fetched before was "/".
    EXPECT_NE(std::find(requests[1].headers.begin(), requests[1].headers.end(), "Referer: http://www.quikbook.test/main.asp"),
              requests[1].headers.end());
    // The market of the option's own value, however short: id "12", type "C".
    EXPECT_EQ(requests[1].body,
              "txtMarketId=12&txtMarketType=C&txtDate=3%2F14%2F2009&txtnoadults=2&txtnochild=1&txtNights=3&txtRooms=1"
              "&txtPriceRangelow=-1&txtPriceRangehigh=-1&txtHotelKey=-1&txtPageNo=1&txtSortBy=0&txtSortOrder=A"
              "&txtNeighborhood=-1&txtBrowser=IE5%2B&txtmsg=HELLO&txtCallingPage=main.asp");
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Rose & Palm");
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "USA");
    // "1099.50" is cut to "1099." and read as 1099; "129.99" is cut to "129.9" and read as 129,
    // without rounding.
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{129, 100, 1099}));  // whole numbers of the first 5 characters
    // 129 + 100 + 1099 = 1328; a tax rate of 0.1 adds 132.8.
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1328.0);
    EXPECT_DOUBLE_EQ(a.dTaxes, 132.8);
    EXPECT_DOUBLE_EQ(a.dTotal, 1460.8);
    EXPECT_EQ(a.BookingKind, 1);
    // The hotel name was decoded and is escaped once here. The market name is taken as the page
    // wrote it, entity included, and escaping turns its "&amp;" into "&amp;amp;". The quoted
    // prices are the whole numbers, not the page's cents.
    EXPECT_EQ(a.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form action=\"http://www.quikbook.test/selecttype_net.asp\" method=\"post\" name=\"BookNow\">"
              "<input type=\"hidden\" name=\"HotelKey\" value=\"1001\">"
              "<input type=\"hidden\" name=\"HotelName\" value=\"Rose &amp; Palm\">"
              "<input type=\"hidden\" name=\"TierKey\" value=\"31\">"
              "<input type=\"hidden\" name=\"TierName\" value=\"Run of House\">"
              "<input type=\"hidden\" name=\"ArrivalDate\" value=\"3/14/2009\">"
              "<input type=\"hidden\" name=\"NumberOfNights\" value=\"3\">"
              "<input type=\"hidden\" name=\"NumberOfAdults\" value=\"2\">"
              "<input type=\"hidden\" name=\"NumberOfChildren\" value=\"1\">"
              "<input type=\"hidden\" name=\"RoomInventoryKeyCommaSeperated\" value=\"70001,70002,70003\">"
              "<input type=\"hidden\" name=\"MarketAreaId\" value=\"3\">"
              "<input type=\"hidden\" name=\"MarketAreaName\" value=\"Strip &amp;amp; Downtown\">"
              "<input type=\"hidden\" name=\"QuotedPriceCommaSeperated\" value=\"129,100,1099\">"
              "<input type=\"hidden\" name=\"PriceRangeLow\" value=\"-1\">"
              "<input type=\"hidden\" name=\"PriceRangeHigh\" value=\"-1\">"
              "<input type=\"hidden\" name=\"CallingPage\" value=\"avail_search_net.asp\">"
              "</FORM>\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n"
              "</BODY>\n</HTML>");
    EXPECT_EQ(s.records[1]->szHotelName, "Mesa");  // the next hotel starts in column 3
    EXPECT_NE(s.records[1]->pszBooking.find("value=\"70004,70005,70006\""), std::string::npos);
    // The page-done message comes once, after the last record.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(QuikBook, PostingRuleAtFiveDollars) {
    rf::test::FakeSite site;
    site.Serve("/", kHome);
    // Two nights each, so the second hotel starts in column 2. The 90 of Edge's second night does
    // not make up for its first.
    site.Serve("/avail_search_mix.asp", Results(Hotel(0, "1", "Edge", {"5.99", "90"}) + Hotel(2, "2", "Six", {"6", "90"})));
    Search s(2);
    EXPECT_EQ(SearchQuikBook(&s.ctx), 1);  // 5.99 reads 5: not above 5.0
    s.Collect();
    EXPECT_EQ(s.records.at(0)->szHotelName, "Six");
}

TEST(QuikBookBadInput, FailuresDamagedPagesAndAHugeOne) {
    // The request counts show the retries: an unanswered page is asked for three times, so a
    // missing home page costs 3 requests and a failed search 1 + 3 = 4. A home page without a
    // usable option ends the search after 1.
    struct Case {
        const char* home;
        bool results;  // a result page is served
        int count;
        std::size_t requests;
    };
    const Case cases[] = {
        {nullptr, false, -1, 3},                                         // no home page
        {"<option value=\"12C\">Reno</option>", true, -1, 1},            // no option of the search key
        {"\">Las Vegas</option>", true, -1, 1},                          // an option without a value
        {kHome, false, -1, 4},                                           // the search fails
        {"<option value=\"12C\">Las Vegas</option>", true, 1, 2},         // no message: empty
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        const std::string home = c.home ? c.home : "";
        const std::string results = Results(Hotel(0, "1", "H", {"60", "60", "60"}));
        // The lambda hands out pointers to strings of this round, which must live until the search
        // is over; a null pointer stands for no answer.
        site.SetResponder([&](const rf::test::FakeRequest& r) -> const std::string* {
            if (r.target == "/") return c.home ? &home : nullptr;
            return c.results ? &results : nullptr;
        });
        Search s;
        EXPECT_EQ(SearchQuikBook(&s.ctx), c.count) << (c.home ? c.home : "none");
        EXPECT_EQ(site.RequestCount(), c.requests) << (c.home ? c.home : "none");
    }
    const std::string full = Results(Hotel(0, "1", "Alpha", {"60", "61", "62"}) + Hotel(3, "2", "Beta", {"70", "71", "72"}));
    // The results are cut every four bytes. Even an empty result page, at n = 0, counts as 0
    // hotels and not as the -1 of a failed request.
    for (std::size_t n = 0; n < full.size(); n += 4) {
        rf::test::FakeSite site;
        site.Serve("/", kHome);
        site.Serve("/avail_search_mix.asp", full.substr(0, n));
        Search s;
        const int count = SearchQuikBook(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    std::string cells;
    int count = 0;
    // Hotels are three columns wide, so number n starts in column 3n. The first has the key "0"
    // and still counts.
    for (; cells.size() < 2 * 1024 * 1024; ++count) cells += Hotel(count * 3, FormatInt(count), "Hotel", {"60", "61", "62"});
    // Looking for the missing cells of this hotel has to cross a megabyte of blanks. It is not
    // added to count, so it must not be posted.
    cells += Cell(0, count * 3, "9") + std::string(1024 * 1024, ' ');  // a last hotel cut off after its key
    rf::test::FakeSite site;
    site.Serve("/", kHome);
    site.Serve("/avail_search_mix.asp", Results(cells));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchQuikBook(&s.ctx), count);
    // The table has thousands of hotels, so a search from the top of the page for each cell would
    // be likely to miss this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
