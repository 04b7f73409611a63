// The Book and Map pages in the main window against the in-process stand-in, the browser reaching
// the stand-in's sites through the proxy relay: after a search of the demo city, Book It! of an
// Expedia offer opens the Book page with the hotel's rooms and the site's booking page (which sees
// the HTTP client's cookie of the site); walking on to the confirmation page reports the booking
// with the booking log's id; Print is recorded. The Map button shows the hotel, whose centre
// becomes the reference point of the distances, and again after the map's own button moved it
// and the page was left. Screenshots of both pages.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ResultTable.h"
#include "results/ui/CustomListCtrl.h"
#include "results/ui/CustomListStyle.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/BookTab.h"
#include "shell/results/ui/MapTab.h"
#include "shell/results/ui/WWWTab.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"
#include "tools/standin/Sites.h"
#include "foundation/ImplementationSettings.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGuestId = 1001;
constexpr int kExpedia = 17;

class BookMapUi : public FrameUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        CWWWTab::Register();
        CMapTab::Register();
        CBookTab::Register();
        StartStandIn({.sites = true, .browserProxy = true});
        service.SetUserMapSource(kGuestId, "Google");
        previousPrinter = rf::SetPagePrinter(printer);
    }
    void TearDown() override {
        if (frame) {
            frame->Close();
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        rf::SetPagePrinter(previousPrinter);
        for (rf::Page p : {rf::Page::WWW, rf::Page::Map, rf::Page::Book}) CMainFrame::RegisterPage(p, {});
        rf::MainCommands() = saved;
        FrameUiTest::TearDown();
    }

    // The guest's window after a search of the demo city has ended (begun once the map start-up of
    // the MSN map source has ended).
    void SearchDemoCity() {
        frame = OpenAsGuest();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(rf::PumpUntil([&] { return g_bMapInitializing == 0; }, 15s));
        frame->Dlg().m_strTempFolder = folder;  // the program makes its own at start-up
        rates = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
        ASSERT_NE(rates, nullptr);
        ASSERT_TRUE(PickCity(rates, "Las Vegas"));
        LoginPresser::Click(rates->SearchButton());
        CRoomfinchDlg& dlg = frame->Dlg();
        ASSERT_TRUE(rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s));
        ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s));
        rf::PumpFor(200ms);
    }
    // A grid row whose hotel has a bookable offer of the site; -1 when none.
    int RowWithOffer(int travelSiteId, int& slot) {
        CRoomfinchDlg& dlg = frame->Dlg();
        slot = dlg.SiteColumns.Exists(rf::FormatInt(travelSiteId)) ? dlg.SiteColumns.GetInt(rf::FormatInt(travelSiteId)) : -1;
        const ListModel& grid = rates->Model().m_List;
        for (int row = 0; slot >= 0 && row < grid.RowCount(); ++row) {
            const HotelResult* r = dlg.ResultTable.Find(static_cast<int>(grid.ItemData(row)));
            const SiteRate* rate = r ? r->Slot(slot) : nullptr;
            if (rate && rate->dTotal > 0 && rate->pszBooking.size() > 10) return row;
        }
        return -1;
    }
    // Selects the hotel's row as a click does, once the grid has settled (the map of the location may
    // re-sort it by distance while it loads).
    void SelectHotel(int hotelId) {
        rf::PumpFor(500ms);
        rates->Model().SelectGridRow(rates->Model().m_List.FindRowByItemData(hotelId));
        rf::PumpFor(200ms);
        ASSERT_EQ(rates->Model().m_List.ItemData(rates->Model().m_List.SelectedRow()), hotelId);
    }
    static bool WaitForAddress(CWebBrowser2* browser, const std::string& part) {
        return rf::PumpUntil(
            [&] { return browser->LocationURL().find(part) != std::string::npos && !browser->IsLoading(); }, 20s);
    }
    std::vector<rf::standin::ServiceCallRecord> WaitForCalls(const char* script, std::size_t count) {
        rf::PumpUntil([&] { return service.CallsOf(script).size() >= count; }, 15s);
        return service.CallsOf(script);
    }
    static std::string Param(const rf::standin::ServiceCallRecord& call, const char* key) {
        auto it = call.params.find(key);
        return it == call.params.end() ? std::string("(none)") : it->second;
    }

    const rf::CommandTable saved = rf::MainCommands();
    std::shared_ptr<rf::RecordingPagePrinter> printer = std::make_shared<rf::RecordingPagePrinter>();
    std::shared_ptr<rf::PagePrinter> previousPrinter;
    CMainFrame* frame = nullptr;
    CHotelRatesTab* rates = nullptr;
};

