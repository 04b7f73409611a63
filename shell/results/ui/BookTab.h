// CBookTab: the "Book" page (template 136), made by the first booking of a search and removed when
// a search starts: the hotel's rooms in a list whose Book cells book them, Print, Back and
// Forward, the address line, the browser with the booking site's pages, the loading line and a
// lock icon for secure pages. It draws and drives its BookModel (shell/results/BookModel.h), which
// the main dialog reaches as m_pBookTab.
#pragma once

#include <string>

#include "shell/results/BookModel.h"
#include "shell/results/ui/BrowserPage.h"

class CCustomListCtrl;
class CRoomfinchDlg;
class wxGridEvent;
class wxStaticBitmap;

class CBookTab : public CBrowserPage {
public:
    // Control ids of template 136 beyond the shared ones.
    enum : int { IDC_INSTRUCTION = 1273, IDC_ROOMS = 1249, IDC_ADDRESS = 1051, IDC_BROWSER = 1023, IDC_LOCK = 1139 };

    CBookTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CBookTab() override;

    // Registers the page with the main window (made by CRoomfinchDlg::CreateBookPage).
    static void Register();

    BookModel& Model() { return m_Model; }
    CCustomListCtrl* Rooms() const { return m_pRooms; }
    wxStaticText* AddressLine() const { return m_pAddress; }
    wxStaticBitmap* LockIcon() const { return m_pLock; }

private:
    void SetAddressText(const std::string& text) override;
    void ShowLock(bool shown) override;
    void LayoutPage() override;
    void OnButton(wxCommandEvent& e);
    void OnBookCell(wxCommandEvent& e);
    void OnRoomClick(wxGridEvent& e);

    CRoomfinchDlg& m_dlg;
    BookModel m_Model;
    wxStaticText* m_pInstruction = nullptr;
    CCustomListCtrl* m_pRooms = nullptr;
    wxStaticText* m_pAddress = nullptr;
    wxStaticBitmap* m_pLock = nullptr;
    int m_nRoomsHeight = 0;
};
