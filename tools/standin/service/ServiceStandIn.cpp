/*
 * Plays the hotel service for the client: it answers the script calls with text replies of
 * "Key=Value" lines and serves the pages of the web site. Load reads the data folder and must
 * succeed before Register hangs the handlers on the StandIn. After that the loaded tables are read
 * without a lock and must stay as they are. What changes while running, such as users, sessions,
 * messages and counters, is guarded by mu_, while hotels and the location's version live in the
 * database under its own lock. A login opens the session that many of the other scripts check.
 */
#include "tools/standin/service/ServiceStandIn.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"
#include "foundation/ImplementationSettings.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/UpdateSigner.h"

namespace rf::standin {

namespace {

constexpr char kScriptFolder[] = "/roomfinch/scripts/license/";

// Rows of a table whose field equals value.
std::vector<std::size_t> RowsWhere(const DataTable& table, std::string_view column, std::string_view value) {
    // The result holds row numbers in table order and is empty when nothing matches. The
    // comparison is exact, so case and leading zeros count.
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (table.Get(r, column) == value) out.push_back(r);
    return out;
}

// On failure the text is left as it was. Binary mode keeps the line ends as they stand in the
// file.
bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // Copies the whole stream at once; an empty file gives an empty text and still counts as read.
    s << in.rdbuf();
    text = s.str();
    return true;
}

// "Key=Value" lines in their order; "#" lines and empty lines are skipped.
bool ReadKeyLines(const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.clear();
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so a CRLF line still carries its "\r" here. Left in
        // place it would become part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        // One line without a key makes the whole read fail, so a damaged settings file is noticed
        // at start and not by an incomplete login.
        if (eq == std::string::npos || eq == 0) return false;
        // Only the first "=" divides the line: "VersionInfo=Supported=1" gives the key VersionInfo
        // and the value "Supported=1".
        out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return true;
}

// ---- replies ----

class Reply {
public:
    // Lines keep the order of the calls and end in CRLF on every platform.
    void Line(std::string_view key, std::string_view value) {
        text_.append(key);
        text_ += '=';
        text_.append(value);
        text_ += "\r\n";
    }
    void Line(std::string_view key, long long value) { Line(key, rf::FormatInt(value)); }
    // A table: header, count and the rows, fields joined by '|'.
    void Table(const char* headerKey, const char* countKey, const char* rowPrefix,
               const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
        // Two messages give "MessageHeader=...", "Messages=2", "Message0=..." and "Message1=...":
        // the count stands before rows that are numbered from 0.
        Line(headerKey, Join(columns));
        Line(countKey, static_cast<long long>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) Line(std::string(rowPrefix) + rf::FormatInt(i), Join(rows[i]));
    }
    // Takes only the rows whose numbers are given, for example those found by RowsWhere, in the
    // order given.
    void Table(const char* headerKey, const char* countKey, const char* rowPrefix, const DataTable& table,
               const std::vector<std::size_t>& rows) {
        std::vector<std::vector<std::string>> picked;
        for (std::size_t r : rows) picked.push_back(table.rows[r]);
        Table(headerKey, countKey, rowPrefix, table.columns, picked);
    }
    void Table(const char* headerKey, const char* countKey, const char* rowPrefix, const DataTable& table) {
        Table(headerKey, countKey, rowPrefix, table.columns, table.rows);
    }
    const std::string& Text() const { return text_; }

    // Empty fields keep their separators, so a reader can go by position: "a", an empty field and
    // "c" give "a||c".
    static std::string Join(const std::vector<std::string>& fields) {
        std::string out;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += '|';
            out += fields[i];
        }
        return out;
    }

private:
    std::string text_;
};

// Finds the first parameter of that name in any case. A missing one reads as empty.
std::string Param(const httplib::Params& params, const char* key) {
    for (const auto& [k, v] : params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

int IntParam(const httplib::Params& params, const char* key) {
    return static_cast<int>(rf::LeadingInt(Param(params, key)));
}

// A date field of the data set: "+N" is N days from today (MM/DD/YY), anything else as written.
std::string DateField(const std::string& value) {
    // The test for an empty value has to come first, since there is no first character to look at
    // otherwise.
    if (value.empty() || value[0] != '+') return value;
    // A day is counted as 86400 seconds, and the result is then turned into the local calendar
    // date.
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(rf::LeadingInt(value.substr(1))) * 86400;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the added 1 and the remainder: the year
    // 2005 is held as 105 and printed as "05".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
    return text;
}

// Shared by the login and the heartbeat, so both send messages in one layout. The fields of a row
// must stay in the order of the header below.
void MessagesTable(Reply& reply, const std::vector<StandInMessage>& messages) {
    std::vector<std::vector<std::string>> rows;
    for (const StandInMessage& m : messages)
        rows.push_back({rf::FormatInt(m.id), m.version, rf::FormatInt(m.keepRunning), m.text, m.url, m.urlLabel});
    reply.Table("MessageHeader", "Messages", "Message",
                {"MessageID", "Version", "KeepRunning", "MessageText", "MessageURL", "MessageURLLabel"}, rows);
}

// Status 200 covers refusals as well; the scripts report those in the text as "Success=0".
void SendText(httplib::Response& res, const std::string& text, const char* type = "text/plain") {
    res.status = 200;
    res.set_content(text, type);
}

// A small page of the service's web site.
std::string Page(const std::string& title, const std::string& body) {
    // Title and body go into the page as they are, so a caller that puts in text from a request
    // escapes it first, as the map page does.
    return "<html><head><title>" + title + "</title></head><body><h2>" + title + "</h2>" + body + "</body></html>";
}

// A 1 x 1 transparent GIF for the images.
const std::string& PixelGif() {
    static const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00"
        "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
        43);
    return gif;
}

}  // namespace

// The address is put in lower case so that its spelling in the data set does not change the name
// of the setting.
std::string PasswordSettingOf(std::string_view email) { return "StandIn.Password." + rf::ToLower(email); }

// ---- ServiceData ----

