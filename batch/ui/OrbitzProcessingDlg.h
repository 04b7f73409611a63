// COrbitzProcessingDlg: the Orbitz Processing dialog (template 200), resizable, shown maximised. It
// draws its OrbitzProcessingModel (batch/OrbitzProcessingModel.h) in a CCustomListCtrl and hands
// it the user's commands, its timers and the workers' messages. Sizers give the list the room the two
// rows of controls leave, with the legend below it. The close box, Escape and Enter
// are refused while a run is going on.
#pragma once

#include <wx/dialog.h>

#include <map>

#include "batch/OrbitzProcessingModel.h"
#include "platform/wx/WxMessages.h"
#include "platform/wx/WxScheduler.h"

class CCustomListCtrl;
class RfMessageEvent;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGridEvent;
class wxStaticText;
class wxTextCtrl;

class COrbitzProcessingDlg : public wxDialog, public rf::OrbitzProcessingView {
public:
    COrbitzProcessingDlg(wxWindow* parent, rf::OrbitzProcessingModel& model);
    ~COrbitzProcessingDlg() override;

    rf::OrbitzProcessingModel& Model() { return m_model; }
    CCustomListCtrl* List() const { return m_pList; }
    // A control of the template by its id (buttons, checks, texts); null for another id.
    wxWindow* Control(int id) const;
    wxChoice* ThreadsChoice() const { return m_pThreads; }

    // --- rf::OrbitzProcessingView ---
    void ReadValues() override;
    void ShowValues() override;
    void RedrawListCell(int row, int column) override;
    std::string ChooseFile(const rf::OrbitzFileChoice& choice) override;
    void PostCommand(int id) override;
    void PostClose() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    rf::MessageTarget Target() const override { return m_sink.Target(); }
    rf::Scheduler& Timers() override { return m_timers; }

private:
    void OnButton(wxCommandEvent& e);
    void OnMessage(RfMessageEvent& e);
    void OnClose(wxCloseEvent& e);
    void OnListLabelClick(wxGridEvent& e);
    void FitValueColumns();

    rf::OrbitzProcessingModel& m_model;
    rf::WxMessageSink m_sink;
    rf::WxScheduler m_timers;
    CCustomListCtrl* m_pList = nullptr;
    wxChoice* m_pThreads = nullptr;
    wxStaticText* m_pStatusLine = nullptr;
    wxStaticText* m_pLegend = nullptr;
    wxStaticText* m_pElapsed = nullptr;
    wxStaticText* m_pIdle = nullptr;
    wxStaticText* m_pOutputLabel = nullptr;
    wxTextCtrl* m_pOutput = nullptr;
    wxCheckBox* m_pCloseWhenDone = nullptr;
    wxCheckBox* m_pStartAnother = nullptr;
    std::map<int, wxButton*> m_buttons;
    bool m_bShowing = false;
    int m_nWaitDepth = 0;
};

namespace rf {
// Registers the dialog as the window of the Orbitz Processing model (batch/ui/BatchDialogWindows.h).
void RegisterOrbitzProcessingWindow();
}  // namespace rf
