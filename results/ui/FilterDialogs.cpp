/*
 * Builds the seven filter dialogs on one shared base. Each constructor lays out its controls and
 * fills them from a model that it holds by reference, so the model has to outlive the dialog. The
 * Ok handlers copy the controls back into the model, most then run the model's own OnOK, and the
 * dialog ends with 1 unless a text cannot be converted or the model refuses the input. Cancel and
 * the close box go to EndWith(kCancel) without that copy. Select All, Unselect All, Clear and a
 * click on a hotel change the model at once, before Ok.
 */
#include "results/ui/FilterDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"

namespace {

// The first two ids serve both as button ids and as the modal results that the caller sees.
constexpr int kOk = 1;
constexpr int kCancel = 2;
// BindSelectButtons listens on these two ids, while the Amenities and Hotel dialogs create the
// buttons with the model's IDC_SELECT_ALL and IDC_UNSELECT_ALL; the values have to agree or the
// buttons do nothing.
constexpr int kSelectAll = 3;
constexpr int kUnselectAll = 4;
constexpr int kButtonHeight = 25;

// One hook serves every dialog in the process. As a function-local static it is constructed on
// first use, so it can be set at any point of the start-up.
CFilterDialog::MessageHook& TheMessageHook() {
    static CFilterDialog::MessageHook hook;
    return hook;
}

wxBoxSizer* Row() { return new wxBoxSizer(wxHORIZONTAL); }

}  // namespace

// ---- the shared part ----

void CFilterDialog::SetMessageHook(MessageHook hook) { TheMessageHook() = std::move(hook); }

CFilterDialog::CFilterDialog(wxWindow* parent, int templateId, const wxString& title)
    : wxDialog(parent, templateId, title) {
    // The event is not skipped, so wxDialog's own close handling does not run. This path does not
    // go through the Cancel button and works even where that button is disabled.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(kCancel); });
}

// Gives null when no child has the id or when the child is not a wxButton.
wxButton* CFilterDialog::Button(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

wxButton* CFilterDialog::NewButton(int id, const char* caption, int width, const char* tip) {
    // Only the width is scaled; the height stays at kButtonHeight.
    wxButton* b = rf::NewBitmapButton(this, id, caption, wxDefaultPosition, wxSize(rf::ScaleWidth(width), kButtonHeight));
    if (tip) b->SetToolTip(tip);
    return b;
}

// Every dialog that calls this also binds kOk itself. Without that binding wxDialog's default
// handling of the affirmative id would close the dialog with 1 and the controls would not reach
// the model.
void CFilterDialog::AddOkCancel(wxSizer* row, const char* okTip) {
    wxButton* ok = NewButton(kOk, "Ok", 75, okTip);
    wxButton* cancel = NewButton(kCancel, "Cancel", 75, rf::kFilterCancelTip);
    row->Add(ok, 0, wxALL, 2);
    row->Add(cancel, 0, wxALL, 2);
    SetAffirmativeId(kOk);
    SetEscapeId(kCancel);
    ok->SetDefault();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(kCancel); }, kCancel);
}

// The hook receives the bytes and the caption as given, even an empty caption; the default title
// is filled in only for the real message box.
void CFilterDialog::ShowMessageBox(const std::string& text, const std::string& caption) {
    if (TheMessageHook()) {
        TheMessageHook()(text, caption);
        return;
    }
    wxMessageBox(rf::FromBytes(text), caption.empty() ? wxString("Roomfinch Pro") : rf::FromBytes(caption),
                 wxOK | wxICON_EXCLAMATION, this);
}

// The message comes first and the focus second, so that the focus is set after the modal box has
// closed. A focusId that matches no control leaves the focus alone.
void CFilterDialog::ShowRefusal(const rf::FilterRefusal& refusal) {
    ShowMessageBox(refusal.text, refusal.caption);
    if (wxWindow* w = FindWindow(refusal.focusId)) {
        w->SetFocus();
        // With the whole text selected, the next key typed replaces the refused entry.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) edit->SelectAll();
    }
}

// The output is to be used only after true. On false the user has already been told and the field
// has the focus, so callers just return and leave the dialog open.
bool CFilterDialog::TakeText(wxTextCtrl* edit, std::string& out) {
    if (rf::ToBytesExact(edit->GetValue(), out)) return true;
    ShowMessageBox(
        "This field holds a character that cannot be sent. Please use only the letters, digits and signs of "
        "Western European languages.",
        std::string());
    edit->SetFocus();
    edit->SelectAll();
    return false;
}

