/*
 * Shows a modal dialog over a HotelMaintenanceModel, with two lists, a set of text boxes and a
 * panel of alias boxes whose number follows the model. Clicks reach the model as command ids, and
 * the model drives the window through the view methods. ReadValues copies the controls into the
 * model; ShowValues copies the model out, first rebuilding the alias boxes if the sites have
 * changed, since boxes and model rows are matched by position. m_bShowing keeps a refresh from
 * passing for a user's choice, and list selections reach the model after the grid's event is over.
 */
#include "maintenance/ui/HotelMaintenanceDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <charconv>

#include "foundation/TextUtil.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/ui/CustomListCtrl.h"

using namespace rf::hotelmaint;

namespace {

// One entry per button. The constructor's helper makes the button and enters it in m_buttons,
// which is also what lets OnButton forward its clicks.
struct ButtonSpec {
    int id;
    const char* caption;
};
// The partner lists (top row), the upper list's commands, and the lower part's.
constexpr ButtonSpec kPartnerButtons[] = {{kLoadTravelweb, "T-web"},
                                          {kLoadTravelwebByState, "T State"},
                                          {kLoadOrbitz, "&Orbitz"},
                                          {kLoadOneTravel, "OneTravel"},
                                          {kLoadOneTravelByState, "O State"}};
constexpr ButtonSpec kRowButtons[] = {{kCreateAll, "Create All"}, {kClearList, "Clear &List"},
                                      {kFind, "&Find"},           {kFindNextMatch, "Find &Next Match"},
                                      {kSetAlias, "Set &Alias"},  {kMatchAllAliases, "&Match All Aliases"}};
// Taken by index in the constructor: entry 0 goes below the new hotel's fields, entry 1 beside the
// "(modified)" text. Swapping them would swap the places.
constexpr ButtonSpec kHotelButtons[] = {{kCreateNewHotel, "&Create New Hotel"}, {kUpdateAliases, "&Update Aliases"}};

// Ties a box to its string in the model, so ReadValues and ShowValues can walk the same table and
// cannot disagree on the pairing. The label also names the field in the message about a bad
// character.
struct EditSpec {
    int id;
    const char* label;
    std::string HotelMaintenanceModel::*member;
};
// The list filter is here for the exchange of values although it sits on the top bar. The rating
// is missing because the model holds it as an int, which needs parsing.
constexpr EditSpec kTextEdits[] = {
    {kHotelName, "Hotel Name", &HotelMaintenanceModel::m_strHotelName},
    {kAddress, "Address", &HotelMaintenanceModel::m_strAddress},
    {kCity, "City", &HotelMaintenanceModel::m_strCity},
    {kState, "State", &HotelMaintenanceModel::m_strState},
    {kZip, "Zip", &HotelMaintenanceModel::m_strZip},
    {kCountry, "Country", &HotelMaintenanceModel::m_strCountry},
    {kListFilter, "List filter", &HotelMaintenanceModel::m_strListFilter},
};

// The sum of a list's column widths in pixels of this font, with room for the scroll bar.
int ListWidth(const ListModel& list) {
    // The widths are added up first and scaled once: columns of 60, 120 and 80 make 260 units,
    // scaled to this font, plus 24 pixels.
    int units = 0;
    for (int c = 0; c < list.ColumnCount(); ++c) units += list.Column(c)->width;
    return rf::ScaleWidth(units) + 24;
}

}  // namespace

// Gives back the modal result. By the time the caller has it, the dialog is destroyed and the
// model has no view, so the model must not expect to show anything after this.
int RunHotelMaintenanceWindow(HotelMaintenanceModel& model) {
    CHotelMaintenanceDlg dialog(nullptr, model);
    return dialog.ShowModal();
}

