/*
 * Builds the dialog from a model held by reference and moves values between its controls and that
 * model. Browse and Save both begin with TakeControls, so the model has what was typed before it
 * makes a request or checks the input, and a name that cannot be converted stops either one.
 * Browse sends the chosen path through the model and back into the name field. Cancel copies
 * nothing, though values taken by an earlier Browse stay in the model.
 */
#include "results/ui/SelectOutputFileDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"

namespace {

// A function-local static, built on first use and shared by all instances of the dialog. While it
// is empty, OnBrowse shows the real file dialog.
CSelectOutputFileDlg::SaveDialogHook& TheSaveDialogHook() {
    static CSelectOutputFileDlg::SaveDialogHook hook;
    return hook;
}

}  // namespace

void CSelectOutputFileDlg::SetSaveDialogHook(SaveDialogHook hook) { TheSaveDialogHook() = std::move(hook); }

CSelectOutputFileDlg::CSelectOutputFileDlg(wxWindow* parent, rf::SelectOutputFileModel& model)
    : CFilterDialog(parent, 189, "Select Output File"), m_model(model) {
    using M = rf::SelectOutputFileModel;
    // Runs before any control is made, because the controls below are filled from the model's
    // fields.
    model.OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Please select an output file to save the results in."), 0, wxBOTTOM, 8);
    top->Add(new wxStaticText(this, M::IDC_FILE_LABEL, rf::FromBytes(model.m_strFileLabel)), 0, wxBOTTOM, 3);
    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    m_pFile = new wxTextCtrl(this, M::IDC_FILE_NAME, rf::FromBytes(model.m_strFileName), wxDefaultPosition,
                             wxSize(rf::ScaleWidth(300), -1));
    fileRow->Add(m_pFile, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    fileRow->Add(new wxButton(this, M::IDC_BROWSE, "&Browse..."), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(fileRow, 0, wxEXPAND | wxBOTTOM, 8);
    top->Add(new wxStaticText(this, wxID_ANY, "Output format:"), 0, wxBOTTOM, 3);
    m_pFormat = new wxChoice(this, M::IDC_FORMAT);
    // Entries are added in the order of Layouts(), so a list position is also the layout index
    // that TakeControls stores.
    for (const M::Layout& layout : M::Layouts()) m_pFormat->Append(layout.text);
    m_pFormat->SetSelection(model.m_nSelectedLayout);
    top->Add(m_pFormat, 0, wxEXPAND | wxBOTTOM, 8);
    m_pOpen = new wxCheckBox(this, M::IDC_OPEN_AFTER_SAVE, "&Open after file is saved");
    m_pOpen->SetValue(model.m_bOpenAfterSave != 0);
    top->Add(m_pOpen, 0, wxBOTTOM, 8);
    // The hidden box still exists and keeps its value, so TakeControls can read it as usual.
    if (model.m_bHideOpenAfterSave) m_pOpen->Hide();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, 1, "&Save");
    auto* cancel = new wxButton(this, 2, "&Cancel");
    buttons->Add(save, 0, wxALL, 2);
    buttons->Add(cancel, 0, wxALL, 2);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetAffirmativeId(1);
    SetEscapeId(2);
    save->SetDefault();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, M::IDC_BROWSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(2); }, 2);
    Finish(top);
}

bool CSelectOutputFileDlg::TakeControls() {
    // The name goes first: when it is refused, the layout and the open flag in the model stay as
    // they were.
    if (!TakeText(m_pFile, m_model.m_strFileName)) return false;
    m_model.m_nSelectedLayout = m_pFormat->GetSelection();
    m_model.m_bOpenAfterSave = m_pOpen->GetValue() ? 1 : 0;
    return true;
}

void CSelectOutputFileDlg::OnBrowse() {
    if (!TakeControls()) return;
    const rf::SelectOutputFileModel::SaveRequest request = m_model.BrowseRequest(std::time(nullptr));
    std::optional<std::string> chosen;
    if (TheSaveDialogHook()) {
        chosen = TheSaveDialogHook()(request);
    } else {
        wxFileDialog dialog(this, request.title, rf::FromBytes(request.folder), rf::FromBytes(request.fileName),
                            request.wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_OK) {
            std::string path;
            // A path the file system names with characters outside Windows-1252 is refused.
            if (rf::ToBytesExact(dialog.GetPath(), path))
                chosen = path;
            else
                ShowMessageBox("The file name holds a character that cannot be used here.", std::string());
        }
    }
    // Nothing was chosen after Cancel or a refused path, and the name field keeps its text.
    if (!chosen) return;
    m_model.OnBrowseChosen(*chosen);
    // ChangeValue, unlike SetValue, sends no text event.
    m_pFile->ChangeValue(rf::FromBytes(m_model.m_strFileName));
}

void CSelectOutputFileDlg::OnOK() {
    if (!TakeControls()) return;
    // When the model refuses, the dialog stays open with the focus on the name.
    if (!m_model.OnOK()) {
        ShowMessageBox(rf::SelectOutputFileModel::kMissingText, rf::SelectOutputFileModel::kMissingCaption);
        m_pFile->SetFocus();
        return;
    }
    EndWith(1);
}
