/*
 * Runs one batch session in a modal dialog whose state lives in the model: values are copied
 * between model and controls, and clicks, timer ticks, messages and close requests are handed on
 * to the model. A registered factory builds the dialog on the stack, so it lives for one ShowModal
 * call. The constructor links itself to the model, builds and binds the controls, and only then
 * starts the model; the destructor undoes the link. While ShowValues writes to the controls,
 * m_bShowing keeps their events from going back to the model as user commands.
 */
#include "batch/ui/OrbitzProcessingDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "batch/ui/BatchDialogWindows.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiText.h"
#include "results/ui/CustomListCtrl.h"

using namespace rf::orbitz;

namespace {

struct ButtonSpec {
    int id;
    const char* caption;
};
// Table order is the order on screen. The id is both the key in m_buttons and the command handed
// to the model's OnCommand.
constexpr ButtonSpec kTopButtons[] = {{kFile, "&File"},   {kOmh, "&OMH"},   {kProps, "&Props"},
                                      {kSave, "&Save"},   {kStart, "Sta&rt"}, {kStop, "Sto&p"}};
// These sit in the second row, which ShowValues shows or hides as a whole.
constexpr ButtonSpec kNextButtons[] = {{kNextOmh, "&Next O"}, {kNextTravelweb, "Next &T"}};

}  // namespace

namespace rf {
void RegisterOrbitzProcessingWindow() {
    SetBatchDialogWindow(BatchDialogKind::kOrbitzProcessing, [](wxWindow* parent, BatchDialogModel& model) {
        // The cast is unchecked: a model opened under this kind must be an OrbitzProcessingModel.
        COrbitzProcessingDlg dialog(parent, static_cast<OrbitzProcessingModel&>(model));
        return dialog.ShowModal();
    });
}
}  // namespace rf

