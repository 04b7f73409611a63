/*
 * Drives the hotel editing dialog's model without a window or a network: a fake view records
 * messages and questions, and canned replies stand for the service and the map site. Open lends
 * the model the fixture's lists by pointer, so a test can change a record behind its back and see
 * what the model makes of it. Geocode lookups are not sent but queued in lookups, and Reply
 * answers the oldest one through OnMessage, as a worker's message would. Changes to a location are
 * gathered while the dialog is open and announced when it is left, so tests of the version script
 * have to switch location or call OnCancel first. Lists must be filled before Open and a lookup
 * started before Reply.
 */
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "maintenance/EditHotelsModel.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace {

using namespace rf::edithotels;
using rf::test::FakeEditHotelsView;

// Owns all the data the model works on. The context given to the model holds plain pointers to
// these members, so the model has to go before they do.
class EditHotels : public rf::test::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // The map source and the captured map form are globals that some tests set. Without the
        // reset here and in TearDown they would leak into the next test.
        ResetGlobals();
        FillLocations(locations);
        FillHotels(hotels);
        auto site = std::make_unique<CNameValue>();
        site->SetInt("TravelSiteID", 2);
        sites.Add(std::move(site));
        user.SetInt("UserID", 2001);
        // The default answer of the map site gives the city centre that GetDistances measures
        // from. A test wanting another reply must call ClearAnswers first.
        Answers("/py/maps.py", {200, "<a href=\"?mlt=36.1147&mln=-115.1728\">"});
    }
    void TearDown() override {
        // The model goes first, while the lists, the lock and the base fixture it may still use
        // are there.
        model.reset();
        ResetGlobals();
        MaintenanceTest::TearDown();
    }

    // A second call replaces the model and destroys the former one, so a reference kept from the
    // first call must not be used afterwards. Tests that open twice go on through the model member
    // for that reason.
    EditHotelsModel& Open(std::uint8_t automatic = 0, int locationId = 1) {
        EditHotelsContext c;
        c.LocationID = locationId;
        c.LocationList = &locations;
        c.HotelMap = &hotels;
        c.AliasMap = &aliases;
        c.TravelSites = &sites;
        c.UserInfo = &user;
        c.HotelLookupLock = &lock;
        c.PostedVersions = &posted;
        c.automatic = automatic;
        // The flag is read when the model asks, not when it is opened, so a test can flip it
        // later. The same holds for applyOk.
        c.siteThreadsRunning = [this] { return sitesRunning; };
        // Notes which location was asked for and hands back a fixed reply with its HTTP header.
        // The returned 0 lets the model go on to applyLocationBody.
        c.fetchLocation = [this](int id, std::string* reply) {
            fetched.push_back(id);
            *reply = "HTTP/1.1 200 OK\r\n\r\nlocation";
            return 0;
        };
        // The three arguments are joined into one text, so a single comparison checks them. The
        // version is written with three decimals, as in "1 1.234 HTTP/1.1 ...".
        c.applyLocationBody = [this](int id, double version, std::string_view reply) {
            applied.push_back(std::to_string(id) + " " + rf::FormatDouble(version, 3) + " " + std::string(reply));
            return applyOk;
        };
        model = std::make_unique<EditHotelsModel>(std::move(c));
        model->SetView(&view);
        // Nothing is started here: the request waits in lookups until the test answers it. That
        // makes "one in flight" a state a test can stop in and look at.
        model->m_fnStartGeocode = [this](std::unique_ptr<GeocodeRequest> r) { lookups.push_back(std::move(r)); };
        model->m_fnOpenWebsite = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        // The view and both hooks are in place before the dialog starts, so what it does at the
        // start already reaches the fakes.
        model->OnInitDialog();
        return *model;
    }
    // The names of the listed hotels, in row order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int r = 0; r < model->m_List.RowCount(); ++r) out.push_back(model->m_List.CellText(r, kColName));
        return out;
    }
    void Select(int hotelId) {
        // Rows are found by the hotel ID in their item data, because sorting moves them. Setting
        // the row is only half of a user's click; the model is then told of it, and fills its
        // fields and enables its buttons.
        model->m_List.SetSelectedRow(model->m_List.FindRowByItemData(hotelId));
        model->OnHotelSelChanged();
    }
    // Answers the oldest lookup.
    void Reply(bool succeeded, const std::string& body) {
        // Failing here leaves only this helper, not the test that called it, but it keeps front()
        // from being used on an empty queue.
        ASSERT_FALSE(lookups.empty());
        auto r = std::make_unique<GeocodeReply>();
        r->succeeded = succeeded;
        r->reply = "HTTP/1.1 200 OK\r\n\r\n" + body;
        // The ID is copied from the request, as it is the link from a reply back to its hotel. Row
        // numbers may have changed in the meantime.
        r->HotelID = lookups.front()->HotelID;
        // The request leaves the queue before its reply is delivered, since the model may start
        // the next lookup from inside OnMessage. What is in lookups afterwards is then new.
        lookups.erase(lookups.begin());
        rf::Message m(WM_GEOCODE_REPLY);
        m.Attach(std::move(r));
        EXPECT_TRUE(model->OnMessage(m));
    }

    CNameValueList locations, sites;
    CNameValueMap hotels;
    CNameValue aliases, user;
    std::recursive_mutex lock;
    PostedLocationVersions posted;
    bool sitesRunning = false, applyOk = true;
    std::vector<int> fetched;
    std::vector<std::string> applied, opened;
    // Requests the model has started and the test has not answered yet, oldest first.
    std::vector<std::unique_ptr<GeocodeRequest>> lookups;
    FakeEditHotelsView view;
    std::unique_ptr<EditHotelsModel> model;
};

