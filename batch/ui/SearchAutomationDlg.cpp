/*
 * Lets the user build a queue of hotel searches from a list of locations, set the stay, outputs
 * and options, and start or stop the run. The dialog is modeless and lives on the heap: Open
 * creates it, links it to the model and starts the model, and Dismiss unlinks and destroys it.
 * Decisions are left to the model, which gets each click or selection change and uses ReadValues
 * and ShowValues to move state between itself and the controls. Two flags guard this traffic:
 * m_bShowing mutes events caused by ShowValues, and m_bDismissed marks a window that is awaiting
 * deletion.
 */
#include "batch/ui/SearchAutomationDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "batch/ui/BatchDialogWindows.h"
#include "foundation/NameValue.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/DateDialog.h"
#include "results/ui/DateDialogs.h"

using namespace rf::automation;

namespace {

struct Tip {
    int id;
    const char* text;
};
// Applied at the end of the constructor by looking up each id among the finished controls; an id
// without a control is skipped.
constexpr Tip kTips[] = {
    {kAdvanceDays, "Select the number of advance purchase days"},
    {kNights, "Select the length of stay"},
    {kAdults, "Select the number of adults"},
    {kOutputEdit, "Enter the output file name (.csv)"},
    {kOutputBrowse, "Browse for the folder to save the file to"},
    {kMatchAliases, "Select to perform auto alias matching after each search"},
    {kMatchOrbitz, "Select to perform Orbitz auto alias matching after each search"},
    {kStart, "Start/Stop the searches"},
    {kExit, "Exit the search automation dialog"},
    {kLocations, "The current master list of locations"},
    {kQueue, "The search queue"},
    {kRemove, "Click to remove selected locations from the search queue"},
    {kAdd, "Click to add multiple searches to the queue"},
};

wxString W(const std::string& bytes) { return rf::FromBytes(bytes); }

// Walks forward through the list, so the rows come out in ascending order, and the result is empty
// when nothing is selected.
std::vector<int> SelectedRows(wxListView* list) {
    std::vector<int> rows;
    for (long i = list->GetFirstSelected(); i != -1; i = list->GetNextSelected(i)) rows.push_back(static_cast<int>(i));
    return rows;
}

}  // namespace

// The caller gets a pointer to a window that deletes itself through Dismiss, and must not delete
// it. The result is null when the model dismissed the dialog during its own start.
CSearchAutomationDlg* CSearchAutomationDlg::Open(wxWindow* parent, SearchAutomationModel& model) {
    auto* dlg = new CSearchAutomationDlg(parent, model);
    // The view has to be set before OnInitDialog so that the model can fill the controls, or
    // dismiss the dialog, during its start.
    model.SetView(dlg);
    model.OnInitDialog();
    if (dlg->m_bDismissed) return nullptr;  // its own start closed it at once
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    // With no parent, or a parent on no display, the index -1 becomes 0, the first display.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(display, 0))).GetGeometry();
    const int top = parent ? parent->GetPosition().y : 0;
    // Centred across the screen, and 5 pixels below the parent's top edge. On a screen 1920 wide
    // starting at 0, a dialog with a client width of 1200 goes to x = 360.
    dlg->Move(screen.x + (screen.width - dlg->GetClientSize().GetWidth()) / 2, top + 5);
    dlg->Show();
    return dlg;
}

