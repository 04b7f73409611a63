// The role outputs as their users make them, against the in-process stand-in: log in as the
// Cendant or the Orbitz user, search the demo city, and export through the File menu; the file holds
// a line per grid row (Cendant: after its header, each with the header's fields; OrbitzUser: the
// partner's chain and property codes of the location reply).
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ExportCommands.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace std::chrono_literals;

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // Only text closed by CR LF counts as a line: "a\r\nb\r\n" gives a and b, while "a\r\nb" gives
    // just a. Empty lines are kept.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

std::size_t CsvFields(const std::string& line) {
    std::size_t n = 1;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"') quoted = !quoted;
        // Adds one for a comma outside quotes, so a,"b,c",d counts as 3 fields. A doubled quote
        // inside a field flips the flag twice and leaves it unchanged.
        n += ch == ',' && !quoted;
    }
    return n;
}

class RoleExportsUi : public FrameUiTest {
protected:
    void TearDown() override {
        // The function installed by Export captures this fixture, so it must not stay registered
        // after the fixture is gone.
        rf::DialogRunnerOf<rf::FileDialogModel>() = savedRunner;
        if (frame) {
            frame->Close();
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        rf::RemoveTree(folder);
        FrameUiTest::TearDown();
    }

    // Logs in as the user, searches the demo city and waits for the search's end.
    bool SearchAs(const char* email) {
        LoginPresser presser;
        // Started before OnInitDialog, because the login dialog has to be filled in and pressed
        // while that call is still under way.
        presser.Start([email](CLoginDlg& login) -> wxButton* {
            login.EmailEdit()->SetValue(email);
            login.PasswordEdit()->SetValue(rf::standin::kDemoPassword);
            return login.LogInButton();
        });
        frame = new CMainFrame;
        const bool started = frame->Dlg().OnInitDialog(*frame);
        presser.Stop();
        if (!started || !rf::PumpUntil([&] { return frame->IsShown(); }, 5s)) return false;
        frame->SetSize(0, 0, 1240, 900);
        frame->ActivatePage(rf::Page::Rates);
        frame->Dlg().m_strFolder = folder;
        auto* page = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
        if (!page || !PickCity(page, "Las Vegas")) return false;
        LoginPresser::Click(page->SearchButton());
        CRoomfinchDlg& d = frame->Dlg();
        // The start is awaited first: before the progress dialog appears, the second condition
        // could already hold and the search would seem finished at once.
        return rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s) &&
               rf::PumpUntil([&] { return d.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s);
    }

    // Chooses the menu command as the user does; the save dialog answers with `path`.
    void Export(int command, const std::string& path) {
        // Records the name the export proposes before supplying the path; returning 1 lets the
        // export go on to write the file.
        rf::SetDialogRunner<rf::FileDialogModel>([this, path](rf::FileDialogModel& m) {
            proposed = m.fileName;
            m.path = path;
            return 1;
        });
        // A failed ASSERT returns from Export only, not from the calling test, which then fails on
        // its line count because no file was written.
        ASSERT_NE(frame->GetMenuBar()->FindItem(CMainFrame::ToWxId(command)), nullptr);
        // Brings the items' enabled state up to date, so the next check reads it for the user now
        // logged in.
        frame->RefreshMenuState();
        ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(CMainFrame::ToWxId(command)));
        wxCommandEvent choose(wxEVT_MENU, CMainFrame::ToWxId(command));
        frame->GetEventHandler()->ProcessEvent(choose);
    }

    const rf::DialogRunner<rf::FileDialogModel> savedRunner = rf::DialogRunnerOf<rf::FileDialogModel>();
    CMainFrame* frame = nullptr;
    std::string folder = rf::MakePrivateTempFolder();
    std::string proposed;
};

TEST_F(RoleExportsUi, CendantUserExportsToDelimitedText) {
    ASSERT_TRUE(SearchAs("cendant@roomfinch.test"));
    CRoomfinchDlg& d = frame->Dlg();
    const int rows = d.m_pRatesTab->m_List.RowCount();
    ASSERT_GT(rows, 10);
    const std::string path = folder + "cendant.csv";
    Export(rf::ID_EXPORT_DELIMITED, path);
    EXPECT_TRUE(proposed.starts_with("Roomfinch Pricing Data ") && proposed.ends_with(".csv")) << proposed;
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(static_cast<std::size_t>(rows) + 1, lines.size());
    // The field count grows with the length of the stay: 89 fields for one night, 109 for two. The
    // header line is held to the same count.
    const std::size_t fields = static_cast<std::size_t>(20 * d.m_nSearchNights + 69);
    for (const std::string& line : lines) {
        if (!line.empty()) {
            EXPECT_EQ(fields, CsvFields(line)) << line;
        }
    }
    rf::SaveScreenshot(ShotPath("role-export-cendant.png"), frame);
}

TEST_F(RoleExportsUi, OrbitzUserExportsToExcel) {
    ASSERT_TRUE(SearchAs("orbitz@roomfinch.test"));
    CRoomfinchDlg& d = frame->Dlg();
    const std::string path = folder + "orbitz.txt";
    Export(rf::ID_EXPORT_EXCEL, path);
    EXPECT_TRUE(proposed.ends_with(".txt")) << proposed;
    const std::vector<std::string> lines = Lines(path);
    // Unlike the Cendant export, there is no header line, so lines and grid rows match one to one.
    ASSERT_EQ(static_cast<std::size_t>(d.m_pRatesTab->m_List.RowCount()), lines.size());
    int coded = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(41u, CsvFields(line)) << line;
        // The commas at both ends make the codes match as whole fields. A line adds at most one,
        // so the total of 2 means that exactly two lines carry partner codes.
        coded += line.find(",OZ,505,1005,M,") != std::string::npos || line.find(",XX,70316,1006,M,") != std::string::npos;
    }
    EXPECT_EQ(2, coded);
}

}  // namespace
