/*
 * Draws the progress model as a modeless window and passes the user's presses back to it. Open
 * makes the fixed controls, then has the model build its rows; the model answers through the
 * observer calls, which create the row controls and set the window's size. Later changes arrive
 * the same way, one row, the bar or the details at a time. Dismiss cuts the link to the model
 * before the window is destroyed, and the event handlers check that flag before they use the
 * model.
 */
#include "shell/search/ui/SearchProgressDlg.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "foundation/Globals.h"
#include "foundation/ui/ButtonBitmaps.h"

using namespace rf::progress;

namespace {

// Places of the template's controls in dialog units (the template is 334 x 131).
constexpr int kTemplateWidth = 334, kTemplateHeight = 131;
// Pixels below the Stop button where the window as made ends; the rows start further down (their
// Refresh buttons 10 - 4 pixels below it).
constexpr int kRowsGap = 6;

}  // namespace

// The order matters: the constructor has already registered the window as observer, so
// BuildSiteRows creates the row controls and resizes the window before it is placed and shown.
CSearchProgressDlg* CSearchProgressDlg::Open(wxWindow* owner, SearchProgressModel& model) {
    auto* dlg = new CSearchProgressDlg(owner, model);
    if (!dlg->GetHandle()) {
        dlg->Destroy();
        return nullptr;
    }
    const wxSize client = dlg->GetClientSize();
    // wxRect's bottom is the last pixel inside the rectangle, so 1 is added to get the edge below
    // it: a button at 175 with height 25 has its bottom at 199 and its edge at 200.
    model.BuildSiteRows(client.GetWidth(), client.GetHeight(), dlg->m_pStop->GetRect().GetBottom() + 1);
    const int display = wxDisplay::GetFromWindow(owner ? owner : dlg);
    // A window that lies on no display gives wxNOT_FOUND, and display 0 is used instead.
    const wxRect usable = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // With a usable area of 1920 pixels from 0, GetRight is 1919, and a client width of 500 puts
    // the window's left at 1919 + 1 - 10 - 500 = 1410.
    dlg->Move(usable.GetRight() + 1 - 10 - dlg->GetClientSize().GetWidth(), usable.GetTop() + 5);
    if (auto* frame = wxDynamicCast(owner, wxTopLevelWindow)) dlg->SetIcons(frame->GetIcons());
    dlg->Show();
    return dlg;
}

