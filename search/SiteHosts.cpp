#include "search/SiteHosts.h"

#include <algorithm>

#include "platform/ConfFile.h"

namespace rf {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

const std::vector<SiteHostEntry>& SiteHostTable() {
    // One row per host setting of an engine: {engine, setting, default host under ".test"}.
    // Each engine adds its rows here.
    static const std::vector<SiteHostEntry> table = {
        {"Orbitz", "SearchHost", "www.orbitz.test"},  // also the main dialog's Orbitz host option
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
        if (SameNoCase(e.engine, engine) && SameNoCase(e.setting, setting)) return SiteHostOf(e);
    return std::string();
}

std::vector<std::string> AllSiteHosts() {
    std::vector<std::string> hosts;
    for (const SiteHostEntry& e : SiteHostTable()) {
        std::string h = SiteHostOf(e);
        for (char& c : h)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (std::find(hosts.begin(), hosts.end(), h) == hosts.end()) hosts.push_back(std::move(h));
    }
    return hosts;
}

}  // namespace rf