bool ServiceData::Load(const std::string& folder, std::string* error) {
    // The folder has to end with a slash, because the names are simply joined to it.
    const std::string dir = folder + "service/";
    // Pairs each file with the table it fills, so a further table needs only a line here and its
    // member.
    const std::pair<const char*, DataTable*> tables[] = {
        {"users.txt", &users},
        {"watchlist.txt", &watchList},
        {"sites.txt", &sites},
        {"partnerkeys.txt", &partnerKeys},
        {"currencies.txt", &currencies},
        {"amenities.txt", &amenities},
        {"events.txt", &events},
        {"websites.txt", &websites},
        {"pois.txt", &pointsOfInterest},
        {"hotelwebsites.txt", &hotelWebsites},
        {"sitemap.txt", &siteMap},
        {"coupons.txt", &coupons},
        {"hotel-extras.txt", &hotelExtras},
        {"partnerhotels.txt", &partnerHotels},
        {"orbitzbatches.txt", &orbitzBatches},
    };
    // The first file that cannot be read ends the loading. The tables before it stay filled, so
    // the data is not to be used after a false.
    for (const auto& [file, table] : tables)
        if (!ReadDataTable(dir + file, *table, error)) return false;
    if (!ReadKeyLines(dir + "login.txt", loginKeys)) {
        // The caller may pass no place for the error text.
        if (error) *error = dir + "login.txt: cannot be read, or a line without \"=\"";
        return false;
    }
    // The templates are kept as whole texts and are sent from memory when their pages are asked
    // for.
    if (!ReadWholeFile(dir + "templates/ResultsHeader.html", headerTemplate) ||
        !ReadWholeFile(dir + "templates/ResultsBody.html", bodyTemplate) ||
        !ReadWholeFile(dir + "templates/ResultsFooter.html", footerTemplate)) {
        if (error) *error = dir + "templates/: a results-page template cannot be read";
        return false;
    }
    return true;
}

// ---- ServiceStandIn ----

ServiceStandIn::ServiceStandIn(const DemoData& demo) : demo_(demo) {}
ServiceStandIn::~ServiceStandIn() = default;

bool ServiceStandIn::Load(const std::string& dataFolder) {
    if (!data_.Load(dataFolder, &error_)) return false;
    // The demo city's site map: the rows of every stand-in site (tools/standin/Sites.h).
    const int locationColumn = data_.siteMap.Column("LocationID-TravelSiteID");
    const int keyColumn = data_.siteMap.Column("SearchKey");
    const int separatorColumn = data_.siteMap.Column("SearchSeparator");
    // A missing column has a negative number. It must be caught here because the numbers are used
    // as indexes below.
    if (locationColumn < 0 || keyColumn < 0 || separatorColumn < 0) {
        error_ = "sitemap.txt: its columns are LocationID-TravelSiteID, SearchKey and SearchSeparator";
        return false;
    }
    for (const StandInSite& site : StandInSites()) {
        std::vector<std::size_t> rows = RowsWhere(data_.sites, "Name", site.site);
        if (rows.empty()) {
            error_ = "sites.txt: no site named \"" + std::string(site.site) + "\", which has a stand-in";
            return false;
        }
        // Location and site number make up one key: location 5 and site 17 give "5-17".
        const std::string entry = rf::FormatInt(demo_.location.locationId) + "-" +
                                  data_.sites.Get(rows.front(), "TravelSiteID");
        for (const StandInSiteMapRow& row : site.siteMap) {
            // The row gets a field for each column of the table, so columns other than the three
            // set here are empty and not missing.
            std::vector<std::string> fields(data_.siteMap.columns.size());
            fields[static_cast<std::size_t>(locationColumn)] = entry;
            fields[static_cast<std::size_t>(keyColumn)] = std::string(row.searchKey);
            fields[static_cast<std::size_t>(separatorColumn)] = std::string(row.separator);
            data_.siteMap.rows.push_back(std::move(fields));
        }
    }
    // mu_ is taken before the database's own lock here. A database callback that took mu_ would
    // reverse that order and could lead to a deadlock.
    std::lock_guard<std::mutex> lock(mu_);
    // users_ is the working copy that account changes edit. The loaded table keeps the original
    // e-mail addresses, which PasswordOfRow still needs.
    users_ = data_.users;
    passwords_.clear();
    // This empties the database first, so the aliases below can only be added afterwards.
    db_.Reset(demo_, data_.hotelExtras);
    // The partner keys the database already holds as aliases.
    const DataTable& partners = data_.partnerHotels;
    for (std::size_t r = 0; r < partners.rows.size(); ++r) {
        if (partners.Get(r, "AliasKnown") != "1") continue;
        const int site = static_cast<int>(rf::LeadingInt(partners.Get(r, "TravelSiteID")));
        const std::string chain = partners.Get(r, "ChainCode");
        // The chain stands before the property if there is one: AA and 100 give "AA:100", and
        // without a chain the key is "100".
        const std::string key = (chain.empty() ? std::string() : chain + ":") + partners.Get(r, "PropertyID");
        // A row whose hotel is not in the database has no effect, as Modify then makes no change.
        db_.Modify(static_cast<int>(rf::LeadingInt(partners.Get(r, "HotelID"))),
                   [&](StoredHotel& h) { h.aliases[site] = key; });
    }
    return true;
}

std::string ServiceStandIn::WebBase() const {
    // A stand-in bound to every address is reached on the loopback address.
    std::string address = standIn_ ? standIn_->BindAddress() : std::string("127.0.0.1");
    // An address that means "all interfaces" is good for listening but not for a link.
    if (address.empty() || address == "0.0.0.0" || address == "::") address = "127.0.0.1";
    return "http://" + address + (standIn_ ? ":" + rf::FormatInt(standIn_->PlainPort()) : std::string());
}

// The text is taken by value, so the caller's copy keeps its "{web}" and is filled in anew for
// each reply.
std::string ServiceStandIn::Web(std::string text) const {
    rf::ReplaceAll(text, "{web}", WebBase());
    return text;
}

namespace {
// The names must stay in step with the values of LocationRow, since a client matches the two by
// position.
const std::vector<std::string> kLocationColumns = {
    "LocationID", "Name",          "State",    "Country",   "Version", "TaxRate",  "CurrencyExchangeRate",
    "HaveMap",    "HaveAmenities", "Latitude", "Longitude", "MapCity", "MapState", "MapCountry"};
}  // namespace

std::vector<std::string> ServiceStandIn::LocationRow() const {
    const DemoLocation& l = demo_.location;
    // The version comes from the database and not from the demo data, so a change by an admin
    // script or by RaiseLocationVersion shows in the next reply. Name, state and country are sent
    // twice, the second time as the map's.
    return {rf::FormatInt(l.locationId),      l.name,     l.state, l.country, db_.Version(),
            rf::FormatDouble(l.taxRate, 6),   "1.000000", "1",     "1",       rf::FormatDouble(l.latitude, 6),
            rf::FormatDouble(l.longitude, 6), l.name,     l.state, l.country};
}

// Called at the start of the script handlers, so the list holds the calls in the order they came
// in, including those refused afterwards.
void ServiceStandIn::Record(const httplib::Request& req, std::string_view script) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(ServiceCallRecord{std::string(script), req.target, req.params});
}

