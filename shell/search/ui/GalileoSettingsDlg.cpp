/*
 * Shows a settings model in a modal dialog and writes the user's choices back to it. The
 * constructor lets the model prepare itself and then copies its indexes and flags into the
 * controls. The way back runs only through OnOK, which stores the controls' values before the
 * model's own OnOK and then ends the dialog. Registration ties the dialog to its model type and to
 * the menu command.
 */
#include "shell/search/ui/GalileoSettingsDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>

#include "foundation/ui/UiText.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/ui/MainFrame.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

CGalileoSettingsDlg::CGalileoSettingsDlg(wxWindow* parent, rf::GalileoSettingsModel& model) : m_model(model) {
    // When the template fails to load, the control pointers stay null and the model is not
    // touched.
    if (!LoadTemplate(parent, "IDD_GALILEO_SETTINGS")) return;
    using M = rf::GalileoSettingsModel;
    m_cbSearchRadius = Control<wxChoice>(M::IDC_SEARCH_RADIUS);
    m_cbConcurrency = Control<wxChoice>(M::IDC_CONCURRENCY);
    m_btnWEBHTL = Control(M::IDC_WEBHTL);
    // Has to come before the controls are filled, since the indexes and flags shown are read from
    // the model after this call.
    m_model.OnInitDialog();
    if (m_cbConcurrency) {
        for (const std::string& c : M::ConcurrencyChoices()) m_cbConcurrency->Append(rf::FromBytes(c));
        // The index is a position in the list, so the choices must be appended first.
        m_cbConcurrency->SetSelection(m_model.m_nConcurrencyIndex);
    }
    if (m_cbSearchRadius) {
        for (const std::string& r : M::RadiusChoices()) m_cbSearchRadius->Append(rf::FromBytes(r));
        m_cbSearchRadius->SetSelection(m_model.m_nRadiusIndex);
    }
    // The first pair fixes the element type for the braced pairs after it; int() makes its id a
    // plain int like theirs.
    for (const auto& [id, value] : {std::pair{int(M::IDC_AAA), m_model.m_bAAA}, {int(M::IDC_CUX), m_model.m_bCUX},
                                    {int(M::IDC_ROOM_DESCRIPTIONS), m_model.m_bRoomDescriptions},
                                    {int(M::IDC_THR), m_model.m_bTHR}, {int(M::IDC_WEBHTL), m_model.m_bWEBHTL}})
        if (auto* box = Control<wxCheckBox>(id)) box->SetValue(value != 0);
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    FinishSetUp([this] { OnOK(); });
    if (wxWindow* first = Control(M::IDC_ROOM_DESCRIPTIONS)) first->SetFocus();
}

void CGalileoSettingsDlg::OnOK() {
    using M = rf::GalileoSettingsModel;
    // A check box that is not found counts as unchecked and stores 0, whereas a choice that is not
    // found leaves the model's index unchanged.
    auto checked = [this](int id) {
        const auto* box = Control<wxCheckBox>(id);
        return box && box->GetValue() ? 1 : 0;
    };
    m_model.m_bAAA = checked(M::IDC_AAA);
    m_model.m_bCUX = checked(M::IDC_CUX);
    m_model.m_bRoomDescriptions = checked(M::IDC_ROOM_DESCRIPTIONS);
    m_model.m_bTHR = checked(M::IDC_THR);
    m_model.m_bWEBHTL = checked(M::IDC_WEBHTL);
    if (m_cbConcurrency) m_model.m_nConcurrencyIndex = m_cbConcurrency->GetSelection();
    if (m_cbSearchRadius) m_model.m_nRadiusIndex = m_cbSearchRadius->GetSelection();
    // Runs after all values are stored, as the model works from its own members and not from the
    // controls.
    m_model.OnOK();
    EndWith(rf::GalileoSettingsModel::IDOK);
}

void RegisterGalileoSettingsDlg() {
    rf::SetDialogRunner<rf::GalileoSettingsModel>([](rf::GalileoSettingsModel& model) {
        // The dialog lives on the stack for the length of Run, so the model it refers to has to
        // outlive only this call.
        CGalileoSettingsDlg dlg(CModelDialog::DefaultParent(), model);
        return dlg.Run();
    });
    CMainFrame::SetCommandHandler(rf::ID_GALILEO_SETTINGS, [](CRoomfinchDlg& dlg) { dlg.OnGalileoSettings(); });
}