CHotelMaintenanceDlg::CHotelMaintenanceDlg(wxWindow* parent, HotelMaintenanceModel& model)
    : wxDialog(parent, 163, "Hotel Maintenance", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_model(model) {
    m_model.SetView(this);
    m_timers.SetHandler([this](int id) { m_model.OnTimer(id); });

    // Makes the button and registers it under its id. A button made without this helper would be
    // unknown to Button(), and OnButton would pass its click by.
    auto button = [this](const ButtonSpec& b) {
        auto* w = new wxButton(this, b.id, b.caption);
        m_buttons[b.id] = w;
        return w;
    };
    // Registers the box under its id, for Edit(), which the exchange of values depends on. A
    // second box with the same id would replace the first in the map.
    auto edit = [this](int id, int width) {
        auto* w = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
        m_edits[id] = w;
        return w;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);

    // Location, the list filter and the partners' lists.
    m_pLocation = new wxChoice(this, kLocation);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(new wxStaticText(this, wxID_ANY, "Location:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    bar->Add(m_pLocation, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    bar->Add(new wxStaticText(this, wxID_ANY, "List filter:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    bar->Add(edit(kListFilter, rf::ScaleWidth(120)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    // The stretch takes up the spare width, which pushes the partner buttons to the right edge.
    bar->AddStretchSpacer();
    for (const ButtonSpec& b : kPartnerButtons) bar->Add(button(b), 0, wxLEFT, 4);
    top->Add(bar, 0, wxEXPAND | wxALL, 8);

    // The site hotels.
    m_pRows = new CCustomListCtrl(this, kRowList, &m_model.m_Rows, wxDefaultPosition, wxSize(-1, 190));
    top->Add(m_pRows, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* rowBar = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& b : kRowButtons) rowBar->Add(button(b), 0, wxRIGHT, 4);
    rowBar->AddStretchSpacer();
    m_pCurrentRate = new wxStaticText(this, kCurrentRate, "Current: ");
    // Reserves room for a long amount now, because ShowValues changes this text later without
    // laying the row out for it.
    m_pCurrentRate->SetMinSize(wxSize(m_pCurrentRate->GetTextExtent("Current: $00000.00").GetWidth() + 4, -1));
    rowBar->Add(m_pCurrentRate, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    top->Add(rowBar, 0, wxEXPAND | wxALL, 8);

    // The database hotels, the new hotel's values and the selected hotel's aliases.
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    m_pHotels = new CCustomListCtrl(this, kHotelList, &m_model.m_Hotels, wxDefaultPosition, wxSize(-1, 260));
    lower->Add(m_pHotels, 1, wxEXPAND | wxRIGHT, 8);
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1);
    for (const EditSpec& e : kTextEdits) {
        // Its box already stands on the top bar; making another here would take its place in
        // m_edits.
        if (e.id == kListFilter) continue;
        // The hotel name's label is the one with its own id, and it is kept because SyncAliasRows
        // takes the alias labels' font from it. The casts give both arms of the choice the same
        // type.
        auto* label = new wxStaticText(
            this, e.id == kHotelName ? static_cast<int>(kHotelNameLabel) : static_cast<int>(wxID_ANY), e.label);
        if (e.id == kHotelName) m_pHotelNameLabel = label;
        fields->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        fields->Add(edit(e.id, rf::ScaleWidth(170)), 1, wxEXPAND);
    }
    fields->Add(new wxStaticText(this, wxID_ANY, "Rating"), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    fields->Add(edit(kRating, rf::ScaleWidth(40)), 0);
    side->Add(fields, 0, wxEXPAND);
    side->Add(button(kHotelButtons[0]), 0, wxALIGN_RIGHT | wxTOP, 6);
    auto* update = new wxBoxSizer(wxHORIZONTAL);
    update->Add(button(kHotelButtons[1]), 0);
    m_pModified = new wxStaticText(this, kModified, wxEmptyString);
    // The text starts empty, so its room is measured from the widest wording expected.
    m_pModified->SetMinSize(wxSize(m_pModified->GetTextExtent("(modified)").GetWidth() + 4, -1));
    update->Add(m_pModified, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    side->Add(update, 0, wxTOP, 12);
    // Scrolls vertically only, so any number of aliases fits in the same height. The sizer starts
    // empty; SyncAliasRows fills it.
    m_pAliasPanel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 150), wxVSCROLL);
    m_pAliasPanel->SetScrollRate(0, 10);
    m_pAliasSizer = new wxFlexGridSizer(2, 4, 6);
    m_pAliasSizer->AddGrowableCol(1);
    m_pAliasPanel->SetSizer(m_pAliasSizer);
    side->Add(m_pAliasPanel, 1, wxEXPAND | wxTOP, 6);
    lower->Add(side, 0, wxEXPAND);
    top->Add(lower, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);

    // No button is the default one: Enter does nothing here. Escape closes as the close box does.
    SetEscapeId(wxID_NONE);
    // Escape is not skipped, so the key ends here and the model decides whether the dialog closes.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) {
            m_model.OnCancel();
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_BUTTON, &CHotelMaintenanceDlg::OnButton, this);
    Bind(wxEVT_CHOICE, &CHotelMaintenanceDlg::OnLocationChoice, this, kLocation);
    // Bound on each list, so the handlers can tell by the event's object which of the two sent it.
    for (CCustomListCtrl* list : {m_pRows, m_pHotels}) {
        list->Bind(wxEVT_GRID_SELECT_CELL, &CHotelMaintenanceDlg::OnListSelect, this);
        list->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CHotelMaintenanceDlg::OnListClick, this);
        list->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CHotelMaintenanceDlg::OnListLabelClick, this);
        // A double click does nothing here.
        list->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [](wxGridEvent&) {});
    }
    Bind(wxEVT_CLOSE_WINDOW, &CHotelMaintenanceDlg::OnClose, this);

    // The least widths are added up from the models' columns, so they are taken after the model's
    // start and before Fit uses them. The heights repeat those given when the lists were made.
    m_model.OnInitDialog();
    m_pRows->SetMinSize(wxSize(ListWidth(m_model.m_Rows), 190));
    m_pHotels->SetMinSize(wxSize(ListWidth(m_model.m_Hotels), 260));
    Fit();
    CentreOnScreen();
}

// The model is held by reference and outlives the dialog, so its pointer to this view must go.
CHotelMaintenanceDlg::~CHotelMaintenanceDlg() {
    m_model.SetView(nullptr);
}

// Looks up without adding an entry: a null one in m_buttons would make OnButton accept that id.
// Unknown ids give null.
wxButton* CHotelMaintenanceDlg::Button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Null for an unknown id. The alias boxes are kept by position in m_aliasEdits and are not found
// here.
wxTextCtrl* CHotelMaintenanceDlg::Edit(int id) const {
    auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : it->second;
}

// ---- the exchange of values ----

bool CHotelMaintenanceDlg::ReadValues() {
    // Converts one box's text to bytes. If that fails it tells the user which field is meant, puts
    // the focus there and gives false.
    auto take = [this](wxTextCtrl* box, const std::string& what, std::string& out) {
        if (rf::ToBytesExact(box->GetValue(), out)) return true;
        Tell("The field \"" + what + "\" holds a character that cannot be sent to the service. Please replace it.",
             "Hotel Maintenance");
        box->SetFocus();
        return false;
    };
    // Texts and aliases are gathered in locals, and the model is written after the last check, so
    // a false result changes nothing in it.
    std::string texts[std::size(kTextEdits)];
    for (std::size_t i = 0; i < std::size(kTextEdits); ++i)
        if (!take(Edit(kTextEdits[i].id), kTextEdits[i].label, texts[i])) return false;
    std::vector<std::string> aliases(m_aliasEdits.size());
    for (std::size_t k = 0; k < m_aliasEdits.size(); ++k)
        if (!take(m_aliasEdits[k], m_model.m_AliasRows.size() > k ? m_model.m_AliasRows[k].label : "Alias", aliases[k]))
            return false;
    std::string rating;
    take(Edit(kRating), "Rating", rating);
    const std::string_view r = rf::TrimText(rating);
    int value = 0;
    // The whole trimmed text must be an int: " 4 " gives 4, "3.5" stops at the point and is
    // refused, and so are blank text and a number too large for an int.
    auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), value);
    if (r.empty() || ec != std::errc() || end != r.data() + r.size()) {
        Tell("Please enter an integer.", "Hotel Maintenance");
        Edit(kRating)->SetFocus();
        return false;
    }
    for (std::size_t i = 0; i < std::size(kTextEdits); ++i) m_model.*kTextEdits[i].member = texts[i];
    // Box k belongs to alias row k. Both sizes are checked because the model's rows can have
    // changed since the boxes were last built.
    for (std::size_t k = 0; k < aliases.size() && k < m_model.m_AliasRows.size(); ++k)
        m_model.m_AliasRows[k].text = aliases[k];
    m_model.m_nRating = value;
    m_model.m_nLocationIndex = m_pLocation->GetSelection();
    return true;
}