TEST_F(EditHotels, OpensWithTheLocationsAndTheLocationsHotels) {
    EditHotelsModel& m = Open();
    ASSERT_EQ(m.m_Locations.size(), 3u);
    EXPECT_EQ(m.m_Locations[0].text, "Las Vegas, NV");
    EXPECT_EQ(m.m_Locations[1].text, "Paris, France");
    EXPECT_EQ(m.m_Locations[2].text, "Niagara Falls, ON");  // a Canadian name with a comma stands alone
    // Both choices start at the open location: the first index picks the list shown, the second is
    // the location in the hotel's details. They part when a hotel is to be moved.
    EXPECT_EQ(m.m_nLocationIndex, 0);
    EXPECT_EQ(m.m_nDetailsLocationIndex, 0);
    ASSERT_EQ(m.m_List.ColumnCount(), kColumnCount);
    EXPECT_EQ(m.m_List.Column(kColDistance)->caption, "Distance");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Aria Lane", "Golden Palm", "Silver Mesa"}));
    // The item data is the hotel ID, here Aria Lane's, and not a position.
    EXPECT_EQ(m.m_List.ItemData(0), 1003);
    EXPECT_EQ(m.m_List.CellText(2, kColLatitude), "36.1");
    EXPECT_EQ(m.m_List.CellText(2, kColDistance), "n/a");
    // An unknown distance is kept as -1 in the record and shown as "n/a".
    EXPECT_DOUBLE_EQ(hotels.FindByInt("HotelID", 1001)->GetDouble("Distance"), -1.0);
    EXPECT_FALSE(m.m_bDeleteEnabled || m.m_bTestWebsiteEnabled);
    EXPECT_EQ(m.m_nTimerID, -1);  // only an automatic run has the timer

    Select(1001);
    EXPECT_EQ(m.m_strName, "Silver Mesa");
    EXPECT_EQ(m.m_nRating, 4);
    EXPECT_EQ(m.m_bEnabled, 1);
    EXPECT_TRUE(m.m_bDeleteEnabled && m.m_bGetLongLatEnabled && m.m_bTestWebsiteEnabled);
    // Taking the selection away has to empty the fields and disable the buttons again, or they
    // would act on a hotel that is no longer chosen.
    model->m_List.SetSelectedRow(-1);
    model->OnHotelSelChanged();
    EXPECT_EQ(m.m_strName, "");
    EXPECT_FALSE(m.m_bDeleteEnabled || m.m_bTestWebsiteEnabled);
}

