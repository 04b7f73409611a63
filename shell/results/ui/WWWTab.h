// CWWWTab: the "Surf the Web" page (template 138) that always exists in the main window's tab
// sheet: the program's own browser with an address box, GO, BACK, NEXT and PRINT, a Favorites
// button with the login reply's preset sites, a status line with the loading line and a lock icon
// for secure pages. It draws and drives its WWWModel (shell/results/WWWModel.h), which the main
// dialog reaches as m_pWWWTab; new windows that the program's other browsers ask for come here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/results/WWWModel.h"
#include "shell/results/ui/BrowserPage.h"

class CCustomEdit;
class CRoomfinchDlg;
class RfMessageEvent;
class wxStaticBitmap;

class CWWWTab : public CBrowserPage {
public:
    // Control ids of template 138 beyond the shared ones.
    enum : int { IDC_LOCK = 1139, IDC_FAVORITES = 1024, IDC_ADDRESS = 1025, IDC_GO = 1026, IDC_BROWSER = 1029 };

    CWWWTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CWWWTab() override;

    // Registers the page with the main window (made when the start-up creates it), and the main
    // window's GO, which shows its address box's text here.
    static void Register();

    WWWModel& Model() { return m_Model; }
    CCustomEdit* AddressBox() const { return m_pAddress; }
    wxButton* Button(int id) const override;
    wxStaticBitmap* LockIcon() const { return m_pLock; }

private:
    // rf::BrowserPageView
    void SetAddressText(const std::string& text) override;
    void ShowLock(bool shown) override;
    void PopupFavorites(const std::vector<std::pair<int, std::string>>& items) override;

    void LayoutPage() override;
    void OnButton(wxCommandEvent& e);
    void OnEditEnter(RfMessageEvent& e);
    void OnFavoriteItem(wxCommandEvent& e);
    // GO and Enter: the address box's text, refused with a message when it holds a character that
    // cannot be sent.
    void Go();

    CRoomfinchDlg& m_dlg;
    WWWModel m_Model;
    wxStaticBitmap* m_pLock = nullptr;
    wxButton* m_pFavorites = nullptr;
    CCustomEdit* m_pAddress = nullptr;
    wxButton* m_pGo = nullptr;
};