COrbitzProcessingDlg::COrbitzProcessingDlg(wxWindow* parent, rf::OrbitzProcessingModel& model)
    : wxDialog(parent, 200, "Orbitz Processing", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_model(model),
      m_sink(this) {
    // The model knows its view before any control exists. Calls such as ShowValues need the
    // controls, so OnInitDialog has to wait until the end of the constructor.
    m_model.SetView(this);
    m_timers.SetHandler([this](int id) { m_model.OnTimer(id); });
    wxIconBundle icons;
    for (int size : {16, 32}) {
        wxIcon icon;
        icon.CopyFromBitmap(rf::ProgramIconBitmap(size));
        icons.AddIcon(icon);
    }
    SetIcons(icons);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* first = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& b : kTopButtons) {
        m_buttons[b.id] = new wxButton(this, b.id, b.caption);
        first->Add(m_buttons[b.id], 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    }
    first->Add(new wxStaticText(this, wxID_ANY, "Threads:"), 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
    m_pThreads = new wxChoice(this, kThreads);
    // Entry 0 reads "1" and entry 14 reads "15", so threadsIndex is one less than the number
    // shown.
    for (int i = 1; i <= 15; ++i) m_pThreads->Append(std::to_string(i));
    first->Add(m_pThreads, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 12);
    m_pStatusLine = new wxStaticText(this, kStatusLine, "Waiting for input...");
    first->Add(m_pStatusLine, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(first, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* second = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& b : kNextButtons) {
        m_buttons[b.id] = new wxButton(this, b.id, b.caption);
        second->Add(m_buttons[b.id], 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    }
    m_pCloseWhenDone = new wxCheckBox(this, kCloseWhenDone, "Close when done");
    m_pStartAnother = new wxCheckBox(this, kStartAnother, "Start another session");
    second->Add(m_pCloseWhenDone, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
    second->Add(m_pStartAnother, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 6);
    m_pOutputLabel = new wxStaticText(this, kOutputLabel, "Output:");
    m_pOutput = new wxTextCtrl(this, kOutputEdit, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    second->Add(m_pOutputLabel, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    second->Add(m_pOutput, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    m_pElapsed = new wxStaticText(this, kElapsedText, "10 seconds");
    m_pIdle = new wxStaticText(this, kIdleText, "idle: ");
    second->Add(m_pElapsed, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    second->Add(m_pIdle, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(second, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // The list works on the model's own m_List through this pointer, so the model must outlive the
    // dialog.
    m_pList = new CCustomListCtrl(this, kList, &m_model.m_List, wxDefaultPosition, wxSize(-1, 200));
    top->Add(m_pList, 1, wxEXPAND | wxALL, 10);
    m_pLegend = new wxStaticText(this, kLegend, kLegendText);
    top->Add(m_pLegend, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);

    // No default button; Escape and Enter close only while no run is going on.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    // The key hook sees keys before the focused control does. Enter on a focused button is passed
    // on so that it presses the button. Escape, and Enter elsewhere, are swallowed even when the
    // model refuses to close.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_ESCAPE || ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !wxDynamicCast(FindFocus(), wxButton))) {
            if (m_model.MayClose()) EndModal(wxID_CANCEL);
            return;
        }
        e.Skip();
    });
    // Command events travel up from the child controls, so one binding on the dialog serves all
    // the buttons, and the next does the same for the check boxes.
    Bind(wxEVT_BUTTON, &COrbitzProcessingDlg::OnButton, this);
    Bind(wxEVT_CHECKBOX, &COrbitzProcessingDlg::OnButton, this);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        if (!m_bShowing) m_model.OnThreadsChanged();
    }, kThreads);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &COrbitzProcessingDlg::OnListLabelClick, this, kList);
    Bind(RF_EVT_MESSAGE, &COrbitzProcessingDlg::OnMessage, this);
    Bind(wxEVT_CLOSE_WINDOW, &COrbitzProcessingDlg::OnClose, this);

    // Comes after the controls and bindings, since the model may call back into the view from
    // here.
    m_model.OnInitDialog();
    FitValueColumns();
    // Normally from (20, 20) to 40 short of the screen's edges; shown maximised.
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    // Without a parent, or with one that is on no display, the index is -1 and max turns it into
    // 0, the first display.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(display, 0))).GetGeometry();
    // This is the size the window returns to when it is no longer maximised: on a 1920 by 1080
    // screen at (0, 0), 1880 by 1040 at (20, 20).
    SetSize(screen.x + 20, screen.y + 20, screen.width - 40, screen.height - 40);
    Maximize();
}

COrbitzProcessingDlg::~COrbitzProcessingDlg() {
    // The busy cursor count belongs to the whole program, so any wait still open is ended here, or
    // the cursor would stay busy after the dialog has gone.
    m_sink.Unregister();
    while (m_nWaitDepth > 0) EndWaitCursor();
    // The model outlives the window and would otherwise keep a pointer to a destroyed view.
    m_model.SetView(nullptr);
}

wxWindow* COrbitzProcessingDlg::Control(int id) const {
    // Uses find because operator[] would add a null button for an unknown id.
    if (auto it = m_buttons.find(id); it != m_buttons.end()) return it->second;
    for (wxWindow* w : {static_cast<wxWindow*>(m_pThreads), static_cast<wxWindow*>(m_pStatusLine),
                        static_cast<wxWindow*>(m_pLegend), static_cast<wxWindow*>(m_pElapsed),
                        static_cast<wxWindow*>(m_pIdle), static_cast<wxWindow*>(m_pOutputLabel),
                        static_cast<wxWindow*>(m_pOutput), static_cast<wxWindow*>(m_pCloseWhenDone),
                        static_cast<wxWindow*>(m_pStartAnother), static_cast<wxWindow*>(m_pList)})
        if (w && w->GetId() == id) return w;
    return nullptr;
}

void COrbitzProcessingDlg::FitValueColumns() {
    // The dates and prices of the running font can be wider than the columns' given widths: those
    // columns take the width of their widest value as well.
    wxClientDC dc(m_pList->GetGridWindow());
    // Measuring must use the cell font, as the device context does not start out with it.
    dc.SetFont(m_pList->GetDefaultCellFont());
    const int date = dc.GetTextExtent("12/30/2030").GetWidth();
    const int price = dc.GetTextExtent("$8888.88").GetWidth();
    auto widen = [&](int column, int text) {
        const int needed = text + CCustomListCtrl::kHeaderTextRoom;
        // Columns only grow: one of 90 pixels stays as it is when 80 are needed and becomes 100
        // when 100 are. A column the grid does not have is skipped.
        if (column < m_pList->GetNumberCols() && m_pList->GetColSize(column) < needed) m_pList->SetColSize(column, needed);
    };
    for (int c : {kColCheckin, kColCheckout, kColSearchDate}) widen(c, date);
    for (int c : {kColOrbitz, kColExpedia, kColHRN, kColTravelocity, kColGDS}) widen(c, price);
}

void COrbitzProcessingDlg::ReadValues() {
    // With nothing selected the model keeps its former index instead of taking -1.
    m_model.threadsIndex = m_pThreads->GetSelection() == wxNOT_FOUND ? m_model.threadsIndex : m_pThreads->GetSelection();
    m_model.closeWhenDone = m_pCloseWhenDone->GetValue() ? 1 : 0;
    m_model.startAnother = m_pStartAnother->GetValue() ? 1 : 0;
}

void COrbitzProcessingDlg::ShowValues() {
    // Must be set before the first control changes and cleared after the last, as the button,
    // check box and choice handlers test it.
    m_bShowing = true;
    SetTitle(rf::FromBytes(m_model.m_strTitle));
    m_pStatusLine->SetLabel(rf::FromBytes(m_model.m_strStatusText));
    m_pThreads->SetSelection(m_model.threadsIndex);
    m_pCloseWhenDone->SetValue(m_model.closeWhenDone != 0);
    m_pStartAnother->SetValue(m_model.startAnother != 0);
    // ChangeValue, unlike SetValue, sends no text event.
    m_pOutput->ChangeValue(rf::FromBytes(m_model.outputText));
    m_pElapsed->SetLabel(rf::FromBytes(m_model.elapsedText));
    m_pIdle->SetLabel(rf::FromBytes(m_model.idleText));
    const std::pair<int, bool> enabled[] = {
        {kFile, m_model.m_bFileEnabled},   {kOmh, m_model.m_bOmhEnabled},     {kProps, m_model.m_bPropsEnabled},
        {kSave, m_model.m_bSaveEnabled},   {kStart, m_model.m_bStartEnabled}, {kStop, m_model.m_bStopEnabled},
        {kNextOmh, m_model.m_bNextOEnabled}, {kNextTravelweb, m_model.m_bNextTEnabled}};
    // All eight ids must have been put in m_buttons by the constructor; a missing one would give a
    // null pointer here.
    for (auto [id, on] : enabled) m_buttons[id]->Enable(on);
    const bool second = m_model.m_bBatchRowShown;
    for (wxWindow* w : {static_cast<wxWindow*>(m_buttons[kNextOmh]), static_cast<wxWindow*>(m_buttons[kNextTravelweb]),
                        static_cast<wxWindow*>(m_pOutput), static_cast<wxWindow*>(m_pOutputLabel),
                        static_cast<wxWindow*>(m_pStartAnother), static_cast<wxWindow*>(m_pCloseWhenDone),
                        static_cast<wxWindow*>(m_pElapsed), static_cast<wxWindow*>(m_pIdle)})
        w->Show(second);
    m_pList->SyncWithModel();
    m_pList->GetGridWindow()->Refresh(false);
    // Labels may have changed width and the second row may have come or gone, so the sizers share
    // out the space again.
    Layout();
    m_bShowing = false;
}

void COrbitzProcessingDlg::RedrawListCell(int row, int column) {
    if (row < 0 || column < 0) return;
    m_pList->RefreshBlock(row, column, row, column);
}

std::string COrbitzProcessingDlg::ChooseFile(const rf::OrbitzFileChoice& choice) {
    return rf::ShowBatchFileDialog(this, choice);
}

void COrbitzProcessingDlg::PostCommand(int id) {
    // Deferred until the current event handler has returned, so the model is not entered again
    // from inside its own call.
    CallAfter([this, id] { m_model.OnCommand(id); });
}

void COrbitzProcessingDlg::PostClose() {
    CallAfter([this] {
        // MayClose is asked when the deferred call runs, because a run may have started since the
        // request. EndModal is valid only inside a modal loop.
        if (m_model.MayClose() && IsModal()) EndModal(wxID_CANCEL);
    });
}

void COrbitzProcessingDlg::BeginWaitCursor() {
    ++m_nWaitDepth;
    wxBeginBusyCursor();
}

void COrbitzProcessingDlg::EndWaitCursor() {
    // An end without a matching begin is ignored, which keeps the calls to wxWidgets in pairs.
    if (m_nWaitDepth == 0) return;
    --m_nWaitDepth;
    wxEndBusyCursor();
}

void COrbitzProcessingDlg::OnButton(wxCommandEvent& e) {
    // A command the model does not take goes on to the default handling.
    if (m_bShowing || !m_model.OnCommand(e.GetId())) e.Skip();
}

void COrbitzProcessingDlg::OnMessage(RfMessageEvent& e) { m_model.OnMessage(e.Msg()); }

void COrbitzProcessingDlg::OnClose(wxCloseEvent& e) {
    if (!m_model.MayClose() && e.CanVeto()) {
        e.Veto();
        return;
    }
    // A modal dialog only ends its loop, and its creator disposes of it; Destroy is for one shown
    // without a loop.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

void COrbitzProcessingDlg::OnListLabelClick(wxGridEvent& e) {
    // A column header has row -1 and a column from 0 up. Row labels have column -1 and the corner
    // has -1 for both, so those go on to the grid.
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        m_model.OnListColumnClick(e.GetCol());
        return;
    }
    e.Skip();
}
