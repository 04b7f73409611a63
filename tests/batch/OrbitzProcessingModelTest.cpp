#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "batch/OrbitzProcessingModel.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "platform/ManualScheduler.h"
#include "platform/Messages.h"

using namespace rf;
using namespace rf::orbitz;

namespace {

// The window as the tests see it: its messages queue in a RecordingTarget, its timers run on a
// manual clock.
struct FakeView final : OrbitzProcessingView {
    OrbitzProcessingModel* model = nullptr;
    RecordingTarget target;
    ManualScheduler timers;
    int threadsChoice = -1;  // >= 0: what ReadValues reads from the combo box
    std::vector<int> commands;
    int closes = 0;
    std::vector<std::pair<int, int>> redrawn;
    std::vector<OrbitzFileChoice> choices;
    std::string chosen;

    void ReadValues() override {
        if (threadsChoice >= 0) model->threadsIndex = threadsChoice;
    }
    void ShowValues() override {}
    void RedrawListCell(int row, int column) override { redrawn.emplace_back(row, column); }
    std::string ChooseFile(const OrbitzFileChoice& choice) override {
        choices.push_back(choice);
        return chosen;
    }
    void PostCommand(int id) override { commands.push_back(id); }
    void PostClose() override { ++closes; }
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
};

// The login texts and the batch switches the dialog reads, put back after each test.
struct GlobalsSaver {
    std::string noRooms = g_strNoRoomsText, noMapping = g_strNoMappingText, noLocation = g_strNoLocationText,
                noHotels = g_strNoHotelsText, noHotels2 = g_strNoHotelsText2;
    std::uint8_t omh = g_bLoadNextOMH, travelweb = g_bLoadNextTravelweb;
    GlobalsSaver() {
        g_strNoRoomsText = "n/r";
        g_strNoMappingText = "n/m";
        g_strNoLocationText = "n/l";
        g_strNoHotelsText = "n/h";
        g_strNoHotelsText2 = "m/l";
        g_bLoadNextOMH = g_bLoadNextTravelweb = 0;
    }
    ~GlobalsSaver() {
        g_strNoRoomsText = noRooms;
        g_strNoMappingText = noMapping;
        g_strNoLocationText = noLocation;
        g_strNoHotelsText = noHotels;
        g_strNoHotelsText2 = noHotels2;
        g_bLoadNextOMH = omh;
        g_bLoadNextTravelweb = travelweb;
    }
};

// A stays-file line per row: chain, property, check-in, one stay of two nights.
std::string Stays(const std::vector<std::string>& aliases) {
    std::string text;
    int day = 1;
    for (const std::string& a : aliases) {
        const std::size_t colon = a.find(':');
        text += a.substr(0, colon) + "\t" + a.substr(colon + 1) + "\t03/" + std::to_string(day++) + "/2030\t1\t2\n";
    }
    return text;
}

// The hotel-data reply of a known hotel: the given site names (empty: the site does not list it).
std::string KnownHotel(int hotelId, const std::string& expedia = "Exp Inn", const std::string& hrn = "Hrn Inn",
                       const std::string& travelocity = "Tvl Inn", const std::string& orbitz = "Orb Inn") {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<PRE>\r\nHotelID=" + std::to_string(hotelId) +
           "\r\nLocationID=7\r\nHotelName=Inn " + std::to_string(hotelId) +
           "\r\nLocationName=Demo City\r\nHotelAddress=1 Main St\r\nHotelCity=Demo\r\nHotelState=CA\r\nHotelZip=90001"
           "\r\nHotelCountry=US\r\nExpediaAlias=" +
           expedia + "\r\nExpediaSearchKey=DEM\r\nHRNAlias=" + hrn + "\r\nHRNSearchKey=11\r\nTravelocityAlias=" +
           travelocity + "\r\nTravelocitySearchKey=DEM\r\nOrbitzAlias=" + orbitz + "\r\nOrbitzSearchKey=Demo\r\n</PRE>";
}

struct Harness {
    GlobalsSaver globals;
    CNameValue user;
    CNameValueList locations, siteMap, sites;
    FakeView view;
    std::unique_ptr<OrbitzProcessingModel> model;
    std::vector<std::unique_ptr<HotelLookupJob>> lookups;
    std::vector<std::shared_ptr<SiteSearchContext>> searches;
    std::vector<std::string> uploads;
    std::string file;