// Makes the alias boxes fit the model's rows. The site ids are compared in order, so rows for
// sites 3, 5 turning into 5, 3 cause a rebuild, while new texts for the same sites keep the boxes,
// and with them the focus.
void CHotelMaintenanceDlg::SyncAliasRows() {
    std::vector<int> sites;
    for (const SiteAliasRow& r : m_model.m_AliasRows) sites.push_back(r.TravelSiteID);
    if (sites == m_aliasSites) return;
    // Holds back painting until Thaw, so the panel does not flicker while its boxes are replaced
    // one by one.
    m_pAliasPanel->Freeze();
    // Clear(true) destroys the windows as well, which leaves the pointers in both vectors
    // dangling; they are emptied before anything can use them.
    m_pAliasSizer->Clear(true);
    m_aliasLabels.clear();
    m_aliasEdits.clear();
    for (std::size_t k = 0; k < m_model.m_AliasRows.size(); ++k) {
        // The position in the list, not the site id, is added to the base ids.
        const int id = static_cast<int>(k);
        auto* label =
            new wxStaticText(m_pAliasPanel, kAliasLabelBase + id, rf::FromBytes(m_model.m_AliasRows[k].label));
        label->SetFont(m_pHotelNameLabel->GetFont());
        auto* box = new wxTextCtrl(m_pAliasPanel, kAliasEditBase + id, wxEmptyString, wxDefaultPosition,
                                   wxSize(rf::ScaleWidth(205), -1));
        m_pAliasSizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        m_pAliasSizer->Add(box, 1, wxEXPAND);
        m_aliasLabels.push_back(label);
        m_aliasEdits.push_back(box);
    }
    // Remembers what the boxes were built for; the next call compares with it.
    m_aliasSites = std::move(sites);
    // FitInside sets the scrollable area from the new rows without resizing the panel itself. The
    // dialog's own Layout follows after the thaw.
    m_pAliasPanel->FitInside();
    m_pAliasPanel->Layout();
    m_pAliasPanel->Thaw();
    Layout();
}

