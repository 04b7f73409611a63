// The Travelweb windows of the main window: the Travelweb Processing dialog as the window of its
// model, and the Travelweb Search Options dialog (CTravelwebSearchOptionsDlg) as the runner of its.
#pragma once

#include "batch/TravelwebSearchOptions.h"
#include "shell/ui/ModelDialog.h"

class CTravelwebSearchOptionsDlg : public CModelDialog {
public:
    CTravelwebSearchOptionsDlg(wxWindow* parent, rf::TravelwebSearchOptionsModel& model);

private:
    void OnOK();
    rf::TravelwebSearchOptionsModel& m_model;
};

void RegisterTravelwebWindows();
