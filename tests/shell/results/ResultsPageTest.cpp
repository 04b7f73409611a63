// The HTML results page headless: the writer's file against a golden page of small templates, its
// city lines, its five-row writes and its failures; the page's link router as a table; and the
// criteria of the two pages kept in step without call-backs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "results/DateDialog.h"
#include "results/ExportWriter.h"
#include "shell/results/HotelResultsModel.h"
#include "shell/results/ResultsPageWriter.h"
#include "tests/results/ResultsFixture.h"

namespace {

std::unique_ptr<CNameValue> Record(const char* assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the results page asks of its window.
struct RecordingResultsView : HotelResultsView {
    std::vector<std::string> calls;
    int criteria = 0;
    void CriteriaChanged() override { ++criteria; }
    void Navigate(const std::string& url) override { calls.push_back("Navigate " + url); }
    void Refresh() override { calls.push_back("Refresh"); }
    void PostCalendars() override { calls.push_back("PostCalendars"); }
};

struct CountingRatesObserver : HotelRatesObserver {
    int criteria = 0;
    void CriteriaChanged() override { ++criteria; }
};

constexpr char kHeader[] = "<h1><%HotelCount%> hotels</h1><%HotelCount%>\n";
constexpr char kBody[] =
    "[<%Hotel.Name%>|<%Hotel.BestPrice%>|<%Hotel.Savings%>|<%Hotel.Distance%>|<%Hotel.Rating%>|<%Hotel.StarsImage%>|"
    "<%Hotel.OtherPrices%>|<%Travelsite.Name%>|<%Hotel.Address%>|<%Hotel.CityStateZipCountry%>|<%Hotel.Thumbnail%>|"
    "<%Hotel.Map%>|<%Hotel.MapLink%>|<%Hotel.Book%>|<%Hotel.Reviews%>|<%Hotel.TravelBlogs%>|<%Hotel.Users%>|"
    "<%HotelCount%>|<%Hotel.Name%>]\n";
constexpr char kFooter[] = "<p>end <%HotelCount%></p>\n";

// The results world of location 7 with its results page, the search's two sites and a data folder.
struct ResultsPageWorld : ResultsWorld {
    HotelResultsModel results{&dlg};
    RecordingResultsView resultsView;
    CountingRatesObserver ratesObserver;
    std::string folder = rf::MakePrivateTempFolder();

    ResultsPageWorld() {
        ResetGlobals();
        rf::Settings().Clear();
        rf::Settings().Set(rf::setting::kServiceWebSite, "http://web.test");
        g_strHotelThumbnailsBaseURL = "http://web.test/Thumbs/";
        g_strResultsHeaderHtml = kHeader;
        g_strResultsBodyHtml = kBody;
        g_strResultsFooterHtml = kFooter;
        g_strResultsFirstPageURL = "http://web.test/First.html";
        dlg.m_strFolder = folder;
        dlg.UserInfo.ParseAssignments("UserID=5|SessionID=77|CurrencyRate=1|CurrencyCode=USD|Admin=1", '|');
        CNameValue* loc = dlg.LocationList.FindByInt("LocationID", 7);
        loc->ParseAssignments("Name=Springfield|State=IL|Country=USA|HaveMap=1|HaveAmenities=1", '|');
        dlg.LocationList.Add(Record("LocationID=8|Name=Chicago, Downtown|State=IL|Country=USA|HaveAmenities=0"));
        dlg.LocationList.Add(Record("LocationID=9|Name=Toronto|State=ON|Country=Canada|HaveAmenities=1"));
        dlg.TravelSites.Add(Record("TravelSiteID=17|DisplayName=Site <17>|UseWebsite=TRUE"));
        dlg.TravelSites.Add(Record("TravelSiteID=2|DisplayName=Direct|UseWebsite=TRUE"));
        dlg.SlotSites.SetInt("0", 17);
        dlg.SlotSites.SetInt("1", 2);
        rates.m_nSelectedLocationID = 7;
        rates.SetObserver(&ratesObserver);
        results.SetView(&resultsView);
        results.TakeDialogValues();
        dlg.m_pResultsTab = &results;
        view.CreatePage(rf::Page::Rates);
        view.CreatePage(rf::Page::WWW);
    }
    ~ResultsPageWorld() {
        dlg.m_pResultsTab = nullptr;
        rates.SetObserver(nullptr);
        rf::RemoveTree(folder);
        rf::Settings().Clear();
        ResetGlobals();
    }
    std::string Page() const { return ReadFile(dlg.ResultsPagePath()); }
    HotelResult* Result(int id) { return dlg.ResultTable.Find(id); }
};

struct ResultsPageTest : ResultsPageWorld, ::testing::Test {};

// Four hotels: 101 priced the same by both sites, with markup in its name and address; 102 cheaper
// on one site than on the other, its thumbnail of four characters and no coordinates; 103 with a
// thumbnail; 104 without a hotel record.
void MergeFourHotels(ResultsPageWorld& w) {
    // Merged before the results page exists, which the first merge would write.
    w.dlg.m_pResultsTab = nullptr;
    w.dlg.AliasMap.Set("2-102", "Riverside");
    w.dlg.BuildAliasLookup();
    w.Merge(2, "Riverside", 180);
    w.Merge(17, "Grand Plaza Hotel", 200);
    w.Merge(2, "GRAND PLAZA", 200);
    w.Merge(17, "Riverside Inn & Suites", 150);
    w.Merge(17, "Old Mill", 90);
    w.Merge(2, "GRAND PLAZA", 260);  // behind the head: the savings stay 0
    w.Merge(17, "Grand Plaza Downtown", 300);
    w.Merge(2, "Grand Plaza Downtown", 0);  // an offer without a price leaves the cell empty
    w.Result(101)->szName = "Grand <b>Plaza</b> & Spa";
    w.Result(104)->dDistance = 2.5;
    w.dlg.HotelMap.FindByInt("HotelID", 101)->ParseAssignments("Address=1 Main St \"A\" & Co|ThumbnailURL=-", '|');
    w.dlg.HotelMap.FindByInt("HotelID", 102)->ParseAssignments("ThumbnailURL=abcd|Latitude=0|Longitude=0", '|');
    w.dlg.HotelMap.FindByInt("HotelID", 103)->ParseAssignments("ThumbnailURL=img/103.jpg", '|');
    std::unique_ptr<CNameValue> gone = w.dlg.HotelMap.Remove(w.dlg.HotelMap.FindByInt("HotelID", 104), false);
    ASSERT_NE(gone, nullptr);
    w.dlg.m_pResultsTab = &w.results;
}

}  // namespace

// ---- the writer ----

TEST_F(ResultsPageTest, TheGridsRowsFillTheTemplatesAsTheGoldenPageHasThem) {
    MergeFourHotels(*this);
    // The Website Filter may turn a searched site off after the search: its slot keeps its name.
    dlg.TravelSites.FindByInt("TravelSiteID", 17)->SetBool("UseWebsite", 0);
    ASSERT_EQ(rates.m_List.RowCount(), 4);
    rates.m_bNavigateResultsPage = 1;
    rates.WriteResultsPage();
    EXPECT_EQ(Page(), ReadFixture("results-page.html"));
    const std::string url = FileUrl(dlg.ResultsPagePath());
    EXPECT_EQ(url, "file://" + folder + "RoomfinchResults77.html");
    // The first write of a search navigates, the next ones refresh.
    rates.WriteResultsPage();
    EXPECT_EQ(resultsView.calls, (std::vector<std::string>{"Navigate " + url, "Refresh"}));
}

TEST_F(ResultsPageTest, AnEmptyGridWritesTheHeaderAndTheFooter) {
    rates.WriteResultsPage();
    EXPECT_EQ(Page(), "<h1>0 hotels</h1>0\n<p>end <%HotelCount%></p>\n");
    g_strResultsHeaderHtml = g_strResultsBodyHtml = g_strResultsFooterHtml = "";  // the templates' fetch failed
    rates.WriteResultsPage();
    EXPECT_EQ(Page(), "");
    EXPECT_EQ(resultsView.calls, (std::vector<std::string>{"Refresh", "Refresh"}));
}

TEST_F(ResultsPageTest, NothingIsWrittenWithoutALocationNameAFileOrAResultsPage) {
    MergeFourHotels(*this);
    rates.m_bNavigateResultsPage = 1;
    const struct {
        const char* what;
        std::function<void(ResultsPageWorld&)> set;
        std::function<void(ResultsPageWorld&)> reset;
    } cases[] = {
        {"location without a name", [](ResultsPageWorld& w) { w.dlg.LocationList.FindByInt("LocationID", 7)->Set("Name", ""); },
         [](ResultsPageWorld& w) { w.dlg.LocationList.FindByInt("LocationID", 7)->Set("Name", "Springfield"); }},
        {"unknown location", [](ResultsPageWorld& w) { w.rates.m_nSelectedLocationID = 99; },
         [](ResultsPageWorld& w) { w.rates.m_nSelectedLocationID = 7; }},
        {"folder missing", [](ResultsPageWorld& w) { w.dlg.m_strFolder = w.folder + "missing/"; },
         [](ResultsPageWorld& w) { w.dlg.m_strFolder = w.folder; }},
        {"no results page", [](ResultsPageWorld& w) { w.dlg.m_pResultsTab = nullptr; },
         [](ResultsPageWorld& w) { w.dlg.m_pResultsTab = &w.results; }},
    };
    for (const auto& c : cases) {
        c.set(*this);
        rates.WriteResultsPage();
        c.reset(*this);
        EXPECT_FALSE(FileExists(dlg.ResultsPagePath())) << c.what;
        EXPECT_TRUE(resultsView.calls.empty()) << c.what;
    }
    // The page a later write makes is still the search's first: it navigates.
    rates.WriteResultsPage();
    ASSERT_EQ(resultsView.calls.size(), 1u);
    EXPECT_EQ(resultsView.calls[0].rfind("Navigate ", 0), 0u);
}

TEST(ResultsCityLine, ByCountryWithoutNotAvailable) {
    const struct {
        const char *city, *state, *zip, *country, *line;
    } cases[] = {
        {"Springfield", "IL", "62701", "USA", "Springfield, IL 62701"},
        {"Toronto", "ON", "M5V", "canada", "Toronto, ON M5V"},
        {"Toronto", "N/A", "M5V", "Canada", "Toronto, M5V, Canada"},
        {"Paris", "n/a", "75001", "France", "Paris, 75001, France"},
        {"Dublin", "n/a", "", "Ireland", "Dublin, Ireland"},
        {"n/a", "n/a", "", "Ireland", ", Ireland"},
        {"Lyon", "n/a", "n/a", "France", "Lyon, France"},
        {"Springfield", "IL", "n/a", "USA", "Springfield, IL "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rf::ResultsCityLine(c.city, c.state, c.zip, c.country), c.line) << c.city << "/" << c.country;
}

// Hands every write on, remembering each one's size.
struct ChunkSink : rf::ExportSink {
    std::string text;
    std::vector<std::size_t> writes;
    bool Write(std::string_view bytes) override {
        text.append(bytes);
        writes.push_back(bytes.size());
        return true;
    }
};

TEST_F(ResultsPageTest, TheTextGoesOutAfterEveryFifthRowSoLittleIsHeld) {
    MergeFourHotels(*this);
    for (int i = 0; i < 8; ++i) rates.m_List.AppendRow("again", 101 + i % 4);  // 12 rows
    g_strResultsHeaderHtml = "H";
    g_strResultsBodyHtml = "<%Hotel.Book%>;";
    g_strResultsFooterHtml = "F";
    ChunkSink sink;
    ASSERT_TRUE(rf::WriteResultsPageText(sink, dlg, rates, *dlg.LocationList.FindByInt("LocationID", 7),
                                         rf::ResultsPageDisplayNames(dlg, 2),
                                         {g_strResultsHeaderHtml, g_strResultsBodyHtml, g_strResultsFooterHtml}));
    // After rows 0, 5 and 10, then the last row and the footer.
    const std::size_t link = std::string("roomfinch://Hotel.Book101;").size();
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{1 + link, 5 * link, 5 * link, link + 1}));
    EXPECT_EQ(sink.text.substr(0, 1 + link), "Hroomfinch://Hotel.Book102;");
    EXPECT_EQ(sink.text.back(), 'F');
}

