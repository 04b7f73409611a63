// The Edit Hotels dialog (template 165) without its widgets: the database hotels of one location
// in a list, the selected hotel's record in the detail fields, and the administrator's commands
// (create, update and delete through the admin scripts, reload of the location, geocoding of one
// or all hotels, distances from the city centre). CEditHotelsDlg (maintenance/ui) draws it and
// forwards its commands, its timer and its worker messages; tests drive it headless.
//
// The list's item data is the hotel's HotelID; rows are found by it, so a sort or a refill never
// sends a lookup's coordinates to another hotel. Changes are announced by raising the location's
// version (rf::BumpLocationVersion) when the dialog leaves a location and when it closes.
//
// Main thread only; the hotel lookups run on GeocodeThread, which posts WM_GEOCODE_REPLY to the
// dialog's own target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/AdminScripts.h"
#include "maintenance/Geocoding.h"
#include "platform/Messages.h"
#include "platform/Scheduler.h"
#include "results/HotelLookup.h"
#include "results/ListModel.h"

class CNameValue;
class CNameValueList;
class CNameValueMap;

namespace rf::edithotels {
// Control ids of template 165.
enum : int {
    kHotelList = 1055,
    kLocation = 1025,
    kReloadLocation = 1083,
    kGetAllLongLat = 1085,
    kGetLongLat = 1084,
    kGetDistances = 1086,
    kDeleteHotel = 1082,
    kUpdateHotel = 1104,
    kCreateHotel = 1081,
    kTestWebsite = 1106,
    kDetailsLocation = 1102,
    kName = 1092,
    kAddress = 1044,
    kCity = 1045,
    kState = 1046,
    kZip = 1047,
    kCountry = 1048,
    kLocalPhone = 1098,
    kTollFreePhone = 1099,
    kFax = 1050,
    kWebsite = 1101,
    kLatitude = 1103,
    kLongitude = 1105,
    kRating = 1049,
    kEnabled = 1222,
};
// The list's columns.
enum Column : int {
    kColName,
    kColAddress,
    kColCity,
    kColState,
    kColZip,
    kColHotelID,
    kColLatitude,
    kColLongitude,
    kColDistance,
    kColumnCount
};
// The automatic run's timer.
inline constexpr int kGeocodeTimer = 1;
inline constexpr int kGeocodeTimerPeriodMs = 3000;
}  // namespace rf::edithotels

// What the dialog needs of its window. The model keeps the exchanged values; the window copies
// them to and from its controls.
class EditHotelsView {
public:
    virtual ~EditHotelsView() = default;
    // The controls' values into the model's exchanged members (the combos' selections too). False
    // when a field holds what cannot be taken (the field has told the user); the command then stops.
    virtual bool ReadValues() = 0;
    // The exchanged members, the list, the combos and the enabled states onto the controls.
    virtual void ShowValues() = 0;
    // A message with an OK button.
    virtual void Tell(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Ends the modal dialog.
    virtual void EndDialog(int result) = 0;
    // Where the lookups post their replies.
    virtual rf::MessageTarget Target() const = 0;
    virtual rf::Scheduler& Timers() = 0;
};

// What OnEditHotels gives the dialog of the main dialog.
struct EditHotelsContext {
    int LocationID = 0;  // the current location
    CNameValueList* LocationList = nullptr;
    CNameValueMap* HotelMap = nullptr;
    CNameValue* AliasMap = nullptr;
    CNameValueList* TravelSites = nullptr;
    CNameValue* UserInfo = nullptr;
    std::recursive_mutex* HotelLookupLock = nullptr;  // held for every change of HotelMap
    PostedLocationVersions* PostedVersions = nullptr;
    std::uint8_t automatic = 0;  // an automated run: geocode every hotel and close
    // The main dialog: whether site threads run (the hotel map is then not rebuilt), the location
    // request of the session (0 on success, the reply's headers, an empty line and the body), and
    // the apply of a location reply (false when it was refused or the reply unusable).
    std::function<bool()> siteThreadsRunning;
    std::function<int(int locationId, std::string* reply)> fetchLocation;
    std::function<bool(int locationId, double version, std::string_view reply)> applyLocationBody;
};

// One item of the two location combos.
struct EditHotelsLocation {
    std::string text;
    int LocationID = 0;
};

class EditHotelsModel {
public:
    explicit EditHotelsModel(EditHotelsContext context);
    ~EditHotelsModel();
    EditHotelsModel(const EditHotelsModel&) = delete;
    EditHotelsModel& operator=(const EditHotelsModel&) = delete;

    // The window, before OnInitDialog.
    void SetView(EditHotelsView* view) { m_pView = view; }

    // ---- the dialog's operations ----
    void OnInitDialog();
    void OnOK() {}  // Enter does not close the dialog
    void OnCancel();
    void FillHotelList();
    // A click on a header.
    void OnColumnClick(int column);
    // The list's selection changed (the view has set m_List's selected row).
    void OnHotelSelChanged();
    // The top combo's selection changed (ReadValues takes it).
    void OnLocationSelChange();
    void OnTestWebsite();
    void OnCreateHotel();
    void UpdateSelectedHotel();
    void OnDeleteHotel();
    void ReloadLocation();
    void BumpLocationVersion(int locationId);
    void OnTimer(int id);