void CHotelMaintenanceDlg::ShowValues() {
    m_bShowing = true;
    for (const EditSpec& e : kTextEdits) Edit(e.id)->ChangeValue(rf::FromBytes(m_model.*e.member));
    Edit(kRating)->ChangeValue(rf::FormatInt(m_model.m_nRating));
    // Compares count and texts, and stops at the first difference, so an unchanged list is not
    // refilled.
    bool same = m_pLocation->GetCount() == m_model.m_Locations.size();
    for (std::size_t i = 0; same && i < m_model.m_Locations.size(); ++i)
        same = m_pLocation->GetString(static_cast<unsigned>(i)) == rf::FromBytes(m_model.m_Locations[i].text);
    if (!same) {
        m_pLocation->Clear();
        for (const HotelMaintenanceLocation& l : m_model.m_Locations) m_pLocation->Append(rf::FromBytes(l.text));
        // The combo is as wide as its best size, which wxWidgets remembers. It must be forgotten
        // before Layout, or the new items would get the old width.
        m_pLocation->InvalidateBestSize();
        Layout();
    }
    // Comes after the refill, because Clear drops the selection.
    m_pLocation->SetSelection(m_model.m_nLocationIndex);
    m_pModified->SetLabel(rf::FromBytes(m_model.m_strModified));
    m_pCurrentRate->SetLabel(rf::FromBytes(m_model.m_strCurrentRate));

    // Must come before the texts are filled in, so that box k stands for row k.
    SyncAliasRows();
    for (std::size_t k = 0; k < m_aliasEdits.size() && k < m_model.m_AliasRows.size(); ++k)
        m_aliasEdits[k]->ChangeValue(rf::FromBytes(m_model.m_AliasRows[k].text));

    // Each id must be in m_buttons, since Button() gives null for others. Find Next Match, Match
    // All Aliases and the partner buttons are not switched here.
    Button(kCreateAll)->Enable(m_model.m_bCreateAllEnabled);
    Button(kClearList)->Enable(m_model.m_bClearListEnabled);
    Button(kCreateNewHotel)->Enable(m_model.m_bCreateNewHotelEnabled);
    Button(kFind)->Enable(m_model.m_bFindEnabled);
    Button(kSetAlias)->Enable(m_model.m_bSetAliasEnabled);
    Button(kUpdateAliases)->Enable(m_model.m_bUpdateAliasesEnabled);

    // The grids put their cursor on a row they gain, which is no choice of the user's: the model's
    // selections stay.
    for (CCustomListCtrl* list : {m_pRows, m_pHotels}) {
        ListModel* model = list->Model();
        const int selected = model->SelectedRow();
        list->SyncWithModel();
        if (model->SelectedRow() != selected) model->SetSelectedRow(selected);
        list->GetGridWindow()->Refresh(false);
    }
    // Paints at once what was changed or marked above, without waiting for the event loop.
    Update();
    m_bShowing = false;
}