    explicit Harness(const std::vector<std::string>& aliases = {}, int threadsIndex = 4) {
        auto location = std::make_unique<CNameValue>();
        location->SetInt("LocationID", 7);
        location->SetDouble("TaxRate", 0.1);
        location->SetDouble("CurrencyExchangeRate", 1.0);
        locations.Add(std::move(location));
        OrbitzProcessingSession session;
        session.programFolder = testing::TempDir();
        session.userInfo = &user;
        session.locationList = &locations;
        session.siteLocationMap = &siteMap;
        session.travelSites = &sites;
        model = std::make_unique<OrbitzProcessingModel>(std::move(session));
        model->threadsIndex = threadsIndex;
        model->m_fnStartLookup = [this](std::unique_ptr<HotelLookupJob> job) { lookups.push_back(std::move(job)); };
        model->m_fnUpload = [this](const std::string& q) { uploads.push_back(q); };
        model->m_fnStartSiteThread = [this](std::shared_ptr<SiteSearchContext> ctx) { searches.push_back(ctx); };
        view.model = model.get();
        view.timers.SetHandler([this](int id) { model->OnTimer(id); });
        model->SetView(&view);
        model->OnInitDialog();
        if (!aliases.empty()) Load(Stays(aliases));
    }
    ~Harness() {
        model.reset();
        if (!file.empty()) std::remove(file.c_str());
    }

    void Load(const std::string& text) {
        file = testing::TempDir() + "orbitz-model-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt";
        std::ofstream(file, std::ios::binary) << text;
        model->ReadOrbitzInputFile(file, false);
    }

    // The row of list position `item`.
    CNameValue& RowAt(int item) { return *model->Row(static_cast<int>(model->m_List.ItemData(item))); }
    int IdAt(int item) { return static_cast<int>(model->m_List.ItemData(item)); }
    std::string Status(int item) { return RowAt(item).Get("Status"); }
    std::string Cell(int item, int column) { return model->m_List.CellText(item, column); }

    void Deliver(Message msg) { model->OnMessage(msg); }
    // The messages the model posted to itself (the reuse replies).
    void Pump() {
        for (Message& m : view.target.Drain()) model->OnMessage(m);
    }
    // Answers lookup job n with the text (ok: the request got status 200 or 500).
    void Answer(std::size_t n, const std::string& text, bool ok = true) {
        auto reply = std::make_unique<HotelDataReply>();
        reply->rowId = lookups.at(n)->rowId;
        reply->lookup = lookups.at(n)->lookup;
        reply->ok = ok;
        if (ok) {
            reply->text = text;
            reply->length = static_cast<int>(text.size());
        }
        Message msg(WM_HOTEL_DATA_REPLY, 0, 0);
        msg.Attach(std::move(reply));
        Deliver(std::move(msg));
    }
    // The site thread's end of a search.
    void Done(const std::shared_ptr<SiteSearchContext>& ctx) {
        Message msg(WM_SITE_SEARCH_DONE, 0, 0);
        msg.Attach(std::make_unique<std::shared_ptr<SiteSearchContext>>(ctx));
        Deliver(std::move(msg));
    }
    // Ends every search of a row (by row number) that is still open, oldest first.
    void DoneAll(int rowId) {
        std::vector<std::shared_ptr<SiteSearchContext>> open;
        for (auto& ctx : searches)
            if (ctx->nPartnerTag == rowId) open.push_back(ctx);
        for (auto& ctx : open) Done(ctx);
    }
    // An offer of a site for a row.
    void Rate(int rowId, int siteId, const std::string& name, double average, int nights = 2, double taxes = 0) {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nPartnerTag = rowId;
        rec->nTravelSiteID = siteId;
        rec->szHotelName = name;
        rec->nNights = nights;
        rec->dSubtotal = average * nights;
        rec->dTaxes = taxes;
        rec->dTotal = average * nights + taxes;
        Message msg(WM_HOTEL_RATE, 0, 0);
        msg.Attach(std::move(rec));
        Deliver(std::move(msg));
    }
    void OrbitzRate(int rowId, double saverAve, double regularAve, int nights = 2, const char* code = "PEGS") {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nPartnerTag = rowId;
        rec->nTravelSiteID = 30;
        rec->szHotelName = "Orb Inn";
        rec->nNights = nights;
        rec->dSubtotal = 1;
        rec->dOrbitzSaverAverage = saverAve;
        rec->dOrbitzSaverTotal = saverAve > 0 ? saverAve * nights + 20 : saverAve;
        rec->dOrbitzRegularAverage = regularAve;
        rec->dOrbitzRegularTotal = regularAve > 0 ? regularAve * nights + 30 : regularAve;
        rec->szRateSource = code;
        Message msg(WM_HOTEL_RATE, 0, 0);
        msg.Attach(std::move(rec));
        Deliver(std::move(msg));
    }
    int InFlight() const { return static_cast<int>(model->inFlight.size()); }
};

}  // namespace

