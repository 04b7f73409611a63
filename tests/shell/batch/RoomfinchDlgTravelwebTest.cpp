/*
 * Checks the dialog's two Travelweb commands, the file import and the search options. A callback
 * takes the place of each dialog: it examines the model that the main dialog filled and returns a
 * result, after which the tests look at the stored options or the close request. The command table
 * and the dialog runner are shared by the process and are put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/TravelwebProcessingModel.h"
#include "batch/TravelwebSearchOptions.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"

namespace {

TEST(OnImportTravelwebFile, HandsTheSessionAndClosesUnderClose) {
    for (std::uint8_t close : {0, 1}) {
        ResetGlobals();
        g_strTextInput = "/tmp/in.txt";
        g_strTextOutput = "/tmp/out.txt";
        g_bCloseWhenDone = close;
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.UserInfo.SetInt("TravelwebAutomation", 1);
        // Only the first option is set, so the model must show getCancelPolicy on and getRoomType
        // off; a mix-up of the two would fail.
        dlg.m_bTravelwebOption1 = 1;
        int runs = 0;
        view.batchDialog = [&](rf::BatchDialogModel& m) {
            ++runs;
            EXPECT_EQ(m.Kind(), rf::BatchDialogKind::kTravelwebProcessing);
            auto& model = static_cast<rf::TravelwebProcessingModel&>(m);
            EXPECT_EQ(model.inputPath, "/tmp/in.txt");
            EXPECT_EQ(model.outputPath, "/tmp/out.txt");
            EXPECT_TRUE(model.getCancelPolicy);
            EXPECT_FALSE(model.getRoomType);
            EXPECT_EQ(model.userInfo, &dlg.UserInfo);
            EXPECT_EQ(model.locationList, &dlg.LocationList);
            EXPECT_EQ(model.travelSites, &dlg.TravelSites);
            EXPECT_TRUE(model.m_fnStartLookup && model.m_fnUpload && model.m_fnStartSiteThread);
            // The result here is 2, yet the program still closes under the switch: closing depends
            // on the switch and not on a result of 1.
            return 2;
        };
        // Through the command table, as the menu and the start-up's posted command reach it.
        auto saved = rf::MainCommands();
        rf::RegisterMainDialogHandlers();
        EXPECT_TRUE(rf::MainCommands().Run(rf::ID_IMPORT_TRAVELWEB, dlg, rf::MenuState{}));
        rf::MainCommands() = saved;
        EXPECT_EQ(runs, 1);
        // Counts the requests, so closing twice would fail as well.
        const bool closed = std::count(view.calls.begin(), view.calls.end(), "PostClose") == 1;
        EXPECT_EQ(closed, close == 1);
    }
    ResetGlobals();
}

// The two checks start with opposite values and the runner flips both. A result of 1 must store
// the flipped pair, and 0 must keep the old one.
TEST(OnTravelwebSearchOptions, StoresTheChecksOnOkOnly) {
    for (int result : {1, 0}) {
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.m_bTravelwebOption1 = 0;
        dlg.m_bTravelwebOption2 = 1;
        rf::SetDialogRunner<rf::TravelwebSearchOptionsModel>([result](rf::TravelwebSearchOptionsModel& m) {
            EXPECT_FALSE(m.getCancelPolicy);
            EXPECT_TRUE(m.getRoomType);
            m.getCancelPolicy = true;
            m.getRoomType = false;
            return result;
        });
        dlg.OnTravelwebSearchOptions();
        EXPECT_EQ(dlg.m_bTravelwebOption1, result == 1 ? 1 : 0);
        EXPECT_EQ(dlg.m_bTravelwebOption2, result == 1 ? 0 : 1);
    }
    // Removes the runner so that later tests do not meet it.
    rf::SetDialogRunner<rf::TravelwebSearchOptionsModel>(nullptr);
}

}  // namespace
