/*
 * Builds form bodies for the admin host's scripts, posts them, and raises a location's version
 * after its hotels have changed. A post takes its script's name and transport options from a
 * table, reads the endpoint from the settings for each request, and reports through AdminResult,
 * whose flags mark how far the request came: sent, answered, succeeded. The body builders only
 * make text, so a caller pairs each body with its script. LocationChanges collects the touched
 * locations between posts, and BumpLocationVersion then uses them up, with PostedLocationVersions
 * carrying the versions already accepted from one call to the next.
 */
#include "maintenance/AdminScripts.h"

#include <algorithm>
#include <charconv>

#include "foundation/ConfFile.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf::admin {

// Compares the text of the host and looks up no name, so a name that merely resolves to a loopback
// address gives false. ReadAdminEndpoint relies on this before it lets credentials go over plain
// http.
bool IsLoopbackHost(std::string_view host) {
    // A bracketed IPv6 literal such as "[::1]" is compared without its brackets.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (EqualsNoCase(host, "localhost") || host == "::1") return true;
    // 127.a.b.c, written as four decimal numbers.
    int parts = 0;
    std::size_t i = 0;
    while (i <= host.size()) {
        std::size_t dot = host.find('.', i);
        if (dot == std::string_view::npos) dot = host.size();
        std::string_view part = host.substr(i, dot - i);
        int value = -1;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The check on end refuses a part with trailing text such as "1a", which from_chars would
        // otherwise read as 1.
        if (part.empty() || part.size() > 3 || ec != std::errc() || end != part.data() + part.size() || value > 255)
            return false;
        if (parts == 0 && value != 127) return false;
        ++parts;
        i = dot + 1;
    }
    // Short forms such as "127.1" pass the loop but have too few parts.
    return parts == 4;
}

// Fills out step by step, so after a false return it may be half filled and must not be used. The
// error text is optional: a null pointer is accepted.
bool ReadAdminEndpoint(AdminEndpoint& out, bool withCredentials, std::string* error) {
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const ConfFile& s = Settings();
    out = AdminEndpoint();
    out.host = std::string(TrimText(s.Get(kAdminHost, kDefaultAdminHost)));
    if (out.host.empty()) return fail("The setting AdminHost in roomfinch.conf names no host.");
    const std::string scheme = ToLower(TrimText(s.Get(kAdminScheme, "https")));
    if (scheme != "https" && scheme != "http")
        return fail("The setting AdminScheme in roomfinch.conf must be \"https\" or \"http\".");
    out.secure = scheme == "https";
    // The default port follows the scheme, so the scheme has to be settled first. The range is
    // checked on the long long, before the value is narrowed to int.
    const long long port = s.GetInt(kAdminPort, out.secure ? 443 : 80);
    if (port < 1 || port > 65535) return fail("The setting AdminPort in roomfinch.conf is not a port number.");
    out.port = static_cast<int>(port);
    // A request without credentials stops here: user and password keep their defaults, and plain
    // http is accepted for a host that is not loopback.
    if (!withCredentials) return true;
    out.user = s.Get(kAdminUser);
    out.password = s.Get(kAdminPassword);
    if (out.user.empty() || out.password.empty())
        return fail(
            "The settings AdminUser and AdminPassword in roomfinch.conf are needed to change the hotel "
            "database.");
    if (!out.secure && !IsLoopbackHost(out.host))
        return fail(
            "The setting AdminScheme in roomfinch.conf is \"http\": the admin credentials are sent over "
            "plain http only to a loopback AdminHost.");
    return true;
}

}  // namespace rf::admin

// The enum's value is the index into the table, without a range check, so the rows must stay in
// the order of AdminScript. The modify script differs from the rest: it is allowed two attempts
// instead of one.
const AdminScriptInfo& AdminScriptOf(AdminScript script) {
    static const AdminScriptInfo kScripts[] = {
        {"Hotel_CreateResult.asp", true, 1, true},     {"Hotel_ModifyResult.asp", false, 2, false},
        {"Hotel_DeleteResult.asp", true, 1, true},     {"HotelAlias_ModifyThisResult.asp", true, 1, true},
        {"Location_UpdateVersion.asp", true, 1, true},
    };
    return kScripts[static_cast<int>(script)];
}

