// Finding a site's hotel among the database's hotels from the site threads.
//
// The main dialog publishes its HotelMap and AliasLookup to the engine threads (g_pHotelMap and
// g_pAliasLookup) together with its HotelLookupLock. Every change of the two maps holds that lock,
// and so does the thread lookup; lookups on the main thread take no lock, since only the main
// thread changes the maps.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

class CNameValue;
class CRoomfinchDlg;

// The lock published with the two maps; null until then.
extern std::atomic<std::recursive_mutex*> g_pHotelLookupLock;

// Publishes the dialog's HotelMap, AliasLookup and HotelLookupLock to the engine threads (the
// start-up calls it once the alias lookup is built); null withdraws them. Call it on the main
// thread while no site thread runs.
void PublishHotelLookup(CRoomfinchDlg* dlg);

// The alias-lookup key of a site's hotel name: "%d-%d-%s" of TravelSiteID, LocationID and name.
std::string AliasLookupKey(int travelSiteId, int locationId, std::string_view siteHotelName);

// The lookup for site threads: the HotelMap record of the site's hotel name, or null when none
// matches or the maps are not published yet. Callers use the answer only as matched or not and
// never read the record on their thread.
CNameValue* FindHotelBySiteNameFromThread(const char* siteHotelName, int travelSiteId, int locationId);