TEST(OrbitzProcessingModel, StartHonoursTheThreadsChoiceAndALookupThatFinishesARowRefillsToFifteen) {
    std::vector<std::string> aliases;
    for (int i = 0; i < 20; ++i) aliases.push_back("HI:" + std::to_string(100 + i));
    Harness h(aliases);
    h.view.threadsChoice = 1;  // "2"
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 2u);
    EXPECT_EQ(h.InFlight(), 2);
    EXPECT_EQ(h.lookups[0]->path, "RF_GetOrbitzHotelData.asp?OrbitzInternalAlias=HI:100");
    EXPECT_EQ(h.Status(0), "R");
    EXPECT_EQ(h.Status(2), "U");

    // A known hotel that no site lists finishes at once, is not uploaded, and refills up to 15.
    h.Answer(0, KnownHotel(11, "", "", "", ""));
    EXPECT_EQ(h.Status(0), "F");
    EXPECT_TRUE(h.uploads.empty());
    EXPECT_EQ(h.Cell(0, kColExpedia), "-");
    EXPECT_EQ(h.RowAt(0).GetInt("ExpediaAverage"), -1);
    EXPECT_EQ(h.InFlight(), 15);
    EXPECT_EQ(h.lookups.size(), 16u);

    // A row that ends through its site searches refills only up to the threads choice.
    h.Answer(1, KnownHotel(12));
    EXPECT_EQ(h.Status(1), "P");
    ASSERT_EQ(h.searches.size(), 4u);
    EXPECT_DOUBLE_EQ(h.searches[0]->dTaxRate, 0.1);
    h.DoneAll(h.IdAt(1));
    EXPECT_EQ(h.Status(1), "F");
    EXPECT_EQ(h.uploads.size(), 0u);  // no OrbitzSearchID: nothing to upload
    EXPECT_EQ(h.InFlight(), 14);
    EXPECT_EQ(h.lookups.size(), 16u);
}

TEST(OrbitzProcessingModel, AnEarlierRowServesTheSamePropertyOnlyOnceItIsFinishedOrProcessing) {
    struct Case {
        const char* name;
        const char* firstReply;  // "" : the first row's lookup is still out
        bool reused;
    } cases[] = {
        {"first P", "known", true},
        {"first F", "unlisted", true},
        {"first R", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({"HI:58093", "hi:58093"}, 0);
        h.model->StartTransactions();
        ASSERT_EQ(h.lookups.size(), 1u);
        if (std::string(c.firstReply) == "known") h.Answer(0, KnownHotel(21));
        if (std::string(c.firstReply) == "unlisted") h.Answer(0, KnownHotel(21, "", "", "", ""));
        if (h.Status(1) == "U") h.model->StartNextTransaction();
        h.Pump();
        EXPECT_EQ(h.lookups.size(), c.reused ? 1u : 2u);
        if (c.reused) {
            EXPECT_EQ(h.RowAt(1).GetInt("HotelID"), 21);
            EXPECT_EQ(h.RowAt(1).Get("RoomfinchHotelName"), "Inn 21");
            EXPECT_EQ(h.RowAt(1).Get("Location"), "Demo City");
            EXPECT_EQ(h.RowAt(1).Get("HotelLatitude"), "");  // the reuse carries no coordinates
        }
    }
}

TEST(OrbitzProcessingModel, AnUnknownPropertyBecomesHAndIsUploaded) {
    Harness h({"ZZ:1"});
    h.RowAt(0).SetInt("OrbitzSearchID", 44);
    h.model->StartTransactions();
    h.Answer(0, "HTTP/1.1 200 OK\r\n\r\n<PRE>\r\nHotelID=0\r\nLocationID=\r\n</PRE>");
    EXPECT_EQ(h.Status(0), "H");
    for (int column : {kColHotel, kColAddress, kColCity, kColState, kColZip, kColCountry, kColRegion, kColHotelID,
                       kColExpedia, kColHRN, kColTravelocity, kColOrbitz, kColGDS})
        EXPECT_EQ(h.Cell(0, column), "-") << column;
    EXPECT_EQ(h.Cell(0, kColSearchDate), "03/04/2024");
    EXPECT_EQ(h.RowAt(0).Get("OrbitzSaver"), "-");
    ASSERT_EQ(h.uploads.size(), 1u);
    EXPECT_EQ(h.uploads[0],
              "RF_UpdateOrbitzSearchDataResults.asp?OrbitzSearchID=44&SearchDate=2024-03-04&SearchCode=H&OSearchCode="
              "&OM=&OR=&EM=&ER=&HM=&HR=&TM=&TR=&OMTF=&ORTF=&EMTF=&ERTF=&HMTF=&HRTF=&TMTF=&TRTF=&OP=&EP=&HP=&TP="
              "&ShopStatus=U&ORoom=&ERoom=&HRoom=&TRoom=");
    EXPECT_FALSE(h.model->running);  // the only row: the run has ended
    EXPECT_EQ(h.model->m_strStatusText, "Finished processing transactions");
}

TEST(OrbitzProcessingModel, AFailedLookupOrAnErrorPageLeavesTheRowRetrieving) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"request failed", "", false},
        {"error page", "HTTP/1.1 500 Internal Server Error\r\n\r\n<html>Microsoft VBScript runtime error</html>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({"HI:1", "HI:2"}, 0);
        h.model->StartTransactions();
        h.Answer(0, c.text, c.ok);
        EXPECT_EQ(h.Status(0), "R");
        EXPECT_EQ(h.lookups.size(), 1u);
        EXPECT_TRUE(h.model->running);
    }
}

