/*
 * Shows the two Travelweb search options as check boxes: the constructor copies the model's flags
 * into them, and OK copies them back before the dialog ends with 1. Registration makes the dialog
 * the model's runner, so callers run the model without naming the window.
 */
#include "shell/batch/ui/TravelwebWindows.h"

#include <wx/checkbox.h>

#include "batch/ui/TravelwebProcessingDlg.h"
#include "shell/DialogRunner.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

CTravelwebSearchOptionsDlg::CTravelwebSearchOptionsDlg(wxWindow* parent, rf::TravelwebSearchOptionsModel& model)
    : m_model(model) {
    if (!LoadTemplate(parent, "IDD_TRAVELWEB_SEARCH_OPTIONS")) return;
    using M = rf::TravelwebSearchOptionsModel;
    if (auto* box = Control<wxCheckBox>(M::IDC_CANCEL_POLICY)) box->SetValue(m_model.getCancelPolicy);
    if (auto* box = Control<wxCheckBox>(M::IDC_ROOM_TYPE)) box->SetValue(m_model.getRoomType);
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    FinishSetUp([this] { OnOK(); });
}

void CTravelwebSearchOptionsDlg::OnOK() {
    using M = rf::TravelwebSearchOptionsModel;
    // The model is written here and not while the boxes change, so ending the dialog without OK
    // keeps the earlier flags. A missing box leaves its flag alone.
    if (auto* box = Control<wxCheckBox>(M::IDC_CANCEL_POLICY)) m_model.getCancelPolicy = box->GetValue();
    if (auto* box = Control<wxCheckBox>(M::IDC_ROOM_TYPE)) m_model.getRoomType = box->GetValue();
    EndWith(1);
}

void RegisterTravelwebWindows() {
    RegisterTravelwebProcessingWindow();
    rf::SetDialogRunner<rf::TravelwebSearchOptionsModel>([](rf::TravelwebSearchOptionsModel& model) {
        CTravelwebSearchOptionsDlg dlg(CModelDialog::DefaultParent(), model);
        return dlg.Run();
    });
}
