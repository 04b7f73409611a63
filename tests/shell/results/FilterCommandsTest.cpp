// The seven filter commands: what follows each dialog's OK and Cancel (values back, the grid
// refilled, every page's filter buttons), with scripted dialogs; and the Hotel Filter's location
// refresh against the in-process stand-in of the service.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "platform/Threads.h"
#include "results/FilterDialogs.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/results/SmartSearchModel.h"
#include "tests/results/ResultsFixture.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace {

using namespace std::chrono_literals;

// Writes "Buttons" (side-by-side) and "SmartButtons" (Flexible Search) into the view's calls as
// the pages redraw their filter buttons, so one trace shows the order of the steps.
struct ButtonTrace : HotelRatesObserver, SmartSearchObserver {
    // Points at the view's own vector, so these entries and the view's "RefreshGrid" land in one
    // sequence. Run() clears that vector in place, which keeps the pointer good.
    std::vector<std::string>* calls;
    const char* name;
    ButtonTrace(std::vector<std::string>* c, const char* n) : calls(c), name(n) {}
    // One override answers for both observer interfaces, so the same type can watch either page;
    // name tells which of them called.
    void FilterButtonsChanged() override { calls->push_back(name); }
};

// The runners of the seven dialogs: each acts as the user would (changes something) and ends with
// `result` (1 OK, 2 Cancel); ran counts the dialogs shown.
struct ScriptedDialogs {
    // The runners read this through `this` when a dialog is shown, so a test can set it after
    // construction. For the same reason the object must stay where it was built while its runners
    // are installed.
    int result = 1;
    int ran = 0;
    ScriptedDialogs() {
        rf::SetDialogRunner<rf::PriceFilterModel>([this](rf::PriceFilterModel& m) {
            ++ran;
            // OnOK() runs here even when the dialog ends with Cancel. The Cancel case still
            // expects a maximum of 0, which shows that the command carries the values back only
            // after a result of 1.
            EXPECT_FALSE(m.OnOK("10", "500", true));
            return result;
        });
        rf::SetDialogRunner<rf::RatingFilterModel>([this](rf::RatingFilterModel& m) {
            ++ran;
            // The index counts from 0, so [2] is three stars; the cases read it back as
            // m_bShowStars3.
            m.m_bStar[2] = 0;
            return result;
        });
        rf::SetDialogRunner<rf::NameFilterModel>([this](rf::NameFilterModel& m) {
            ++ran;
            // The blanks around the word are deliberate: the OK case expects the keyword "Plaza"
            // without them.
            EXPECT_FALSE(m.OnOK({" Plaza ", "", "", ""}));
            return result;
        });
        rf::SetDialogRunner<rf::DistanceFilterModel>([this](rf::DistanceFilterModel& m) {
            ++ran;
            m.m_nSelected = 9;  // "2.50 miles"
            m.OnOK();
            return result;
        });
        rf::SetDialogRunner<rf::AmenitiesFilterModel>([this](rf::AmenitiesFilterModel& m) {
            ++ran;
            m.SelectAll(true);
            // Unlike the price runner, this one confirms the model only for OK. SelectAll() by
            // itself must leave AmenityList unchanged, which the Cancel case checks.
            if (result == 1) m.OnOK();
            return result;
        });
        rf::SetDialogRunner<rf::HotelFilterModel>([this](rf::HotelFilterModel& m) {
            ++ran;
            m.SelectAll(false);
            if (result == 1) m.OnOK();
            return result;
        });
        rf::SetDialogRunner<rf::WebsiteFilterModel>([this](rf::WebsiteFilterModel& m) {
            ++ran;
            m.SelectAll(false);
            // One site is picked again after all were cleared, so OK confirms a partial selection
            // rather than an empty one.
            m.m_Lines[0].selected = true;
            if (result == 1) m.OnOK();
            return result;
        });
    }
    ~ScriptedDialogs() {
        // The installed lambdas hold `this`, so they must go before the object does. Afterwards
        // these dialogs have no runner, a state that the last part of the search test depends on.
        rf::SetDialogRunner<rf::PriceFilterModel>({});
        rf::SetDialogRunner<rf::RatingFilterModel>({});
        rf::SetDialogRunner<rf::NameFilterModel>({});
        rf::SetDialogRunner<rf::DistanceFilterModel>({});
        rf::SetDialogRunner<rf::AmenitiesFilterModel>({});
        rf::SetDialogRunner<rf::HotelFilterModel>({});
        rf::SetDialogRunner<rf::WebsiteFilterModel>({});
    }
};