TEST_F(EditHotels, HeadersSortByTheirColumnAndUnknownDistancesLast) {
    EditHotelsModel& m = Open();
    // Golden Palm, 1002, is left at -1. By plain number it would come first; the comparison has to
    // put it behind 0.5 and 2.5.
    hotels.FindByInt("HotelID", 1001)->SetDouble("Distance", 2.5);
    hotels.FindByInt("HotelID", 1003)->SetDouble("Distance", 0.5);
    const struct {
        int column;
        std::vector<std::string> names;
    } clicks[] = {
        {kColDistance, {"Aria Lane", "Silver Mesa", "Golden Palm"}},  // "n/a" after the known ones
        {kColDistance, {"Golden Palm", "Silver Mesa", "Aria Lane"}},  // the second click puts it first
        {kColLatitude, {"Golden Palm", "Silver Mesa", "Aria Lane"}},
        {kColHotelID, {"Silver Mesa", "Golden Palm", "Aria Lane"}},
        {kColHotelID, {"Aria Lane", "Golden Palm", "Silver Mesa"}},
        {kColZip, {"Aria Lane", "Silver Mesa", "Golden Palm"}},  // equal zips keep their order
    };
    // The rows of the table build on each other: a click on the same column turns the direction
    // round, a click on another one starts upwards, and equal values keep the order left by the
    // click before.
    for (const auto& c : clicks) {
        m.OnColumnClick(c.column);
        EXPECT_EQ(Names(), c.names) << c.column << (m.m_List.m_bSortAscending ? " up" : " down");
    }
    // Ties of the number columns go by name.
    hotels.FindByInt("HotelID", 1002)->SetDouble("Latitude", 36.1);
    // The comparison reads column and direction from the list it is given, so setting them by hand
    // is enough. Both hotels now have latitude 36.1, and "Golden Palm" comes before "Silver Mesa".
    m.m_List.m_nSortColumn = kColLatitude;
    m.m_List.m_bSortAscending = true;
    EXPECT_LT(CompareHotelRecords(hotels.FindByInt("HotelID", 1002), hotels.FindByInt("HotelID", 1001), &m.m_List), 0);
    // A missing record compares as equal and is not read.
    EXPECT_EQ(CompareHotelRecords(nullptr, hotels.FindByInt("HotelID", 1001), &m.m_List), 0);
    // With column 9 two hotels of different names compare as equal, so the rule that ties go by
    // name is not used there.
    m.m_List.m_nSortColumn = 9;
    EXPECT_EQ(CompareHotelRecords(hotels.FindByInt("HotelID", 1002), hotels.FindByInt("HotelID", 1001), &m.m_List), 0);
}

TEST_F(EditHotels, LeavingALocationAnnouncesItsChangesOnce) {
    EditHotelsModel& m = Open();
    // Closing without a change posts no version.
    m.OnCancel();
    EXPECT_TRUE(Sent("Location_UpdateVersion.asp").empty());
    EXPECT_EQ(view.ended, std::vector<int>{2});

    Open();
    Select(1001);
    // One changed field is enough to mark Las Vegas, and the mark has to outlast the switch to
    // Paris.
    model->m_strZip = "89110";
    model->UpdateSelectedHotel();
    model->m_nLocationIndex = 1;  // Paris
    model->OnLocationSelChange();
    EXPECT_EQ(Names(), std::vector<std::string>{"Hotel du Nord"});
    // Choosing the location already shown must not announce Las Vegas a second time, nor should
    // the close that follows.
    model->m_nLocationIndex = 1;  // the same location again
    model->OnLocationSelChange();
    model->OnCancel();
    const auto bodies = SentBodies("Location_UpdateVersion.asp");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("LocationName=Las+Vegas&"), std::string::npos);
    // Las Vegas was loaded at version 1.234 and is announced as 1.24.
    EXPECT_NE(bodies[0].find("&Version=1.24&"), std::string::npos);
}