namespace {

// One request to the admin endpoint; answered: it came back with status 200.
AdminResult AdminRequest(const char* verb, const std::string& path, const std::string& body, bool withCredentials,
                         bool http11, int attempts, bool cookies) {
    AdminResult result;
    rf::admin::AdminEndpoint endpoint;
    if (!rf::admin::ReadAdminEndpoint(endpoint, withCredentials, &result.error)) return result;
    // Set before the call, so sent means that the settings were usable and a request was tried,
    // even if the host could not be reached. When it is false, the error names the setting at
    // fault.
    result.sent = true;
    const int rc = HttpRequest(endpoint.host.c_str(), endpoint.port, verb, path.c_str(), endpoint.user.c_str(),
                               endpoint.password.c_str(), body.c_str(), &result.reply, http11, false, nullptr, 0,
                               nullptr, endpoint.secure, attempts, !cookies, false, false, false);
    if (rc != 0) {
        result.error = "The admin host " + endpoint.host + " could not be reached.";
        return result;
    }
    if (FailedStatus(result.reply)) {
        // Only the status line goes into the error; the whole reply stays in result.reply for the
        // caller.
        const std::string line = result.reply.substr(0, result.reply.find("\r\n"));
        result.error = "The admin host answered \"" + line + "\".";
        return result;
    }
    result.answered = true;
    return result;
}

}  // namespace

// For most scripts status 200 counts as success. A deletion also needs the text "Deleted hotel" in
// the reply; without it the result is answered but not succeeded, and carries an error.
AdminResult PostAdminScript(AdminScript script, const std::string& body) {
    const AdminScriptInfo& info = AdminScriptOf(script);
    AdminResult result = AdminRequest("POST", std::string("/Roomfinch/Scripts/Admin/") + info.name, body, true,
                                      info.http11, info.attempts, info.cookies);
    if (!result.answered) return result;
    if (script == AdminScript::DeleteHotel && result.reply.find("Deleted hotel") == std::string::npos)
        result.error = "The admin host did not confirm the deletion.";
    else
        result.succeeded = true;
    return result;
}

// Goes out without credentials. The argument is appended to the path as it is, so the caller must
// already have encoded its query values.
AdminResult GetPartnerHotelList(const std::string& scriptAndQuery) {
    AdminResult result =
        AdminRequest("GET", "/Roomfinch/Scripts/license/" + scriptAndQuery, std::string(), false, true, 1, true);
    result.succeeded = result.answered;
    return result;
}

namespace {

// Appends "&name=" (no "&" for the first field) and the encoded value.
void Field(std::string& body, std::string_view name, std::string_view value) {
    // An empty body is what marks the first field, so a body must start as an empty string. The
    // name is written unencoded and has to be a plain form name.
    if (!body.empty()) body += '&';
    body.append(name);
    body += '=';
    body += FormEncode(value);
}

void Field(std::string& body, std::string_view name, long long value) { Field(body, name, rf::FormatInt(value)); }

// The fields the create and modify bodies share, up to HotelClass.
void HotelFields(std::string& body, const AdminHotelFields& f) {
    Field(body, "LocationID", f.LocationID);
    Field(body, "HotelName", f.name);
    Field(body, "HotelAddress", f.address);
    Field(body, "HotelCity", f.city);
    Field(body, "HotelState", f.state);
    Field(body, "HotelZip", f.zip);
    Field(body, "HotelCountry", f.country);
    Field(body, "HotelLocalPhone", f.localPhone);
    Field(body, "HotelTollFreePhone", f.tollFreePhone);
    Field(body, "HotelFax", f.fax);
    Field(body, "HotelURL", f.url);
    Field(body, "HotelClass", f.hotelClass);
}

// Writes a field for each site in the list, even when its alias is empty, as in "Alias2=".
void AliasFields(std::string& body, const CNameValueList& travelSites,
                 const std::function<std::string(int travelSiteId)>& aliasOf) {
    for (const CNameValue* site : travelSites) {
        const int siteId = site->GetInt("TravelSiteID");
        Field(body, "Alias" + rf::FormatInt(siteId), aliasOf(siteId));
    }
}

}  // namespace

