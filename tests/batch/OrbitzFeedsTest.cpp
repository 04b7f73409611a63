// The Orbitz Processing dialog's service feeds without the service: the rows the list and batch
// replies make, the input dialogs' models, the requests, the wait between empty batches on a manual
// clock, and the chaining of batch runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "batch/OrbitzFeeds.h"
#include "batch/OrbitzProcessingModel.h"
#include "foundation/Globals.h"
#include "platform/ManualScheduler.h"
#include "platform/Messages.h"

using namespace rf;
using namespace rf::orbitz;

namespace {

// Checks the feed logic without network or threads, by catching what the model sends and handing
// it made-up replies. The first tests call the row builders, the request paths and the input
// dialogs' models directly. The later ones use Feeds, which wires a model to this view, a manual
// clock and callbacks that merely record requests. A test delivers a reply as a message, then
// advances the clock or runs the posted commands to see what the model does next. The feed
// switches are globals, so Feeds saves them before setting its own and restores them at the end.
struct FeedView final : OrbitzProcessingView {
    RecordingTarget target;
    ManualScheduler timers;
    std::vector<int> commands;
    int closes = 0;
    int startAnotherBox = 0;  // what ReadValues reads from "Start another session"
    OrbitzProcessingModel* model = nullptr;

    void ReadValues() override { model->startAnother = startAnotherBox; }
    void ShowValues() override {}
    std::string ChooseFile(const OrbitzFileChoice&) override { return ""; }
    void PostCommand(int id) override { commands.push_back(id); }
    void PostClose() override { ++closes; }
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
};

// Copies the global switches when it is constructed and puts them back when destroyed, so a test
// that fails halfway still leaves the next one the old values.
struct SwitchSaver {
    std::uint8_t omh = g_bLoadNextOMH, travelweb = g_bLoadNextTravelweb;
    int properties = g_nOrbitzProperties;
    ~SwitchSaver() {
        g_bLoadNextOMH = omh;
        g_bLoadNextTravelweb = travelweb;
        g_nOrbitzProperties = properties;
    }
};

// Builds a reply as the service would send it, header included. One line "HI|1" gives "Hotels=1"
// followed by "Hotel0=HI|1". Empty lines are counted and numbered too, so a test can leave a gap
// among the hotels.
std::string Reply(const std::vector<std::string>& lines) {
    std::string text = "HTTP/1.1 200 OK\r\n\r\nHotels=" + std::to_string(lines.size()) + "\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) text += "Hotel" + std::to_string(i) + "=" + lines[i] + "\r\n";
    return text;
}

std::unique_ptr<OrbitzFeedReply> FeedReply(const std::string& body, bool ok = true) {
    auto r = std::make_unique<OrbitzFeedReply>();
    r->ok = ok;
    // A failed reply keeps its default body and length; the text passed in is ignored.
    if (ok) {
        r->body = body;
        r->length = static_cast<int>(body.size());
    }
    return r;
}

struct Feeds {
    // Declared first, so it saves the globals before the constructor's body changes them and
    // restores them after every other member is gone.
    SwitchSaver switches;
    CNameValue user;
    FeedView view;
    std::unique_ptr<OrbitzProcessingModel> model;
    int omhLists = 0;
    std::vector<std::unique_ptr<ChainCodeListRequest>> chainLists;
    std::vector<std::unique_ptr<SearchBatchRequest>> batches;
    std::vector<std::int64_t> batchTimes;  // the clock at each batch request

