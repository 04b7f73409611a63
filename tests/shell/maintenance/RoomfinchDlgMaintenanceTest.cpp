#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "maintenance/EditHotelsModel.h"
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
