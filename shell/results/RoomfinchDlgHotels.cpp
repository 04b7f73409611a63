// The main dialog's hotel data: finding a site's hotel through the alias keys, the alias lookup
// built from the alias map, a location's downloaded hotels, aliases and coupons applied, purged
// and trimmed, the site slot of a site and the freeing of the result table.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "results/HotelLookup.h"
#include "results/ResultTable.h"
#include "search/SiteSearch.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"

// The lock of the dialog whose hotel data is published, null before BuildAliasLookup has run and
// after that dialog's publication ends. Site threads reach the lock through it without knowing the
// dialog.
std::atomic<std::recursive_mutex*> g_pHotelLookupLock{nullptr};

// Withdraws the published pointers, but only when the published lock is this dialog's own, so
// another dialog's publication stays in place.
HotelLookupPublication::~HotelLookupPublication() {
    std::recursive_mutex* lock = &dlg_->HotelLookupLock;
    if (g_pHotelLookupLock.load() != lock) return;
    {
        // A lookup already holding the lock finishes with the maps before the pointers go; one
        // that gets the lock afterwards finds them null and reports no hotel.
        std::lock_guard<std::recursive_mutex> hold(*lock);
        if (g_pAliasLookup == &dlg_->AliasLookup) g_pAliasLookup = nullptr;
        if (g_pHotelMap == &dlg_->HotelMap) g_pHotelMap = nullptr;
    }
    g_pHotelLookupLock.store(nullptr);
}

// Site 2, location 15 and "Grand Inn" give "2-15-Grand Inn". BuildAliasLookup writes its entries
// with this key and LookUpHotel reads with it, so the format can only change for both together.
// The name comes last, so dashes within it do not blur the two numbers.
std::string AliasLookupKey(int travelSiteId, int locationId, std::string_view siteHotelName) {
    std::string key = rf::FormatInt(travelSiteId);
    key += '-';
    key += rf::FormatInt(locationId);
    key += '-';
    key += siteHotelName;
    return key;
}

namespace {

HotelRecord* LookUpHotel(const CNameValue& aliasLookup, const CNameValueMap& hotelMap, std::string_view name,
                         int travelSiteId, int locationId) {
    // An ID of 0 stands for an unknown name. A known name still gives null when its hotel is not
    // in the map.
    const int hotelId = aliasLookup.GetInt(AliasLookupKey(travelSiteId, locationId, name));
    if (hotelId == 0) return nullptr;
    return hotelMap.FindByInt("HotelID", hotelId);
}

// The HotelID of an alias key "TravelSiteID-HotelID"; 0 when the key has no '-'.
int AliasKeyHotel(std::string_view key) {
    const std::size_t dash = key.find('-');
    if (dash == std::string_view::npos) return 0;
    // "2-1234" gives 1234, the number after the first dash.
    return static_cast<int>(rf::LeadingInt(key.substr(dash + 1)));
}

}  // namespace

HotelRecord* FindHotelBySiteNameFromThread(const char* siteHotelName, int travelSiteId, int locationId) {
    std::recursive_mutex* lockPtr = g_pHotelLookupLock.load();
    if (!lockPtr || !siteHotelName) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(*lockPtr);
    // Tested only once the lock is held, because the publication's destructor clears both pointers
    // under it.
    if (!g_pAliasLookup || !g_pHotelMap) return nullptr;
    return LookUpHotel(*g_pAliasLookup, *g_pHotelMap, siteHotelName, travelSiteId, locationId);
}

// The same lookup on this dialog's own maps; unlike the thread version it takes no lock itself.
HotelRecord* CRoomfinchDlg::FindHotelBySiteName(std::string_view siteHotelName, int travelSiteId,
                                                int locationId) const {
    return LookUpHotel(AliasLookup, HotelMap, siteHotelName, travelSiteId, locationId);
}

// Turns the alias map round: "2-1234" with the name "Grand Inn", for a hotel in location 15,
// becomes "2-15-Grand Inn" with the value 1234. The location is taken from the hotel's record, so
// aliases of hotels that are not loaded are left out.
void CRoomfinchDlg::BuildAliasLookup() {
    g_pHotelLookupLock.store(&HotelLookupLock);
    // The engines ask through the search library, which knows nothing of the hotel data.
    SetSiteHotelLookup([](const char* name, int travelSiteId, int locationId) {
        // Only found or not found is handed on; the record itself stays with the hotel map.
        return FindHotelBySiteNameFromThread(name, travelSiteId, locationId) != nullptr;
    });
    // The lock is recursive, since ApplyLocationBody already holds it when it calls this.
    std::lock_guard<std::recursive_mutex> lock(HotelLookupLock);
    AliasLookup.RemoveAll();
    for (const auto& [key, stored] : AliasMap) {
        const int travelSiteId = static_cast<int>(rf::LeadingInt(key));
        const int hotelId = AliasKeyHotel(key);
        if (hotelId == 0) continue;
        const CNameValue* hotel = HotelMap.FindByInt("HotelID", hotelId);
        if (!hotel) continue;
        AliasLookup.SetInt(AliasLookupKey(travelSiteId, hotel->GetInt("LocationID"), CNameValue::Unwrap(stored)),
                           hotelId);
    }
    // Comes last, as the merge's index is refreshed from the finished lookup and the hotel map.
    MergeHotels.Refresh(AliasLookup, HotelMap);
}