struct FilterWorld : ResultsWorld {
    SmartSearchModel smart{&dlg};
    ButtonTrace ratesTrace{&view.calls, "Buttons"}, smartTrace{&view.calls, "SmartButtons"};
    // A copy of the process-wide table. As a member initializer it is taken before the constructor
    // body registers the handlers, so the destructor can put back the table as it was.
    rf::CommandTable saved = rf::MainCommands();
    FilterWorld() {
        ResetGlobals();
        dlg.m_pSmartSearchTab = &smart;
        rates.m_nSelectedLocationID = 7;
        rates.SetObserver(&ratesTrace);
        smart.SetObserver(&smartTrace);
        auto amenity = std::make_unique<CNameValue>();
        // Starts unselected, so that the runner's SelectAll(true) makes a difference the OK case
        // can see.
        amenity->ParseAssignments("Amenity=Pool|Description=Pool|Selected=FALSE", '|');
        dlg.AmenityList.Add(std::move(amenity));
        for (int id : {17, 2}) {
            auto site = std::make_unique<CNameValue>();
            site->SetInt("TravelSiteID", id);
            site->Set("DisplayName", "Site" + rf::FormatInt(id));
            // Written as the number 1. The Website cases rely on it: OK replaces it by the text
            // "FALSE", Cancel leaves the 1.
            site->SetInt("UseWebsite", 1);
            dlg.TravelSites.Add(std::move(site));
        }
        rf::RegisterMainDialogHandlers();
        // The Hotel Filter asks the service for the version: it has none newer.
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        // Answers each request without a network, with the same body whatever was asked.
        rf::SetHttpTransport([](const rf::HttpTransportRequest&, rf::HttpTransportReply& r) {
            r.status = 200;
            r.body = "Success=1\r\nLocationVersion=2.06\r\n";
            return true;
        });
    }
    ~FilterWorld() {
        // Transport and retry pause are process-wide, so they are reset for the tests that follow.
        rf::SetHttpTransport(nullptr);
        rf::SetHttpRetryPause(nullptr);
        rf::MainCommands() = saved;
    }
    // The trace of one command, from an empty trace.
    std::vector<std::string> Run(int command) {
        // Setting up the world may already have left calls in the view; they do not belong to the
        // command.
        view.calls.clear();
        // Run() of the table returns false for a command that is greyed in the given menu state,
        // so this helper suits only commands that are enabled at the moment.
        EXPECT_TRUE(rf::MainCommands().Run(command, dlg, dlg.MenuStateNow()));
        return view.calls;
    }
};

using Trace = std::vector<std::string>;
// The order is part of what is tested: the distance filter redraws the buttons before it refills
// the grid, while the price, rating, name, amenities and hotel filters refill first.
const Trace kRefillThenButtons = {"RefreshGrid", "Buttons", "SmartButtons"};
const Trace kButtons = {"Buttons", "SmartButtons"};
const Trace kButtonsThenRefill = {"Buttons", "SmartButtons", "RefreshGrid"};

}  // namespace

