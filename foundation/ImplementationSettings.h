// The shell's settings in roomfinch.conf (key = value lines in the data folder, keys without regard
// to case): the service's hosts, the addresses of the deployment, and the built-in key and
// credential the program carries, each with the value it has when the file does not name it.
// The other settings of the file are defined by their owners (each site's hosts and credentials in
// search/SiteHosts.h, the HTTP limits, Routes and CaFile in foundation/HttpClient.h).
#pragma once

#include <string>
#include <vector>

namespace rf {

struct ImplementationSetting {
    const char* name;          // key in roomfinch.conf
    const char* builtInValue;  // the value when the key is missing
    const char* role;
};

namespace setting {
// Host of every service request (the "-server" switch replaces it for one run).
inline constexpr char kServiceHost[] = "ServiceHost";
// The service's own web site, scheme and server without a trailing "/": the server part of every
// page of the service (support, progress, review, map, register and FAQ pages, thumbnails, login).
inline constexpr char kServiceWebSite[] = "ServiceWebSite";
// The outside map site, scheme and server without a trailing "/"; its home page is "/home.aspx".
inline constexpr char kMapSite[] = "MapSite";
// Built-in targets of the category buttons, used when the login reply gives a shorter text.
inline constexpr char kAirfareURL[] = "AirfareURL";
inline constexpr char kRentalCarsURL[] = "RentalCarsURL";
inline constexpr char kVacationsURL[] = "VacationsURL";
inline constexpr char kGroupsURL[] = "GroupsURL";
inline constexpr char kCruisesURL[] = "CruisesURL";
inline constexpr char kPackagesURL[] = "PackagesURL";
inline constexpr char kBooksURL[] = "BooksURL";
// The groups-booking partner's page: the Surf the Web page captions it "Book Groups" when the page
// comes titled "Untitled-1".
inline constexpr char kGroupsBookingPage[] = "GroupsBookingPage";
// The ten-digit distribution key inside the built-in airfare, rental-car and vacation links; the
// partner key of site 20 replaces it.
inline constexpr char kDistributionKey[] = "DistributionKey";
// The anonymous credential: e-mail and password of a guest login.
inline constexpr char kGuestCredential[] = "GuestCredential";
// The updater's publisher key (PEM); empty means no program update is started.
inline constexpr char kUpdaterPublisherKey[] = "UpdaterPublisherKey";
// The domain of the banner's advertising network: its pages (on that host or below it) stay in the
// banner.
inline constexpr char kBannerAdDomain[] = "BannerAdDomain";
}  // namespace setting

// Every setting of the shell, with its built-in value.
const std::vector<ImplementationSetting>& ShellSettings();

// The value of one of the shell's settings: rf::Settings() when the file names it, else its
// built-in value ("" for a name that is not in the table).
std::string ShellSetting(const char* name);

// A page on the service's web site: ShellSetting(kServiceWebSite) + path.
std::string ServicePage(const char* path);

// Loads folder + "roomfinch.conf" into rf::Settings() (a missing file leaves no settings) and
// applies it to the globals (ApplySettingsToGlobals). Each malformed line is skipped and its note
// appended to notes; a file that exists but cannot be read gives one note too. Call it at start-up
// before the command line is read and before any worker thread starts; the start-up trace is not
// known yet then, so hand the notes to TraceSettingsNotes once it is.
void LoadImplementationSettings(const std::string& folder, std::vector<std::string>& notes);

// Writes each note as one line of the start-up trace, when g_bStartupTrace is set.
void TraceSettingsNotes(const std::vector<std::string>& notes);

}  // namespace rf