TEST_F(EditHotels, UpdateSendsTheEncodedFieldsAndKeepsThemInTheRecord) {
    EditHotelsModel& m = Open();
    Select(1001);
    // The address holds '&', '=' and '?'. Unencoded, the '&' would end the field early and "y=2"
    // would be read as a field of its own.
    m.m_strWebsite = "http://a.test/?x=1&y=2";
    m.m_strLocalPhone = "702&555";
    m.m_dLatitude = 36.25;
    m.m_bEnabled = 0;
    m.UpdateSelectedHotel();
    const auto bodies = SentBodies("Hotel_ModifyResult.asp");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("&HotelURL=http%3A%2F%2Fa.test%2F%3Fx%3D1%26y%3D2&"), std::string::npos);
    EXPECT_NE(bodies[0].find("&HotelLocalPhone=702%26555&"), std::string::npos);
    EXPECT_NE(bodies[0].find("&HotelID=1001&UserID=2001&Latitude=36.250000&Longitude=-115.170000&Enabled=0"),
              std::string::npos);
    const HotelRecord* hotel = hotels.FindByInt("HotelID", 1001);
    // The record keeps the plain text; the encoding is for the request only.
    EXPECT_EQ(hotel->Get("URL"), "http://a.test/?x=1&y=2");
    EXPECT_EQ(hotel->GetInt("Enabled"), 0);
    // Coordinates are written with six decimals, so 36.25 becomes "36.250000" in the request and
    // in the list, while a latitude just loaded shows as it came, "36.1".
    EXPECT_EQ(m.m_List.CellText(m.m_List.FindRowByItemData(1001), kColLatitude), "36.250000");
    EXPECT_EQ(m.m_Changes.changed, 1);
    EXPECT_TRUE(view.told.empty());
}

TEST_F(EditHotels, AFailedUpdateIsToldAndTheRecordGetsItsOldValuesBack) {
    Answers("Hotel_ModifyResult.asp", {500, "Server error"});
    EditHotelsModel& m = Open();
    Select(1001);
    m.m_strName = "Renamed";
    // The location is changed as well because it has to be restored too: the list is built by
    // LocationID, so a leftover 2 would take the hotel out of Las Vegas at the next rebuild.
    m.m_nDetailsLocationIndex = 1;  // moved to Paris
    m.UpdateSelectedHotel();
    const HotelRecord* hotel = hotels.FindByInt("HotelID", 1001);
    EXPECT_EQ(hotel->Get("Name"), "Silver Mesa");
    EXPECT_EQ(hotel->GetInt("LocationID"), 1);
    EXPECT_EQ(m.m_List.CellText(m.m_List.FindRowByItemData(1001), kColName), "Silver Mesa");
    EXPECT_EQ(m.m_strName, "Renamed");  // what was typed stays for another try
    ASSERT_EQ(view.told.size(), 1u);
    // A told message is title and text joined by '|'. The comparison stops at the first colon and
    // so does not depend on the reason given behind it.
    EXPECT_EQ(view.told[0].substr(0, view.told[0].find(':')),
              "Could not update hotel|Hotel Renamed could not be updated");
    EXPECT_EQ(m.m_Changes.changed, 0);
    // The failed update left no change behind, so closing has no version to announce.
    m.OnCancel();
    EXPECT_TRUE(Sent("Location_UpdateVersion.asp").empty());
}

TEST_F(EditHotels, CreateAndMoveRaiseEveryLocationTheyReach) {
    EditHotelsModel& m = Open();
    // A create without a details location goes to the current one; a failed one is told.
    Answers("Hotel_CreateResult.asp", {500, ""});
    // An index of -1 means no location is chosen in the details. The create then falls back to the
    // open location, ID 1.
    m.m_nDetailsLocationIndex = -1;
    m.m_strName = "new inn & suites";
    m.m_strCountry = "usa";
    m.OnCreateHotel();
    ASSERT_EQ(SentBodies("Hotel_CreateResult.asp").size(), 1u);
    // The name is capitalised word by word and its '&' is kept, encoded as %26.
    EXPECT_EQ(SentBodies("Hotel_CreateResult.asp")[0].substr(0, 45), "LocationID=1&HotelName=New+Inn+%26+Suites&Hot");
    EXPECT_NE(SentBodies("Hotel_CreateResult.asp")[0].find("&HotelCountry=Usa&"), std::string::npos);
    EXPECT_NE(SentBodies("Hotel_CreateResult.asp")[0].find("&UserID=2001&Alias2="), std::string::npos);
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_EQ(view.told[0].substr(0, 22), "Could not create hotel");
    EXPECT_EQ(m.m_Changes.changed, 0);

    // ClearAnswers also forgets the requests sent so far, which is why the Paris create is at
    // index 0 again.
    ClearAnswers();
    m.m_nDetailsLocationIndex = 1;  // created in Paris
    m.OnCreateHotel();
    EXPECT_EQ(SentBodies("Hotel_CreateResult.asp")[0].substr(0, 13), "LocationID=2&");
    EXPECT_TRUE(Names().size() == 3);  // it shows after a reload
    Select(1002);
    // A move touches two locations, the one the hotel leaves and the one it joins, and both need a
    // new version.
    m.m_nDetailsLocationIndex = 2;  // moved to Niagara Falls
    m.UpdateSelectedHotel();
    EXPECT_EQ(hotels.FindByInt("HotelID", 1002)->GetInt("LocationID"), 3);
    m.OnCancel();
    const auto bodies = SentBodies("Location_UpdateVersion.asp");
    // Location 1 lost a hotel, 2 got the created one and 3 the moved one. The failed create adds
    // nothing to this.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_NE(bodies[0].find("&LocationID=1"), std::string::npos);
    EXPECT_NE(bodies[1].find("&LocationID=2"), std::string::npos);
    EXPECT_NE(bodies[2].find("&LocationID=3"), std::string::npos);
}

