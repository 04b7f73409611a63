/*
 * Shows a batch run in a maximised window and serves as the view of the model that controls it.
 * Buttons, heading clicks and worker messages go straight to the model, which calls back through
 * the view methods to read the check box, repaint, choose a file or open the Top Hotels windows.
 * The view is attached in the constructor and detached in the destructor, so the model must
 * outlive the dialog. Escape, Enter, the close box and a posted cancel all lead to EndIfIdle,
 * which lets the model refuse while it is busy.
 */
#include "batch/ui/TravelwebProcessingDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "batch/ui/BatchDialogWindows.h"
#include "batch/ui/TopHotelsDlg.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/ui/CustomListCtrl.h"

using namespace rf::travelweb;

namespace {

struct ButtonSpec {
    int id;
    const char* caption;
};
// The order here is the order on the bar. ShowValues looks up all five ids without a null check,
// so an entry cannot be removed without its line there.
constexpr ButtonSpec kButtons[] = {
    {kLoadInput, "&Load Input"}, {kLoadTopHotels, "Load Top &Hotels"}, {kSave, "&Save"}, {kStart, "S&tart"}, {kStop, "Sto&p"}};

}  // namespace

// The one chooser is shared by all instances and made on first use. The reference lets a test
// assign it; assigning an empty function brings the real file dialog back.
std::function<std::string(const rf::BatchFileChoice&)>& CTravelwebProcessingDlg::FileChooserForTest() {
    static std::function<std::string(const rf::BatchFileChoice&)> chooser;
    return chooser;
}

void RegisterTravelwebProcessingWindow() {
    // The static_cast is unchecked, so the model handed over for this dialog kind must be a
    // TravelwebProcessingModel. The dialog lives on the stack and is gone, with its view detached,
    // before the caller gets the result.
    rf::SetBatchDialogWindow(rf::BatchDialogKind::kTravelwebProcessing, [](wxWindow* parent, rf::BatchDialogModel& m) {
        CTravelwebProcessingDlg dialog(parent, static_cast<rf::TravelwebProcessingModel&>(m));
        return dialog.ShowModal();
    });
}

CTravelwebProcessingDlg::CTravelwebProcessingDlg(wxWindow* parent, rf::TravelwebProcessingModel& model)
    : wxDialog(parent, 167, "Travelweb Processing", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_model(model),
      m_sink(this) {
    m_model.SetView(this);
    SetIcon(wxIcon());
    {
        wxIcon icon;
        icon.CopyFromBitmap(rf::ProgramIconBitmap(32));
        SetIcon(icon);
    }

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& b : kButtons) {
        wxButton* button = new wxButton(this, b.id, b.caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        m_buttons[b.id] = button;
        bar->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    }
    m_pGetPrices = new wxCheckBox(this, kGetPrices, "&Get Prices");
    bar->Add(m_pGetPrices, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
    m_pStatus = new wxStaticText(this, kStatusLine, rf::FromBytes(m_model.m_strStatusText));
    bar->Add(m_pStatus, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);

    m_pList = new CCustomListCtrl(this, kList, &m_model.m_List, wxDefaultPosition, wxSize(-1, 300));
    m_pLegend = new wxStaticText(this, kLegend, kLegendText);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(bar, 0, wxEXPAND | wxALL, 8);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(m_pLegend, 0, wxALL, 8);
    SetSizer(top);

    // Enter presses no button; Escape is the close box (ignored while a run goes on).
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) {
            EndIfIdle();
            return;
        }
        // Enter ends an idle dialog just as Escape does, rather than pressing the button that has
        // the focus.
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
            EndIfIdle();
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_BUTTON, &CTravelwebProcessingDlg::OnButton, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CTravelwebProcessingDlg::OnListLabelClick, this, kList);
    Bind(RF_EVT_MESSAGE, &CTravelwebProcessingDlg::OnMessage, this);
    Bind(wxEVT_CLOSE_WINDOW, &CTravelwebProcessingDlg::OnClose, this);
    Bind(wxEVT_SIZE, &CTravelwebProcessingDlg::OnSize, this);

    // Runs once the controls exist, because view methods such as ShowValues use the list, labels
    // and buttons unchecked. The column tips are read after it.
    m_model.OnInitDialog();
    for (int c = 0; c < m_model.m_List.ColumnCount(); ++c) m_pList->AddColumnTip(c, m_model.m_List.Column(c)->tip.c_str());
    // Shown maximised; its normal rectangle 20 pixels inside the screen.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(parent)))).GetClientArea();
    // The size is set before Maximize so that it becomes the rectangle the window returns to when
    // restored: a client area of 1920 by 1040 gives 1880 by 1000.
    SetSize(screen.x + 20, screen.y + 20, screen.width - 40, screen.height - 40);
    Maximize(true);
}

// The message sink and the model let go of the dialog before its members are destroyed. The busy
// cursor is counted for the whole program, so any waits still open here are ended; otherwise the
// program would keep the busy cursor after the dialog has gone.
CTravelwebProcessingDlg::~CTravelwebProcessingDlg() {
    m_sink.Unregister();
    m_model.SetView(nullptr);
    while (m_nWaitDepth > 0) EndWaitCursor();
}

