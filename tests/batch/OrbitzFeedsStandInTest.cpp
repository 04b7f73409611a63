// The Orbitz Processing dialog's service feeds against the in-process stand-in: the feed threads over
// loopback HTTP, the rows priced by the batch engines, the batches chained under -LoadNextOMH (the
// wait of timer 11 on a manual clock).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "batch/OrbitzProcessingModel.h"
#include "tests/batch/BatchStandInFixture.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "platform/Folders.h"
#include "platform/ManualScheduler.h"
#include "platform/Threads.h"
#include "shell/batch/BatchServiceCalls.h"
#include "shell/batch/OrbitzFeedCalls.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace rf;
using namespace rf::orbitz;
using namespace std::chrono_literals;

namespace {

struct FeedStandInView final : OrbitzProcessingView {
    OrbitzProcessingModel* model = nullptr;
    RecordingTarget target;
    ManualScheduler timers{1893499200000LL};  // 2030-01-01 12:00 UTC
    std::vector<int> posted;
    int closes = 0;
    int startAnotherBox = 1;
    void ReadValues() override { model->startAnother = startAnotherBox; }
    void ShowValues() override {}
    std::string ChooseFile(const OrbitzFileChoice&) override { return ""; }
    void PostCommand(int id) override { posted.push_back(id); }
    void PostClose() override { ++closes; }
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
};

class OrbitzFeedsStandIn : public test::BatchStandInTest {
protected:
    void SetUp() override {
        BatchStandInTest::SetUp();
        if (HasFatalFailure()) return;
        auto location = std::make_unique<CNameValue>();
        location->SetInt("LocationID", 1);
        location->SetDouble("TaxRate", 0.12);
        location->SetDouble("CurrencyExchangeRate", 1.0);
        locations_.Add(std::move(location));
        OrbitzProcessingSession session;
        // The session takes plain pointers to user_ and locations_, so both have to outlive the
        // model; they are declared before model_ for that reason too.
        session.programFolder = folder_;
        session.userInfo = &user_;
        session.locationList = &locations_;
        model_ = std::make_unique<OrbitzProcessingModel>(std::move(session));
        model_->threadsIndex = 0;
        model_->m_fnStartLookup = [](std::unique_ptr<HotelLookupJob> job) { StartHotelLookupThread(std::move(job)); };
        model_->m_fnUpload = StartBatchUpload;
        model_->m_fnStartOmhList = StartFetchOmhList;
        model_->m_fnStartChainCodeList = StartFetchChainCodeList;
        model_->m_fnStartSearchBatch = StartFetchSearchBatch;
        view_.model = model_.get();
        view_.timers.SetHandler([this](int id) { model_->OnTimer(id); });
        model_->SetView(&view_);
    }
    void TearDown() override {
        WorkerThreads::Instance().CancelAndJoinAll(10s);
        model_.reset();
        BatchStandInTest::TearDown();
    }

    // Runs the dialog as its window would until `done` holds: messages, posted commands, and the
    // clock moved a second at a time while only a timer can move things on.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit runs on the real clock, because the manual one moves only in the last branch
        // below and could stand still for ever.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!view_.posted.empty()) {
                const int id = view_.posted.front();
                // The command leaves the queue before it runs, since its handler may post further
                // commands to the same vector.
                view_.posted.erase(view_.posted.begin());
                model_->OnCommand(id);
                continue;
            }
            Message msg;
            // The 20 ms of real time let a worker deliver its reply. The manual clock moves only
            // when nothing came and the batch wait is running, so waiting on the network never
            // adds to the simulated time.
            if (view_.target.WaitNext(msg, 20ms))
                model_->OnMessage(msg);
            else if (view_.timers.IsRunning(kBatchWaitTimer))
                view_.timers.Advance(1000);
        }
        return true;
    }

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        for (int i = 0; i < model_->m_List.RowCount(); ++i) cells.push_back(model_->m_List.CellText(i, column));
        return cells;
    }

    CNameValue user_;
    CNameValueList locations_;
    FeedStandInView view_;
    std::unique_ptr<OrbitzProcessingModel> model_;
};

}  // namespace

