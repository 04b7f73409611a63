// Edit Hotels against the in-process stand-in: the service's location script and admin scripts
// over TLS (through Routes) with the stand-in's admin credential, and the Yahoo map site.
#include <gtest/gtest.h>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "maintenance/EditHotelsModel.h"
#include "platform/Threads.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "tests/maintenance/DemoAdministrator.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace {

using namespace std::chrono_literals;

// Runs the model as the main dialog sets it up, with real HTTP requests to a service inside the
// test process. OnEditHotels hands its model to m_fnRunEditHotels, and there each test acts as the
// user. An ASSERT inside that function leaves only the function, so the checks after OnEditHotels
// also show whether it ran to its end.
class EditHotelsStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        rf::Settings().Clear();
        ResetGlobals();
        // Retries follow at once, so tests with failing requests do not sit through the pauses.
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        ASSERT_TRUE(service.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service.Error();
        service.Register(standIn);
        rf::standin::AddMapSites(standIn, rf::standin::Demo());
        ASSERT_TRUE(standIn.Start()) << standIn.Error();
        standIn.ConfigureClient(rf::Settings());
        // The host is read back from the settings, so this has to come after ConfigureClient.
        g_strServiceHost = rf::ShellSetting(rf::setting::kServiceHost);  // over TLS, routed
        g_nServicePort = 443;
        g_bServiceSsl = 1;
        g_bEditHotels = 1;
        g_strMapSource = "Yahoo";
        rf::test::SetUpDemoAdministrator(dlg);
    }
    void TearDown() override {
        rf::WorkerThreads::Instance().CancelAndJoinAll(5s);
        standIn.Stop();
        rf::SetHttpRetryPause(nullptr);
        rf::Settings().Clear();
        ResetGlobals();
    }
    // The hotels' names in the list.
    static std::vector<std::string> Names(const EditHotelsModel& m) {
        std::vector<std::string> out;
        for (int r = 0; r < m.m_List.RowCount(); ++r) out.push_back(m.m_List.CellText(r, 0));
        return out;
    }
    static void Select(EditHotelsModel& m, const std::string& name) {
        // There is no early exit: of several hotels with the same name the last is chosen, and
        // without a match the selection stays as it was.
        for (int r = 0; r < m.m_List.RowCount(); ++r)
            if (m.m_List.CellText(r, 0) == name) m.m_List.SetSelectedRow(r);
        m.OnHotelSelChanged();
    }
    // Hands the lookups' replies to the model while a lookup runs.
    void DeliverReplies(EditHotelsModel& m) {
        // Lookups run on worker threads and their replies are handled here, on the test's thread.
        // In a sweep the model starts the next lookup while handling a reply, so the loop runs
        // until the last one is done. A reply that does not come ends it after ten seconds.
        rf::Message msg;
        while (m.m_bLookupRunning && view.target.WaitNext(msg, 10s)) m.OnMessage(msg);
    }

    rf::standin::StandIn standIn;
    rf::standin::ServiceStandIn service{rf::standin::Demo()};
    // Declared ahead of dlg, which keeps a pointer to it and is therefore destroyed first.
    rf::RecordingView mainView;
    CRoomfinchDlg dlg{&mainView};
    rf::test::FakeEditHotelsView view;
};

TEST_F(EditHotelsStandIn, CreateReloadDeleteAndTheVersionRaise) {
    const std::size_t demoHotels = service.Database().HotelsOf(1).size();
    dlg.m_fnRunEditHotels = [&](EditHotelsModel& m) {
        m.SetView(&view);
        m.OnInitDialog();
        EXPECT_TRUE(Names(m).empty());  // nothing loaded before a search
        m.ReloadLocation();
        ASSERT_EQ(static_cast<std::size_t>(m.m_List.RowCount()), demoHotels);

        m.m_strName = "harbor view inn";
        m.m_strAddress = "12 harbor st";
        m.m_strCity = "las vegas";
        m.m_strState = "NV";
        m.m_strZip = "89109";
        m.m_strCountry = "USA";
        // The '&' has to survive the request, the service's storage and the reload, which a
        // missing encoding on the way would break.
        m.m_strLocalPhone = "702-555-0199 & 0198";
        m.OnCreateHotel();
        // The message is read only if the expectation fails, and then the list is not empty.
        EXPECT_TRUE(view.told.empty()) << view.told[0];
        // A create does not add a row by itself; the hotel and its ID arrive with the reload.
        m.ReloadLocation();
        ASSERT_EQ(static_cast<std::size_t>(m.m_List.RowCount()), demoHotels + 1);
        Select(m, "Harbor View Inn");
        EXPECT_EQ(m.m_strLocalPhone, "702-555-0199 & 0198");
        EXPECT_EQ(m.m_strCountry, "Usa");

        // Geocoding and distances on the Yahoo map site.
        m.OnGetLongLat();
        DeliverReplies(m);
        EXPECT_NE(m.m_dLatitude, 0.0);
        m.GetDistances();
        const int row = m.m_List.SelectedRow();
        EXPECT_NE(m.m_List.CellText(row, rf::edithotels::kColDistance), "n/a");

        m.OnDeleteHotel();
        EXPECT_TRUE(view.told.empty()) << view.told[0];
        m.ReloadLocation();
        EXPECT_EQ(static_cast<std::size_t>(m.m_List.RowCount()), demoHotels);
        // Closing is what announces the changed location. Without it the version check at the end
        // would still find 1.0.
        m.OnCancel();
    };
    dlg.OnEditHotels();
    EXPECT_EQ(view.ended.size(), 1u);
    // The create, the geocoding and the delete belong to one visit, so together they raise the
    // version once, from 1.0 to 1.01.
    EXPECT_EQ(service.Database().Version(), "1.010000");
}