// Takes mu_ itself, so it must not be called by code that already holds it.
bool ServiceStandIn::CheckSession(const httplib::Params& params) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = sessions_.find(IntParam(params, "SessionID"));
    // The session must exist and belong to the user named in the call; a valid SessionID with
    // another UserID is refused.
    return it != sessions_.end() && it->second.userId == IntParam(params, "UserID");
}

// Finds the user, opens a session, and sends in one reply all that the client needs at start: the
// user record, the settings, the tables, the watched hotels and the messages. It locks mu_ for
// short spells and builds the text outside them.
std::string ServiceStandIn::LoginReply(const httplib::Params& params) {
    const std::string email = Param(params, "Email");
    const std::string password = Param(params, "Password");
    const std::string guest = rf::ShellSetting(rf::setting::kGuestCredential);
    Reply reply;

    // The user: the guest by the anonymous credential, a named user by e-mail and password.
    DataTable users;
    // Stays -1 when nobody matches; otherwise it is the row in the copy as well as in users_.
    int row = -1;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // The copy lets the long reply below read the user without the lock, and a change made
        // meanwhile cannot mix old and new fields.
        users = users_;
        for (std::size_t r = 0; r < users.rows.size() && row < 0; ++r) {
            const std::string& userEmail = users.Get(r, "Email");
            // The guest's row carries this mark in place of an address. The real credential comes
            // from the settings and is expected in both fields.
            if (userEmail == "{GuestCredential}") {
                if (email == guest && password == guest) row = static_cast<int>(r);
            } else if (!email.empty() && rf::EqualsNoCase(userEmail, email) && password == PasswordOfRow(r)) {
                // The password was looked up in users_ by the row number of the copy, which is
                // valid because both were taken under this same lock.
                row = static_cast<int>(r);
            }
        }
    }
    // An unknown e-mail and a wrong password get the same answer.
    if (row < 0) {
        reply.Line("LogonSuccess", 0);
        reply.Line("Verified", 0);
        return reply.Text();
    }
    const std::size_t r = static_cast<std::size_t>(row);
    // A known user who is not verified is told apart by the first line: LogonSuccess is 1 but
    // Verified is 0. No session is opened for them.
    if (users.Get(r, "Verified") != "1") {
        reply.Line("LogonSuccess", 1);
        reply.Line("Verified", 0);
        return reply.Text();
    }
    const bool isGuest = users.Get(r, "Email") == "{GuestCredential}";
    const int userId = static_cast<int>(rf::LeadingInt(users.Get(r, "UserID")));
    int sessionId;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Each login gets a number of its own, so one user can have several sessions open, and
        // logging in again does not end the earlier one.
        sessionId = nextSessionId_++;
        sessions_[sessionId] = Session{userId, email};
    }

    // The outcome and the user record come first: a key the client reads may not occur earlier
    // inside another line ("User=" is part of no other key).
    reply.Line("LogonSuccess", 1);
    reply.Line("Verified", 1);
    // The user record is one line of pairs joined by '|', such as "UserID=4|SessionID=9|...",
    // unlike the tables, which keep names and values apart.
    std::string user;
    auto add = [&user](const std::string& key, const std::string& value) {
        if (!user.empty()) user += '|';
        user += key + "=" + value;
    };
    add("UserID", rf::FormatInt(userId));
    add("SessionID", rf::FormatInt(sessionId));
    // The guest's row holds only the mark, so the credential itself is sent in its place.
    add("Email", isGuest ? guest : users.Get(r, "Email"));
    add("Password", password);
    for (const std::string& column : users.columns) {
        // These columns are left out because the reply carries them elsewhere: the first two are
        // already in the record, Verified has its own line, and MapSource takes the place of a
        // setting further down.
        if (rf::EqualsNoCase(column, "UserID") || rf::EqualsNoCase(column, "Email") ||
            rf::EqualsNoCase(column, "Verified") || rf::EqualsNoCase(column, "MapSource"))
            continue;
        const std::string& value = users.Get(r, column);
        if (rf::EqualsNoCase(column, "CurrencyCode") && value.empty()) continue;  // the settings file decides
        add(column, value);
    }
    reply.Line("User", user);

    // A user's own MapSource replaces the configuration's.
    const std::string mapSource = users.Get(r, "MapSource");
    std::string versionInfo;
    std::map<std::string, std::string> keyValues;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Copied under the lock because tests may set keys while a login is being answered.
        keyValues = loginKeyValues_;
        // The text stays empty when no update is offered, and the loop below then falls back to
        // the value from login.txt.
        if (updateOffered_)
            versionInfo = "Supported=" + update_.supported + "|CurrentVersion=" + update_.currentVersion +
                          "|UpdaterURL=" + update_.updaterURL + "|UpgradeURL=" + update_.upgradeURL;
    }
    // The order and the set of the lines come from login.txt. For each key a value set by
    // SetLoginKey wins, then the user's own map source, then the offered update, and last the
    // file's value. A key that is not in the file is not sent, even if a test sets it.
    for (const auto& [key, value] : data_.loginKeys) {
        if (auto it = keyValues.find(key); it != keyValues.end())
            reply.Line(key, Web(it->second));
        else if (rf::EqualsNoCase(key, "MapSource") && !mapSource.empty())
            reply.Line(key, mapSource);
        else
            reply.Line(key, Web(key == "VersionInfo" && !versionInfo.empty() ? versionInfo : value));
    }
    // The line is sent only for users with this flag and has no value, so it is its presence that
    // tells them apart.
    if (users.Get(r, "CendantUser") == "1") reply.Line("RMtoLC", "");

    reply.Table("WebsiteHeader", "Websites", "Website", WithWeb(data_.websites));
    // The "+N" dates are worked out on a copy at each login, so the loaded table keeps them
    // relative and they move on with the day.
    DataTable events = data_.events;
    for (auto& fields : events.rows)
        for (const char* column : {"StartDate", "EndDate"}) {
            int c = events.Column(column);
            // A column that the table lacks is skipped.
            if (c >= 0) fields[static_cast<std::size_t>(c)] = DateField(fields[static_cast<std::size_t>(c)]);
        }
    reply.Table("SpecialEventHeader", "SpecialEvents", "SpecialEvent", events);
    reply.Table("AmenitiesHeader", "Amenities", "Amenity", data_.amenities);
    reply.Table("CurrencyRateHeader", "CurrencyRates", "CurrencyRate", data_.currencies);
    reply.Table("TravelSiteHeader", "TravelSites", "TravelSite", WithWeb(data_.sites));
    reply.Table("DistributionPartnerKeyHeader", "DistributionPartnerKeys", "DistributionPartnerKey", data_.partnerKeys);
    reply.Table("LocationHeader", "Locations", "Location", kLocationColumns, {LocationRow()});
    std::vector<std::vector<std::string>> watched;
    // The watch list holds rows for all users; only the numbers of this user's hotels go out.
    for (std::size_t w : RowsWhere(data_.watchList, "UserID", rf::FormatInt(userId)))
        watched.push_back({data_.watchList.Get(w, "HotelID")});
    reply.Table("HotelierHotelsHeader", "HotelierHotels", "HotelierHotel", {"HotelID"}, watched);
    std::vector<StandInMessage> messages;
    {
        // The messages are copied so that the lock is free again before the text is built.
        std::lock_guard<std::mutex> lock(mu_);
        messages = loginMessages_;
    }
    MessagesTable(reply, messages);
    return reply.Text();
}

