// The Surf the Web and Website pages in the main window against the in-process stand-in, the
// browser reaching the stand-in's sites through the proxy relay: an address shown after the blank
// step and reported once, Back and Next, PRINT, Favorites and the main window's GO; the map
// start-up capturing the map site's form address and view state, and a map site that never answers
// in time; the Website page; screenshots.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/WWWTab.h"
#include "shell/results/ui/WebsiteTab.h"
#include "shell/ui/ServiceMessageDlg.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"
#include "tools/standin/Sites.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGuestId = 1001;

class SurfPageUi : public FrameUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        CWWWTab::Register();
        CWebsiteTab::Register();
        StartStandIn({.sites = true, .browserProxy = true});
        rf::standin::AddMapSites(standIn, rf::standin::Demo());
        previousPrinter = rf::SetPagePrinter(printer);
    }
    void TearDown() override {
        if (frame) CloseFrame();
        rf::SetPagePrinter(previousPrinter);
        // The other tests make their own pages and commands.
        CMainFrame::RegisterPage(rf::Page::WWW, {});
        CMainFrame::RegisterPage(rf::Page::Website, {});
        rf::MainCommands() = saved;
        FrameUiTest::TearDown();
    }

    // The guest's window with its Surf the Web page; the page's loading line is recorded.
    void Open() {
        frame = OpenAsGuest();
        ASSERT_NE(frame, nullptr);
        page = dynamic_cast<CWWWTab*>(frame->PageWindow(rf::Page::WWW));
        ASSERT_NE(page, nullptr);
        CWebBrowser2* browser = page->Browser();
        browser->onDownloadBegin = [this] { ++downloads; };
        auto document = browser->onDocumentComplete;
        browser->onDocumentComplete = [this, document](const std::string& url) {
            documents.push_back(url);
            document(url);
        };
        auto status = browser->onStatusText;
        browser->onStatusText = [this, status](const std::string& text) {
            statuses.push_back(text);
            status(text);
        };
    }
    void CloseFrame() {
        frame->Close();
        ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
        frame = nullptr;
    }
    std::string Web(const std::string& path) const { return service.WebBase() + path; }
    // The page's next document is url, loaded.
    bool WaitForPage(const std::string& url) {
        const std::size_t seen = documents.size();
        const bool loaded = rf::PumpUntil(
            [&] { return documents.size() > seen && documents.back() == url && !page->Browser()->IsLoading(); }, 15s);
        rf::PumpFor(50ms);  // the title may come after the load
        return loaded;
    }
    wxString Caption() const {
        const int index = frame->GetPageIndex(rf::Page::WWW);
        return index < 0 ? wxString() : frame->TabSheet()->GetPageText(static_cast<size_t>(index));
    }
    std::vector<rf::standin::ServiceCallRecord> WaitForReports(std::size_t count) {
        rf::PumpUntil([&] { return service.CallsOf("rf_addurlclick.asp").size() >= count; }, 10s);
        rf::PumpFor(100ms);
        return service.CallsOf("rf_addurlclick.asp");
    }
    static std::string Param(const rf::standin::ServiceCallRecord& call, const char* key) {
        auto it = call.params.find(key);
        return it == call.params.end() ? std::string("(none)") : it->second;
    }
    bool Enabled(int id) const { return page->Button(id)->IsEnabled(); }
    // Enter released in an address box, as the user types it.
    static void PressEnter(wxWindow* box) {
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = WXK_RETURN;
        up.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(up);
    }

    const rf::CommandTable saved = rf::MainCommands();
    std::shared_ptr<rf::RecordingPagePrinter> printer = std::make_shared<rf::RecordingPagePrinter>();
    std::shared_ptr<rf::PagePrinter> previousPrinter;
    CMainFrame* frame = nullptr;
    CWWWTab* page = nullptr;
    int downloads = 0;
    std::vector<std::string> statuses, documents;
};