    // ---- geocoding and distances ----
    void OnGetLongLat();
    void OnGetAllLongLat();
    void StartGeocodeSweep();
    // Starts the lookup of the selected row's hotel; false when none was started.
    bool GeocodeSelectedHotel();
    // WM_GEOCODE_REPLY. Always 0.
    int OnGeocodeReply(rf::Message& msg);
    void GetDistances();

    // The message of the dialog's target: WM_GEOCODE_REPLY; false for others.
    bool OnMessage(rf::Message& msg);

    // ---- state the window draws ----
    ListModel m_List;                             // the hotel list (item data: HotelID)
    std::vector<EditHotelsLocation> m_Locations;  // the items of both location combos
    int m_nLocationIndex = -1;                    // top combo (1025)
    int m_nDetailsLocationIndex = -1;             // details combo (1102)
    // The exchanged values of the details.
    std::string m_strName, m_strAddress, m_strCity, m_strState, m_strZip, m_strCountry;
    std::string m_strLocalPhone, m_strTollFreePhone, m_strFax, m_strWebsite;
    int m_nRating = 0;  // the index of the rating combo, which is the star class
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
    int m_bEnabled = 0;
    // Enabled states of the buttons that follow the selection and the lookups.
    bool m_bTestWebsiteEnabled = false;
    bool m_bDeleteEnabled = false;
    bool m_bGetLongLatEnabled = false;
    // A lookup is in flight: Reload, the top combo and the geocode buttons are off.
    bool m_bLookupRunning = false;

    int m_nLocationID = 0;      // the current location
    int m_nPrevLocationID = 0;  // whose changes are still to be announced
    LocationChanges m_Changes;  // the changed flag and the locations the changes reached
    std::uint8_t m_bAutomatic = 0;
    int m_nTimerID = -1;
    std::uint8_t m_bGeocodeAll = 0;
    int m_nSweepIndex = 0;

    // ---- seams (tests replace them) ----
    // Starts a lookup on its worker.
    std::function<void(std::unique_ptr<GeocodeRequest>)> m_fnStartGeocode = StartGeocodeThread;
    // Opens a web address in the desktop's browser; false when it could not.
    std::function<bool(const std::string& url)> m_fnOpenWebsite;

    // The detail texts, each with the hotel record's key it shows, in the order of the dialog's
    // edit boxes: name, address, city, state, zip, country, local phone, toll-free phone, fax, web site.
    struct DetailText {
        const char* key;
        std::string EditHotelsModel::*member;
    };
    static constexpr int kDetailTextCount = 10;
    static const DetailText kDetailTexts[kDetailTextCount];

    const EditHotelsContext& Context() const { return ctx_; }
    // The record of a row (null when its hotel is no longer in the hotel map).
    HotelRecord* RowRecord(int row) const;
    // The HotelIDs the running sweep walks, in the list's order when it started.
    const std::vector<int>& SweepHotels() const { return m_SweepHotels; }

private:
    void FillLocationCombos();
    int LocationIndexOf(int locationId) const;
    void ClearDetails();
    void WriteRow(int row, const HotelRecord& hotel);
    void SortList();
    bool Read() { return !m_pView || m_pView->ReadValues(); }
    void Show() {
        if (m_pView) m_pView->ShowValues();
    }
    void Tell(const std::string& text, const std::string& caption);
    // HotelLookupLock, held while the hotel map or its records change.
    std::unique_lock<std::recursive_mutex> LockHotels() const;
    // Selects a row and loads its hotel into the details.
    void SelectRow(int row);
    // Goes on with the sweep: the next row whose lookup starts, or the end.
    void ContinueSweep();
    void EndSweep();
    // The LocationID of the details combo's location; fallback when it has none.
    int DetailsLocationID(int fallback) const;
    // The details as typed, for the create and modify bodies.
    AdminHotelFields TypedFields() const;
    // The post of the update; false when it failed (the record then has its old values back).
    bool PostUpdate(HotelRecord& hotel, std::string* error);

    EditHotelsContext ctx_;
    EditHotelsView* m_pView = nullptr;
    std::vector<int> m_SweepHotels;
    int m_nPendingHotelID = 0;      // the hotel of the lookup in flight
    int m_nSweepFailures = 0;       // updates of the sweep that failed
    std::string m_strSweepFailure;  // the first one's reason
    // Hotels deleted from the hotel map: kept alive until the dialog ends.
    std::vector<std::unique_ptr<HotelRecord>> m_RemovedHotels;
};

// The order of two hotels in a hotel list by the list's sort column and direction (0 when the list
// or a record is missing): columns 0 to 4 as text without regard to case, 5 HotelID, 6 and 7 the
// coordinates, 8 the distance with the unknown (negative) ones after every known one; ties of 5 to
// 8 by name. Hotel Maintenance sorts its hotel list with it too.
int CompareHotelRecords(const HotelRecord* a, const HotelRecord* b, const ListModel* list);

// The combo text of a location: USA and Canada "Name" when it holds a comma, else "Name, State";
// elsewhere "Name, Country".
std::string LocationComboText(const CNameValue& location);
