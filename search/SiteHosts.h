// The host names of the travel sites, shared by the engines and the stand-in.
//
// Each row names one host setting of one engine: the setting's name in roomfinch.conf is
// "<Engine>.<Setting>" (as "Expedia.SearchHost") and its default is a name under the reserved
// ".test" domain, which the stand-in answers. A user points a site at its real host by setting the
// key in roomfinch.conf. The engines ask SiteHost() for the host to use; the stand-in serves (and
// names in its certificate) every host of AllSiteHosts(), so it answers exactly what the engines
// ask for.
//
// Adding a site: its engine registers one row per host setting from its own file (`.hosts` of its
// RegisterEngineSite, search/SiteRegistry.h) and reads it with rf::SiteHost("Expedia", "SearchHost").
// Its other settings (credentials, affiliate ids, texts it sends) are registered beside them
// (`.settings`) and read with rf::SiteSetting("Expedia", "SalesPhone").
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

// Every row: the program's own (the Orbitz host of the main dialog's option), then the registered
// engines' rows by engine name; a row that names a setting already in the table is left out.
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

// The other settings of the sites, each with its value when roomfinch.conf does not set it.
struct SiteSettingEntry {
    std::string_view engine;
    std::string_view setting;
    std::string_view defaultValue;
    bool secret = false;
};
// Every registered setting, by engine name, each once.
const std::vector<SiteSettingEntry>& SiteSettingTable();
// roomfinch.conf's "<engine>.<setting>" when set (an empty value included: a site may be sent an
// empty text), else the registered default; "" for a setting nobody registered.
std::string SiteSetting(std::string_view engine, std::string_view setting);

}  // namespace rf
