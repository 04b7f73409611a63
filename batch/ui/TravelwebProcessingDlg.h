// CTravelwebProcessingDlg: the Travelweb Processing dialog (template 167), modal, shown maximised.
// It draws its TravelwebProcessingModel (batch/TravelwebProcessingModel.h) and hands it the user's
// commands and the workers' messages. While a run goes on, Escape, Enter and the close box do
// nothing; a posted IDCANCEL (the end of an automated run) ends it.
#pragma once

#include <wx/dialog.h>

#include <map>

#include "batch/TravelwebProcessingModel.h"
#include "platform/wx/WxMessages.h"
#include "platform/wx/WxScheduler.h"

class CCustomListCtrl;
class wxButton;
class wxCheckBox;
class wxGridEvent;
class wxStaticText;

class CTravelwebProcessingDlg : public wxDialog, public rf::TravelwebProcessingView {
public:
    CTravelwebProcessingDlg(wxWindow* parent, rf::TravelwebProcessingModel& model);
    ~CTravelwebProcessingDlg() override;

    rf::TravelwebProcessingModel& Model() { return m_model; }
    CCustomListCtrl* List() const { return m_pList; }
    wxButton* Button(int id) const;
    wxCheckBox* GetPricesBox() const { return m_pGetPrices; }
    wxStaticText* StatusText() const { return m_pStatus; }

    // Tests answer the file dialogs with this (instead of showing one) while it is set.
    static std::function<std::string(const rf::BatchFileChoice&)>& FileChooserForTest();

    // --- TravelwebProcessingView ---
    void ReadValues() override;
    void ShowValues() override;
    void RedrawListCell(int row, int column) override;
    std::string ChooseFile(const rf::BatchFileChoice& choice) override;
    void PostCommand(int id) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    rf::MessageTarget Target() const override { return m_sink.Target(); }
    rf::Scheduler& Timers() override { return m_timers; }
    bool RunLoadTopHotels(rf::LoadTopHotelsModel& dialog) override;
    std::unique_ptr<rf::TopHotelsProgressView> OpenTopHotelsProgress(int range, std::function<void()> stop) override;

private:
    void OnButton(wxCommandEvent& e);
    void OnListLabelClick(wxGridEvent& e);
    void OnMessage(RfMessageEvent& e);
    void OnClose(wxCloseEvent& e);
    void OnSize(wxSizeEvent& e);
    void OnCommandId(int id);
    void EndIfIdle();

    rf::TravelwebProcessingModel& m_model;
    rf::WxMessageSink m_sink;
    rf::WxScheduler m_timers;
    CCustomListCtrl* m_pList = nullptr;
    wxCheckBox* m_pGetPrices = nullptr;
    wxStaticText* m_pStatus = nullptr;
    wxStaticText* m_pLegend = nullptr;
    std::map<int, wxButton*> m_buttons;
    int m_nWaitDepth = 0;
};

// Registers the dialog as the window of the Travelweb Processing model (rf::RunBatchDialogWindow).
void RegisterTravelwebProcessingWindow();