// Call this after all controls are in the sizer: the fit takes its size from them, and the
// centring uses the fitted size.
void CFilterDialog::Finish(wxSizer* top) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(outer);
    CentreOnParent();
}

// A refusal that converts to true means that the model rejected the input; an empty one lets the
// dialog close.
void CFilterDialog::EndUnlessRefused(const rf::FilterRefusal& refusal) {
    if (refusal)
        ShowRefusal(refusal);
    else
        EndWith(kOk);
}

// Both handlers capture their own copy of the function, so the caller's object may go away after
// the call.
void CFilterDialog::BindSelectButtons(std::function<void(bool selected)> selectAll) {
    Bind(wxEVT_BUTTON, [selectAll](wxCommandEvent&) { selectAll(true); }, kSelectAll);
    Bind(wxEVT_BUTTON, [selectAll](wxCommandEvent&) { selectAll(false); }, kUnselectAll);
}

// EndModal is valid only while a modal loop runs. A dialog shown without one is merely hidden, and
// the result is dropped.
void CFilterDialog::EndWith(int result) {
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

// ---- Amenities ----

CAmenitiesFilterDlg::CAmenitiesFilterDlg(wxWindow* parent, rf::AmenitiesFilterModel& model)
    : CFilterDialog(parent, 282, "Amenities Filter"), m_model(model) {
    using M = rf::AmenitiesFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* prompt = new wxStaticText(this, M::IDC_PROMPT, rf::FromBytes(model.m_strPrompt));
    top->Add(prompt, 0, wxBOTTOM, 4);
    m_pList = new wxListBox(this, M::IDC_AMENITIES, wxDefaultPosition, wxSize(rf::ScaleWidth(330), 170), 0, nullptr,
                            wxLB_MULTIPLE | wxLB_NEEDED_SB);
    m_pList->SetToolTip("Select the amenities you want for the hotels returned");
    m_pList->Freeze();
    // Lines are appended in model order to an unsorted list, so list index i is m_Lines[i]; the
    // select buttons and OnOK rely on this.
    for (std::size_t i = 0; i < model.m_Lines.size(); ++i) {
        m_pList->Append(rf::FromBytes(model.m_Lines[i].text));
        if (model.m_Lines[i].selected) m_pList->SetSelection(static_cast<int>(i));
    }
    m_pList->Thaw();
    // Selecting lines can scroll the list, so it is put back to its top.
    if (m_pList->GetCount() > 0) m_pList->SetFirstItem(0);
    top->Add(m_pList, 1, wxEXPAND | wxBOTTOM, 6);
    // wxRB_GROUP starts the group and the next radio button joins it, which makes the two
    // exclusive. The creation order therefore matters.
    m_pAll = new wxRadioButton(this, M::IDC_ALL, "Show hotels that have all of the selected amenities.",
                               wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pAny = new wxRadioButton(this, M::IDC_ANY, "Show hotels that have any of the selected amenities.");
    (model.m_nAmenityMode == 1 ? m_pAny : m_pAll)->SetValue(true);
    top->Add(m_pAll, 0, wxBOTTOM, 2);
    top->Add(m_pAny, 0, wxBOTTOM, 8);
    auto* buttons = Row();
    buttons->Add(NewButton(M::IDC_SELECT_ALL, "SelectAll", 92, "Press this to select all amenities"), 0, wxALL, 2);
    buttons->Add(NewButton(M::IDC_UNSELECT_ALL, "UnselectAll", 92, "Press this to unselect all amenities"), 0,
                 wxALL, 2);
    AddOkCancel(buttons);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    // With no amenities to choose, the list, both select buttons and Cancel are disabled, while Ok
    // stays usable. FindWindow's result is used unchecked, so this has to follow the creation of
    // these buttons.
    if (!model.m_bHaveAmenities) {
        for (int id : {int(M::IDC_SELECT_ALL), int(M::IDC_UNSELECT_ALL), kCancel}) FindWindow(id)->Disable();
        m_pList->Disable();
    }
    // The model changes first, then the list is brought in line with it. Only lines whose state
    // differs are touched, and the scroll position is saved before the loop and restored after it,
    // since selecting can scroll.
    BindSelectButtons([this](bool selected) {
        m_model.SelectAll(selected);
        m_pList->Freeze();
        const int topItem = m_pList->GetTopItem();
        for (unsigned i = 0; i < m_pList->GetCount(); ++i)
            if (m_pList->IsSelected(static_cast<int>(i)) != selected) m_pList->SetSelection(static_cast<int>(i), selected);
        if (topItem >= 0) m_pList->SetFirstItem(topItem);
        m_pList->Thaw();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, kOk);
    Finish(top);
}

void CAmenitiesFilterDlg::OnOK() {
    // The double bound keeps the index valid in both the model and the list should their lengths
    // differ.
    for (std::size_t i = 0; i < m_model.m_Lines.size() && i < m_pList->GetCount(); ++i)
        m_model.m_Lines[i].selected = m_pList->IsSelected(static_cast<int>(i));
    // Mode 1 means any of the selected amenities and 0 means all of them; the constructor shows
    // every value other than 1 as all.
    m_model.m_nAmenityMode = m_pAny->GetValue() ? 1 : 0;
    m_model.OnOK();
    EndWith(kOk);
}

// ---- Rating ----

CRatingFilterDlg::CRatingFilterDlg(wxWindow* parent, rf::RatingFilterModel& model)
    : CFilterDialog(parent, 190, "Hotel Rating Filter"), m_model(model) {
    using M = rf::RatingFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Show hotels of these ratings:"), 0, wxBOTTOM, 6);
    static const char* const kCaptions[6] = {"1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars", "No Rating"};
    // The control ids run on from IDC_STAR1, so the six ids have to be consecutive. Index 2, for
    // example, is "3 Stars" with m_bStar[2] and StarTip(3), while index 5 stands apart as
    // m_bNoRating.
    for (int i = 0; i < 6; ++i) {
        auto* box = new wxCheckBox(this, M::IDC_STAR1 + i, kCaptions[i]);
        box->SetValue(i < 5 ? model.m_bStar[static_cast<std::size_t>(i)] != 0 : model.m_bNoRating != 0);
        // Both branches are made wxString so that the conditional has one type.
        box->SetToolTip(i < 5 ? wxString(M::StarTip(i + 1)) : wxString("Include hotels of unknown rating in search results"));
        m_pBoxes[static_cast<std::size_t>(i)] = box;
        top->Add(box, 0, wxBOTTOM, 3);
    }
    auto* buttons = Row();
    AddOkCancel(buttons);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 6);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The model is written here and nowhere else in this dialog, so Cancel leaves the
            // ratings as they were.
            for (int i = 0; i < 5; ++i)
                m_model.m_bStar[static_cast<std::size_t>(i)] = m_pBoxes[static_cast<std::size_t>(i)]->GetValue() ? 1 : 0;
            m_model.m_bNoRating = m_pBoxes[5]->GetValue() ? 1 : 0;
            EndWith(kOk);
        },
        kOk);
    Finish(top);
}