TEST(FilterCommands, WhatFollowsOkAndCancel) {
    struct Case {
        int command;
        // How the dialog ends, 1 for OK and 2 for Cancel; it is handed to ScriptedDialogs before
        // the command runs.
        int result;
        Trace trace;
        // Looks at the state left behind, which the trace cannot show: a Cancel may give the same
        // trace as an OK, as with the amenities.
        std::function<void(const FilterWorld&)> check;
    };
    const std::vector<Case> cases = {
        {rf::ID_PRICE_FILTER, 1, kRefillThenButtons,
         [](const FilterWorld& w) {
             // The runner typed "10" and "500" as text; they arrive as numbers.
             EXPECT_EQ(w.dlg.m_dPriceMax, 500);
             EXPECT_EQ(w.dlg.m_dPriceMin, 10);
             EXPECT_EQ(w.dlg.m_bHideOutOfRange, 1);
             // The side-by-side page's copies and its lists' grey range follow.
             EXPECT_EQ(w.rates.m_dPriceMax, 500);
             EXPECT_EQ(w.rates.m_dPriceMin, 10);
             EXPECT_EQ(w.rates.m_List.m_dRangeMax, 500);
             EXPECT_EQ(w.rates.m_List.m_dRangeMin, 10);
             EXPECT_TRUE(w.rates.m_bFilterOn[kPriceFilter]);
             EXPECT_TRUE(w.smart.m_bFilterOn[kPriceFilter]);
         }},
        {rf::ID_PRICE_FILTER, 2, kButtons,
         [](const FilterWorld& w) {
             // The buttons are redrawn after Cancel too, but the typed 500 must reach neither the
             // dialog nor the page's list.
             EXPECT_EQ(w.dlg.m_dPriceMax, 0);
             EXPECT_EQ(w.rates.m_List.m_dRangeMax, 0);
         }},
        {rf::ID_RATING_FILTER, 1, kRefillThenButtons,
         [](const FilterWorld& w) {
             EXPECT_EQ(w.dlg.m_bShowStars3, 0);
             EXPECT_TRUE(w.smart.m_bFilterOn[kRatingFilter]);
         }},
        {rf::ID_RATING_FILTER, 2, kButtons, [](const FilterWorld& w) { EXPECT_EQ(w.dlg.m_bShowStars3, 1); }},
        {rf::ID_NAME_FILTER, 1, kRefillThenButtons,
         [](const FilterWorld& w) { EXPECT_EQ(w.dlg.m_strNameKeywords[0], "Plaza"); }},
        {rf::ID_NAME_FILTER, 2, kButtons, [](const FilterWorld& w) { EXPECT_EQ(w.dlg.m_strNameKeywords[0], ""); }},
        {rf::ID_DISTANCE_FILTER, 1, kButtonsThenRefill,
         [](const FilterWorld& w) {
             // The chosen entry reads "2.50 miles" and must arrive as 2.5, both here and in the
             // page's copy. Cancel of this filter leaves the trace empty.
             EXPECT_EQ(w.dlg.m_dDistanceMax, 2.5);
             EXPECT_EQ(w.rates.m_dDistanceMax, 2.5);
             EXPECT_TRUE(w.smart.m_bFilterOn[kDistanceFilter]);
         }},
        {rf::ID_DISTANCE_FILTER, 2, {}, [](const FilterWorld& w) { EXPECT_EQ(w.dlg.m_dDistanceMax, 0); }},
        {rf::ID_AMENITIES_FILTER, 1, kRefillThenButtons,
         [](const FilterWorld& w) { EXPECT_TRUE(w.dlg.AmenityList.GetHead()->GetBool("Selected")); }},
        // Cancel still refills.
        {rf::ID_AMENITIES_FILTER, 2, kRefillThenButtons,
         [](const FilterWorld& w) { EXPECT_FALSE(w.dlg.AmenityList.GetHead()->GetBool("Selected")); }},
        {rf::ID_HOTEL_FILTER, 1, {"BeginWaitCursor", "EndWaitCursor", "RefreshGrid", "Buttons", "SmartButtons"},
         [](const FilterWorld& w) {
             // The wait cursor comes first in the trace after OK and Cancel alike, because the
             // service is asked before the dialog is shown. What Cancel spares is the selection:
             // hotel 101 keeps its UseHotel.
             EXPECT_FALSE(w.dlg.HotelMap.FindByInt("HotelID", 101)->GetBool("UseHotel"));
             EXPECT_TRUE(w.rates.m_bFilterOn[kHotelFilter]);
         }},
        {rf::ID_HOTEL_FILTER, 2, {"BeginWaitCursor", "EndWaitCursor", "RefreshGrid", "Buttons", "SmartButtons"},
         [](const FilterWorld& w) { EXPECT_TRUE(w.dlg.HotelMap.FindByInt("HotelID", 101)->GetBool("UseHotel")); }},
        // Website never refills.
        {rf::ID_WEBSITE_FILTER, 1, kButtons,
         [](const FilterWorld& w) {
             // Compared as text on purpose: "FALSE" proves that OK rewrote the value, which
             // started as 1.
             EXPECT_EQ(w.dlg.TravelSites.GetTail()->Get("UseWebsite"), "FALSE");
             EXPECT_TRUE(w.smart.m_bFilterOn[kWebsiteFilter]);
         }},
        {rf::ID_WEBSITE_FILTER, 2, {}, [](const FilterWorld& w) { EXPECT_EQ(w.dlg.TravelSites.GetTail()->GetInt("UseWebsite"), 1); }},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, since the commands change filter values and buttons that
        // would leak into the next one. dialogs is declared after it and so goes first, taking its
        // runners along.
        FilterWorld w;
        ScriptedDialogs dialogs;
        dialogs.result = c.result;
        EXPECT_EQ(w.Run(c.command), c.trace) << c.command << " ended with " << c.result;
        // Without this count a command that showed no dialog could pass the cases whose expected
        // trace is empty.
        EXPECT_EQ(dialogs.ran, 1);
        c.check(w);
    }
}

