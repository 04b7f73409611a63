// The Orbitz Processing model run to its end against the in-process stand-in: the service's hotel
// lookups and result uploads over loopback HTTP, the four sites searched by their batch engines, the
// results file compared with its golden copy (the dialog's clock fixed).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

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
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace rf;
using namespace std::chrono_literals;

namespace {

struct StandInView final : OrbitzProcessingView {
    RecordingTarget target;
    ManualScheduler timers{1893499200000LL};  // 2030-01-01 12:00 UTC: the rows' search date
    int closes = 0;
    void ReadValues() override {}
    void ShowValues() override {}
    std::string ChooseFile(const OrbitzFileChoice&) override { return ""; }
    void PostCommand(int) override {}
    void PostClose() override { ++closes; }
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using OrbitzProcessingStandIn = test::BatchStandInTest;

}  // namespace

TEST_F(OrbitzProcessingStandIn, TheSampleRunsToItsEndAndWritesItsResults) {
    // The sample's properties (known, unknown, repeated) on fixed stays.
    const std::string stays = folder_ + "/stays.txt";
    std::ofstream(stays, std::ios::binary) << "HI\t58093\t03/14/2030\t2\t2\nMC\t1234\t03/14/2030\t1\t3\n"
                                              "XX\t4040\t03/14/2030\t1\t2\nSI\t777\t03/16/2030\t1\t1\n";
    StandInView view;
    OrbitzProcessingSession session;
    session.programFolder = folder_;
    CNameValue user;
    CNameValueList locations;
    auto location = std::make_unique<CNameValue>();
    location->SetInt("LocationID", 1);
    location->SetDouble("TaxRate", 0.12);
    location->SetDouble("CurrencyExchangeRate", 1.0);
    locations.Add(std::move(location));
    session.userInfo = &user;
    session.locationList = &locations;
    OrbitzProcessingModel model(std::move(session));
    model.m_fnStartLookup = [](std::unique_ptr<HotelLookupJob> job) { StartHotelLookupThread(std::move(job)); };
    model.m_fnUpload = StartBatchUpload;
    model.SetView(&view);
    model.OnInitDialog();
    model.threadsIndex = 0;  // one row at a time: the repeated property finds its first row finished
    model.ReadOrbitzInputFile(stays, false);
    ASSERT_EQ(model.m_List.RowCount(), 5);
    // Rows of a service batch carry its search ids: these are uploaded.
    for (int item = 0; item < 5; ++item) model.Row(static_cast<int>(model.m_List.ItemData(item)))->SetInt("OrbitzSearchID", 100 + item);

    model.StartTransactions();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (model.running && std::chrono::steady_clock::now() < deadline) {
        Message msg;
        if (view.target.WaitNext(msg, 50ms)) model.OnMessage(msg);
    }
    ASSERT_FALSE(model.running);
    EXPECT_EQ(model.m_strStatusText, "Finished processing transactions");

    std::vector<std::string> status;
    for (int item = 0; item < 5; ++item) status.push_back(model.m_List.CellText(item, orbitz::kColStatus));
    EXPECT_EQ(status, (std::vector<std::string>{"F", "F", "F", "H", "F"}));
    // The repeated property was served by the first row's hotel.
    EXPECT_EQ(service_.CallsOf("rf_getorbitzhoteldata.asp").size(), 4u);
    EXPECT_EQ(model.m_List.CellText(3, orbitz::kColHotel), "-");
    EXPECT_NE(model.m_List.CellText(0, orbitz::kColExpedia).find('$'), std::string::npos);
    EXPECT_NE(model.m_List.CellText(0, orbitz::kColOrbitz).find('$'), std::string::npos);

    const std::string results = folder_ + "/results.txt";
    model.WriteOrbitzResults(results);
    const std::string golden = std::string(RF_FIXTURES_DIR) + "/batch/orbitz-run-results.txt";
    if (std::getenv("RF_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << ReadAll(results);
    EXPECT_EQ(ReadAll(results), ReadAll(golden));

    ASSERT_TRUE(WorkerThreads::Instance().JoinAll(10s));
    const std::vector<standin::ServiceCallRecord> uploads = service_.CallsOf("rf_updateorbitzsearchdataresults.asp");
    ASSERT_EQ(uploads.size(), 5u);
    int unsuccessful = 0;
    for (const auto& u : uploads)
        for (const auto& [k, v] : u.params)
            if (k == "ShopStatus" && v == "U") ++unsuccessful;
    EXPECT_GE(unsuccessful, 1);  // the unknown property at least
}
