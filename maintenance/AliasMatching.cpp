// The matcher of Hotel Maintenance: site hotels attached to database hotels of the same house
// number whose normalised address and name agree, with the site's name stored as the hotel's alias.
#include <string>
#include <string_view>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "maintenance/HotelMaintenanceModel.h"

namespace {

// Matching runs from AutoMatchAliases down to the text helpers here. For each site row, repeated
// FindByHouseNumber calls move the selection in the hotel list, and AcceptsCandidate judges the
// hotel selected at that moment. It reduces copies of both addresses and names to bare lower-case
// keys, so the stored records keep their text. An agreeing pair goes to SetAlias together with the
// verdict of OverwriteRule. The selections in m_Rows and m_Hotels are the state these steps share,
// so a row has to be selected before its hotels are searched.
void RemoveAll(std::string& text, std::string_view what) { rf::ReplaceAll(text, what, std::string_view()); }

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test has to come first: with a text shorter than the ending the subtraction would
    // wrap around and substr would throw.
    return text.size() >= end.size() && rf::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// Cuts the first of the endings the text ends in.
template <std::size_t N>
void CutFirstEnding(std::string& text, const std::string_view (&endings)[N]) {
    // At most one ending goes per call, so "12 main st st" would lose only its last " st".
    for (std::string_view end : endings) {
        if (EndsWith(text, end)) {
            text.erase(text.size() - end.size());
            return;
        }
    }
}

// Reduces an address to a key in which spelling variants meet: "100 N. Main Street" becomes "100 n
// main street", "100 n main st", "100main st" and at last "100main", the same key that "100 Main
// St NW" gives. The order of the steps matters, because each table expects the text as the steps
// before it leave it.
void NormalizeAddress(std::string& address) {
    static constexpr std::pair<std::string_view, std::string_view> kOrdinals[] = {
        {"first", "1st"},        {"second", "2nd"},      {"third", "3rd"},       {"fourth", "4th"},
        {"fifth", "5th"},        {"sixth", "6th"},       {"seventh", "7th"},     {"eighth", "8th"},
        {"nineth", "9th"},       {"tenth", "10th"},      {"eleventh", "11th"},   {"twelveth", "12th"},
        {"thirteenth", "13th"},  {"fourteenth", "14th"}, {"fifteenth", "15th"},  {"sixteenth", "16th"},
        {"seventeenth", "17th"}, {"eighteenth", "18th"}, {"nineteenth", "19th"},
    };
    static constexpr std::string_view kMarks[] = {",", ".", "-", "#", "'"};
    // The pairs are applied from first to last, each to the result of the one before. " court"
    // therefore becomes " crt" and then " ct", which is also where an address typed with " crt"
    // ends.
    static constexpr std::pair<std::string_view, std::string_view> kStreetWords[] = {
        {" road", " rd"},      {" square", " sq"},   {" court", " crt"},      {" crt", " ct"},
        {" drive", " dr"},     {" circle", " cir"},  {" place", " pl"},       {" lane", " ln"},
        {" street", " st"},    {" trail", " trl"},   {" highway", " hwy"},    {" avenue", " ave"},
        {" parkway", " pkwy"}, {" terrace", " ter"}, {" boulevard", " blvd"}, {" turnpike", " tpke"},
        {" route", " rt"},     {" fort", " ft"},
    };
    // The single letters and pairs carry blanks on both sides so that the n of "main" stays. The
    // full words go wherever they occur, even inside a name: "weston" becomes "on", on the site's
    // side and the database's side alike.
    static constexpr std::string_view kCompass[] = {"north", " n ",  "south",     " s ",       "east",      " e ",
                                                    "west",  " w ",  "northwest", "northeast", "southwest", "southeast",
                                                    " nw ",  " ne ", " sw ",      " se "};
    static constexpr std::string_view kDirection[] = {" e", " w", " n", " s"};
    static constexpr std::string_view kCompassEnd[] = {" ne", " nw", " se", " sw"};
    static constexpr std::string_view kStreetEnd[] = {" rd", " ave", " dr", " st", " blvd"};

    rf::MakeLower(address);
    NumberWordToDigits(address);
    for (const auto& [from, to] : kOrdinals) rf::ReplaceAll(address, from, to);
    // The marks go before the compass and ending tables are used, since "n." would not match " n "
    // and "st." would not match " st".
    for (std::string_view mark : kMarks) RemoveAll(address, mark);
    for (const auto& [from, to] : kStreetWords) rf::ReplaceAll(address, from, to);
    for (std::string_view word : kCompass) RemoveAll(address, word);
    // Directions are cut before the street type because the type is at the end only once they are
    // gone: "12 main st e" becomes "12 main st" and then "12 main".
    CutFirstEnding(address, kDirection);
    CutFirstEnding(address, kCompassEnd);
    CutFirstEnding(address, kStreetEnd);
    // Blanks go last, as the tables above rely on them to find the start of a word.
    RemoveAll(address, " ");
}

// The brands that stand for a whole name, in the order they are tried.
struct Brand {
    // Looked for anywhere in the name, and also what the whole name becomes when any of the four
    // texts matches.
    std::string_view text;
    std::string_view also;         // a second text the name may contain
    std::string_view alsoAtStart;  // a text the name may begin with
    std::string_view third;        // a third text the name may contain
};
// The first match wins, so a specific brand has to stand before the chain its names also mention:
// "courtyard by marriott" becomes "courtyard" because that entry precedes "marriott".
constexpr Brand kBrands[] = {
    {"travelodge", {}, {}, {}},     {"thriftlodge", {}, {}, {}},
    {"days inn", {}, {}, {}},       {"days suite", {}, {}, {}},
    {"howard johnson", {}, {}, {}}, {"summerfield", {}, {}, {}},
    {"wyndham", {}, {}, {}},        {"super 8", {}, {}, {}},
    {"towneplace", {}, {}, {}},     {"extendedstay", "extended stay", {}, "esa "},
    {"radisson", {}, {}, {}},       {"ramada", {}, {}, {}},
    {"homestead", {}, {}, {}},      {"quality", {}, {}, {}},
    {"motel 6", {}, {}, {}},        {"best inn", {}, {}, {}},
    {"best value inn", {}, {}, {}}, {"rodeway", {}, {}, {}},
    {"courtyard", "cy ", {}, {}},   {"residence", {}, {}, {}},
    {"springhill", {}, {}, {}},     {"fairfield", {}, {}, {}},
    {"marriott", {}, {}, {}},       {"red roof", {}, {}, {}},
    {"holiday inn", {}, {}, {}},    {"clarion", {}, {}, {}},
    {"masters inn", {}, {}, {}},    {"best western", {}, "bw ", {}},
    {"hampton", {}, {}, {}},        {"comfort", {}, {}, {}},
    {"candlewood", {}, {}, {}},     {"knights inn", {}, {}, {}},
    {"village", {}, {}, {}},        {"four points", {}, {}, {}},
    {"sheraton", {}, {}, {}},       {"country inn", "cntry inn", {}, {}},
    {"homewood", {}, {}, {}},       {"hilton", {}, {}, {}},
    {"la quinta", {}, {}, {}},      {"baymont", {}, {}, {}},
    {"embassy", {}, {}, {}},        {"staybridge", {}, {}, {}},
    {"suburban", {}, {}, {}},       {"westgate", {}, {}, {}},
    {"wingate", {}, {}, {}},        {"wynn", {}, {}, {}},
    {"drury", {}, {}, {}},          {"microtel", {}, {}, {}},
    {"omni", {}, {}, {}},           {"crowne", {}, {}, {}},
};
static_assert(std::size(kBrands) == 50);

bool Contains(std::string_view text, std::string_view part) {
    // Most brands leave their extra texts empty, and find reports an empty text at position 0.
    // Without this test the first entry would match every name.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

void ApplyBrand(std::string& name) {
    for (const Brand& b : kBrands) {
        if (Contains(name, b.text) || Contains(name, b.also) || Contains(name, b.third) ||
            (!b.alsoAtStart.empty() && name.compare(0, b.alsoAtStart.size(), b.alsoAtStart) == 0)) {
            // Everything but the brand is dropped, so "days inn airport" and "days inn downtown"
            // become equal and only the address can tell them apart.
            name = b.text;
            return;
        }
    }
}

// The brand is looked up while the blanks are still there, because texts such as "days inn"
// contain them. "The Days Inn - Airport" becomes "days inn" and then "daysinn".
void NormalizeName(std::string& name, bool rowName) {
    static constexpr std::string_view kRemoved[] = {"the", "-", ",", ".", "#"};
    rf::MakeLower(name);
    for (std::string_view part : kRemoved) RemoveAll(name, part);
    ApplyBrand(name);
    if (rowName) rf::ReplaceAll(name, "&", "and");
    RemoveAll(name, " ");
    RemoveAll(name, ".");
}

}  // namespace

// Rewrites all six strings in place, so callers pass copies of the record fields.
void HotelMaintenanceModel::NormalizeForMatch(std::string& rowAddress, std::string& hotelAddress, std::string& rowName,
                                              std::string& hotelName, std::string& rowCity, std::string& hotelCity) {
    NormalizeAddress(rowAddress);
    NormalizeAddress(hotelAddress);
    RemoveAll(rowCity, "Netrate");
    RemoveAll(rowCity, " ");
    RemoveAll(hotelCity, " ");
    NormalizeName(rowName, true);
    NormalizeName(hotelName, false);
}

bool HotelMaintenanceModel::AcceptsCandidate(const UnknownHotelRecord& row, const HotelRecord& hotel) {
    if (hotel.GetInt("Enabled") != 1) return false;
    std::string rowAddress = row.Get("Address"), hotelAddress = hotel.Get("Address");
    std::string rowName = row.Get("HotelName"), hotelName = hotel.Get("Name");
    std::string rowCity = row.Get("City"), hotelCity = hotel.Get("City");
    NormalizeForMatch(rowAddress, hotelAddress, rowName, hotelName, rowCity, hotelCity);
    const int common = CommonPrefixLength(rowAddress, hotelAddress);
    // The site's address must be the whole beginning of the hotel's, or the two must share at
    // least 7 characters. "12oak" agrees with "12oakridge", but a site's "12oakridge" does not
    // agree with a hotel's "12oak", which shares only 5.
    const bool addressesAgree = common == static_cast<int>(rowAddress.size()) || common >= 7;
    // The first six characters; a shorter name agrees only with the same name.
    const bool namesAgree =
        rf::EqualsNoCase(std::string_view(rowName).substr(0, 6), std::string_view(hotelName).substr(0, 6));
    return addressesAgree && namesAgree;
}

// Gives the verdict that is handed to SetAlias. For sites without a rule of their own the rates
// decide: a total of 89 against a current 99 gives true and 120 against 99 false, while a current
// rate below 1.0 lets any total from 0 up pass. A negative total gives false.
bool HotelMaintenanceModel::OverwriteRule(int travelSiteId, std::string_view alias, double total, double current) {
    if (travelSiteId == rf::hotelmaint::kTravelwebPartnerSiteID)
        return !rf::StartsWithNoCase(alias, "LM:") && !rf::StartsWithNoCase(alias, "C3:") &&
               !rf::StartsWithNoCase(alias, "UZ:");
    if (travelSiteId == 17 || travelSiteId == 2) return true;
    return total >= 0 && (total < current || current < 1.0);
}

void HotelMaintenanceModel::OnMatchAllAliases() {
    if (!Ask("Are you sure you want to auto-match all possible aliases?", "Auto Alias Match?")) return;
    AutoMatchAliases();
}

void HotelMaintenanceModel::AutoMatchAliases() {
    BeginRun();
    // Matched rows leave both lists at the end of the run, in one pass; the rows are visited in
    // their order once each, as if each left at once.
    std::unordered_set<std::int64_t> matched;
    // Tries the hotel now selected for the row. False tells the loop to go on to the next
    // candidate; true ends the search, even when the alias was not saved and the row therefore
    // stays.
    auto tryCandidate = [&](const UnknownHotelRecord& row) {
        const HotelRecord* hotel = HotelRecordOf(m_Hotels.SelectedRow());
        if (!hotel || !AcceptsCandidate(row, *hotel)) return false;
        const int siteId = row.GetInt("TravelSiteID");
        // Without a rate lookup the current rate is -1.0, which OverwriteRule treats like a
        // missing rate because it is below 1.0.
        const double current = ctx_.currentRate ? ctx_.currentRate(hotel->GetInt("HotelID"), siteId) : -1.0;
        if (!SetAlias(false, OverwriteRule(siteId, row.Get("Alias"), RowTotal(row), current))) return false;
        // The alias was put; the row goes only when the service took it.
        if (m_bAliasesSaved) matched.insert(m_Rows.ItemData(m_Rows.SelectedRow()));
        return true;
    };
    for (int i = 0; i < m_Rows.RowCount(); ++i) {
        // The row has to be the selected one before any candidate is tried, since tryCandidate
        // takes the id of a matched row from the selection.
        SelectRow(i);
        m_Rows.EnsureRowVisible(i);
        const UnknownHotelRecord* row = RowRecord(i);
        if (!row) continue;
        FindByHouseNumber();
        const int first = m_Hotels.SelectedRow();
        if (first < 0) continue;
        FindByHouseNumber();
        // A second search that lands on the same hotel shows that there is no other, so the walk
        // below is not needed.
        if (m_Hotels.SelectedRow() == first) {
            tryCandidate(*row);  // the only hotel with that house number
            continue;
        }
        // The candidates in the order Find visits them, starting with the first.
        SelectHotel(first);
        // The second search has already moved on, so the first hotel is selected again above;
        // otherwise the walk would stop on reaching it without having tried it. With candidates in
        // list rows 4, 9 and 15 and a first hit at 9, the order is 9, 15, 4, and the return to 9
        // ends it.
        while (!tryCandidate(*row)) {
            FindByHouseNumber();
            if (m_Hotels.SelectedRow() < 0 || m_Hotels.SelectedRow() == first) break;
        }
    }
    // Removal waits until the loop is done because i counts list positions: taking out row 3
    // during the loop would move row 4 into its place, and the next step would skip it.
    RemoveRows(matched);
    UpdateRowListButtons();
    OnAliasSelChanged();
    EndRun("Auto Alias Match");
}
