/*
 * Runs the batch that compares a partner's hotel rates with four travel sites, with each outside
 * answer fed in by the test. A row goes from "U" through a lookup to "P" while its searches run,
 * and ends as "F", or as "H" when the hotel is unknown. Harness records lookups, searches and
 * uploads; Answer, Offer and Done send the model the messages that would come back, in that order.
 * Row ids, lookup numbers and context ids tie those messages to their row and run. The other tests
 * call the helpers for paths, the cheapest price and sorting directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/TravelwebProcessingModel.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/Utilities.h"
#include "platform/ManualScheduler.h"
#include "tests/platform/TestHelper.h"

using namespace rf;
using namespace rf::travelweb;

namespace {

// Records what the model asks of its window and carries none of it out. A posted command such as
// kStart therefore has no effect until the test passes it to OnCommand itself.
class FakeView final : public TravelwebProcessingView {
public:
    void ReadValues() override {}
    void ShowValues() override {}
    void RedrawListCell(int row, int column) override { redrawn.emplace_back(row, column); }
    // Returns whatever path the test put in chosen and keeps the offered choice, so that the
    // proposed name and filter can be checked.
    std::string ChooseFile(const BatchFileChoice& choice) override {
        choices.push_back(choice);
        return chosen;
    }
    void PostCommand(int id) override { posted.push_back(id); }
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }

    RecordingTarget target;
    ManualScheduler timers;
    std::vector<int> posted;
    std::vector<BatchFileChoice> choices;
    std::vector<std::pair<int, int>> redrawn;
    std::string chosen;
};

// Each line is one stay with its own property number from 10001 up, extras of 100.00 and a total
// of 300.00. Stays(0) gives an empty file and so a list without rows.
std::string Stays(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "HI|" + std::to_string(10001 + i) + "|3/15/2024|3/17/2024|2|100.00|300.00\n";
    return text;
}

// A lookup reply of the stand-in's shape for a known hotel (hotelId 0: unknown); keys left out
// with `without`.
std::string Reply(int hotelId, const std::vector<std::string>& without = {}) {
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"LocationID", "7"},
        {"HotelID", std::to_string(hotelId)},
        {"HotelName", "Desert Rose Hotel"},
        {"TravelwebAlias", "HY:4812"},
        {"LocationName", "Las Vegas"},
        {"HotelAddress", "3570 Las Vegas Blvd"},
        {"HotelCity", "Las Vegas"},
        {"HotelState", "NV"},
        {"HotelZip", ""},
        {"HotelCountry", "USA"},
        {"ExpediaAlias", "Desert Rose E"},
        {"HRNAlias", "Desert Rose H"},
        {"TravelocityAlias", "Desert Rose T"},
        {"OrbitzAlias", "Desert Rose O"},
        {"ExpediaSearchKey", "LAS"},
        {"HRNSearchKey", "1234"},
        {"TravelocitySearchKey", "LAS"},
        {"OrbitzSearchKey", "LAS"}};
    // The HTTP header and the <PRE> tag come before the values, so the model has to find its keys
    // behind them.
    std::string text = "HTTP/1.1 200 OK\r\n\r\n<PRE>\r\n";
    for (const auto& [k, v] : keys) {
        // Leaves out the whole line. That is not the same as HotelZip above, which is sent with an
        // empty value.
        if (std::find(without.begin(), without.end(), k) != without.end()) continue;
        text += k + "=" + v + "\r\n";
    }
    return text;
}

// Sets up a model with its file of stays in a temporary folder. Without an output name the file is
// loaded by an explicit call, as a user would do it. With one, both paths go into the session, and
// the model loads the file and posts the start by itself in OnInitDialog.
struct Harness {
    explicit Harness(const std::string& stays = Stays(3), std::string output = "") {
        {
            // The stream is a temporary that closes at the end of this statement, so the text is
            // on disk before the model reads it.
            std::ofstream(folder.Path() + "stays.txt") << stays;
        }
        // Location 7 is the one that Reply names. Its tax rate and exchange rate must turn up in
        // the contexts of the searches.
        auto loc = std::make_unique<CNameValue>();
        loc->Set("LocationID", "7");
        loc->SetDouble("TaxRate", 0.125);
        loc->SetDouble("CurrencyExchangeRate", 1.5);
        locations.Add(std::move(loc));
        // In these tests 17 is Expedia, 2 HotelDiscounts (the HRN values), 15 Travelocity and 30
        // Orbitz. All are switched on, so a known hotel with its four aliases gets four searches.
        for (int id : {17, 2, 15, 30}) {
            auto site = std::make_unique<CNameValue>();
            site->SetInt("TravelSiteID", id);
            site->SetBool("UseWebsite", 1);
            sites.Add(std::move(site));
        }
        user.SetInt("UserID", 2006);
        user.SetInt("SessionID", 77);
        TravelwebProcessingSession session;
        session.programFolder = folder.Path();
        session.userInfo = &user;
        session.locationList = &locations;
        session.travelSites = &sites;
        session.getRoomType = true;
        if (!output.empty()) {
            session.inputPath = folder.Path() + "stays.txt";
            session.outputPath = folder.Path() + output;
        }
        model = std::make_unique<TravelwebProcessingModel>(std::move(session));
        model->SetView(&view);
        // The jobs are kept and not run. Their position is the start order, which is the number
        // that Answer takes.
        model->m_fnStartLookup = [this](std::unique_ptr<HotelLookupJob> job) { lookups.push_back(std::move(job)); };
        model->m_fnUpload = [this](const std::string& q) { uploads.push_back(q); };
        model->m_fnStartSiteThread = [this](std::shared_ptr<SiteSearchContext> ctx) { searches.push_back(ctx); };
        model->OnInitDialog();
        if (output.empty()) model->LoadTransactionFile(folder.Path() + "stays.txt", false);
    }

    // The reply of lookup `n` (in start order).
    void Answer(std::size_t n, std::string text, bool ok = true) {
        auto reply = std::make_unique<HotelDataReply>();
        reply->ok = ok;
        // A failed reply carries no text, whatever the caller passed.
        reply->text = ok ? std::move(text) : std::string();
        reply->length = static_cast<int>(reply->text.size());
        // The row id and the lookup number are those the job got when it started. Answering a job
        // from before a stop therefore produces a truly stale reply.
        reply->rowId = lookups.at(n)->rowId;
        reply->lookup = lookups.at(n)->lookup;
        Message msg(WM_TRAVELWEB_DATA_REPLY);
        msg.Attach(std::move(reply));
        model->OnMessage(msg);
    }
    // The done message of a search.
    void Done(const std::shared_ptr<SiteSearchContext>& ctx) {
        Message msg(WM_SITE_SEARCH_DONE);
        msg.contextId = ctx->nContextId;
        // The payload is a shared pointer wrapped in a unique one, so the message holds its own
        // share of the context while it is handled.
        msg.Attach(std::make_unique<std::shared_ptr<SiteSearchContext>>(ctx));
        model->OnMessage(msg);
    }
    // Ends every search started so far and not ended yet.
    void FinishSearches() {
        while (doneCount < searches.size()) Done(searches[doneCount++]);
    }
    // With no subtotal given the total is used for it and the taxes come to 0; Offer(id, 17, name,
    // 250.0, 220.0) gives taxes of 30. The stay has two nights. more runs last, so it can override
    // any of these values.
    void Offer(int rowId, int siteId, const std::string& name, double total, double subtotal = 0,
               std::function<void(HOTEL_ROOM_INFO&)> more = {}) {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        // This is how an offer finds its row. A value of 0 names no row and is used for top-hotel
        // offers.
        rec->nPartnerTag = rowId;
        rec->nTravelSiteID = siteId;
        rec->szHotelName = name;
        rec->nNights = 2;
        rec->dTotal = total;
        rec->dSubtotal = subtotal > 0 ? subtotal : total;
        rec->dTaxes = total - rec->dSubtotal;
        if (more) more(*rec);
        Message msg(WM_HOTEL_RATE);
        msg.contextId = offerContext;
        msg.Attach(std::move(rec));
        model->OnMessage(msg);
    }
    int offerContext = 0;  // the context id the offers carry
    // Goes from the list position through the item data to the row id, so it finds the right row
    // after a sort too.
    CNameValue& RowAt(int item) { return *model->Row(static_cast<int>(model->m_List.ItemData(item))); }
    const std::string& Cell(int item, int column) { return model->m_List.CellText(item, column); }
    int Count(std::string_view status) {
        int n = 0;
        for (int i = 0; i < model->m_List.RowCount(); ++i) n += RowAt(i).Get("Status") == status;
        return n;
    }

    // The folder, the lists and the user are declared before the model and so are destroyed after
    // it; the session points at the lists and the user.
    test::TempFolder folder;
    CNameValueList locations, sites;
    CNameValue user;
    FakeView view;
    std::unique_ptr<TravelwebProcessingModel> model;
    std::vector<std::unique_ptr<HotelLookupJob>> lookups;
    std::vector<std::shared_ptr<SiteSearchContext>> searches;
    // Index of the first search that FinishSearches has not ended yet. A direct call of Done does
    // not move it.
    std::size_t doneCount = 0;
    std::vector<std::string> uploads;
};

TEST(TravelwebProcessing, WindowHasItsColumnsAndIdleButtons) {
    Harness h;
    ASSERT_EQ(h.model->m_List.ColumnCount(), 31);
    // Two columns share this caption: 14 belongs to the partner and 28 to Travelocity, and the tip
    // tells them apart.
    EXPECT_EQ(h.model->m_List.Column(14)->caption, "T Avg.");
    EXPECT_EQ(h.model->m_List.Column(28)->caption, "T Avg.");
    EXPECT_EQ(h.model->m_List.Column(28)->tip, "Travelocity average nightly cost");
    EXPECT_EQ(h.model->m_List.Column(30)->width, 50);
    EXPECT_TRUE(h.model->m_List.m_bTotalsMode);
    EXPECT_EQ(h.model->getPrices, 1);
    // Loaded: Start on, Save off; the file's figures in 14 to 16.
    EXPECT_TRUE(h.model->m_bStartEnabled);
    EXPECT_FALSE(h.model->m_bSaveEnabled);
    EXPECT_EQ(h.model->m_strStatusText, "Waiting to process transactions...");
    EXPECT_EQ(h.Cell(0, kColTExtras), "$100.00");
    EXPECT_EQ(h.Cell(0, kColTTotal), "$300.00");
}

TEST(TravelwebProcessing, FortyRowsStartFifteenAndEachFinishStartsOne) {
    Harness h(Stays(40));
    h.model->StartTransactions();
    // At most 15 rows are in flight; the other 25 wait until one finishes.
    EXPECT_EQ(h.lookups.size(), 15u);
    EXPECT_EQ(h.model->inFlight.size(), 15u);
    EXPECT_FALSE(h.model->m_bStartEnabled);
    EXPECT_TRUE(h.model->m_bStopEnabled);
    EXPECT_EQ(h.model->m_strStatusText, "Processing transactions...");
    // Each row: four searches, their done messages finish it and one more starts.
    h.Answer(0, Reply(42));
    ASSERT_EQ(h.searches.size(), 4u);
    h.FinishSearches();
    // The finished row leaves and the sixteenth takes its place, so the number in flight stays at
    // 15.
    EXPECT_EQ(h.lookups.size(), 16u);
    EXPECT_EQ(h.model->inFlight.size(), 15u);
    // The upload comes once per row, after the last of its four searches and not after each.
    EXPECT_EQ(h.uploads.size(), 1u);
    // Lookup n exists by the time it is answered: the n rows finished before it have each started
    // another, until all 40 are out.
    for (std::size_t n = 1; n < 40; ++n) {
        h.Answer(n, Reply(42));
        h.FinishSearches();
    }
    EXPECT_EQ(h.Count("F"), 40);
    EXPECT_EQ(h.uploads.size(), 40u);
    EXPECT_FALSE(h.model->running);
    EXPECT_EQ(h.model->m_strStatusText, "Finished processing transactions");
    EXPECT_TRUE(h.model->m_bStartEnabled && h.model->m_bSaveEnabled && !h.model->m_bStopEnabled);
    EXPECT_TRUE(h.view.posted.empty());  // no output path: the dialog stays
}

TEST(TravelwebProcessing, StartWithEveryRowFinishedWritesTheOutputAndCloses) {
    Harness h(Stays(2), "out.txt");
    // The automatic start is posted; the rows are finished already.
    ASSERT_EQ(h.view.posted, std::vector<int>{kStart});
    // Marks the rows finished by hand, so that the start finds nothing to look up and goes
    // straight to writing the output.
    for (int i = 0; i < 2; ++i) h.RowAt(i).Set("Status", "F");
    { std::ofstream(h.folder.Path() + "out.txt") << "old line\r\n"; }
    h.view.posted.clear();
    h.model->OnCommand(kStart);
    EXPECT_TRUE(h.lookups.empty());
    EXPECT_EQ(h.view.posted, std::vector<int>{kIdCancel});
    const std::string written = ReadFileText(h.folder.Path() + "out.txt");
    EXPECT_EQ(written.find("old line"), std::string::npos);  // deleted first
    // One line for each row, and no heading.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
    // The path is used up by the write and cleared.
    EXPECT_TRUE(h.model->outputPath.empty());
}

TEST(TravelwebProcessing, StopReturnsRowsToUAndCancelsTheirSearches) {
    Harness h;
    h.model->StartTransactions();
    // Stops the run with its rows in two states: the first has four searches running, the other
    // two still wait for their lookups. All three must return to "U".
    h.Answer(0, Reply(42));
    ASSERT_EQ(h.searches.size(), 4u);
    h.model->StopTransactions();
    EXPECT_EQ(h.Count("U"), 3);
    // The contexts can still be read here because the harness shares them; the model has already
    // let them go.
    for (const auto& ctx : h.searches) EXPECT_TRUE(ctx->bCancel);
    EXPECT_EQ(h.RowAt(0).GetInt("ExpediapIDTS"), 0);
    EXPECT_EQ(h.model->contexts.Count(), 0u);
    EXPECT_EQ(h.model->m_strStatusText, "Waiting to process transactions...");
    EXPECT_TRUE(h.model->m_bStartEnabled && !h.model->m_bStopEnabled);
    // Escape, Enter and the close box work again.
    EXPECT_TRUE(h.model->MayClose());
}

TEST(TravelwebProcessing, StaleRepliesAndDonesNeverCount) {
    Harness h;
    h.model->StartTransactions();
    h.Answer(0, Reply(42));
    h.model->StopTransactions();
    // After Stop: the stopped row's late searches and the other rows' late lookups change nothing.
    h.FinishSearches();
    h.Answer(1, Reply(42));
    EXPECT_EQ(h.Count("U"), 3);
    EXPECT_TRUE(h.uploads.empty());
    EXPECT_EQ(h.searches.size(), 4u);
    // After a new Start, the first run's replies are still stale.
    h.model->StartTransactions();
    // The new start adds jobs 3 to 5 for the same three rows; jobs 0 to 2 belong to the stopped
    // run.
    ASSERT_EQ(h.lookups.size(), 6u);
    // This row is in flight again, so the row alone would not show that the reply is old. The
    // lookup number does, and all three rows stay in flight.
    h.Answer(2, Reply(42));
    EXPECT_EQ(h.searches.size(), 4u);
    EXPECT_EQ(h.model->inFlight.size(), 3u);
    h.Answer(3, Reply(0));
    h.Answer(4, Reply(0));
    h.Answer(5, Reply(0));
    EXPECT_EQ(h.Count("H"), 3);
    EXPECT_FALSE(h.model->running);
}

TEST(TravelwebProcessing, FailedLookupReturnsTheRowAndTheRunEnds) {
    // An unattended run: a lookup that fails and a reply without HotelID (an error page).
    Harness h(Stays(2), "out.txt");
    h.model->OnCommand(kStart);
    ASSERT_EQ(h.lookups.size(), 2u);
    h.view.posted.clear();
    // Both failures put the row back to "U" and not to "H", because neither answer says that the
    // hotel is unknown.
    h.Answer(0, "", false);
    h.Answer(1, "HTTP/1.1 500 Internal Server Error\r\n\r\n<html>error</html>");
    EXPECT_EQ(h.Count("U"), 2);
    EXPECT_EQ(h.lookups.size(), 2u);  // not started again in this run
    EXPECT_FALSE(h.model->running);
    // Rows left at "U" do not hold the run open: it still ends by posting the close.
    EXPECT_EQ(h.view.posted, std::vector<int>{kIdCancel});
}

// One lookup reply with the settings it meets, and what row 0 must look like right after it. In
// cells, "-1" marks a site that was not searched, an empty text one that has no result yet, and
// "-" a value of an unknown hotel.
struct ReplyCase {
    const char* name;
    std::string reply;
    int getPrices;
    bool hrnOff;  // HotelDiscounts' UseWebsite false
    const char* status;
    std::size_t searches;
    std::vector<std::pair<int, const char*>> cells;
};

TEST(TravelwebProcessing, LookupReplyDecidesTheSearches) {
    const ReplyCase cases[] = {
        {"no HRN alias", Reply(42, {"HRNAlias"}), 1, false, "P", 3,
         {{kColHAverage, "-1"}, {kColHExtras, "-1"}, {kColHTotal, "-1"}, {kColHotelID, "42"}, {kColRegion, "Las Vegas"}}},
        {"site off", Reply(42), 1, true, "P", 3, {{kColHTotal, "-1"}, {kColETotal, ""}}},
        {"get prices off", Reply(42), 0, false, "F", 0, {{kColETotal, ""}}},
        {"unknown hotel", Reply(0, {"HotelZip"}), 1, false, "H", 0,
         {{kColHotel, "Desert Rose Hotel"}, {kColZip, "-"}, {kColState, "NV"}, {kColRegion, "-"},
          {kColHotelID, "-"}, {kColOSaver, "-"}, {kColETotal, "-"}, {kColTravelocityTotal, "-"}}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows start together, as 2 is below the limit. When row 0 finishes at once, the one
        // lookup still in flight is that of row 1.
        Harness h(Stays(2));
        // Switching the site off must have the same effect as a reply without HRNAlias: three
        // searches and -1 in the HRN values.
        if (c.hrnOff) h.sites.FindByInt("TravelSiteID", 2)->SetBool("UseWebsite", 0);
        h.model->getPrices = c.getPrices;
        h.model->StartTransactions();
        h.Answer(0, c.reply);
        EXPECT_EQ(h.RowAt(0).Get("Status"), c.status);
        EXPECT_EQ(h.searches.size(), c.searches);
        for (const auto& [column, text] : c.cells) EXPECT_EQ(h.Cell(0, column), text) << column;
        if (c.searches == 0) {
            // Finished at once: dated, not uploaded, the next row started.
            EXPECT_FALSE(h.Cell(0, kColSearchDate).empty());
            EXPECT_TRUE(h.uploads.empty());
            EXPECT_EQ(h.model->inFlight.size(), 1u);
        } else {
            // The -1 is stored in the row as well as shown in the cell, and it is there before any
            // search has ended.
            EXPECT_EQ(h.RowAt(0).GetInt("HRNAverage"), -1);
            // The rates come from location 7, found through the LocationID of the reply. The room
            // type option was set in the session and the cancel policy option was not.
            for (const auto& ctx : h.searches) {
                EXPECT_DOUBLE_EQ(ctx->dTaxRate, 0.125);
                EXPECT_DOUBLE_EQ(ctx->dCurrencyExchangeRate, 1.5);
                EXPECT_EQ(ctx->bGetRoomType, 1);
                EXPECT_EQ(ctx->bGetCancelPolicy, 0);
            }
        }
    }
}

TEST(TravelwebProcessing, UnknownHotelKeepsTheDashesInItsValues) {
    Harness h(Stays(1));
    h.model->StartTransactions();
    h.Answer(0, Reply(0));
    const CNameValue& row = h.RowAt(0);
    // The dash is stored as text in the row itself, also in values such as OrbitzRegularExtra, so
    // reading one of them as a number gives no price.
    EXPECT_EQ(row.Get("ExpediaTotal"), "-");
    EXPECT_EQ(row.Get("OrbitzRegularExtra"), "-");
    EXPECT_EQ(row.Get("HotelID"), "-");
    // The comparison to the second works because the finish time comes from the same scheduler
    // clock, which does not move between the reply and this line.
    const CTime now(h.view.timers.Now());
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d/%02d/%02d %02d:%02d:%02d", now.GetMonth(), now.GetDay(),
                  now.GetYear() % 100, now.GetHour(), now.GetMinute(), now.GetSecond());
    EXPECT_EQ(row.Get("SearchDate"), expected);
}

TEST(TravelwebProcessing, RateMerge) {
    Harness h(Stays(1));
    h.model->StartTransactions();
    h.Answer(0, Reply(42));
    // The row id is what the offers below carry as their partner tag.
    const int id = h.lookups[0]->rowId;
    // Expedia: the cheapest total, ties keep the earlier offer; a zero total never replaces a price.
    h.Offer(id, 17, "desert rose e", 250.0, 220.0);
    h.Offer(id, 17, "Desert Rose E", 199.0, 180.0, [](HOTEL_ROOM_INFO& r) { r.szRoomType = "King"; });
    h.Offer(id, 17, "Desert Rose E", 199.0, 150.0, [](HOTEL_ROOM_INFO& r) { r.szRoomType = "Queen"; });
    h.Offer(id, 17, "Desert Rose E", 0.0);
    // Cheaper than all the others, but the name is not the row's ExpediaAlias, so the offer is for
    // another hotel and is ignored.
    h.Offer(id, 17, "Another Hotel", 50.0);
    const CNameValue& row = h.RowAt(0);
    EXPECT_DOUBLE_EQ(row.GetDouble("ExpediaTotal"), 199.0);
    // The subtotal of the winning offer over two nights, 180 / 2. Had the tie gone to the later
    // offer it would be 75.
    EXPECT_DOUBLE_EQ(row.GetDouble("ExpediaAverage"), 90.0);
    EXPECT_EQ(row.Get("ExpediaRoomType"), "King");
    EXPECT_EQ(h.Cell(0, kColETotal), "$199.00");
    EXPECT_EQ(h.Cell(0, kColERank), "0");
    // HotelDiscounts: a dearer offer is dropped, its rank and stars still count.
    h.Offer(id, 2, "Desert Rose H", 180.0, 0, [](HOTEL_ROOM_INFO& r) { r.nHotelsComRank = 3; r.dStars = 4.0; });
    h.Offer(id, 2, "Desert Rose H", 210.0, 0, [](HOTEL_ROOM_INFO& r) { r.nHotelsComRank = 5; r.dStars = 3.5; });
    EXPECT_DOUBLE_EQ(row.GetDouble("HRNTotal"), 180.0);
    // Rank and stars follow the latest offer, while the total stays at the cheapest: 5 and 3.5
    // from the offer of 210.00 stand beside the 180.00 of the first.
    EXPECT_EQ(row.GetInt("HotelsComRank"), 5);
    EXPECT_DOUBLE_EQ(row.GetDouble("HotelsComStars"), 3.5);
    // Orbitz: the latest offer, even a dearer one.
    auto orbitz = [](double saver) {
        return [saver](HOTEL_ROOM_INFO& r) {
            r.dOrbitzSaverTotal = saver;
            r.dOrbitzSaverAverage = saver / 2 - 5;
            r.dOrbitzRegularTotal = -2;
        };
    };
    // The general total is 0 here, as Orbitz prices travel in their own saver and regular fields.
    // The rule that a zero total is no price does not hold these offers back.
    h.Offer(id, 30, "Desert Rose O", 0, 1, orbitz(150.0));
    h.Offer(id, 30, "Desert Rose O", 0, 1, orbitz(170.0));
    EXPECT_DOUBLE_EQ(row.GetDouble("OrbitzSaver"), 170.0);
    // The extra is what the total holds beyond the nightly rates. The average is 170 / 2 - 5 = 80,
    // two nights make 160, and 170 - 160 leaves 10.
    EXPECT_DOUBLE_EQ(row.GetDouble("OrbitzSaverExtra"), 10.0);
    // A negative total is a code and not a price, so it is passed on to the extra as it is and
    // nothing is subtracted from it.
    EXPECT_DOUBLE_EQ(row.GetDouble("OrbitzRegularExtra"), -2.0);
    EXPECT_EQ(h.Cell(0, kColOSaver), "$170.00");
    // A record of no nights is dropped.
    h.Offer(id, 15, "Desert Rose T", 90.0, 0, [](HOTEL_ROOM_INFO& r) { r.nNights = 0; });
    EXPECT_EQ(h.Cell(0, kColTravelocityTotal), "");
}

TEST(TravelwebProcessing, DoneCodes) {
    // Orbitz sends codes at or below zero in place of a price, and the cell shows them as short
    // texts. The same code may read differently in the two columns: -2 is "n/os" for the saver and
    // "n/or" for the regular rate. storedSaver is the row's value once the row has ended; it
    // differs from the code sent just for 0, which becomes -8.
    struct Case {
        double saver, regular;
        const char* col17;
        const char* col18;
        double storedSaver;
    };
    const Case cases[] = {
        {-2, 129.50, "n/os", "$129.50", -2},
        {-123, -2, "e/123", "n/or", -123},
        {0, -7, "-8 (0.00)", "n/f", -8},
        {-1, -3, "n/r", "n/m", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col17);
        Harness h(Stays(1));
        h.model->StartTransactions();
        h.Answer(0, Reply(42));
        const int id = h.lookups[0]->rowId;
        h.Offer(id, 30, "Desert Rose O", 0, 1, [&c](HOTEL_ROOM_INFO& r) {
            r.dOrbitzSaverTotal = c.saver;
            r.dOrbitzRegularTotal = c.regular;
            // A real price is spread over the two nights, 129.50 / 2 = 64.75, while a code is
            // repeated unchanged.
            r.dOrbitzRegularAverage = c.regular > 0 ? c.regular / 2 : c.regular;
        });
        // Ends all four searches, though just Orbitz made an offer. The other three are thereby
        // known to have found nothing and get -2, which differs from the -1 of a site that was not
        // searched.
        h.FinishSearches();
        EXPECT_EQ(h.Cell(0, kColOSaver), c.col17);
        EXPECT_EQ(h.Cell(0, kColORegular), c.col18);
        EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("OrbitzSaver"), c.storedSaver);
        // The other three ended without a rate.
        EXPECT_EQ(h.Cell(0, kColETotal), "-2");
        EXPECT_EQ(h.Cell(0, kColESpecialRate), "-2");
        EXPECT_EQ(h.RowAt(0).Get("TravelocityStars"), "-2");
        EXPECT_EQ(h.RowAt(0).Get("Status"), "F");
    }
}

// Checks the comparison first on bare rows and then on a row that ran through the model. Totals at
// or below zero are no prices. The partner's total is compared first, then Expedia, HotelDiscounts
// and Travelocity, and a later one wins when it is strictly lower, so 280 and 280 give Expedia's
// column. With no price at all the result is 0 and column -1.
TEST(TravelwebProcessing, CheapestPriceAndItsCell) {
    struct Case {
        double t, e, h, tr;
        double cheapest;
        int column;
    };
    const Case cases[] = {
        {300, 280, 280, -2, 280, kColETotal},
        {300, -2, -2, 250, 250, kColTravelocityTotal},
        {300, 320, -1, -2, 300, kColTTotal},
        {0, 320, 310, -2, 310, kColHTotal},  // no partner total: the search starts from none
        {0, -2, -2, -2, 0, -1},
    };
    for (const Case& c : cases) {
        CNameValue row;
        row.SetDouble("TravelwebTotal", c.t);
        row.SetDouble("ExpediaTotal", c.e);
        row.SetDouble("HRNTotal", c.h);
        row.SetDouble("TravelocityTotal", c.tr);
        const TravelwebCheapest got = TravelwebCheapestPrice(row);
        EXPECT_DOUBLE_EQ(got.price, c.cheapest) << c.e;
        EXPECT_EQ(got.column, c.column) << c.e;
    }
    // On a finished row: stored, its cell redrawn and yellow.
    Harness h(Stays(1));
    h.model->StartTransactions();
    h.Answer(0, Reply(42));
    const int id = h.lookups[0]->rowId;
    // Both offers are below the file's total of 300.00, so they share the lowest price.
    h.Offer(id, 17, "Desert Rose E", 280.0);
    h.Offer(id, 2, "Desert Rose H", 280.0);
    h.FinishSearches();
    EXPECT_DOUBLE_EQ(h.RowAt(0).GetDouble("CheapestPrice"), 280.0);
    // One cell is redrawn, that of the first site with the lowest price, but the colour goes by
    // the amount: both cells showing 280 are yellow, and the 300 keeps the window colour.
    EXPECT_EQ(h.view.redrawn, (std::vector<std::pair<int, int>>{{0, kColETotal}}));
    EXPECT_EQ(h.model->m_List.Look(0, kColETotal).fill, CellFill::Yellow);
    EXPECT_EQ(h.model->m_List.Look(0, kColHTotal).fill, CellFill::Yellow);
    EXPECT_EQ(h.model->m_List.Look(0, kColTTotal).fill, CellFill::Window);
}

TEST(TravelwebProcessing, TopHotelOfferMakesARowAndItsDoneGoesOn) {
    Harness h(Stays(0));
    // Sets by hand what a walk would have set: the mode, the site, the location and the stay. The
    // offer has no row of its own, so the new row takes these values from the model.
    h.model->topHotelMode = true;
    h.model->topHotelSite = 0;
    h.model->topLocationId = 7;
    h.model->topArrivalMonth = 3, h.model->topArrivalDay = 15, h.model->topArrivalYear = 2024;
    h.model->topDepartureMonth = 3, h.model->topDepartureDay = 17, h.model->topDepartureYear = 2024;
    h.model->topNights = 2;
    int steps = 0, next = 0;
    // These hooks count the calls a running walk would answer by moving its progress bar and
    // sending its next request.
    h.model->m_fnStepTopHotelProgress = [&steps] { ++steps; };
    h.model->m_fnProcessNextTopLocation = [&next] { ++next; };
    TopHotelSearch search;
    search.locationId = 7;
    h.model->topHotelContext = BuildTopHotelContext(search);
    // An offer without a row is taken when it carries the id of the current top-hotel search.
    h.offerContext = h.model->topHotelContext->nContextId;
    h.Offer(0, 17, "Joe's B&B", 120.0, 0, [](HOTEL_ROOM_INFO& r) { r.nExpediaRank = 4; });
    ASSERT_EQ(h.model->m_List.RowCount(), 1);
    const CNameValue& row = h.RowAt(0);
    EXPECT_EQ(row.Get("Status"), "U");
    // The partner's hotel is not known yet, so the alias stays at "0:0" until the lookup below
    // brings "HY:4812", which is split at the colon into chain code and property id.
    EXPECT_EQ(row.Get("TravelwebAlias"), "0:0");
    EXPECT_EQ(row.GetInt("Nights"), 2);
    // The partner's figures do not come from the offer's 120.00; a row made this way starts with
    // extras of 1 and a total of 3.
    EXPECT_EQ(h.Cell(0, kColTExtras), "$1.00");
    EXPECT_EQ(h.Cell(0, kColTTotal), "$3.00");
    EXPECT_EQ(h.Cell(0, kColERank), "4");
    EXPECT_EQ(h.Cell(0, kColHotel), "Joe's B&B");
    // The lookup goes by Expedia's name and the location, since the row came from an Expedia
    // offer. The apostrophe is doubled, the space becomes a plus and the ampersand is escaped.
    EXPECT_EQ(TravelwebLookupPath(row), "RF_GetExpediaHotelData.asp?ExpediaAlias=Joe''s+B%26B&LocationID=7");

    h.Done(h.model->topHotelContext);
    // The done message of this search moves the walk on by one step and one location, and finishes
    // no row.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(next, 1);

    // Its lookup reply gives the partner's identity.
    h.model->StartTransactions();
    h.Answer(0, Reply(42));
    EXPECT_EQ(h.Cell(0, kColChainCode), "HY");
    EXPECT_EQ(h.Cell(0, kColPropertyID), "4812");
    // Out of top-hotel mode an offer without a row is dropped.
    h.model->topHotelMode = false;
    h.Offer(0, 17, "Other", 120.0);
    EXPECT_EQ(h.model->m_List.RowCount(), 1);
}

// The flag on the row picks the page. A row from a file is looked up by its TravelwebAlias alone,
// whose colon stays as it is; a top-hotel row goes by the site's own name for the hotel and needs
// the location as well.
TEST(TravelwebProcessing, LookupPaths) {
    struct Case {
        const char* topHotel;  // "ExpediaTopHotel", "OrbitzTopHotel" or ""
        const char* alias;
        const char* path;
    };
    const Case cases[] = {
        {"", "HI:10001", "RF_GetTravelwebHotelData.asp?TravelwebAlias=HI:10001"},
        {"", "A B&C=D", "RF_GetTravelwebHotelData.asp?TravelwebAlias=A+B%26C%3DD"},
        {"ExpediaTopHotel", "Joe's B&B", "RF_GetExpediaHotelData.asp?ExpediaAlias=Joe''s+B%26B&LocationID=9"},
        {"OrbitzTopHotel", "Inn #5", "RF_GetOrbitzTopHotelData.asp?OrbitzAlias=Inn+%235&LocationID=9"},
    };
    for (const Case& c : cases) {
        CNameValue row;
        row.SetInt("LocationID", 9);
        // All three aliases get the same text, so the name of the parameter in the path shows
        // which page was picked.
        row.Set("TravelwebAlias", c.alias);
        row.Set("ExpediaAlias", c.alias);
        row.Set("OrbitzAlias", c.alias);
        if (*c.topHotel) row.SetBool(c.topHotel, 1);
        EXPECT_EQ(TravelwebLookupPath(row), c.path);
    }
}

// Checks the full query, since both the order and the form of the values count. Names here do not
// match the parameters throughout: HotelName carries the TravelwebAlias and Region the Location.
TEST(TravelwebProcessing, UploadPath) {
    CNameValue user;
    user.SetInt("UserID", 2006);
    user.SetInt("SessionID", 77);
    CNameValue row;
    row.SetInt("HotelID", 1001);
    row.Set("TravelwebAlias", "HI:10001");
    // Spaces become %20 here, not the plus of the lookup paths, and the slash is left alone.
    row.Set("City", "Dallas/Fort Worth");
    row.Set("State", "T&X");
    row.Set("Location", "Lake O'Neill");
    row.Set("Country", "USA");
    row.Set("Guests", "2");
    // The time is cut off, so both dates go out in the same form.
    row.Set("CheckinDate", "3/15/2004 00:00:00");
    row.Set("CheckoutDate", "3/17/2004");
    // Amounts are sent with two decimals whether they were stored as text or as a number: "100"
    // becomes 100.00 and 25.5 becomes 25.50.
    row.Set("TravelwebAverage", "100");
    row.SetDouble("TravelwebExtras", 25.5);
    row.Set("TravelwebTotal", "225.50");
    // Codes below zero go out as whole numbers, -8 and not -8.00.
    row.SetInt("OrbitzSaver", -8);
    row.SetDouble("OrbitzRegular", 210.0);
    row.SetDouble("ExpediaAverage", 90.0);
    row.SetDouble("ExpediaExtras", 19.5);
    row.SetDouble("ExpediaTotal", 199.5);
    for (const char* k : {"HRNAverage", "HRNExtras", "HRNTotal"}) row.SetInt(k, -2);
    for (const char* k : {"TravelocityAverage", "TravelocityExtras", "TravelocityTotal"}) row.SetInt(k, -1);
    EXPECT_EQ(TravelwebResultsUploadPath(row, &user),
              "RF_TravelwebResultsWithOrbitz.asp?UserID=2006&SessionID=77&HotelID=1001&HotelName=HI:10001"
              "&City=Dallas/Fort%20Worth&State=T%26X&Region=Lake%20O''Neill&Country=USA&Guests=2"
              "&CheckinDate=3/15/2004&CheckoutDate=3/17/2004&TravelwebAverage=100.00&TravelwebExtras=25.50"
              "&TravelwebTotal=225.50&OrbitzSaver=-8&OrbitzRegular=210.00&ExpediaAverage=90.00"
              "&ExpediaExtras=19.50&ExpediaTotal=199.50&HRNAverage=-2&HRNExtras=-2&HRNTotal=-2"
              "&TravelocityAverage=-1&TravelocityExtras=-1&TravelocityTotal=-1");
}

// The comparison reads the column and the direction from the list. Rows without a usable value go
// last in both directions, so their sign must not turn with the order; that is why the expected
// results are partly fixed and partly multiplied by dir.
TEST(TravelwebProcessing, CompareTransactionRows) {
    CNameValueList rows;
    auto add = [&rows](const char* alias, const char* checkin, double total) {
        auto r = std::make_unique<CNameValue>();
        r->Set("TravelwebAlias", alias);
        r->Set("CheckinDate", checkin);
        r->SetDouble("TravelwebTotal", total);
        // Taken before the row is moved into the list. The list then owns the row, and the pointer
        // stays good as long as rows lives.
        CNameValue* p = r.get();
        rows.Add(std::move(r));
        return p;
    };
    const CNameValue* a = add("A:1", "3/15/2024", 200);
    const CNameValue* b = add("B:2", "bad date", 0);
    const CNameValue* c = add("C:3", "3/14/2024", 100);
    ListModel list;
    // Without both rows and a list there is nothing to go by, and the rows count as equal.
    EXPECT_EQ(CompareTransactionRows(a, nullptr, &list), 0);
    EXPECT_EQ(CompareTransactionRows(a, b, nullptr), 0);
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        list.m_bSortAscending = ascending;
        const int dir = ascending ? 1 : -1;
        list.m_nSortColumn = kColCheckin;
        EXPECT_EQ(CompareTransactionRows(a, b, &list), -1);  // unreadable last, either way
        EXPECT_EQ(CompareTransactionRows(b, c, &list), 1);
        // 3/14 comes before 3/15: -1 ascending and 1 descending.
        EXPECT_EQ(CompareTransactionRows(c, a, &list), -dir);
        list.m_nSortColumn = kColTTotal;
        EXPECT_EQ(CompareTransactionRows(b, c, &list), 1);  // not above zero last, either way
        EXPECT_EQ(CompareTransactionRows(c, a, &list), -dir);
        list.m_nSortColumn = kColORank;
        // Neither row has a value in this column, and the result is 0 without falling back on the
        // alias.
        EXPECT_EQ(CompareTransactionRows(a, c, &list), 0);
        list.m_nSortColumn = kColStatus;  // equal texts: by TravelwebAlias
        EXPECT_EQ(CompareTransactionRows(a, c, &list), -dir);
    }
}

TEST(TravelwebProcessing, ColumnClickSortsAndSaveProposesTodaysName) {
    // The three rows hold a middle date, an unreadable one and the earliest, so the sorted order
    // differs from the file's.
    Harness h("HI|1|3/15/2024|3/17/2024|2|100|300\nHI|2|bad|3/17/2024|2|100|300\nHI|3|3/10/2024|3/17/2024|2|100|300\n");
    h.model->OnColumnClick(kColCheckin);
    EXPECT_EQ(h.Cell(0, kColPropertyID), "3");
    EXPECT_EQ(h.Cell(2, kColPropertyID), "2");
    h.model->OnColumnClick(kColCheckin);
    // The second click turns the two readable dates round to 3/15 and 3/10, while the unreadable
    // row stays at the end.
    EXPECT_EQ(h.Cell(0, kColPropertyID), "1");
    EXPECT_EQ(h.Cell(2, kColPropertyID), "2");

    for (int i = 0; i < 3; ++i) h.RowAt(i).Set("Status", "F");
    // Chosen without an extension; the results land in "saved.txt", so the model adds it.
    h.view.chosen = h.folder.Path() + "saved";
    { std::ofstream(h.view.chosen + ".txt") << "old\r\n"; }
    h.model->OnSaveResults();
    ASSERT_EQ(h.view.choices.size(), 1u);
    const CTime now(h.view.timers.Now());
    char expected[64];
    std::snprintf(expected, sizeof expected, "Travelweb Results %02d-%02d-%d", now.GetMonth(), now.GetDay(),
                  now.GetYear());
    EXPECT_EQ(h.view.choices[0].defaultName, expected);
    EXPECT_EQ(h.view.choices[0].filter, "Delimited Text files (*.txt)|*.txt||");
    const std::string saved = ReadFileText(h.view.chosen + ".txt");
    // An existing file of that name is replaced and not added to.
    EXPECT_EQ(saved.find("old"), std::string::npos);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
}

}  // namespace
