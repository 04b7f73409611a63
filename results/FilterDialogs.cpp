/*
 * Holds the state and rules of the search filter dialogs, without any window code. OnInitDialog
 * loads the current choice into lines or fields, the selection methods change only those, and OnOK
 * stores the result. The amenity, hotel and website lines point at records owned by the lists they
 * were read from, so those records must stay alive until OnOK has run. The name and price filters
 * check what was typed before they store anything, so a refusal leaves the previous values in
 * place.
 */
#include "results/FilterDialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "search/SearchRun.h"

namespace rf {

namespace {

// The first `count` characters of a text, with every "&&" shown as "&".
std::string CutListText(std::string_view text, std::size_t count) {
    // The cut comes before the replacement, so "&&" uses up two of the count: "A&&B" cut at 3
    // becomes "A&". A pair split by the cut leaves its single "&".
    std::string out(text.substr(0, std::min(count, text.size())));
    ReplaceAll(out, "&&", "&");
    return out;
}

// A number as the class library reads an edit's double: blanks around it allowed, nothing else.
bool ParseNumber(std::string_view text, double& out) {
    text = TrimText(text);
    if (text.empty()) return false;
    // std::from_chars does not accept a leading plus sign.
    if (text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Reaching the end refuses "12abc"; the finite test refuses "inf" and "nan", which from_chars
    // itself accepts.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

// ---- Amenities ----

std::string AmenitiesFilterModel::LineText(std::string_view description) { return CutListText(description, 37); }

void AmenitiesFilterModel::OnInitDialog() {
    m_bHaveAmenities = 0;
    if (m_pLocations)
        if (const CNameValue* location = m_pLocations->FindByInt("LocationID", m_nLocationID))
            m_bHaveAmenities = location->GetInt("HaveAmenities") == 1 ? 1 : 0;
    m_Lines.clear();
    if (m_pAmenities) {
        for (CNameValue* amenity : *m_pAmenities) {
            // SelectedTemp is the dialog's working copy; Selected stays untouched until OnOK.
            amenity->SetBool("SelectedTemp", amenity->GetBool("Selected") ? 1 : 0);
            m_Lines.push_back({LineText(amenity->Get("Description")), amenity, amenity->GetBool("SelectedTemp")});
        }
    }
    // Reached also when the location is not found. Only the lines are cleared here, but OnOK
    // copies them to the records, so confirming then deselects every listed amenity.
    if (!m_bHaveAmenities) {
        SelectAll(false);
        m_strPrompt = kNoAmenities;
    }
}

void AmenitiesFilterModel::SelectAll(bool selected) {
    for (FilterListLine& line : m_Lines) line.selected = selected;
}

// Works in two passes: the lines go into SelectedTemp, then SelectedTemp becomes Selected and is
// removed. OnInitDialog must have run first, because the second pass does not test whether the
// temporary key exists.
void AmenitiesFilterModel::OnOK() {
    for (const FilterListLine& line : m_Lines)
        if (line.record) line.record->SetBool("SelectedTemp", line.selected ? 1 : 0);
    if (m_pAmenities) {
        for (CNameValue* amenity : *m_pAmenities) {
            amenity->SetBool("Selected", amenity->GetBool("SelectedTemp") ? 1 : 0);
            amenity->RemoveKey("SelectedTemp");
        }
    }
    if (m_pAmenityMode) *m_pAmenityMode = m_nAmenityMode;
}

// ---- Rating ----

std::string RatingFilterModel::StarTip(int stars) {
    return "Include " + FormatInt(stars) + " star hotels in search results";
}

// ---- Distance ----

const std::vector<std::string>& DistanceFilterModel::Choices() {
    static const std::vector<std::string> choices = {
        "Any Distance", "0.25 miles", "0.50 miles", "0.75 miles",  "1.00 mile",   "1.25 miles",
        "1.50 miles",   "1.75 miles", "2.00 miles", "2.50 miles",  "3.00 miles",  "4.00 miles",
        "5.00 miles",   "10.00 miles", "15.00 miles", "20.00 miles", "25.00 miles"};
    return choices;
}

// Finds the choice by its text, so the number has to be formatted as the choices are, with two
// decimals: 0.5 finds "0.50 miles". A distance that matches no choice, such as 0.6, gives index 0,
// "Any Distance". The negated test also sends a NaN there.
int DistanceFilterModel::IndexOf(double distance) {
    if (!(distance > 0)) return 0;
    const std::string prefix = FormatDouble(distance, 2);
    const std::vector<std::string>& choices = Choices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (StartsWithNoCase(choices[i], prefix)) return static_cast<int>(i);
    return 0;
}

// Reverse of IndexOf: the number is read back from the choice's own text, so "1.25 miles" gives
// 1.25. Index 0 and an index outside the list, such as -1 for no selection, give 0, meaning no
// limit.
double DistanceFilterModel::DistanceOf(int index) {
    const std::vector<std::string>& choices = Choices();
    if (index <= 0 || index >= static_cast<int>(choices.size())) return 0;
    return LeadingDouble(choices[static_cast<std::size_t>(index)]);
}

void DistanceFilterModel::OnInitDialog() { m_nSelected = IndexOf(m_dDistance); }

void DistanceFilterModel::OnOK() { m_dDistance = DistanceOf(m_nSelected); }

// ---- Name ----

void NameFilterModel::OnClear() {
    for (std::string& keyword : m_strKeyword) keyword.clear();
}

FilterRefusal NameFilterModel::OnOK(const std::array<std::string, 4>& typed) {
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // All four lengths are checked before any keyword is stored, so a refusal changes none of
        // them. The length includes surrounding blanks, which are trimmed only on storing.
        if (typed[i].size() > kMaxKeyword) {
            FilterRefusal r;
            r.refused = true;
            r.text = "Enter no more than 64 characters.";
            // Relies on the four keyword controls having consecutive ids.
            r.focusId = IDC_KEYWORD1 + static_cast<int>(i);
            return r;
        }
    }
    for (std::size_t i = 0; i < typed.size(); ++i) m_strKeyword[i] = std::string(TrimText(typed[i]));
    return {};
}

// ---- Price ----

std::string PriceFilterModel::PriceText(double price) {
    char buffer[64];
    // The general format drops trailing zeros: 99.5 gives "99.5" and 100 gives "100", whatever the
    // locale.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

FilterRefusal PriceFilterModel::OnOK(std::string_view minText, std::string_view maxText, bool hide) {
    FilterRefusal r;
    double values[2] = {0, 0};
    const std::string_view texts[2] = {minText, maxText};
    const int ids[2] = {IDC_MIN, IDC_MAX};
    // Stops at the first bad field, the minimum before the maximum, and names that field for the
    // focus.
    for (int i = 0; i < 2; ++i) {
        if (!ParseNumber(texts[i], values[i])) {
            r.refused = true;
            r.text = "Please enter a number.";
        } else if (values[i] < 0 || values[i] > kLimit) {
            r.refused = true;
            r.text = "Please enter a number between 0 and 99999.";
        }
        if (r) {
            r.focusId = ids[i];
            return r;
        }
    }
    // Equal limits pass: 80 and 80 is accepted, 90 and 80 is refused with the focus on the
    // minimum.
    if (values[0] > values[1]) {
        r.refused = true;
        r.caption = "Invalid Price Limits";
        r.text = "The minimum price limit must be less than the maximum price limit.";
        r.focusId = IDC_MIN;
        return r;
    }
    m_dMinPrice = values[0];
    m_dMaxPrice = values[1];
    m_bHideOutside = hide ? 1 : 0;
    return r;
}

// ---- Hotel ----

void HotelFilterModel::OnInitDialog() {
    m_nListedLocationID = 0;
    if (m_pLocations) {
        // When the chosen location is not in the list, the first one's hotels are listed instead;
        // m_nLocationID itself is not changed.
        if (m_pLocations->FindByInt("LocationID", m_nLocationID))
            m_nListedLocationID = m_nLocationID;
        else if (const CNameValue* first = m_pLocations->GetHead())
            m_nListedLocationID = first->GetInt("LocationID");
    }
    m_Lines.clear();
    if (!m_pHotelMap) return;
    std::vector<std::pair<std::string, Line>> keyed;
    for (CNameValue* hotel : *m_pHotelMap) {
        // Set on every hotel before the listing test, so hotels that are not listed get their own
        // UseHotel back in OnOK.
        hotel->SetBool("UseHotelTemp", hotel->GetBool("UseHotel") ? 1 : 0);
        if (hotel->GetInt("LocationID") != m_nListedLocationID || hotel->GetInt("Enabled") != 1) continue;
        Line line;
        line.columns = {CutListText(hotel->Get("Name"), 37), CutListText(hotel->Get("Address"), 26),
                        CutListText(hotel->Get("City"), 16), CutListText(hotel->Get("Zip"), 16)};
        line.record = hotel;
        line.selected = hotel->GetBool("UseHotelTemp");
        // The key joins the shortened columns, so hotels with the same name are ordered by
        // address, then city, then zip.
        std::string key = line.columns[0] + '\t' + line.columns[1] + '\t' + line.columns[2] + '\t' + line.columns[3];
        keyed.emplace_back(std::move(key), std::move(line));
    }
    // The list sorts its lines by their text, without regard to case.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
    m_Lines.reserve(keyed.size());
    for (auto& k : keyed) m_Lines.push_back(std::move(k.second));
}

// Reaches only the listed lines; hotels of other locations and those not enabled keep their
// choice.
void HotelFilterModel::SelectAll(bool selected) {
    for (Line& line : m_Lines) line.selected = selected;
}

void HotelFilterModel::OnOK() {
    for (const Line& line : m_Lines)
        if (line.record) line.record->SetBool("UseHotelTemp", line.selected ? 1 : 0);
    if (!m_pHotelMap) return;
    for (CNameValue* hotel : *m_pHotelMap) {
        // A hotel without the temporary key was not seen by OnInitDialog, so its UseHotel is left
        // alone.
        if (!hotel->Exists("UseHotelTemp")) continue;
        hotel->SetBool("UseHotel", hotel->GetBool("UseHotelTemp") ? 1 : 0);
        hotel->RemoveKey("UseHotelTemp");
    }
}

// ---- Website ----

void WebsiteFilterModel::OnInitDialog() {
    // No temporary key is used here: the lines alone hold the pending choice until OnOK writes it
    // to UseWebsite.
    m_Lines.clear();
    if (m_pTravelSites)
        for (CNameValue* site : *m_pTravelSites) m_Lines.push_back({site->Get("DisplayName"), site, UsesWebsite(*site)});
    m_bOkEnabled = true;
}

void WebsiteFilterModel::OnSelChangeSites() {
    // OK needs at least one selected site; deselecting the last one disables it.
    m_bOkEnabled = std::any_of(m_Lines.begin(), m_Lines.end(), [](const FilterListLine& l) { return l.selected; });
}

void WebsiteFilterModel::SelectAll(bool selected) {
    for (FilterListLine& line : m_Lines) line.selected = selected;
    m_bOkEnabled = selected;
}

void WebsiteFilterModel::OnOK() {
    for (const FilterListLine& line : m_Lines)
        if (line.record) line.record->SetBool("UseWebsite", line.selected ? 1 : 0);
}

}  // namespace rf