CSearchProgressDlg::CSearchProgressDlg(wxWindow* owner, SearchProgressModel& model)
    : wxDialog(owner, 147, "Retrieving Information...", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_model(model) {
    auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto dluSize = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    // Sets the width that the centred controls below are measured from; the height is replaced
    // once the buttons' place is known.
    SetClientSize(dluSize(kTemplateWidth, kTemplateHeight));
    m_pText = new wxStaticText(this, 1047, "Please wait while Roomfinch exhaustively searches the following sites.",
                               dlu(10, 6), dluSize(314, 9), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxStaticText(this, 1049, "If a website is not responding, press its Refresh button to try again.",
                     dlu(10, 16), dluSize(314, 9), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    new wxStaticText(this, 1050, "Please wait for all sites to finish to see all possible hotel rates.",
                     dlu(10, 26), dluSize(314, 9), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    const int width = GetClientSize().GetWidth();
    const int browserTop = dlu(0, 38).y;
    const int browserWidth = rf::ScaleWidth(kBrowserWidth);
    m_pBrowser = new CWebBrowser2(this, kBrowser, wxPoint(width / 2 - browserWidth / 2, browserTop),
                                  wxSize(browserWidth, kBrowserHeight));
    // From here down the places are plain pixels: with the browser's top at 60 the bar starts at
    // 60 + 66 + 6 = 132, the buttons at 132 + 14 + 8 = 154, and the window ends at 154 + 25 + 6 =
    // 185.
    const int barTop = browserTop + kBrowserHeight + 6;
    m_pBar = new wxGauge(this, kProgressBar, 1, wxPoint(dlu(10, 0).x, barTop), wxSize(width - 2 * dlu(10, 0).x, 14));
    const wxSize buttonSize(rf::ScaleWidth(120), 25);
    const int buttonTop = barTop + 14 + 8;
    m_pStop = rf::NewBitmapButton(this, kStopButton, "Stop Searching",
                                  wxPoint(width / 2 - buttonSize.GetWidth() - 5, buttonTop), buttonSize);
    m_pShow = rf::NewBitmapButton(this, kShowButton, "Show", wxPoint(width / 2 + 5, buttonTop), buttonSize);
    m_pStop->SetToolTip(SearchProgressModel::StopTip());
    // The window as made ends below the two buttons: the rows, below them, show only with the
    // details.
    SetClientSize(width, buttonTop + buttonSize.GetHeight() + kRowsGap);
    // The bar runs over the number of sites.
    m_pBar->SetRange(std::max(model.m_nSiteCount, 1));
    m_pBar->SetValue(0);
    ApplyShowFaces();

    Bind(wxEVT_BUTTON, &CSearchProgressDlg::OnStop, this, kStopButton);
    Bind(wxEVT_BUTTON, &CSearchProgressDlg::OnShow, this, kShowButton);
    Bind(wxEVT_BUTTON, &CSearchProgressDlg::OnRefresh, this, kFirstRefreshButton, kLastRefreshButton);
    Bind(wxEVT_CLOSE_WINDOW, &CSearchProgressDlg::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CSearchProgressDlg::OnCharHook, this);
    // Registered only now, because the observer calls use the bar, the Show button and the text's
    // font, which must exist by then.
    model.SetObserver(this);
    m_pBrowser->NavigateDirect(g_strProgressURL);
}

CSearchProgressDlg::~CSearchProgressDlg() {
    // Covers a window destroyed without Dismiss, for instance together with its owner. After
    // Dismiss the model may already be gone, so it is not touched.
    if (!m_bDetached) m_model.SetObserver(nullptr);
}

// wxWidgets deletes a top-level window later, once pending events are handled. The flag keeps
// events that arrive in between away from the model, and Hide takes the window off the screen at
// once.
void CSearchProgressDlg::Dismiss() {
    if (!m_bDetached) m_model.SetObserver(nullptr);
    m_bDetached = true;
    Hide();
    Destroy();
}

wxButton* CSearchProgressDlg::RefreshButton(int k) const {
    return k >= 0 && k < static_cast<int>(m_ppRefreshButtons.size()) ? m_ppRefreshButtons[static_cast<std::size_t>(k)]
                                                                     : nullptr;
}

wxStaticText* CSearchProgressDlg::StateStatic(int k) const {
    return k >= 0 && k < static_cast<int>(m_ppStateStatics.size()) ? m_ppStateStatics[static_cast<std::size_t>(k)]
                                                                   : nullptr;
}

void CSearchProgressDlg::RowsBuilt() {
    // Drops the controls of an earlier build, so that index k in the three vectors matches row k
    // of the model and no control id is used twice.
    RowsFreed();
    const wxFont font = m_pText->GetFont();
    for (std::size_t k = 0; k < m_model.m_Rows.size(); ++k) {
        const SearchProgressModel::SiteRow& row = m_model.m_Rows[k];
        const int y0 = m_model.RowTop(static_cast<int>(k));
        // Across in the running font's scale; down as the model places the rows.
        using rf::ScaleWidth;
        auto* name = new wxStaticText(this, kFirstNameStatic + static_cast<int>(k), rf::FromBytes(row.name),
                                      wxPoint(ScaleWidth(kNameLeft), y0),
                                      wxSize(ScaleWidth(kNameRight - kNameLeft), kRowHeight), wxST_NO_AUTORESIZE);
        auto* state = new wxStaticText(this, kFirstStateStatic + static_cast<int>(k), rf::FromBytes(row.stateText),
                                       wxPoint(ScaleWidth(kStateLeft), y0),
                                       wxSize(ScaleWidth(kStateRight - kStateLeft), kRowHeight), wxST_NO_AUTORESIZE);
        name->SetFont(font);
        state->SetFont(font);
        // The button starts 4 pixels above the name and ends level with it: for a row top of 210
        // it runs from 206 to 228, as the name does from 210 to 228.
        auto* refresh = rf::NewBitmapButton(this, kFirstRefreshButton + static_cast<int>(k), "Refresh",
                                            wxPoint(ScaleWidth(kRefreshLeft), y0 - 4),
                                            wxSize(ScaleWidth(kRefreshRight - kRefreshLeft), kRowHeight + 4));
        refresh->SetToolTip(rf::FromBytes(row.refreshTip));
        refresh->Enable(row.refreshEnabled);
        m_ppNameStatics.push_back(name);
        m_ppStateStatics.push_back(state);
        m_ppRefreshButtons.push_back(refresh);
    }
    // Brings the window to the height the model has just worked out for these rows.
    DetailsChanged();
}

void CSearchProgressDlg::RowChanged(int k) {
    if (k < 0 || k >= static_cast<int>(m_ppStateStatics.size())) return;
    const SearchProgressModel::SiteRow& row = m_model.m_Rows[static_cast<std::size_t>(k)];
    m_ppStateStatics[static_cast<std::size_t>(k)]->SetLabel(rf::FromBytes(row.stateText));
    m_ppRefreshButtons[static_cast<std::size_t>(k)]->Enable(row.refreshEnabled);
}

// The model's count has no upper limit of its own, so it is held to the bar's range: 6 finished
// sites on a range of 5 show as 5.
void CSearchProgressDlg::ProgressChanged() { m_pBar->SetValue(std::min(m_model.m_nSitesDone, m_pBar->GetRange())); }

void CSearchProgressDlg::ApplyShowFaces() {
    rf::ApplyButtonBitmaps(m_pShow, m_model.ShowButtonFaces());
    m_pShow->UnsetToolTip();
    m_pShow->SetToolTip(rf::FromBytes(m_model.ShowButtonTip()));
}

void CSearchProgressDlg::DetailsChanged() {
    // The collapsed height is 0 until BuildSiteRows has run, and the window keeps its size until
    // then. Hiding the details destroys no row controls; they merely fall outside the shorter
    // client area.
    if (m_model.m_nCollapsedHeight > 0) SetClientSize(m_model.m_nCollapsedWidth, m_model.WindowHeight());
    ApplyShowFaces();
}

void CSearchProgressDlg::RowsFreed() {
    for (auto* w : m_ppNameStatics) w->Destroy();
    for (auto* w : m_ppStateStatics) w->Destroy();
    for (auto* w : m_ppRefreshButtons) w->Destroy();
    m_ppNameStatics.clear();
    m_ppStateStatics.clear();
    m_ppRefreshButtons.clear();
}

// Stop, Escape and the close box all stop the search; the main dialog then closes this window.
void CSearchProgressDlg::OnStop(wxCommandEvent&) {
    if (!m_bDetached) m_model.OnCancel();
}

void CSearchProgressDlg::OnCloseWindow(wxCloseEvent& e) {
    if (m_bDetached) {
        e.Skip();
        return;
    }
    // The window does not close itself here: the main dialog does it in answer to OnCancel. Veto
    // may be called only on an event that allows it.
    if (e.CanVeto()) e.Veto();
    m_model.OnCancel();
}

void CSearchProgressDlg::OnCharHook(wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE && !m_bDetached) {
        m_model.OnCancel();
        return;
    }
    // Other keys must be passed on, or the focused control would never receive them.
    e.Skip();
}

void CSearchProgressDlg::OnShow(wxCommandEvent&) {
    if (!m_bDetached) m_model.OnShowDetails();
}

void CSearchProgressDlg::OnRefresh(wxCommandEvent& e) {
    // The id gives the row back: button 4003 belongs to row 3.
    if (!m_bDetached) m_model.OnRefresh(e.GetId() - kFirstRefreshButton);
}
