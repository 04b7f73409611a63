// The partners' hotel lists in Hotel Maintenance: Travelweb (27), the Orbitz partner interface (11)
// and OneTravel (20) list their hotels of a city or a state; the hotels the alias lookup does not
// know yet become the upper list's rows.
#include <set>
#include <string>

#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "maintenance/HotelMaintenanceModel.h"

using namespace rf::hotelmaint;

namespace {

// Fills the upper list with a partner's hotels. A load command asks and empties the list through
// BeginLoad, sends one or more script requests through RequestList, and each reply goes through
// LoadPartnerList, which hands its hotels one by one to AddPartnerRow. The list is emptied once
// per command and not per reply, so the replies for several cities add up. UnknownHotelList is the
// shared state: it owns the records and also tells later replies which names are already listed.
constexpr char kTravelwebLabel[] = "Travelweb";
constexpr char kOrbitzLabel[] = "OrbitzInternal";
constexpr char kOneTravelLabel[] = "OneTravel";

// The key of a row among the rows of the list: its site and its name without regard to case.
std::string RowKey(int travelSiteId, std::string_view hotelName) {
    // Site 27 with "Hilton Garden" gives "27", a tab, "hilton garden". The name has to be the
    // cleaned one stored as "HotelName", or the keys made from listed records and from new hotels
    // would not meet.
    return rf::FormatInt(travelSiteId) + "\t" + rf::ToLower(hotelName);
}

// A state of the filter: "n/a" asks for none.
std::string FilterState(std::string_view state) {
    return rf::EqualsNoCase(state, "n/a") ? std::string() : std::string(state);
}

std::string CityQuery(const char* script, std::string_view location, std::string_view state) {
    // Both values are encoded, so a space or "&" in a city name cannot break the query apart.
    return std::string(script) + "?Location=" + QueryEncode(location) + "&State=" + QueryEncode(state);
}

std::string StateQuery(const char* script, std::string_view state) {
    return std::string(script) + "?State=" + QueryEncode(state);
}

}  // namespace

const CNameValue* HotelMaintenanceModel::BeginLoad(bool ask, const char* partner) {
    // A No returns before anything is cleared, so the present rows stay.
    if (ask && !Ask(std::string("Are you sure you want to load ") + partner + " hotels?",
                    std::string("Load ") + partner + " Hotels?"))
        return nullptr;
    // The list is emptied before the location is looked up: without a current location the caller
    // gets null and the list stays empty.
    ClearUnknownHotelList();
    UpdateRowListButtons();
    return CurrentLocation();
}

bool HotelMaintenanceModel::RequestList(const std::string& scriptAndQuery, int travelSiteId, const char* siteLabel) {
    const AdminResult result = GetPartnerHotelList(scriptAndQuery);
    // False means only that the request failed; a reply that lists no hotels still counts as
    // loaded.
    if (!result.succeeded) return false;
    if (travelSiteId == kOneTravelSiteID)
        LoadOneTravelHotelList(result.reply);
    else
        LoadSiteHotelList(result.reply, travelSiteId, siteLabel);
    return true;
}