TEST(FilterCommands, WebsiteFilterDoesNothingDuringASearchAndNoDialogDoesNothing) {
    FilterWorld w;
    {
        // The block ends the life of the runners early, so that the loop after it meets commands
        // without a dialog.
        ScriptedDialogs dialogs;
        w.dlg.m_nOutstandingSites = 3;
        w.view.calls.clear();
        // Called directly, past the menu state, to show that the handler itself turns away while
        // sites are outstanding. The table's own refusal is tested separately below.
        w.dlg.OnWebsiteFilter();
        EXPECT_TRUE(w.view.calls.empty());
        EXPECT_EQ(dialogs.ran, 0);
        // Its menu entry is greyed meanwhile, too.
        EXPECT_FALSE(rf::MainCommands().Run(rf::ID_WEBSITE_FILTER, w.dlg, w.dlg.MenuStateNow()));
        // The other filters do not test whether a search runs; the Hotel Filter asks the service
        // nothing meanwhile.
        EXPECT_EQ(w.Run(rf::ID_HOTEL_FILTER), (Trace{"RefreshGrid", "Buttons", "SmartButtons"}));
        // The running search changes nothing for this filter: its trace is the same as when no
        // search runs.
        EXPECT_EQ(w.Run(rf::ID_RATING_FILTER), kRefillThenButtons);
        // Needed for the loop below: with sites outstanding the Website Filter would be greyed and
        // Run() would report a failure. The loop also expects no wait cursor from the Hotel
        // Filter, so without a dialog it does not get as far as asking the service.
        w.dlg.m_nOutstandingSites = 0;
    }
    // Without a window's dialog a command changes nothing.
    for (int id : {rf::ID_PRICE_FILTER, rf::ID_AMENITIES_FILTER, rf::ID_HOTEL_FILTER, rf::ID_WEBSITE_FILTER})
        EXPECT_TRUE(w.Run(id).empty()) << id;
}

