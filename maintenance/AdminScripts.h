// The service's admin scripts: the five form posts through which the maintenance dialogs change
// the hotel database, their bodies field by field, the test of each reply, and the raise of a
// location's version that tells the other clients to fetch the location again.
//
// Every post goes to "/Roomfinch/Scripts/Admin/<script>" on the admin host with HTTP
// authentication. The endpoint is read from roomfinch.conf on every post:
//   AdminHost      host of the admin scripts                          default admin.roomfinch.test
//   AdminScheme    "https" (certificate verified) or "http"           default https
//   AdminPort      TCP port                                            default 443 (80 for http)
//   AdminUser      HTTP user name of the posts                         no default
//   AdminPassword  HTTP password of the posts                          no default
// The credentials go over plain http only to a loopback host; without a user and a password
// nothing is posted. The password is never logged, shown or put on a command line. The partner
// hotel lists are read from the same endpoint without credentials.
//
// Bodies: every value goes through FormEncode (foundation/Utilities.h: each byte but letters, digits
// and - . _ ~ as %XX of the byte as it is held, a blank as '+'), so a '&', '+' or '%' in a name, an
// address, a phone or an alias arrives as typed.
//
// Main thread only; the posts are synchronous.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CNameValue;
class CNameValueList;

namespace rf::admin {

// The settings of the endpoint.
inline constexpr char kAdminHost[] = "AdminHost";
inline constexpr char kAdminScheme[] = "AdminScheme";
inline constexpr char kAdminPort[] = "AdminPort";
inline constexpr char kAdminUser[] = "AdminUser";
inline constexpr char kAdminPassword[] = "AdminPassword";
inline constexpr char kDefaultAdminHost[] = "admin.roomfinch.test";

// Where the admin scripts (and the partner hotel lists) are.
struct AdminEndpoint {
    std::string host;
    bool secure = true;
    int port = 443;
    std::string user;
    std::string password;
};

// Reads the endpoint from the settings. withCredentials: the user and password must be set and
// may travel over plain http only to a loopback host. False with a message naming the setting
// when the endpoint cannot be used; nothing may then be sent.
bool ReadAdminEndpoint(AdminEndpoint& out, bool withCredentials, std::string* error);

// "localhost", an IPv4 address 127.x.x.x or "::1" (bracketed or not).
bool IsLoopbackHost(std::string_view host);

}  // namespace rf::admin

// The five scripts.
enum class AdminScript { CreateHotel, ModifyHotel, DeleteHotel, ModifyAliases, UpdateVersion };

struct AdminScriptInfo {
    const char* name;  // "Hotel_CreateResult.asp"
    bool http11;       // false: HTTP/1.0
    int attempts;
    bool cookies;  // the shared cookie store is sent and kept
};
const AdminScriptInfo& AdminScriptOf(AdminScript script);

// What a post came to.
struct AdminResult {
    bool sent = false;       // a request went out
    bool answered = false;   // the admin host answered with status 200
    bool succeeded = false;  // status 200, and for a delete the reply holds "Deleted hotel"
    std::string reply;       // the response headers, an empty line and the body
    std::string error;       // why it was not sent or did not succeed; "" on success
};

// Posts the body to the script. Success needs status 200 (a 500 page is a failure), and for the
// delete the text "Deleted hotel" in the reply.
AdminResult PostAdminScript(AdminScript script, const std::string& body);

// A partner hotel list of the service: GET of "/Roomfinch/Scripts/license/" + scriptAndQuery (the
// caller encodes the query's values) on the admin host, scheme and port, without credentials,
// HTTP/1.1, one attempt, cookies kept. Success needs status 200.
AdminResult GetPartnerHotelList(const std::string& scriptAndQuery);

// The fields of a hotel as the create and modify bodies send them (texts as typed; the builders
// encode them).
struct AdminHotelFields {
    int LocationID = 0;
    std::string name, address, city, state, zip, country;
    std::string localPhone, tollFreePhone, fax, url;
    int hotelClass = 0;
    int UserID = 0;
    // The modify body only.
    int HotelID = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    int enabled = 0;
};

// "LocationID=..&HotelName=..&...&HotelClass=..&UserID=.." and "&Alias<TravelSiteID>=" for every
// site of the list in its order; the one site aliasSiteId (0: none) carries alias.
std::string HotelCreateBody(const AdminHotelFields& f, const CNameValueList& travelSites, int aliasSiteId = 0,
                            std::string_view alias = {});
// "LocationID=..&...&HotelClass=..&HotelID=..&UserID=..&Latitude=%lf&Longitude=%lf&Enabled=%d".
std::string HotelModifyBody(const AdminHotelFields& f);
// "HotelID=%d&UserID=%d".
std::string HotelDeleteBody(int hotelId, int userId);
// "HotelID=%d&UserID=%d" and "&Alias<TravelSiteID>=<alias>" for every site of the list in its
// order (aliasOf gives "" for a site without one).
std::string AliasModifyBody(int hotelId, int userId, const CNameValueList& travelSites,
                            const std::function<std::string(int travelSiteId)>& aliasOf);
// "LocationName=..&LocationState=..&LocationCountry=..&Version=%.02lf&Enabled=%d&TaxRate=..&LocationID=%d"
// of the location record, with the version given.
std::string LocationVersionBody(const CNameValue& location, double version, int locationId);

// The versions this run has posted, per LocationID: a location's record keeps the version the
// service last sent, so a second raise before the next fetch starts from the posted one.
using PostedLocationVersions = std::map<int, double>;

// The changes of one dialog still to be announced: the changed flag, and the locations a change
// reached besides the one the dialog shows (a created hotel's location, a moved hotel's old and
// new location).
struct LocationChanges {
    std::uint8_t changed = 0;
    std::vector<int> touched;
    // Sets the changed flag and remembers the location (each once).
    void Touch(int locationId);
};

// The version raise of the maintenance dialogs: only when the changed flag is set, for locationId
// and every touched location, each found in the list: Location_UpdateVersion.asp with
// max(held "Version", last posted this run) + 0.01 written with two decimals. The flag and the
// touched locations are always cleared. Returns the number of versions posted successfully.
int BumpLocationVersion(const CNameValueList& locations, LocationChanges& changes, PostedLocationVersions& posted,
                        int locationId);