TEST(OrbitzProcessingModel, TheOrbitzSiteEndShowsItsCodesAndTurnsOthersIntoNoRate) {
    struct Case {
        double code;
        const char* cell;
        double kept;
    } cases[] = {
        {-3, "n/m", -3}, {-7, "-", -2}, {-104, "e/104", -104}, {-1, "n/r", -1}, {0, "-", -2}, {-6, "m/l", -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Harness h({"HI:1"});
        h.model->StartTransactions();
        h.Answer(0, KnownHotel(5, "", "", "", "Orb Inn"));
        if (c.code != 0) {
            h.OrbitzRate(h.IdAt(0), c.code, c.code);
            EXPECT_EQ(h.Cell(0, kColOrbitz), "-");  // a code shows as "-" until the site ends
        }
        h.DoneAll(h.IdAt(0));
        EXPECT_EQ(h.Cell(0, kColOrbitz), c.cell);
        EXPECT_EQ(h.Cell(0, kColGDS), c.cell);
        EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzSaverAve"), c.kept);
        EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzRegular"), c.kept);
        EXPECT_EQ(h.Status(0), "F");
    }
}

TEST(OrbitzProcessingModel, TheCheapestPriceOfARow) {
    CNameValue row;
    row.SetDouble("ExpediaAverage", 80);
    row.SetDouble("HRNAverage", 80);
    row.SetDouble("TravelocityAverage", 75);
    row.SetDouble("OrbitzSaverAve", -3);
    row.SetDouble("OrbitzRegularAve", -2);
    OrbitzCheapest c = CheapestPrice(row);
    EXPECT_DOUBLE_EQ(c.price, 75);
    EXPECT_EQ(c.column, kColTravelocity);
    row.SetDouble("TravelocityAverage", 80);
    EXPECT_EQ(CheapestPrice(row).column, kColExpedia);  // a tie keeps the first in key order
    CNameValue none;
    none.SetDouble("ExpediaAverage", -1);
    c = CheapestPrice(none);
    EXPECT_DOUBLE_EQ(c.price, -1.0);
    EXPECT_EQ(c.column, -1);
}

TEST(OrbitzProcessingModel, AFinishedRowMarksItsCheapestCell) {
    Harness h({"HI:1"});
    h.model->StartTransactions();
    h.Answer(0, KnownHotel(5));
    const int id = h.IdAt(0);
    h.Rate(id, 17, "Exp Inn", 80);
    h.Rate(id, 2, "Hrn Inn", 80);
    h.Rate(id, 15, "tvl inn", 75);  // the alias compares without regard to case
    h.DoneAll(id);
    EXPECT_EQ(h.Status(0), "F");
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("CheapestPrice"), 75);
    ASSERT_EQ(h.view.redrawn.size(), 1u);
    EXPECT_EQ(h.view.redrawn[0], std::make_pair(0, static_cast<int>(kColTravelocity)));
    EXPECT_EQ(h.Cell(0, kColTravelocity), "$75.00");
    EXPECT_EQ(h.Cell(0, kColOrbitz), "-");
    EXPECT_EQ(h.RowAt(0).GetInt("OrbitzSaver"), -2);
}