// With sites 2 and 17, aliasSiteId 17 and alias "Inn", the body ends in "&Alias2=&Alias17=Inn". An
// aliasSiteId of 0 means no alias; the explicit test keeps a site record whose id reads as 0 from
// matching it.
std::string HotelCreateBody(const AdminHotelFields& f, const CNameValueList& travelSites, int aliasSiteId,
                            std::string_view alias) {
    std::string body;
    HotelFields(body, f);
    Field(body, "UserID", f.UserID);
    AliasFields(body, travelSites, [&](int siteId) {
        return aliasSiteId != 0 && siteId == aliasSiteId ? std::string(alias) : std::string();
    });
    return body;
}

// Carries no alias fields: the aliases of an existing hotel travel in AliasModifyBody.
std::string HotelModifyBody(const AdminHotelFields& f) {
    std::string body;
    HotelFields(body, f);
    Field(body, "HotelID", f.HotelID);
    Field(body, "UserID", f.UserID);
    Field(body, "Latitude", rf::FormatDouble(f.latitude, 6));
    Field(body, "Longitude", rf::FormatDouble(f.longitude, 6));
    Field(body, "Enabled", f.enabled);
    return body;
}

// Also forms the start of AliasModifyBody, so a field added here appears in both requests.
std::string HotelDeleteBody(int hotelId, int userId) {
    std::string body;
    Field(body, "HotelID", hotelId);
    Field(body, "UserID", userId);
    return body;
}

std::string AliasModifyBody(int hotelId, int userId, const CNameValueList& travelSites,
                            const std::function<std::string(int travelSiteId)>& aliasOf) {
    std::string body = HotelDeleteBody(hotelId, userId);
    AliasFields(body, travelSites, aliasOf);
    return body;
}

// Sends the location's other fields along with the new version, taken unchanged from the record.
std::string LocationVersionBody(const CNameValue& location, double version, int locationId) {
    std::string body;
    Field(body, "LocationName", location.Get("Name"));
    Field(body, "LocationState", location.Get("State"));
    Field(body, "LocationCountry", location.Get("Country"));
    Field(body, "Version", rf::FormatDouble(version, 2));
    Field(body, "Enabled", location.GetInt("Enabled"));
    Field(body, "TaxRate", location.Get("TaxRate"));
    Field(body, "LocationID", locationId);
    return body;
}

// Keeps each id once, so that a location with several changed hotels gets one version step.
void LocationChanges::Touch(int locationId) {
    changed = 1;
    if (std::find(touched.begin(), touched.end(), locationId) == touched.end()) touched.push_back(locationId);
}

// Returns how many locations the host accepted a new version for, and posts nothing when no change
// is marked. The given location comes first, then the touched ones without repeating it. An id
// that has no record in the list is skipped, since the body needs the record's fields.
int BumpLocationVersion(const CNameValueList& locations, LocationChanges& changes, PostedLocationVersions& posted,
                        int locationId) {
    int done = 0;
    if (changes.changed) {
        std::vector<int> ids{locationId};
        for (int id : changes.touched)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        for (int id : ids) {
            const CNameValue* location = locations.FindByInt("LocationID", id);
            if (!location) continue;
            double base = location->GetDouble("Version");
            // The records are not updated here, so a second bump in the same session would start
            // from the old version. With 1.25 in the record and 1.26 already posted, the base is
            // 1.26 and 1.27 is sent.
            if (auto it = posted.find(id); it != posted.end()) base = std::max(base, it->second);
            // The service stores the version with two decimals: what it now holds is the text sent.
            const double version = rf::LeadingDouble(rf::FormatDouble(base + 0.01, 2));
            if (PostAdminScript(AdminScript::UpdateVersion, LocationVersionBody(*location, version, id)).succeeded) {
                // Remembered only after success, so a failed post leaves the base as it was and
                // the next bump tries the same number.
                posted[id] = version;
                ++done;
            }
        }
    }
    // Clearing both keeps a further call from raising the versions again before a new change is
    // marked.
    changes.changed = 0;
    changes.touched.clear();
    return done;
}