void HotelMaintenanceModel::LoadByCity(int travelSiteId, const char* siteLabel, const char* cityScript,
                                       const char* stateScript, bool matchAfter) {
    const char* partner = travelSiteId == kTravelwebPartnerSiteID ? "Travelweb" : "Orbitz";
    // The filter must be read first, and a field that cannot be taken stops the command while the
    // old rows are still there.
    if (!Read()) return;
    const CNameValue* location = BeginLoad(!m_bAutomatic, partner);
    if (!location) return;
    const std::string filter(rf::TrimText(m_strListFilter));
    if (!filter.empty()) {
        bool loaded = false;
        // The word "State" as the filter asks for the whole state of the current location.
        if (rf::EqualsNoCase(filter, "State")) {
            loaded = RequestList(StateQuery(stateScript, location->Get("State")), travelSiteId, siteLabel);
        } else {
            // "Boston,MA" gives the place "Boston" and the state "MA". Without a comma the whole
            // filter is the place and the state comes from the location.
            const std::size_t comma = filter.find(',');
            const std::string place = filter.substr(0, comma);
            const std::string state =
                FilterState(comma == std::string::npos ? location->Get("State") : filter.substr(comma + 1));
            loaded = RequestList(CityQuery(cityScript, place, state), travelSiteId, siteLabel);
        }
        if (loaded && matchAfter) AutoMatchAliases();
        Show();
        return;
    }
    // Every city of the location's hotels, once each (the texts lower-cased).
    std::set<std::string> places;
    // Lower-casing makes "Boston,MA" and "BOSTON,ma" one entry, so a city is requested once
    // however its hotels spell it.
    if (ctx_.HotelMap)
        for (const HotelRecord* hotel : *ctx_.HotelMap)
            if (hotel->GetInt("LocationID") == m_nLocationID)
                places.insert(rf::ToLower(hotel->Get("City") + "," + hotel->Get("State")));
    for (const std::string& text : places) {
        const std::size_t comma = text.find(',');
        // The result is ignored on purpose of the loop: a city whose request fails does not keep
        // the remaining ones from loading.
        RequestList(CityQuery(cityScript, text.substr(0, comma), FilterState(text.substr(comma + 1))), travelSiteId,
                    siteLabel);
    }
    // Matching waits until the last city is in, so it runs once over the rows of all replies.
    if (matchAfter) AutoMatchAliases();
    Show();
}

void HotelMaintenanceModel::OnLoadTravelweb() {
    LoadByCity(kTravelwebPartnerSiteID, kTravelwebLabel, "RF_GetTravelwebODDInfo.asp",
               "RF_GetTravelwebODDInfoByState.asp", true);
}

// Unlike Travelweb, these rows are matched at once only in an automated run; otherwise they stay
// listed until a command matches them.
void HotelMaintenanceModel::OnLoadOrbitz() {
    LoadByCity(kOrbitzInternalSiteID, kOrbitzLabel, "RF_GetOrbitzHotelInfo.asp", "RF_GetOrbitzHotelInfoByState.asp",
               m_bAutomatic != 0);
}

void HotelMaintenanceModel::OnLoadTravelwebByState() {
    const CNameValue* location = BeginLoad(true, "Travelweb");
    if (!location) return;
    if (RequestList(StateQuery("RF_GetTravelwebODDInfoByState.asp", location->Get("State")), kTravelwebPartnerSiteID,
                    kTravelwebLabel))
        AutoMatchAliases();
    Show();
}

void HotelMaintenanceModel::OnLoadOneTravel() {
    const CNameValue* location = BeginLoad(true, "OneTravel");
    if (!location) return;
    // Asks by the location's name, not by its hotels' cities, and starts no matching.
    RequestList(std::string("RF_GetOneTravelHotelInfo.asp?Location=") + QueryEncode(location->Get("Name")),
                kOneTravelSiteID, kOneTravelLabel);
    Show();
}

void HotelMaintenanceModel::OnLoadOneTravelByState() {
    const CNameValue* location = BeginLoad(true, "OneTravel");
    if (!location) return;
    RequestList(StateQuery("RF_GetOneTravelHotelInfoByState.asp", location->Get("State")), kOneTravelSiteID,
                kOneTravelLabel);
    Show();
}

