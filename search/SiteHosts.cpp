#include "search/SiteHosts.h"

#include <algorithm>

#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"

namespace rf {
const std::vector<SiteHostEntry>& SiteHostTable() {
    // One row per host setting of an engine: {engine, setting, default host under ".test"}.
    // Each engine adds its rows here.
    static const std::vector<SiteHostEntry> table = {
        {"Orbitz", "SearchHost", "www.orbitz.test"},  // also the main dialog's Orbitz host option
        {"Expedia", "SearchHost", "www.expedia.test"},
        {"YahooMap", "SearchHost", "maps.yahoo.test"},  // the Yahoo map site of hotel maintenance
    };
    return table;
}

std::string SiteHostSettingName(const SiteHostEntry& entry) {
    std::string name(entry.engine);
    name += '.';
    name += entry.setting;
    return name;
}

std::string SiteHostOf(const SiteHostEntry& entry) {
    std::string host = Settings().Get(SiteHostSettingName(entry));
    return host.empty() ? std::string(entry.defaultHost) : host;
}

std::string SiteHost(std::string_view engine, std::string_view setting) {
    for (const SiteHostEntry& e : SiteHostTable())
        if (EqualsNoCase(e.engine, engine) && EqualsNoCase(e.setting, setting)) return SiteHostOf(e);
    return std::string();
}

std::vector<std::string> AllSiteHosts() {
    std::vector<std::string> hosts;
    for (const SiteHostEntry& e : SiteHostTable()) {
        std::string h = ToLower(SiteHostOf(e));
        if (std::find(hosts.begin(), hosts.end(), h) == hosts.end()) hosts.push_back(std::move(h));
    }
    return hosts;
}

}  // namespace rf