// A negative result means the site has no column in this search; MergeHotelRate drops such offers.
int CRoomfinchDlg::SiteColumnIndex(int travelSiteId) const { return MergeValues.SlotOf(SiteColumns, travelSiteId); }

void CRoomfinchDlg::FreeResults() { ResultTable.RemoveAll(); }

bool CRoomfinchDlg::ApplyLocationBody(int locationId, double version, std::string_view locationReply) {
    // The hotel map and the alias lookup are not rebuilt while the threads of a search run.
    if (m_nOutstandingSites > 0 && m_nNextSite > 0) return false;
    // A failed reply (a status other than 200, an error page, a cut reply without the hotel table)
    // leaves the location as it was.
    if (FailedStatus(locationReply) || GetReplyValue("HotelHeader", locationReply).empty() ||
        locationReply.find("Hotels=") == std::string_view::npos) {
        return false;
    }
    // Held over the whole exchange, so a lookup from a site thread meets the old hotels or the new
    // ones, not a half-filled map.
    std::lock_guard<std::recursive_mutex> lock(HotelLookupLock);
    // Must precede the parsing: it deletes by LocationID and would take the newly read hotels as
    // well.
    PurgeLocationHotels(locationId, version);
    ParseReplyTableToMap(&HotelMap, locationReply, "HotelHeader", "Hotels", "Hotel");
    AliasMap.ParseAssignments(GetReplyValue("HotelAliases", locationReply), '|');
    ParseReplyTableToList(&CouponList, locationReply, "CouponHeader", "Coupons", "Coupon");
    ApplyHotelUseFlags();
    // Needs the new hotels and aliases in place. It also refreshes the merge's index, whose
    // entries point at hotel records that the purge has just deleted.
    BuildAliasLookup();
    return true;
}

// Stamps the location as current even when it has no hotels, then removes its hotels and, by their
// IDs, their aliases and coupons.
void CRoomfinchDlg::PurgeLocationHotels(int locationId, double version) {
    std::lock_guard<std::recursive_mutex> lock(HotelLookupLock);
    if (CNameValue* location = LocationList.FindByInt("LocationID", locationId)) {
        location->SetDouble("Version", version);
        location->SetBool("NeedsUpdating", 0);
    }
    std::unordered_set<int> removed;
    CNameValueMap::POSITION pos = HotelMap.GetStartPosition();
    while (pos) {
        // GetNext moves the position on before the hotel is removed, so the walk can continue; the
        // ID is noted first for the two loops below.
        CNameValue* hotel = HotelMap.GetNext(pos);
        if (hotel->GetInt("LocationID") != locationId) continue;
        removed.insert(hotel->GetInt("HotelID"));
        HotelMap.Remove(hotel, true);
    }
    if (removed.empty()) return;
    CNameValue::POSITION apos = AliasMap.GetStartPosition();
    std::string key, value;
    while (apos) {
        AliasMap.GetNextAssoc(apos, key, value);
        // With 1234 removed, "2-1234" and "5-1234" go and "2-99" stays. Keys without a dash name
        // no hotel and are kept.
        if (key.find('-') != std::string::npos && removed.count(AliasKeyHotel(key))) AliasMap.RemoveKey(key);
    }
    CNameValueList::POSITION cpos = CouponList.GetHeadPosition();
    while (cpos) {
        CNameValue* coupon = CouponList.GetNext(cpos);
        if (removed.count(coupon->GetInt("HotelID"))) CouponList.RemoveAndDelete(coupon);
    }
}

// Keeps the hotels of one location only, together with the aliases that belong to them.
void CRoomfinchDlg::TrimStoreToLocation(int locationId) {
    std::lock_guard<std::recursive_mutex> lock(HotelLookupLock);
    CNameValueMap::POSITION pos = HotelMap.GetStartPosition();
    while (pos) {
        CNameValue* hotel = HotelMap.GetNext(pos);
        if (hotel->GetInt("LocationID") != locationId) HotelMap.Remove(hotel, true);
    }
    CNameValue::POSITION apos = AliasMap.GetStartPosition();
    std::string key, value;
    while (apos) {
        AliasMap.GetNextAssoc(apos, key, value);
        // Tested against what is left in the map, so aliases of hotels that were not loaded go
        // too; the hotels must therefore be trimmed first.
        if (key.find('-') != std::string::npos && !HotelMap.FindByInt("HotelID", AliasKeyHotel(key))) {
            AliasMap.RemoveKey(key);
        }
    }
    for (CNameValue* location : LocationList) {
        // The other locations keep their version number, so it is this mark that makes
        // RefreshLocationForHotelFilter download them again.
        if (location->GetInt("LocationID") != locationId) location->SetBool("NeedsUpdating", 1);
    }
    // Empties the whole list, the kept location's coupons included; ApplyLocationBody adds coupons
    // again from a reply.
    CouponList.DeleteAll();
}
