// CCustomEdit: a single-line edit box that tells its parent when the user releases Enter (the
// address boxes of the main window and of the Surf page start their action with it).
#pragma once

#include <wx/textctrl.h>

class CCustomEdit : public wxTextCtrl {
public:
    CCustomEdit();  // for two-step creation (XRC)
    CCustomEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    ~CCustomEdit() override;

    // Message sent to the parent on Enter (as an RF_EVT_MESSAGE with wParam and lParam 0, processed
    // at once); 0 or below: none, and Enter behaves as in a plain edit box.
    int m_nNotifyMessage = 0;

private:
    void OnKeyUp(wxKeyEvent& e);
    void BindKeys();
    wxDECLARE_DYNAMIC_CLASS(CCustomEdit);
};
