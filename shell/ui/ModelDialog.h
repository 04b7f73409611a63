// The base of the modal dialogs that draw a wx-free model (the account and small dialogs): the
// template loaded from the compiled-in resources, texts moved between the model's Windows-1252 bytes
// and the controls, the drawn button faces, tooltips, and messages to the user.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "shell/MainView.h"

class CModelDialog : public wxDialog {
public:
    // Tests: every message of these dialogs goes to the hook instead of a message box.
    using MessageHook = std::function<void(const std::string& text, const std::string& caption)>;
    static void SetMessageHook(MessageHook hook);

    // The window every one of these dialogs is owned by: the main window when it is shown.
    static wxWindow* DefaultParent();

protected:
    // Loads the template `resource` as this dialog; false when the resources lack it.
    bool LoadTemplate(wxWindow* parent, const char* resource);

    template <class T = wxWindow>
    T* Control(int id) const {
        return dynamic_cast<T*>(FindWindow(id));
    }
    // A text control's or a combo box's text from bytes (CR LF shown as line breaks), and back.
    void SetText(int id, const std::string& bytes);
    // False, after telling the user and focusing the field (unless quiet), when the text holds a
    // character that cannot be sent (it has no Windows-1252 byte); out is left as it was then.
    bool TakeText(int id, std::string& out, bool quiet = false);
    // Gives each button its drawn face: (control id, caption).
    void ApplyFaces(std::initializer_list<std::pair<int, const char*>> faces);
    void ApplyToolTips(const std::vector<std::pair<int, const char*>>& tips);

    void ShowMessageBox(const std::string& text, const std::string& caption, rf::MessageIcon icon);
    void FocusControlById(int id, bool selectAll);
    // Ends the modal loop with the result (shown dialogs only).
    void EndWith(int result);
    // Ok (control 1) runs onOk; Cancel (control 2, where there is one) ends the dialog with 0. Then
    // the dialog takes the size of its contents and stands centred on its owner.
    void FinishSetUp(std::function<void()> onOk);

public:
    // Shows the dialog modally: its result, or -1 when its template could not be loaded.
    int Run() { return m_bLoaded ? ShowModal() : -1; }

protected:
    bool m_bLoaded = false;
};
