// The small dialogs of the main window: Network Connections, Roomfinch Tips, About, and the
// modeless "updating" window. Each draws its model (shell/SmallDialogs.h) from its template.
#pragma once

#include "shell/SmallDialogs.h"
#include "shell/ui/ModelDialog.h"

class CNetworkConnectionsDlg : public CModelDialog {
public:
    CNetworkConnectionsDlg(wxWindow* parent, rf::NetworkConnectionsModel& model);
    void OnOK();

private:
    rf::NetworkConnectionsModel& m_model;
};

class CTipsDlg : public CModelDialog {
public:
    CTipsDlg(wxWindow* parent, rf::TipsModel& model);
    void OnNextTip();
    void OnPreviousTip();

private:
    void ShowTip();
    rf::TipsModel& m_model;
};

class CAboutDlg : public CModelDialog {
public:
    CAboutDlg(wxWindow* parent, rf::AboutModel& model);
};

class CUpdatingDlg : public CModelDialog {
public:
    explicit CUpdatingDlg(wxWindow* parent);
    // Shows the one updating window centred on the screen, or destroys it.
    static void ShowUpdating(bool show);
    // The window while it is shown; null otherwise.
    static CUpdatingDlg* Current();
};