TEST(OrbitzProcessingModel, RowsSortByEachKindOfColumnInBothDirections) {
    auto make = [](const char* alias, double expedia, const char* checkin, int hotelId, const char* city) {
        auto r = std::make_unique<CNameValue>();
        r->Set("OrbitzInternalAlias", alias);
        r->SetDouble("ExpediaAverage", expedia);
        r->Set("CheckinDate", checkin);
        r->SetInt("HotelID", hotelId);
        r->Set("City", city);
        return r;
    };
    auto a = make("A:1", 90, "03/01/2030", 5, "boston");
    auto b = make("B:1", 70, "", 0, "Albany");
    auto c = make("C:1", -2, "02/01/2030", 9, "albany");
    auto d = make("D:1", -1, "02/01/2030", -1, "Cairo");
    struct Case {
        int column;
        bool ascending;
        const CNameValue *x, *y;
        int expected;
    } cases[] = {
        {kColExpedia, true, a.get(), b.get(), 1},   {kColExpedia, false, a.get(), b.get(), -1},
        {kColExpedia, true, c.get(), a.get(), 1},   {kColExpedia, false, c.get(), a.get(), 1},  // no rate stays last
        {kColExpedia, true, c.get(), d.get(), -1},  {kColExpedia, false, c.get(), d.get(), 1},  // tie: by alias
        {kColCheckin, true, c.get(), a.get(), -1},  {kColCheckin, false, c.get(), a.get(), 1},
        {kColCheckin, true, b.get(), c.get(), 1},   {kColCheckin, false, b.get(), c.get(), 1},  // no date stays last
        {kColCheckin, true, c.get(), d.get(), -1},  {kColCheckin, false, c.get(), d.get(), 1},
        {kColHotelID, true, a.get(), c.get(), -1},  {kColHotelID, false, a.get(), c.get(), 1},
        {kColHotelID, true, b.get(), a.get(), 1},   {kColHotelID, false, d.get(), a.get(), 1},
        {kColCity, true, b.get(), c.get(), 0},      {kColCity, true, b.get(), a.get(), -1},
        {kColCity, false, b.get(), a.get(), 1},     {kColumnCount, true, a.get(), b.get(), 0},
    };
    ListModel list;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "column " << k.column << (k.ascending ? " up " : " down ")
                                        << k.x->Get("OrbitzInternalAlias") << " " << k.y->Get("OrbitzInternalAlias"));
        list.m_nSortColumn = k.column;
        list.m_bSortAscending = k.ascending;
        EXPECT_EQ(CompareOrbitzRows(k.x, k.y, &list), k.expected);
    }
    EXPECT_EQ(CompareOrbitzRows(a.get(), nullptr, &list), 0);
    EXPECT_EQ(CompareOrbitzRows(a.get(), b.get(), nullptr), 0);
}

TEST(OrbitzProcessingModel, AColumnClickSortsTheListAndTheNextRowIsFoundAfterIt) {
    Harness h({"HI:3", "HI:1", "HI:2"}, 0);
    h.model->OnListColumnClick(kColPropertyID);
    EXPECT_EQ(h.Cell(0, kColPropertyID), "1");
    h.model->OnListColumnClick(kColPropertyID);
    EXPECT_EQ(h.Cell(0, kColPropertyID), "3");
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 1u);
    EXPECT_EQ(h.model->Row(h.lookups[0]->rowId)->Get("PropertyID"), "3");
}

TEST(OrbitzProcessingModel, TheIdleLimitStopsAndRestartsWithoutEndingTheRun) {
    Harness h({"HI:1", "HI:2"}, 0);
    h.model->outputPath = testing::TempDir() + "orbitz-idle-results.txt";
    std::remove(h.model->outputPath.c_str());
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 1u);
    h.view.timers.Advance(599 * 1000);
    EXPECT_EQ(h.lookups.size(), 1u);
    h.view.timers.Advance(1000);
    // Stopped and started again: the row is looked up anew, nothing is written, nothing closes.
    EXPECT_TRUE(h.model->running);
    EXPECT_EQ(h.lookups.size(), 2u);
    EXPECT_EQ(h.lookups[1]->rowId, h.lookups[0]->rowId);
    EXPECT_EQ(h.view.closes, 0);
    EXPECT_FALSE(h.model->outputPath.empty());
    EXPECT_FALSE(std::ifstream(h.model->outputPath).good());
    EXPECT_TRUE(h.view.timers.IsRunning(kElapsedTimer));
}

TEST(OrbitzProcessingModel, UnderTheLoadNextSwitchesTheIdleLimitIs120SecondsAndStops) {
    Harness h({"HI:1"});
    g_bLoadNextOMH = 1;
    h.model->StartTransactions();
    h.view.timers.Advance(60 * 1000);
    EXPECT_EQ(h.model->elapsedText, "01:00");
    EXPECT_EQ(h.model->idleText, "Idle: 59s");
    h.view.timers.Advance(60 * 1000);
    EXPECT_FALSE(h.model->running);
    EXPECT_EQ(h.Status(0), "U");
    EXPECT_EQ(h.lookups.size(), 1u);
    EXPECT_FALSE(h.view.timers.IsRunning(kElapsedTimer));
}