// Gives each search a number of its own and reports the location's version along with it.
std::string ServiceStandIn::SearchLogReply(const httplib::Params& params) {
    Reply reply;
    if (!CheckSession(params) || !KnowsLocation(IntParam(params, "LocationID"))) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    int searchId = 0;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // A withheld number is still a success, but with SearchID 0, and the counter stands still:
        // after WithholdSearchIds(2) two searches get 0 and the third gets the next regular
        // number.
        if (withheldSearchIds_ > 0)
            --withheldSearchIds_;
        else
            searchId = nextSearchId_++;
    }
    reply.Line("Success", 1);
    reply.Line("SearchID", searchId);
    reply.Line("LocationVersion", db_.Version());
    return reply.Text();
}

// Sends the messages waiting for the running client. They are not removed by this, so each
// heartbeat repeats them until SetHeartbeatMessages replaces them.
std::string ServiceStandIn::HeartbeatReply(const httplib::Params& params) {
    Reply reply;
    if (!CheckSession(params)) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    std::vector<StandInMessage> messages;
    {
        std::lock_guard<std::mutex> lock(mu_);
        messages = heartbeatMessages_;
    }
    reply.Line("Success", 1);
    MessagesTable(reply, messages);
    return reply.Text();
}

// Asks for no session; only the location is checked. Unknown locations get the bare "Success=0"
// without tables.
std::string ServiceStandIn::SiteMapReply(const httplib::Params& params) {
    Reply reply;
    const int locationId = IntParam(params, "LocationID");
    if (!KnowsLocation(locationId)) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    const std::string id = rf::FormatInt(locationId);
    reply.Line("Success", 1);
    reply.Table("PointsOfInterestHeader", "PointsOfInterest", "PointOfInterest", data_.pointsOfInterest,
                RowsWhere(data_.pointsOfInterest, "LocationID", id));
    reply.Table("HotelWebsitesHeader", "HotelWebsites", "HotelWebsite", data_.hotelWebsites,
                RowsWhere(data_.hotelWebsites, "LocationID", id));
    reply.Table("LocationHeader", "Locations", "Location", kLocationColumns, {LocationRow()});
    std::vector<std::size_t> entries;
    // The column joins location and site, so the number at its start is compared: "5-17" belongs
    // to location 5.
    for (std::size_t r = 0; r < data_.siteMap.rows.size(); ++r)
        if (rf::LeadingInt(data_.siteMap.Get(r, "LocationID-TravelSiteID")) == locationId) entries.push_back(r);
    reply.Table("RFLMapHeader", "RFLMapEntries", "RFLMap", data_.siteMap, entries);
    return reply.Text();
}

// Lets a client learn the version without loading the whole location.
std::string ServiceStandIn::LocationVersionReply(int locationId) const {
    Reply reply;
    if (!KnowsLocation(locationId)) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    reply.Line("Success", 1);
    reply.Line("LocationVersion", db_.Version());
    return reply.Text();
}

// Builds the whole location in three parts: the hotels with their extras, the names the travel
// sites use for them, and the coupons. All three follow from one list of hotels, so a hotel that
// was deleted is missing from each.
std::string ServiceStandIn::LocationReply(int locationId) const {
    Reply reply;
    if (!KnowsLocation(locationId)) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    // The values pushed for each hotel below must keep this order.
    static const std::vector<std::string> columns = {
        "HotelID", "LocationID", "Name",       "Address",       "City",         "State",
        "Zip",     "Country",    "LocalPhone", "TollFreePhone", "Fax",          "URL",
        "Class",   "Latitude",   "Longitude",  "Enabled",       "ThumbnailURL", "Amenities"};
    std::vector<std::vector<std::string>> hotels;
    // One copy serves both the hotel table and the aliases, so a change by an admin script in
    // between cannot make the two disagree.
    const std::vector<StoredHotel> stored = db_.HotelsOf(locationId);
    // Remembers which hotels were sent, for picking the coupons at the end.
    std::set<int> hotelIds;
    for (const StoredHotel& s : stored) {
        const DemoHotel& h = s.hotel;
        const std::string id = rf::FormatInt(h.hotelId);
        // Hotels made by the admin script are not in the extras file, so an empty result is normal
        // here.
        std::vector<std::size_t> extra = RowsWhere(data_.hotelExtras, "HotelID", id);
        auto extraField = [&](const char* column) {
            return extra.empty() ? std::string() : Web(data_.hotelExtras.Get(extra.front(), column));
        };
        // The web site comes from the stored hotel, which the admin forms can change, while
        // thumbnail and amenities come from the extras file. Without extras the thumbnail is "-"
        // and not empty.
        hotels.push_back({id, rf::FormatInt(h.locationId), h.name, h.address, h.city, h.state, h.zip, h.country,
                          h.localPhone, h.tollFreePhone, h.fax, Web(s.url), rf::FormatInt(h.stars),
                          rf::FormatDouble(h.latitude, 6), rf::FormatDouble(h.longitude, 6), h.enabled ? "1" : "0",
                          extra.empty() ? std::string("-") : extraField("ThumbnailURL"), extraField("Amenities")});
        hotelIds.insert(h.hotelId);
    }
    reply.Line("Success", 1);
    reply.Table("HotelHeader", "Hotels", "Hotel", columns, hotels);

    // Each site of the location's site map spells each hotel as its stand-in does.
    std::string aliases;
    // Collects the sites handled by this loop, so that the second loop does not list their aliases
    // again.
    std::set<int> mapped;
    for (std::size_t m = 0; m < data_.siteMap.rows.size(); ++m) {
        const std::string& entry = data_.siteMap.Get(m, "LocationID-TravelSiteID");
        if (rf::LeadingInt(entry) != locationId) continue;
        // The part after the dash is the site: "5-17" gives "17". It stays a text because it is
        // compared with a table field and written out again.
        const std::string siteId = entry.substr(entry.find('-') + 1);
        std::vector<std::size_t> site = RowsWhere(data_.sites, "TravelSiteID", siteId);
        // A site that sites.txt does not know has no name to look up a spelling with.
        if (site.empty()) continue;
        const std::string& siteName = data_.sites.Get(site.front(), "Name");
        const int travelSiteId = static_cast<int>(rf::LeadingInt(siteId));
        mapped.insert(travelSiteId);
        for (const StoredHotel& h : stored) {
            // The admin scripts' alias, else the site's spelling, else the hotel's own name.
            std::string alias = demo_.SpellingOf(siteName, h.hotel.hotelId).name;
            if (alias.empty()) alias = h.hotel.name;
            // The alias of the database is tested last so that it overrides whatever the two lines
            // before it chose.
            if (auto it = h.aliases.find(travelSiteId); it != h.aliases.end()) alias = it->second;
            if (alias.empty()) continue;
            if (!aliases.empty()) aliases += '|';
            // An entry reads "17-42=Grand Hotel" for site 17 and hotel 42, and the entries are
            // joined by '|' into one line.
            aliases += siteId + "-" + rf::FormatInt(h.hotel.hotelId) + "=" + alias;
        }
    }
    // The aliases the database holds for sites outside the site map (the partner sites).
    for (const StoredHotel& h : stored) {
        for (const auto& [travelSiteId, alias] : h.aliases) {
            // Only sites missing from the location's site map are left to add here.
            if (alias.empty() || mapped.count(travelSiteId)) continue;
            if (!aliases.empty()) aliases += '|';
            aliases += rf::FormatInt(travelSiteId) + "-" + rf::FormatInt(h.hotel.hotelId) + "=" + alias;
        }
    }
    reply.Line("HotelAliases", aliases);

    std::vector<std::vector<std::string>> coupons;
    for (std::size_t c = 0; c < data_.coupons.rows.size(); ++c) {
        int hotelId = static_cast<int>(rf::LeadingInt(data_.coupons.Get(c, "HotelID")));
        // A coupon for a hotel that is not in this reply would refer to nothing the client has.
        if (!hotelIds.count(hotelId)) continue;
        std::vector<std::string> fields = data_.coupons.rows[c];
        // The row was copied first, so the loaded coupons keep their "{web}".
        for (std::string& f : fields) f = Web(f);
        coupons.push_back(std::move(fields));
    }
    reply.Table("CouponHeader", "Coupons", "Coupon", data_.coupons.columns, coupons);
    return reply.Text();
}

