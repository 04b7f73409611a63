// The filter dialogs over their models (results/FilterDialogs.h): Amenities (template 282), Rating
// (190), Distance (207), Name (196), Price (149), Hotel (150) and Website (198). Each is modal and
// ends with 1 (OK) or 2 (Cancel, Escape, the close box); the model's caller has set its inputs and
// run its OnInitDialog. The buttons are drawn faces named by their captions.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <string>

#include "results/FilterDialogs.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxMouseEvent;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

// What the filter dialogs share: the drawn buttons, the ends with 1 and 2, and the messages.
class CFilterDialog : public wxDialog {
public:
    // Tests: every message of these dialogs goes to the hook instead of a message box.
    using MessageHook = std::function<void(const std::string& text, const std::string& caption)>;
    static void SetMessageHook(MessageHook hook);

    wxButton* Button(int id) const;

protected:
    CFilterDialog(wxWindow* parent, int templateId, const wxString& title);
    // A drawn button of the given width in the layout's units, 25 pixels high.
    wxButton* NewButton(int id, const char* caption, int width, const char* tip = nullptr);
    // The Ok (1) and Cancel (2) buttons with their usual tips; Enter presses Ok, Escape and the
    // close box end with 2.
    void AddOkCancel(wxSizer* row, const char* okTip = rf::kFilterOkTip);
    // Shows the refusal's message and focuses its control (its whole text selected).
    void ShowRefusal(const rf::FilterRefusal& refusal);
    void ShowMessageBox(const std::string& text, const std::string& caption);
    // Ends with 1, or shows the refusal and stays open.
    void EndUnlessRefused(const rf::FilterRefusal& refusal);
    // Select All (3) and Unselect All (4) run selectAll(true) and selectAll(false).
    void BindSelectButtons(std::function<void(bool selected)> selectAll);
    // The text of an edit as bytes; false, after telling the user, when it holds a character that
    // has no Windows-1252 byte.
    bool TakeText(wxTextCtrl* edit, std::string& out);
    // Sizes the dialog to its contents and centres it on its owner.
    void Finish(wxSizer* top);
    void EndWith(int result);
};

class CAmenitiesFilterDlg : public CFilterDialog {
public:
    CAmenitiesFilterDlg(wxWindow* parent, rf::AmenitiesFilterModel& model);
    wxListBox* List() const { return m_pList; }
    wxRadioButton* AnyButton() const { return m_pAny; }

private:
    void OnOK();
    rf::AmenitiesFilterModel& m_model;
    wxListBox* m_pList = nullptr;
    wxRadioButton* m_pAll = nullptr;
    wxRadioButton* m_pAny = nullptr;
};

class CRatingFilterDlg : public CFilterDialog {
public:
    CRatingFilterDlg(wxWindow* parent, rf::RatingFilterModel& model);
    // 0..4: 1 to 5 stars; 5: no rating.
    wxCheckBox* Box(int which) const { return m_pBoxes[static_cast<std::size_t>(which)]; }

private:
    rf::RatingFilterModel& m_model;
    std::array<wxCheckBox*, 6> m_pBoxes{};
};

class CDistanceFilterDlg : public CFilterDialog {
public:
    CDistanceFilterDlg(wxWindow* parent, rf::DistanceFilterModel& model);
    wxChoice* Choice() const { return m_pChoice; }

private:
    rf::DistanceFilterModel& m_model;
    wxChoice* m_pChoice = nullptr;
};

class CNameFilterDlg : public CFilterDialog {
public:
    CNameFilterDlg(wxWindow* parent, rf::NameFilterModel& model);
    wxTextCtrl* Keyword(int i) const { return m_pEdits[static_cast<std::size_t>(i)]; }

private:
    void ShowKeywords();
    void OnOK();
    rf::NameFilterModel& m_model;
    std::array<wxTextCtrl*, 4> m_pEdits{};
};

class CPriceFilterDlg : public CFilterDialog {
public:
    CPriceFilterDlg(wxWindow* parent, rf::PriceFilterModel& model);
    wxTextCtrl* MinEdit() const { return m_pMin; }
    wxTextCtrl* MaxEdit() const { return m_pMax; }
    wxCheckBox* HideBox() const { return m_pHide; }

private:
    void OnOK();
    rf::PriceFilterModel& m_model;
    wxTextCtrl* m_pMin = nullptr;
    wxTextCtrl* m_pMax = nullptr;
    wxCheckBox* m_pHide = nullptr;
};

class CHotelFilterDlg : public CFilterDialog {
public:
    CHotelFilterDlg(wxWindow* parent, rf::HotelFilterModel& model);
    wxListCtrl* List() const { return m_pList; }
    // Selects or deselects one line (as a click on it does).
    void ToggleLine(long line);

private:
    void ShowSelection();
    void OnListClick(wxMouseEvent& e);
    void OnOK();
    rf::HotelFilterModel& m_model;
    wxListCtrl* m_pList = nullptr;
};

class CWebsiteFilterDlg : public CFilterDialog {
public:
    CWebsiteFilterDlg(wxWindow* parent, rf::WebsiteFilterModel& model);
    wxListBox* List() const { return m_pList; }

    // A change of the list's selection (Ok enabled exactly when a site is selected), Select All
    // (button 3) and Unselect All (4).
    void OnSelChangeSites();
    void OnSelectAll();
    void OnUnselectAll();

private:
    void ShowSelection();
    void TakeSelection();
    void OnOK();
    rf::WebsiteFilterModel& m_model;
    wxListBox* m_pList = nullptr;
};
