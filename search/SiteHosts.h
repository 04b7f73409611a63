// The host names of the travel sites, shared by the engines and the stand-in.
//
// Each row names one host setting of one engine: the setting's name in roomfinch.conf is
// "<Engine>.<Setting>" (as "Expedia.SearchHost") and its default is a name under the reserved
// ".test" domain, which the stand-in answers. A user points a site at its real host by setting the
// key in roomfinch.conf. The engines ask SiteHost() for the host to use; the stand-in serves (and
// names in its certificate) every host of AllSiteHosts(), so it answers exactly what the engines
// ask for.
//
// Adding a site: its engine adds one row per host setting to the table in search/SiteHosts.cpp,
//   {"Expedia", "SearchHost", "www.expedia.test"},
// and reads it with rf::SiteHost("Expedia", "SearchHost").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf {

struct SiteHostEntry {
    std::string_view engine;       // the engine's name, as in the dispatcher ("Expedia")
    std::string_view setting;      // the setting's name within the engine ("SearchHost")
    std::string_view defaultHost;  // the host used when roomfinch.conf does not set one
};

// Every row, in the order of the table.
const std::vector<SiteHostEntry>& SiteHostTable();

// "<Engine>.<Setting>".
std::string SiteHostSettingName(const SiteHostEntry& entry);

// The host of one row: roomfinch.conf's "<Engine>.<Setting>" when set and not empty, else the default.
std::string SiteHostOf(const SiteHostEntry& entry);

// The host to use: roomfinch.conf's "<engine>.<setting>" when set and not empty, else the row's
// default. "" when the table has no such row (engine and setting compare without regard to case).
std::string SiteHost(std::string_view engine, std::string_view setting);

// Every host of the table as SiteHost gives it, lower-cased, each once, in table order.
std::vector<std::string> AllSiteHosts();

}  // namespace rf