TEST_F(BookMapUi, BookItReachesTheBookingPageAndTheConfirmationIsReported) {
    // A cookie the HTTP client holds for the site.
    standIn.Handle("www.expedia.test", "/rf-test/login", [](const httplib::Request&, httplib::Response& r) {
        // Its path keeps it off the other tests' pages of the host (the browser's store lives on).
        r.set_header("Set-Cookie", "rfBooking=guest42; Path=/pub");
        r.set_content("ok", "text/plain");
    });
    std::string reply;
    ASSERT_EQ(HttpRequest("www.expedia.test", 443, "GET", "/rf-test/login", nullptr, nullptr, nullptr, &reply, true,
                          false, nullptr, 0, nullptr, true, 1, false, false, false, false),
              0);
    SearchDemoCity();
    CRoomfinchDlg& dlg = frame->Dlg();
    ASSERT_GT(dlg.m_nSearchID, 0);
    int slot = -1;
    const int row = RowWithOffer(kExpedia, slot);
    ASSERT_GE(row, 0);
    const int hotelId = static_cast<int>(rates->Model().m_List.ItemData(row));

    // Book It! of the hotel through the Expedia row of the detail list, as the grid's cell posts it.
    SelectHotel(hotelId);
    rates->Model().m_Details.SetSelectedRow(slot);
    wxCommandEvent book(wxEVT_MENU, rf::ID_CELL_BOOK);
    wxPostEvent(rates, book);
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->PageWindow(rf::Page::Book) != nullptr; }, 10s));
    auto* page = dynamic_cast<CBookTab*>(frame->PageWindow(rf::Page::Book));
    ASSERT_NE(page, nullptr);
    CPropertySheetCustom* sheet = frame->TabSheet();
    const int index = frame->GetPageIndex(rf::Page::Book);
    EXPECT_EQ(sheet->GetSelection(), index);
    const std::string hotelName = dlg.HotelMap.FindByInt("HotelID", hotelId)->Get("Name");
    EXPECT_EQ(rf::ToBytes(sheet->GetPageText(static_cast<size_t>(index))), "Book " + hotelName + " through Expedia");

    // The booking log went out with the search's id; its BookingID is the page's.
    const auto logs = WaitForCalls("rf_addbookinglog.asp", 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(Param(logs[0], "SearchID"), rf::FormatInt(dlg.m_nSearchID));
    EXPECT_EQ(Param(logs[0], "HotelID"), rf::FormatInt(hotelId));
    EXPECT_GT(dlg.m_nBookingID, 0);
    EXPECT_EQ(page->Model().m_nBookingID, dlg.m_nBookingID);

    // The rooms of the hotel, the cheapest marked.
    const ListModel& rooms = page->Model().m_Rooms;
    ASSERT_GE(rooms.RowCount(), 1);
    EXPECT_EQ(rooms.CellText(0, 0), "Book It!");
    EXPECT_GE(rooms.SelectedRow(), 0);
    EXPECT_EQ(rooms.ItemData(rooms.SelectedRow()), 1);
    EXPECT_EQ(page->Rooms()->GetNumberRows(), rooms.RowCount());

    // The booking form leads to the site's rate page, which sees the site's cookie.
    CWebBrowser2* browser = page->Browser();
    ASSERT_TRUE(WaitForAddress(browser, "qscr=rdtl")) << browser->LocationURL();
    EXPECT_EQ(Script(browser, "document.cookie"), "rfBooking=guest42");
    EXPECT_EQ(rf::ToBytes(page->AddressLine()->GetLabelText()), browser->LocationURL());
    rf::PumpFor(300ms);
    page->Refresh();
    rf::PumpFor(300ms);
    const std::string shot = ShotPath("book-page.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    EXPECT_GT(rf::NonBlankFraction(shot), 0.05);

    // Print.
    wxCommandEvent print(wxEVT_BUTTON, CBookTab::IDC_PRINT);
    print.SetEventObject(page->Button(CBookTab::IDC_PRINT));
    page->Button(CBookTab::IDC_PRINT)->GetEventHandler()->ProcessEvent(print);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_NE(printer->printed[0].find("qscr=rdtl"), std::string::npos);

    // Book it, the guest's page, the confirmation page: reported with the log's id and the points.
    EXPECT_TRUE(service.CallsOf("rf_setbookedflagex.asp").empty());
    Script(browser, "document.forms['Book'].submit(); 1");
    ASSERT_TRUE(WaitForAddress(browser, "qscr=book")) << browser->LocationURL();
    Script(browser, "document.forms['Guest'].submit(); 1");
    ASSERT_TRUE(WaitForAddress(browser, "/booking/confirmation")) << browser->LocationURL();
    const auto reports = WaitForCalls("rf_setbookedflagex.asp", 1);
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(Param(reports[0], "UserID"), rf::FormatInt(kGuestId));
    EXPECT_EQ(Param(reports[0], "BookingID"), rf::FormatInt(dlg.m_nBookingID));
    EXPECT_NE(reports[0].target.find("ConfirmationNumber=ABC%20123&"), std::string::npos) << reports[0].target;
    EXPECT_EQ(Param(reports[0], "RewardPoints"), rf::FormatInt(page->Model().m_nRewardPoints));
    EXPECT_TRUE(page->LockIcon()->IsShown());
}

TEST_F(BookMapUi, TheMapMovesTheReferencePointAfterItsLoadItsButtonAndLeavingIt) {
    SearchDemoCity();
    CRoomfinchDlg& dlg = frame->Dlg();
    int slot = -1;
    const int row = RowWithOffer(kExpedia, slot);
    ASSERT_GE(row, 0);
    const int hotelId = static_cast<int>(rates->Model().m_List.ItemData(row));
    const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", hotelId);
    ASSERT_NE(hotel, nullptr);
    ASSERT_TRUE(hotel->GetDouble("Longitude") != 0 || hotel->GetDouble("Latitude") != 0);

    // The Map button of the hotel, as the grid's cell posts it.
    SelectHotel(hotelId);
    wxCommandEvent map(wxEVT_MENU, rf::ID_CELL_MAP);
    wxPostEvent(rates, map);
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->PageWindow(rf::Page::Map) != nullptr; }, 10s));
    auto* page = dynamic_cast<CMapTab*>(frame->PageWindow(rf::Page::Map));
    ASSERT_NE(page, nullptr);
    CWebBrowser2* browser = page->Browser();
    ASSERT_TRUE(rf::PumpUntil([&] {
        return browser->LocationURL().find("LocationName=") != std::string::npos && !browser->IsLoading() &&
               dlg.m_dRefLongitude == hotel->GetDouble("Longitude");
    }, 20s)) << browser->LocationURL() << " " << dlg.m_dRefLongitude;
    EXPECT_EQ(dlg.m_dRefLatitude, hotel->GetDouble("Latitude"));
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::Map));
    EXPECT_EQ(page->CaptionLine()->GetLabelText(), rf::FromBytes("Map to " + hotel->Get("Name")));
    const int hotelRow = rates->Model().m_List.FindRowByItemData(hotelId);
    EXPECT_EQ(rates->Model().m_List.CellText(hotelRow, rf::grid::kDistance), "0.00");
    rf::PumpFor(300ms);
    const std::string shot = ShotPath("map-page.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    EXPECT_GT(rf::NonBlankFraction(shot), 0.05);

    // The map's own button moves its centre; the end of the next site search reads it.
    const double lon = dlg.m_dRefLongitude, lat = dlg.m_dRefLatitude;
    Script(browser, "document.getElementById('move').click(); 1");
    dlg.RefreshMapCentre();
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_dRefLongitude != lon; }, 10s));
    EXPECT_NEAR(dlg.m_dRefLongitude, lon + 0.01, 1e-6);
    EXPECT_NEAR(dlg.m_dRefLatitude, lat + 0.01, 1e-6);
    EXPECT_NE(rates->Model().m_List.CellText(hotelRow, rf::grid::kDistance), "0.00");

    // Moved again, and the page left: the reading follows.
    Script(browser, "document.getElementById('move').click(); 1");
    frame->ActivatePage(rf::Page::Rates);
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_dRefLongitude > lon + 0.015; }, 10s));
    EXPECT_NEAR(dlg.m_dRefLongitude, lon + 0.02, 1e-6);

    // A point of interest, chosen as the user does: its map loads behind, the distances are
    // measured from it and the grid sorts by them.
    wxChoice* places = dynamic_cast<wxChoice*>(rates->FindWindow(1289));
    ASSERT_NE(places, nullptr);
    ASSERT_GT(places->GetCount(), 2u);
    EXPECT_EQ(places->GetString(0), "Hotels near points of interest...");
    const CNameValue* place = dlg.PointOfInterestList.FindByString("Name", rf::ToBytes(places->GetString(2)));
    ASSERT_NE(place, nullptr);
    places->SetSelection(2);
    wxCommandEvent pick(wxEVT_CHOICE, places->GetId());
    pick.SetEventObject(places);
    pick.SetInt(2);
    places->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(dlg.m_dRefLongitude, place->GetDouble("Longitude"));
    EXPECT_EQ(dlg.m_dRefLatitude, place->GetDouble("Latitude"));
    EXPECT_EQ(rates->Model().m_List.m_nSortColumn, rf::grid::kDistance);
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::Rates));
    const ListModel& grid = rates->Model().m_List;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const HotelResult* a = dlg.ResultTable.Find(static_cast<int>(grid.ItemData(r - 1)));
        const HotelResult* b = dlg.ResultTable.Find(static_cast<int>(grid.ItemData(r)));
        if (a->dDistance >= 0 && b->dDistance >= 0) {
            EXPECT_LE(a->dDistance, b->dDistance) << r;
        }
    }
    // Its map's reading leaves the point where it is.
    ASSERT_TRUE(rf::PumpUntil([&] { return browser->LocationURL().find(rf::ToBytes(places->GetString(2)).substr(0, 4)) !=
                                               std::string::npos && !browser->IsLoading(); }, 20s));
    rf::PumpFor(300ms);
    EXPECT_EQ(g_bSkipMapCentreUpdate, 0);
    EXPECT_EQ(dlg.m_dRefLongitude, place->GetDouble("Longitude"));
    rates->Refresh();
    rf::PumpFor(300ms);
    const std::string ratesShot = ShotPath("rates-point-of-interest.png");
    ASSERT_TRUE(rf::SaveScreenshot(ratesShot, frame));

    // Print.
    frame->ActivatePage(rf::Page::Map);
    wxCommandEvent print(wxEVT_BUTTON, CMapTab::IDC_PRINT);
    page->Button(CMapTab::IDC_PRINT)->GetEventHandler()->ProcessEvent(print);
    EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(BookMapUi, TheMsnMapFormReachesTheMapSiteAndItsAnswerMovesTheReferencePoint) {
    rf::standin::AddMapSites(standIn, rf::standin::Demo());
    service.SetUserMapSource(kGuestId, "MSN");
    SearchDemoCity();
    CRoomfinchDlg& dlg = frame->Dlg();
    // The search's map of the city: the form page behind the grid, posted at once; the map site's
    // answer holds the city's centre, which becomes the reference point.
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->PageWindow(rf::Page::Map) != nullptr; }, 10s));
    auto* page = dynamic_cast<CMapTab*>(frame->PageWindow(rf::Page::Map));
    ASSERT_NE(page, nullptr);
    CWebBrowser2* browser = page->Browser();
    const rf::standin::DemoLocation& city = rf::standin::Demo().location;
    EXPECT_TRUE(rf::PumpUntil([&] { return dlg.m_dRefLongitude == city.longitude && !browser->IsLoading(); }, 20s))
        << browser->LocationURL() << " " << dlg.m_dRefLongitude;
    EXPECT_EQ(dlg.m_dRefLatitude, city.latitude);
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::Rates));
    EXPECT_EQ(frame->TabSheet()->GetPageText(static_cast<size_t>(frame->GetPageIndex(rf::Page::Map))),
              rf::FromBytes("Map of " + city.name));

    // A hotel's Map button: the form of its address comes to the front and the map site finds it.
    int slot = -1;
    const int row = RowWithOffer(kExpedia, slot);
    ASSERT_GE(row, 0);
    const int hotelId = static_cast<int>(rates->Model().m_List.ItemData(row));
    const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", hotelId);
    ASSERT_NE(hotel, nullptr);
    SelectHotel(hotelId);
    wxCommandEvent map(wxEVT_MENU, rf::ID_CELL_MAP);
    wxPostEvent(rates, map);
    ASSERT_TRUE(rf::PumpUntil([&] {
        return dlg.m_dRefLongitude == hotel->GetDouble("Longitude") && !browser->IsLoading();
    }, 20s)) << browser->LocationURL() << " " << dlg.m_dRefLongitude;
    EXPECT_EQ(dlg.m_dRefLatitude, hotel->GetDouble("Latitude"));
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::Map));
    EXPECT_EQ(browser->LocationURL(), rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx");
    EXPECT_NE(Script(browser, "document.body.innerText").find("Map of " + hotel->Get("Address")), std::string::npos);
    rf::PumpFor(300ms);
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("map-page-msn.png"), frame));
}

}  // namespace
