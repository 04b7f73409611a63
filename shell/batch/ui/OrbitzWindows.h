// The Orbitz windows of the main window: the two input dialogs of the Orbitz Processing dialog's
// service feeds (Load Orbitz OMH Properties, Load Hotels) and the Orbitz Search Options dialog, each
// the runner of its model (batch/OrbitzFeeds.h). The input dialogs stand over the Orbitz
// Processing dialog that opens them.
#pragma once

#include "batch/OrbitzFeeds.h"
#include "shell/ui/ModelDialog.h"

class wxCalendarCtrl;

class CLoadOrbitzOMHDlg : public CModelDialog {
public:
    CLoadOrbitzOMHDlg(wxWindow* parent, rf::LoadOrbitzOmhModel& model);

private:
    void OnOK();
    rf::LoadOrbitzOmhModel& m_model;
};

class CLoadHotelsDlg : public CModelDialog {
public:
    CLoadHotelsDlg(wxWindow* parent, rf::LoadHotelsModel& model);

private:
    void FillChainCodes();
    void OnOK();
    rf::LoadHotelsModel& m_model;
};

class COrbitzSearchOptionsDlg : public CModelDialog {
public:
    COrbitzSearchOptionsDlg(wxWindow* parent, rf::OrbitzSearchOptionsModel& model);

private:
    void OnOK();
    rf::OrbitzSearchOptionsModel& m_model;
};

void RegisterOrbitzWindows();