// Reads users_ without locking, so the caller must hold mu_. The result is -1 when there is no
// such user.
int ServiceStandIn::UserRow(int userId) const {
    for (std::size_t r = 0; r < users_.rows.size(); ++r)
        if (rf::LeadingInt(users_.Get(r, "UserID")) == userId) return static_cast<int>(r);
    return -1;
}

// The caller must hold mu_, as for UserRow. A password changed while running wins over the
// setting, and the demo password is used when neither exists.
std::string ServiceStandIn::PasswordOfRow(std::size_t row) const {
    // Changed passwords are filed by UserID, so they survive a change of the e-mail.
    auto changed = passwords_.find(static_cast<int>(rf::LeadingInt(users_.Get(row, "UserID"))));
    if (changed != passwords_.end()) return changed->second;
    // The setting is named after the e-mail of the data set, which an account change leaves.
    return rf::Settings().Get(PasswordSettingOf(data_.users.Get(row, "Email")), kDemoPassword);
}

namespace {
// The client doubles every apostrophe of the account texts; the service stores them single.
std::string UndoubledQuotes(std::string text) {
    // "King''s Inn" is stored as "King's Inn".
    rf::ReplaceAll(text, "''", "'");
    return text;
}
}  // namespace

// Replaces the account texts of the session's user after checking that the new e-mail is free.
// Every check comes before the first write, so a refused call leaves the account as it was.
std::string ServiceStandIn::UpdateUserInfoReply(const httplib::Params& params) {
    static const char* const kTexts[] = {"Email", "FirstName", "LastName", "Address1", "Address2", "City",
                                         "State", "Zip",       "Country",  "Phone",    "Fax"};
    // This check comes before the lock below because CheckSession takes mu_ itself.
    if (!CheckSession(params)) return "Success=0\r\n";
    const int userId = IntParam(params, "UserID");
    const std::string email = UndoubledQuotes(Param(params, "Email"));
    // Held to the end, so that no other call can take the e-mail between the check and the write.
    std::lock_guard<std::mutex> lock(mu_);
    const int row = UserRow(userId);
    // The guest's row is refused because its e-mail field is the mark by which a login finds the
    // guest.
    if (row < 0 || users_.Get(static_cast<std::size_t>(row), "Email") == "{GuestCredential}" || email.empty())
        return "Success=0\r\n";
    // An e-mail address another user has is refused.
    for (std::size_t r = 0; r < users_.rows.size(); ++r)
        if (static_cast<int>(r) != row && rf::EqualsNoCase(users_.Get(r, "Email"), email)) return "Success=0\r\n";
    std::vector<std::string>& fields = users_.rows[static_cast<std::size_t>(row)];
    for (const char* key : kTexts) {
        const int c = users_.Column(key);
        // Every text is written, even if the call leaves it out, so a missing field empties the
        // stored one.
        if (c >= 0) fields[static_cast<std::size_t>(c)] = UndoubledQuotes(Param(params, key));
    }
    const int c = users_.Column("SendEmail");
    if (c >= 0) fields[static_cast<std::size_t>(c)] = IntParam(params, "SendEmail") == 1 ? "1" : "0";
    // Each session holds a copy of the e-mail, and the user may have several open.
    for (auto& [id, session] : sessions_)
        if (session.userId == userId) session.email = email;
    return "Success=1\r\n";
}

// Needs the session and the current password, and refuses the guest. The new password applies from
// the next login and leaves open sessions alone.
std::string ServiceStandIn::ChangePasswordReply(const httplib::Params& params) {
    if (!CheckSession(params)) return "Success=0\r\n";
    std::lock_guard<std::mutex> lock(mu_);
    const int row = UserRow(IntParam(params, "UserID"));
    // The comparison is exact, so case counts in passwords.
    if (row < 0 || users_.Get(static_cast<std::size_t>(row), "Email") == "{GuestCredential}" ||
        Param(params, "Password") != PasswordOfRow(static_cast<std::size_t>(row)))
        return "Success=0\r\n";
    const std::string changed = Param(params, "NewPassword");
    // Kept in memory only: Load clears these entries, and the settings are not touched.
    passwords_[IntParam(params, "UserID")] = changed;
    // The new password goes back to the client in the reply.
    return "Success=1\r\nPassword=" + changed + "\r\n";
}

