/*
 * Plays whole top-hotels walks by hand, without network, threads or windows. World wires a
 * TravelwebProcessingModel and a TopHotelsWalk to hooks that just record site-map requests and
 * searches, so the walk stands still until the test feeds the next event. The order is fixed:
 * Choose scripts the dialog, the kLoadTopHotels command opens it and sends the first request,
 * Reply answers with a site map and so starts a search, Offer adds rows, and Done ends the search
 * and moves the walk to the next location. The later tests work on LoadTopHotelsModel directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/TopHotels.h"
#include "platform/ManualScheduler.h"

using namespace rf;
using namespace rf::travelweb;

namespace {

// Outlives the progress window it describes: the window is destroyed when a walk ends, while this
// log stays in FakeView for the test to read. A second opening overwrites range and stop, but
// locations and steps keep adding up over the walks of one test.
struct ProgressLog {
    int range = -1;
    std::string heading;
    std::vector<std::string> locations;
    int steps = 0;
    bool open = false;
    // Held here and not in the window, because calling it closes the window and the function must
    // not be destroyed while it runs.
    std::function<void()> stop;
};

// Its lifetime stands for the window being open: construction sets log_.open and destruction
// clears it, so open being false tells a test that the owner has let the window go.
class FakeProgress final : public TopHotelsProgressView {
public:
    explicit FakeProgress(ProgressLog& log) : log_(log) { log_.open = true; }
    ~FakeProgress() override { log_.open = false; }
    void SetHeading(const std::string& text) override { log_.heading = text; }
    void SetLocation(const std::string& text) override { log_.locations.push_back(text); }
    void Step() override { ++log_.steps; }

private:
    ProgressLog& log_;
};

class FakeView final : public TravelwebProcessingView {
public:
    void ReadValues() override {}
    void ShowValues() override {}
    std::string ChooseFile(const BatchFileChoice&) override { return {}; }
    void PostCommand(int) override {}
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
    // Plays the modal dialog in one call. OnInitDialog has to come first, since the script in user
    // marks rows by position and needs the lists filled. The result tells Load (true) from Cancel
    // (false); with no script set the dialog counts as cancelled.
    bool RunLoadTopHotels(LoadTopHotelsModel& dialog) override {
        dialog.OnInitDialog();
        ++openings;
        return user ? user(dialog) : false;
    }
    std::unique_ptr<TopHotelsProgressView> OpenTopHotelsProgress(int range, std::function<void()> stop) override {
        progress.range = range;
        progress.stop = std::move(stop);
        return std::make_unique<FakeProgress>(progress);
    }

    RecordingTarget target;
    ManualScheduler timers;  // 2024-03-04
    std::function<bool(LoadTopHotelsModel&)> user;
    int openings = 0;
    ProgressLog progress;
};

// number is the walk's own mark for the request. Reply hands it back, and by it the walk tells the
// answer it waits for from a late one.
struct SiteMapRequest {
    std::string path;
    int locationId;
    std::uint64_t number;
};

// Five locations; the site map of a location lists it for the sites given.
struct World {
    World() {
        const char* names[] = {"Las Vegas", "Reno", "Boston", "Austin", "Denver"};
        // List position i has LocationID 101 + i, so position 1 is Reno with 102 and position 4 is
        // Denver with 105. The tests switch between the two ways of naming a location.
        for (int i = 0; i < 5; ++i) {
            auto loc = std::make_unique<CNameValue>();
            loc->SetInt("LocationID", 101 + i);
            loc->Set("Name", names[i]);
            // Two states for five locations leave ties in the State column, which the sort test
            // needs to see the names decide.
            loc->Set("State", i < 2 ? "NV" : "XX");
            loc->Set("Country", "USA");
            locations.Add(std::move(loc));
        }
        user.SetInt("UserID", 2006);
        user.SetInt("Hotelier", 0);
        TravelwebProcessingSession session;
        // The session holds plain pointers into this World. The lists and the user are declared
        // before the model, so they are destroyed after it.
        session.userInfo = &user;
        session.locationList = &locations;
        session.siteLocationMap = &siteMap;
        model = std::make_unique<TravelwebProcessingModel>(std::move(session));
        model->SetView(&view);
        model->m_fnStartLookup = [](std::unique_ptr<HotelLookupJob>) {};
        // Sharing the context keeps it readable after the model has dropped it, which the stop
        // test needs to look at bCancel.
        model->m_fnStartSiteThread = [this](std::shared_ptr<SiteSearchContext> ctx) { searches.push_back(ctx); };
        walk = std::make_unique<TopHotelsWalk>(*model, TopHotelsSession{&locations, &siteMap, &user});
        // The hooks capture this, so a World has to stay where it was built.
        walk->m_fnStartSiteMap = [this](const std::string& path, MessageTarget, int loc, std::uint64_t n) {
            requests.push_back({path, loc, n});
        };
        model->OnInitDialog();
    }
    // The user makes the given locations (by list position) active, selects some and presses Load.
    void Choose(std::vector<int> active, std::vector<int> selected, int site = 0) {
        // The vectors are captured by value, so the same script can run again at a later opening;
        // the stop test loads three times with one Choose.
        view.user = [=](LoadTopHotelsModel& d) {
            for (int i : active) d.m_Master.SetRowMarked(i, true);
            d.OnSelectionChanged();
            d.OnAdd();
            // These are positions in the active list, not in the master list. With {1, 2, 4}
            // active, position 2 is Denver.
            for (int i : selected) d.m_Active.SetRowMarked(i, true);
            d.m_nSite = site;
            d.m_strCount = "10";
            d.OnSelectionChanged();
            d.OnLoad();
            return true;
        };
    }
    // Builds a reply with a single map entry. Map(102, 17) ends in "RFLMap0=102-17|KEY102", which
    // says that site 17 serves location 102 under the search key KEY102.
    static std::string Map(int locationId, int siteId) {
        return "HTTP/1.1 200 OK\r\n\r\nSuccess=1\r\nRFLMapHeader=LocationID-TravelSiteID|SearchKey\r\n"
               "RFLMapEntries=1\r\nRFLMap0=" +
               std::to_string(locationId) + "-" + std::to_string(siteId) + "|KEY" + std::to_string(locationId) + "\r\n";
    }
    // n counts requests in the order they were sent, over all walks of the test. A request that
    // was not made throws from at() and fails the test.
    void Reply(std::size_t n, const std::string& body, bool ok = true) {
        walk->OnRflMapReply(requests.at(n).number, ok, body);
    }
    void Done(const std::shared_ptr<SiteSearchContext>& ctx) {
        Message msg(WM_SITE_SEARCH_DONE);
        msg.contextId = ctx->nContextId;
        msg.Attach(std::make_unique<std::shared_ptr<SiteSearchContext>>(ctx));
        model->OnMessage(msg);
    }
    // An offer of the latest search (or of the search given).
    void Offer(const std::string& name, const SiteSearchContext* from = nullptr) {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nTravelSiteID = 17;
        rec->szHotelName = name;
        Message msg(WM_HOTEL_RATE);
        // Without a given search the offer belongs to the latest one, and before any search it
        // carries context id 0. The id decides whether the model takes the offer as a row of the
        // running walk.
        if (!from && !searches.empty()) from = searches.back().get();
        msg.contextId = from ? from->nContextId : 0;
        msg.Attach(std::move(rec));
        model->OnMessage(msg);
    }

    CNameValueList locations, siteMap;
    CNameValue user;
    FakeView view;
    std::unique_ptr<TravelwebProcessingModel> model;
    std::unique_ptr<TopHotelsWalk> walk;
    std::vector<SiteMapRequest> requests;
    std::vector<std::shared_ptr<SiteSearchContext>> searches;
};

TEST(TopHotels, OnlyTheSelectedActiveLocationsAreSearchedInListOrder) {
    World w;
    EXPECT_TRUE(w.model->m_bLoadTopHotelsEnabled);
    // Reno, Boston and Denver active; Denver and Reno selected (the active list holds them in
    // master order: Reno, Boston, Denver).
    w.Choose({1, 2, 4}, {2, 0});
    w.model->OnCommand(kLoadTopHotels);
    EXPECT_EQ(w.view.progress.range, 2);
    EXPECT_EQ(w.view.progress.heading, "Retrieving top 10 hotels from:");
    EXPECT_TRUE(w.model->running);
    EXPECT_FALSE(w.model->m_bLoadInputEnabled);
    EXPECT_FALSE(w.model->m_bLoadTopHotelsEnabled);
    // One request is out at a time. The second location is not asked for until the first one's
    // search is done.
    ASSERT_EQ(w.requests.size(), 1u);
    EXPECT_EQ(w.requests[0].path, "RF_GetRFLMapEx.asp?LocationID=102&UserID=2006&Hotelier=0");
    EXPECT_EQ(w.view.progress.locations, std::vector<std::string>{"Reno"});

    w.Reply(0, World::Map(102, 17));
    ASSERT_EQ(w.searches.size(), 1u);
    const SiteSearchContext& ctx = *w.searches[0];
    EXPECT_EQ(ctx.nTravelSiteID, 17);
    EXPECT_EQ(ctx.nLocationID, 102);
    EXPECT_EQ(ctx.szSearchKey.str(), "KEY102");
    EXPECT_EQ(ctx.nTopHotelCount, 10);
    EXPECT_EQ(ctx.nPartnerTag, 0);
    // 2024-03-04 + 7 days, one night.
    EXPECT_EQ(ctx.nMonth, 3);
    EXPECT_EQ(ctx.nDay, 11);
    EXPECT_EQ(ctx.nYear, 2024);
    EXPECT_EQ(ctx.nNights, 1);
    // The walk puts the entries of the reply into the session's own site map, which started empty.
    EXPECT_EQ(w.siteMap.GetCount(), 1u);

    w.Offer("Silver Legacy");
    w.Offer("Eldorado");
    ASSERT_EQ(w.model->m_List.RowCount(), 2);
    // ItemData gives the row's id, which is what Row takes; the list position alone would not do.
    EXPECT_EQ(w.model->Row(static_cast<int>(w.model->m_List.ItemData(0)))->GetInt("LocationID"), 102);
    EXPECT_EQ(w.model->m_List.CellText(0, kColCheckin), "3/11/2024");
    EXPECT_EQ(w.model->m_List.CellText(0, kColCheckout), "3/12/2024");

    w.Done(w.searches[0]);
    EXPECT_EQ(w.view.progress.steps, 1);
    ASSERT_EQ(w.requests.size(), 2u);
    // Denver was named first in the selection, yet it comes second here: the list order counts.
    EXPECT_EQ(w.requests[1].locationId, 105);
    w.Reply(1, World::Map(105, 17));
    ASSERT_EQ(w.searches.size(), 2u);
    w.Done(w.searches[1]);

    // No location left: the walk ends with the rows ready to start.
    EXPECT_EQ(w.requests.size(), 2u);
    EXPECT_EQ(w.view.progress.steps, 2);
    EXPECT_FALSE(w.view.progress.open);
    EXPECT_FALSE(w.model->running);
    EXPECT_FALSE(w.model->topHotelMode);
    EXPECT_TRUE(w.model->topHotelRows);
    EXPECT_TRUE(w.model->m_bStartEnabled);
    EXPECT_TRUE(w.model->m_bSaveEnabled);
    EXPECT_TRUE(w.model->m_bLoadTopHotelsEnabled);
    EXPECT_EQ(w.model->m_strTitle, "Travelweb Processing: top 10 hotels");
    EXPECT_EQ(w.model->m_strStatusText, "Waiting to process transactions...");
    // Boston (103) was made active but not selected, so it keeps TActive alone, while the searched
    // Denver (105) is marked TProcessed.
    EXPECT_TRUE(w.locations.FindByInt("LocationID", 103)->GetBool("TActive"));
    EXPECT_FALSE(w.locations.FindByInt("LocationID", 103)->GetBool("TSelected"));
    EXPECT_FALSE(w.locations.FindByInt("LocationID", 103)->GetBool("TProcessed"));
    EXPECT_TRUE(w.locations.FindByInt("LocationID", 105)->GetBool("TProcessed"));
}

TEST(TopHotels, ALocationTheSiteDoesNotServeIsSkippedAtOnce) {
    // The chosen site is Orbitz (30): a map listing only Expedia, an empty reply and a failed one
    // each skip their location without a step; the last location is searched on Orbitz.
    World w;
    w.Choose({0, 1, 2, 3}, {0, 1, 2, 3}, 1);
    w.model->OnCommand(kLoadTopHotels);
    w.Reply(0, World::Map(101, 17));
    ASSERT_EQ(w.requests.size(), 2u);
    w.Reply(1, "");
    ASSERT_EQ(w.requests.size(), 3u);
    // The body would fit, as it lists 103 on site 30; the failure flag alone makes the walk skip
    // it.
    w.Reply(2, World::Map(103, 30), false);
    ASSERT_EQ(w.requests.size(), 4u);
    EXPECT_TRUE(w.searches.empty());
    EXPECT_EQ(w.view.progress.steps, 0);
    w.Reply(3, World::Map(104, 30));
    ASSERT_EQ(w.searches.size(), 1u);
    EXPECT_EQ(w.searches[0]->nTravelSiteID, 30);
    EXPECT_EQ(w.searches[0]->nOrbitzDepth, 1);
    w.Done(w.searches[0]);
    EXPECT_FALSE(w.model->topHotelMode);
    // No rows came: the list waits for input.
    EXPECT_EQ(w.model->m_strStatusText, "Waiting for input...");
    EXPECT_FALSE(w.model->m_bStartEnabled);
}

TEST(TopHotels, StopEndsTheWalkAndLateAnswersStartNothing) {
    World w;
    w.Choose({0, 1, 2}, {0, 1, 2});
    w.model->OnCommand(kLoadTopHotels);
    w.Reply(0, World::Map(101, 17));
    w.Offer("Bellagio");
    w.Done(w.searches[0]);
    ASSERT_EQ(w.requests.size(), 2u);

    // Stop while the second location's map is being fetched.
    w.view.progress.stop();
    EXPECT_FALSE(w.view.progress.open);
    EXPECT_FALSE(w.model->running);
    EXPECT_EQ(w.model->m_List.RowCount(), 1);
    // The number belongs to the stopped walk, so even a good map for the awaited location starts
    // no search.
    w.Reply(1, World::Map(102, 17));
    EXPECT_EQ(w.searches.size(), 1u);
    EXPECT_EQ(w.requests.size(), 2u);

    // A new walk; the first walk's late reply is not taken for the new request.
    w.model->OnCommand(kLoadTopHotels);
    ASSERT_EQ(w.requests.size(), 3u);
    // The body is just what the new walk waits for, a map of 101 on site 17. Its old request
    // number is the one thing that gives it away.
    w.Reply(1, World::Map(101, 17));
    EXPECT_EQ(w.searches.size(), 1u);
    EXPECT_EQ(w.requests.size(), 3u);

    // Stop during a search: the search is cancelled, and its done, should it still come, goes
    // nowhere.
    w.Reply(2, World::Map(101, 17));
    ASSERT_EQ(w.searches.size(), 2u);
    w.view.progress.stop();
    EXPECT_EQ(w.searches[1]->bCancel.load(), 1);
    w.Done(w.searches[1]);
    EXPECT_EQ(w.requests.size(), 3u);
    EXPECT_FALSE(w.model->running);

    // Offers the stopped search posted before it ended arrive during the next walk: they are not
    // that walk's rows.
    w.model->OnCommand(kLoadTopHotels);
    w.Reply(3, World::Map(101, 17));
    ASSERT_EQ(w.searches.size(), 3u);
    w.Offer("Late", w.searches[1].get());
    // Bellagio's row from the first walk is gone as well, so a new walk does not add to old rows.
    EXPECT_EQ(w.model->m_List.RowCount(), 0);
    w.Offer("Wynn");
    EXPECT_EQ(w.model->m_List.RowCount(), 1);
}

TEST(TopHotels, CancelChangesNothing) {
    World w;
    w.Choose({0}, {0});
    w.model->OnCommand(kLoadTopHotels);
    w.view.progress.stop();
    const int rows = w.model->m_List.RowCount();
    // Unmarks the location that the first opening selected, then cancels. TSelected must still be
    // true afterwards, so the dialog may not write to the location before Load.
    w.view.user = [](LoadTopHotelsModel& d) {
        d.m_Active.SetRowMarked(0, false);
        return false;  // Cancel
    };
    w.model->OnCommand(kLoadTopHotels);
    EXPECT_EQ(w.requests.size(), 1u);
    EXPECT_EQ(w.model->m_List.RowCount(), rows);
    EXPECT_FALSE(w.model->running);
    EXPECT_TRUE(w.locations.GetHead()->GetBool("TSelected"));
    // While a run goes on Load Top Hotels does nothing.
    w.model->running = true;
    w.model->OnCommand(kLoadTopHotels);
    // Three commands were sent, but the last came during a run and did not open the dialog.
    EXPECT_EQ(w.view.openings, 2);
}

TEST(TopHotels, TheChoiceSurvivesASecondOpening) {
    World w;
    w.Choose({0, 3, 4}, {1});
    w.model->OnCommand(kLoadTopHotels);
    w.view.progress.stop();
    // A fresh dialog model shares nothing with the first one but the location list, so the choice
    // must have been kept in the locations' own values.
    LoadTopHotelsModel again(&w.locations, CTime(w.view.timers.Now()));
    again.OnInitDialog();
    // The count is not part of what is kept: "10" was typed at the first opening, and the new
    // dialog shows its default again.
    EXPECT_EQ(again.m_strCount, "25");
    EXPECT_EQ(again.m_Master.RowCount(), 5);
    ASSERT_EQ(again.m_Active.RowCount(), 3);
    EXPECT_EQ(again.m_Active.CellText(1, 0), "Austin");
    EXPECT_FALSE(again.m_Active.IsRowMarked(0));
    EXPECT_TRUE(again.m_Active.IsRowMarked(1));
    EXPECT_FALSE(again.m_Active.IsRowMarked(2));
    EXPECT_TRUE(again.m_bRemoveEnabled);
    EXPECT_TRUE(again.m_bLoadEnabled);
    EXPECT_FALSE(again.m_bAddEnabled);
}

TEST(TopHotels, CalendarRules) {
    const CTime today = *CTime::FromLocal(2024, 3, 4, 9, 30);
    LoadTopHotelsModel d(nullptr, today);
    d.OnInitDialog();
    // The calendar dates lie at noon, although today was given as 9:30, so equal days compare
    // equal.
    auto day = [](int y, int m, int dd) { return *CTime::FromLocal(y, m, dd, 12); };
    EXPECT_EQ(d.m_arrivalFirst, day(2024, 3, 4));
    EXPECT_EQ(d.m_arrivalLast, day(2025, 3, 4));
    EXPECT_EQ(d.m_arrival, day(2024, 3, 11));
    EXPECT_EQ(d.m_departureFirst, day(2024, 3, 12));
    EXPECT_EQ(d.m_departureLast, day(2025, 3, 5));
    EXPECT_EQ(d.m_departure, day(2024, 3, 12));

    struct Case {
        bool arrival;  // the arrival calendar changed, else the departure one
        CTime picked;
        CTime arrivalAfter, departureAfter;
    };
    // The cases run in order on one dialog, and each starts from the dates the one before it left.
    // The second expects departure 3/21 because the first moved it there, so reordering them
    // changes the results.
    const Case cases[] = {
        {true, day(2024, 3, 20), day(2024, 3, 20), day(2024, 3, 21)},  // past the departure: moves along
        {true, day(2024, 3, 1), day(2024, 3, 4), day(2024, 3, 21)},    // before today: today
        {false, day(2024, 3, 4), day(2024, 3, 4), day(2024, 3, 5)},    // on the arrival: the day after
        {false, day(2024, 3, 2), day(2024, 3, 4), day(2024, 3, 5)},    // before it
        {false, day(2024, 3, 30), day(2024, 3, 4), day(2024, 3, 30)},  // after it: kept
        {true, day(2024, 3, 10), day(2024, 3, 10), day(2024, 3, 30)},  // an earlier arrival keeps it
    };
    for (const Case& c : cases) {
        if (c.arrival)
            d.OnArrivalChanged(c.picked);
        else
            d.OnDepartureChanged(c.picked);
        EXPECT_EQ(d.m_arrival, c.arrivalAfter) << c.picked.GetDay();
        EXPECT_EQ(d.m_departure, c.departureAfter) << c.picked.GetDay();
        EXPECT_EQ(d.m_departureFirst, NoonDaysAfter(d.m_arrival, 1));
    }
    d.OnLoad();
    // The last case leaves 3/10 to 3/30, which makes 20 nights.
    EXPECT_EQ(d.nights, 20);
    EXPECT_EQ(d.departureDay, 30);
    // 29 February a year on is 1 March.
    EXPECT_EQ(NoonYearAfter(day(2024, 2, 29)), day(2025, 3, 1));
}

TEST(TopHotels, ListsAddRemoveAndSort) {
    World w;
    LoadTopHotelsModel d(&w.locations, CTime(w.view.timers.Now()));
    d.OnInitDialog();
    EXPECT_FALSE(d.m_bAddEnabled);
    ASSERT_EQ(d.m_Master.ColumnCount(), 3);
    EXPECT_EQ(d.m_Master.Column(0)->width, 140);
    EXPECT_EQ(d.m_Active.Column(2)->tip, "Country Name");
    for (int i : {0, 2}) d.m_Master.SetRowMarked(i, true);
    d.OnSelectionChanged();
    EXPECT_TRUE(d.m_bAddEnabled);
    d.OnAdd();
    d.OnAdd();  // nothing twice
    ASSERT_EQ(d.m_Active.RowCount(), 2);
    EXPECT_FALSE(d.m_bRemoveEnabled);
    d.m_Active.SetRowMarked(0, true);
    d.OnSelectionChanged();
    d.OnRemove();
    ASSERT_EQ(d.m_Active.RowCount(), 1);
    EXPECT_EQ(d.m_Active.CellText(0, 0), "Boston");
    // Boston is still active but not marked, and an active location that is not selected gives
    // nothing to load.
    EXPECT_FALSE(d.m_bLoadEnabled);

    auto names = [&d] {
        std::string s;
        for (int r = 0; r < d.m_Master.RowCount(); ++r) s += d.m_Master.CellText(r, 0) + ",";
        return s;
    };
    // The first click on a column sorts it ascending and a second one turns it round; a click on
    // another column starts ascending again.
    d.OnColumnClick(d.m_Master, 0);
    EXPECT_EQ(names(), "Austin,Boston,Denver,Las Vegas,Reno,");
    d.OnColumnClick(d.m_Master, 0);
    EXPECT_EQ(names(), "Reno,Las Vegas,Denver,Boston,Austin,");
    // By state, then name: NV before XX.
    d.OnColumnClick(d.m_Master, 1);
    EXPECT_EQ(names(), "Las Vegas,Reno,Austin,Boston,Denver,");
    // The marks went with their rows.
    EXPECT_TRUE(d.m_Master.IsRowMarked(0));
    EXPECT_TRUE(d.m_Master.IsRowMarked(3));
}

}  // namespace
