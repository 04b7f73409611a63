// Helpers of the search start and run that the side-by-side page, the progress dialog and the
// main dialog share: which sites a search covers (the same rule, in the same order, gives the
// contexts, the grid's site columns and the progress rows), the stay's nights, the connection
// limit, and the hooks through which the search run reports to an automated run and to the hotel
// maintenance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SystemTime.h"

class CNameValue;
class CNameValueList;
struct SiteSearchContext;
class SiteSlotTable;

namespace rf {

// A site record's "UseWebsite" is set ("TRUE", or the number 1).
bool UsesWebsite(const CNameValue& site);
// "%d-%d" of a LocationID and a TravelSiteID: the site map's key.
std::string SiteMapKey(int locationId, int travelSiteId);
// The site is searched for the location: it is used and the site map has its entry.
bool IsSearchedSite(const CNameValue& site, int locationId, const CNameValueList& siteMap);
// The searched sites of the login's site list, in list order: site slot k is entry k.
std::vector<CNameValue*> SearchedSites(const CNameValueList& sites, int locationId, const CNameValueList& siteMap);

// Nights of a stay: (check-out at 12:00 - check-in at 11:00) / 86,400 seconds, integer division
// (so a stay across a change of daylight saving time counts right). 0 when a date is not valid.
int StayNights(const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut);
// Seconds of a local date at the given hour; -1 when the date is not valid.
long long LocalSeconds(const SYSTEMTIME& date, int hour);

// The connection limit of the search run: 2, 4, 6 or 8; any other value (a corrupt settings file)
// reads as the default 6.
int ValidMaxSiteThreads(int value);
constexpr int kDefaultMaxSiteThreads = 6;

// Starts the thread of one site on its context. The search run starts every site thread through
// one of these; the program's is StartSiteSearchThread, tests give their own.
using SiteThreadStarter = std::function<void(std::shared_ptr<SiteSearchContext>, std::shared_ptr<SiteSlotTable>)>;

// The output file an automated run writes for the user's roles: the first role of this order
// that the user has (VegasComUser; Hotelier or AllowFullMarketSearches; OrbitzUser;
// TravelwebAutomation; CendantUser; AllowTextOutput or Admin), None without any of them.
enum class AutomationExport { None, VegasCom, ResultsCsv, OrbitzUser, Travelweb, Cendant, NightlyRateCsv };
AutomationExport AutomationExportFor(const CNameValue& user);

// What the search run tells an automated search run (the Search Automation window) and the hotel
// maintenance, at the points where a search reports a site, ends or is stopped. The automation
// and maintenance windows fill these in when they exist; an empty hook is not called, so without
// them those steps do nothing.
struct SearchRunHooks {
    std::function<void(int travelSiteId, int count)> CountSiteResults;
    std::function<void(int status)> SetItemStatus;  // 2 after a finished search, 4 after a stopped one
    std::function<void()> RunNextQueueItem;
    // The outputs of the run's current item: alias editing, coordinates, the output file (written
    // by the writer of the user's roles) and the HTML output file.
    std::function<void(AutomationExport writer)> WriteAutomationOutputs;
    // The alias maintenance after a search (option 0) for an administrator with -editaliases.
    std::function<void(int option)> RunEditAliases;
};

}  // namespace rf