TEST_F(SurfPageUi, ShowsAndReportsEachAddressGoesBackAndForwardAndPrints) {
    Open();
    CPropertySheetCustom* sheet = frame->TabSheet();
    ASSERT_EQ(sheet->GetPageCount(), 2u);
    EXPECT_EQ(sheet->GetPageText(1), "Surf the Web");
    EXPECT_EQ(sheet->GetPageToolTip(1), "Access web resources and surf the web here");
    EXPECT_FALSE(Enabled(CWWWTab::IDC_PRINT));
    EXPECT_FALSE(Enabled(CWWWTab::IDC_BACK));
    EXPECT_FALSE(Enabled(CWWWTab::IDC_NEXT));

    // Shown in the Surf page by another part of the program: the page comes to the front, the
    // blank step shows no loading line, the tab takes the title, and one report goes out.
    const std::string first = Web("/Help_Support.asp");
    frame->Dlg().ShowInSurfTab(first);
    EXPECT_EQ(sheet->GetSelection(), 1);
    ASSERT_TRUE(WaitForPage(first)) << page->Browser()->LocationURL();
    EXPECT_EQ(downloads, 1);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "  Loading...");
    EXPECT_EQ(page->StatusLine()->GetLabel(), "  Done");
    EXPECT_EQ(Caption(), "Roomfinch Help");
    EXPECT_EQ(page->AddressBox()->GetValue(), first);
    EXPECT_FALSE(Enabled(CWWWTab::IDC_BACK));  // the blank step is no page to go back to
    EXPECT_TRUE(Enabled(CWWWTab::IDC_PRINT));
    EXPECT_FALSE(page->LockIcon()->IsShown());
    auto reports = WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Param(reports[0], "UserID"), frame->Dlg().UserInfo.Get("UserID"));
    EXPECT_EQ(Param(reports[0], "SessionID"), frame->Dlg().UserInfo.Get("SessionID"));
    EXPECT_EQ(Param(reports[0], "Protocol"), "http://");
    EXPECT_EQ(Param(reports[0], "Server"), "127.0.0.1:" + std::to_string(standIn.PlainPort()));
    EXPECT_EQ(Param(reports[0], "URL"), "/Help_Support.asp");

    // A second address through the page's own box and GO: Back becomes possible.
    const std::string second = Web("/Help_FAQ.asp");
    page->AddressBox()->ChangeValue(second);
    LoginPresser::Click(page->Button(CWWWTab::IDC_GO));
    ASSERT_TRUE(WaitForPage(second));
    EXPECT_TRUE(rf::PumpUntil([&] { return Enabled(CWWWTab::IDC_BACK); }, 3s));
    EXPECT_FALSE(Enabled(CWWWTab::IDC_NEXT));
    EXPECT_EQ(WaitForReports(2).size(), 2u);

    // BACK, then NEXT is possible; going back reports nothing.
    LoginPresser::Click(page->Button(CWWWTab::IDC_BACK));
    ASSERT_TRUE(WaitForPage(first));
    EXPECT_TRUE(rf::PumpUntil([&] { return Enabled(CWWWTab::IDC_NEXT); }, 3s));
    LoginPresser::Click(page->Button(CWWWTab::IDC_PRINT));
    EXPECT_EQ(printer->printed, std::vector<std::string>{first});

    // A favourite (the login reply's third web site) goes into the box and is shown.
    wxCommandEvent favorite(wxEVT_MENU, rf::ID_FAVORITES_FIRST + 2);
    page->GetEventHandler()->ProcessEvent(favorite);
    const std::string third = Web("/Help_GettingStarted.asp");
    EXPECT_EQ(page->AddressBox()->GetValue(), third);
    ASSERT_TRUE(WaitForPage(third));

    // The main window's GO: three characters do nothing, a longer text is shown here.
    auto* go = wxDynamicCast(frame->ClientPanel()->FindWindow(rf::IDC_GO), wxButton);
    ASSERT_NE(go, nullptr);
    frame->ActivatePage(rf::Page::Rates);
    frame->AddressBox()->ChangeValue("abc");
    LoginPresser::Click(go);
    rf::PumpFor(200ms);
    EXPECT_EQ(sheet->GetSelection(), 0);
    frame->AddressBox()->ChangeValue(first);
    LoginPresser::Click(go);
    EXPECT_EQ(sheet->GetSelection(), 1);
    ASSERT_TRUE(WaitForPage(first));
    // Enter in either address box does what GO does.
    frame->ActivatePage(rf::Page::Rates);
    frame->AddressBox()->ChangeValue(second);
    PressEnter(frame->AddressBox());
    EXPECT_EQ(sheet->GetSelection(), 1);
    ASSERT_TRUE(WaitForPage(second));
    page->AddressBox()->ChangeValue(third + "?again");
    PressEnter(page->AddressBox());
    ASSERT_TRUE(WaitForPage(third + "?again"));
    reports = WaitForReports(6);
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(Param(reports[2], "URL"), "/Help_GettingStarted.asp");
    EXPECT_EQ(Param(reports[3], "URL"), "/Help_Support.asp");
    EXPECT_EQ(Param(reports[4], "URL"), "/Help_FAQ.asp");
    EXPECT_EQ(Param(reports[5], "URL"), "/Help_GettingStarted.asp?again");
    rf::PumpFor(300ms);
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("surf-page.png"), frame));
}

TEST_F(SurfPageUi, TheMapStartupCapturesTheMapSitesFormAddressAndViewState) {
    service.SetUserMapSource(kGuestId, "MSN");
    Open();
    ASSERT_TRUE(rf::PumpUntil([&] { return g_bMapInitializing == 0; }, 15s));
    ASSERT_TRUE(WaitForPage(g_strFirstBrowserPage)) << page->Browser()->LocationURL();
    EXPECT_EQ(g_strMapSiteFormAction, "http://www.mapsite.test/home.aspx");
    EXPECT_EQ(g_strMapSiteViewState, "dDwtMTM4NjY2MzQ0Nzs7Pg==");
    EXPECT_EQ(page->Model().m_bMapStartup, 0);
    auto* rates = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
    ASSERT_NE(rates, nullptr);
    EXPECT_TRUE(rates->SearchButton()->IsEnabled());
    EXPECT_EQ(rates->Model().m_bSearchInitializing, 0);
    EXPECT_EQ(Caption(), "Roomfinch Help");
    // The map site's home page was reported; the first browser page after it was not.
    const auto reports = WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Param(reports[0], "Server"), "www.mapsite.test");
    EXPECT_EQ(Param(reports[0], "URL"), "/home.aspx");
}

