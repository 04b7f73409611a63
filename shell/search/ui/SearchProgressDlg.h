// CSearchProgressDlg: the modeless window at the top right of the screen while a search runs:
// three lines of text, the service's progress page, a bar of finished sites, Stop, Show/Hide, and
// (with the details shown) one row per site with its name, its state and a Refresh button. It
// draws a SearchProgressModel (shell/search/SearchRunProgress.h), which the main dialog owns and drives.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "shell/search/SearchRunProgress.h"

class wxButton;
class wxGauge;
class wxStaticText;
class CWebBrowser2;

class CSearchProgressDlg : public wxDialog, private SearchProgressObserver {
public:
    // Makes the window (template 147) over the model, builds the rows, places it 10 pixels left of
    // the screen's usable right edge and 5 pixels below the top, gives it the owner's icons and
    // shows it. Null when it cannot be made.
    static CSearchProgressDlg* Open(wxWindow* owner, SearchProgressModel& model);
    // The main dialog is done with it: it stops observing the model and goes.
    void Dismiss();

    SearchProgressModel& Model() { return m_model; }
    wxGauge* ProgressBar() const { return m_pBar; }
    wxButton* StopButton() const { return m_pStop; }
    wxButton* ShowButton() const { return m_pShow; }
    wxButton* RefreshButton(int k) const;
    wxStaticText* StateStatic(int k) const;

private:
    CSearchProgressDlg(wxWindow* owner, SearchProgressModel& model);
    ~CSearchProgressDlg() override;

    void RowsBuilt() override;
    void RowChanged(int k) override;
    void ProgressChanged() override;
    void DetailsChanged() override;
    void RowsFreed() override;

    void OnStop(wxCommandEvent& e);
    void OnShow(wxCommandEvent& e);
    void OnRefresh(wxCommandEvent& e);
    void OnCloseWindow(wxCloseEvent& e);
    void OnCharHook(wxKeyEvent& e);
    void ApplyShowFaces();

    SearchProgressModel& m_model;
    bool m_bDetached = false;
    wxStaticText* m_pText = nullptr;  // static 1047: its font is the rows' font
    CWebBrowser2* m_pBrowser = nullptr;
    wxGauge* m_pBar = nullptr;
    wxButton* m_pStop = nullptr;
    wxButton* m_pShow = nullptr;
    std::vector<wxStaticText*> m_ppNameStatics;
    std::vector<wxStaticText*> m_ppStateStatics;
    std::vector<wxButton*> m_ppRefreshButtons;
};