// ---- the link router ----

TEST(ResultsLinkRouter, KeywordsFilesAndTheFirstPage) {
    using A = rf::ResultsLinkAction;
    const std::string file = "file:///home/u/my%20data/RoomfinchResults77.html";
    const std::string first = "http://web.test";
    const struct {
        const char* url;
        bool redirect;
        A action;
    } cases[] = {
        {"roomfinch://Sort.Name", false, {A::SortBy, 0}},
        {"roomfinch://Sort.Price", false, {A::SortBy, 7}},
        {"roomfinch://Sort.Distance", false, {A::SortBy, 6}},
        {"roomfinch://Sort.Rating", false, {A::SortBy, 4}},
        {"roomfinch://Display.Spreadsheet", false, {A::ShowGrid, 0}},
        // Two keywords: the first in the table's order wins, wherever it stands.
        {"roomfinch://Hotel.Book42?then=roomfinch://Sort.Name", false, {A::SortBy, 0}},
        {"roomfinch://Hotel.Map7", false, {A::HotelMap, 7}},
        {"roomfinch://Hotel.Book42", false, {A::BookHotel, 42}},
        {"roomfinch://Hotel.Book", false, {A::BookHotel, 0}},
        {"roomfinch://Hotel.Book/x", false, {A::BookHotel, 0}},
        {"roomfinch://Hotel.Reviews 17th", false, {A::HotelReviews, 17}},
        {"roomfinch://Hotel.TravelBlogs-3", false, {A::HotelTravelBlogs, -3}},
        {"roomfinch://Hotel.Users99999999999", false, {A::HotelUsers, 2147483647}},
        // Letter case counts for the keywords, not for the two documents.
        {"roomfinch://hotel.book42", false, {A::ToSurfPage, 0}},
        {"FILE:///home/u/my data/roomfinchresults77.html", false, {A::Allow, 0}},
        {"file:///home/u/my%20data/RoomfinchResults78.html", false, {A::ToSurfPage, 0}},
        {"roomfinch://Open.Everything", false, {A::ToSurfPage, 0}},
        {"http://web.test/", false, {A::Allow, 0}},
        {"HTTP://WEB.TEST", false, {A::Allow, 0}},
        {"http://web.test/Other.html", false, {A::ToSurfPage, 0}},
        // The first page's redirect goes ahead; a "roomfinch://" address never loads.
        {"http://web.test/Landing.html", true, {A::Allow, 0}},
        {"roomfinch://Open.Everything", true, {A::ToSurfPage, 0}},
        {"roomfinch://Hotel.Users5", true, {A::HotelUsers, 5}},
        {"http://travel.test/deal", false, {A::ToSurfPage, 0}},
        // Where the first page's redirect landed loads again (a refresh of the page).
        {"http://web.test/Landing.html?x=1", false, {A::Allow, 0}},
        {"http://web.test/Landing.html?x=2", false, {A::ToSurfPage, 0}},
    };
    const std::string shown = "http://web.test/Landing.html?x=1";
    for (const auto& c : cases)
        EXPECT_EQ(rf::RouteResultsLink(c.url, file, first, c.redirect, shown), c.action) << c.url << " " << c.redirect;
    // Without a first page nothing passes for it.
    EXPECT_EQ(rf::RouteResultsLink("", file, "").kind, A::ToSurfPage);
}