TEST_F(EditHotels, DeleteAsksThenRemovesTheHotelOnlyWhenTheServiceSaysSo) {
    EditHotelsModel& m = Open();
    Select(1001);
    // A single "no" is queued for the first question; the later deletes are not held up by one.
    view.answers = {false};
    m.OnDeleteHotel();
    EXPECT_TRUE(Sent("Hotel_DeleteResult.asp").empty());
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0], "Are you sure you want to delete this hotel?");

    // The status is 200, yet the hotel stays: the model decides by the text of the reply, not by
    // the status alone.
    Answers("Hotel_DeleteResult.asp", {200, "Hotel is in use"});
    m.OnDeleteHotel();
    EXPECT_EQ(view.told, std::vector<std::string>{"Could not delete hotel|Hotel Silver Mesa could not be deleted"});
    EXPECT_NE(hotels.FindByInt("HotelID", 1001), nullptr);

    ClearAnswers();
    // The pointer is taken before the delete on purpose. The record leaves the map but must not be
    // destroyed, or the read of its name below would use freed memory.
    HotelRecord* record = hotels.FindByInt("HotelID", 1001);
    m.OnDeleteHotel();
    EXPECT_EQ(SentBodies("Hotel_DeleteResult.asp"), std::vector<std::string>{"HotelID=1001&UserID=2001"});
    EXPECT_EQ(hotels.FindByInt("HotelID", 1001), nullptr);
    EXPECT_EQ(record->Get("Name"), "Silver Mesa");  // kept alive while the dialog lives
    EXPECT_EQ(Names(), (std::vector<std::string>{"Aria Lane", "Golden Palm"}));
    // No neighbour is chosen after a delete, so a second press of the button cannot hit another
    // hotel.
    EXPECT_EQ(m.m_List.SelectedRow(), -1);
    EXPECT_FALSE(m.m_bDeleteEnabled);
    m.OnCancel();
    EXPECT_EQ(SentBodies("Location_UpdateVersion.asp").size(), 1u);
}

TEST_F(EditHotels, ReloadAppliesTheLocationUnlessSitesSearch) {
    EditHotelsModel& m = Open();
    sitesRunning = true;
    m.ReloadLocation();
    EXPECT_TRUE(fetched.empty());
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_NE(view.told[0].find("while a search is running"), std::string::npos);

    sitesRunning = false;
    // The record is moved by hand so that a rebuilt list would show two hotels. Three names after
    // the failed apply prove that the list was not rebuilt.
    hotels.FindByInt("HotelID", 1002)->SetInt("LocationID", 2);  // as if the reply had moved it
    applyOk = false;                                             // an unusable reply leaves the list as it was
    m.ReloadLocation();
    EXPECT_EQ(Names().size(), 3u);
    applyOk = true;
    m.ReloadLocation();
    // Two fetches, one for each reload after the search ended. The refused reload did not get as
    // far as fetching.
    EXPECT_EQ(fetched, (std::vector<int>{1, 1}));
    EXPECT_EQ(applied.back(), "1 1.234 HTTP/1.1 200 OK\r\n\r\nlocation");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Aria Lane", "Silver Mesa"}));
}