// ---- the window's part ----

void CHotelMaintenanceDlg::Tell(const std::string& text, const std::string& caption) {
    rf::maintui::TellBox(this, text, caption);
}

bool CHotelMaintenanceDlg::Ask(const std::string& text, const std::string& caption) {
    return rf::maintui::AskBox(this, text, caption);
}

void CHotelMaintenanceDlg::BeginWaitCursor() { m_waitCursors.Begin(); }

void CHotelMaintenanceDlg::EndWaitCursor() { m_waitCursors.End(); }

void CHotelMaintenanceDlg::EndDialog(int result) { rf::maintui::EndModalOrHide(*this, result); }

// Queues the command, so it runs from the event loop after the calling method has returned, not
// nested inside it.
void CHotelMaintenanceDlg::PostCommand(int id) {
    CallAfter([this, id] { m_model.OnCommand(id); });
}

void CHotelMaintenanceDlg::FocusRowList() { m_pRows->SetFocus(); }

// All registered buttons share this path and reach the model by id, so a new button needs no case
// here, though the model must know its id.
void CHotelMaintenanceDlg::OnButton(wxCommandEvent& e) {
    if (!m_buttons.count(e.GetId())) {
        e.Skip();
        return;
    }
    m_model.OnCommand(e.GetId());
}

void CHotelMaintenanceDlg::OnLocationChoice(wxCommandEvent&) {
    if (!m_bShowing) m_model.OnLocationSelChange();
}

void CHotelMaintenanceDlg::Selected(CCustomListCtrl* list) {
    // The list has told its model; the dialog follows once the event is through.
    CallAfter([this, list] {
        // The upper list reports as the alias selection, the lower one as the hotel selection.
        if (list == m_pRows)
            m_model.OnAliasSelChanged();
        else
            m_model.OnHotelSelChanged();
    });
}

void CHotelMaintenanceDlg::OnListSelect(wxGridEvent& e) {
    e.Skip();
    if (!m_bShowing) Selected(static_cast<CCustomListCtrl*>(e.GetEventObject()));
}

void CHotelMaintenanceDlg::OnListClick(wxGridEvent& e) {
    e.Skip();
    auto* list = static_cast<CCustomListCtrl*>(e.GetEventObject());
    // A click on the cell that holds the grid's cursor selects no new cell, but it chooses the row.
    if (e.GetRow() < 0 || e.GetRow() == list->Model()->SelectedRow()) return;
    // The grid may send no selection event for this click, so the list's model is told here,
    // before the queued handler reads it.
    list->Model()->SetSelectedRow(e.GetRow());
    Selected(list);
}

// Row -1 with a column of 0 or more is a column header, and the click goes to the model for the
// list it came from. It is not skipped, so the grid does not also select the column; other labels
// keep the grid's handling.
void CHotelMaintenanceDlg::OnListLabelClick(wxGridEvent& e) {
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        if (e.GetEventObject() == m_pRows)
            m_model.OnAliasColumnClick(e.GetCol());
        else
            m_model.OnHotelColumnClick(e.GetCol());
        return;
    }
    e.Skip();
}

// Not skipped, so the window does not close by itself: the model ends the dialog through EndDialog
// or leaves it open.
void CHotelMaintenanceDlg::OnClose(wxCloseEvent&) { m_model.OnCancel(); }
