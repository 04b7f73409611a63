// CHotelMaintenanceDlg: the Hotel Maintenance dialog (template 163, caption "Hotel Maintenance"),
// modal and without a parent window. It draws its HotelMaintenanceModel
// (maintenance/HotelMaintenanceModel.h) and hands it the user's commands and its timer. Enter never
// closes it; closing it (the window's close box or Escape) runs the model's OnCancel. The alias
// rows, one label and edit box per serving site, lie in a scrolled panel under "&Update Aliases".
#pragma once

#include <wx/dialog.h>

#include <map>
#include <vector>

#include "maintenance/HotelMaintenanceModel.h"
#include "maintenance/ui/MaintenanceDialogBoxes.h"
#include "platform/wx/WxScheduler.h"

class CCustomListCtrl;
class wxButton;
class wxChoice;
class wxGridEvent;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;
class wxFlexGridSizer;

class CHotelMaintenanceDlg : public wxDialog, public HotelMaintenanceView {
public:
    CHotelMaintenanceDlg(wxWindow* parent, HotelMaintenanceModel& model);
    ~CHotelMaintenanceDlg() override;

    HotelMaintenanceModel& Model() { return m_model; }
    CCustomListCtrl* RowList() const { return m_pRows; }
    CCustomListCtrl* HotelList() const { return m_pHotels; }
    wxButton* Button(int id) const;
    wxTextCtrl* Edit(int id) const;
    wxStaticText* Marker() const { return m_pModified; }
    wxStaticText* CurrentRate() const { return m_pCurrentRate; }
    const std::vector<wxStaticText*>& AliasLabels() const { return m_aliasLabels; }
    const std::vector<wxTextCtrl*>& AliasEdits() const { return m_aliasEdits; }

    // --- HotelMaintenanceView ---
    bool ReadValues() override;
    void ShowValues() override;
    void Tell(const std::string& text, const std::string& caption) override;
    bool Ask(const std::string& text, const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void EndDialog(int result) override;
    void PostCommand(int id) override;
    void FocusRowList() override;
    rf::Scheduler& Timers() override { return m_timers; }

private:
    void OnButton(wxCommandEvent& e);
    void OnLocationChoice(wxCommandEvent& e);
    void OnListSelect(wxGridEvent& e);
    void OnListClick(wxGridEvent& e);
    void OnListLabelClick(wxGridEvent& e);
    void OnClose(wxCloseEvent& e);
    // Makes the alias rows again when the model's rows are other sites than those shown.
    void SyncAliasRows();
    // The list's selection changed: the model hears of it once the event is through.
    void Selected(CCustomListCtrl* list);

    HotelMaintenanceModel& m_model;
    rf::WxScheduler m_timers;
    CCustomListCtrl* m_pRows = nullptr;
    CCustomListCtrl* m_pHotels = nullptr;
    wxChoice* m_pLocation = nullptr;
    wxStaticText* m_pModified = nullptr;
    wxStaticText* m_pCurrentRate = nullptr;
    wxStaticText* m_pHotelNameLabel = nullptr;
    std::map<int, wxButton*> m_buttons;
    std::map<int, wxTextCtrl*> m_edits;
    wxScrolledWindow* m_pAliasPanel = nullptr;
    wxFlexGridSizer* m_pAliasSizer = nullptr;
    std::vector<int> m_aliasSites;  // the sites of the rows shown
    std::vector<wxStaticText*> m_aliasLabels;
    std::vector<wxTextCtrl*> m_aliasEdits;
    bool m_bShowing = false;
    rf::maintui::WaitCursors m_waitCursors;
};

// Runs the dialog modally over the model (the runner shell/maintenance/ui/HotelMaintenanceWindow.h
// registers for the main dialog); its result.
int RunHotelMaintenanceWindow(HotelMaintenanceModel& model);
