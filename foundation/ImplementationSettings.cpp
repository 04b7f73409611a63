/*
 * Keeps the table of the shell's built-in values and lays roomfinch.conf over it. Loading fills
 * the shared rf::Settings() store and then the globals; later lookups ask that store first and
 * hand it the table's value as the fallback. Notes gathered while loading stay with the caller
 * until the trace can take them.
 */
#include "foundation/ImplementationSettings.h"

#include <cstring>

#include "foundation/FileUtil.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"

namespace rf {

// The table is a function-local static, built on the first call and kept until the program ends,
// so callers may hold the reference.
const std::vector<ImplementationSetting>& ShellSettings() {
    // The Parts name no real hosts: the built-in hosts are names under the reserved ".test" domain.
    static const std::vector<ImplementationSetting> table = {
        {setting::kServiceHost, "service.roomfinch.test", "host of every service request"},
        {setting::kServiceWebSite, "http://www.roomfinch.test", "server part of the service's pages"},
        {setting::kMapSite, "http://www.mapsite.test", "the outside map site (home page \"/home.aspx\")"},
        {setting::kAirfareURL, "http://www.airfare.test/default.asp?aid=1234567890", "Airfare button"},
        {setting::kRentalCarsURL, "http://www.rentalcars.test/default.asp?aid=1234567890", "Rental Cars button"},
        {setting::kVacationsURL, "http://www.vacations.test/default.asp?aid=1234567890", "Vacations button"},
        {setting::kGroupsURL, "http://www.groups.test/", "Groups button"},
        {setting::kCruisesURL, "http://www.cruises.test/", "Cruises button"},
        {setting::kPackagesURL, "http://www.packages.test/", "Packages button"},
        {setting::kBooksURL, "http://www.books.test/", "Books button"},
        {setting::kGroupsBookingPage, "http://www.groups.test/", "groups-booking page (captioned \"Book Groups\")"},
        {setting::kDistributionKey, "1234567890", "distribution key inside the built-in category links"},
        {setting::kGuestCredential, "_gvxq_", "e-mail and password of a guest login"},
        {setting::kUpdaterPublisherKey, "", "publisher key of program updates (PEM); empty: no update"},
        {setting::kBannerAdDomain, "adnetwork.test", "advertising network whose pages stay in the banner"},
    };
    return table;
}

std::string ShellSetting(const char* name) {
    // Names are compared with strcmp, so letter case counts here even though the file's keys
    // ignore it; pass the setting:: constants.
    for (const ImplementationSetting& s : ShellSettings())
        if (std::strcmp(s.name, name) == 0) return Settings().Get(name, s.builtInValue);
    return Settings().Get(name);
}

std::string ServicePage(const char* path) { return ShellSetting(setting::kServiceWebSite) + path; }

void LoadImplementationSettings(const std::string& folder, std::vector<std::string>& notes) {
    // No separator is added, so folder must end with one: "data" would give "dataroomfinch.conf".
    const std::string path = folder + "roomfinch.conf";
    if (!Settings().Load(path, [&notes](const std::string& note) { notes.push_back(note); }))
        notes.push_back("roomfinch.conf: cannot be read, built-in settings used");
    // Runs after a failed load too, so the globals are set either way.
    ApplySettingsToGlobals();
}

void TraceSettingsNotes(const std::vector<std::string>& notes) {
    if (!g_bStartupTrace) return;
    // The notes are not cleared, so a second call would write them again.
    for (const std::string& note : notes) AppendStartupDebug(g_nSessionLogId, note + "\r\n");
}

}  // namespace rf