// ---- Distance ----

CDistanceFilterDlg::CDistanceFilterDlg(wxWindow* parent, rf::DistanceFilterModel& model)
    : CFilterDialog(parent, 207, "Distance Filter"), m_model(model) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Show hotels within this distance of the center of the map:"), 0,
             wxBOTTOM, 6);
    m_pChoice = new wxChoice(this, rf::DistanceFilterModel::IDC_DISTANCE);
    // The selection is kept as an index, so m_nSelected has its meaning only in the order of
    // Choices().
    for (const std::string& text : rf::DistanceFilterModel::Choices()) m_pChoice->Append(rf::FromBytes(text));
    m_pChoice->SetSelection(model.m_nSelected);
    top->Add(m_pChoice, 0, wxEXPAND | wxBOTTOM, 8);
    auto* buttons = Row();
    AddOkCancel(buttons);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The index is stored before the model's OnOK runs, so that OnOK works on the new
            // choice.
            m_model.m_nSelected = m_pChoice->GetSelection();
            m_model.OnOK();
            EndWith(kOk);
        },
        kOk);
    Finish(top);
}

// ---- Name ----

CNameFilterDlg::CNameFilterDlg(wxWindow* parent, rf::NameFilterModel& model)
    : CFilterDialog(parent, 196, "Name Filter"), m_model(model) {
    using M = rf::NameFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Show hotels whose names contain any of these keywords:"), 0,
             wxBOTTOM, 6);
    // The four edits take consecutive ids from IDC_KEYWORD1, and edit i belongs to
    // m_strKeyword[i].
    for (int i = 0; i < 4; ++i) {
        auto* edit = new wxTextCtrl(this, M::IDC_KEYWORD1 + i, "", wxDefaultPosition, wxSize(rf::ScaleWidth(260), -1));
        edit->SetMaxLength(M::kMaxKeyword);
        edit->SetToolTip("Enter a keyword here");
        m_pEdits[static_cast<std::size_t>(i)] = edit;
        top->Add(edit, 0, wxEXPAND | wxBOTTOM, 3);
    }
    // This needs all four edits to exist, so it follows the loop.
    ShowKeywords();
    auto* buttons = Row();
    buttons->Add(NewButton(M::IDC_CLEAR, "Clear", 75, "Press Clear to clear out the current keywords"), 0, wxALL, 2);
    AddOkCancel(buttons);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 6);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Clear acts on the model first, and the edits are then refilled from it.
            m_model.OnClear();
            ShowKeywords();
        },
        M::IDC_CLEAR);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, kOk);
    Finish(top);
}