TEST_F(ResultsPageTest, TheFirstPageAndItsRedirectLoadTheLinksAct) {
    MergeFourHotels(*this);
    // The first page and its redirect load; once it has settled, another address goes to the Surf
    // the Web page (which ShowInSurfTab makes the active page).
    EXPECT_FALSE(results.OnBeforeNavigate2(g_strResultsFirstPageURL));
    EXPECT_FALSE(results.OnBeforeNavigate2("http://web.test/Landed.html"));
    results.OnLoadCommitted("http://web.test/Landed.html");
    EXPECT_FALSE(results.OnBeforeNavigate2("http://web.test/Landed.html"));  // a refresh of it
    results.OnLoadCommitted("http://web.test/Landed.html");
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    EXPECT_TRUE(results.OnBeforeNavigate2("http://web.test/Other.html"));
    EXPECT_EQ(view.activePage, rf::Page::WWW);
    EXPECT_FALSE(results.OnBeforeNavigate2(results.ResultsFileUrl()));
    results.OnLoadSettled();

    // A sort link sorts the grid, the same link again the other way, and each rewrites the page.
    EXPECT_TRUE(results.OnBeforeNavigate2("roomfinch://Sort.Price"));
    EXPECT_EQ(rates.m_List.m_nSortColumn, 7);
    EXPECT_EQ(rates.m_List.ItemData(0), 103);
    EXPECT_TRUE(results.OnBeforeNavigate2("roomfinch://Sort.Price"));
    EXPECT_EQ(rates.m_List.ItemData(0), 104);
    EXPECT_EQ(Page().find('['), Page().find("[Grand Plaza|$300.00"));  // the page's first row too
    EXPECT_EQ(resultsView.calls, (std::vector<std::string>{"Refresh", "Refresh"}));
    EXPECT_TRUE(results.OnBeforeNavigate2("roomfinch://Display.Spreadsheet"));
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    // A link without a number finds no hotel; a hotel's reviews open in the Surf the Web page, also
    // from a new window.
    EXPECT_TRUE(results.OnBeforeNavigate2("roomfinch://Hotel.Book"));
    results.OnNewWindow("roomfinch://Hotel.Reviews");
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    results.OnNewWindow("roomfinch://Hotel.Reviews101");
    EXPECT_EQ(view.activePage, rf::Page::WWW);
}