TEST_F(EditHotels, TestWebsiteOpensOnlyWebAddresses) {
    EditHotelsModel& m = Open();
    const struct {
        const char* typed;
        const char* opened;  // "": refused
    } cases[] = {
        {"www.hotel.test/rooms", "http://www.hotel.test/rooms"},
        {" HTTPS://secure.test ", "HTTPS://secure.test"},
        {"http://a.test", "http://a.test"},
        {"file:///etc/passwd", ""},
        {"ftp://files.test", ""},
        {"javascript://x%0Aalert(1)", ""},
        {"", ""},
        {"http://", ""},
    };
    for (const auto& c : cases) {
        opened.clear();
        view.told.clear();
        m.m_strWebsite = c.typed;
        m.OnTestWebsite();
        // The case's expected address and the fixture's record of opened ones share the name
        // opened; only the one with "c." is the expectation.
        if (*c.opened) {
            EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.typed;
            EXPECT_TRUE(view.told.empty()) << c.typed;
        } else {
            EXPECT_TRUE(opened.empty()) << c.typed;
            EXPECT_EQ(view.told.size(), 1u) << c.typed;
        }
    }
}

TEST_F(EditHotels, TheSweepLooksUpEachRowOnceOneAtATimeAndCloses) {
    g_strMapSource = "Yahoo";
    EditHotelsModel& m = Open(1);
    EXPECT_EQ(view.scheduler.PeriodOf(kGeocodeTimer), kGeocodeTimerPeriodMs);
    // The fake scheduler runs on Advance instead of real time, so the tick comes exactly when the
    // test asks for it.
    view.scheduler.SetHandler([&](int id) { m.OnTimer(id); });
    view.scheduler.Advance(kGeocodeTimerPeriodMs);
    // The first tick stops the timer. From then on the replies drive the sweep, each one starting
    // the next lookup.
    EXPECT_FALSE(view.scheduler.IsRunning(kGeocodeTimer));
    // Aria Lane has no address: the sweep passes it and starts with Golden Palm.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0]->HotelID, 1002);
    EXPECT_EQ(lookups[0]->host, "maps.yahoo.test");
    EXPECT_EQ(lookups[0]->path.find("/py/maps.py?"), 0u);
    EXPECT_FALSE(lookups[0]->hasPostBody);
    EXPECT_TRUE(m.m_bLookupRunning);
    EXPECT_FALSE(m.GeocodeSelectedHotel());  // one in flight
    // A click on a header meanwhile: the reply still finds its hotel.
    m.OnColumnClick(kColName);
    // The reply brings more than coordinates: the zip is taken into the record too.
    Reply(true, "slt=36.12&sln=-115.16&zip=89109&country=us");
    const HotelRecord* palm = hotels.FindByInt("HotelID", 1002);
    EXPECT_DOUBLE_EQ(palm->GetDouble("Latitude"), 36.12);
    EXPECT_EQ(palm->Get("Zip"), "89109");
    // The sweep saves the hotel it has looked up by itself; nobody presses an update button.
    ASSERT_EQ(SentBodies("Hotel_ModifyResult.asp").size(), 1u);
    EXPECT_NE(SentBodies("Hotel_ModifyResult.asp")[0].find("&HotelID=1002&"), std::string::npos);
    // A failed lookup goes on to the next row, and the last reply closes the dialog.
    ASSERT_EQ(lookups.size(), 1u);
    // The sort in between has not upset the sweep: it goes on with the hotel not looked up yet and
    // does not repeat 1002.
    EXPECT_EQ(lookups[0]->HotelID, 1001);
    Reply(false, "");
    EXPECT_TRUE(lookups.empty());
    EXPECT_FALSE(m.m_bLookupRunning);
    EXPECT_EQ(view.ended, std::vector<int>{2});
    EXPECT_EQ(SentBodies("Location_UpdateVersion.asp").size(), 1u);
    // A failed lookup is not told in an automatic run, where a message would wait for a user.
    EXPECT_TRUE(view.told.empty());
}