// Gives null for an id that is not on the bar.
wxButton* CTravelwebProcessingDlg::Button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CTravelwebProcessingDlg::ReadValues() { m_model.getPrices = m_pGetPrices->GetValue() ? 1 : 0; }

// The check box is overwritten with getPrices, so a click that ReadValues has not yet passed to
// the model would be lost here. The list is synchronised last, bringing its rows into line with
// the model's.
void CTravelwebProcessingDlg::ShowValues() {
    SetTitle(rf::FromBytes(m_model.m_strTitle));
    m_pStatus->SetLabel(rf::FromBytes(m_model.m_strStatusText));
    m_pGetPrices->SetValue(m_model.getPrices != 0);
    Button(kLoadInput)->Enable(m_model.m_bLoadInputEnabled);
    Button(kLoadTopHotels)->Enable(m_model.m_bLoadTopHotelsEnabled);
    Button(kSave)->Enable(m_model.m_bSaveEnabled);
    Button(kStart)->Enable(m_model.m_bStartEnabled);
    Button(kStop)->Enable(m_model.m_bStopEnabled);
    m_pList->SyncWithModel();
}

// Repaints the whole list, so the cell's position is not needed. Unlike ShowValues it does not
// synchronise the list with the model.
void CTravelwebProcessingDlg::RedrawListCell(int row, int column) {
    (void)row;
    (void)column;
    m_pList->ForceRefresh();
}

std::string CTravelwebProcessingDlg::ChooseFile(const rf::BatchFileChoice& choice) {
    if (FileChooserForTest()) return FileChooserForTest()(choice);
    return rf::ShowBatchFileDialog(this, choice);
}

bool CTravelwebProcessingDlg::RunLoadTopHotels(rf::LoadTopHotelsModel& dialog) { return RunLoadTopHotelsDlg(this, dialog); }

// This dialog is the owner, so the progress window is destroyed along with it; the view returned
// allows for that.
std::unique_ptr<rf::TopHotelsProgressView> CTravelwebProcessingDlg::OpenTopHotelsProgress(int range,
                                                                                        std::function<void()> stop) {
    return OpenTopHotelsProgressDlg(this, range, std::move(stop));
}

// The command runs from the event loop after the present handler has returned, so the model can
// post one while still working on another without being entered again. Commands still waiting when
// the dialog is destroyed are dropped.
void CTravelwebProcessingDlg::PostCommand(int id) {
    CallAfter([this, id] { OnCommandId(id); });
}

// Cancel is dealt with here and does not reach the model's OnCommand.
void CTravelwebProcessingDlg::OnCommandId(int id) {
    if (id == kIdCancel) {
        // The end of an automated run: the dialog ends unless a new run has begun meanwhile.
        EndIfIdle();
        return;
    }
    m_model.OnCommand(id);
}

// Waits may nest: after two begins and one end the depth is 1 and the cursor still shows busy. The
// depth counts this dialog's own waits, which is what the destructor has to undo.
void CTravelwebProcessingDlg::BeginWaitCursor() {
    ++m_nWaitDepth;
    wxBeginBusyCursor();
}

void CTravelwebProcessingDlg::EndWaitCursor() {
    // An end without a begin is ignored, since wxEndBusyCursor must be matched by an earlier
    // wxBeginBusyCursor.
    if (m_nWaitDepth == 0) return;
    --m_nWaitDepth;
    wxEndBusyCursor();
}

// EndModal may only be called while ShowModal is running, so a dialog shown any other way is
// hidden instead.
void CTravelwebProcessingDlg::EndIfIdle() {
    if (!m_model.MayClose()) return;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// A command the model does not take is skipped, so that other handlers can have it.
void CTravelwebProcessingDlg::OnButton(wxCommandEvent& e) {
    if (!m_model.OnCommand(e.GetId())) e.Skip();
}

// Row -1 with a column of 0 or more is a column heading. Clicks on row labels and the corner are
// left to the grid.
void CTravelwebProcessingDlg::OnListLabelClick(wxGridEvent& e) {
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        m_model.OnColumnClick(e.GetCol());
        return;
    }
    e.Skip();
}

void CTravelwebProcessingDlg::OnMessage(RfMessageEvent& e) { m_model.OnMessage(e.Msg()); }

// The event is not skipped, so the default close handling does not run and the dialog ends through
// EndIfIdle with wxID_CANCEL.
void CTravelwebProcessingDlg::OnClose(wxCloseEvent& e) {
    if (!m_model.MayClose() && e.CanVeto()) {
        e.Veto();
        return;
    }
    EndIfIdle();
}

// Skip(true) passes the event on to the default handler, which lays out the sizer; Skip(false)
// stops it here. The flag belongs to the model, and the dialog only reads it.
void CTravelwebProcessingDlg::OnSize(wxSizeEvent& e) {
    // While the window is being set up nothing moves; then the sizer keeps the list and the legend
    // at the window's edges.
    e.Skip(!m_model.layoutPending);
}