CSearchAutomationDlg::CSearchAutomationDlg(wxWindow* parent, SearchAutomationModel& model)
    : wxDialog(parent, 186, "Roomfinch Search Automation", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX),
      m_model(model) {
    if (auto* owner = wxDynamicCast(parent, wxTopLevelWindow)) SetIcons(owner->GetIcons());  // the main window's icon
    // These helpers create a control and also enter it in a map by id. ReadValues and ShowValues
    // use the maps without checking for null, so a control they handle must be made through its
    // helper.
    auto choice = [&](int id, const std::vector<std::string>& entries) {
        auto* c = new wxChoice(this, id);
        for (const std::string& e : entries) c->Append(W(e));
        m_choices[id] = c;
        return c;
    };
    auto check = [&](int id, const char* caption) {
        auto* c = new wxCheckBox(this, id, caption);
        m_checks[id] = c;
        return c;
    };
    auto edit = [&](int id, int units) {
        auto* e = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(rf::ScaleWidth(units), -1));
        m_edits[id] = e;
        return e;
    };
    auto label = [&](const char* text, int id = wxID_ANY) { return new wxStaticText(this, id, text); };
    const int gap = 6;
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The stay.
    auto* stay = new wxBoxSizer(wxHORIZONTAL);
    stay->Add(label("Check in"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(choice(kAdvanceDays, AdvanceDaysEntries()), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(label("days from today"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(new wxButton(this, kCalendar, "Calendar..."), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3 * gap);
    stay->Add(label("Stay for"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(choice(kNights, NightsEntries()), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(label("nights"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3 * gap);
    stay->Add(label("Adults:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    stay->Add(choice(kAdults, AdultsEntries()), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(stay, 0, wxALL, 10);

    // The master list and the queue side by side.
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_pLocations = new wxListView(this, kLocations, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    int width = 0;
    for (std::size_t c = 0; c < kLocationCaptions.size(); ++c) {
        // The widths are summed as scaled values, so that the minimum size below fits the columns
        // really made.
        m_pLocations->AppendColumn(kLocationCaptions[c], wxLIST_FORMAT_LEFT, rf::ScaleWidth(kLocationWidths[c]));
        width += rf::ScaleWidth(kLocationWidths[c]);
    }
    m_pLocations->SetMinSize(wxSize(width + 24, rf::ScaleWidth(260)));
    left->Add(m_pLocations, 1, wxEXPAND);
    auto* add = new wxBoxSizer(wxHORIZONTAL);
    add->Add(new wxButton(this, kAdd, "Add"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    add->Add(choice(kCount, CountEntries()), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    add->Add(label("search(es) to the queue"), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(add, 0, wxTOP, gap);
    lists->Add(left, 0, wxEXPAND | wxRIGHT, 10);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_pQueue = new wxListView(this, kQueue, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    width = 0;
    for (int c = 0; c < kQueueColumns; ++c) {
        // A column is at least as wide as its caption on the running font.
        const int text = m_pQueue->GetTextExtent(kQueueCaptions[static_cast<std::size_t>(c)]).GetWidth() + 16;
        const int w = std::max(rf::ScaleWidth(kQueueWidths[static_cast<std::size_t>(c)]), text);
        m_pQueue->AppendColumn(kQueueCaptions[static_cast<std::size_t>(c)], wxLIST_FORMAT_LEFT, w);
        width += w;
    }
    // On a narrow screen the queue scrolls sideways rather than push the window past the screen.
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    // The client area leaves out task bars and the like, so the window is fitted to the space that
    // can really be used.
    const int screenWidth = wxDisplay(static_cast<unsigned>(std::max(display, 0))).GetClientArea().GetWidth();
    // The queue gets what the locations list and 40 pixels for margins leave. On a 1280 pixel
    // screen with a list 500 wide that is 740, but it never falls below the scaled 300.
    const int room = std::max(screenWidth - m_pLocations->GetMinSize().GetWidth() - 40, rf::ScaleWidth(300));
    if (width + 24 > room) {
        // The city column gives up what the screen lacks, down to the width of its caption.
        const int city = m_pQueue->GetColumnWidth(0);
        const int least = m_pQueue->GetTextExtent(kQueueCaptions[0]).GetWidth() + 16;
        // Say the columns total 900 and the room is 740, so 184 are lacking. A city column of 300
        // shrinks to 116 and everything fits exactly. One of 200 with a caption width of 40 stops
        // at 40, and the queue then scrolls.
        const int given = std::max(least, city - (width + 24 - room));
        m_pQueue->SetColumnWidth(0, given);
        // Keeps the sum equal to the real column widths, since the minimum size is computed from
        // it next.
        width -= city - given;
    }
    // The smaller value wins: the full width where it fits, otherwise the room, with the rest
    // reached by scrolling.
    m_pQueue->SetMinSize(wxSize(std::min(width + 24, room), rf::ScaleWidth(260)));
    right->Add(m_pQueue, 1, wxEXPAND);
    auto* queueFile = new wxBoxSizer(wxHORIZONTAL);
    queueFile->Add(label("Search Queue File:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    queueFile->Add(edit(kQueueName, 120), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    queueFile->Add(new wxButton(this, kQueueBrowse, "&Browse..."), 0, wxALIGN_CENTER_VERTICAL);
    right->Add(queueFile, 0, wxEXPAND | wxTOP, gap);
    auto* queueButtons = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, caption] : std::vector<std::pair<int, const char*>>{
             {kLoad, "&Load"}, {kSave, "&Save"}, {kRemove, "&Remove"}, {kReset, "Rese&t"}})
        queueButtons->Add(new wxButton(this, id, caption), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    right->Add(queueButtons, 0, wxTOP, gap);
    lists->Add(right, 1, wxEXPAND);
    top->Add(lists, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    // The outputs.
    auto* outputs = new wxFlexGridSizer(3, gap, gap);
    // Only the middle column, which holds the path fields, takes up extra width.
    outputs->AddGrowableCol(1);
    outputs->Add(label("Output format:", kFormatLabel), 0, wxALIGN_CENTER_VERTICAL);
    std::vector<std::string> formats;
    // The choice keeps the order of kFormats, so m_nFormatIndex is a position in that table.
    for (const FormatEntry& f : kFormats) formats.push_back(f.text);
    outputs->Add(choice(kFormat, formats), 0, wxALIGN_CENTER_VERTICAL);
    // Fills the third cell of the row, which has no Browse button; without it the next label would
    // move up into this row.
    outputs->AddSpacer(0);
    m_pOutputLabel = label("Excel file (.csv):", kOutputLabel);
    outputs->Add(m_pOutputLabel, 0, wxALIGN_CENTER_VERTICAL);
    outputs->Add(edit(kOutputEdit, 300), 1, wxEXPAND);
    outputs->Add(new wxButton(this, kOutputBrowse, "&Browse..."));
    outputs->Add(label("Web page file (.html):", kWebLabel), 0, wxALIGN_CENTER_VERTICAL);
    outputs->Add(edit(kWebEdit, 300), 1, wxEXPAND);
    outputs->Add(new wxButton(this, kWebBrowse, "&Browse..."));
    top->Add(outputs, 0, wxEXPAND | wxALL, 10);

    // The run's options and the two buttons.
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(label("Search Timeout:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    // The entries are taken from the model once, at construction, so the model must have them
    // ready before Open is called.
    options->Add(choice(kTimeout, m_model.m_TimeoutEntries), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    for (const auto& [id, caption] : std::vector<std::pair<int, const char*>>{{kCloseRoomfinch, "&Close Roomfinch"},
                                                                              {kIncludeNearby, "Include nearby cities in results"},
                                                                              {kIncludeTaxes, "Include Taxes"},
                                                                              {kGetStars, "Get Stars"},
                                                                              {kMatchAliases, "Match Aliases"},
                                                                              {kMatchOrbitz, "Match Orbitz"},
                                                                              {kGetLongLat, "Get Long/Lat"}})
        options->Add(check(id, caption), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    options->AddStretchSpacer();
    options->Add(new wxButton(this, kStart, "&Start"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    options->Add(new wxButton(this, kExit, "&Exit"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // The template's controls that take no part: made, never shown.
    for (const auto& [id, caption] : std::vector<std::pair<int, const char*>>{{kIncludeAAA, "Include AAA"},
                                                                              {kIncludeAARP, "Include AARP"},
                                                                              {kIncludeAmex, "Include Amex"},
                                                                              {kIncludeCorp, "Include Corp."}})
        check(id, caption)->Hide();
    (new wxButton(this, kAddSingle, "&Add Single Search"))->Hide();
    (new wxRadioButton(this, kQuickSearch, "&Quick Search", wxDefaultPosition, wxDefaultSize, wxRB_GROUP))->Hide();
    (new wxRadioButton(this, kFullSearch, "&Full Search"))->Hide();

    // FindWindow searches the children by id, so this has to follow the creation of all the
    // controls.
    for (const Tip& t : kTips)
        if (wxWindow* w = FindWindow(t.id)) w->SetToolTip(t.text);
    // Fits the window to the minimum sizes worked out above and makes the result its smallest
    // size, so it must come after them.
    SetSizerAndFit(top);
    // With no escape id, the Escape key does not act as a press of a cancel button.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_BUTTON, &CSearchAutomationDlg::OnButton, this);
    // The nearby cities box is the only one the model hears of at once; the others are picked up
    // when ReadValues runs.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        if (!m_bShowing && e.GetId() == kIncludeNearby) m_model.OnIncludeNearby();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CSearchAutomationDlg::OnClose, this);
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { m_model.OnLocationHeaderClick(e.GetColumn()); }, kLocations);
    // Selecting and deselecting both report the full selection rather than the one row that
    // changed. Dragging over several rows can therefore call the model several times, and the last
    // call has the final state.
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnLocationSelection(); }, kLocations);
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnLocationSelection(); }, kLocations);
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnQueueSelection(); }, kQueue);
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnQueueSelection(); }, kQueue);
}

CSearchAutomationDlg::~CSearchAutomationDlg() {
    // After Dismiss the model has already let go of the view, so it is not touched a second time.
    if (!m_bDismissed) m_model.SetView(nullptr);
}

void CSearchAutomationDlg::Dismiss() {
    // A second call does nothing, so the model and the close handler may both ask for dismissal
    // during the same close.
    if (m_bDismissed) return;
    // Set before the model is told, so that anything called back from there already finds the
    // dialog dismissed.
    m_bDismissed = true;
    m_model.SetView(nullptr);
    // Deletion of a top level window is put off until pending events are handled. The object
    // therefore lives on for a moment, which is why other methods test m_bDismissed.
    Destroy();
}

void CSearchAutomationDlg::OnLocationSelection() {
    // Selections made by ShowValues come from the model itself and must not be reported back to
    // it.
    if (!m_bShowing) m_model.OnLocationSelectionChanged(SelectedRows(m_pLocations));
}

void CSearchAutomationDlg::OnQueueSelection() {
    if (!m_bShowing) m_model.OnQueueSelectionChanged(SelectedRows(m_pQueue));
}

void CSearchAutomationDlg::OnButton(wxCommandEvent& e) {
    if (m_bShowing) return;
    switch (e.GetId()) {
        case kStart: m_model.OnStartStop(); break;
        // The Exit button asks the model directly and ignores the answer; a refusal simply leaves
        // the window open.
        case kExit: m_model.OnClose(); break;
        case kAdd: m_model.OnAdd(); break;
        case kCalendar: m_model.OnCalendar(); break;
        case kRemove: m_model.OnRemove(); break;
        case kReset: m_model.OnReset(); break;
        case kLoad: m_model.OnLoad(); break;
        case kSave: m_model.OnSave(); break;
        case kOutputBrowse: m_model.OnBrowseOutput(); break;
        case kWebBrowse: m_model.OnBrowseWeb(); break;
        case kQueueBrowse: m_model.OnBrowseQueue(); break;
        default: e.Skip(); break;
    }
}

void CSearchAutomationDlg::OnClose(wxCloseEvent& e) {
    // Only through the model's close (which ends the automation); a close that cannot be refused
    // still lets the model go first.
    if (m_model.OnClose() || m_bDismissed) return;
    if (e.CanVeto()) {
        e.Veto();
        return;
    }
    // Reached when the model refused but the close cannot be vetoed; the window then goes all the
    // same, and the model loses its view first.
    Dismiss();
}

void CSearchAutomationDlg::ReadValues() {
    auto sel = [&](int id, int& value) {
        const int s = m_choices[id]->GetSelection();
        // A choice with nothing selected leaves the model's index alone, so -1 is never stored.
        if (s != wxNOT_FOUND) value = s;
    };
    sel(kAdvanceDays, m_model.m_nAdvanceIndex);
    sel(kNights, m_model.m_nNightsIndex);
    sel(kAdults, m_model.m_nAdultsIndex);
    sel(kCount, m_model.m_nCountIndex);
    sel(kTimeout, m_model.m_nTimeoutIndex);
    sel(kFormat, m_model.m_nFormatIndex);
    m_model.m_bMatchAliases = m_checks[kMatchAliases]->GetValue();
    m_model.m_bMatchOrbitz = m_checks[kMatchOrbitz]->GetValue();
    m_model.m_bGetStars = m_checks[kGetStars]->GetValue();
    m_model.m_bGetLongLat = m_checks[kGetLongLat]->GetValue();
    m_model.m_bIncludeNearby = m_checks[kIncludeNearby]->GetValue();
    m_model.m_bIncludeTaxes = m_checks[kIncludeTaxes]->GetValue();
    m_model.m_bCloseWhenDone = m_checks[kCloseRoomfinch]->GetValue();
    // A path with a character outside Windows-1252 is not taken.
    rf::ToBytesExact(m_edits[kOutputEdit]->GetValue(), m_model.m_strOutputFile);
    // The three paths are converted one by one, so a refused one does not stop the others from
    // being read.
    rf::ToBytesExact(m_edits[kWebEdit]->GetValue(), m_model.m_strWebFile);
    rf::ToBytesExact(m_edits[kQueueName]->GetValue(), m_model.m_strQueueName);
}

void CSearchAutomationDlg::ShowValues() {
    // The model may still ask for a redraw after dismissal, when the controls are only waiting to
    // be deleted.
    if (m_bDismissed) return;
    // Selecting list rows below sends the same events as a user's click. The flag must stay set
    // until the lists are filled, or the model would take its own selection for a new one.
    m_bShowing = true;
    auto sel = [&](int id, int value) {
        wxChoice* c = m_choices[id];
        // An index outside the entries leaves the choice as it is: with 5 entries, 0 to 4 are
        // accepted, while 5 and -1 are ignored.
        if (value >= 0 && value < static_cast<int>(c->GetCount())) c->SetSelection(value);
    };
    sel(kAdvanceDays, m_model.m_nAdvanceIndex);
    sel(kNights, m_model.m_nNightsIndex);
    sel(kAdults, m_model.m_nAdultsIndex);
    sel(kCount, m_model.m_nCountIndex);
    sel(kTimeout, m_model.m_nTimeoutIndex);
    sel(kFormat, m_model.m_nFormatIndex);
    m_checks[kMatchAliases]->SetValue(m_model.m_bMatchAliases);
    m_checks[kMatchOrbitz]->SetValue(m_model.m_bMatchOrbitz);
    m_checks[kGetStars]->SetValue(m_model.m_bGetStars);
    m_checks[kGetLongLat]->SetValue(m_model.m_bGetLongLat);
    m_checks[kIncludeNearby]->SetValue(m_model.m_bIncludeNearby);
    m_checks[kIncludeTaxes]->SetValue(m_model.m_bIncludeTaxes);
    m_checks[kCloseRoomfinch]->SetValue(m_model.m_bCloseWhenDone);
    // ChangeValue fills the field without sending a text event.
    m_edits[kOutputEdit]->ChangeValue(W(m_model.m_strOutputFile));
    m_edits[kWebEdit]->ChangeValue(W(m_model.m_strWebFile));
    m_edits[kQueueName]->ChangeValue(W(m_model.m_strQueueName));
    m_pOutputLabel->SetLabel(W(m_model.m_strOutputLabel));
    // The Start button is in none of the maps, so it is looked up by id. Its caption follows the
    // model because the same button starts and stops the run.
    if (wxWindow* start = FindWindow(kStart)) start->SetLabel(W(m_model.m_strStartCaption));
    for (wxWindow* child : GetChildren()) {
        const int id = child->GetId();
        // Only ids from kStart to 100 past kCalendar are shown and enabled by the model's word.
        // Other children, such as labels with automatic ids, keep their state.
        if (id < kStart || id > kCalendar + 100) continue;
        child->Show(m_model.Shown(id));
        child->Enable(m_model.Enabled(id));
    }
    // The lists, as the model holds them: row texts by column, and the selection.
    auto fill = [](wxListView* list, std::size_t rows, int columns, const auto& text, const auto& selected) {
        // Painting is held back until Thaw, so a long list does not flicker while its cells are
        // rewritten.
        list->Freeze();
        // Rows are rebuilt only when their number changes. Going from 12 to 13 deletes and inserts
        // them all; staying at 12 overwrites the texts in place, which spares the user's scroll
        // position.
        if (list->GetItemCount() != static_cast<int>(rows)) {
            list->DeleteAllItems();
            for (std::size_t i = 0; i < rows; ++i) list->InsertItem(static_cast<long>(i), wxString());
        }
        for (std::size_t i = 0; i < rows; ++i) {
            for (int c = 0; c < columns; ++c) list->SetItem(static_cast<long>(i), c, W(text(i, c)));
            // Called for unselected rows too, since a row reused from the last fill may still be
            // selected.
            list->Select(static_cast<long>(i), selected(i));
        }
        list->Thaw();
    };
    // The order must match the three columns of the locations list, because the column number
    // picks the key.
    static const char* const kLocationKeys[] = {"Name", "State", "Country"};
    fill(
        m_pLocations, m_model.m_Locations.size(), 3,
        [&](std::size_t i, int c) { return m_model.m_Locations[i]->Get(kLocationKeys[c]); },
        [&](std::size_t i) {
            // Needs m_LocationSelection in ascending order. With {2, 5, 9}, row 5 is found and
            // selected and row 6 is not; in an unsorted vector rows could be missed.
            return std::binary_search(m_model.m_LocationSelection.begin(), m_model.m_LocationSelection.end(),
                                      static_cast<int>(i));
        });
    fill(
        m_pQueue, m_model.m_Queue.size(), kQueueColumns,
        [&](std::size_t i, int c) { return m_model.m_Queue[i].texts[static_cast<std::size_t>(c)]; },
        [&](std::size_t i) { return m_model.m_Queue[i].selected; });
    // Controls may have been shown or hidden and labels changed, so the sizers place everything
    // again.
    Layout();
    m_bShowing = false;
}

rf::AutomationAnswer CSearchAutomationDlg::ShowMessage(const std::string& text, const std::string& title, bool question) {
    const int answer = wxMessageBox(W(text), W(title), question ? (wxYES_NO | wxICON_QUESTION) : (wxOK | wxICON_WARNING), this);
    // A plain notice has one possible answer, so it gives Ok however the box was closed. For a
    // question, anything but Yes counts as No.
    if (!question) return rf::AutomationAnswer::Ok;
    return answer == wxYES ? rf::AutomationAnswer::Yes : rf::AutomationAnswer::No;
}

void CSearchAutomationDlg::FocusControl(int id) {
    // An id without a control is ignored.
    if (wxWindow* w = FindWindow(id)) w->SetFocus();
}

std::string CSearchAutomationDlg::ChooseFile(const rf::BatchFileChoice& choice) { return rf::ShowBatchFileDialog(this, choice); }

bool CSearchAutomationDlg::RunSelectDate(SelectDateModel& model) {
    // Runs modally over this window. The date travels through the model passed in, so the caller
    // learns here only whether OK ended the dialog.
    CSelectDateDlg dialog(this, model);
    return dialog.ShowModal() == wxID_OK;
}

void CSearchAutomationDlg::PostStartClick() {
    // Lets the current handler finish before the run is started or stopped. The dialog may be
    // dismissed in between, so the flag is tested when the call runs, not when it is posted.
    CallAfter([this] {
        if (!m_bDismissed) m_model.OnStartStop();
    });
}
