/*
 * Drives CRoomfinchDlg's two maintenance commands without opening a window: a function put in
 * place of each dialog's run receives the model and inspects its context. The hotel editor is
 * replaced on one dialog object through m_fnRunEditHotels, the alias editor through a runner set
 * per model type, which has to be cleared afterwards. Both parts try the global switch against the
 * user's Admin value and call ResetGlobals before and after, because the switches are shared. The
 * alias tests also compare SiteLocationMap during and after the run, since the partner records are
 * there only while the dialog is open.
 */
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "maintenance/EditHotelsModel.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"

namespace {

TEST(OnEditHotels, RunsTheDialogOnlyForAnAdministratorWithTheSwitch) {
    const struct {
        std::uint8_t editHotels;
        int admin;
        bool runs;
    } cases[] = {{0, 1, false}, {1, 0, false}, {1, 2, false}, {1, 1, true}};
    for (const auto& c : cases) {
        ResetGlobals();
        g_bEditHotels = c.editHotels;
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        // Admin has to equal 1, not merely be nonzero: the third case has the switch on and
        // Admin=2, and the dialog still does not run.
        dlg.UserInfo.SetInt("Admin", c.admin);
        dlg.m_nLocationID = 7;
        dlg.m_bAutomationRun = 1;
        int runs = 0;
        dlg.m_fnRunEditHotels = [&](EditHotelsModel& model) {
            ++runs;
            const EditHotelsContext& ctx = model.Context();
            EXPECT_EQ(ctx.LocationID, 7);
            EXPECT_EQ(ctx.automatic, 1);
            EXPECT_EQ(ctx.HotelMap, &dlg.HotelMap);
            EXPECT_EQ(ctx.LocationList, &dlg.LocationList);
            EXPECT_EQ(ctx.HotelLookupLock, &dlg.HotelLookupLock);
            EXPECT_EQ(ctx.PostedVersions, &dlg.PostedLocationVersions);
            EXPECT_FALSE(ctx.siteThreadsRunning());
            // siteThreadsRunning reads the dialog's counters at the moment it is called. The same
            // context answers false above and true after these two assignments, so it must not
            // become a value stored when the context is built.
            dlg.m_nOutstandingSites = 2;
            dlg.m_nNextSite = 1;
            EXPECT_TRUE(ctx.siteThreadsRunning());
        };
        dlg.OnEditHotels();
        EXPECT_EQ(runs, c.runs ? 1 : 0) << int(c.editHotels) << " " << c.admin;
    }
    ResetGlobals();
}

}  // namespace

namespace {

// Runs Hotel Maintenance's model through a runner of the test's.
class EditAliases : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        g_bEditAliases = 1;
        dlg.UserInfo.ParseAssignments("Admin=1|Hotelier=1", '|');
        dlg.m_strStatusText = "Processing unknown \"X\" (17)";
        auto location = std::make_unique<CNameValue>();
        location->ParseAssignments("LocationID=7|Name=Reno|State=NV", '|');
        dlg.LocationList.Add(std::move(location));
        dlg.m_nLocationID = 7;
        for (const char* s : {"TravelSiteID=11|DisplayName=OrbitzInternal", "TravelSiteID=17|DisplayName=Expedia",
                              "TravelSiteID=27|DisplayName=TravelwebPartner"}) {
            auto site = std::make_unique<CNameValue>();
            site->ParseAssignments(s, '|');
            dlg.TravelSites.Add(std::move(site));
        }
        // The location's own site map lists the Travelweb partner with a search key.
        auto real = std::make_unique<CNameValue>();
        real->ParseAssignments("LocationID-TravelSiteID=7-27|SearchKey=TW7", '|');
        dlg.SiteLocationMap.Add(std::move(real));
        // The runner captures this fixture, so TearDown has to replace it with an empty one before
        // the fixture is destroyed. It copies the site map while the dialog is open, because the
        // partner records are gone once the call returns.
        rf::SetDialogRunner<HotelMaintenanceModel>([this](HotelMaintenanceModel& m) {
            ++runs;
            automatic = m.Context().automatic;
            alsoLoad = m.Context().alsoLoad;
            during.clear();
            for (const CNameValue* e : dlg.SiteLocationMap)
                during.push_back(e->Get("LocationID-TravelSiteID") + "=" + e->Get("SearchKey"));
            // True only when both partners, 27 and 11, serve the location and the ordinary site 17
            // does not.
            partnersServe = m.ServesLocation(27) && m.ServesLocation(11) && !m.ServesLocation(17);
            return 0;
        });
    }
    void TearDown() override {
        rf::SetDialogRunner<HotelMaintenanceModel>({});
        ResetGlobals();
    }
    std::vector<std::string> SiteMap() const {
        std::vector<std::string> out;
        for (const CNameValue* e : dlg.SiteLocationMap)
            out.push_back(e->Get("LocationID-TravelSiteID") + "=" + e->Get("SearchKey"));
        return out;
    }

    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    int runs = 0;
    int automatic = -1, alsoLoad = -1;
    std::vector<std::string> during;
    bool partnersServe = false;
};

TEST_F(EditAliases, OnlyForAnAdministratorWithTheSwitch) {
    const struct {
        std::uint8_t editAliases;
        int admin;
        bool runs;
    } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const auto& c : cases) {
        runs = 0;
        g_bEditAliases = c.editAliases;
        dlg.UserInfo.SetInt("Admin", c.admin);
        dlg.OnEditHotelAliases();
        // The menu command and the hook obey the same two conditions, so an allowed case counts
        // two runs and a refused one none.
        dlg.m_SearchRunHooks.RunEditAliases(0);  // the search run's hook after a search
        EXPECT_EQ(runs, c.runs ? 2 : 0) << int(c.editAliases) << " " << c.admin;
        EXPECT_EQ(SiteMap(), (std::vector<std::string>{"7-27=TW7"}));
    }
}

TEST_F(EditAliases, ThePartnerSitesServeTheLocationWhileItRunsBesideTheSiteMapsOwn) {
    dlg.m_bAutomationRun = 1;
    dlg.m_SearchRunHooks.RunEditAliases(1);
    EXPECT_EQ(runs, 1);
    // The location's own record keeps its place, and the partner records follow with empty search
    // keys. Key 7-27 therefore appears twice, so removing records by key afterwards would also
    // take the TW7 record.
    EXPECT_EQ(during, (std::vector<std::string>{"7-27=TW7", "7-27=", "7-11="}));
    EXPECT_TRUE(partnersServe);
    EXPECT_EQ(SiteMap(), (std::vector<std::string>{"7-27=TW7"}));  // the location's own record stays
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(alsoLoad, 1);
    EXPECT_EQ(dlg.m_strStatusText, "Roomfinch Pro v2.75 (For Hoteliers)");

    // The menu command is never automatic; a location the list lacks gets no partner records.
    dlg.OnEditHotelAliases();
    // m_bAutomationRun is still 1 here, so the 0 comes from the way the dialog was opened and not
    // from the flag.
    EXPECT_EQ(automatic, 0);
    EXPECT_EQ(alsoLoad, 0);
    dlg.m_nLocationID = 8;
    dlg.RunEditAliases(false);
    EXPECT_EQ(during, (std::vector<std::string>{"7-27=TW7"}));
    EXPECT_FALSE(partnersServe);
    EXPECT_EQ(runs, 3);
}

}  // namespace
