// The argument lists of the further copies of the program that batch work starts: after an Orbitz
// batch run, and after an administrator's automated search run. Each list begins with "-Email" and
// the account's address; every switch and value is one element (the copy is started from the list,
// never through a shell, so a value with blanks stays whole and nothing is quoted). The password
// never goes on a list: the starter hands it over apart (CRoomfinchDlg::LaunchAnotherInstance).
#pragma once

#include <optional>
#include <string>
#include <vector>

class CNameValue;

namespace rf {

// An address a copy can be started for: not empty, and without a blank or a control byte (which
// could make the copy read a switch the address smuggled in).
bool RelaunchEmailAcceptable(const std::string& email);

// After an Orbitz batch run: "-Email" address, "-threads" n, "-OrbitzProperties" n, "-exceloutput"
// path, "-LaunchAnother", then those of "-close", "-notaxes", "-appendoutput", "-LoadNextOMH",
// "-LoadNextTravelweb", "-DS" whose switch is set. Nothing when the address is not acceptable.
std::optional<std::vector<std::string>> OrbitzRelaunchArguments(const CNameValue& user);

// After an automated search run, for a user whose "Admin" is 1 and only under "-LaunchAnother":
// "-Email" address, then with both "-editaliases" and "-edithotels" "-EditAliases", "-EditHotels",
// "-Timeout" n, "-LaunchAnother"; otherwise, only under "-DownloadImages", "-Timeout" n,
// "-LaunchAnother"; then those of "-MatchTop10", "-DownloadImages", "-SetImageURL", "-nomap",
// "-close" that apply. Nothing in every other case ("-editaliases" alone starts no copy).
std::optional<std::vector<std::string>> AdminRelaunchArguments(const CNameValue& user);

}  // namespace rf
