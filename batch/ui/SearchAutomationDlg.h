// CSearchAutomationDlg: the modeless Search Automation window (template 186) over its model
// (batch/SearchAutomationModel.h). It draws the model's values, states and two lists, hands the
// model the user's actions, and relays the model's messages, file dialogs and calendar.
#pragma once

#include <wx/dialog.h>

#include <map>

#include "batch/SearchAutomationModel.h"

class wxCheckBox;
class wxChoice;
class wxListEvent;
class wxListView;
class wxStaticText;
class wxTextCtrl;

class CSearchAutomationDlg : public wxDialog, public rf::SearchAutomationView {
public:
    // Makes the window over the model with `parent` as its owner, runs the model's
    // initialisation, places it centred across the screen 5 pixels below the parent's top and
    // shows it.
    static CSearchAutomationDlg* Open(wxWindow* parent, SearchAutomationModel& model);
    // The model lets go of the window, which is destroyed.
    void Dismiss();

    SearchAutomationModel& Model() { return m_model; }
    wxListView* Locations() const { return m_pLocations; }
    wxListView* Queue() const { return m_pQueue; }
    wxWindow* Control(int id) const { return FindWindow(id); }

    // --- rf::SearchAutomationView ---
    void ReadValues() override;
    void ShowValues() override;
    rf::AutomationAnswer ShowMessage(const std::string& text, const std::string& title, bool question) override;
    void FocusControl(int id) override;
    std::string ChooseFile(const rf::BatchFileChoice& choice) override;
    bool RunSelectDate(SelectDateModel& model) override;
    void PostStartClick() override;

private:
    CSearchAutomationDlg(wxWindow* parent, SearchAutomationModel& model);
    ~CSearchAutomationDlg() override;
    void OnButton(wxCommandEvent& e);
    void OnClose(wxCloseEvent& e);
    void OnLocationSelection();
    void OnQueueSelection();

    SearchAutomationModel& m_model;
    std::map<int, wxChoice*> m_choices;
    std::map<int, wxCheckBox*> m_checks;
    std::map<int, wxTextCtrl*> m_edits;
    wxStaticText* m_pOutputLabel = nullptr;
    wxListView* m_pLocations = nullptr;
    wxListView* m_pQueue = nullptr;
    bool m_bShowing = false;
    bool m_bDismissed = false;
};
