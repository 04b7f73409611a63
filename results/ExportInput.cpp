/*
 * Gives the export writers one way to read an ExportInput: a missing offer or night reads as 0,
 * the night count comes from one rule, and site names become header captions. Nothing here changes
 * the input.
 */
#include "results/ExportInput.h"

#include <algorithm>

#include "results/ResultTable.h"
#include "search/SiteNames.h"

namespace rf {

const SiteRate* ExportSlot(const HotelResult& result, int slot) { return result.Slot(slot); }

double NightRate(const SiteRate* rate, int night) {
    if (!rate || night < 0 || static_cast<std::size_t>(night) >= rate->pNightlyRates.size()) return 0;
    return rate->pNightlyRates[static_cast<std::size_t>(night)];
}

int ExportNights(const ExportInput& in) {
    int n = in.pageNights;
    if (!in.rows.empty() && in.rows.front().result) n = in.rows.front().result->nNights;
    // A first row of 5 nights in a search of 3 gives 3. A negative searchNights counts as 0,
    // because std::clamp needs an upper bound no lower than its lower one.
    return std::clamp(n, 0, std::max(in.searchNights, 0));
}

std::vector<std::string> SiteHeaderNames(const ExportInput& in, bool gridPage) {
    std::vector<std::string> names;
    names.reserve(in.sites.size());
    for (const ExportSite& site : in.sites) {
        const std::string& name = site.name;
        // The leading space is part of the match.
        if (name == " Direct") {
            names.emplace_back("Hotel Website");
        } else if (name == "HotelDiscounts") {
            names.emplace_back(kSiteNameHotelsCom);
        } else if (name == kSiteNamePlacesToStay) {
            names.emplace_back("WorldRes");
        } else if (gridPage && name == "WorldChoiceTravel") {
            names.emplace_back("Premire Travel Company");
        } else {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace rf
