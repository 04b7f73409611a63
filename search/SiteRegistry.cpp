/*
 * Collects the engines' registrations in one list kept sorted by engine name, from which the host,
 * setting and batch tables are read.
 */
#include "search/SiteRegistry.h"

#include <algorithm>

namespace rf {
namespace {

std::vector<EngineSite>& Registry() {
    // Built on first use, so registration works whichever source file is initialised first.
    static std::vector<EngineSite> sites;
    return sites;
}

}  // namespace

RegisterEngineSite::RegisterEngineSite(EngineSite site) {
    std::vector<EngineSite>& sites = Registry();
    auto at = std::upper_bound(sites.begin(), sites.end(), site.engine,
                               [](std::string_view name, const EngineSite& s) { return name < s.engine; });
    sites.insert(at, std::move(site));
}

const std::vector<EngineSite>& EngineSites() { return Registry(); }

std::vector<EngineRow> BatchEngineRows() {
    std::vector<EngineRow> rows;
    for (const EngineSite& s : Registry()) rows.insert(rows.end(), s.batchRows.begin(), s.batchRows.end());
    // Stable, so rows with equal keys stay in engine-name order.
    std::stable_sort(rows.begin(), rows.end(), [](const EngineRow& a, const EngineRow& b) { return a.key < b.key; });
    return rows;
}

}  // namespace rf