void CNameFilterDlg::ShowKeywords() {
    // ChangeValue sends no text event, unlike SetValue.
    for (std::size_t i = 0; i < 4; ++i) m_pEdits[i]->ChangeValue(rf::FromBytes(m_model.m_strKeyword[i]));
}

// All four texts are gathered in a local array before the model sees them. If the third cannot be
// converted, the first two are discarded, the model is unchanged and the dialog stays open with
// the third field focused.
void CNameFilterDlg::OnOK() {
    std::array<std::string, 4> typed;
    for (std::size_t i = 0; i < 4; ++i)
        if (!TakeText(m_pEdits[i], typed[i])) return;
    EndUnlessRefused(m_model.OnOK(typed));
}

// ---- Price ----

CPriceFilterDlg::CPriceFilterDlg(wxWindow* parent, rf::PriceFilterModel& model)
    : CFilterDialog(parent, 149, "Price Filter"), m_model(model) {
    using M = rf::PriceFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Enter the minimum total price:"), 0, wxALIGN_CENTER_VERTICAL);
    // Prices are shown through the model's PriceText, and OnOK hands the typed text back to the
    // model as bytes, so reading and checking the numbers is the model's part.
    m_pMin = new wxTextCtrl(this, M::IDC_MIN, rf::FromBytes(M::PriceText(model.m_dMinPrice)), wxDefaultPosition,
                            wxSize(rf::ScaleWidth(80), -1));
    grid->Add(m_pMin);
    grid->Add(new wxStaticText(this, wxID_ANY, "Enter the maximum total price:"), 0, wxALIGN_CENTER_VERTICAL);
    m_pMax = new wxTextCtrl(this, M::IDC_MAX, rf::FromBytes(M::PriceText(model.m_dMaxPrice)), wxDefaultPosition,
                            wxSize(rf::ScaleWidth(80), -1));
    m_pMax->SetToolTip("Enter your price limit here");
    grid->Add(m_pMax);
    top->Add(grid, 0, wxBOTTOM, 6);
    top->Add(new wxStaticText(this, wxID_ANY, "Enter 0 in both fields for no price limits."), 0, wxBOTTOM, 3);
    top->Add(new wxStaticText(this, wxID_ANY, "Prices outside these limits appear in light grey."), 0, wxBOTTOM, 6);
    m_pHide = new wxCheckBox(this, M::IDC_HIDE, "&Hide hotels outside these limits.");
    m_pHide->SetValue(model.m_bHideOutside != 0);
    m_pHide->SetToolTip("Check this to hide hotels that exceed your price limit");
    top->Add(m_pHide, 0, wxBOTTOM, 8);
    auto* buttons = Row();
    AddOkCancel(buttons, "Press Ok to save your price filter changes");
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, kOk);
    Finish(top);
    // Done after the layout, so the dialog opens in the maximum field with its text selected,
    // although the minimum field was created first.
    m_pMax->SetFocus();
    m_pMax->SelectAll();
}

void CPriceFilterDlg::OnOK() {
    std::string minText, maxText;
    // The short circuit means that the maximum is not examined when the minimum fails, so the user
    // gets one message at a time.
    if (!TakeText(m_pMin, minText) || !TakeText(m_pMax, maxText)) return;
    EndUnlessRefused(m_model.OnOK(minText, maxText, m_pHide->GetValue()));
}

