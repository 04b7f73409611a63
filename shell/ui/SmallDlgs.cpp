/*
 * Builds four small windows from their templates and moves values between the controls and the
 * models. A constructor loads its template first and returns at once if that fails; the three
 * dialogs with a model end with FinishSetUp, which is given the action that closes them. Network
 * Connections writes to its model when OnOK runs, while Tips changes its model as the user clicks.
 * The updating window has no model and is modeless; one pointer in this file tracks it.
 */
#include "shell/ui/SmallDlgs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/ui/UiText.h"
#include "foundation/ui/ButtonBitmaps.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

// ---- Network Connections ----

CNetworkConnectionsDlg::CNetworkConnectionsDlg(wxWindow* parent, rf::NetworkConnectionsModel& model) : m_model(model) {
    if (!LoadTemplate(parent, "IDD_NETWORK_CONNECTIONS")) return;
    using M = rf::NetworkConnectionsModel;
    if (auto* choice = Control<wxChoice>(M::IDC_CONNECTIONS)) {
        // The entries keep the order of Choices, so a position in the list is the model's index;
        // they must be in the list before one can be selected.
        for (const std::string& c : M::Choices()) choice->Append(rf::FromBytes(c));
        choice->SetSelection(m_model.m_nIndex);
    }
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    FinishSetUp([this] { OnOK(); });
}

void CNetworkConnectionsDlg::OnOK() {
    if (auto* choice = Control<wxChoice>(rf::NetworkConnectionsModel::IDC_CONNECTIONS))
        m_model.m_nIndex = choice->GetSelection();
    EndWith(1);
}

// ---- Tips ----

CTipsDlg::CTipsDlg(wxWindow* parent, rf::TipsModel& model) : m_model(model) {
    if (!LoadTemplate(parent, "IDD_TIPS")) return;
    using M = rf::TipsModel;
    // Comes before ShowTip and the check box, which both show what the model holds.
    m_model.OnInitDialog();
    ShowTip();
    if (auto* box = Control<wxCheckBox>(M::IDC_SHOW_TIPS)) {
        box->SetValue(m_model.m_bShowTips != 0);
        // The model follows each click, so closing has nothing left to copy.
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_model.m_bShowTips = e.IsChecked() ? 1 : 0; });
    }
    ApplyFaces({{M::IDC_PREVIOUS_TIP, "Previous Tip"}, {M::IDC_NEXT_TIP, "Next Tip"}, {kOk, "Close"}});
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextTip(); }, M::IDC_NEXT_TIP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreviousTip(); }, M::IDC_PREVIOUS_TIP);
    FinishSetUp([this] { EndWith(1); });
}

void CTipsDlg::ShowTip() { SetText(rf::TipsModel::IDC_TIP, m_model.CurrentTip()); }

void CTipsDlg::OnNextTip() {
    m_model.OnNextTip();
    ShowTip();
}

void CTipsDlg::OnPreviousTip() {
    m_model.OnPreviousTip();
    ShowTip();
}

// ---- About ----

CAboutDlg::CAboutDlg(wxWindow* parent, rf::AboutModel& model) {
    if (!LoadTemplate(parent, "IDD_ABOUT")) return;
    if (auto* version = Control<wxStaticText>(rf::AboutModel::IDC_VERSION))
        version->SetLabel(rf::FromBytes(model.m_strVersion));
    if (auto* greeting = Control<wxStaticText>(rf::AboutModel::IDC_GREETING))
        greeting->SetLabel(rf::FromBytes(model.m_strGreeting));
    if (auto* icon = Control<wxStaticBitmap>(1031)) icon->SetBitmap(rf::ProgramIconBitmap(32));
    ApplyFaces({{kOk, "OK"}});
    ApplyToolTips({{kOk, rf::AboutModel::kOkTip}});
    FinishSetUp([this] { EndWith(1); });
}

// ---- the updating window ----

namespace {
// Set once the window has loaded, and cleared by ShowUpdating or by the window's own destroy
// event.
CUpdatingDlg* g_pUpdatingDlg = nullptr;
}

CUpdatingDlg::CUpdatingDlg(wxWindow* parent) {
    if (!LoadTemplate(parent, "IDD_UPDATING")) return;
    Fit();
    // It only tells the user to wait: the close box does nothing.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        if (e.CanVeto())
            e.Veto();
        else
            e.Skip();
    });
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        // Destroy events of child windows reach this handler too, hence the test of the object.
        // The second test matters after a quick hide and show: the old window may be deleted late
        // and must not clear the pointer to the new one.
        if (e.GetEventObject() == this && g_pUpdatingDlg == this) g_pUpdatingDlg = nullptr;
        e.Skip();
    });
}

CUpdatingDlg* CUpdatingDlg::Current() { return g_pUpdatingDlg; }

void CUpdatingDlg::ShowUpdating(bool show) {
    if (!show) {
        if (g_pUpdatingDlg) g_pUpdatingDlg->Destroy();
        // wxWidgets deletes a top-level window later, in idle time; cleared here, the pointer lets
        // the next ShowUpdating(true) make a new window at once.
        g_pUpdatingDlg = nullptr;
        return;
    }
    if (g_pUpdatingDlg) return;
    auto* dlg = new CUpdatingDlg(nullptr);
    if (!dlg->m_bLoaded) {
        dlg->Destroy();
        return;
    }
    g_pUpdatingDlg = dlg;
    dlg->CentreOnScreen();
    dlg->Show();
    // Asks for the painting now, since long work right after this call would hold up the event
    // loop.
    dlg->Update();
}
