// CSelectOutputFileDlg (template 189, "Select Output File") over its model
// (results/SelectOutputFile.h): the file name with Browse, the export layout and "Open after file
// is saved". Modal; ends with 1 (Save) or 2 (Cancel). The caller sets the model's folder and mode;
// the dialog runs the model's OnInitDialog.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "results/SelectOutputFile.h"
#include "results/ui/FilterDialogs.h"

class CSelectOutputFileDlg : public CFilterDialog {
public:
    CSelectOutputFileDlg(wxWindow* parent, rf::SelectOutputFileModel& model);

    // Tests: the save dialog is answered by the hook (the chosen path, or nothing for Cancel).
    using SaveDialogHook = std::function<std::optional<std::string>(const rf::SelectOutputFileModel::SaveRequest&)>;
    static void SetSaveDialogHook(SaveDialogHook hook);

    wxTextCtrl* FileEdit() const { return m_pFile; }
    wxChoice* FormatChoice() const { return m_pFormat; }
    wxCheckBox* OpenAfterSaveBox() const { return m_pOpen; }
    // Browse (button 1163).
    void OnBrowse();

private:
    // The controls into the model; false when the name holds a character that cannot be written.
    bool TakeControls();
    void OnOK();

    rf::SelectOutputFileModel& m_model;
    wxTextCtrl* m_pFile = nullptr;
    wxChoice* m_pFormat = nullptr;
    wxCheckBox* m_pOpen = nullptr;
};
