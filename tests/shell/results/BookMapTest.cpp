// The per-hotel actions, the Map page and the Book page headless: the map addresses of each map
// source, the points of interest, the cheapest slot and the reward points, booking (the booking
// log against the stand-in service, booking.html, the Staybadger notice), the room list, the
// confirmation check and its report, and the map centre's reading.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "shell/results/BookModel.h"
#include "shell/results/Booking.h"
#include "shell/results/MapModel.h"
#include "shell/results/WWWModel.h"
#include "tests/results/ResultsFixture.h"
#include "tests/shell/SessionFixture.h"
#include "tests/shell/results/RecordingPageView.h"

using rf::test::RecordingPageView;

namespace {

// Builds one record from "Key=value" pairs separated by '|'. The caller owns it: the lists take it
// over through Add, while a dereferenced temporary lasts to the end of the full expression that
// uses it.
std::unique_ptr<CNameValue> Record(const char* assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

// Binary mode keeps "\r\n" as written, which the exact comparison of the debug dump relies on. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The results world of location 7 with the Map, Book and Surf pages' models on recording windows
// (made and dropped as the frame would), the booking sites, a user, and a private temporary folder.
struct PagesWorld : ResultsWorld {
    // The three models stay null until their page is created, so a test can take a null map as
    // proof that no Map page was opened.
    std::unique_ptr<MapModel> map;
    std::unique_ptr<BookModel> book;
    std::unique_ptr<WWWModel> www;
    RecordingPageView mapView, bookView, wwwView;
    std::vector<std::string> reports;
    // The folder's name ends with a separator, as file names are appended to it directly, for
    // example temp + "booking.html".
    std::string temp = rf::MakePrivateTempFolder();

    PagesWorld() {
        // Globals and settings outlive a test, so both are cleared before this world sets its own
        // addresses.
        ResetGlobals();
        rf::Settings().Clear();
        g_strShowMapURL = "http://web.test/ShowMap.asp";
        g_strHotelReviewURL = "http://web.test/MyAccount_ReviewHotel_Application.asp";
        dlg.UserInfo.ParseAssignments("UserID=5|SessionID=77|CurrencyRate=1|CurrencyCode=USD", '|');
        dlg.m_strTempFolder = temp;
        dlg.TravelSites.Add(Record("TravelSiteID=17|Name=Expedia|DisplayName=Expedia|PointsConstant=20|"
                                   "PointsMultiplier=4|BookingURL=https://www.expedia.test/booking/confirmation|"
                                   "ReservationString=Confirmation number:"));
        dlg.TravelSites.Add(Record("TravelSiteID=2|Name= Direct|DisplayName=Hotel direct|PointsConstant=0|"
                                   "PointsMultiplier=0"));
        dlg.TravelSites.Add(Record("TravelSiteID=6|Name=Staybadger|DisplayName=Staybadger|PointsConstant=10|"
                                   "PointsMultiplier=1"));
        // Maps result slots to booking sites: slot 0 belongs to site 17 and slot 1 to site 2. The
        // slot numbers passed to Head and BookHotel follow this order.
        dlg.SlotSites.SetInt("0", 17);
        dlg.SlotSites.SetInt("1", 2);
        // Plays the frame's part: creating a page builds its model and attaches the recording
        // view, and dropping the page frees the model. The dialog's raw tab pointer is refreshed
        // in the same call, so it follows the model's lifetime.
        view.onPageChanged = [this](rf::Page page, bool created) {
            if (page == rf::Page::Map) {
                map = created ? std::make_unique<MapModel>(&dlg) : nullptr;
                if (map) map->SetView(&mapView);
                dlg.m_pMapTab = map.get();
            } else if (page == rf::Page::Book) {
                book = created ? std::make_unique<BookModel>(&dlg) : nullptr;
                if (book) {
                    book->SetView(&bookView);
                    book->OnInitDialog();
                    // Keeps the report paths in a list, so the confirmation tests can count and
                    // compare them and nothing is sent.
                    book->m_fnSendReport = [this](const std::string& path) { reports.push_back(path); };
                }
                dlg.m_pBookTab = book.get();
            } else if (page == rf::Page::WWW) {
                www = created ? std::make_unique<WWWModel>(&dlg) : nullptr;
                if (www) {
                    www->SetView(&wwwView);
                    www->m_fnReport = [](const std::string&) {};
                }
                dlg.m_pWWWTab = www.get();
            }
        };
        // Has to come after the handler is installed, or no model would be built. The Surf page
        // thus exists from the start in this world, while Map and Book appear only when an action
        // opens them.
        view.CreatePage(rf::Page::WWW);
        // The third field is the day of the week, left at 0, and the fourth is the day of the
        // month. March 18 to March 20 makes two nights, which become the two night columns of the
        // room list.
        rates.SetDates(SYSTEMTIME{2024, 3, 0, 18, 0, 0, 0, 0}, SYSTEMTIME{2024, 3, 0, 20, 0, 0, 0, 0});
    }
    // The models are members of this struct and are destroyed before the base that holds dlg.
    // Clearing the tab pointers first keeps the dialog from pointing at freed models during its
    // own destruction.
    ~PagesWorld() {
        dlg.m_pMapTab = nullptr;
        dlg.m_pBookTab = nullptr;
        dlg.m_pWWWTab = nullptr;
        rf::RemoveTree(temp);
        ResetGlobals();
    }
    // The hotel needs a merged result first, because the result of Find is used without a null
    // check.
    SiteRate* Head(int hotelId, int k) { return dlg.ResultTable.Find(hotelId)->Slot(k); }
};

// ---- map addresses ----

TEST(HotelMapUrls, StreetMapByCountry) {
    // The country picks the code, and a country without one gives no address. The state goes in
    // for the USA but is left out for London, and "n/a" counts as empty. The separators stay even
    // so: Lyon becomes "Lyon, " plus an empty state, a space and 69001, encoded as Lyon%2C++69001.
    const struct {
        const char* hotel;
        const char* url;  // "" for none
    } cases[] = {
        {"Address=1 Main St|City=Springfield|State=IL|Zip=62701|Country=USA",
         "http://maps.yahoo.test/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=1+Main+St&csz=Springfield%2C+IL+"
         "62701&country=us&Get%A0Map=Get+Map"},
        {"Address=10 Downing St|City=London|State=Greater London|Zip=n/a|Country=United Kingdom",
         "http://maps.yahoo.test/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=10+Downing+St&csz=London%2C+"
         "+&country=uk&Get%A0Map=Get+Map"},
        {"Address=A&B #2|City=Lyon|State=n/a|Zip=69001|Country=France",
         "http://maps.yahoo.test/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=A%26B+%232&csz=Lyon%2C++69001&"
         "country=fr&Get%A0Map=Get+Map"},
        {"Address=1 Rua|City=Lisboa|State=n/a|Zip=1000|Country=Portugal", ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string> url = rf::StreetMapHotelUrl(*Record(c.hotel));
        EXPECT_EQ(url.value_or(""), c.url) << c.hotel;
    }
}

// The popup ends with "City, State Zip" for the USA, adds a country line for Canada, and for
// France drops the state and its comma. One coordinate of 0 is accepted, but 0 for both means the
// hotel has no position and gives no address.
TEST(HotelMapUrls, ServiceMapsThreeFormsEncodedAndEscaped) {
    const std::string base = "http://web.test/ShowMap.asp?LocationName=";
    const struct {
        const char* hotel;
        std::string url;
    } cases[] = {
        {"Name=Grand Plaza|Address=1 Main St|City=Springfield|State=IL|Zip=62701|Country=USA|Longitude=-89.64|"
         "Latitude=39.8",
         base + "Grand+Plaza&LocationLongitude=-89.640000&LocationLatitude=39.800000&PopupHTML=%3Cb%3EGrand+Plaza%3C%2Fb"
                "%3E%3Cbr%3E1+Main+St%3Cbr%3ESpringfield%2C+IL+62701"},
        {"Name=Inn|Address=1 Rd|City=Toronto|State=ON|Zip=M5V|Country=Canada|Longitude=-79.4|Latitude=0",
         base + "Inn&LocationLongitude=-79.400000&LocationLatitude=0.000000&PopupHTML=%3Cb%3EInn%3C%2Fb%3E%3Cbr%3E1+Rd"
                "%3Cbr%3EToronto%2C+ON+M5V%3Cbr%3ECanada"},
        {"Name=<i>A&B</i>|Address=Quai 1|City=Lyon|State=n/a|Zip=69001|Country=France|Longitude=0|Latitude=45.7",
         base + "%3Ci%3EA%26B%3C%2Fi%3E&LocationLongitude=0.000000&LocationLatitude=45.700000&PopupHTML=%3Cb%3E%26lt%3B"
                "i%26gt%3BA%26amp%3BB%26lt%3B%2Fi%26gt%3B%3C%2Fb%3E%3Cbr%3EQuai+1%3Cbr%3ELyon+69001%3Cbr%3EFrance"},
        {"Name=Nowhere|Address=1 Rd|City=X|State=IL|Zip=1|Country=USA|Longitude=0|Latitude=0", ""},
    };
    // The popup's name is escaped for HTML first and encoded for the address second: "<" turns
    // into "&lt;" and then "%26lt%3B". LocationName is only encoded, so there the same character
    // is "%3C". Swapping the two steps would break the third case.
    for (const auto& c : cases)
        EXPECT_EQ(rf::ServiceMapHotelUrl("http://web.test/ShowMap.asp", *Record(c.hotel))
                      .value_or(""),
                  c.url)
            << c.hotel;
}

TEST(HotelActions, MapButtonBySourceAndTheCommunityPages) {
    PagesWorld w;
    // Google: hotel 103 has no coordinates, so nothing; 101 is shown, in front.
    g_strMapSource = "google";
    // Hotel 103 lacks coordinates and 999 is not a known hotel. Both have to return before the Map
    // page is made, which is why the model is still null.
    w.rates.ShowHotelMap(103);
    w.rates.ShowHotelMap(999);
    EXPECT_EQ(w.map, nullptr);
    w.rates.ShowHotelMap(101);
    ASSERT_NE(w.map, nullptr);
    EXPECT_EQ(w.view.captions[rf::Page::Map], "Map to Grand Plaza");
    EXPECT_EQ(w.view.tips[rf::Page::Map], "See Grand Plaza on a map here");
    EXPECT_EQ(w.view.activePage, rf::Page::Map);
    ASSERT_GE(w.mapView.calls.size(), 1u);
    // rfind with position 0 can match only at the start, so comparing its result with 0 tests the
    // prefix and leaves the rest of the address open.
    EXPECT_EQ(w.mapView.calls[0].rfind("NavigateTwoStep http://web.test/ShowMap.asp?LocationName=Grand+Plaza&", 0), 0u);
    EXPECT_EQ(w.mapView.captionLine, "Map to Grand Plaza");
    // Yahoo: the coordinates do not matter; the tab keeps the caption it was made with.
    g_strMapSource = "Yahoo";
    w.mapView.calls.clear();
    // The hotel refused under the other source works here, because a street map is built from the
    // address alone.
    w.rates.ShowHotelMap(103);
    EXPECT_EQ(w.mapView.calls[0], "NavigateTwoStep http://maps.yahoo.test/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+"
                                  "Below&addr=3+Mill+Ln&csz=Springfield%2C+IL+62701&country=us&Get%A0Map=Get+Map");
    EXPECT_EQ(w.view.captions[rf::Page::Map], "Map to Grand Plaza");
    EXPECT_EQ(w.view.tips[rf::Page::Map], "See Old Mill Lodge on a map here");
    // Another source does nothing.
    g_strMapSource = "Atlas";
    w.mapView.calls.clear();
    // The Map page still exists from the earlier steps, so the cleared call list is what shows
    // that nothing was loaded.
    w.rates.ShowHotelMap(101);
    EXPECT_TRUE(w.mapView.calls.empty());

    // The unknown hotel 999 adds no calls. The two recorded below, a navigation and a focus, both
    // belong to hotel 102.
    w.rates.ShowHotelReviews(102);
    w.rates.ShowHotelReviews(999);
    EXPECT_EQ(w.wwwView.calls[0],
              "NavigateTwoStep http://web.test/MyAccount_ReviewHotel_Application.asp?HotelID=102&UserID=5");
    EXPECT_EQ(w.wwwView.calls.size(), 2u);  // and the focus
    EXPECT_EQ(w.view.activePage, rf::Page::WWW);
}

// Follows a choice in the points-of-interest list by its index: 0 is the heading, 1 the separator,
// and the places of the current location start at 2. The place of location 8 is left out, while
// "Unmapped" is listed although it has no coordinates.
TEST(HotelActions, PointsOfInterestMoveTheReferencePointAndSortByDistance) {
    PagesWorld w;
    w.Merge(17, "Grand Plaza Hotel", 200);
    w.Merge(17, "Riverside Inn & Suites", 150);
    w.dlg.PointOfInterestList.Add(Record("LocationID=7|Name=Old Capitol|Longitude=-89.65|Latitude=39.81"));
    w.dlg.PointOfInterestList.Add(Record("LocationID=8|Name=Elsewhere|Longitude=1|Latitude=1"));
    w.dlg.PointOfInterestList.Add(Record("LocationID=7|Name=Unmapped|Longitude=0|Latitude=0"));
    w.rates.FillPointsOfInterest();
    std::vector<std::string> texts;
    for (const auto& i : w.rates.m_PointsOfInterest.items) texts.push_back(i.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Hotels near points of interest...", std::string(64, '-'), "Old Capitol",
                                               "Unmapped"}));
    EXPECT_TRUE(w.rates.m_PointsOfInterest.enabled);
    EXPECT_EQ(w.rates.m_PointsOfInterest.selected, 0);

    w.rates.m_PointsOfInterest.Select(1);
    // The separator is selected first, as a click would do, so the handler has something to undo:
    // the selection returns to 0 and no place is chosen.
    w.rates.OnPointOfInterest(1);  // the separator goes back to the first item
    EXPECT_EQ(w.rates.m_PointsOfInterest.selected, 0);
    w.rates.OnPointOfInterest(3);  // a place without coordinates only sorts
    EXPECT_EQ(w.rates.m_List.m_nSortColumn, rf::grid::kDistance);
    EXPECT_EQ(w.map, nullptr);

    w.rates.OnPointOfInterest(2);
    ASSERT_NE(w.map, nullptr);
    EXPECT_NE(w.view.activePage, rf::Page::Map);  // loaded behind
    // The place's map will report its own centre once loaded. The flag makes the next centre
    // reading be ignored, so that it does not replace the reference point just set from the place.
    EXPECT_EQ(g_bSkipMapCentreUpdate, 1);
    EXPECT_EQ(w.dlg.m_dRefLongitude, -89.65);
    EXPECT_EQ(w.dlg.m_dRefLatitude, 39.81);
    EXPECT_EQ(w.mapView.calls[0], "NavigateTwoStep http://web.test/ShowMap.asp?LocationName=Old+Capitol&"
                                  "LocationLongitude=-89.650000&LocationLatitude=39.810000&PopupHTML=%3Cb%3EOld+"
                                  "Capitol%3C%2Fb%3E");
    // Distances from the place, the grid sorted by them: Riverside Inn stands at the place.
    EXPECT_EQ(w.Cell(102, rf::grid::kDistance), "0.00");
    // Row 0 carries hotel 102, the one at distance 0.00, so the grid was sorted again after the
    // reference point moved.
    EXPECT_EQ(w.rates.m_List.ItemData(0), 102);

    // Without places the choice says so.
    w.dlg.m_nLocationID = 9;
    // Filling replaces the old entries. Location 9 has no places, so the four items shrink to the
    // single notice.
    w.rates.FillPointsOfInterest();
    ASSERT_EQ(w.rates.m_PointsOfInterest.items.size(), 1u);
    EXPECT_EQ(w.rates.m_PointsOfInterest.items[0].text, "No points of interest available");
}

// ---- map centre ----

TEST(MapCentre, ParserOfTheTwoInputs) {
    // The tag has to be written "<INPUT" in capitals, but the field names match in either case and
    // in either order. Two inputs are needed for a result; a coordinate that neither of them names
    // is reported as 0. Values are read unquoted, so a quoted "-89.5" also becomes 0, although the
    // page still counts as found.
    const struct {
        const char* html;
        bool found;
        double longitude, latitude;
    } cases[] = {
        {"<BODY><INPUT type=hidden value=-89.5 name=Longitude><INPUT type=hidden value=39.25 name=Latitude></BODY>", true,
         -89.5, 39.25},
        {"<INPUT value=39.25 name=latitude><INPUT value=-89.5 name=LONGITUDE>", true, -89.5, 39.25},
        {"<INPUT value=abc name=__VIEWSTATE><INPUT value=39.25 name=Latitude>", true, 0, 39.25},
        {"<INPUT value=7 name=Zoom><INPUT value=-89.5 name=Longitude>", true, -89.5, 0},
        {"<INPUT value=\"-89.5\" name=Longitude><INPUT value=\"39.25\" name=Latitude>", true, 0, 0},
        {"<INPUT value=-89.5 name=Longitude>", false, 0, 0},
        {"<INPUT name=Longitude><P>", false, 0, 0},
        {"<input value=-89.5 name=Longitude><input value=39.25 name=Latitude>", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 1 makes an expected 0 meaningful: the parser has to write it, as an
        // untouched output would still hold 1.
        double lon = 1, lat = 1;
        EXPECT_EQ(MapModel::ParseMapCentre(c.html, lon, lat), c.found) << c.html;
        if (!c.found) continue;
        EXPECT_EQ(lon, c.longitude) << c.html;
        EXPECT_EQ(lat, c.latitude) << c.html;
    }
}

// Covers how a reading of the map's centre moves the reference point and the distances in the
// grid. The skip flag lasts for one usable reading: the first pass with the same centre only
// clears it, and the second pass moves the point.
TEST(MapCentre, ReadingsMoveTheReferencePointOnceTheSkipIsSpent) {
    PagesWorld w;
    w.Merge(17, "Grand Plaza Hotel", 200);
    w.dlg.ShowMapPage("http://web.test/ShowMap.asp?x", "Map of Springfield", "Map of Springfield", false);
    ASSERT_NE(w.map, nullptr);
    auto read = [&](const std::string& html) {
        // Drops any read left over from an earlier step, so the answer below can go only to the
        // read that RefreshMapCentre starts. ASSERT_TRUE in a lambda leaves only the lambda; the
        // test itself continues.
        w.mapView.pendingRead = nullptr;
        w.dlg.RefreshMapCentre();
        ASSERT_TRUE(w.mapView.AnswerRead(true, html));
    };
    const std::string centre = "<INPUT type=hidden value=-89.64 name=Longitude><INPUT type=hidden value=39.80 name=Latitude>";
    g_bSkipMapCentreUpdate = 1;
    read(centre);  // the point of interest's map: nothing moves, the skip is spent
    EXPECT_EQ(g_bSkipMapCentreUpdate, 0);
    EXPECT_EQ(w.dlg.m_dRefLongitude, 0);
    read(centre);
    EXPECT_EQ(w.dlg.m_dRefLongitude, -89.64);
    EXPECT_EQ(w.dlg.m_dRefLatitude, 39.80);
    EXPECT_EQ(w.Cell(101, rf::grid::kDistance), "0.00");
    // A page without the inputs, or a centre of 0, 0, changes nothing; the latter clears the skip.
    read("<BODY></BODY>");
    g_bSkipMapCentreUpdate = 1;
    // A centre of 0, 0 still counts as a reading and uses up the skip, unlike the page without
    // inputs. The reference point stays at -89.64.
    read("<INPUT value=0 name=Longitude><INPUT value=0 name=Latitude>");
    EXPECT_EQ(g_bSkipMapCentreUpdate, 0);
    EXPECT_EQ(w.dlg.m_dRefLongitude, -89.64);
    // Leaving the page reads it again; a late answer of a body-less page does nothing.
    w.map->OnKillActive();
    // The false answer stands for a page without a body. The read begun by OnDownloadComplete is
    // answered next and does move the point.
    ASSERT_TRUE(w.mapView.AnswerRead(false, ""));
    w.map->OnDownloadComplete();
    ASSERT_TRUE(w.mapView.AnswerRead(true, "<INPUT value=-89.70 name=Longitude><INPUT value=39.90 name=Latitude>"));
    EXPECT_EQ(w.dlg.m_dRefLongitude, -89.70);
    // The hotel lies at the earlier centre, where its distance was 0.00, so moving the centre to
    // -89.70, 39.90 has to give another value.
    EXPECT_NE(w.Cell(101, rf::grid::kDistance), "0.00");
}

// The arguments are address, caption, tip and whether to bring the page to the front. An empty
// address loads nothing and an empty caption sets none. On a page that already exists, the caption
// reaches only the line inside the page and the tab stays uncaptioned, while the tip is replaced
// each time.
TEST(MapCentre, ShowMapPageCaptionsOnlyANewPage) {
    PagesWorld w;
    w.dlg.ShowMapPage("http://a.test/", "", "tip one", false);
    EXPECT_EQ(w.view.captions.count(rf::Page::Map), 0u);
    EXPECT_EQ(w.view.tips[rf::Page::Map], "tip one");
    EXPECT_NE(w.view.activePage, rf::Page::Map);
    w.dlg.ShowMapPage("", "Map to B", "tip two", true);
    EXPECT_EQ(w.view.captions.count(rf::Page::Map), 0u);
    EXPECT_EQ(w.view.tips[rf::Page::Map], "tip two");
    EXPECT_EQ(w.view.activePage, rf::Page::Map);
    EXPECT_EQ(w.mapView.calls, (std::vector<std::string>{"NavigateTwoStep http://a.test/", "FocusBrowser",
                                                          "SetCaptionLine Map to B"}));
}

// A search shows its location's map behind the current page, and only when HaveMap is 1. The
// service map also needs coordinates and labels the popup with the state for the USA and the
// country for France. The street map needs neither coordinates nor an address, and the source
// "MSN" opens nothing.
TEST(MapCentre, SearchStartShowsTheLocationBySource) {
    const struct {
        const char* source;
        const char* location;
        const char* url;  // "" for no map
    } cases[] = {
        {"Google", "Name=Springfield|State=IL|Country=USA|HaveMap=1|Longitude=-89.6|Latitude=39.8",
         "http://web.test/ShowMap.asp?LocationName=Springfield&LocationLongitude=-89.600000&LocationLatitude=39.800000&"
         "PopupHTML=%3Cb%3ESpringfield%2C+IL%3C%2Fb%3E"},
        {"Google", "Name=Lyon|State=n/a|Country=France|HaveMap=1|Longitude=4.8|Latitude=45.7",
         "http://web.test/ShowMap.asp?LocationName=Lyon&LocationLongitude=4.800000&LocationLatitude=45.700000&"
         "PopupHTML=%3Cb%3ELyon%2C+France%3C%2Fb%3E"},
        {"Google", "Name=Springfield|State=IL|Country=USA|HaveMap=1|Longitude=0|Latitude=0", ""},
        {"Google", "Name=Springfield|State=IL|Country=USA|HaveMap=0|Longitude=-89.6|Latitude=39.8", ""},
        {"Yahoo", "Name=London|State=Greater London|Country=United Kingdom|HaveMap=1",
         "http://maps.yahoo.test/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=&csz=London%2C+&country=uk&"
         "Get%A0Map=Get+Map"},
        {"MSN", "Name=Springfield|State=IL|Country=USA|HaveMap=1", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh world, because a Map page left from an earlier case would make
        // the null check fail.
        PagesWorld w;
        g_strMapSource = c.source;
        w.dlg.ShowLocationMap(*Record(c.location));
        if (!*c.url) {
            EXPECT_EQ(w.map, nullptr) << c.location;
            continue;
        }
        ASSERT_NE(w.map, nullptr) << c.location;
        EXPECT_EQ(w.mapView.calls[0], std::string("NavigateTwoStep ") + c.url);
        EXPECT_EQ(w.view.captions[rf::Page::Map].rfind("Map of ", 0), 0u);
        EXPECT_NE(w.view.activePage, rf::Page::Map);
    }
}

// ---- booking rules ----

TEST(BookingRules, CheapestSlotAndRewardPoints) {
    // Both slots have to be inside the site column count to compete. With 200 in slot 0 and 180 in
    // slot 1, a count of 2 gives slot 1, while a count of 1 falls back to slot 0.
    PagesWorld w;
    w.rates.m_nSiteColumns = 2;
    w.Merge(17, "Grand Plaza Hotel", 200);
    w.Merge(2, "GRAND PLAZA", 180);
    EXPECT_EQ(rf::CheapestBookingSlot(*w.Result(101), 2), 1);
    EXPECT_EQ(rf::CheapestBookingSlot(*w.Result(101), 1), 0);  // no slot qualifies below the count
    w.Merge(17, "Riverside Inn & Suites", 150);
    w.Merge(2, "Riverside Inn", 150);
    EXPECT_EQ(rf::CheapestBookingSlot(*w.Result(102), 2), 0);  // a tie: the first
    w.Head(102, 0)->dTotal = 0;
    w.Head(102, 1)->dTotal = 0;
    EXPECT_EQ(rf::CheapestBookingSlot(*w.Result(102), 2), 0);  // all 0: slot 0

    auto site = Record("PointsConstant=20|PointsMultiplier=4");
    // The points are the constant plus tenths of the converted amount: 150 * 4 / 10 = 60, plus 20,
    // gives 80. With multiplier 3 it is 45 + 20 = 65. At a rate of 0.5 the amount 75.25 counts as
    // 75, and 225 / 10 is cut to 22, giving 42.
    EXPECT_EQ(rf::RewardPoints(*site, 1.0, 150.50), 80);
    site->SetInt("PointsMultiplier", 3);
    EXPECT_EQ(rf::RewardPoints(*site, 1.0, 150.50), 65);
    EXPECT_EQ(rf::RewardPoints(*site, 0.5, 150.50), 20 + 75 * 3 / 10);
}

// Books one hotel by slot, then by cheapest site, then from the room list, and checks what each
// way does to the page. The two offers of site 17 share slot 0 with the cheaper at its head, so
// only the room list shows the one for 260.
TEST(BookingRules, BookHotelOpensTheBookPageWithTheRoomsAndTheSiteTexts) {
    PagesWorld w;
    w.rates.m_nSiteColumns = 2;
    w.Merge(17, "Grand Plaza Hotel", 200, 20);
    w.Merge(17, "Grand Plaza Hotel", 260, 20);
    w.Merge(2, "GRAND PLAZA", 180);
    w.Head(101, 0)->pszRoomType = "King";
    w.Head(101, 0)->pNightlyRates = {1.0, 180};

    w.rates.BookHotel(101, 0);
    ASSERT_NE(w.book, nullptr);
    EXPECT_EQ(w.view.captions[rf::Page::Book], "Book Grand Plaza through Expedia");
    EXPECT_EQ(w.view.tips[rf::Page::Book], "Book Grand Plaza through Expedia here");
    EXPECT_EQ(w.view.activePage, rf::Page::Book);
    EXPECT_EQ(w.bookView.calls[0], "NavigateTwoStep http://book.test/17");
    EXPECT_EQ(w.book->m_strBookingURL, "https://www.expedia.test/booking/confirmation");
    // The points count the price without the 20 of taxes and fees: 200 - 20 = 180, and 20 + 72 =
    // 92, the figure in the room row below.
    EXPECT_EQ(w.book->m_nRewardPoints, 20 + 180 * 4 / 10);
    EXPECT_EQ(w.book->m_nBookingID, 0);  // no SearchID: no log

    // The rooms: both offers of site 17 (the cheaper first), then the cheapest site's row, marked.
    const ListModel& rooms = w.book->m_Rooms;
    // Four columns stand before the nights and four after them, so the column count changes with
    // the length of the stay: two nights give 10.
    ASSERT_EQ(rooms.ColumnCount(), 4 + 2 + 4);
    EXPECT_EQ(rooms.Column(4)->caption, "Mon Mar 18");
    EXPECT_EQ(rooms.Column(5)->caption, "Tue Mar 19");
    EXPECT_EQ(rooms.Column(9)->caption, "Cancellation Fees");
    ASSERT_EQ(rooms.RowCount(), 3);
    // The head's first night has a rate of 1.0 and is shown as an empty cell, while the second
    // shows $180.00. The last three cells are the subtotal, the added 20 and the total.
    const std::vector<std::string> first = {"Book It!", "92", "Expedia", "King", "", "$180.00", "$180.00", "$20.00", "$200.00"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(rooms.CellText(0, c), first[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(rooms.CellText(1, 8), "$260.00");
    EXPECT_EQ(rooms.CellText(2, 2), "Hotel direct");
    EXPECT_EQ(rooms.ItemData(2), 1);
    EXPECT_EQ(rooms.SelectedRow(), 2);
    EXPECT_EQ(w.book->m_RoomRows[2].nSlot, 1);

    // The cheapest site through the results page's link; a direct site's texts.
    w.bookView.calls.clear();
    // Slot -1 asks for the cheapest site, here slot 1 with 180. Its site is the direct one, so the
    // caption says "direct" and not "through" a site name.
    w.rates.BookHotel(101, -1);
    EXPECT_EQ(w.view.captions[rf::Page::Book], "Book Grand Plaza direct");
    EXPECT_EQ(w.bookView.calls[0], "NavigateTwoStep http://book.test/2");
    // Booking from the room list keeps the list.
    w.book->m_Rooms.SetSelectedRow(1);
    w.bookView.calls.clear();
    w.book->BookSelectedRoom();
    // Row 1 is the dearer offer of site 17. Its site's address is opened, and the selection stays
    // on row 1, whereas a rebuilt list would mark the cheapest site's row again.
    EXPECT_EQ(w.bookView.calls[0], "NavigateTwoStep http://book.test/17");
    EXPECT_EQ(w.book->m_Rooms.SelectedRow(), 1);

    // Nothing for a short booking text, a hotel without a result, or no selection.
    w.bookView.calls.clear();
    w.Head(101, 0)->pszBooking = "http://x/";
    w.rates.BookHotel(101, 0);
    w.rates.BookHotel(103, 0);
    w.rates.BookSelectedHotel();
    EXPECT_TRUE(w.bookView.calls.empty());
}

// A booking is either an address or a whole page. With BookingKind 1 the text is the page itself:
// it is written to booking.html in the temporary folder and opened from there, so the folder has
// to exist and is not created.
TEST(BookingRules, PageBookingsAndTheStaybadgerNotice) {
    PagesWorld w;
    w.rates.m_nSiteColumns = 2;
    w.dlg.SlotSites.SetInt("1", 6);
    w.Merge(17, "Grand Plaza Hotel", 200);
    w.Merge(2, "GRAND PLAZA", 180);
    // The offer was merged as site 2 and is turned into site 6 by hand, so that booking slot 1
    // counts towards the notice.
    w.Head(101, 1)->nTravelSiteID = 6;
    SiteRate* page = w.Head(101, 0);
    page->BookingKind = 1;
    page->pszBooking = "<html><body>Book here</body></html>";
    w.rates.BookHotel(101, 0);
    EXPECT_EQ(w.bookView.calls[0], "NavigateTwoStep file://" + w.temp + "booking.html");
    EXPECT_EQ(ReadFile(w.temp + "booking.html"), page->pszBooking);
    // A folder where the page cannot be written ends the booking quietly.
    w.dlg.m_strTempFolder = w.temp + "missing/";
    w.bookView.calls.clear();
    w.rates.BookHotel(101, 0);
    EXPECT_TRUE(w.bookView.calls.empty());

    // Site 6: the notice at the second URL booking only.
    for (int i = 0; i < 4; ++i) w.rates.BookHotel(101, 1);
    // The counter reaches 4 and still only one message was shown, so the notice depends on the
    // count being exactly 2 and not on passing it.
    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.view.messages[0].caption, rf::kStaybadgerTitle);
    EXPECT_EQ(w.view.messages[0].text, rf::kStaybadgerText);
    EXPECT_EQ(w.rates.m_nStaybadgerBookings, 4);
}

// ---- the confirmation check ----

TEST(BookingConfirmation, NumberAfterTheMarker) {
    // The address prefix decides which characters belong to a number. Expedia's keeps spaces up to
    // the next tag, tripGenius keeps commas, and elsewhere letters, digits, '.', '@' and '-'
    // count. A number starting with capital "AON" loses its final period, while "aon805." keeps
    // it.
    const std::string expedia = "https://www.expedia.test/booking/confirmation";
    const std::string tripGenius = "https://www.tripgenius.test/booking/confirmation";
    const std::string other = "https://www.other.test/";
    const struct {
        const char* html;
        const char* marker;
        std::string prefix;
        const char* number;  // nullptr: no marker found
    } cases[] = {
        {"<p>Confirmation number: ABC 123</p>", "Confirmation number:", expedia, "ABC 123"},
        {"<p>Confirmation number: ABC 123</p>", "Confirmation number:", other, "ABC"},
        {"<p>Confirmation number:\n 12,345</p>", "Confirmation number:", tripGenius, "12,345"},
        {"<p>Confirmation number: 12,345</p>", "Confirmation number:", other, "12"},
        {"Number: x.y@z-1;", "Number:", other, "x.y@z-1"},
        {"Number:<b>9</b>", "Number:", other, ""},
        {"Ref AON80512.</p>", "Ref", other, "AON80512"},
        {"Ref AON.</p>", "Ref", other, "AON"},
        {"Ref aon805.</p>", "Ref", other, "aon805."},
        {"confirmation number: 1", "Confirmation number:", other, nullptr},
        {"Booked\r\nNo: 77", "Booked\r\nNo:", other, "77"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> n = BookModel::ConfirmationNumber(c.html, c.marker, c.prefix);
        // A marker that is absent gives no value at all, while a marker followed directly by a tag
        // gives an empty number. Callers have to tell the two apart.
        if (!c.number) {
            EXPECT_FALSE(n.has_value()) << c.html;
            continue;
        }
        ASSERT_TRUE(n.has_value()) << c.html;
        EXPECT_EQ(*n, c.number) << c.html;
    }
    // Only the written escapes \r and \n are turned into characters. An unknown escape such as \x
    // and a lone backslash at the end stay as they are.
    EXPECT_EQ(BookModel::ExpandMarker("a\\r\\nb\\x\\"), "a\r\nb\\x\\");
    // The domains are settings.
    rf::Settings().Set(kExpediaDomainSetting, "other.test");
    // With the setting changed, the address that stopped at a space before now follows the Expedia
    // rule and keeps "A 1". The settings are cleared afterwards because they are shared between
    // tests.
    EXPECT_EQ(BookModel::ConfirmationNumber("No: A 1<", "No:", other).value_or("-"), "A 1");
    rf::Settings().Clear();
}

TEST(BookingConfirmation, ChecksReportTheNumberWithTheBookingsValues) {
    PagesWorld w;
    w.view.CreatePage(rf::Page::Book);
    BookModel& book = *w.book;
    const std::string prefix = "https://www.expedia.test/booking/confirmation";
    book.SetBooking("http://book.test/17", "c", prefix, "Confirmation number:", "", "", 5, 42, 80);
    // Not the confirmation page: the second pair is empty and never used, so nothing is read.
    w.bookView.location = "https://www.expedia.test/booking/guest";
    book.OnDocumentComplete(w.bookView.location);
    EXPECT_TRUE(w.bookView.lock);
    EXPECT_EQ(w.bookView.address, w.bookView.location);
    EXPECT_EQ(w.bookView.pendingBody, nullptr);
    // The confirmation page: each check reports (a document and a download: twice), every tenth tick.
    w.bookView.location = "HTTPS://www.expedia.test/booking/confirmation?id=9";
    book.OnDocumentComplete(w.bookView.location);
    ASSERT_TRUE(w.bookView.AnswerBody(true, "<p>Confirmation number: ABC 123</p>"));
    book.OnDownloadComplete();
    ASSERT_TRUE(w.bookView.AnswerBody(true, "<p>Confirmation number: ABC 123</p>"));
    book.OnLoadingTick(9);
    EXPECT_EQ(w.bookView.pendingBody, nullptr);
    // Tick 9 starts no read and tick 10 does, so a page that fills in its number after loading is
    // still checked from time to time.
    book.OnLoadingTick(10);
    ASSERT_TRUE(w.bookView.AnswerBody(false, ""));  // a page without a body reports nothing
    const std::string report = "/Roomfinch/Scripts/License/RF_SetBookedFlagEx.asp?UserID=5&BookingID=42&"
                               "ConfirmationNumber=ABC%20123&RewardPoints=80";
    // Two equal entries show that a number already reported is sent again by the next check. The
    // space in the number is encoded as %20.
    EXPECT_EQ(w.reports, (std::vector<std::string>{report, report}));
    // A file address: no lock, an empty address line.
    book.OnDocumentComplete("file:///tmp/booking.html");
    EXPECT_FALSE(w.bookView.lock);
    EXPECT_EQ(w.bookView.address, "");

    // Without a BookingID no report goes out.
    w.reports.clear();
    book.SetBooking("", "c", prefix, "Confirmation number:", "", "", 5, 0, 80);
    w.bookView.location = prefix;
    book.CheckBookingConfirmation();
    // The page is still read when the BookingID is 0; only the report is held back, as it would
    // have no booking to refer to.
    ASSERT_TRUE(w.bookView.AnswerBody(true, "Confirmation number: ABC 123<"));
    EXPECT_TRUE(w.reports.empty());
}

TEST(BookingConfirmation, DebugDumpIsPrivate) {
    PagesWorld w;
    // Points the program folder at the temporary one, so the dump is written there and removed
    // with the world.
    g_strProgramFolder = w.temp;
    g_bDebugBookings = 1;
    w.view.CreatePage(rf::Page::Book);
    w.book->SetBooking("", "c", "https://p.test/", "Done:", "", "", 5, 7, 1);
    w.bookView.location = "https://p.test/x";
    w.book->CheckBookingConfirmation();
    ASSERT_TRUE(w.bookView.AnswerBody(true, "<p>Done: Z9</p>"));
    const std::string path = w.temp + "BookingPageLog-7.dbg";
    // The dump starts with a comment holding the page's location, the expected prefix and the
    // marker, followed by the body unchanged. The file's name carries the BookingID, here 7.
    EXPECT_EQ(ReadFile(path), "\r\n\r\n<!-- Booking page for https://p.test/x [https://p.test/] [Done:] -->\r\n\r\n<p>Done: Z9</p>");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves only the permission bits. 0600 lets the owner read and write and gives
    // nobody else access to the saved booking page.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- the booking log against the stand-in service ----

class BookingLog : public rf::test::SessionTest {
protected:
    // The base set-up has to run first, because the log-in below needs what it prepares. If the
    // log-in fails, ASSERT_TRUE leaves SetUp and the rest is not set.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(LogInAsGuest());
        dlg_.m_strTempFolder = folder_;
        dlg_.TravelSites.Add(Record("TravelSiteID=17|Name=Expedia|DisplayName=Expedia|PointsConstant=0|PointsMultiplier=0"));
        hotel_ = Record("HotelID=101|Name=Grand Plaza");
        rate_.pszBooking = "http://book.test/17";
        rate_.dSubtotal = 150.5;
        dlg_.m_pRatesTab = &rates_;
        view_.onPageChanged = [this](rf::Page page, bool created) {
            if (page != rf::Page::Book) return;
            book_ = created ? std::make_unique<BookModel>(&dlg_) : nullptr;
            dlg_.m_pBookTab = book_.get();
        };
    }
    // rates_ and book_ belong to this class and are destroyed before the base's dialog, so the
    // dialog's pointers to them are cleared first.
    void TearDown() override {
        dlg_.m_pRatesTab = nullptr;
        dlg_.m_pBookTab = nullptr;
        SessionTest::TearDown();
    }
    std::unique_ptr<CNameValue> hotel_;
    SiteRate rate_;
    HotelRatesModel rates_{&dlg_};
    std::unique_ptr<BookModel> book_;
};

TEST_F(BookingLog, LoggedOnlyWithASearchIdAndItsBookingIdOrNone) {
    // No SearchID: no log, and no BookingID.
    dlg_.m_nBookingID = 9;
    ASSERT_TRUE(rf::BookOffer(dlg_, *hotel_, rate_, 17));
    EXPECT_TRUE(service_.CallsOf("rf_addbookinglog.asp").empty());
    EXPECT_EQ(book_->m_nBookingID, 0);

    dlg_.m_nSearchID = 31;
    ASSERT_TRUE(rf::BookOffer(dlg_, *hotel_, rate_, 17));
    const auto calls = service_.CallsOf("rf_addbookinglog.asp");
    ASSERT_EQ(calls.size(), 1u);
    auto param = [&](const char* key) { return calls[0].params.find(key)->second; };
    EXPECT_EQ(param("UserID"), dlg_.UserInfo.Get("UserID"));
    EXPECT_EQ(param("SearchID"), "31");
    EXPECT_EQ(param("TravelSiteID"), "17");
    EXPECT_EQ(param("HotelID"), "101");
    // The cost sent is the offer's subtotal with two decimals: 150.5 becomes "150.50".
    EXPECT_EQ(param("Cost"), "150.50");
    EXPECT_EQ(param("SessionID"), dlg_.UserInfo.Get("SessionID"));
    const int first = book_->m_nBookingID;
    EXPECT_GT(first, 0);
    EXPECT_EQ(dlg_.m_nBookingID, first);

    // A log that fails gives 0, not the previous booking's id; the booking goes on.
    PointAtStandIn(1);
    // BookOffer still returns true when the service cannot be reached, as logging must not stop a
    // booking. The id has to fall back to 0, or a later confirmation would be reported for the
    // previous booking.
    ASSERT_TRUE(rf::BookOffer(dlg_, *hotel_, rate_, 17));
    EXPECT_EQ(book_->m_nBookingID, 0);
    EXPECT_EQ(rf::BookingLogPath(1, 2, 3, 4, 5.0, 6),
              "/Roomfinch/Scripts/License/RF_AddBookingLog.asp?UserID=1&SearchID=2&TravelSiteID=3&HotelID=4&Cost=5.00&"
              "SessionID=6");
}

TEST_F(BookingLog, TheReportReachesTheService) {
    auto request = std::make_unique<ServiceRequest>();
    BookModel book(&dlg_);
    // Uses the sender the model has from its construction, which works on another thread. The join
    // below waits up to ten seconds, and without it the call list could be read before the request
    // arrived.
    book.m_fnSendReport(BookModel::ReportPath(5, 42, "ABC 123", 80));
    ASSERT_TRUE(rf::WorkerThreads::Instance().JoinAll(std::chrono::seconds(10)));
    const auto calls = service_.CallsOf("rf_setbookedflagex.asp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].target.find("ConfirmationNumber=ABC%20123&RewardPoints=80"), std::string::npos);
    EXPECT_EQ(calls[0].params.find("BookingID")->second, "42");
}

}  // namespace