// ---- the two pages in step ----

TEST_F(ResultsPageTest, ACriteriaChangeOnEitherPageReachesTheOtherOnceWithoutACallBack) {
    rates.OnInitDialog(1710000000);
    results.OnInitDialog(1710000000);
    ASSERT_EQ(resultsView.calls, (std::vector<std::string>{"Navigate http://web.test/First.html"}));
    const struct {
        const char* what;
        std::function<void(ResultsPageWorld&)> change;
        std::function<int(const ResultsPageWorld&)> other;
        bool fromRates;
    } cases[] = {
        {"adults here", [](ResultsPageWorld& w) { w.rates.OnAdultsChange(2); },
         [](const ResultsPageWorld& w) { return w.results.m_nAdultsIndex; }, true},
        {"children here", [](ResultsPageWorld& w) { w.rates.OnChildrenChange(3); },
         [](const ResultsPageWorld& w) { return w.results.m_Children.selected; }, true},
        {"beds here", [](ResultsPageWorld& w) { w.rates.OnBedsChange(1); },
         [](const ResultsPageWorld& w) { return w.results.m_nBedsIndex; }, true},
        {"adults there", [](ResultsPageWorld& w) { w.results.OnAdultsChange(3); },
         [](const ResultsPageWorld& w) { return w.rates.m_nAdultsIndex; }, false},
        {"children there", [](ResultsPageWorld& w) { w.results.OnChildrenChange(1); },
         [](const ResultsPageWorld& w) { return w.rates.m_Children.selected; }, false},
        {"beds there", [](ResultsPageWorld& w) { w.results.OnBedsChange(0); },
         [](const ResultsPageWorld& w) { return w.rates.m_nBedsIndex; }, false},
    };
    const int expected[] = {2, 3, 1, 3, 1, 0};
    int i = 0;
    for (const auto& c : cases) {
        const int ratesBefore = ratesObserver.criteria, resultsBefore = resultsView.criteria;
        c.change(*this);
        EXPECT_EQ(c.other(*this), expected[i++]) << c.what;
        // The other page tells its window once; the page that changed hears nothing back.
        EXPECT_EQ(ratesObserver.criteria - ratesBefore, c.fromRates ? 0 : 1) << c.what;
        EXPECT_EQ(resultsView.criteria - resultsBefore, c.fromRates ? 1 : 0) << c.what;
    }

    // The location: the city chosen on either page is the other's, with its LocationID.
    rates.OnCountryChange(rates.m_Countries.FindExact("Canada"));
    EXPECT_EQ(results.m_Cities.SelectedText(), "Toronto");
    EXPECT_EQ(results.m_nSelectedLocationID, 9);
    EXPECT_EQ(rates.m_nSelectedLocationID, 9);
    results.OnCountryChange(results.m_Countries.FindExact("United States"));
    results.OnCityChange(results.m_Cities.FindExact("Chicago"));
    EXPECT_EQ(rates.m_Cities.SelectedText(), "Chicago");
    EXPECT_EQ(rates.m_nSelectedLocationID, 8);

    // The dates: the Calendars of either page.
    auto choose = [](SelectDatesModel& d) {
        d.m_stArrival = SYSTEMTIME{2030, 5, 0, 2, 12, 0, 0, 0};
        d.m_stDeparture = SYSTEMTIME{2030, 5, 0, 4, 12, 0, 0, 0};
        d.m_Arrival = *rf::NoonOf(d.m_stArrival);
        d.m_Departure = *rf::NoonOf(d.m_stDeparture);
        return true;
    };
    results.m_fnRunSelectDates = choose;
    results.OnCalendars();
    EXPECT_EQ(rates.m_strCheckIn, "5/2/2030");
    EXPECT_EQ(rates.m_strCheckOut, "5/4/2030");
    EXPECT_EQ(results.m_strCheckIn, "5/2/2030");
}

