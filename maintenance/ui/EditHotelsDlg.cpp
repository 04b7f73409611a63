/*
 * Shows a modal dialog over an EditHotelsModel and carries values both ways: ReadValues copies the
 * controls into the model, ShowValues copies the model into the controls and sets which buttons
 * can be used. User events, timer ticks and posted messages are handed to the model, which reaches
 * the window through the EditHotelsView methods. The constructor makes and binds the controls
 * before it starts the model, and the destructor detaches the dialog again. While ShowValues runs,
 * m_bShowing is set, so selection events caused by the refresh are not taken for the user's.
 */
#include "maintenance/ui/EditHotelsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <charconv>

#include "foundation/TextUtil.h"
#include "foundation/ui/UiText.h"
#include "results/ui/CustomListCtrl.h"

using namespace rf::edithotels;

namespace {

// The detail texts' boxes first, in the model's order (EditHotelsModel::kDetailTexts), then the
// coordinates.
constexpr int kEditIds[12] = {kName,       kAddress,       kCity, kState,   kZip,      kCountry,
                              kLocalPhone, kTollFreePhone, kFax,  kWebsite, kLatitude, kLongitude};
// Matched with kEditIds by index, so both arrays must change together. ReadValues also quotes
// these texts, colon included, in its message about a bad character.
constexpr const char* kEditLabels[12] = {"Name:",  "Address:",   "City:", "State:",   "Zip:",      "Country:",
                                         "Local:", "Toll-free:", "Fax:",  "Website:", "Latitude:", "Longitude:"};
// Position matters: the constructor puts entries 0 to 3 on the bar at the top and 4 to 7 in the
// row at the bottom. kButtonLabels follows the same order.
constexpr int kButtonIds[8] = {kReloadLocation, kGetAllLongLat, kGetLongLat,  kGetDistances,
                               kDeleteHotel,    kUpdateHotel,   kCreateHotel, kTestWebsite};
constexpr const char* kButtonLabels[8] = {"&Reload Location", "Get &All Long/Lat", "Get &Long/Lat", "&Get Distances",
                                          "&Delete Hotel",    "&Update Hotel",     "&Create Hotel", "Test &Website"};

// A coordinate as the edit shows it: up to 15 significant digits, always with ".".
wxString CoordinateText(double value) {
    // Sign, 15 digits, point and exponent fit well within 40 characters. to_chars writes no
    // terminating zero, so the length is passed on; -97.7430600 comes out as "-97.74306".
    char text[40];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return ec == std::errc() ? wxString(text, end - text) : wxString("0");
}

// Blank text counts as 0. Otherwise the whole trimmed text must be a number with ".": "30.5N"
// stops at the N and "30,5" at the comma, and both give false. The value may have been written
// even then, so use it after true alone.
bool ParseCoordinate(const std::string& text, double& value) {
    const std::string_view t = rf::TrimText(text);
    if (t.empty()) {
        value = 0.0;
        return true;
    }
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

}  // namespace

void RunEditHotelsWindow(EditHotelsModel& model) {
    // The model is held by reference and must outlive this local dialog, whose destructor takes
    // the view pointer out of the model before the function returns.
    CEditHotelsDlg dialog(nullptr, model);
    dialog.ShowModal();
}

CEditHotelsDlg::CEditHotelsDlg(wxWindow* parent, EditHotelsModel& model)
    : wxDialog(parent, 165, "Edit Hotels", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_model(model),
      m_sink(this) {
    m_model.SetView(this);
    m_timers.SetHandler([this](int id) { m_model.OnTimer(id); });

    // Tab follows the order of creation, not the sizers, so all eight buttons come before the list
    // although four of them are laid out at the bottom. The dialog owns its child windows; the
    // member pointers do not.
    m_pLocation = new wxChoice(this, kLocation);
    for (int i = 0; i < 8; ++i) m_pButtons[i] = new wxButton(this, kButtonIds[i], kButtonLabels[i]);
    m_pList = new CCustomListCtrl(this, kHotelList, &m_model.m_List, wxDefaultPosition, wxSize(-1, 260));
    m_pDetailsLocation = new wxChoice(this, kDetailsLocation);
    m_pRating = new wxChoice(this, kRating);
    // The items run from 0 without a gap, so an item's index is the rating itself. ReadValues and
    // ShowValues rely on this.
    for (const char* r : {"0", "1", "2", "3", "4", "5"}) m_pRating->Append(r);
    m_pEnabled = new wxCheckBox(this, kEnabled, "Enabled:", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    for (int i = 0; i < 12; ++i) m_pEdits[i] = new wxTextCtrl(this, kEditIds[i]);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(new wxStaticText(this, wxID_ANY, "Location:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    bar->Add(m_pLocation, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    for (int i = 0; i < 4; ++i) bar->Add(m_pButtons[i], 0, wxLEFT, 4);
    top->Add(bar, 0, wxEXPAND | wxALL, 8);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // Three pairs of label and control to a row; the growable columns 1, 3 and 5 are the controls,
    // so extra width goes to them.
    auto* details = new wxFlexGridSizer(6, 6, 8);
    for (int c : {1, 3, 5}) details->AddGrowableCol(c);
    auto label = [&](const char* text) {
        details->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    // Finds the box and its label by id, so the id must be one of kEditIds: for another one the
    // index would be 12, past the end of both arrays.
    auto edit = [&](int id) {
        const int i = static_cast<int>(std::find(std::begin(kEditIds), std::end(kEditIds), id) - std::begin(kEditIds));
        label(kEditLabels[i]);
        details->Add(m_pEdits[i], 1, wxEXPAND);
    };
    label("Location:");
    details->Add(m_pDetailsLocation, 1, wxEXPAND);
    edit(kName);
    label("Rating:");
    details->Add(m_pRating, 0);
    edit(kAddress);
    edit(kCity);
    edit(kState);
    edit(kZip);
    edit(kCountry);
    // The check box carries its own caption, so an empty cell stands where the label would be.
    // Without it each later pair would shift by one column.
    details->AddSpacer(0);
    details->Add(m_pEnabled, 0, wxALIGN_CENTER_VERTICAL);
    edit(kLocalPhone);
    edit(kTollFreePhone);
    edit(kFax);
    edit(kWebsite);
    edit(kLatitude);
    edit(kLongitude);
    top->Add(details, 0, wxEXPAND | wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 4; i < 8; ++i) buttons->Add(m_pButtons[i], 0, wxLEFT | wxRIGHT, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);

    // No button is the default one: Enter does nothing here. Escape closes as the close box does.
    SetEscapeId(wxID_NONE);
    // The dialog gets this event before the focused control gets the key. Keys other than Escape
    // must be skipped, or nothing could be typed into the edits.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) {
            m_model.OnCancel();
            return;
        }
        e.Skip();
    });
    Bind(wxEVT_BUTTON, &CEditHotelsDlg::OnButton, this);
    // Bound for this one combo. A choice of rating or of the details' location calls no model
    // method; ReadValues picks it up later.
    Bind(wxEVT_CHOICE, &CEditHotelsDlg::OnLocationChoice, this, kLocation);
    Bind(wxEVT_GRID_SELECT_CELL, &CEditHotelsDlg::OnListSelect, this, kHotelList);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CEditHotelsDlg::OnListClick, this, kHotelList);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CEditHotelsDlg::OnListLabelClick, this, kHotelList);
    Bind(RF_EVT_MESSAGE, &CEditHotelsDlg::OnMessage, this);
    Bind(wxEVT_CLOSE_WINDOW, &CEditHotelsDlg::OnClose, this);

    // The model may call back into the view from here, so the controls and bindings must exist by
    // now. The columns are sized after the model's own start, before the dialog is fitted.
    m_model.OnInitDialog();
    SizeColumns();
    Fit();
    // Keeps the fitted height and widens a narrow result: 700 pixels become 760, 900 stay.
    SetSize(std::max(GetSize().GetWidth(), 760), GetSize().GetHeight());
    CentreOnScreen();
}

// The model lives on after the dialog, so it must not keep a pointer to this view.
CEditHotelsDlg::~CEditHotelsDlg() {
    m_sink.Unregister();
    m_model.SetView(nullptr);
}

// Null for an id that is not in kButtonIds.
wxButton* CEditHotelsDlg::Button(int id) const {
    for (int i = 0; i < 8; ++i)
        if (kButtonIds[i] == id) return m_pButtons[i];
    return nullptr;
}

wxTextCtrl* CEditHotelsDlg::Edit(int id) const {
    for (int i = 0; i < 12; ++i)
        if (kEditIds[i] == id) return m_pEdits[i];
    return nullptr;
}

void CEditHotelsDlg::SizeColumns() {
    // The widths are for an 8-point Windows dialog font (6 pixels a character on average): scaled to
    // this font, and never narrower than the header's caption.
    const int charWidth = std::max(GetCharWidth(), 1);
    // The captions are measured in the font the header draws them with, which need not be the
    // dialog's.
    wxClientDC dc(m_pList->GetGridColLabelWindow());
    dc.SetFont(m_pList->GetLabelFont());
    for (int c = 0; c < m_model.m_List.ColumnCount(); ++c) {
        const ListColumn* column = m_model.m_List.Column(c);
        const int captionWidth = dc.GetTextExtent(rf::FromBytes(column->caption)).GetWidth();
        // Multiplies before it divides, to lose less in whole numbers: a width of 90 at 8 pixels a
        // character gives 90 * 8 / 6 = 120. A caption of 110 pixels needs 126 and wins.
        m_pList->SetColSize(c, std::max(column->width * charWidth / 6, captionWidth + 16));
    }
}

// ---- the exchange of values ----

bool CEditHotelsDlg::ReadValues() {
    // Everything is converted and checked in locals first. The model is written after the last
    // check, so a false result leaves it as it was.
    std::string values[12];
    for (int i = 0; i < 12; ++i) {
        if (!rf::ToBytesExact(m_pEdits[i]->GetValue(), values[i])) {
            Tell(std::string("The field \"") + kEditLabels[i] +
                     "\" holds a character that cannot be sent to the "
                     "service. Please replace it.",
                 "Edit Hotels");
            m_pEdits[i]->SetFocus();
            return false;
        }
    }
    double latitude = 0, longitude = 0;
    // 10 and 11 are the places of kLatitude and kLongitude in kEditIds.
    for (int i : {10, 11}) {
        if (!ParseCoordinate(values[i], i == 10 ? latitude : longitude)) {
            Tell("Please enter a number.", "Edit Hotels");
            m_pEdits[i]->SetFocus();
            return false;
        }
    }
    // Each entry's member pointer names the model string for the box at the same index, so
    // kEditIds must begin in the order of kDetailTexts.
    for (int i = 0; i < EditHotelsModel::kDetailTextCount; ++i)
        m_model.*EditHotelsModel::kDetailTexts[i].member = values[i];
    m_model.m_dLatitude = latitude;
    m_model.m_dLongitude = longitude;
    // With nothing chosen a combo gives wxNOT_FOUND, so both indexes can be -1.
    m_model.m_nLocationIndex = m_pLocation->GetSelection();
    m_model.m_nDetailsLocationIndex = m_pDetailsLocation->GetSelection();
    // A class the combo has no item for stays as the record holds it.
    if (m_pRating->GetSelection() != wxNOT_FOUND) m_model.m_nRating = m_pRating->GetSelection();
    m_model.m_bEnabled = m_pEnabled->GetValue() ? 1 : 0;
    return true;
}

void CEditHotelsDlg::ShowValues() {
    m_bShowing = true;
    // ChangeValue sends no text event, unlike SetValue, so filling the boxes does not look like
    // typing.
    for (int i = 0; i < EditHotelsModel::kDetailTextCount; ++i)
        m_pEdits[i]->ChangeValue(rf::FromBytes(m_model.*EditHotelsModel::kDetailTexts[i].member));
    m_pEdits[10]->ChangeValue(CoordinateText(m_model.m_dLatitude));
    m_pEdits[11]->ChangeValue(CoordinateText(m_model.m_dLongitude));
    // The items are replaced only when their number or a text differs, which spares both combos a
    // refill at each refresh.
    for (wxChoice* combo : {m_pLocation, m_pDetailsLocation}) {
        bool same = combo->GetCount() == m_model.m_Locations.size();
        for (std::size_t i = 0; same && i < m_model.m_Locations.size(); ++i)
            same = combo->GetString(static_cast<unsigned>(i)) == rf::FromBytes(m_model.m_Locations[i].text);
        if (!same) {
            combo->Clear();
            for (const EditHotelsLocation& l : m_model.m_Locations) combo->Append(rf::FromBytes(l.text));
        }
    }
    m_pLocation->SetSelection(m_model.m_nLocationIndex);
    m_pDetailsLocation->SetSelection(m_model.m_nDetailsLocationIndex);
    // A rating outside 0 to 5 shows as no choice, and ReadValues then leaves the model's number
    // alone: a 7 survives showing and reading.
    m_pRating->SetSelection(m_model.m_nRating >= 0 && m_model.m_nRating <= 5 ? m_model.m_nRating : wxNOT_FOUND);
    m_pEnabled->SetValue(m_model.m_bEnabled != 0);

    // A running lookup locks the location combo, the reload and both coordinate buttons. Delete
    // and Test Website follow their own flags, and the other three buttons are not touched here.
    const bool idle = !m_model.m_bLookupRunning;
    Button(kTestWebsite)->Enable(m_model.m_bTestWebsiteEnabled);
    Button(kDeleteHotel)->Enable(m_model.m_bDeleteEnabled);
    Button(kGetLongLat)->Enable(m_model.m_bGetLongLatEnabled && idle);
    Button(kGetAllLongLat)->Enable(idle);
    Button(kReloadLocation)->Enable(idle);
    m_pLocation->Enable(idle);

    // The grid puts its cursor on a row it gains, which is no choice of the user's: the model's
    // selection stays.
    const int selected = m_model.m_List.SelectedRow();
    m_pList->SyncWithModel();
    if (m_model.m_List.SelectedRow() != selected) m_model.m_List.SetSelectedRow(selected);
    // Refresh merely marks the grid for painting. Update paints at once, so the change is visible
    // even if the model keeps the thread busy after this call.
    m_pList->GetGridWindow()->Refresh(false);
    m_pList->Update();
    m_bShowing = false;
}

// ---- the window's part ----

void CEditHotelsDlg::Tell(const std::string& text, const std::string& caption) {
    rf::maintui::TellBox(this, text, caption);
}

bool CEditHotelsDlg::Ask(const std::string& text, const std::string& caption) {
    return rf::maintui::AskBox(this, text, caption);
}

void CEditHotelsDlg::BeginWaitCursor() { m_waitCursors.Begin(); }

void CEditHotelsDlg::EndWaitCursor() { m_waitCursors.End(); }

void CEditHotelsDlg::EndDialog(int result) { rf::maintui::EndModalOrHide(*this, result); }

// The cases cover all of kButtonIds. A new button needs its case here too, or its click is just
// passed on.
void CEditHotelsDlg::OnButton(wxCommandEvent& e) {
    switch (e.GetId()) {
        case kCreateHotel:
            m_model.OnCreateHotel();
            break;
        case kDeleteHotel:
            m_model.OnDeleteHotel();
            break;
        case kReloadLocation:
            m_model.ReloadLocation();
            break;
        case kGetLongLat:
            m_model.OnGetLongLat();
            break;
        case kGetAllLongLat:
            m_model.OnGetAllLongLat();
            break;
        case kGetDistances:
            m_model.GetDistances();
            break;
        case kUpdateHotel:
            m_model.UpdateSelectedHotel();
            break;
        case kTestWebsite:
            m_model.OnTestWebsite();
            break;
        default:
            e.Skip();
            break;
    }
}

void CEditHotelsDlg::OnLocationChoice(wxCommandEvent&) {
    if (!m_bShowing) m_model.OnLocationSelChange();
}

void CEditHotelsDlg::OnListSelect(wxGridEvent& e) {
    e.Skip();
    if (m_bShowing) return;
    // The list has told its model; the details follow once the event is through. (The grid also
    // moves its cursor when its rows change; the model's own selection then decides.)
    CallAfter([this] { m_model.OnHotelSelChanged(); });
}

void CEditHotelsDlg::OnListClick(wxGridEvent& e) {
    e.Skip();
    // A click on the cell that holds the grid's cursor selects no new cell, but it chooses the row.
    if (e.GetRow() < 0 || e.GetRow() == m_model.m_List.SelectedRow()) return;
    // Set by hand because the grid may send no selection event for this click. The model's handler
    // is queued so that it runs after the grid has finished with the mouse event.
    m_model.m_List.SetSelectedRow(e.GetRow());
    CallAfter([this] { m_model.OnHotelSelChanged(); });
}

// Row -1 with a column of 0 or more is a column header. That click is not skipped, so the grid
// does not also select the column; row labels and the corner keep the grid's own handling.
void CEditHotelsDlg::OnListLabelClick(wxGridEvent& e) {
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        m_model.OnColumnClick(e.GetCol());
        return;
    }
    e.Skip();
}

void CEditHotelsDlg::OnMessage(RfMessageEvent& e) { m_model.OnMessage(e.Msg()); }

// The event is not skipped, so wxDialog's own closing does not run: the dialog stays until the
// model ends it through EndDialog.
void CEditHotelsDlg::OnClose(wxCloseEvent&) { m_model.OnCancel(); }
