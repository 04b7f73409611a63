// The Orbitz windows of the main window: the two input dialogs of the Orbitz Processing dialog's
// service feeds (Load Orbitz OMH Properties, Load Hotels) and the Orbitz Search Options dialog, each
// the runner of its model (batch/OrbitzFeeds.h). The input dialogs stand over the Orbitz
// Processing dialog that opens them.
#pragma once

#include <optional>
#include <string>

#include "batch/OrbitzFeeds.h"
#include "shell/ui/ModelDialog.h"

class wxCalendarCtrl;

// What the two input dialogs share: the calendar (1126), the number of searches (1212) and the
// length of stay (1213), and how "&Load" ends them.
class CFeedInputDlg : public CModelDialog {
protected:
    void ShowFeedFields(const rf::FeedCalendar& calendar, const std::string& searches, const std::string& length);
    // The two number texts from their fields; false when one cannot be taken.
    bool TakeFeedNumbers(std::string& searches, std::string& length);
    // The model's verdict on "&Load": its message and the field focused, or the calendar's choice
    // taken and the dialog ended with 1.
    void EndFeedInput(const std::optional<rf::FeedFieldError>& error, const rf::FeedCalendar& calendar, CTime& date);
};

class CLoadOrbitzOMHDlg : public CFeedInputDlg {
public:
    CLoadOrbitzOMHDlg(wxWindow* parent, rf::LoadOrbitzOmhModel& model);

private:
    void OnOK();
    rf::LoadOrbitzOmhModel& m_model;
};

class CLoadHotelsDlg : public CFeedInputDlg {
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