TEST_F(ResultsPageTest, SearchStartAndEndAndTheFilterButtons) {
    rates.OnInitDialog(1710000000);
    results.OnInitDialog(1710000000);
    EXPECT_FALSE(results.m_PointsOfInterest.enabled);
    // Chicago has no amenities: choosing it clears them and both pages' AMENITY buttons go off.
    g_bShowAmenitiesFilter = 0;
    dlg.AmenityList.Add(Record("Amenity=Pool|Selected=TRUE"));
    results.UpdateFilterButtons();
    EXPECT_TRUE(results.m_bFilterOn[kAmenityFilter]);  // shown here whatever the setting
    results.m_dDistanceMax = 5;
    results.UpdateFilterButtons();
    EXPECT_TRUE(results.m_bFilterOn[kDistanceFilter]);
    results.OnCityChange(results.m_Cities.FindExact("Chicago"));
    EXPECT_FALSE(dlg.AmenityList.begin() != dlg.AmenityList.end() && (*dlg.AmenityList.begin())->GetBool("Selected"));
    EXPECT_FALSE(results.m_bFilterOn[kAmenityFilter]);

    rates.m_fnRunSelectDates = nullptr;
    dlg.m_bAutomationRun = 1;  // no long-stay question
    g_bEstimateTotals = 0;
    results.OnSearch();
    EXPECT_EQ(g_bEstimateTotals, 0);
    EXPECT_FALSE(results.m_bSearchEnabled);
    EXPECT_FALSE(results.m_Cities.enabled);
    EXPECT_FALSE(results.m_bWebsiteFilterEnabled);
    EXPECT_FALSE(rates.m_bSearchEnabled);
    rates.EnableAllCriteria();
    EXPECT_TRUE(results.m_bSearchEnabled);
    EXPECT_TRUE(results.m_Adults.enabled);

    // The dates' focus posts Calendars, unless sites are searching.
    results.OnDateEditFocus();
    dlg.m_nOutstandingSites = 1;
    results.OnDateEditFocus();
    dlg.m_nOutstandingSites = 0;
    EXPECT_EQ(std::count(resultsView.calls.begin(), resultsView.calls.end(), "PostCalendars"), 1);
}
