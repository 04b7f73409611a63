/*
 * Turns the release of Enter in an edit box into a message that the parent handles before the key
 * handler returns. Both constructors bind the handler, so two-step creation works too.
 */
#include "foundation/ui/CustomEdit.h"

#include "platform/wx/WxMessages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CCustomEdit, wxTextCtrl);

CCustomEdit::CCustomEdit() { BindKeys(); }

CCustomEdit::CCustomEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {
    BindKeys();
}

CCustomEdit::~CCustomEdit() = default;

void CCustomEdit::BindKeys() {
    Bind(wxEVT_KEY_UP, &CCustomEdit::OnKeyUp, this);
}

void CCustomEdit::OnKeyUp(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    wxWindow* parent = GetParent();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && m_nNotifyMessage > 0 && parent) {
        RfMessageEvent msg{rf::Message(static_cast<unsigned>(m_nNotifyMessage), 0, 0)};
        msg.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(msg);
        return;  // the key-up goes no further
    }
    // Other keys, and Enter without a message number or parent, continue to the normal handling.
    e.Skip();
}