TEST_F(SurfPageUi, AMapSiteThatNeverAnswersEndsInTheFailureMessage) {
    service.SetUserMapSource(kGuestId, "MSN");
    rf::Settings().Set(rf::setting::kMapSite, rf::standin::SlowMapSite());
    Open();
    auto* rates = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
    ASSERT_NE(rates, nullptr);
    rf::PumpFor(500ms);
    // The side-by-side page stays in front while the Surf page loads the map site behind it.
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::Rates));
    EXPECT_EQ(g_bMapInitializing, 1);
    EXPECT_FALSE(rates->SearchButton()->IsEnabled());
    EXPECT_EQ(rates->Model().m_bSearchInitializing, 1);
    EXPECT_TRUE(page->Model().m_bMapStartup);
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("map-startup.png"), frame));

    // The start-up's time limit passes: its message is shown (closed here by its Close button).
    std::string shown;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* message = dynamic_cast<CMessageDlg*>(w); message && message->IsModal() && shown.empty()) {
                shown = message->m_strMessage;
                LoginPresser::Click(message->FindWindow(CMessageDlg::IDC_CLOSE));
            }
    });
    closer.Start(100);
    frame->Dlg().OnTimer(rf::kMapStartupTimer);
    closer.Stop();
    EXPECT_EQ(shown.rfind("The map service could not be initialized.", 0), 0u) << shown;
    EXPECT_EQ(g_bMapInitializing, 0);
    EXPECT_EQ(g_bMapEnabled, 0);
    EXPECT_EQ(page->Model().m_bMapStartup, 0);
    EXPECT_TRUE(rates->SearchButton()->IsEnabled());
    ASSERT_TRUE(WaitForPage(g_strFirstBrowserPage)) << page->Browser()->LocationURL();
    // The map site and the first browser page were both reported.
    const auto reports = WaitForReports(2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(Param(reports[0], "Server"), "slow.www.mapsite.test");
    EXPECT_EQ(Param(reports[1], "URL"), "/Help_Support.asp");
}

TEST_F(SurfPageUi, TheWebsitePageShowsAHotelsSiteUnderItsCaption) {
    Open();
    const std::string site = Web("/Hotels/1001.html");
    frame->Dlg().ShowWebsitePage(site, "Website for Golden Palm Resort", "Look at the website for Golden Palm here");
    auto* website = dynamic_cast<CWebsiteTab*>(frame->PageWindow(rf::Page::Website));
    ASSERT_NE(website, nullptr);
    CPropertySheetCustom* sheet = frame->TabSheet();
    const int index = frame->GetPageIndex(rf::Page::Website);
    EXPECT_EQ(sheet->GetSelection(), index);
    EXPECT_EQ(sheet->GetPageText(static_cast<size_t>(index)), "Website for Golden Palm Resort");
    EXPECT_EQ(sheet->GetPageToolTip(static_cast<size_t>(index)), "Look at the website for Golden Palm here");
    ASSERT_TRUE(rf::PumpUntil(
        [&] { return website->Browser()->LocationURL() == site && website->StatusLine()->GetLabel() == "  Done"; }, 15s));
    EXPECT_EQ(website->CaptionLine()->GetLabel(), "Website for Golden Palm Resort");
    // The caption line ends at the page's edge and holds its text.
    const wxRect caption = website->CaptionLine()->GetRect();
    EXPECT_EQ(caption.GetRight(), website->GetClientSize().GetWidth() - 1);
    EXPECT_GE(caption.GetWidth(), website->CaptionLine()->GetTextExtent(website->CaptionLine()->GetLabel()).GetWidth());
    EXPECT_EQ(Param(WaitForReports(1).at(0), "URL"), "/Hotels/1001.html");
    LoginPresser::Click(website->Button(CWebsiteTab::IDC_PRINT));
    EXPECT_EQ(printer->printed, std::vector<std::string>{site});
    rf::PumpFor(300ms);
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("website-page.png"), frame));

    // Without an address only the caption line changes.
    frame->Dlg().ShowWebsitePage("", "Coupons for Golden Palm Resort", "Look at coupons for Golden Palm here");
    EXPECT_EQ(website->CaptionLine()->GetLabel(), "Coupons for Golden Palm Resort");
    EXPECT_EQ(website->Browser()->LocationURL(), site);
    EXPECT_EQ(WaitForReports(1).size(), 1u);
    // A search start removes it.
    frame->Dlg().RemoveWebsitePage();
    EXPECT_EQ(frame->PageWindow(rf::Page::Website), nullptr);
    EXPECT_EQ(frame->Dlg().m_pWebsiteTab, nullptr);
}

}  // namespace
