// The filter dialogs without their widgets: Amenities (CAmenitiesFilterDlg, template 282), Rating
// (CRatingFilterDlg, 190), Distance (CDistanceFilterDlg, 207), Name (CNameFilterDlg, 196), Price
// (CPriceFilterDlg, 149), Hotel (CHotelFilterDlg, 150) and Website (CWebsiteFilterDlg, 198). The wx
// dialogs in results/ui draw these models; the main dialog's filter commands set their inputs, run
// them and read what they hand back. Each model decides what its dialog's OK does; a refusal is a
// message for the dialog to show, with the control that takes the focus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CNameValue;
class CNameValueList;
class CNameValueMap;

namespace rf {

// Tooltips shared by the filter dialogs.
inline constexpr char kFilterOkTip[] = "Press Ok to save your changes";
inline constexpr char kFilterCancelTip[] = "Press Cancel to cancel your changes";

// What OK left: accepted (the dialog ends with IDOK), or refused with a message box and the focus
// on a control (the dialog stays open).
struct FilterRefusal {
    bool refused = false;
    std::string caption;  // empty: the program's title
    std::string text;
    int focusId = 0;
    explicit operator bool() const { return refused; }
};

// A list of records with a selection flag per line, as the multiple-selection lists of the
// amenities, hotel and website dialogs keep them.
struct FilterListLine {
    std::string text;
    CNameValue* record = nullptr;
    bool selected = false;
};

class AmenitiesFilterModel {
public:
    enum : int { IDC_AMENITIES = 1272, IDC_PROMPT = 1051, IDC_ALL = 1274, IDC_ANY = 1275, IDC_SELECT_ALL = 3,
                 IDC_UNSELECT_ALL = 4 };
    static constexpr char kNoAmenities[] = "The current location does not have amenity information.";

    // Inputs.
    CNameValueList* m_pAmenities = nullptr;
    const CNameValueList* m_pLocations = nullptr;
    int m_nLocationID = 0;
    int* m_pAmenityMode = nullptr;  // the main dialog's amenity mode, written on OK

    // The dialog's values.
    int m_nAmenityMode = 0;  // 0 all, 1 any
    std::string m_strPrompt;
    std::uint8_t m_bHaveAmenities = 0;
    std::vector<FilterListLine> m_Lines;

    // The location's amenity flag, the list from the records' "Selected" (through "SelectedTemp"),
    // and without amenity information every line deselected and the prompt set.
    void OnInitDialog();
    void SelectAll(bool selected);
    // Each line's "SelectedTemp", then every record's "Selected" from it, "SelectedTemp" removed,
    // and the amenity mode.
    void OnOK();
    // A list line's text: the first 37 characters, with "&&" shown as "&".
    static std::string LineText(std::string_view description);
};

class RatingFilterModel {
public:
    // Check boxes 1187..1191 (1 to 5 stars) and 1192 (no rating).
    enum : int { IDC_STAR1 = 1187, IDC_NO_RATING = 1192 };
    std::array<int, 5> m_bStar{1, 1, 1, 1, 1};
    int m_bNoRating = 1;
    static std::string StarTip(int stars);  // "Include %d star hotels in search results"
};

class DistanceFilterModel {
public:
    enum : int { IDC_DISTANCE = 1214 };
    static const std::vector<std::string>& Choices();  // the 17 texts, "Any Distance" first

    double m_dDistance = 0;  // miles, 0 = any
    int m_nSelected = 0;     // the combo's selection

    // Selects the first text that begins with "%.2lf" of the distance (without regard to case),
    // item 0 when none does or the distance is not above 0.
    void OnInitDialog();
    // The distance of the selected text: 0 for item 0, else the number it begins with.
    void OnOK();
    static int IndexOf(double distance);
    static double DistanceOf(int index);
};

class NameFilterModel {
public:
    // Edits 1193..1196 hold keywords 1..4; Clear is button 3.
    enum : int { IDC_KEYWORD1 = 1193, IDC_CLEAR = 3 };
    static constexpr std::size_t kMaxKeyword = 64;
    std::array<std::string, 4> m_strKeyword;

    void OnClear();
    // Refused (the dialog stays) when a keyword is longer than 64 characters; otherwise each
    // keyword trimmed of blanks at both ends.
    FilterRefusal OnOK(const std::array<std::string, 4>& typed);
};

class PriceFilterModel {
public:
    enum : int { IDC_MAX = 1049, IDC_HIDE = 1050, IDC_MIN = 1051 };
    static constexpr double kLimit = 99999;
    double m_dMinPrice = 0;
    double m_dMaxPrice = 0;
    int m_bHideOutside = 0;

    // An edit's text of a price: 15 significant digits, without needless zeros ("150", "99.5").
    static std::string PriceText(double price);
    // Reads the two texts: refused when one is not a number, lies outside 0 to 99999, or the
    // minimum is above the maximum; otherwise the three values are taken.
    FilterRefusal OnOK(std::string_view minText, std::string_view maxText, bool hide);
};

class HotelFilterModel {
public:
    enum : int { IDC_HOTELS = 1055, IDC_SELECT_ALL = 3, IDC_UNSELECT_ALL = 4 };
    // Inputs.
    CNameValueMap* m_pHotelMap = nullptr;
    const CNameValueList* m_pLocations = nullptr;
    int m_nLocationID = 0;

    // The location listed (m_nLocationID when Locations holds it, else the first record's).
    int m_nListedLocationID = 0;
    // One line per enabled hotel of the location, sorted by its text; the four column texts.
    struct Line {
        std::array<std::string, 4> columns;  // Name, Address, City, Zip, cut and with "&&" as "&"
        CNameValue* record = nullptr;
        bool selected = false;
    };
    std::vector<Line> m_Lines;

    // The location listed, and the list: every hotel's "UseHotelTemp" from its "UseHotel".
    void OnInitDialog();
    void SelectAll(bool selected);
    // "UseHotelTemp" of each line, then every hotel's "UseHotel" from it and "UseHotelTemp" removed.
    void OnOK();
};

class WebsiteFilterModel {
public:
    enum : int { IDC_SITES = 1206, IDC_SELECT_ALL = 3, IDC_UNSELECT_ALL = 4 };
    CNameValueList* m_pTravelSites = nullptr;
    std::vector<FilterListLine> m_Lines;
    bool m_bOkEnabled = true;  // Ok is enabled at open, whatever is selected

    // A site is selected when its "UseWebsite" reads as used ("TRUE" in any case, or the "1" the
    // start-up writes).
    void OnInitDialog();
    // A change of the selection: Ok is enabled exactly when a line is selected.
    void OnSelChangeSites();
    void SelectAll(bool selected);
    // Every site's "UseWebsite" "TRUE" or "FALSE" by its line.
    void OnOK();
};

}  // namespace rf