TEST(OrbitzProcessingModel, ARelaunchReplacesAStalledSearchAndItsStaleEndIsDropped) {
    Harness h({"HI:1", "HI:2"}, 0);
    h.model->StartTransactions();
    h.Answer(0, KnownHotel(5));
    const int id = h.IdAt(0);
    ASSERT_EQ(h.searches.size(), 4u);
    auto stalled = h.searches[2];  // Travelocity
    ASSERT_EQ(stalled->nTravelSiteID, 15);
    // The other three end; Travelocity runs on.
    for (int i : {0, 1, 3}) h.Done(h.searches[i]);
    h.view.timers.Advance(85 * 1000);
    EXPECT_EQ(h.searches.size(), 4u);
    h.view.timers.Advance(5 * 1000);
    ASSERT_EQ(h.searches.size(), 5u);
    EXPECT_EQ(h.searches[4]->nTravelSiteID, 15);
    EXPECT_TRUE(stalled->bCancel.load());
    // The old search's offer still merges, but its end counts for nothing.
    h.Rate(id, 15, "Tvl Inn", 99);
    h.Done(stalled);
    EXPECT_EQ(h.Status(0), "P");
    EXPECT_EQ(h.InFlight(), 1);
    EXPECT_EQ(h.Cell(0, kColTravelocity), "$99.00");
    h.Done(h.searches[4]);
    EXPECT_EQ(h.Status(0), "F");
    EXPECT_EQ(h.lookups.size(), 2u);  // its place went to the next row, once
}

TEST(OrbitzProcessingModel, StopThenStartWithALateReplyCountsEachRowOnce) {
    Harness h({"HI:1", "HI:2", "HI:3"}, 0);
    h.model->StartTransactions();
    h.model->StopTransactions();
    EXPECT_EQ(h.Status(0), "U");
    EXPECT_EQ(h.model->m_strStatusText, "Waiting to process transactions...");
    // The reply of the first start arrives after Stop: still applied, its row searches its sites.
    h.Answer(0, KnownHotel(5));
    EXPECT_EQ(h.Status(0), "P");
    EXPECT_EQ(h.searches.size(), 4u);
    EXPECT_EQ(h.InFlight(), 0);
    // Start again: that row is P, so the next U row starts, and the late row's end never counts.
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 2u);
    EXPECT_EQ(h.model->Row(h.lookups[1]->rowId)->Get("PropertyID"), "2");
    h.DoneAll(h.IdAt(0));
    EXPECT_EQ(h.Status(0), "F");
    EXPECT_EQ(h.InFlight(), 1);
    EXPECT_EQ(h.lookups.size(), 2u);
    // Stop and Start at once: the row's first lookup's reply is dropped, the second one applies.
    h.model->StopTransactions();
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 3u);
    EXPECT_EQ(h.lookups[2]->rowId, h.lookups[1]->rowId);
    h.Answer(1, KnownHotel(6, "", "", "", ""));
    EXPECT_EQ(h.Status(1), "R");
    h.Answer(2, KnownHotel(6, "", "", "", ""));
    EXPECT_EQ(h.Status(1), "F");
    EXPECT_EQ(h.lookups.size(), 4u);  // the third row started once
}

TEST(OrbitzProcessingModel, TheRateMergeKeepsEachSitesLowestOffer) {
    struct Offer {
        int site;
        const char* name;
        double average;
        int nights = 2;
    };
    struct Case {
        const char* name;
        std::vector<Offer> offers;
        const char* key;
        double expected;
    } cases[] = {
        {"lowest of three", {{17, "Exp Inn", 120}, {17, "Exp Inn", 95.5}, {17, "Exp Inn", 110}}, "ExpediaAverage", 95.5},
        {"another hotel", {{17, "Exp Inn", 120}, {17, "Other Inn", 50}}, "ExpediaAverage", 120},
        {"a zero offer", {{2, "Hrn Inn", 80}, {2, "Hrn Inn", 0}}, "HRNAverage", 80},
        {"no nights", {{15, "Tvl Inn", 80}, {15, "Tvl Inn", 10, 0}}, "TravelocityAverage", 80},
        {"a zero offer first", {{15, "Tvl Inn", 0}, {15, "Tvl Inn", 70}}, "TravelocityAverage", 70},
        {"another site", {{99, "Exp Inn", 10}}, "ExpediaAverage", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({"HI:1"});
        h.model->StartTransactions();
        h.Answer(0, KnownHotel(5));
        for (const Offer& o : c.offers) h.Rate(h.IdAt(0), o.site, o.name, o.average, o.nights);
        EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble(c.key), c.expected);
    }

    // Ties keep the earlier offer's totals; rank and stars come from every offer.
    Harness h({"HI:1"});
    h.model->StartTransactions();
    h.Answer(0, KnownHotel(5));
    const int id = h.IdAt(0);
    h.Rate(id, 17, "Exp Inn", 95.5, 2, 10);
    h.Rate(id, 17, "Exp Inn", 95.5, 2, 30);
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("ExpediaExtras"), 10);
    // Orbitz: the saver and the regular rate apart; a code gives way, a price does not.
    h.OrbitzRate(id, -3, -3);
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzSaverAve"), -3);
    h.OrbitzRate(id, 99, 120);
    h.OrbitzRate(id, 89, 0, 2, "ZZZ");
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzSaverAve"), 89);
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzSaverExtra"), 20);
    EXPECT_EQ(h.RowAt(0).Get("OrbitzRateCode"), "ZZZ");
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzRegularAve"), 120);
    EXPECT_EQ(h.Cell(0, kColOrbitz), "$89.00");
    EXPECT_EQ(h.Cell(0, kColGDS), "$120.00");
}

