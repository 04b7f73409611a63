/*
 * Shows the Orbitz input and options models as wx dialogs. A constructor loads the template and
 * fills the controls from the model, and OnOK reads them back, lets the feed models check the
 * input, and ends the dialog with 1. The two feed dialogs share their calendar and number fields
 * through CFeedInputDlg. RegisterOrbitzWindows ties each model type to its window, which is how
 * rf::RunDialog reaches them, so it has to run before these dialogs are asked for.
 */
#include "shell/batch/ui/OrbitzWindows.h"

#include <wx/calctrl.h>
#include <algorithm>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "foundation/ui/UiText.h"
#include "shell/DialogRunner.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

// The fields both input dialogs have carry the same ids.
static_assert(int{rf::LoadOrbitzOmhModel::IDC_CALENDAR} == int{rf::LoadHotelsModel::IDC_CALENDAR} &&
              int{rf::LoadOrbitzOmhModel::IDC_SEARCHES} == int{rf::LoadHotelsModel::IDC_SEARCHES} &&
              int{rf::LoadOrbitzOmhModel::IDC_LENGTH} == int{rf::LoadHotelsModel::IDC_LENGTH});

// The input dialogs stand over the dialog that opens them: the modal dialog shown last, else the
// main window.
wxWindow* FeedDialogParent() {
    // The loop runs on after a match, so the last fitting dialog in the list wins. Dialogs being
    // deleted are skipped because wx can keep them in the list for a while.
    wxWindow* parent = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        if (d && d->IsModal() && d->IsShown() && !d->IsBeingDeleted()) parent = d;
    }
    return parent ? parent : CModelDialog::DefaultParent();
}

wxDateTime ToWx(const CTime& t) { return wxDateTime(static_cast<time_t>(t.GetTime())); }

// wxDateTime counts months from 0 and FromLocal from 1, so March arrives as 2 and is passed on as
// 3. The hour is set to noon, away from midnight, where a clock change could shift the day.
CTime FromWx(const wxDateTime& d) {
    return CTime::FromLocal(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay(), 12).value_or(CTime());
}

void SetUpCalendar(wxCalendarCtrl* calendar, const rf::FeedCalendar& c) {
    if (!calendar) return;
    // The range goes in first, so the selection is set against this dialog's own limits.
    calendar->SetDateRange(ToWx(c.first), ToWx(c.last));
    calendar->SetDate(ToWx(c.selected));
}

// The calendar's selection, held to its range.
CTime ChosenDate(const wxCalendarCtrl* calendar, const rf::FeedCalendar& c) {
    // Without a calendar control the model's own selection stands.
    if (!calendar) return c.selected;
    const CTime chosen = FromWx(calendar->GetDate());
    // For a range of 10 to 20 May, a choice of 25 May becomes c.last. std::clamp needs c.first to
    // be no later than c.last.
    return std::clamp(chosen, c.first, c.last);
}

}  // namespace

// Uses the ids of LoadOrbitzOmhModel for both input dialogs, which the static_assert above makes
// valid.
void CFeedInputDlg::ShowFeedFields(const rf::FeedCalendar& calendar, const std::string& searches,
                                   const std::string& length) {
    using M = rf::LoadOrbitzOmhModel;
    SetUpCalendar(Control<wxCalendarCtrl>(M::IDC_CALENDAR), calendar);
    SetText(M::IDC_SEARCHES, searches);
    SetText(M::IDC_LENGTH, length);
    ApplyFaces({{kOk, "Load"}, {kCancel, "Cancel"}});
}

// Stops at the first field that cannot be taken; the callers then return and the dialog stays
// open.
bool CFeedInputDlg::TakeFeedNumbers(std::string& searches, std::string& length) {
    using M = rf::LoadOrbitzOmhModel;
    return TakeText(M::IDC_SEARCHES, searches) && TakeText(M::IDC_LENGTH, length);
}

// Finishes OnOK for both input dialogs. The model's check has already run when this is called, as
// its result is the first argument; date is written only when there was no error.
void CFeedInputDlg::EndFeedInput(const std::optional<rf::FeedFieldError>& error, const rf::FeedCalendar& calendar,
                                 CTime& date) {
    if (error) {
        ShowMessageBox(error->text, "Roomfinch Pro", rf::MessageIcon::Warning);
        // The dialog stays open with the focus on the field at fault, so the user can correct it
        // and press Load again.
        FocusControlById(error->controlId, true);
        return;
    }
    date = ChosenDate(Control<wxCalendarCtrl>(rf::LoadOrbitzOmhModel::IDC_CALENDAR), calendar);
    EndWith(1);
}

CLoadOrbitzOMHDlg::CLoadOrbitzOMHDlg(wxWindow* parent, rf::LoadOrbitzOmhModel& model) : m_model(model) {
    if (!LoadTemplate(parent, "IDD_LOAD_ORBITZ_OMH")) return;
    ShowFeedFields(m_model.calendar, m_model.searchesText, m_model.lengthText);
    FinishSetUp([this] { OnOK(); });
}

void CLoadOrbitzOMHDlg::OnOK() {
    // The texts go into the model first, because its OnOK takes no arguments and checks what the
    // model holds.
    if (!TakeFeedNumbers(m_model.searchesText, m_model.lengthText)) return;
    EndFeedInput(m_model.OnOK(), m_model.calendar, m_model.date);
}

