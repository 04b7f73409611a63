// The HTML results page in the main window against the in-process stand-in: the service's first
// page at start-up (and behind an address that redirects) with nothing sent to the Surf the Web
// page; after the demo search the results file with its links: Book It! vetoed and booked on the
// Book page, the new-window review link routed the same way, and an outside link opened in the
// Surf the Web page with one click report; a screenshot.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/BookTab.h"
#include "shell/results/ui/HotelResultsTab.h"
#include "shell/results/ui/MapTab.h"
#include "shell/results/ui/WWWTab.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"

using namespace std::chrono_literals;

namespace {

class ResultsPageUi : public FrameUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        CHotelResultsTab::Register();
        CWWWTab::Register();
        CMapTab::Register();
        CBookTab::Register();
        StartStandIn({.sites = true, .browserProxy = true});
        previousPrinter = rf::SetPagePrinter(printer);
    }
    void TearDown() override {
        if (frame) {
            frame->Close();
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        rf::SetPagePrinter(previousPrinter);
        for (rf::Page p : {rf::Page::Results, rf::Page::WWW, rf::Page::Map, rf::Page::Book})
            CMainFrame::RegisterPage(p, {});
        rf::MainCommands() = saved;
        FrameUiTest::TearDown();
    }

    void Open() {
        frame = OpenAsGuest();
        ASSERT_NE(frame, nullptr);
        frame->Dlg().m_strTempFolder = folder;
        results = dynamic_cast<CHotelResultsTab*>(frame->PageWindow(rf::Page::Results));
        ASSERT_NE(results, nullptr);
        www = dynamic_cast<CWWWTab*>(frame->PageWindow(rf::Page::WWW));
        ASSERT_NE(www, nullptr);
    }
    // Click reports whose address holds the text.
    std::size_t ReportsOf(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& call : service.CallsOf("RF_AddURLClick.asp")) {
            auto it = call.params.find("URL");
            if (it != call.params.end() && it->second.find(part) != std::string::npos) ++n;
        }
        return n;
    }
    // Clicks the first link of the results page whose address starts with the text.
    void ClickLink(const std::string& hrefStart) {
        EXPECT_EQ(Script(results->Browser(), "(function(){var a=document.querySelector('a[href^=\"" + hrefStart +
                                                  "\"]');if(!a)return 'none';a.click();return 'clicked';})()"),
                  "clicked")
            << hrefStart;
    }

    const rf::CommandTable saved = rf::MainCommands();
    std::shared_ptr<rf::RecordingPagePrinter> printer = std::make_shared<rf::RecordingPagePrinter>();
    std::shared_ptr<rf::PagePrinter> previousPrinter;
    CMainFrame* frame = nullptr;
    CHotelResultsTab* results = nullptr;
    CWWWTab* www = nullptr;
};

TEST_F(ResultsPageUi, TheFirstPageShowsAtStartUpWithNothingForTheSurfPageAlsoBehindARedirect) {
    for (const bool redirect : {false, true}) {
        if (redirect) {
            service.SetLoginKey("ResultsFirstPageURL",
                                "{web}/Roomfinch/ResultsFirstPageRedirect.html?UserID=[UserID]");
            frame->Close();
            ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
        }
        Open();
        CWebBrowser2* browser = results->Browser();
        ASSERT_TRUE(WaitForAddress(browser, "/Roomfinch/ResultsFirstPage.html?UserID=1001")) << redirect;
        rf::PumpFor(1s);  // the map start-up's refill of the grid refreshes the page
        EXPECT_EQ(ReportsOf("ResultsFirstPage"), 0u) << redirect;
        EXPECT_EQ(www->Browser()->LocationURL().find("ResultsFirstPage"), std::string::npos) << redirect;
    }
}

TEST_F(ResultsPageUi, TheDemoSearchShowsTheResultsFileWhoseLinksAreRouted) {
    Open();
    auto* rates = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
    ASSERT_NE(rates, nullptr);
    ASSERT_TRUE(WaitForAddress(results->Browser(), "/Roomfinch/ResultsFirstPage.html"));
    ASSERT_TRUE(PickCity(rates, "Las Vegas"));
    EXPECT_EQ(results->CityChoice()->GetStringSelection(), "Las Vegas");  // the twin follows
    LoginPresser::Click(results->SearchButton());
    CRoomfinchDlg& dlg = frame->Dlg();
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s));
    EXPECT_FALSE(results->SearchButton()->IsEnabled());
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s));
    EXPECT_TRUE(results->SearchButton()->IsEnabled());
    frame->ActivatePage(rf::Page::Results);

    CWebBrowser2* browser = results->Browser();
    const std::string file = FileUrl(dlg.ResultsPagePath());
    ASSERT_TRUE(WaitForAddress(browser, file));
    rf::PumpFor(1s);  // the refreshes of the map's distances
    ASSERT_TRUE(rf::PumpUntil([&] { return !browser->IsLoading(); }, 10s));
    const int rows = rates->Model().m_List.RowCount();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(Script(browser, "document.querySelectorAll('a[href^=\"roomfinch://Hotel.Book\"]').length"),
              rf::FormatInt(rows));
    const std::string shot = ShotPath("results-page.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    std::printf("screenshot: %s\n", shot.c_str());

    // Book It!: vetoed here, booked on the Book page.
    ClickLink("roomfinch://Hotel.Book");
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->PageWindow(rf::Page::Book) != nullptr; }, 10s));
    EXPECT_EQ(browser->LocationURL(), file);

    // The review link asks for a new window: routed the same way, to the service's review page.
    frame->ActivatePage(rf::Page::Results);
    ClickLink("roomfinch://Hotel.Reviews");
    EXPECT_TRUE(WaitForAddress(www->Browser(), "MyAccount_ReviewHotel_Application.asp"));

    // An outside link goes to the Surf the Web page, reported once.
    frame->ActivatePage(rf::Page::Results);
    ClickLink(service.WebBase() + "/Hotels/");
    EXPECT_TRUE(WaitForAddress(www->Browser(), "/Hotels/Hotel.Map"));
    EXPECT_TRUE(rf::PumpUntil([&] { return ReportsOf("/Hotels/Hotel.Map") >= 1; }, 10s));
    rf::PumpFor(500ms);
    EXPECT_EQ(ReportsOf("/Hotels/Hotel.Map"), 1u);
    EXPECT_EQ(browser->LocationURL(), file);
}

}  // namespace