// ---- the Hotel Filter's refresh against the stand-in ----

namespace {

class HotelFilterRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        rf::Settings().Clear();
        ResetGlobals();
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        ASSERT_TRUE(service.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service.Error();
        service.Register(standIn);
        ASSERT_TRUE(standIn.Start()) << standIn.Error();
        // Comes before the host is read from the settings in the next statement.
        standIn.ConfigureClient(rf::Settings());
        g_strServiceHost = rf::ShellSetting(rf::setting::kServiceHost);
        g_nServicePort = 443;
        g_bServiceSsl = 1;
        auto location = std::make_unique<CNameValue>();
        // Older than the service's 2.060000 and not marked as needing an update, so the first
        // refresh has to ask for the version and then finds a reason to download.
        location->ParseAssignments("LocationID=1|Name=Las Vegas|State=NV|Country=USA|Version=2.050000|NeedsUpdating=FALSE", '|');
        dlg.LocationList.Add(std::move(location));
        dlg.m_nLocationID = 1;
        service.Database().SetVersion("2.060000");
    }
    void TearDown() override {
        rf::SetDialogRunner<rf::HotelFilterModel>({});
        // Workers are cancelled and joined, for at most five seconds, before the server stops and
        // the settings and globals are reset, since a thread still running could use them.
        rf::WorkerThreads::Instance().CancelAndJoinAll(5s);
        // One test has already stopped the server by then, so Stop() has to bear a second call.
        standIn.Stop();
        rf::SetHttpRetryPause(nullptr);
        rf::Settings().Clear();
        ResetGlobals();
    }
    // The head is location 1 from SetUp. The test that adds location 5 relies on Add() putting it
    // behind.
    CNameValue& Location() { return *dlg.LocationList.GetHead(); }
    // Counts since the start of the test and is not reset between steps, so the expected numbers
    // grow from one step to the next.
    std::size_t Calls(const char* script) const { return service.CallsOf(script).size(); }

    rf::standin::StandIn standIn;
    rf::standin::ServiceStandIn service{rf::standin::Demo()};
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
};

}  // namespace

TEST_F(HotelFilterRefresh, WhenTheLocationIsDownloaded) {
    // Taken from the service's own data, so the check does not depend on how many hotels the demo
    // holds.
    const std::size_t demoHotels = service.Database().HotelsOf(1).size();
    // 2.05 here, 2.06 at the service: downloaded, applied with the service's version.
    dlg.RefreshLocationForHotelFilter(1);
    EXPECT_EQ(Calls("RF_GetLocationVersion.asp"), 1u);
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 1u);
    EXPECT_EQ(dlg.HotelMap.GetCount(), demoHotels);
    // Exact comparison works here, because the stored text and the literal stand for the same
    // decimal and convert to the same double.
    EXPECT_EQ(Location().GetDouble("Version"), 2.06);
    // Back at 0 means that each wait cursor begun was also ended.
    EXPECT_EQ(view.waitCursorDepth, 0);
    // Equal versions: asked, not downloaded.
    dlg.RefreshLocationForHotelFilter(1);
    EXPECT_EQ(Calls("RF_GetLocationVersion.asp"), 2u);
    // Still the one download of the first step; only the count of version questions has moved.
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 1u);
    // A location that needs updating is downloaded without asking, with its own version.
    Location().SetBool("NeedsUpdating", 1);
    dlg.RefreshLocationForHotelFilter(1);
    // Unchanged, as the flag skips the version question, while the download count goes from 1 to
    // 2.
    EXPECT_EQ(Calls("RF_GetLocationVersion.asp"), 2u);
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 2u);
    EXPECT_EQ(Location().GetDouble("Version"), 2.06);
    // The applied download clears the flag; otherwise each later refresh would download again.
    EXPECT_FALSE(Location().GetBool("NeedsUpdating"));
    // During a search nothing is asked.
    service.RaiseLocationVersion();
    dlg.m_nOutstandingSites = 2;
    dlg.RefreshLocationForHotelFilter(1);
    EXPECT_EQ(Calls("RF_GetLocationVersion.asp"), 2u);
    // Reset so that the silence of the next call is due to the unknown location and not to a
    // running search.
    dlg.m_nOutstandingSites = 0;
    // A location the list does not hold asks nothing.
    dlg.RefreshLocationForHotelFilter(42);
    // Two version questions and two downloads make 4; counting the calls of all scripts also
    // catches a request to some other one.
    EXPECT_EQ(service.Calls().size(), 4u);
}