    // The switches are set before the model exists, and the callbacks and the view before
    // OnInitDialog, which may already start a feed through them. With init false a test can fill
    // in the model's fields first and call OnInitDialog itself.
    explicit Feeds(bool omh = false, bool travelweb = false, bool init = true) {
        g_bLoadNextOMH = omh;
        g_bLoadNextTravelweb = travelweb;
        OrbitzProcessingSession session;
        session.userInfo = &user;
        model = std::make_unique<OrbitzProcessingModel>(std::move(session));
        model->m_fnStartOmhList = [this](MessageTarget) { ++omhLists; };
        model->m_fnStartChainCodeList = [this](std::unique_ptr<ChainCodeListRequest> r) { chainLists.push_back(std::move(r)); };
        model->m_fnStartSearchBatch = [this](std::unique_ptr<SearchBatchRequest> r) {
            batches.push_back(std::move(r));
            // Kept in step with batches, so the same index gives a request and the time it was
            // made.
            batchTimes.push_back(view.timers.NowMs());
        };
        // Lookup jobs are dropped, so a started run never prices anything here.
        model->m_fnStartLookup = [](std::unique_ptr<HotelLookupJob>) {};
        view.model = model.get();
        view.timers.SetHandler([this](int id) { model->OnTimer(id); });
        model->SetView(&view);
        if (init) model->OnInitDialog();
    }
    // Members are destroyed in reverse order, which would remove the recording vectors before the
    // model whose callbacks write to them. Resetting the model here makes it go first.
    ~Feeds() { model.reset(); }

    // Hands the reply to the model at once, on the caller's thread, as the attachment of a message
    // with the given id.
    void Deliver(unsigned id, std::unique_ptr<OrbitzFeedReply> reply) {
        Message msg(id, 0, 0);
        msg.Attach(std::move(reply));
        model->OnMessage(msg);
    }
    // Runs the commands the dialog posted to itself, as its window would.
    void RunPosted() {
        std::vector<int> posted;
        // The swap empties the view's list first, so commands posted by these handlers wait for
        // the next call and can't disturb the loop.
        posted.swap(view.commands);
        for (int id : posted) model->OnCommand(id);
    }
    // True only when all five are enabled. A false result doesn't show that all are disabled, so a
    // test for that has to look at each one.
    bool InputButtons() const {
        const OrbitzProcessingModel& m = *model;
        return m.m_bFileEnabled && m.m_bOmhEnabled && m.m_bPropsEnabled && m.m_bNextOEnabled && m.m_bNextTEnabled;
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int i = 0; i < model->m_List.RowCount(); ++i) cells.push_back(model->m_List.CellText(i, column));
        return cells;
    }
};

}  // namespace

TEST(OrbitzFeedRows, AnOmhListMakesItsPassesInStayOrder) {
    // Three hotels (an empty line among them), four searches of two nights from 05/01/2008.
    const std::string reply = Reply({" HI | 58093 ", "", "MC|1234", "XX|4040"});
    const auto rows = OmhListRows(reply, "05/01/2008", 4, 2);
    // Three hotels times four searches; the empty line takes a number in the reply but makes no
    // row.
    ASSERT_EQ(rows.size(), 12u);
    const char* stays[4][2] = {{"05/01/2008", "05/03/2008"}, {"05/03/2008", "05/05/2008"},
                               {"05/05/2008", "05/07/2008"}, {"05/07/2008", "05/09/2008"}};
    const char* aliases[3] = {"HI:58093", "MC:1234", "XX:4040"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CNameValue& row = *rows[i];
        SCOPED_TRACE(i);
        // The hotel changes fastest: row 7 is hotel 7 % 3 = 1, "MC:1234", in stay 7 / 3 = 2, from
        // 05/05 to 05/07.
        EXPECT_EQ(row.Get("OrbitzInternalAlias"), aliases[i % 3]);
        EXPECT_EQ(row.Get("CheckinDate"), stays[i / 3][0]);
        EXPECT_EQ(row.Get("CheckoutDate"), stays[i / 3][1]);
        EXPECT_EQ(row.GetInt("Nights"), 2);
        EXPECT_EQ(row.Get("Status"), "U");
        // Rows from a list carry no search id, unlike those of a batch.
        EXPECT_FALSE(row.Exists("OrbitzSearchID"));
    }
    EXPECT_EQ(rows[0]->Get("ChainCode"), "HI");
    // The spaces around "HI" and "58093" in the reply are trimmed.
    EXPECT_EQ(rows[0]->Get("PropertyID"), "58093");
    // No rows without a readable start, searches or properties; a length of 0 nights is held to 1.
    EXPECT_TRUE(OmhListRows(reply, "13/45/2008", 4, 2).empty());
    EXPECT_TRUE(OmhListRows(reply, "05/01/2008", 0, 2).empty());
    // The count is too large for a 32-bit integer and no hotel lines follow; the result has to be
    // an empty list, not a huge loop or allocation.
    EXPECT_TRUE(OmhListRows("Hotels=999999999999\r\n", "05/01/2008", 4, 2).empty());
    EXPECT_EQ(OmhListRows(reply, "05/01/2008", 1, 0)[0]->Get("CheckoutDate"), "05/02/2008");
}