// Nothing is sent out. The mail is put on a list that Mails returns, so a test can look at what
// the client asked for.
std::string ServiceStandIn::SendEmailReply(const httplib::Params& params) {
    if (!CheckSession(params)) return "Success=0\r\n";
    StandInMail mail;
    mail.userId = IntParam(params, "UserID");
    mail.fromEmail = Param(params, "FromEmail");
    mail.fromName = Param(params, "FromName");
    mail.toEmail = Param(params, "ToEmail");
    mail.message = Param(params, "EmailMessage");
    std::lock_guard<std::mutex> lock(mu_);
    // The mail is built before the lock is taken, and only the append needs it.
    mails_.push_back(std::move(mail));
    return "Success=1\r\n";
}

// Makes the update visible to the next login and puts its files under "/Updates/".
void ServiceStandIn::OfferUpdate(StandInUpdate update) {
    std::map<std::string, std::string> files;
    // The paths are stored in lower case because the page handler looks them up in that form.
    for (auto& [path, body] : update.files) files[rf::ToLower(path)] = std::move(body);
    update.files = std::move(files);
    std::lock_guard<std::mutex> lock(mu_);
    // The update and its flag change under one lock, so a login sees either no update or the whole
    // of it.
    update_ = std::move(update);
    updateOffered_ = true;
}

// Returns a copy, since the handlers may add mails while the caller goes through the list.
std::vector<StandInMail> ServiceStandIn::Mails() const {
    std::lock_guard<std::mutex> lock(mu_);
    return mails_;
}

// Gives the user's current fields by column name, after any account change. For an unknown user
// the result is empty.
std::map<std::string, std::string> ServiceStandIn::UserDetails(int userId) const {
    std::map<std::string, std::string> out;
    std::lock_guard<std::mutex> lock(mu_);
    const int row = UserRow(userId);
    if (row < 0) return out;
    for (std::size_t c = 0; c < users_.columns.size(); ++c)
        out[users_.columns[c]] = users_.rows[static_cast<std::size_t>(row)][c];
    return out;
}

// Puts each of the two files next to its signature, which has the same path with ".sig" added. The
// versions and addresses of the update are left for the caller to fill in before OfferUpdate.
StandInUpdate SignedUpdate(const UpdateSigner& signer, const std::string& updaterBody, const std::string& upgradeBody) {
    StandInUpdate update;
    const std::pair<const char*, const std::string*> files[] = {{"/Updates/RFUpdater.exe.html", &updaterBody},
                                                                {"/Updates/Roomfinch280.exe.html", &upgradeBody}};
    for (const auto& [path, body] : files) {
        update.files[path] = *body;
        // The signature covers exactly the bytes served, so a body changed later needs a new one.
        update.files[std::string(path) + ".sig"] = signer.Sign(*body);
    }
    return update;
}

DataTable ServiceStandIn::WithWeb(const DataTable& table) const {
    DataTable out = table;
    for (auto& fields : out.rows)
        for (std::string& f : fields) f = Web(f);
    return out;
}

// While set, the admin scripts answer 500, though only after the credential has been accepted.
void ServiceStandIn::FailAdminScripts(bool fail) {
    std::lock_guard<std::mutex> lock(mu_);
    failAdmin_ = fail;
}

// Concerns RF_GetLocation.asp alone; the version script keeps answering, so a client can see a new
// version and then fail to load it.
void ServiceStandIn::FailLocationDownloads(bool fail) {
    std::lock_guard<std::mutex> lock(mu_);
    failLocation_ = fail;
}

void ServiceStandIn::RaiseLocationVersion() {
    // Moves the version up by a hundredth, from "1.000000" to "1.010000", so that a client
    // comparing versions finds its copy out of date.
    db_.SetVersion(rf::FormatDouble(rf::LeadingDouble(db_.Version()) + 0.01, 6));
}

// Sets how many of the next searches get no number; a new call replaces what is left of an earlier
// one.
void ServiceStandIn::WithholdSearchIds(int n) {
    std::lock_guard<std::mutex> lock(mu_);
    withheldSearchIds_ = n;
}

// Takes effect at the user's next login. An unknown user or a table without the column leaves
// everything unchanged.
void ServiceStandIn::SetUserMapSource(int userId, const std::string& mapSource) {
    std::lock_guard<std::mutex> lock(mu_);
    const int row = UserRow(userId);
    const int column = users_.Column("MapSource");
    if (row >= 0 && column >= 0)
        users_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = mapSource;
}

// The value replaces the one from login.txt at later logins, ahead of every other source, and may
// contain "{web}".
void ServiceStandIn::SetLoginKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mu_);
    loginKeyValues_[key] = value;
}

// Replaces the whole list; logins already answered are not affected.
void ServiceStandIn::SetLoginMessages(std::vector<StandInMessage> messages) {
    std::lock_guard<std::mutex> lock(mu_);
    loginMessages_ = std::move(messages);
}

void ServiceStandIn::SetHeartbeatMessages(std::vector<StandInMessage> messages) {
    std::lock_guard<std::mutex> lock(mu_);
    heartbeatMessages_ = std::move(messages);
}

std::vector<ServiceCallRecord> ServiceStandIn::Calls() const {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
}

// The script is named without its folder and in any case, while the records hold it in lower case.
std::vector<ServiceCallRecord> ServiceStandIn::CallsOf(std::string_view script) const {
    std::vector<ServiceCallRecord> out;
    std::lock_guard<std::mutex> lock(mu_);
    for (const ServiceCallRecord& c : calls_)
        if (rf::EqualsNoCase(c.script, script)) out.push_back(c);
    return out;
}

// Counts logins not yet logged off, so one user with two sessions counts twice.
int ServiceStandIn::OpenSessions() const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(sessions_.size());
}

