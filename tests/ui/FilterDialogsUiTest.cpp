// The filter dialogs under Xvfb, as a user meets them after a search of the demo city: each opens
// from its filter button (the side-by-side page's, and the Flexible Search page's), is changed and
// accepted from a timer inside its modal loop, and the grid's rows and the buttons' faces follow.
// Also the Flexible Search page's dates after a change in the Select Dates dialog, and the Select
// Output File dialog.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/generic/calctrlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <optional>
#include <set>

#include "foundation/ui/UiText.h"
#include "platform/wx/UiTestSupport.h"
#include "results/FilterDialogs.h"
#include "results/SelectOutputFile.h"
#include "results/ui/CustomListCtrl.h"
#include "results/ui/DateDialogs.h"
#include "results/ui/FilterDialogs.h"
#include "results/ui/SelectOutputFileDlg.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/FilterWindows.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/results/ui/SmartSearchTab.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/DialogActor.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"

using namespace std::chrono_literals;

namespace {

// Every caption of the window fits its control; a screenshot is kept under the name.
void ExpectCaptionsFit(wxWindow& w, const std::string& name) {
    // Looks at direct children only, and skips hidden ones. Only static texts and check boxes are
    // measured; other controls are left to the screenshot.
    for (wxWindow* c : w.GetChildren()) {
        if (!c->IsShown()) continue;
        if (dynamic_cast<wxStaticText*>(c) || dynamic_cast<wxCheckBox*>(c)) {
            EXPECT_GE(c->GetSize().GetWidth(), c->GetBestSize().GetWidth()) << name << ": " << c->GetLabel();
        }
    }
    EXPECT_TRUE(rf::SaveScreenshot(ShotPath(name + ".png"), &w));
}

// SetValue sends no check-box event, so the dialog has to pick the value up when it is accepted.
void Check(wxCheckBox* box, bool value) { box->SetValue(value); }

// Keeps one searched main window per test, with both result pages, and collects the filter
// dialogs' messages. StartAndSearch must run before Rows, On or PressFilter is used with the
// pages, because they are null until then.
class FilterDialogsUi : public FrameUiTest {
protected:
    void SetUp() override {
        FrameUiTest::SetUp();
        CSmartSearchTab::Register();
        rf::RegisterFilterWindows();
        // The hook holds this fixture's address, so TearDown has to clear it. Each message is kept
        // as caption, bar, text.
        CFilterDialog::SetMessageHook(
            [this](const std::string& text, const std::string& caption) { messages.push_back(caption + "|" + text); });
    }
    void TearDown() override {
        if (frame) {
            // Forced, so the close cannot be vetoed; the frame must be gone before the
            // registrations and the service are taken down.
            frame->Close(true);
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        CFilterDialog::SetMessageHook({});
        CSelectOutputFileDlg::SetSaveDialogHook({});
        CMainFrame::RegisterPage(rf::Page::SmartSearch, nullptr);
        // The runners are global, one per model type; empty ones keep this fixture's windows from
        // reaching other tests.
        rf::SetDialogRunner<rf::AmenitiesFilterModel>({});
        rf::SetDialogRunner<rf::RatingFilterModel>({});
        rf::SetDialogRunner<rf::DistanceFilterModel>({});
        rf::SetDialogRunner<rf::NameFilterModel>({});
        rf::SetDialogRunner<rf::PriceFilterModel>({});
        rf::SetDialogRunner<rf::HotelFilterModel>({});
        rf::SetDialogRunner<rf::WebsiteFilterModel>({});
        rf::SetDialogRunner<rf::SelectOutputFileModel>({});
        FrameUiTest::TearDown();
    }

    // The demo user's main window after a search of the demo city.
    void StartAndSearch() {
        // The presser has to be running before OnInitDialog, because the login dialog comes up
        // inside that call. The callback fills in the fields and returns the button to press.
        LoginPresser presser;
        presser.Start([](CLoginDlg& d) {
            d.EmailEdit()->SetValue("demo@roomfinch.test");
            d.PasswordEdit()->SetValue(rf::standin::kDemoPassword);
            return d.LogInButton();
        });
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
        presser.Stop();
        ASSERT_TRUE(rf::PumpUntil([&] { return frame->IsShown(); }, 3s));
        frame->SetSize(0, 0, 1240, 900);
        frame->ActivatePage(rf::Page::Rates);
        rates = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
        smart = dynamic_cast<CSmartSearchTab*>(frame->PageWindow(rf::Page::SmartSearch));
        ASSERT_NE(rates, nullptr);
        ASSERT_NE(smart, nullptr);  // the demo user may search flexibly
        ASSERT_TRUE(PickCity(rates, "Las Vegas"));
        LoginPresser::Click(rates->SearchButton());
        CRoomfinchDlg& dlg = frame->Dlg();
        // Waits for the progress window to appear first. Before the search starts there are no
        // outstanding sites and no progress window either, so the next wait alone could pass at
        // once.
        ASSERT_TRUE(rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s));
        ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s));
        rf::PumpFor(200ms);
        // Enough rows that each filter below can remove some and leave some.
        ASSERT_GT(Rows(), 5);
    }
    // Counts the model's rows, not the grid control's.
    int Rows() const { return rates->Model().m_List.RowCount(); }
    // Presses a filter button and waits until its dialog has come and gone.
    template <class T>
    void PressFilter(wxButton* button, std::function<void(T&)> act) {
        // The actor must exist before the click, since the dialog's modal loop may hold the click
        // until the actor has closed it.
        DialogActor<T> actor(std::move(act));
        LoginPresser::Click(button);
        ASSERT_TRUE(rf::PumpUntil([&] { return actor.Done(); }, 5s));
        // Done tells only that the action ran. The dialog may still be on screen, so the wait goes
        // on until no window of this type is shown.
        ASSERT_TRUE(rf::PumpUntil(
            [&] {
                for (wxWindow* w : wxTopLevelWindows)
                    if (dynamic_cast<T*>(w) && w->IsShown()) return false;
                return true;
            },
            5s));
        rf::PumpFor(100ms);
    }
    bool On(int which) const { return rates->Model().m_bFilterOn[static_cast<std::size_t>(which)]; }

    CMainFrame* frame = nullptr;
    CHotelRatesTab* rates = nullptr;
    CSmartSearchTab* smart = nullptr;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(FilterDialogsUi, EachFilterFromItsButtonNarrowsTheGrid) {
    StartAndSearch();
    CRoomfinchDlg& dlg = frame->Dlg();
    // The unfiltered count, against which the later steps compare.
    const int all = Rows();

    // Name, from the Flexible Search page's button: one keyword.
    PressFilter<CNameFilterDlg>(smart->FilterButton(kNameFilter), [](CNameFilterDlg& d) {
        ExpectCaptionsFit(d, "name-filter");
        // The blanks around the word are deliberate: the stored keyword is expected to be trimmed
        // to "Desert".
        d.Keyword(0)->SetValue("  Desert ");
        // Id 1 is the accepting button in all these dialogs. The other ids differ: 3 clears the
        // name filter but selects every line in the website filter.
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(dlg.m_strNameKeywords[0], "Desert");
    EXPECT_LT(Rows(), all);
    EXPECT_GT(Rows(), 0);
    EXPECT_TRUE(On(kNameFilter));
    // Both pages' buttons show the one shared filter state, whichever page opened the dialog.
    EXPECT_TRUE(smart->Model().m_bFilterOn[kNameFilter]);
    // Clear and OK: every hotel again.
    PressFilter<CNameFilterDlg>(rates->FilterButton(kNameFilter), [](CNameFilterDlg& d) {
        LoginPresser::Click(d.FindWindow(3));
        EXPECT_EQ(d.Keyword(0)->GetValue(), "");
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(Rows(), all);
    EXPECT_FALSE(On(kNameFilter));

    // Price: a refused pair first, then a limit that hides the dearer hotels.
    double lowest = 1e9, highest = 0;
    // Hotels without a price hold 0 and are passed over, or the lowest price would be 0.
    for (const auto& r : dlg.ResultTable)
        if (r->dLowestPrice > 0) lowest = std::min(lowest, r->dLowestPrice), highest = std::max(highest, r->dLowestPrice);
    // Two different prices are needed for the midpoint to lie below the highest one.
    ASSERT_LT(lowest, highest);
    PressFilter<CPriceFilterDlg>(rates->FilterButton(kPriceFilter), [&](CPriceFilterDlg& d) {
        ExpectCaptionsFit(d, "price-filter");
        // A minimum of 50 over a maximum of 0 is refused, and the dialog must stay open for the
        // second try.
        d.MinEdit()->SetValue("50");
        d.MaxEdit()->SetValue("0");
        LoginPresser::Click(d.FindWindow(1));
        EXPECT_TRUE(d.IsShown());
        d.MinEdit()->SetValue("0");
        // The cast drops the fraction: prices from 80 to 201 give 140.5 and so a limit of 140,
        // which hides the dearest hotel.
        d.MaxEdit()->SetValue(wxString::Format("%d", static_cast<int>((lowest + highest) / 2)));
        Check(d.HideBox(), true);
        LoginPresser::Click(d.FindWindow(1));
    });
    // Exactly one message: the refused pair gave it, and neither the name filter nor the corrected
    // limits added another.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Invalid Price Limits|The minimum price limit must be less than the maximum price limit.");
    EXPECT_LT(Rows(), all);
    EXPECT_TRUE(On(kPriceFilter));
    EXPECT_EQ(rates->Model().m_List.m_dRangeMax, dlg.m_dPriceMax);

    // Price off again; then Rating without 4-star hotels, and back.
    PressFilter<CPriceFilterDlg>(rates->FilterButton(kPriceFilter), [](CPriceFilterDlg& d) {
        // With the minimum at 0 as well, a maximum of 0 means no limit, so the filter goes off.
        d.MaxEdit()->SetValue("0");
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(Rows(), all);
    EXPECT_FALSE(On(kPriceFilter));
    PressFilter<CRatingFilterDlg>(rates->FilterButton(kRatingFilter), [](CRatingFilterDlg& d) {
        ExpectCaptionsFit(d, "rating-filter");
        // The boxes count from 0, so box 3 is the one for four stars.
        Check(d.Box(3), false);
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(dlg.m_bShowStars4, 0);
    EXPECT_LT(Rows(), all);
    EXPECT_TRUE(On(kRatingFilter));
    PressFilter<CRatingFilterDlg>(rates->FilterButton(kRatingFilter), [](CRatingFilterDlg& d) {
        Check(d.Box(3), true);
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(Rows(), all);

    // Hotel: the first hotel of the list left out.
    std::string leftOut;
    PressFilter<CHotelFilterDlg>(rates->FilterButton(kHotelFilter), [&](CHotelFilterDlg& d) {
        ExpectCaptionsFit(d, "hotel-filter");
        ASSERT_GT(d.List()->GetItemCount(), 1);
        EXPECT_EQ(d.List()->GetSelectedItemCount(), d.List()->GetItemCount());
        // Read while the dialog is open, to be looked for in the grid afterwards.
        leftOut = rf::ToBytes(d.List()->GetItemText(0));
        d.ToggleLine(0);
        LoginPresser::Click(d.FindWindow(1));
    });
    // This filter stays on to the end of the test, which is why the amenities step compares with
    // all - 1.
    EXPECT_EQ(Rows(), all - 1);
    EXPECT_TRUE(On(kHotelFilter));
    for (int r = 0; r < Rows(); ++r) EXPECT_NE(rates->Model().m_List.CellText(r, 0), leftOut);

    // Amenities: only hotels with a pool.
    ASSERT_TRUE(rates->FilterButton(kAmenityFilter)->IsShown());
    PressFilter<CAmenitiesFilterDlg>(rates->FilterButton(kAmenityFilter), [](CAmenitiesFilterDlg& d) {
        ExpectCaptionsFit(d, "amenities-filter");
        ASSERT_GT(d.List()->GetCount(), 2u);
        // The ampersand must come through as it is, neither doubled nor taken for a mnemonic.
        EXPECT_EQ(d.List()->GetString(2), "Free Self Parking & Valet Parking On");
        d.List()->SetSelection(0);
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_TRUE(dlg.AmenityList.GetHead()->GetBool("Selected"));
    EXPECT_TRUE(On(kAmenityFilter));
    EXPECT_LT(Rows(), all - 1);

    // Distance: the nearest limit.
    const int beforeDistance = Rows();
    PressFilter<CDistanceFilterDlg>(rates->FilterButton(kDistanceFilter), [](CDistanceFilterDlg& d) {
        ExpectCaptionsFit(d, "distance-filter");
        // Entry 0 is what the choice shows while no distance limit is set; entry 1 sets 0.25.
        EXPECT_EQ(d.Choice()->GetSelection(), 0);
        d.Choice()->SetSelection(1);
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(dlg.m_dDistanceMax, 0.25);
    EXPECT_TRUE(On(kDistanceFilter));
    // Not strictly fewer: the hotels still left may all lie within the limit.
    EXPECT_LE(Rows(), beforeDistance);

    // Website: one site left out; Ok is disabled while nothing is selected. The grid stays.
    const int beforeWebsite = Rows();
    PressFilter<CWebsiteFilterDlg>(rates->FilterButton(kWebsiteFilter), [](CWebsiteFilterDlg& d) {
        ExpectCaptionsFit(d, "website-filter");
        LoginPresser::Click(d.FindWindow(4));
        EXPECT_FALSE(d.FindWindow(1)->IsEnabled());
        LoginPresser::Click(d.FindWindow(3));
        d.List()->SetSelection(0, false);
        LoginPresser::Click(d.FindWindow(1));
    });
    EXPECT_EQ(Rows(), beforeWebsite);
    EXPECT_TRUE(On(kWebsiteFilter));
    EXPECT_TRUE(smart->Model().m_bFilterOn[kWebsiteFilter]);
    // The flag is kept as text in the site's record, not as a number.
    EXPECT_EQ(dlg.TravelSites.GetHead()->Get("UseWebsite"), "FALSE");

    rates->Refresh();
    rf::PumpFor(300ms);
    EXPECT_TRUE(rf::SaveScreenshot(ShotPath("filters-on.png"), frame));
}

TEST_F(FilterDialogsUi, FlexibleSearchPageFollowsTheDates) {
    StartAndSearch();
    frame->ActivatePage(rf::Page::SmartSearch);
    rf::PumpFor(300ms);
    SmartSearchModel& m = smart->Model();
    // At start-up the page took the side-by-side page's dates.
    EXPECT_EQ(m.m_strFirstDate, rates->Model().m_strCheckIn);
    EXPECT_EQ(m.m_strLastDate, rates->Model().m_strCheckOut);
    EXPECT_EQ(smart->FirstDateEdit()->GetValue(), wxString(m.m_strFirstDate));
    EXPECT_EQ(m.m_strLocation, "Las Vegas, NV");
    EXPECT_EQ(smart->LocationCaption()->GetLabel(), "Las Vegas, NV");
    // Nothing follows the last full stop, so the status ends with a whole sentence. AfterLast
    // gives back the entire text when there is no full stop, so that case fails as well.
    EXPECT_EQ(smart->StatusText()->GetLabel().AfterLast('.').IsEmpty(), true);
    EXPECT_NE(smart->StatusText()->GetLabel().Find("Prices are in USD."), wxNOT_FOUND);
    // The side-by-side page does show this button for the same search.
    EXPECT_FALSE(smart->FilterButton(kAmenityFilter)->IsShown());
    ExpectCaptionsFit(*smart, "flexible-search");

    // The Select Dates dialog of the side-by-side page: an arrival a week on, then Cancel. The
    // page follows the calendars even so.
    frame->ActivatePage(rf::Page::Rates);
    wxString arrivalText;
    DialogActor<CSelectDatesDlg> dates([&](CSelectDatesDlg& d) {
        const wxDateTime arrival = d.ArrivalCalendar()->GetDate() + wxDateSpan::Days(7);
        // Setting a calendar's date from code sends no selection event, so the event a user's
        // click would cause is built and sent by hand.
        wxCalendarEvent pick(d.ArrivalCalendar(), arrival, wxEVT_CALENDAR_SEL_CHANGED);
        d.ArrivalCalendar()->GetEventHandler()->ProcessEvent(pick);
        // wxDateTime counts months from 0, hence the + 1; 7 March becomes 3/7 and the year,
        // without leading zeros, as the page writes it.
        arrivalText = wxString::Format("%d/%d/%d", arrival.GetMonth() + 1, arrival.GetDay(), arrival.GetYear());
        // Id 2 cancels. The new arrival must already have reached the page through the calendar
        // event.
        LoginPresser::Click(d.FindWindow(2));
    });
    LoginPresser::Click(rates->FindWindow(1287));
    ASSERT_TRUE(rf::PumpUntil([&] { return dates.Done(); }, 5s));
    rf::PumpFor(200ms);
    EXPECT_EQ(wxString(m.m_strFirstDate), arrivalText);
    EXPECT_EQ(smart->FirstDateEdit()->GetValue(), arrivalText);
    EXPECT_EQ(m.m_nNightsIndex, 0);  // one night
    frame->ActivatePage(rf::Page::SmartSearch);
    rf::PumpFor(300ms);
    EXPECT_TRUE(rf::SaveScreenshot(ShotPath("flexible-search-page.png"), frame));
}

// Needs no main window, so frame stays null and TearDown skips it. The dialog is shown modeless,
// which lets the test drive it directly without an actor.
TEST_F(FilterDialogsUi, SelectOutputFileProposesAndRefusesAnEmptyName) {
    rf::SelectOutputFileModel model;
    model.m_strFolder = folder;
    model.m_bHtml = 0;
    model.m_bHideOpenAfterSave = 1;
    std::string proposed;
    // Takes the place of the system's file chooser: it notes the proposed name and answers with a
    // fixed path. It refers to locals of this test, so Browse must not be pressed after the test
    // body ends.
    CSelectOutputFileDlg::SetSaveDialogHook([&](const rf::SelectOutputFileModel::SaveRequest& r) {
        proposed = r.fileName;
        return std::optional<std::string>(folder + "/chosen.csv");
    });
    auto* dlg = new CSelectOutputFileDlg(nullptr, model);
    dlg->Show();
    rf::PumpFor(200ms);
    EXPECT_EQ(dlg->FormatChoice()->GetStringSelection(), "Group by Date: Hotels Across");
    EXPECT_FALSE(dlg->OpenAfterSaveBox()->IsShown());
    EXPECT_EQ(dlg->FindWindow(rf::SelectOutputFileModel::IDC_FILE_LABEL)->GetLabel(), "Output file (.csv):");
    ExpectCaptionsFit(*dlg, "select-output-file");
    // The file name is still empty, so OK must refuse with a message and leave the dialog usable.
    LoginPresser::Click(dlg->FindWindow(1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Missing file name|You must supply an output file.");
    // The format is CSV, so Browse must swap the extension: report.html is proposed as report.csv.
    dlg->FileEdit()->SetValue("report.html");
    LoginPresser::Click(dlg->FindWindow(rf::SelectOutputFileModel::IDC_BROWSE));
    EXPECT_EQ(proposed, "report.csv");
    EXPECT_EQ(dlg->FileEdit()->GetValue(), wxString(folder + "/chosen.csv"));
    // The selection sends no event; the model's format is checked after OK has been pressed.
    dlg->FormatChoice()->SetSelection(0);
    LoginPresser::Click(dlg->FindWindow(1));
    EXPECT_EQ(model.m_nExportFormat, rf::kGroupByHotel);
    EXPECT_EQ(model.m_strFileName, folder + "/chosen.csv");
    // The dialog works on the local model, so it is destroyed and the loop pumped before the model
    // goes out of scope.
    dlg->Destroy();
    rf::PumpFor(20ms);
}
