/*
 * Keeps the travel sites in one list sorted by name, which RegisterStandInSite constructors fill
 * and AddStandInSites walks to install their handlers on a StandIn.
 */
#include "tools/standin/Sites.h"

#include <algorithm>

#include "foundation/TextUtil.h"

namespace rf::standin {
namespace {

// A function-local static is built on first use, so registering objects in other files can fill it
// whatever order those files initialize in.
std::vector<StandInSite>& Registry() {
    static std::vector<StandInSite> sites;
    return sites;
}

}  // namespace

RegisterStandInSite::RegisterStandInSite(StandInSite site) {
    std::vector<StandInSite>& sites = Registry();
    auto at = std::upper_bound(sites.begin(), sites.end(), site.site,
                               [](std::string_view name, const StandInSite& s) { return name < s.site; });
    sites.insert(at, std::move(site));
}

const std::vector<StandInSite>& StandInSites() { return Registry(); }

const StandInSite* FindStandInSite(std::string_view site) {
    // The list is sorted with regard to case and this match ignores case, hence a scan, not a
    // binary search.
    for (const StandInSite& s : Registry())
        if (EqualsNoCase(s.site, site)) return &s;
    return nullptr;
}

void AddStandInSites(StandIn& standIn, const DemoData& data) {
    for (const StandInSite& s : Registry())
        if (s.add) s.add(standIn, data);
}

void AddAllSites(StandIn& standIn, const DemoData& data) {
    AddRoomfinchService(standIn, data);
    AddMapSites(standIn, data);
    AddStandInSites(standIn, data);
}

}  // namespace rf::standin