TEST_F(OrbitzFeedsStandIn, AnOmhListRunsToItsEnd) {
    model_->OnInitDialog();
    // Takes the place of the modal dialog. OnOK returns an error or nothing, so accepted fields
    // give 1, which goes on to the request, and a refused field gives 0, which counts as a cancel.
    model_->m_fnRunLoadOmh = [](LoadOrbitzOmhModel& m) {
        m.date = *CTime::FromLocal(2030, 3, 14, 12);
        m.searchesText = "1";
        m.lengthText = "2";
        return m.OnOK() ? 0 : 1;
    };
    model_->OnCommand(kOmh);
    // The button is off while the list is being fetched, so its return marks the reply as handled.
    ASSERT_TRUE(RunUntil([&] { return model_->m_bOmhEnabled; }));
    EXPECT_EQ(Column(kColPropertyID), (std::vector<std::string>{"58093", "1234", "4040"}));
    model_->OnCommand(kStart);
    ASSERT_TRUE(RunUntil([&] { return !model_->running; }));
    EXPECT_EQ(model_->m_strStatusText, "Finished processing transactions");
    EXPECT_EQ(Column(kColStatus), (std::vector<std::string>{"F", "F", "H"}));
    EXPECT_NE(Column(kColExpedia)[0].find('$'), std::string::npos);
    // Uploads would run on worker threads, so an empty call list proves something only once they
    // have all finished.
    ASSERT_TRUE(WorkerThreads::Instance().JoinAll(10s));
    EXPECT_TRUE(service_.CallsOf("rf_updateorbitzsearchdataresults.asp").empty());  // no search ids: no uploads
}

TEST_F(OrbitzFeedsStandIn, TheChainCodeListIsReadAsCodesAndKeywords) {
    struct Case {
        const char* codes;
        const char* keyword;
        bool omh;
        std::vector<std::string> properties;
    } cases[] = {
        {"'MC','XX'", "", true, {"1234", "4040"}},
        {"'HI','MC','XX'", "mesa", true, {"1234"}},
        {"", "golden", false, {"777"}},
        {"'HI') OR ('1'='1", "", true, {}},  // not a code: nothing matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        RecordingTarget target;
        auto request = std::make_unique<ChainCodeListRequest>();
        request->chainCodes = c.codes;
        // The keyword goes in the second of the three slots, so the match can't depend on the
        // first one being filled.
        request->keywords[1] = c.keyword;
        request->omh = c.omh;
        request->window = target.Target();
        // Called directly on the test's thread; the reply still arrives as a message, whose
        // attached object Take hands over to the test.
        FetchChainCodeListThread(std::move(request));
        Message msg;
        ASSERT_TRUE(target.WaitNext(msg, 5s));
        ASSERT_EQ(msg.id, WM_ORBITZ_LIST_REPLY);
        std::unique_ptr<OrbitzFeedReply> reply = msg.Take<OrbitzFeedReply>();
        ASSERT_TRUE(reply && reply->ok);
        std::vector<std::string> properties;
        // One search of one night makes a single row for each property, so the rows' ids are
        // exactly the properties of the reply.
        for (const auto& row : OmhListRows(reply->body, "03/14/2030", 1, 1)) properties.push_back(row->Get("PropertyID"));
        EXPECT_EQ(properties, c.properties);
    }
}

TEST_F(OrbitzFeedsStandIn, BatchesChainUnderLoadNextOmhUntilTheBoxIsCleared) {
    g_bLoadNextOMH = 1;
    model_->threads = 1;
    model_->OnInitDialog();
    // Batch 1 (two stays) runs, batch 2 is empty, batch 3 (two stays) runs after the wait.
    ASSERT_TRUE(RunUntil([&] { return service_.CallsOf("rf_getorbitzsearchdata.asp").size() == 3 && model_->running; }));
    // The clock moves only during the batch wait, so the difference is the simulated wait after
    // the empty second batch, at least the 2 seconds of a first wait.
    const std::int64_t waitedMs = view_.timers.NowMs() - 1893499200000LL;
    EXPECT_GE(waitedMs, 2000);
    // Cleared while batch 3 is still running: the end of that run then closes the dialog, and the
    // request count below stays at 3.
    view_.startAnotherBox = 0;
    ASSERT_TRUE(RunUntil([&] { return view_.closes > 0; }));
    EXPECT_FALSE(model_->running);
    EXPECT_EQ(service_.CallsOf("rf_getorbitzsearchdata.asp").size(), 3u);
    // Only batch 3's two stays are listed, so a new batch replaces the rows of the one before.
    EXPECT_EQ(Column(kColPropertyID), (std::vector<std::string>{"4040", "58093"}));

    ASSERT_TRUE(WorkerThreads::Instance().JoinAll(10s));
    std::vector<std::string> ids;
    for (const auto& u : service_.CallsOf("rf_updateorbitzsearchdataresults.asp"))
        for (const auto& [k, v] : u.params)
            if (k == "OrbitzSearchID") ids.push_back(v);
    // Uploads from different workers may arrive in any order, so the ids are sorted before they
    // are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"70001", "70002", "70003", "70004"}));
    for (const auto& call : service_.CallsOf("rf_getorbitzsearchdata.asp")) {
        // Finding the text at position 0 makes this a prefix test, which leaves the value of
        // AppKey open.
        EXPECT_EQ(call.target.rfind("/Roomfinch/Scripts/License/RF_GetOrbitzSearchData.asp?Properties=250&TravelwebData=0&AppKey=", 0), 0u);
    }
}
