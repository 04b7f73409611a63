// CEditHotelsDlg: the Edit Hotels dialog (template 165, caption "Edit Hotels"), modal and without a
// parent window. It draws its EditHotelsModel (maintenance/EditHotelsModel.h) and hands it the
// user's commands, its timer and the lookups' replies. Enter never closes it; closing it (the
// window's close box or Escape) runs the model's OnCancel.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "maintenance/EditHotelsModel.h"
#include "maintenance/ui/MaintenanceDialogBoxes.h"
#include "platform/wx/WxMessages.h"
#include "platform/wx/WxScheduler.h"

class CCustomListCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGridEvent;
class wxTextCtrl;

class CEditHotelsDlg : public wxDialog, public EditHotelsView {
public:
    CEditHotelsDlg(wxWindow* parent, EditHotelsModel& model);
    ~CEditHotelsDlg() override;

    EditHotelsModel& Model() { return m_model; }
    CCustomListCtrl* List() const { return m_pList; }
    wxButton* Button(int id) const;
    wxTextCtrl* Edit(int id) const;
    wxChoice* LocationChoice() const { return m_pLocation; }

    // --- EditHotelsView ---
    bool ReadValues() override;
    void ShowValues() override;
    void Tell(const std::string& text, const std::string& caption) override;
    bool Ask(const std::string& text, const std::string& caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void EndDialog(int result) override;
    rf::MessageTarget Target() const override { return m_sink.Target(); }
    rf::Scheduler& Timers() override { return m_timers; }

private:
    void OnButton(wxCommandEvent& e);
    void OnLocationChoice(wxCommandEvent& e);
    void OnListSelect(wxGridEvent& e);
    void OnListClick(wxGridEvent& e);
    void OnListLabelClick(wxGridEvent& e);
    void OnMessage(RfMessageEvent& e);
    void OnClose(wxCloseEvent& e);
    void SizeColumns();

    EditHotelsModel& m_model;
    rf::WxMessageSink m_sink;
    rf::WxScheduler m_timers;
    CCustomListCtrl* m_pList = nullptr;
    wxChoice* m_pLocation = nullptr;
    wxChoice* m_pDetailsLocation = nullptr;
    wxChoice* m_pRating = nullptr;
    wxCheckBox* m_pEnabled = nullptr;
    // The edit boxes, in the order of kEditIds.
    std::array<wxTextCtrl*, 12> m_pEdits{};
    // The buttons, in the order of kButtonIds.
    std::array<wxButton*, 8> m_pButtons{};
    bool m_bShowing = false;
    rf::maintui::WaitCursors m_waitCursors;
};

// Runs the dialog modally over the model (the main dialog's runner of it, which
// shell/maintenance/ui/EditHotelsWindow.h installs with the menu command).
void RunEditHotelsWindow(EditHotelsModel& model);