TEST_F(EditHotels, RepliesWithoutCoordinatesOrForAGoneHotelChangeNothing) {
    g_strMapSource = "yahoo";
    EditHotelsModel& m = Open();
    Select(1002);
    m.OnGetLongLat();
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_FALSE(m.m_bGeocodeAll);
    // Half a position is not used, and no update is sent. The lookup still counts as finished, or
    // the next OnGetLongLat would start nothing and Reply would find an empty queue.
    Reply(true, "slt=40.75");  // a latitude alone
    m.OnGetLongLat();
    // The hotel goes while its lookup is out. The reply carries only the ID, so the model finds no
    // hotel and drops it.
    hotels.Remove(hotels.FindByInt("HotelID", 1002), true);
    Reply(true, "slt=40.75&sln=-73.99");
    EXPECT_TRUE(Sent("Hotel_ModifyResult.asp").empty());
    EXPECT_TRUE(lookups.empty());  // a single lookup starts nothing further

    // With any other map source nothing is looked up; an automatic run still closes.
    g_strMapSource = "Google";
    // This opens a new model in automatic mode, and the reference m from above is dead from here
    // on.
    Open(1);
    model->OnTimer(kGeocodeTimer);
    EXPECT_TRUE(lookups.empty());
    EXPECT_EQ(view.ended, std::vector<int>{2});
}

TEST_F(EditHotels, MsnLookupsPostTheCapturedForm) {
    g_strMapSource = "MSN";
    g_strMapSiteFormAction = "http://www.mapsite.test/home.aspx?src=1";
    g_strMapSiteViewState = "dDw=";
    EditHotelsModel& m = Open();
    Select(2001);
    model->m_nLocationIndex = 1;
    // Hotel 2001 belongs to Paris, so that location has to be shown before its row can be chosen.
    model->OnLocationSelChange();
    Select(2001);
    m.OnGetLongLat();
    ASSERT_EQ(lookups.size(), 1u);
    // Host and path are both cut from the captured form address, and the query stays with the
    // path.
    EXPECT_EQ(lookups[0]->host, "www.mapsite.test");
    EXPECT_EQ(lookups[0]->path, "/home.aspx?src=1");
    EXPECT_TRUE(lookups[0]->hasPostBody);
    // The captured state ends in '=', which has to be encoded in a form body.
    EXPECT_NE(lookups[0]->postBody.find("__VIEWSTATE=dDw%3D&"), std::string::npos);
    EXPECT_NE(lookups[0]->postBody.find("ARegionSelect=4&"), std::string::npos);
    Reply(true,
          "<input id=\"MapForm_TextLatitude\" type=\"hidden\" value=\"48.87\"><input id=\"MapForm_TextLongitude\" "
          "type=\"hidden\" value=\"2.36\">");
    // The position is read from the values of the page's two hidden inputs.
    EXPECT_DOUBLE_EQ(hotels.FindByInt("HotelID", 2001)->GetDouble("Longitude"), 2.36);
}

TEST_F(EditHotels, DistancesFromTheCityCentre) {
    EditHotelsModel& m = Open();
    m.GetDistances();
    const auto sent = Sent("/py/maps.py");
    // One request fetches the centre; the distances themselves are worked out from the coordinates
    // in the records.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].host, "maps.yahoo.test");
    EXPECT_EQ(sent[0].target,
              "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=&csz=Las+Vegas%2C+NV&country=us"
              "&Get%A0Map=Get+Map");
    const int palm = m.m_List.FindRowByItemData(1002), mesa = m.m_List.FindRowByItemData(1001);
    EXPECT_EQ(m.m_List.CellText(palm, kColDistance), "n/a");  // no coordinates
    EXPECT_LT(hotels.FindByInt("HotelID", 1002)->GetDouble("Distance"), 0);
    // The centre is 36.1147, -115.1728 and the hotel 36.1, -115.17. The 0.0147 degrees of latitude
    // make a little over one mile, and the 0.0028 of longitude bring it to 1.027.
    EXPECT_EQ(m.m_List.CellText(mesa, kColDistance), "1.027");
    EXPECT_NEAR(hotels.FindByInt("HotelID", 1001)->GetDouble("Distance"), 1.027, 0.0005);
    EXPECT_EQ(Names()[0], "Aria Lane");  // not sorted again

    // A centre outside the map site's countries, or a reply without it, changes nothing.
    ClearAnswers();
    Answers("/py/maps.py", {200, "nothing"});
    // The distance goes back to unknown first; otherwise the 1.027 from above would hide whether
    // the second call had written anything.
    hotels.FindByInt("HotelID", 1001)->SetDouble("Distance", -1);
    m.GetDistances();
    EXPECT_DOUBLE_EQ(hotels.FindByInt("HotelID", 1001)->GetDouble("Distance"), -1);
}

}  // namespace