void ServiceStandIn::Register(StandIn& standIn, std::shared_ptr<const void> keepAlive) {
    standIn_ = &standIn;
    // Each script answers on every host: the client reaches the service under its host setting
    // (routed to the stand-in) or under the stand-in's own address.
    // The service host is registered as well, so that the TLS certificate names it.
    const std::string serviceHost = rf::ShellSetting(rf::setting::kServiceHost);
    // A script whose `failing` test holds answers with a server error page without tables.
    auto script = [&](const char* name, std::function<std::string(const httplib::Request&)> answer,
                      std::function<bool()> failing = nullptr) {
        std::string lower = rf::ToLower(name);
        // Holds copies of the name and of both functions, since the locals of Register are gone by
        // the time a request comes.
        Handler handler = [this, lower, answer, failing, keepAlive](const httplib::Request& req,
                                                                    httplib::Response& res) {
            Record(req, lower);
            if (failing && failing()) {
                res.status = 500;
                res.set_content("<html><body>Internal Server Error</body></html>\r\n", "text/html");
                return;
            }
            SendText(res, answer(req));
        };
        standIn.Handle("*", std::string(kScriptFolder) + lower, handler);
        standIn.Handle(serviceHost, std::string(kScriptFolder) + lower, handler);
    };
    // For scripts whose effect nobody reads back: the call is recorded and accepted without
    // looking at the session.
    auto success = [](const httplib::Request&) { return std::string("Success=1\r\n"); };
    script("RF_LoginEx257.asp", [this](const httplib::Request& req) { return LoginReply(req.params); });
    script("RF_AddSearchLog2.asp", [this](const httplib::Request& req) { return SearchLogReply(req.params); });
    script("RF_HeartbeatEx.asp", [this](const httplib::Request& req) { return HeartbeatReply(req.params); });
    script("RF_GetRFLMapEx.asp", [this](const httplib::Request& req) { return SiteMapReply(req.params); });
    script("RF_GetLocationVersion.asp",
           [this](const httplib::Request& req) { return LocationVersionReply(IntParam(req.params, "LocationID")); });
    script(
        "RF_GetLocation.asp",
        [this](const httplib::Request& req) { return LocationReply(IntParam(req.params, "LocationID")); },
        [this] {
            // The test runs on the thread of the request, so reading the flag needs the lock.
            std::lock_guard<std::mutex> lock(mu_);
            return failLocation_;
        });
    RegisterTravelwebScripts(standIn, keepAlive);
    script("RF_SearchResultsEx2.asp", [this](const httplib::Request& req) {
        return std::string(CheckSession(req.params) ? "Success=1\r\n" : "Success=0\r\n");
    });
    // Does its own check in place of CheckSession, so that finding and removing the session happen
    // under one lock. A second logoff with the same number gets "Success=0".
    script("RF_Logoff.asp", [this](const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = sessions_.find(IntParam(req.params, "SessionID"));
        if (it == sessions_.end() || it->second.userId != IntParam(req.params, "UserID"))
            return std::string("Success=0\r\n");
        sessions_.erase(it);
        return std::string("Success=1\r\n");
    });
    script("RF_AddBookingLog.asp", [this](const httplib::Request& req) {
        // CheckSession has released mu_ again when the lock below is taken.
        if (!CheckSession(req.params)) return std::string("Success=0\r\n");
        std::lock_guard<std::mutex> lock(mu_);
        return "Success=1\r\nBookingID=" + rf::FormatInt(nextBookingId_++) + "\r\n";
    });
    script("RF_UpdateUserInfoEx.asp", [this](const httplib::Request& req) { return UpdateUserInfoReply(req.params); });
    script("RF_ChangePassword.asp", [this](const httplib::Request& req) { return ChangePasswordReply(req.params); });
    script("RF_SendEmail.asp", [this](const httplib::Request& req) { return SendEmailReply(req.params); });
    script("RF_SetBookedFlagEx.asp", success);
    script("RF_AddURLClick.asp", success);
    script("RF_UpdateThumbnailURL.asp", success);
    RegisterAdminScripts(standIn, keepAlive);
    RegisterPartnerScripts(standIn, keepAlive);
    RegisterPartnerLists(standIn, keepAlive);

    // The service's web site: on the stand-in's own address and on the host of ServiceWebSite.
    webSiteHost_ = rf::ShellSetting(rf::setting::kServiceWebSite);
    // Reduces the setting to its bare host: the scheme up to "://" goes first, and only then is
    // the text cut at the first slash. In the other order the slashes of the scheme would end it
    // too early.
    std::size_t scheme = webSiteHost_.find("://");
    if (scheme != std::string::npos) webSiteHost_.erase(0, scheme + 3);
    webSiteHost_ = HostOfHeader(webSiteHost_.substr(0, webSiteHost_.find('/')));
    const std::vector<std::string> hosts = {"127.0.0.1", "localhost", webSiteHost_};
    // Unlike the script helper this one does not record the call; a page that wants to be recorded
    // does so itself.
    auto page = [&](const char* path, std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        for (const std::string& host : hosts)
            standIn.Handle(host, path, [handler, keepAlive](const httplib::Request& req, httplib::Response& res) {
                handler(req, res);
            });
    };
    // Makes a handler for a page whose content is fixed; it keeps its own copies of the title and
    // the body.
    auto html = [](std::string title, std::string body) {
        return [title, body](const httplib::Request&, httplib::Response& res) {
            SendText(res, Page(title, body), "text/html");
        };
    };
    // The Top-10 lists of the automated runs (with and without images): the demo city.
    for (const char* list : {"/Roomfinch/Scripts/License/RF_GetTop10UpdateLocations.asp",
                             "/Roomfinch/Scripts/License/RF_GetTop10UpdateImageLocations.asp"}) {
        page(list, [this, list](const httplib::Request& req, httplib::Response& res) {
            // The record gets the name after the last slash, in lower case like the other scripts,
            // here "rf_gettop10updatelocations.asp" for the first path.
            Record(req, rf::ToLower(std::string(list).substr(std::string(list).rfind('/') + 1)));
            const DemoLocation& l = demo_.location;
            Reply reply;
            // The list has a single row, in the table layout of the other replies.
            reply.Table("Top10LocationsHeader", "Top10Locations", "Top10Location", {"LocationID", "Name", "State", "Country"},
                        {{rf::FormatInt(l.locationId), l.name, l.state, l.country}});
            SendText(res, reply.Text(), "text/html");
        });
    }
    page("/Roomfinch/Login.asp", html("Roomfinch Pro",
                                      "<p>Log in with your e-mail address and password, "
                                      "or leave both empty to log in as a guest.</p>"));
    // The main window's banner: a line and a row of links that fit its strip (the links switch
    // the main window's pages, or open in the Surf the Web page).
    page("/Roomfinch/RoomfinchConsumer.html", [](const httplib::Request&, httplib::Response& res) {
        SendText(res,
                 "<html><head><title>Roomfinch</title></head>"
                 "<body style=\"margin:4px 8px;font-family:sans-serif;overflow:hidden\">"
                 "<b style=\"font-size:22px\">Roomfinch</b>&nbsp;&nbsp;Compare hotel rates across travel sites."
                 "<div style=\"font-size:12px;margin-top:2px\"><a href=\"roomfinch://HotelRates\">Hotel rates</a> | "
                 "<a href=\"roomfinch://SurfTheWeb\">Surf the Web</a> | "
                 "<a href=\"roomfinch://TellOthers\">Tell others about Roomfinch</a> | "
                 "<a href=\"/Help_FAQ.asp\">Questions?</a></div>"
                 "</body></html>",
                 "text/html");
    });
    // A banner with one link of each kind, for the banner's rule: the advertising network, an own
    // page, an own link through "LinkRedirect.asp", each "roomfinch://" command, an outside page,
    // one in a new window and a script link.
    page("/Roomfinch/BannerTest.html", [this](const httplib::Request&, httplib::Response& res) {
        const std::string ad = "http://www." + rf::ShellSetting(rf::setting::kBannerAdDomain) + "/ad.html";
        const std::string outside = rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx";
        std::string links;
        // The id doubles as the visible text, so a test can find a link either way. The address is
        // escaped because it may contain characters that end the attribute.
        auto link = [&links](const char* id, const std::string& href, const char* extra = "") {
            links += "<a id=\"" + std::string(id) + "\" href=\"" + rf::EscapeHtml(href) + "\"" + extra + ">" + id +
                     "</a> ";
        };
        link("ad", ad);
        link("own", WebBase() + "/Help_Support.asp");
        // The target is an outside page, but the address itself is one of the service's own.
        link("redirect", WebBase() + "/Roomfinch/LinkRedirect.asp?URL=" + outside);
        // "Unknown" stands in the list as a command that matches none of the others.
        for (const char* command : {"TripInformation", "HotelRates", "Map", "SurfTheWeb", "TellOthers", "Unknown"})
            link(command, std::string("roomfinch://") + command);
        link("outside", outside);
        link("blank", outside + "?window=new", " target=\"_blank\"");
        link("script", "javascript:void(0)");
        SendText(res,
                 "<html><head><title>Roomfinch</title></head><body style=\"margin:4px;font-size:11px\">" + links +
                     "</body></html>",
                 "text/html");
    });
    page("/Roomfinch/LinkRedirect.asp", html("Roomfinch Link", "<p>The link leaves the Roomfinch site.</p>"));
    page("/", html("Roomfinch", "<p>Compare hotel rates across travel sites.</p>"));
    page("/Roomfinch/ProgressWindow.html", html("Searching", "<p>Roomfinch is searching the travel sites...</p>"));
    page("/Roomfinch/ResultsFirstPage.html", html("Hotel Rates", "<p>Press Search to compare hotel rates.</p>"));
    // The results page's first page under an address that redirects once to it.
    page("/Roomfinch/ResultsFirstPageRedirect.html", [](const httplib::Request& req, httplib::Response& res) {
        std::string target = "/Roomfinch/ResultsFirstPage.html";
        // The query is carried over to the target: "?a=1" is still there after the redirect.
        if (const std::size_t query = req.target.find('?'); query != std::string::npos) target += req.target.substr(query);
        res.set_redirect(target);
    });
    page("/Roomfinch/Templates/ResultsHeader.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, data_.headerTemplate, "text/html"); });
    // Of the three templates only this one has its "{web}" replaced; header and footer go out as
    // they were read.
    page("/Roomfinch/Templates/ResultsBody.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, Web(data_.bodyTemplate), "text/html"); });
    page("/Roomfinch/Templates/ResultsFooter.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, data_.footerTemplate, "text/html"); });
    page("/Help_*", html("Roomfinch Help", "<p>Help pages of the Roomfinch stand-in.</p>"));
    page("/MyAccount_*", html("My Roomfinch Account", "<p>Account pages of the Roomfinch stand-in.</p>"));
    // The map page: its first two inputs hold the centre (the query's point), which its button moves.
    page("/ShowMap.asp", [](const httplib::Request& req, httplib::Response& res) {
        // Parsing and formatting again puts a number with six decimals into the page, whatever the
        // query held.
        const std::string lon = rf::FormatDouble(rf::LeadingDouble(Param(req.params, "LocationLongitude")), 6);
        const std::string lat = rf::FormatDouble(rf::LeadingDouble(Param(req.params, "LocationLatitude")), 6);
        // Each press of the button adds 0.01 to both inputs and rewrites the visible text: a
        // longitude of -71.060000 becomes -71.050000. A reader of the two inputs thus sees the
        // centre move without a new request.
        SendText(res,
                 Page("Map", "<form><input type=\"hidden\" name=\"Longitude\" id=\"lon\" value=\"" + lon +
                                 "\"><input type=\"hidden\" name=\"Latitude\" id=\"lat\" value=\"" + lat +
                                 "\"><p>Map of " + rf::EscapeHtml(Param(req.params, "LocationName")) +
                                 " at <span id=\"centre\">" + lon + ", " + lat +
                                 "</span></p><input type=\"button\" id=\"move\" value=\"Move the map\" onclick=\""
                                 "var o=document.getElementById('lon'),a=document.getElementById('lat');"
                                 "o.value=(parseFloat(o.value)+0.01).toFixed(6);"
                                 "a.value=(parseFloat(a.value)+0.01).toFixed(6);"
                                 "document.getElementById('centre').textContent=o.value+', '+a.value;\"></form>"),
                 "text/html");
    });
    page("/net/*", html("Roomfinch License", "<p>License agreement.</p>"));
    page("/Partners/*", html("Roomfinch Partner", "<p>A partner page.</p>"));
    page("/Coupons/*", html("Coupon", "<p>Show this page at the hotel's front desk.</p>"));
    page("/Hotels/*", html("Hotel", "<p>The hotel's own web site.</p>"));
    // The files of an offered update (none unless a test offers one).
    page("/Updates/*", [this](const httplib::Request& req, httplib::Response& res) {
        // Held until the body is in the response, because the entry found belongs to update_,
        // which OfferUpdate may replace at any time.
        std::lock_guard<std::mutex> lock(mu_);
        // Without an offered update the search is skipped and the result counts as not found, so
        // the answer is 404.
        auto it = updateOffered_ ? update_.files.find(rf::ToLower(req.path)) : update_.files.end();
        if (it == update_.files.end()) {
            res.status = 404;
            return;
        }
        SendText(res, it->second, "application/octet-stream");
    });
    // Every path below the folder gives the same tiny picture, so thumbnails load whatever their
    // names are.
    page("/Images/*", [](const httplib::Request&, httplib::Response& res) { SendText(res, PixelGif(), "image/gif"); });
    // An advertisement of the banner's advertising network.
    standIn.Handle("www." + rf::ShellSetting(rf::setting::kBannerAdDomain), "/ad.html",
                   [keepAlive](const httplib::Request&, httplib::Response& res) {
                       SendText(res, Page("Advertisement", "<p>An advertisement.</p>"), "text/html");
                   });
}

void AddRoomfinchService(StandIn& standIn, const DemoData& data) {
    auto service = std::make_shared<ServiceStandIn>(data);
    if (!service->Load(std::string(RF_STANDIN_DATA_DIR) + "/")) {
        std::fprintf(stderr, "stand-in service: %s\n", service->Error().c_str());
        return;
    }
    // The plain pointer is taken first because the next line moves the shared one into the
    // argument, after which it can no longer be used for the call.
    ServiceStandIn* raw = service.get();
    raw->Register(standIn, std::move(service));
}

}  // namespace rf::standin
