/*
 * Shows a SmartSearchModel as a page and feeds the user's input back to it. The handlers change no
 * control themselves: they call the model, which reports back through ControlsChanged and
 * FilterButtonsChanged, and these copy its fields into the controls. Dates also arrive from the
 * side-by-side page through a hook that the constructor installs and the destructor removes. The
 * controls must exist before the model gets its observer, since both callbacks use them unchecked.
 */
#include "shell/results/ui/SmartSearchTab.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/DateDialog.h"
#include "results/ui/CustomListCtrl.h"
#include "results/ui/DateDialogs.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/ui/MainFrame.h"

namespace {

using M = SmartSearchModel;

// The filter buttons' widths (the side-by-side page's), all 25 pixels high.
constexpr int kFilterWidths[kFilterButtonCount] = {85, 95, 95, 95, 115, 115, 115};
constexpr int kFilterHeight = 25;

}  // namespace

void CSmartSearchTab::Register() {
    CMainFrame::RegisterPage(rf::Page::SmartSearch, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CSmartSearchTab(sheet, dlg);
    });
}

CSmartSearchTab::CSmartSearchTab(wxWindow* parent, CRoomfinchDlg& dlg)
    : wxPanel(parent, 280, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_dlg(dlg), m_Model(&dlg) {
    using rf::ScaleWidth;
    const char* const labels[4] = {"Check in on:", "Nights:", "First check in:", "Last check out:"};
    for (std::size_t i = 0; i < 4; ++i) m_pLabels[i] = new wxStaticText(this, wxID_ANY, labels[i]);
    m_pWeekday = new wxChoice(this, M::IDC_WEEKDAY, wxDefaultPosition, wxSize(ScaleWidth(100), -1));
    for (const std::string& d : M::Weekdays()) m_pWeekday->Append(d);
    m_pNights = new wxChoice(this, M::IDC_NIGHTS, wxDefaultPosition, wxSize(ScaleWidth(50), -1));
    for (const std::string& n : M::Nights()) m_pNights->Append(n);
    m_pFirst = new wxTextCtrl(this, M::IDC_FIRST_DATE, "", wxDefaultPosition, wxSize(ScaleWidth(80), -1), wxTE_READONLY);
    m_pPickFirst = rf::NewBitmapButton(this, M::IDC_PICK_FIRST, "...", wxDefaultPosition, wxSize(ScaleWidth(24), 23));
    m_pLast = new wxTextCtrl(this, M::IDC_LAST_DATE, "", wxDefaultPosition, wxSize(ScaleWidth(80), -1), wxTE_READONLY);
    m_pPickLast = rf::NewBitmapButton(this, M::IDC_PICK_LAST, "...", wxDefaultPosition, wxSize(ScaleWidth(24), 23));
    m_pStart = new wxButton(this, M::IDC_START, "&Start Searches");
    m_pStop = new wxButton(this, M::IDC_STOP, "S&top Searches");
    m_pHelp = new wxButton(this, M::IDC_HELP, "&Help");
    m_pIntro = new wxStaticText(this, M::IDC_INTRO, M::kIntroText);
    m_pSearches = new CCustomListCtrl(this, M::IDC_SEARCHES, &m_Model.m_Searches);
    m_pStatus = new wxStaticText(this, M::IDC_STATUS, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    m_pLocation = new wxStaticText(this, M::IDC_LOCATION, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    // The position in m_pFilters is the filter's number throughout: it also picks the width, the
    // control id, the face text and the command to post.
    for (int i = 0; i < kFilterButtonCount; ++i)
        m_pFilters[static_cast<std::size_t>(i)] =
            rf::NewBitmapButton(this, M::kButtonIds[i], rf::rates::FilterFaceText(i, false), wxDefaultPosition,
                                wxSize(ScaleWidth(kFilterWidths[i]), kFilterHeight));
    // The hidden button keeps its place in the array, so the numbering holds; LayoutPage leaves no
    // gap for it.
    m_pFilters[kAmenityFilter]->Hide();
    m_pSummary = new CCustomListCtrl(this, M::IDC_SUMMARY, &m_Model.m_Summary);
    m_pSummary->m_pOwner = this;

    Bind(wxEVT_BUTTON, &CSmartSearchTab::OnButton, this);
    Bind(wxEVT_CHOICE, &CSmartSearchTab::OnChoice, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutPage();
    });

    // The model asks for dates through this function and so needs no window code. The dialog works
    // on the model's own SelectDateModel, and the result is true only when it was closed with OK.
    m_Model.m_fnRunSelectDate = [this](SelectDateModel& dates) {
        CSelectDateDlg dialog(this, dates);
        return dialog.ShowModal() == wxID_OK;
    };
    // The observer is set before OnInitDialog, so changes the model reports while it sets itself
    // up already reach the controls.
    m_Model.SetObserver(this);
    m_dlg.m_pSmartSearchTab = &m_Model;
    m_Model.OnInitDialog();
    // Both lists were built before OnInitDialog ran, so they are brought into step with the model
    // afterwards.
    m_pSearches->SyncWithModel();
    m_pSummary->SyncWithModel();
    // The page follows the side-by-side page's dates: now, and at every change of the Select Dates
    // dialog.
    if (HotelRatesModel* rates = m_dlg.m_pRatesTab) {
        // Both ends are turned into noon times, and the range is passed on only if both
        // conversions succeed; otherwise the model keeps the dates it has.
        rates->m_fnFlexibleSearchDates = [this](const SYSTEMTIME& from, const SYSTEMTIME& to) {
            const std::optional<CTime> first = rf::NoonOf(from), last = rf::NoonOf(to);
            if (first && last) m_Model.SetDateRange(*first, *last);
        };
        // Asked for after the hook is in place, so that the current dates have somewhere to go.
        rates->SendDatesToFlexibleSearch();
    }
    LayoutPage();
}

// The observer goes first, so the model cannot call into a page that is being taken down. The date
// hook holds this page's address and would dangle if the side-by-side page kept it.
CSmartSearchTab::~CSmartSearchTab() {
    m_Model.SetObserver(nullptr);
    if (HotelRatesModel* rates = m_dlg.m_pRatesTab) rates->m_fnFlexibleSearchDates = nullptr;
    if (m_dlg.m_pSmartSearchTab == &m_Model) m_dlg.m_pSmartSearchTab = nullptr;
}

// Copies the model's state into the controls. A selection is set only when it differs, and the
// dates use ChangeValue, which unlike SetValue sends no text event.
void CSmartSearchTab::ControlsChanged() {
    if (m_pWeekday->GetSelection() != m_Model.m_nWeekdayIndex) m_pWeekday->SetSelection(m_Model.m_nWeekdayIndex);
    if (m_pNights->GetSelection() != m_Model.m_nNightsIndex) m_pNights->SetSelection(m_Model.m_nNightsIndex);
    m_pFirst->ChangeValue(rf::FromBytes(m_Model.m_strFirstDate));
    m_pLast->ChangeValue(rf::FromBytes(m_Model.m_strLastDate));
    m_pLocation->SetLabel(rf::FromBytes(m_Model.m_strLocation));
    m_pStatus->SetLabel(rf::FromBytes(m_Model.m_strStatusText));
    m_pStop->Enable(m_Model.m_bStopEnabled);
}

void CSmartSearchTab::FilterButtonsChanged() {
    for (int i = 0; i < kFilterButtonCount; ++i) {
        wxButton* b = m_pFilters[static_cast<std::size_t>(i)];
        rf::ApplyButtonBitmaps(b, rf::rates::FilterFaceText(i, m_Model.m_bFilterOn[static_cast<std::size_t>(i)]));
        b->Refresh();
    }
}

// The criteria in one row at the top, Start, Stop and Help with the introduction below them, the
// list of searches across the page, the status text, the filter row with the location caption
// beside it, and the summary list down to the bottom.
void CSmartSearchTab::LayoutPage() {
    // While the model's flag is set the controls stay where they are; the flag is tested at each
    // call, so a later size event can lay the page out.
    if (m_Model.m_bLayoutPending) return;
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int W = c.GetWidth(), H = c.GetHeight();
    const int textHeight = GetCharHeight();
    // The row takes the height of the tallest of the weekday choice, the date box and the 23-pixel
    // picker buttons.
    const int rowHeight = std::max({m_pWeekday->GetBestSize().GetHeight(), m_pFirst->GetBestSize().GetHeight(), 23});
    int y = 6;
    int x = ScaleWidth(8);
    // Centres a control in the row at its present size and moves x past it. In a row 30 high, a
    // control 24 high stands 3 pixels down.
    auto placeInRow = [&](wxWindow* w, int gapAfter) {
        const wxSize s = w->GetSize();
        w->Move(x, y + (rowHeight - s.GetHeight()) / 2);
        x += s.GetWidth() + ScaleWidth(gapAfter);
    };
    auto label = [&](std::size_t i) {
        m_pLabels[i]->SetSize(m_pLabels[i]->GetBestSize());
        placeInRow(m_pLabels[i], 4);
    };
    label(0);
    placeInRow(m_pWeekday, 14);
    label(1);
    placeInRow(m_pNights, 14);
    label(2);
    placeInRow(m_pFirst, 2);
    placeInRow(m_pPickFirst, 14);
    label(3);
    placeInRow(m_pLast, 2);
    placeInRow(m_pPickLast, 0);
    y += rowHeight + 8;

    x = ScaleWidth(8);
    const int buttonHeight = std::max({m_pStart->GetBestSize().GetHeight(), m_pHelp->GetBestSize().GetHeight()});
    for (wxButton* b : {m_pStart, m_pStop, m_pHelp}) {
        b->SetSize(x, y, b->GetBestSize().GetWidth(), buttonHeight);
        x += b->GetBestSize().GetWidth() + ScaleWidth(6);
    }
    // The text's height depends on its line breaks, so it is wrapped to the room right of the
    // buttons before being measured; a negative width means no wrapping. The row is at least as
    // high as the buttons, so the list below clears both.
    m_pIntro->Wrap(-1);
    const int introLeft = x + ScaleWidth(8);
    m_pIntro->SetSize(introLeft, y, std::max(W - introLeft - 4, 10), buttonHeight);
    m_pIntro->Wrap(std::max(W - introLeft - 4, 10));
    const int introHeight = std::max(m_pIntro->GetBestSize().GetHeight(), buttonHeight);
    m_pIntro->SetSize(introLeft, y, std::max(W - introLeft - 4, 10), introHeight);
    y += introHeight + 6;

    const int searchesHeight = 120;
    m_pSearches->SetSize(0, y, std::max(W - 2, 10), searchesHeight);
    y += searchesHeight + 4;
    m_pStatus->SetSize(ScaleWidth(8), y, std::max(W - ScaleWidth(8), 10), textHeight + 2);
    m_pStatus->Refresh();
    y += textHeight + 6;

    x = ScaleWidth(5);
    for (int i = 0; i < kFilterButtonCount; ++i) {
        wxButton* b = m_pFilters[static_cast<std::size_t>(i)];
        // A hidden button takes no room: x moves on only for shown ones, and the caption follows
        // the last of them.
        if (!b->IsShown()) continue;
        b->Move(x, y);
        x += b->GetSize().GetWidth() + 2;
    }
    x += ScaleWidth(10);
    // The caption is centred on the filter row: with text 15 high it stands (25 - 15) / 2 = 5
    // pixels below the buttons' top.
    m_pLocation->SetSize(x, y + (kFilterHeight - textHeight) / 2, std::max(W - x - 4, 10), textHeight + 2);
    y += kFilterHeight + 4;
    // The summary takes whatever height is left, but at least 10 pixels, so on a very low page it
    // runs past the bottom edge.
    m_pSummary->SetSize(0, y, std::max(W - 2, 10), std::max(H - y, 10));
}

void CSmartSearchTab::OnButton(wxCommandEvent& e) {
    const int id = e.GetId();
    // The view's timers supply the time when there is a view, and the system clock does otherwise;
    // the date pickers receive it.
    const std::time_t now = m_dlg.m_pView ? m_dlg.m_pView->Timers().Now() : std::time(nullptr);
    switch (id) {
        case M::IDC_PICK_FIRST: m_Model.OnPickFirstDate(now); return;
        case M::IDC_PICK_LAST: m_Model.OnPickLastDate(now); return;
        case M::IDC_HELP: m_Model.OnHelp(); return;
        case M::IDC_START:
        case M::IDC_STOP: return;  // no action
        default: break;
    }
    // This button switches the model directly, while the filters numbered below it have a command
    // posted to the main window.
    if (id == M::kButtonIds[kAmenityFilter]) {
        m_Model.OnAmenityToggle();
        return;
    }
    for (int i = 0; i < kAmenityFilter; ++i) {
        if (id == M::kButtonIds[i]) {
            // Posted, so the filter dialog opens after the click has been handled.
            if (m_dlg.m_pView)
                m_dlg.m_pView->Target().Post(rf::WM_COMMAND, static_cast<std::uintptr_t>(rf::rates::kFilterCommands[i]), 0);
            // Without a view nothing is posted, yet the click still counts as handled and is not
            // skipped.
            return;
        }
    }
    e.Skip();
}

// Passes the chosen index to the model; choices from other controls go on to the parent windows.
void CSmartSearchTab::OnChoice(wxCommandEvent& e) {
    if (e.GetId() == M::IDC_WEEKDAY)
        m_Model.OnWeekdayChange(m_pWeekday->GetSelection());
    else if (e.GetId() == M::IDC_NIGHTS)
        m_Model.OnNightsChange(m_pNights->GetSelection());
    else
        e.Skip();
}