TEST(OrbitzProcessingModel, GoldenUploadQueries) {
    const CTime today = *CTime::FromLocal(2030, 3, 9, 12);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> values;
        std::vector<std::pair<const char*, const char*>> texts;
        const char* expected;
    } cases[] = {
        {"a page error: e/250, unsuccessful",
         {{"OrbitzSearchID", 9}, {"OrbitzSaver", -250}, {"OrbitzSaverAve", -250}, {"OrbitzRegular", -250}},
         {{"Status", "F"}},
         "OrbitzSearchID=9&SearchDate=2030-03-09&SearchCode=F&OSearchCode=e/250&OM=&OR=&EM=&ER=&HM=&HR=&TM=&TR="
         "&OMTF=&ORTF=&EMTF=&ERTF=&HMTF=&HRTF=&TMTF=&TRTF=&OP=&EP=&HP=&TP=&ShopStatus=U"},
        {"no rooms: n/r, successful",
         {{"OrbitzSearchID", 9}, {"OrbitzSaver", -1}, {"OrbitzSaverAve", -1}, {"HRNTotal", 150}, {"HRNExtras", 10}},
         {{"Status", "F"}},
         "OrbitzSearchID=9&SearchDate=2030-03-09&SearchCode=F&OSearchCode=n/r&OM=&OR=&EM=&ER=&HM=150.00&HR=&TM=&TR="
         "&OMTF=&ORTF=&EMTF=&ERTF=&HMTF=10.00&HRTF=&TMTF=&TRTF=&OP=&EP=&HP=S&TP=&ShopStatus=S"},
        {"no rate left without a text: unsuccessful",
         {{"OrbitzSearchID", 9}, {"OrbitzSaver", -2}, {"OrbitzSaverAve", -2}},
         {{"Status", "F"}},
         "OrbitzSearchID=9&SearchDate=2030-03-09&SearchCode=F&OSearchCode=&OM=&OR=&EM=&ER=&HM=&HR=&TM=&TR="
         "&OMTF=&ORTF=&EMTF=&ERTF=&HMTF=&HRTF=&TMTF=&TRTF=&OP=&EP=&HP=&TP=&ShopStatus=U"},
        {"Expedia's special rate as EM, Travelocity's retail as TR, Orbitz with a promotion",
         {{"OrbitzSearchID", 12},
          {"OrbitzSaver", 220},
          {"OrbitzSaverExtra", 20},
          {"OrbitzSaverAve", 100},
          {"OrbitzPromotion", 1},
          {"ExpediaTotal", 210.5},
          {"ExpediaExtras", 10.5},
          {"ExpediaSpecialRate", 1},
          {"TravelocityTotal", 199},
          {"TravelocityExtras", 9}},
         {{"Status", "F"}, {"OrbitzRateCode", "A&B"}},
         "OrbitzSearchID=12&SearchDate=2030-03-09&SearchCode=F&OSearchCode=&OM=220.00&OR=&EM=210.50&ER=&HM=&HR=&TM="
         "&TR=199.00&OMTF=20.00&ORTF=&EMTF=10.50&ERTF=&HMTF=&HRTF=&TMTF=&TRTF=9.00&OP=PA%26B&EP=S&HP=&TP=S"
         "&ShopStatus=S"},
        {"Expedia's retail rate as ER",
         {{"OrbitzSearchID", 12}, {"OrbitzSaver", -1}, {"OrbitzSaverAve", -1}, {"ExpediaTotal", 300}, {"ExpediaExtras", 0}},
         {{"Status", "F"}},
         "OrbitzSearchID=12&SearchDate=2030-03-09&SearchCode=F&OSearchCode=n/r&OM=&OR=&EM=&ER=300.00&HM=&HR=&TM="
         "&TR=&OMTF=&ORTF=&EMTF=&ERTF=0.00&HMTF=&HRTF=&TMTF=&TRTF=&OP=&EP=S&HP=&TP=&ShopStatus=S"},
    };
    GlobalsSaver globals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNameValue row;
        for (auto [k, v] : c.values) row.SetDouble(k, v);
        for (auto [k, v] : c.texts) row.Set(k, v);
        EXPECT_EQ(OrbitzResultsUploadQuery(row, today),
                  std::string("RF_UpdateOrbitzSearchDataResults.asp?") + c.expected + "&ORoom=&ERoom=&HRoom=&TRoom=");
    }
    CNameValue noSearch;
    noSearch.Set("Status", "F");
    EXPECT_EQ(OrbitzResultsUploadQuery(noSearch, today), "");
}

