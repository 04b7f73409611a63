/*
 * Checks how the main dialog starts its Orbitz work and what a lookup does when the service is
 * down. The dialog fills a model from its own session and the global switches, a substitute runner
 * inspects or changes that model, and the tests then look at what the dialog stored or whether it
 * asked to close. The command table, the dialog runner and the retry pause are shared by the
 * process, so each test that changes one puts it back. The last test calls the lookup thread's
 * function directly and reads the reply from a recording target.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/OrbitzProcessingModel.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/batch/BatchServiceCalls.h"

namespace {

// Runs the import once without and once with the close switch. The model is checked inside the
// dialog callback, because it is only reachable while the dialog runs.
TEST(OnImportOrbitzFile, HandsTheSessionAndTheSwitchesToTheDialogAndClosesUnderTheSwitch) {
    for (std::uint8_t close : {0, 1}) {
        ResetGlobals();
        g_bCloseWhenDone = close;
        g_strTextInput = "/data/stays.txt";
        g_strExcelOutput = "/data/results.txt";
        // Three threads become index 2 in the model, whose list index starts at 0, while the count
        // itself stays 3.
        g_nThreads = 3;
        g_strOmhStartDate = "2030-03-01";
        // The names differ on the two sides: this value arrives as omhSearches, and the one on the
        // next line as omhLengthOfStay. Different numbers, 4 and 2, would reveal a swap.
        g_nOmhNights = 4;
        g_nOmhLos = 2;
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.m_nOrbitzDepth = 2;
        dlg.m_strOrbitzHost = "www.orbitz.test";
        int runs = 0;
        view.batchDialog = [&](rf::BatchDialogModel& model) {
            ++runs;
            EXPECT_EQ(model.Kind(), rf::BatchDialogKind::kOrbitzProcessing);
            // The cast is unchecked, so it relies on the kind tested just before.
            auto& m = static_cast<rf::OrbitzProcessingModel&>(model);
            // Addresses are compared, not contents: the model must work on the dialog's own
            // session and lists, not on copies.
            EXPECT_EQ(m.userInfo, &dlg.UserInfo);
            EXPECT_EQ(m.locationList, &dlg.LocationList);
            EXPECT_EQ(m.siteLocationMap, &dlg.SiteLocationMap);
            EXPECT_EQ(m.travelSites, &dlg.TravelSites);
            EXPECT_EQ(m.inputPath, "/data/stays.txt");
            EXPECT_EQ(m.outputPath, "/data/results.txt");
            EXPECT_EQ(m.threadsIndex, 2);
            EXPECT_EQ(m.threads, 3);
            EXPECT_EQ(m.omhStartDate, "2030-03-01");
            EXPECT_EQ(m.omhSearches, 4);
            EXPECT_EQ(m.omhLengthOfStay, 2);
            EXPECT_EQ(m.orbitzPageMode, 2);
            EXPECT_EQ(m.orbitzHost, "www.orbitz.test");
            EXPECT_TRUE(m.m_fnStartLookup);
            EXPECT_TRUE(m.m_fnUpload);
            EXPECT_TRUE(m.m_fnRunLoadOmh && m.m_fnRunLoadHotels && m.m_fnStartOmhList && m.m_fnStartChainCodeList &&
                        m.m_fnStartSearchBatch);
            return 1;
        };
        dlg.OnImportOrbitzFile();
        EXPECT_EQ(runs, 1);
        const bool closed = std::find(view.calls.begin(), view.calls.end(), "PostClose") != view.calls.end();
        EXPECT_EQ(closed, close == 1);
    }
    ResetGlobals();
}

// Both Orbitz commands depend on the OrbitzUser value alone here: 0 disables them and 1 enables
// them.
TEST(OnImportOrbitzFile, TheCommandIsTheOrbitzUsers) {
    const rf::CommandTable saved = rf::MainCommands();
    rf::RegisterMainDialogHandlers();
    for (int role : {0, 1}) {
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.UserInfo.SetInt("OrbitzUser", role);
        EXPECT_EQ(rf::MainCommands().IsEnabled(rf::ID_IMPORT_ORBITZ, dlg, rf::MenuState{}), role == 1) << role;
        EXPECT_EQ(rf::MainCommands().IsEnabled(rf::ID_ORBITZ_OPTIONS, dlg, rf::MenuState{}), role == 1) << role;
    }
    rf::MainCommands() = saved;
}

// The runner changes the model in both passes, so the returned result alone decides whether the
// changes reach the dialog: 1 stores them, 0 leaves the old values.
TEST(OnOrbitzSearchOptions, PresetsTheOptionsAndStoresThemOnOkOnly) {
    for (int result : {1, 0}) {
        ResetGlobals();
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        dlg.m_nOrbitzDepth = 0;
        dlg.m_strOrbitzHost = "www.orbitz.test";
        g_bTaxIncluded = 1;
        // Each value is first checked against the preset and then changed to something else, so
        // both directions of the transfer are covered.
        rf::SetDialogRunner<rf::OrbitzSearchOptionsModel>([result](rf::OrbitzSearchOptionsModel& m) {
            EXPECT_EQ(m.pageMode, 0);
            EXPECT_EQ(m.server, "www.orbitz.test");
            EXPECT_TRUE(m.taxes);
            m.pageMode = 1;
            m.server = "other.orbitz.test";
            m.taxes = false;
            return result;
        });
        const rf::CommandTable saved = rf::MainCommands();
        rf::RegisterMainDialogHandlers();
        dlg.UserInfo.SetInt("OrbitzUser", 1);
        EXPECT_TRUE(rf::MainCommands().Run(rf::ID_ORBITZ_OPTIONS, dlg, rf::MenuState{}));
        rf::MainCommands() = saved;
        EXPECT_EQ(dlg.m_nOrbitzDepth, result == 1 ? 1 : 0);
        EXPECT_EQ(dlg.m_strOrbitzHost, result == 1 ? "other.orbitz.test" : "www.orbitz.test");
        EXPECT_EQ(g_bTaxIncluded, result == 1 ? 0 : 1);
    }
    // The runner outlives the test unless it is removed.
    rf::SetDialogRunner<rf::OrbitzSearchOptionsModel>(nullptr);
    ResetGlobals();
}

}  // namespace

namespace {

// A refused connection must still produce exactly one reply, otherwise the waiting row would never
// hear of its lookup.
TEST(HotelLookupThread, AServiceThatCannotBeReachedGivesAFailedReplyForTheRow) {
    ResetGlobals();
    g_strServiceHost = "127.0.0.1";
    g_nServicePort = 1;  // nothing listens there
    g_bServiceSsl = 0;
    int pauses = 0;
    rf::SetHttpRetryPause([&](std::chrono::milliseconds) { ++pauses; });  // the three attempts without their waits
    rf::RecordingTarget window;
    auto job = std::make_unique<rf::HotelLookupJob>();
    job->path = "RF_GetOrbitzHotelData.asp?OrbitzInternalAlias=HI:1";
    job->window = window.Target();
    job->messageId = WM_HOTEL_DATA_REPLY;
    // The row and lookup numbers travel through the thread unchanged, so that even a failed reply
    // can be matched to its row.
    job->rowId = 7;
    job->lookup = 2;
    EXPECT_EQ(rf::HotelLookupThread(std::move(job)), 0);
    std::vector<rf::Message> posted = window.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, WM_HOTEL_DATA_REPLY);
    std::unique_ptr<rf::HotelDataReply> reply = posted[0].Take<rf::HotelDataReply>();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->length, 0);
    EXPECT_EQ(reply->rowId, 7);
    EXPECT_EQ(reply->lookup, 2);
    // Pauses fall between attempts, so three attempts make two pauses.
    EXPECT_EQ(pauses, 2);
    // A null job is accepted and ends with 0 as well.
    EXPECT_EQ(rf::HotelLookupThread(nullptr), 0);
    rf::SetHttpRetryPause(nullptr);
    ResetGlobals();
}

}  // namespace
