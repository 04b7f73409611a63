/*
 * Joins the settings registered by the engines with the values in the configuration file. Two
 * tables are built once, on first use, from EngineSites(), and hold only names and defaults. The
 * configuration is asked again at each lookup, through SiteHostOf for hosts and directly in
 * SiteSetting for the rest. Because the tables are never rebuilt, the first call must come after
 * the engines have registered.
 */
#include "search/SiteHosts.h"

#include <algorithm>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "search/SiteRegistry.h"

namespace rf {
namespace {

// Linear search by engine and setting, ignoring case. Both tables use it while they are being
// built, so the first row with a name wins.
template <class Row>
bool Named(const std::vector<Row>& rows, std::string_view engine, std::string_view setting) {
    return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
        return EqualsNoCase(r.engine, engine) && EqualsNoCase(r.setting, setting);
    });
}

}  // namespace

const std::vector<SiteHostEntry>& SiteHostTable() {
    static const std::vector<SiteHostEntry> table = [] {
        // The program's own rows: the main dialog's Orbitz host option defaults to the first; the
        // second is the Yahoo map site, where hotel maintenance geocodes.
        std::vector<SiteHostEntry> rows = {{"Orbitz", "SearchHost", "www.orbitz.test"},
                                           {"YahooMap", "SearchHost", "maps.yahoo.test"}};
        for (const EngineSite& site : EngineSites())
            for (const HostSetting& h : site.hosts)
                if (!Named(rows, site.engine, h.setting)) rows.push_back({site.engine, h.setting, h.defaultHost});
        return rows;
    }();
    return table;
}

const std::vector<SiteSettingEntry>& SiteSettingTable() {
    static const std::vector<SiteSettingEntry> table = [] {
        std::vector<SiteSettingEntry> rows;
        for (const EngineSite& site : EngineSites())
            for (const SiteSettingDefault& s : site.settings)
                if (!Named(rows, site.engine, s.name)) rows.push_back({site.engine, s.name, s.value, s.secret});
        return rows;
    }();
    return table;
}

std::string SiteSetting(std::string_view engine, std::string_view setting) {
    for (const SiteSettingEntry& e : SiteSettingTable()) {
        if (!EqualsNoCase(e.engine, engine) || !EqualsNoCase(e.setting, setting)) continue;
        std::string name(e.engine);
        name += '.';
        name += e.setting;
        // The default goes into Get rather than being applied to an empty result, so a setting
        // deliberately left empty stays empty. SiteHostOf does the opposite, as an empty host
        // cannot be contacted.
        return Settings().Get(name, std::string(e.defaultValue));
    }
    return std::string();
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
        // Lower-casing comes before the comparison, so two settings that differ only in case give
        // one host.
        std::string h = ToLower(SiteHostOf(e));
        if (std::find(hosts.begin(), hosts.end(), h) == hosts.end()) hosts.push_back(std::move(h));
    }
    return hosts;
}

}  // namespace rf