void HotelMaintenanceModel::AddPartnerRow(const CNameValue& partner, int travelSiteId, const std::string& alias,
                                          const std::string& siteLabel, const std::string& costText,
                                          std::unordered_set<std::string>& known) {
    // Tested with the alias as the partner gave it, before any cleaning. Without the callback no
    // hotel is held back here.
    if (ctx_.knowsSiteHotel && ctx_.knowsSiteHotel(alias, travelSiteId, m_nLocationID)) return;
    std::string name = partner.Get("Name");
    rf::ReplaceAll(name, "'", "");
    // Must come before the plain "&" is replaced, or "Bed &amp; Breakfast" would end up with
    // "andamp;" in its name.
    rf::ReplaceAll(name, "&amp;", "and");
    rf::ReplaceAll(name, " & ", " and ");
    rf::ReplaceAll(name, "&", "and");
    TitleCase(name);
    // A row cut short, without a name, is of no use to anyone: it is passed over.
    if (rf::TrimText(name).empty()) return;
    // The insert both tests and records the key. Of two hotels whose cleaned names differ only in
    // case, the first one stays.
    if (!known.insert(RowKey(travelSiteId, name)).second) return;  // the site lists the name once

    std::string address = partner.Get("Address");
    TitleCase(address);
    NumberWordToDigits(address);
    auto record = std::make_unique<UnknownHotelRecord>();
    record->Set("HotelName", name);
    record->Set("Alias", alias);
    record->Set("Address", address);
    record->Set("City", partner.Get("City"));
    record->Set("State", partner.Get("State"));
    record->Set("Zip", "n/a");
    record->Set("Country", partner.Get("Country"));
    record->SetInt("Class", 0);
    record->SetInt("TravelSiteID", travelSiteId);
    // Taken before the move below empties the unique_ptr; the list then owns the record, and the
    // row refers to it.
    UnknownHotelRecord* kept = record.get();
    if (!ctx_.UnknownHotelList) return;
    ctx_.UnknownHotelList->Add(std::move(record));
    // The order must follow RowColumn: the name stands in the kColAlias column, while the alias
    // itself, for sites other than OneTravel, is shown in the cost column.
    const std::string cells[kRowColumnCount] = {name,      address, kept->Get("City"), kept->Get("State"),
                                                siteLabel, costText};
    AppendRow(kept, cells);
}

void HotelMaintenanceModel::LoadPartnerList(std::string_view reply, int travelSiteId, const std::string& siteLabel) {
    CNameValueList partners;
    ParseReplyTableToList(&partners, reply, "HotelHeader", "Hotels", "Hotel");
    std::unordered_set<std::string> known;
    // Starts from the rows already listed, so a hotel returned for two cities of one load gets a
    // single row.
    if (ctx_.UnknownHotelList)
        for (const UnknownHotelRecord* r : *ctx_.UnknownHotelList)
            known.insert(RowKey(r->GetInt("TravelSiteID"), r->Get("HotelName")));
    const bool byName = travelSiteId == kOneTravelSiteID;
    for (const CNameValue* partner : partners) {
        // OneTravel names its hotels by their names, the others by "ChainCode:PropertyID"; a row
        // without its key cannot name the hotel on the partner's site.
        const std::string alias = byName ? std::string(rf::TrimText(partner->Get("Name")))
                                         : partner->Get("ChainCode") + ":" + partner->Get("PropertyID");
        // "HI" and "1234" give the alias "HI:1234". The joined form holds at least the colon and
        // is never empty, so for these sites the PropertyID itself is tested.
        if (byName ? alias.empty() : partner->Get("PropertyID").empty()) continue;
        AddPartnerRow(*partner, travelSiteId, alias, siteLabel, byName ? std::string() : alias, known);
    }
    // The list places its rows by their first column's text.
    SortRowsByFirstText();
    UpdateRowListButtons();
    Show();
}

// Takes a reply already received and adds to the list without emptying it.
void HotelMaintenanceModel::LoadSiteHotelList(std::string_view reply, int travelSiteId, const std::string& siteLabel) {
    LoadPartnerList(reply, travelSiteId, siteLabel);
}

void HotelMaintenanceModel::LoadOneTravelHotelList(std::string_view reply) {
    LoadPartnerList(reply, kOneTravelSiteID, kOneTravelLabel);
}
