/*
 * Works out, from login records and dates, what a search covers and how it runs. SearchedSites
 * filters the site list through IsSearchedSite, which needs both the site's own flag and an entry
 * in the site map. StayNights builds on LocalSeconds and treats its -1 as an invalid date.
 */
#include "search/SearchRun.h"

#include <optional>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"

namespace rf {

bool UsesWebsite(const CNameValue& site) { return site.GetBool("UseWebsite") || site.GetInt("UseWebsite") == 1; }

std::string SiteMapKey(int locationId, int travelSiteId) {
    // The dash keeps pairs apart: 1 and 23 give "1-23", 12 and 3 give "12-3".
    return FormatInt(locationId) + "-" + FormatInt(travelSiteId);
}

bool IsSearchedSite(const CNameValue& site, int locationId, const CNameValueList& siteMap) {
    if (!UsesWebsite(site)) return false;
    return siteMap.FindByString("LocationID-TravelSiteID", SiteMapKey(locationId, site.GetInt("TravelSiteID"))) !=
           nullptr;
}

std::vector<CNameValue*> SearchedSites(const CNameValueList& sites, int locationId, const CNameValueList& siteMap) {
    // Holds the list's own pointers, not copies of the records, so the result must not outlive
    // them.
    std::vector<CNameValue*> out;
    for (CNameValue* site : sites)
        if (IsSearchedSite(*site, locationId, siteMap)) out.push_back(site);
    return out;
}

long long LocalSeconds(const SYSTEMTIME& date, int hour) {
    std::optional<CTime> t = CTime::FromLocal(date.wYear, date.wMonth, date.wDay, hour);
    return t ? static_cast<long long>(t->GetTime()) : -1;
}

int StayNights(const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut) {
    const long long in = LocalSeconds(checkIn, 11);
    const long long out = LocalSeconds(checkOut, 12);
    if (in < 0 || out < 0) return 0;
    // The extra hour absorbs a clock change: one night is normally 25 hours, or 24 when clocks go
    // forward, and both divide to 1.
    return static_cast<int>((out - in) / 86400);
}

int ValidMaxSiteThreads(int value) {
    return value == 2 || value == 4 || value == 6 || value == 8 ? value : kDefaultMaxSiteThreads;
}

AutomationExport AutomationExportFor(const CNameValue& user) {
    auto is = [&](const char* role) { return user.GetInt(role) == 1; };
    // The order decides for a user with several roles: Hotelier with Admin gives ResultsCsv.
    if (is("VegasComUser")) return AutomationExport::VegasCom;
    if (is("Hotelier") || is("AllowFullMarketSearches")) return AutomationExport::ResultsCsv;
    if (is("OrbitzUser")) return AutomationExport::OrbitzUser;
    if (is("TravelwebAutomation")) return AutomationExport::Travelweb;
    if (is("CendantUser")) return AutomationExport::Cendant;
    if (is("AllowTextOutput") || is("Admin")) return AutomationExport::NightlyRateCsv;
    return AutomationExport::None;
}

}  // namespace rf