TEST_F(HotelFilterRefresh, FailuresLeaveTheHotels) {
    dlg.RefreshLocationForHotelFilter(1);
    const std::size_t hotels = dlg.HotelMap.GetCount();
    // With no hotels loaded, the later comparisons would hold even if a failure had emptied the
    // map.
    ASSERT_GT(hotels, 0u);
    // A newer version whose download is a 500 error page: the hotels and the version stay.
    service.RaiseLocationVersion();
    service.FailLocationDownloads(true);
    dlg.RefreshLocationForHotelFilter(1);
    // One download from the first refresh and one that failed: the attempt was made, and the error
    // page did not lead to another.
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 2u);
    EXPECT_EQ(dlg.HotelMap.GetCount(), hotels);
    // Keeping the old number matters: had the newer one been stored, the next refresh would find
    // equal versions and not fetch the missing data.
    EXPECT_EQ(Location().GetDouble("Version"), 2.06);
    // A version reply without its key reads as 0: nothing downloaded (the stand-in does not know
    // location 5).
    auto other = std::make_unique<CNameValue>();
    // Version 1 is above the 0 that the reply reads as, so the service does not count as newer.
    other->ParseAssignments("LocationID=5|Name=Nowhere|Version=1", '|');
    dlg.LocationList.Add(std::move(other));
    dlg.RefreshLocationForHotelFilter(5);
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 2u);
    // A silent service: nothing changes.
    standIn.Stop();
    // With the flag set the version question is skipped, so it is the download itself that meets
    // the stopped server.
    Location().SetBool("NeedsUpdating", 1);
    dlg.RefreshLocationForHotelFilter(1);
    EXPECT_EQ(dlg.HotelMap.GetCount(), hotels);
    // The flag survives the failure, so a later refresh tries the download again.
    EXPECT_TRUE(Location().GetBool("NeedsUpdating"));
    // The failing paths have to end the wait cursor as well.
    EXPECT_EQ(view.waitCursorDepth, 0);
}

TEST_F(HotelFilterRefresh, CancelKeepsTheRefreshButNotTheSelections) {
    HotelRatesModel rates{&dlg};
    rates.m_nSelectedLocationID = 1;
    dlg.m_pRatesTab = &rates;
    std::size_t listed = 0;
    rf::SetDialogRunner<rf::HotelFilterModel>([&](rf::HotelFilterModel& m) {
        listed = m.m_Lines.size();
        // Clears the selection and then cancels: if the cleared lines were written back, the
        // hotels would lose UseHotel.
        m.SelectAll(false);
        return 2;
    });
    dlg.OnHotelFilter();
    EXPECT_EQ(Calls("RF_GetLocation.asp"), 1u);
    EXPECT_GT(listed, 0u);
    // No hotels were loaded before the command, so a full list in the dialog shows that the
    // refresh ran first and that the lines were made from its result.
    EXPECT_EQ(listed, dlg.HotelMap.GetCount());
    for (const CNameValue* hotel : dlg.HotelMap) EXPECT_TRUE(hotel->GetBool("UseHotel"));
    // dlg outlives the local rates, so it must not keep the pointer.
    dlg.m_pRatesTab = nullptr;
}