TEST(OrbitzProcessingModel, TheFileDialogsAndTheAutomaticStart) {
    Harness h;
    h.model->OnSaveResults();  // nothing listed: no dialog
    EXPECT_TRUE(h.view.choices.empty());
    h.model->OnImportFile();
    ASSERT_EQ(h.view.choices.size(), 1u);
    EXPECT_EQ(h.view.choices[0].title, "Select a file to import transactions from...");
    EXPECT_EQ(h.view.choices[0].filter, "Orbitz delimited files (*.txt)|*.txt||");
    EXPECT_TRUE(h.view.choices[0].mustExist);
    h.Load(Stays({"HI:1"}));
    EXPECT_TRUE(h.model->m_bStartEnabled);
    EXPECT_EQ(h.model->m_strTitle, "Orbitz Processing: " + h.file);
    h.model->OnSaveResults();
    ASSERT_EQ(h.view.choices.size(), 2u);
    EXPECT_EQ(h.view.choices[1].defaultName, "Roomfinch Results 03-04-2024");
    EXPECT_EQ(h.view.choices[1].filter, "Text files (*.txt)|*.txt||");
    EXPECT_TRUE(h.view.choices[1].promptOverwrite);
    EXPECT_TRUE(h.view.commands.empty());

    // -textinput with -exceloutput: the file is read and Start posted; a run with nothing left to
    // start writes the results and closes.
    Harness a;
    a.Load(Stays({"HI:1"}));
    Harness b;
    b.model->inputPath = a.file;
    b.model->outputPath = testing::TempDir() + "orbitz-auto-results.txt";
    std::remove(b.model->outputPath.c_str());
    b.model->OnInitDialog();
    EXPECT_EQ(b.view.commands, std::vector<int>{kStart});
    EXPECT_TRUE(b.model->inputPath.empty());
    b.model->OnCommand(kStart);
    b.Answer(0, KnownHotel(5, "", "", "", ""));
    EXPECT_EQ(b.view.closes, 1);
    EXPECT_TRUE(b.model->outputPath.empty());
    std::ifstream results(testing::TempDir() + "orbitz-auto-results.txt");
    std::string line;
    EXPECT_TRUE(std::getline(results, line));
    EXPECT_FALSE(b.model->MayClose() == false);
    std::remove((testing::TempDir() + "orbitz-auto-results.txt").c_str());
}

TEST(OrbitzProcessingModel, CloseIsRefusedWhileRunningAndStartWithNothingToDoEndsAtOnce) {
    Harness empty;
    empty.model->StartTransactions();
    EXPECT_FALSE(empty.model->running);
    Harness h({"HI:1"});
    h.model->StartTransactions();
    EXPECT_FALSE(h.model->MayClose());
    h.Answer(0, KnownHotel(5, "", "", "", ""));
    EXPECT_TRUE(h.model->MayClose());
    // Every row is past U: Start ends the run at once.
    h.model->StartTransactions();
    EXPECT_FALSE(h.model->running);
    EXPECT_TRUE(h.model->m_bStartEnabled);
}

TEST(OrbitzProcessingModel, TheAliasGoesEncodedAndATurnedOffSiteIsOneWithoutAName) {
    Harness h;
    h.Load("A&B\t1 2\t03/01/2030\t1\t2\n");
    auto site = std::make_unique<CNameValue>();
    site->SetInt("TravelSiteID", 15);
    site->Set("UseWebsite", "FALSE");
    h.sites.Add(std::move(site));
    h.model->StartTransactions();
    ASSERT_EQ(h.lookups.size(), 1u);
    EXPECT_EQ(h.lookups[0]->path, "RF_GetOrbitzHotelData.asp?OrbitzInternalAlias=A%26B:1+2");
    h.Answer(0, KnownHotel(5));
    EXPECT_EQ(h.RowAt(0).Get("TravelocityAlias"), "");
    EXPECT_EQ(h.RowAt(0).GetInt("TravelocityAverage"), -1);
    EXPECT_EQ(h.Cell(0, kColTravelocity), "-");
    EXPECT_EQ(h.searches.size(), 3u);  // Expedia, HotelDiscounts, Orbitz
    EXPECT_NEAR(h.RowAt(0).GetDouble("TaxRate"), 0.1, 1e-9);
}