// ---- Hotel ----

CHotelFilterDlg::CHotelFilterDlg(wxWindow* parent, rf::HotelFilterModel& model)
    : CFilterDialog(parent, 150, "Hotel Filter"), m_model(model) {
    using M = rf::HotelFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The four headings are the list's own column headers; the columns stand where the tab stops
    // of the original list stood (140, 250 and 310 dialog units).
    m_pList = new wxListCtrl(this, M::IDC_HOTELS, wxDefaultPosition, wxSize(rf::ScaleWidth(580), 300), wxLC_REPORT);
    const char* const headings[4] = {"Hotel", "Address", "City", "Postal Code"};
    // The widths are in layout units and add up to 555 of the list's 580.
    const int widths[4] = {210, 165, 90, 90};
    for (int c = 0; c < 4; ++c) m_pList->AppendColumn(headings[c], wxLIST_FORMAT_LEFT, rf::ScaleWidth(widths[c]));
    m_pList->SetToolTip("Select the hotels you want to see");
    m_pList->Freeze();
    for (std::size_t i = 0; i < model.m_Lines.size(); ++i) {
        // InsertItem creates the row with column 0 and returns its index; SetItem then fills
        // columns 1 to 3 of that row. The list is not sorted, so row i remains m_Lines[i].
        const long row = m_pList->InsertItem(static_cast<long>(i), rf::FromBytes(model.m_Lines[i].columns[0]));
        for (int c = 1; c < 4; ++c) m_pList->SetItem(row, c, rf::FromBytes(model.m_Lines[i].columns[static_cast<std::size_t>(c)]));
    }
    m_pList->Thaw();
    // The rows have to exist before their selection can be set.
    ShowSelection();
    if (m_pList->GetItemCount() > 0) m_pList->EnsureVisible(0);
    top->Add(m_pList, 1, wxEXPAND | wxBOTTOM, 8);
    auto* buttons = Row();
    buttons->Add(NewButton(M::IDC_SELECT_ALL, "SelectAll", 92, "Press this to select all hotels"), 0, wxALL, 2);
    buttons->Add(NewButton(M::IDC_UNSELECT_ALL, "UnselectAll", 92, "Press this to unselect all hotels"), 0, wxALL, 2);
    buttons->AddStretchSpacer();
    AddOkCancel(buttons);
    top->Add(buttons, 0, wxEXPAND);
    // The model takes the change for all lines, and ShowSelection carries it to the list.
    BindSelectButtons([this](bool selected) {
        m_model.SelectAll(selected);
        ShowSelection();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, kOk);
    // A click selects or deselects its line alone, as a list of multiple selection does.
    m_pList->Bind(wxEVT_LEFT_DOWN, &CHotelFilterDlg::OnListClick, this);
    Finish(top);
}

// Copies the selection from the model to the list. The last argument of SetItemState is a mask, so
// only the selected bit changes and the focused line keeps its focus.
void CHotelFilterDlg::ShowSelection() {
    m_pList->Freeze();
    const long topItem = m_pList->GetTopItem();
    for (std::size_t i = 0; i < m_model.m_Lines.size(); ++i)
        m_pList->SetItemState(static_cast<long>(i), m_model.m_Lines[i].selected ? wxLIST_STATE_SELECTED : 0,
                              wxLIST_STATE_SELECTED);
    // The range test matters for an empty list, which has no row to bring into view.
    if (topItem >= 0 && topItem < m_pList->GetItemCount()) m_pList->EnsureVisible(topItem);
    m_pList->Thaw();
}

// Flips one line in the model and then shows it in the list, leaving the other lines as they are.
// A line outside the model is ignored. The second SetItemState masks only the focus bit, so moving
// the focus does not disturb the selection just set.
void CHotelFilterDlg::ToggleLine(long line) {
    if (line < 0 || line >= static_cast<long>(m_model.m_Lines.size())) return;
    rf::HotelFilterModel::Line& l = m_model.m_Lines[static_cast<std::size_t>(line)];
    l.selected = !l.selected;
    m_pList->SetItemState(line, l.selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    m_pList->SetItemState(line, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CHotelFilterDlg::OnListClick(wxMouseEvent& e) {
    int flags = 0;
    const long line = m_pList->HitTest(e.GetPosition(), flags);
    // A click that hits no item is skipped, which hands it to the control's own handling. A click
    // on an item is not skipped, because the control would then select that line and deselect the
    // others.
    if (line == wxNOT_FOUND || !(flags & wxLIST_HITTEST_ONITEM)) {
        e.Skip();
        return;
    }
    // The control never sees the click on an item, so it has to be given the focus here.
    m_pList->SetFocus();
    ToggleLine(line);
}

void CHotelFilterDlg::OnOK() {
    // The selection is read from the list and not taken from the model, because a selection made
    // with the keyboard changes the control without passing through ToggleLine.
    for (std::size_t i = 0; i < m_model.m_Lines.size(); ++i)
        m_model.m_Lines[i].selected = (m_pList->GetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED) &
                                       wxLIST_STATE_SELECTED) != 0;
    m_model.OnOK();
    EndWith(kOk);
}

// ---- Website ----

CWebsiteFilterDlg::CWebsiteFilterDlg(wxWindow* parent, rf::WebsiteFilterModel& model)
    : CFilterDialog(parent, 198, "Website Filter"), m_model(model) {
    using M = rf::WebsiteFilterModel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Select the websites to search:"), 0, wxBOTTOM, 4);
    m_pList = new wxListBox(this, M::IDC_SITES, wxDefaultPosition, wxSize(rf::ScaleWidth(240), 220), 0, nullptr,
                            wxLB_MULTIPLE | wxLB_ALWAYS_SB);
    for (const rf::FilterListLine& line : model.m_Lines) m_pList->Append(rf::FromBytes(line.text));
    ShowSelection();
    top->Add(m_pList, 1, wxEXPAND | wxBOTTOM, 6);
    auto* selectRow = Row();
    selectRow->Add(NewButton(M::IDC_SELECT_ALL, "SelectAll", 92), 0, wxALL, 2);
    selectRow->Add(NewButton(M::IDC_UNSELECT_ALL, "UnselectAll", 92), 0, wxALL, 2);
    top->Add(selectRow, 0, wxALIGN_CENTER_HORIZONTAL);
    auto* okRow = Row();
    // The null tip overrides the default one, so this Ok button has no tooltip.
    AddOkCancel(okRow, nullptr);
    top->Add(okRow, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 2);
    // This event comes from the user's changes only. Setting the selection from code sends none,
    // so ShowSelection does not call back into OnSelChangeSites.
    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChangeSites(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(); }, M::IDC_SELECT_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnselectAll(); }, M::IDC_UNSELECT_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, kOk);
    Finish(top);
    // An empty list does not get the focus.
    if (m_pList->GetCount() > 0) m_pList->SetFocus();
}

// The list's state has to be in the model before its OnSelChangeSites runs, and m_bOkEnabled is
// read only after that call.
void CWebsiteFilterDlg::OnSelChangeSites() {
    TakeSelection();
    m_model.OnSelChangeSites();
    Button(kOk)->Enable(m_model.m_bOkEnabled);
}

// Here the data flows the other way from a click: the model changes first and the list follows.
void CWebsiteFilterDlg::OnSelectAll() {
    m_model.SelectAll(true);
    ShowSelection();
}

void CWebsiteFilterDlg::OnUnselectAll() {
    m_model.SelectAll(false);
    ShowSelection();
}

// Copies the model's selection to the list, the reverse of TakeSelection.
void CWebsiteFilterDlg::ShowSelection() {
    for (std::size_t i = 0; i < m_model.m_Lines.size() && i < m_pList->GetCount(); ++i)
        m_pList->SetSelection(static_cast<int>(i), m_model.m_Lines[i].selected);
    // The constructor calls this before AddOkCancel, when Button finds no Ok button yet, hence the
    // null test.
    if (wxButton* ok = Button(kOk)) ok->Enable(m_model.m_bOkEnabled);
}

void CWebsiteFilterDlg::TakeSelection() {
    for (std::size_t i = 0; i < m_model.m_Lines.size() && i < m_pList->GetCount(); ++i)
        m_model.m_Lines[i].selected = m_pList->IsSelected(static_cast<int>(i));
}

void CWebsiteFilterDlg::OnOK() {
    // Takes the selection once more, so the model's OnOK works on what the list shows at this
    // moment.
    TakeSelection();
    m_model.OnOK();
    EndWith(kOk);
}