TEST_F(EditHotelsStandIn, AWrongCredentialOrAServerErrorChangesNothing) {
    dlg.m_fnRunEditHotels = [&](EditHotelsModel& m) {
        m.SetView(&view);
        m.OnInitDialog();
        m.ReloadLocation();
        Select(m, m.m_List.CellText(0, 0));
        const int hotelId = static_cast<int>(m.m_List.ItemData(0));
        const std::string name = m.m_strName;

        // Only the password is spoiled, so the requests still reach the scripts and are turned
        // down there.
        rf::Settings().Set("AdminPassword", "not-the-password");
        m.m_strName = "Renamed Hotel";
        m.UpdateSelectedHotel();
        ASSERT_EQ(view.told.size(), 1u);
        EXPECT_NE(view.told[0].find("could not be updated"), std::string::npos);
        m.m_nDetailsLocationIndex = 0;
        m.OnCreateHotel();
        m.OnDeleteHotel();
        // Update, create and delete are told once each, which makes three.
        EXPECT_EQ(view.told.size(), 3u);

        // Puts the right password back, so the next failure comes from the scripts and not from
        // the credential.
        standIn.ConfigureClient(rf::Settings());
        service.FailAdminScripts(true);
        m.UpdateSelectedHotel();
        EXPECT_EQ(view.told.size(), 4u);

        EXPECT_EQ(service.Database().Find(hotelId)->hotel.name, name);
        // The loaded data is checked beside the database, because a failed update must restore the
        // record as well.
        EXPECT_EQ(dlg.HotelMap.FindByInt("HotelID", hotelId)->Get("Name"), name);
        m.OnCancel();
    };
    const std::size_t demoHotels = service.Database().HotelsOf(1).size();
    dlg.OnEditHotels();
    EXPECT_EQ(service.Database().HotelsOf(1).size(), demoHotels);
    EXPECT_TRUE(service.CallsOf("location_updateversion.asp").empty());
    // The admin scripts were reached and refused.
    EXPECT_GE(service.CallsOf("hotel_modifyresult.asp").size(), 2u);
}

TEST_F(EditHotelsStandIn, AnAutomaticRunGeocodesEveryHotelAndCloses) {
    // Three demo hotels without their coordinates: the sweep brings them back from the map site.
    rf::test::KeepDemoHotelsWithoutLatitude(service.Database(), 3);
    // Has to be set before OnEditHotels, which passes it on to the model as its automatic mode.
    dlg.m_bAutomationRun = 1;
    dlg.m_fnRunEditHotels = [&](EditHotelsModel& m) {
        m.SetView(&view);
        m.OnInitDialog();
        m.ReloadLocation();
        view.scheduler.SetHandler([&](int id) { m.OnTimer(id); });
        // Fires the sweep's timer without real waiting. Only the lookups that follow take time.
        view.scheduler.Advance(rf::edithotels::kGeocodeTimerPeriodMs);
        DeliverReplies(m);
    };
    dlg.OnEditHotels();
    // The test does not call OnCancel: the one end comes from the sweep after its last reply.
    EXPECT_EQ(view.ended.size(), 1u);
    ASSERT_EQ(service.Database().HotelsOf(1).size(), 3u);
    for (const auto& h : service.Database().HotelsOf(1)) {
        // The demo data is a separate copy that still has the latitudes cleared in the database,
        // so it serves as the expected value.
        const rf::standin::DemoHotel* demo = rf::standin::Demo().Hotel(h.hotel.hotelId);
        ASSERT_NE(demo, nullptr);
        // The tolerance fits the six decimals with which coordinates are sent.
        EXPECT_NEAR(h.hotel.latitude, demo->latitude, 1e-6) << h.hotel.name;
    }
    // Three hotels were updated, yet the location was announced once.
    EXPECT_EQ(service.Database().Version(), "1.010000");
}

}  // namespace
