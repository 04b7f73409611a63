// CSavingResultsDlg (template 191, "Saving Results..."): the modeless progress window the export
// writers show while they write. It is repainted at once on every change, since the message loop
// does not run while a writer blocks; Enter and Escape leave it open, only its owner closes it.
#pragma once

#include <wx/dialog.h>

#include "results/ExportInput.h"

class wxGauge;

class CSavingResultsDlg : public wxDialog, public rf::ExportProgress {
public:
    // Made, centred over `centreOn` (its top-left at the main window's plus half the differences of
    // the sizes), shown and repainted.
    CSavingResultsDlg(wxWindow* parent, wxWindow* centreOn);

    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    wxGauge* Bar() const { return m_pProgress; }

private:
    void Repaint();
    wxGauge* m_pProgress = nullptr;  // control 1053
    int m_nLower = 0;
};