TEST(OrbitzFeedRows, BatchLinesThatCannotBePricedAreSkipped) {
    // On a clock with summer time, so that a stay across its start has a day of 23 hours.
    struct Zone {
        // Both members are initialised before the constructor's body changes TZ. The value is
        // copied into a string because setenv may invalidate the pointer that getenv returned.
        std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
        bool had = std::getenv("TZ") != nullptr;
        Zone() {
            setenv("TZ", "America/Los_Angeles", 1);
            tzset();
        }
        ~Zone() {
            // A variable that was not set is removed again, since an empty TZ is not the same as
            // none. The tzset call after it makes the C library take up the change.
            if (had)
                setenv("TZ", saved.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } zone;
    struct Case {
        const char* line;
        bool kept;
        int nights;
    } cases[] = {
        {" 901 | HI | 58093 | 2030-03-14 | 2030-03-16 ", true, 2},
        {"902|MC|1234|03/14/2030|03/17/2030", true, 3},
        {"903|XX|4040|03/14/2030|not a date", false, 0},  // unreadable check-out
        {"904|XX|4040|03/14/2030|03/14/2030", false, 0},  // no night
        {"905|XX|4040|03/14/2030|03/10/2030", false, 0},  // check-out before check-in
        {"", false, 0},
        {"906|SI|777|2030-03-09|2030-03-10", true, 1},  // across the clocks' change in March
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(c.line);
    const auto rows = SearchBatchRows(Reply(lines));
    std::size_t r = 0;
    for (const Case& c : cases) {
        if (!c.kept) continue;
        // r counts only the lines that should be kept. Checking it before indexing turns a missing
        // row into a failure instead of a read past the end, and the size check after the loop
        // catches surplus rows.
        ASSERT_LT(r, rows.size());
        SCOPED_TRACE(c.line);
        EXPECT_EQ(rows[r]->GetInt("Nights"), c.nights);
        ++r;
    }
    ASSERT_EQ(rows.size(), r);
    EXPECT_EQ(rows[0]->Get("OrbitzSearchID"), "901");
    EXPECT_EQ(rows[0]->Get("OrbitzInternalAlias"), "HI:58093");
    // The line gave 2030-03-14; rows hold dates as month/day/year whichever form the service used.
    EXPECT_EQ(rows[0]->Get("CheckinDate"), "03/14/2030");
    EXPECT_EQ(rows[0]->Get("CheckoutDate"), "03/16/2030");
}

TEST(OrbitzFeedRequests, TheCodesAndKeywordsGoEncodedAsOneValueEach) {
    // The second argument holds positions in the code list: 2 and 0 pick "XX" and "HI", which come
    // out quoted and in list order.
    EXPECT_EQ(ChainCodeText({"HI", "MC", "XX"}, {2, 0}), "'HI','XX'");  // list order, whatever the clicks
    EXPECT_EQ(ChainCodeText({"HI"}, {}), "");
    ChainCodeListRequest request;
    request.chainCodes = "'HI','MC'";
    request.keywords = {"Bay & Inn", "a=b", ""};
    // A comma, an ampersand or an equals sign inside a value is escaped, so it can't end the value
    // or begin another parameter; a space becomes a plus. The empty third keyword is still sent,
    // as a name without a value.
    EXPECT_EQ(ChainCodeListPath(request),
              "/Roomfinch/scripts/License/RF_GetOrbitzOMHEx.asp?ChainCodes='HI'%2C'MC'&Keyword1=Bay+%26+Inn"
              "&Keyword2=a%3Db&Keyword3=");
    // The flag selects the page, and the parameters keep their form; an empty code list still
    // sends ChainCodes=.
    request.omh = false;
    request.chainCodes.clear();
    EXPECT_EQ(ChainCodeListPath(request).rfind("/Roomfinch/scripts/License/RF_GetOrbitzTravelweb.asp?ChainCodes=&", 0), 0u);
    SearchBatchRequest batch;
    batch.travelwebData = 1;
    batch.appKey = 321;
    batch.properties = 250;
    EXPECT_EQ(SearchBatchPath(batch),
              "/Roomfinch/Scripts/License/RF_GetOrbitzSearchData.asp?Properties=250&TravelwebData=1&AppKey=321");
}

TEST(OrbitzFeedDialogs, TheNumbersAreHeldToTheirRanges) {
    struct Case {
        bool omhDialog;
        const char* searches;
        const char* length;
        int errorField;  // 0: accepted
        const char* message;
    } cases[] = {
        {true, "120", "90", 0, ""},
        {true, "121", "1", LoadOrbitzOmhModel::IDC_SEARCHES, "Please enter an integer between 1 and 120."},
        {true, "1", "0", LoadOrbitzOmhModel::IDC_LENGTH, "Please enter an integer between 1 and 90."},
        {true, "x", "1", LoadOrbitzOmhModel::IDC_SEARCHES, "Please enter an integer."},
        {false, "90", "90", 0, ""},
        {false, "91", "1", LoadHotelsModel::IDC_SEARCHES, "Please enter an integer between 1 and 90."},
        {false, "1", "0", LoadHotelsModel::IDC_LENGTH, "Please enter an integer between 1 and 90."},
        {false, "1", "-3", LoadHotelsModel::IDC_LENGTH, "Please enter an integer between 1 and 90."},
        {false, "1", "91", LoadHotelsModel::IDC_LENGTH, "Please enter an integer between 1 and 90."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.searches) + " " + c.length);
        std::optional<FeedFieldError> e;
        // The two dialogs differ in their limit on searches, 120 against 90, and share the limit
        // of 90 nights, so each is tried at its limit and just outside it.
        if (c.omhDialog) {
            LoadOrbitzOmhModel m;
            m.searchesText = c.searches;
            m.lengthText = c.length;
            e = m.OnOK();
        } else {
            LoadHotelsModel m;
            m.searchesText = c.searches;
            m.lengthText = c.length;
            e = m.OnOK();
        }
        // No error is mapped to control 0 and an empty text, which lets accepted and refused input
        // share the same two comparisons.
        EXPECT_EQ(e ? e->controlId : 0, c.errorField);
        EXPECT_EQ(e ? e->text : std::string(), c.message);
    }
}

TEST(OrbitzFeedDialogs, TheCalendarRunsAYearFromTodayWithAWeekAheadChosen) {
    const CTime now = *CTime::FromLocal(2030, 2, 26, 17, 45);
    const FeedCalendar c = FeedCalendarOf(now);
    // The time of day is dropped: 17:45 becomes 12:00 on all three dates. A week after 26 February
    // 2030 is 5 March, as that February has 28 days.
    EXPECT_EQ(c.first, *CTime::FromLocal(2030, 2, 26, 12));
    EXPECT_EQ(c.last, *CTime::FromLocal(2031, 2, 26, 12));
    EXPECT_EQ(c.selected, *CTime::FromLocal(2030, 3, 5, 12));
}

TEST(OrbitzFeedDialogs, TheRadioRefillsTheCodesFromTheUserRecord) {
    CNameValue user;
    user.Set("OrbitzOMHChainCodes", "HI,,MC,");
    user.Set("OrbitzTravelwebChainCodes", "SI");
    LoadHotelsModel m;
    m.userInfo = &user;
    m.OnInitDialog(CTime::GetCurrentTime());
    // The empty entries between and after the commas are dropped and don't become blank codes.
    EXPECT_EQ(m.chainCodes, (std::vector<std::string>{"HI", "MC"}));
    m.selected = {1};
    m.OnPropertiesChanged(1);
    EXPECT_EQ(m.chainCodes, (std::vector<std::string>{"SI"}));
    // Position 1 meant "MC" in the old list and doesn't exist in the new one, so the selection has
    // to be cleared along with the refill.
    EXPECT_TRUE(m.selected.empty());
    // OnOK accepts the fields although no code or keyword is chosen. HasCriteria is the separate
    // test for that, and one keyword in any slot, here the last, satisfies it.
    ASSERT_FALSE(m.OnOK());
    EXPECT_FALSE(m.HasCriteria());
    m.keywords[2] = "bay";
    EXPECT_TRUE(m.HasCriteria());
}

TEST(OrbitzFeeds, CancelSendsNothingAndLeavesTheButtons) {
    Feeds f;
    int omhRuns = 0, hotelRuns = 0;
    f.model->m_fnRunLoadOmh = [&](LoadOrbitzOmhModel&) {
        ++omhRuns;
        return 0;
    };
    f.model->m_fnRunLoadHotels = [&](LoadHotelsModel& m) {
        ++hotelRuns;
        // The keyword is filled in before the dialog is cancelled, so criteria alone must not
        // cause a request.
        m.keywords[0] = "Inn";
        return 0;
    };
    f.model->OnCommand(kOmh);
    f.model->OnCommand(kProps);
    // "&Load" with neither a code nor a keyword asks for nothing either.
    f.model->m_fnRunLoadHotels = [&](LoadHotelsModel& m) {
        ++hotelRuns;
        return m.OnOK() ? 0 : 1;
    };
    f.model->OnCommand(kProps);
    EXPECT_EQ(omhRuns, 1);
    EXPECT_EQ(hotelRuns, 2);
    EXPECT_EQ(f.omhLists, 0);
    EXPECT_TRUE(f.chainLists.empty());
    EXPECT_TRUE(f.InputButtons());
}

TEST(OrbitzFeeds, AListReplyFillsTheListAndTheButtonsComeBack) {
    Feeds f;
    f.user.Set("OrbitzOMHChainCodes", "HI,MC");
    f.model->m_fnRunLoadHotels = [](LoadHotelsModel& m) {
        // Both positions of the user record's "HI,MC" are chosen, which gives the quoted pair
        // checked below.
        m.selected = {0, 1};
        m.keywords = {"Bay Inn", "", ""};
        m.date = *CTime::FromLocal(2030, 5, 1, 12);
        m.searchesText = "2";
        m.lengthText = "3";
        return m.OnOK() ? 0 : 1;
    };
    f.model->OnCommand(kProps);
    ASSERT_EQ(f.chainLists.size(), 1u);
    EXPECT_EQ(f.chainLists[0]->chainCodes, "'HI','MC'");
    EXPECT_TRUE(f.chainLists[0]->omh);
    EXPECT_EQ(f.model->omhStartDate, "05/01/2030");
    // Joined with "or" so that a single button left enabled fails the check: no second feed can be
    // started while this one is pending.
    EXPECT_FALSE(f.model->m_bFileEnabled || f.model->m_bOmhEnabled || f.model->m_bPropsEnabled ||
                 f.model->m_bNextOEnabled || f.model->m_bNextTEnabled);

    f.Deliver(WM_ORBITZ_LIST_REPLY, FeedReply(Reply({"HI|1", "MC|2"})));
    EXPECT_TRUE(f.InputButtons());
    EXPECT_EQ(f.Column(kColChainCode), (std::vector<std::string>{"HI", "MC", "HI", "MC"}));
    // Two searches of three nights from 05/01: the first pass checks out on 05/04, and the second
    // starts that day and checks out on 05/07.
    EXPECT_EQ(f.Column(kColCheckout), (std::vector<std::string>{"05/04/2030", "05/04/2030", "05/07/2030", "05/07/2030"}));
    EXPECT_EQ(f.model->m_strTitle, "Orbitz Processing: OMH Properties");
    EXPECT_EQ(f.model->m_strStatusText, "Waiting to process transactions...");
    EXPECT_TRUE(f.model->m_bStartEnabled);
    EXPECT_TRUE(f.view.commands.empty());  // no automatic start asked for

    // A failed request, or a reply without properties, leaves the list waiting for input.
    for (bool ok : {false, true}) {
        f.model->OnCommand(kOmh);  // no dialog runner: nothing sent
        f.Deliver(WM_ORBITZ_LIST_REPLY, FeedReply("Hotels=0\r\n", ok));
        EXPECT_EQ(f.model->m_strStatusText, "Waiting for input...");
        EXPECT_TRUE(f.InputButtons());
    }
}

TEST(OrbitzFeeds, TheInitialisationStartsTheFeedTheSwitchesName) {
    struct Case {
        const char* name;
        bool omhStart, loadNextOmh, loadNextTravelweb;
        int omhLists;
        std::vector<int> posted;
    } cases[] = {
        {"OMH start", true, true, false, 1, {}},  // the OMH start comes first
        {"-LoadNextOMH", false, true, true, 0, {kNextOmh}},
        {"-LoadNextTravelweb", false, false, true, 0, {kNextTravelweb}},
        {"none", false, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Initialisation is held back so that the start date, searches and threads are in place
        // when OnInitDialog reads them.
        Feeds f(c.loadNextOmh, c.loadNextTravelweb, false);
        f.model->threads = 3;
        if (c.omhStart) {
            f.model->omhStartDate = "05/01/2030";
            f.model->omhSearches = 2;
            f.model->omhLengthOfStay = 0;  // -omhlos 0
            f.model->outputPath = "/nonexistent/out.txt";
        }
        f.model->OnInitDialog();
        EXPECT_EQ(f.omhLists, c.omhLists);
        // The OMH start posts no command yet: it requests its list directly, and the start of the
        // run follows only once the reply has filled the list.
        EXPECT_EQ(f.view.commands, c.posted);
        const bool started = c.omhLists > 0 || !c.posted.empty();
        EXPECT_EQ(f.model->autoStart, started);
        EXPECT_EQ(f.model->m_bFileEnabled, !started);
        EXPECT_EQ(f.model->m_bOmhEnabled, !started);
        // When a feed starts by itself the index follows from threads, 3 giving 2; otherwise it
        // ends at 4 and the 3 has no effect.
        EXPECT_EQ(f.model->threadsIndex, started ? 2 : 4);
        EXPECT_EQ(f.model->m_bBatchRowShown, c.loadNextOmh || c.loadNextTravelweb);
        if (c.omhStart) {
            EXPECT_EQ(f.model->omhLengthOfStay, 1);
            f.Deliver(WM_ORBITZ_LIST_REPLY, FeedReply(Reply({"HI|1"})));
            // A length of 0 was raised to 1, so the two searches from 05/01 check out on 05/02 and
            // 05/03.
            EXPECT_EQ(f.Column(kColCheckout), (std::vector<std::string>{"05/02/2030", "05/03/2030"}));
            EXPECT_EQ(f.view.commands, std::vector<int>{kStart});
        }
    }
}

TEST(OrbitzFeeds, EmptyBatchesWaitLongerEachTimeAndAFailureWaitsFourSeconds) {
    Feeds f(true);
    // Set after Feeds has saved the old value, so it is restored at the end, and before the posted
    // command builds the request that reads it.
    g_nOrbitzProperties = 40;
    f.RunPosted();  // the first "Next O" of the initialisation
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_EQ(f.batches[0]->properties, 40);
    EXPECT_EQ(f.batches[0]->appKey, f.model->appKey);
    EXPECT_EQ(f.batches[0]->travelwebData, 0);
    f.Deliver(WM_ORBITZ_BATCH_REPLY, FeedReply(Reply({"77|HI|1|05/01/2030|05/03/2030"})));
    EXPECT_EQ(f.Column(kColChainCode), std::vector<std::string>{"HI"});
    EXPECT_EQ(f.view.commands, std::vector<int>{kStart});  // started at once
    // Drops the posted start, which RunPosted would otherwise carry out in the middle of the waits
    // below.
    f.view.commands.clear();

    // Four empty replies: each next request follows 2, 4, 6 and 8 seconds later.
    f.model->OnCommand(kNextOmh);
    for (int i = 0; i < 4; ++i) {
        f.Deliver(WM_ORBITZ_BATCH_REPLY, FeedReply(Reply({})));
        EXPECT_TRUE(f.InputButtons());
        const std::size_t before = f.batches.size();
        // The limit of 20 simulated seconds ends the loop if no request comes. When the wait
        // expires the model only posts the command, so RunPosted has to follow each step of the
        // clock.
        for (int s = 0; s < 20 && f.batches.size() == before; ++s) {
            f.view.timers.Advance(1000);
            f.RunPosted();
        }
        ASSERT_EQ(f.batches.size(), before + 1);
    }
    std::vector<std::int64_t> waits;
    // Index 2 is the first request made after an empty reply. The clock stands still between a
    // request and its reply, so each difference is exactly the wait.
    for (std::size_t i = 2; i < f.batchTimes.size(); ++i) waits.push_back((f.batchTimes[i] - f.batchTimes[i - 1]) / 1000);
    EXPECT_EQ(waits, (std::vector<std::int64_t>{2, 4, 6, 8}));
    EXPECT_TRUE(f.model->autoStart);
    EXPECT_FALSE(f.view.timers.IsRunning(kBatchWaitTimer));

    // A failed request: the next one 4 s later.
    f.Deliver(WM_ORBITZ_BATCH_REPLY, FeedReply("", false));
    const std::int64_t failed = f.view.timers.NowMs();
    const std::size_t before = f.batches.size();
    for (int s = 0; s < 20 && f.batches.size() == before; ++s) {
        f.view.timers.Advance(1000);
        f.RunPosted();
    }
    ASSERT_EQ(f.batches.size(), before + 1);
    // After four empty replies the growing wait would be 10 seconds next; a failure uses its own
    // fixed 4 instead.
    EXPECT_EQ((f.batchTimes.back() - failed) / 1000, 4);
}

TEST(OrbitzFeeds, TheWaitIsCappedAtTwoHundredSeconds) {
    Feeds f(false, true);
    f.model->waitFactor = 100;
    f.Deliver(WM_ORBITZ_BATCH_REPLY, FeedReply(Reply({})));
    // The wait is 2 seconds times the factor, so 100 gives the cap of 200.
    EXPECT_EQ(f.model->timer11Countdown, 200);
    // Removes the command posted by the initialisation, so the one found below can only come from
    // the end of the wait.
    f.view.commands.clear();
    f.view.timers.Advance(200 * 1000);
    // The factor stays at 100 as well; at 101 the next wait would be 202 seconds.
    EXPECT_EQ(f.model->waitFactor, 100);
    EXPECT_EQ(f.view.commands, std::vector<int>{kNextTravelweb});
}

TEST(OrbitzFeeds, ContinueSessionAsksForTheNextBatchOrCloses) {
    struct Case {
        bool stopped;
        int ticked;
        bool omh, travelweb;
        std::vector<int> posted;
        int closes;
    } cases[] = {
        {false, 1, true, false, {kNextOmh}, 0},
        {false, 1, false, true, {kNextTravelweb}, 0},
        {false, 1, true, true, {kNextOmh}, 0},
        {false, 0, true, false, {}, 1},
        {true, 1, true, false, {}, 1},
        {false, 1, false, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stopped) + std::to_string(c.ticked) + std::to_string(c.omh) +
                     std::to_string(c.travelweb));
        Feeds f(c.omh, c.travelweb);
        // The initialisation has already posted a command when a switch is on; it must not be
        // mistaken for an answer from ContinueSession.
        f.view.commands.clear();
        // The box is set on the view and not on the model, so the outcome also depends on
        // ContinueSession reading the values afresh.
        f.view.startAnotherBox = c.ticked;
        f.model->ContinueSession(c.stopped);
        // In each case exactly one thing happens, a posted command or a close. With both switches
        // on, the OMH batch is the one asked for.
        EXPECT_EQ(f.view.commands, c.posted);
        EXPECT_EQ(f.view.closes, c.closes);
    }
}
