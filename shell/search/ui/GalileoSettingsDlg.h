// CGalileoSettingsDlg: the modal "Galileo Settings" dialog (template 215) of the Options command
// "&Galileo Settings...": whether rate descriptions are kept, which rate codes are asked for, the
// search radius and the number of concurrent property searches. It draws a GalileoSettingsModel
// (search/GalileoSettingsModel.h), which the main dialog fills and reads back.
#pragma once

#include "search/GalileoSettingsModel.h"
#include "shell/ui/ModelDialog.h"

class wxButton;
class wxChoice;

class CGalileoSettingsDlg : public CModelDialog {
public:
    CGalileoSettingsDlg(wxWindow* parent, rf::GalileoSettingsModel& model);
    // Takes the controls' values into the model, maps its indexes back and closes with Ok.
    void OnOK();

    wxChoice* m_cbSearchRadius = nullptr;
    wxChoice* m_cbConcurrency = nullptr;
    wxWindow* m_btnWEBHTL = nullptr;

private:
    rf::GalileoSettingsModel& m_model;
};

// The dialog's runner (rf::RunDialog of the model) and the Options command 32833 that opens it
// (CRoomfinchDlg::OnGalileoSettings); callable before the start-up, and more than once.
void RegisterGalileoSettingsDlg();