CLoadHotelsDlg::CLoadHotelsDlg(wxWindow* parent, rf::LoadHotelsModel& model) : m_model(model) {
    if (!LoadTemplate(parent, "IDD_LOAD_HOTELS")) return;
    using M = rf::LoadHotelsModel;
    // SetValue sends no radio event in wx, so the list is filled by the direct call to
    // FillChainCodes below.
    if (auto* r = Control<wxRadioButton>(m_model.properties == 1 ? M::IDC_TRAVELWEB : M::IDC_OMH)) r->SetValue(true);
    for (int id : {M::IDC_OMH, M::IDC_TRAVELWEB}) {
        Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) {
            // The model changes first, since FillChainCodes reads the codes and the selection from
            // it.
            m_model.OnPropertiesChanged(id == rf::LoadHotelsModel::IDC_TRAVELWEB ? 1 : 0);
            FillChainCodes();
        }, id);
    }
    FillChainCodes();
    // The three keyword fields have consecutive ids, so IDC_KEYWORD1 + i belongs to keywords[i].
    for (int i = 0; i < 3; ++i) {
        if (auto* edit = Control<wxTextCtrl>(M::IDC_KEYWORD1 + i)) edit->SetMaxLength(rf::kMaxKeywordLength);
        SetText(M::IDC_KEYWORD1 + i, m_model.keywords[static_cast<std::size_t>(i)]);
    }
    ShowFeedFields(m_model.calendar, m_model.searchesText, m_model.lengthText);
    FinishSetUp([this] { OnOK(); });
}

// Rebuilds the list from the model. A stored selection is applied only if the list has that row:
// with 4 codes, 0 to 3 are selected and 4 is passed over.
void CLoadHotelsDlg::FillChainCodes() {
    auto* list = Control<wxListBox>(rf::LoadHotelsModel::IDC_CHAIN_CODES);
    if (!list) return;
    list->Clear();
    for (const std::string& code : m_model.chainCodes) list->Append(rf::FromBytes(code));
    for (int i : m_model.selected)
        if (i >= 0 && static_cast<unsigned>(i) < list->GetCount()) list->SetSelection(i);
}

void CLoadHotelsDlg::OnOK() {
    using M = rf::LoadHotelsModel;
    for (int i = 0; i < 3; ++i)
        if (!TakeText(M::IDC_KEYWORD1 + i, m_model.keywords[static_cast<std::size_t>(i)])) return;
    if (!TakeFeedNumbers(m_model.searchesText, m_model.lengthText)) return;
    // OnOK can run again after an error, so the rows of the earlier attempt are dropped before the
    // current ones are added.
    m_model.selected.clear();
    if (auto* list = Control<wxListBox>(M::IDC_CHAIN_CODES)) {
        wxArrayInt chosen;
        list->GetSelections(chosen);
        for (int i : chosen) m_model.selected.push_back(i);
    }
    EndFeedInput(m_model.OnOK(), m_model.calendar, m_model.date);
}

COrbitzSearchOptionsDlg::COrbitzSearchOptionsDlg(wxWindow* parent, rf::OrbitzSearchOptionsModel& model)
    : m_model(model) {
    if (!LoadTemplate(parent, "IDD_ORBITZ_SEARCH_OPTIONS")) return;
    using M = rf::OrbitzSearchOptionsModel;
    // Page mode 1 picks the detail pages; any other value shows as summary pages and is stored as
    // 0 on Ok.
    if (auto* r = Control<wxRadioButton>(m_model.pageMode == 1 ? M::IDC_DETAIL_PAGES : M::IDC_SUMMARY_PAGES))
        r->SetValue(true);
    if (auto* edit = Control<wxTextCtrl>(M::IDC_SERVER)) edit->SetMaxLength(rf::kMaxOrbitzServerLength);
    SetText(M::IDC_SERVER, m_model.server);
    if (auto* box = Control<wxCheckBox>(M::IDC_TAXES)) box->SetValue(m_model.taxes);
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    FinishSetUp([this] { OnOK(); });
}

void COrbitzSearchOptionsDlg::OnOK() {
    using M = rf::OrbitzSearchOptionsModel;
    // Read into a local first, so a failed read leaves the model's server unchanged.
    std::string server;
    if (!TakeText(M::IDC_SERVER, server)) return;
    // SetMaxLength limits what the user types, not what SetText put in, so the length is cut here
    // as well.
    m_model.server = server.substr(0, rf::kMaxOrbitzServerLength);
    // If a control is not there, the model keeps the value it came with.
    if (auto* r = Control<wxRadioButton>(M::IDC_DETAIL_PAGES)) m_model.pageMode = r->GetValue() ? 1 : 0;
    if (auto* box = Control<wxCheckBox>(M::IDC_TAXES)) m_model.taxes = box->GetValue();
    EndWith(1);
}

void RegisterOrbitzWindows() {
    // The window lives on the stack for one run and works on the caller's model by reference, so
    // the caller finds the input there after Run returns.
    rf::SetDialogRunner<rf::LoadOrbitzOmhModel>([](rf::LoadOrbitzOmhModel& model) {
        CLoadOrbitzOMHDlg dlg(FeedDialogParent(), model);
        return dlg.Run();
    });
    rf::SetDialogRunner<rf::LoadHotelsModel>([](rf::LoadHotelsModel& model) {
        CLoadHotelsDlg dlg(FeedDialogParent(), model);
        return dlg.Run();
    });
    rf::SetDialogRunner<rf::OrbitzSearchOptionsModel>([](rf::OrbitzSearchOptionsModel& model) {
        // This dialog is opened from the main dialog's own command, so it takes the default parent
        // instead of searching for an open modal dialog.
        COrbitzSearchOptionsDlg dlg(CModelDialog::DefaultParent(), model);
        return dlg.Run();
    });
}
