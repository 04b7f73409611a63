// Finding a site's hotel among the database's hotels from the site threads.
//
// The main dialog publishes its HotelMap and AliasLookup to the engine threads (g_pHotelMap and
// g_pAliasLookup, set by the start-up right after it builds the alias lookup); building the alias
// lookup publishes the dialog's HotelLookupLock with them. Every change of the two maps holds that
// lock, and so does the thread lookup; lookups on the main thread take no lock, since only the
// main thread changes the maps.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

class CNameValue;
class CRoomfinchDlg;

// A hotel of the database as a location reply gives it: one record of HotelMap, keyed "HotelID".
using HotelRecord = CNameValue;

// The lock published with the two maps; null until the first alias lookup is built.
extern std::atomic<std::recursive_mutex*> g_pHotelLookupLock;

// A member of the main dialog that withdraws the published maps and lock when the dialog goes
// (before its maps and lock are destroyed), so no later lookup reaches freed memory.
class HotelLookupPublication {
public:
    explicit HotelLookupPublication(CRoomfinchDlg* dlg) : dlg_(dlg) {}
    ~HotelLookupPublication();
    HotelLookupPublication(const HotelLookupPublication&) = delete;
    HotelLookupPublication& operator=(const HotelLookupPublication&) = delete;

private:
    CRoomfinchDlg* dlg_;
};

// The alias-lookup key of a site's hotel name: "%d-%d-%s" of TravelSiteID, LocationID and name.
std::string AliasLookupKey(int travelSiteId, int locationId, std::string_view siteHotelName);

// The lookup for site threads: the HotelMap record of the site's hotel name, or null when none
// matches or the maps are not published yet. Callers use the answer only as matched or not and
// never read the record on their thread.
HotelRecord* FindHotelBySiteNameFromThread(const char* siteHotelName, int travelSiteId, int locationId);
