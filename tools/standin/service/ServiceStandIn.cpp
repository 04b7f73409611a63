#include "tools/standin/service/ServiceStandIn.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "platform/ConfFile.h"
#include "shell/ImplementationSettings.h"
#include "tools/standin/StandIn.h"

namespace rf::standin {

namespace {

constexpr char kScriptFolder[] = "/roomfinch/scripts/license/";

// ---- data files ----

// A data file as reply text: comment lines ("#") and blank lines dropped, every line ended by CR
// LF, so that the reply readers find its keys. False when the file cannot be read.
bool ReadDataText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        text += line;
        text += "\r\n";
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        out.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

// The table of a reply text named by its three keys; false when the header or a row is missing.
bool ReadTable(const std::string& text, const char* headerKey, const char* countKey, const char* rowPrefix,
               StandInTable& table) {
    std::string header = GetReplyValue(headerKey, text);
    if (header.empty()) return false;
    table.columns = SplitFields(header);
    const long long count = rf::LeadingInt(GetReplyValue(countKey, text));
    table.rows.clear();
    for (long long i = 0; i < count; ++i) {
        std::string key = std::string(rowPrefix) + rf::FormatInt(i);
        if (text.find(key + "=") == std::string::npos) return false;
        table.rows.push_back(SplitFields(GetReplyValue(key, text)));
    }
    return true;
}

// "Key=Value" lines in their order.
std::vector<std::pair<std::string, std::string>> ReadKeyLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        std::size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        start = end + 2;
    }
    return out;
}

// ---- replies ----

class Reply {
public:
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
        Line(headerKey, Join(columns));
        Line(countKey, static_cast<long long>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) Line(std::string(rowPrefix) + rf::FormatInt(i), Join(rows[i]));
    }
    void Table(const char* headerKey, const char* countKey, const char* rowPrefix, const StandInTable& table,
               const std::vector<std::size_t>& rows) {
        std::vector<std::vector<std::string>> picked;
        for (std::size_t r : rows) picked.push_back(table.rows[r]);
        Table(headerKey, countKey, rowPrefix, table.columns, picked);
    }
    void Table(const char* headerKey, const char* countKey, const char* rowPrefix, const StandInTable& table) {
        Table(headerKey, countKey, rowPrefix, table.columns, table.rows);
    }
    const std::string& Text() const { return text_; }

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
    if (value.empty() || value[0] != '+') return value;
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(rf::LeadingInt(value.substr(1))) * 86400;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
    return text;
}

void MessagesTable(Reply& reply, const std::vector<StandInMessage>& messages) {
    std::vector<std::vector<std::string>> rows;
    for (const StandInMessage& m : messages)
        rows.push_back({rf::FormatInt(m.id), m.version, rf::FormatInt(m.keepRunning), m.text, m.url, m.urlLabel});
    reply.Table("MessageHeader", "Messages", "Message",
                {"MessageID", "Version", "KeepRunning", "MessageText", "MessageURL", "MessageURLLabel"}, rows);
}

void SendText(httplib::Response& res, const std::string& text, const char* type = "text/plain") {
    res.status = 200;
    res.set_content(text, type);
}

// A small page of the service's web site.
std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body><h2>" + title + "</h2>" + body + "</body></html>";
}

// A 1 x 1 transparent GIF for the images.
const std::string& PixelGif() {
    static const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00"
                                 "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                                 43);
    return gif;
}

}  // namespace

std::string PasswordSettingOf(std::string_view email) { return "StandIn.Password." + rf::ToLower(email); }

// ---- StandInTable ----

int StandInTable::Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (rf::EqualsNoCase(columns[i], name)) return static_cast<int>(i);
    return -1;
}

std::string StandInTable::Field(std::size_t row, std::string_view column) const {
    int c = Column(column);
    if (c < 0 || row >= rows.size() || static_cast<std::size_t>(c) >= rows[row].size()) return std::string();
    return rows[row][static_cast<std::size_t>(c)];
}

std::vector<std::size_t> StandInTable::RowsWhere(std::string_view column, std::string_view value) const {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (Field(r, column) == value) out.push_back(r);
    return out;
}

// ---- ServiceData ----

bool ServiceData::Load(const std::string& folder, std::string* error) {
    struct TableFile {
        const char* file;
        const char *headerKey, *countKey, *rowPrefix;
        StandInTable* table;
    };
    const TableFile tables[] = {
        {"service/users.txt", "UserHeader", "Users", "User", &users},
        {"service/users.txt", "HotelierHotelsHeader", "HotelierHotels", "HotelierHotel", &watchList},
        {"service/sites.txt", "TravelSiteHeader", "TravelSites", "TravelSite", &sites},
        {"service/sites.txt", "DistributionPartnerKeyHeader", "DistributionPartnerKeys", "DistributionPartnerKey",
         &partnerKeys},
        {"service/currencies.txt", "CurrencyRateHeader", "CurrencyRates", "CurrencyRate", &currencies},
        {"service/amenities.txt", "AmenitiesHeader", "Amenities", "Amenity", &amenities},
        {"service/events.txt", "SpecialEventHeader", "SpecialEvents", "SpecialEvent", &events},
        {"service/websites.txt", "WebsiteHeader", "Websites", "Website", &websites},
        {"service/sitemap.txt", "RFLMapHeader", "RFLMapEntries", "RFLMap", &siteMap},
        {"service/sitemap.txt", "HotelWebsitesHeader", "HotelWebsites", "HotelWebsite", &hotelWebsites},
        {"service/pois.txt", "PointsOfInterestHeader", "PointsOfInterest", "PointOfInterest", &pointsOfInterest},
        {"service/coupons.txt", "CouponHeader", "Coupons", "Coupon", &coupons},
        {"locations.txt", "LocationHeader", "Locations", "Location", &locations},
        {"hotels.txt", "HotelHeader", "Hotels", "Hotel", &hotels},
    };
    std::map<std::string, std::string> texts;
    auto textOf = [&](const char* file, std::string*& out) {
        auto it = texts.find(file);
        if (it == texts.end()) {
            std::string text;
            if (!ReadDataText(folder + file, text)) return false;
            it = texts.emplace(file, std::move(text)).first;
        }
        out = &it->second;
        return true;
    };
    for (const TableFile& t : tables) {
        std::string* text = nullptr;
        if (!textOf(t.file, text)) {
            if (error) *error = std::string("cannot read ") + folder + t.file;
            return false;
        }
        if (!ReadTable(*text, t.headerKey, t.countKey, t.rowPrefix, *t.table)) {
            if (error) *error = std::string(t.file) + ": table " + t.headerKey + " is missing or cut short";
            return false;
        }
    }
    std::string* aliasText = nullptr;
    if (!textOf("aliases.txt", aliasText)) {
        if (error) *error = "cannot read " + folder + "aliases.txt";
        return false;
    }
    aliases.clear();
    for (auto& [key, value] : ReadKeyLines(*aliasText)) aliases.emplace_back(key, value);

    std::string login;
    if (!ReadDataText(folder + "service/login.txt", login)) {
        if (error) *error = "cannot read " + folder + "service/login.txt";
        return false;
    }
    loginKeys = ReadKeyLines(login);
    if (!ReadWholeFile(folder + "service/templates/ResultsHeader.html", headerTemplate) ||
        !ReadWholeFile(folder + "service/templates/ResultsBody.html", bodyTemplate) ||
        !ReadWholeFile(folder + "service/templates/ResultsFooter.html", footerTemplate)) {
        if (error) *error = "cannot read the results-page templates in " + folder + "service/templates/";
        return false;
    }
    return true;
}

// ---- ServiceStandIn ----

ServiceStandIn::ServiceStandIn() = default;
ServiceStandIn::~ServiceStandIn() = default;

bool ServiceStandIn::Load(const std::string& dataFolder) { return data_.Load(dataFolder, &error_); }

std::string ServiceStandIn::WebBase() const {
    if (!standIn_) return "http://127.0.0.1";
    return "http://" + standIn_->BindAddress() + ":" + rf::FormatInt(standIn_->PlainPort());
}

std::string ServiceStandIn::Web(std::string text) const {
    rf::ReplaceAll(text, "{web}", WebBase());
    return text;
}

int ServiceStandIn::FindLocation(int locationId) const {
    std::vector<std::size_t> rows = data_.locations.RowsWhere("LocationID", rf::FormatInt(locationId));
    return rows.empty() ? -1 : static_cast<int>(rows.front());
}

void ServiceStandIn::Record(const httplib::Request& req, std::string_view script) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(ServiceCallRecord{std::string(script), req.target, req.params});
}

bool ServiceStandIn::CheckSession(const httplib::Params& params) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = sessions_.find(IntParam(params, "SessionID"));
    return it != sessions_.end() && it->second.userId == IntParam(params, "UserID");
}

std::string ServiceStandIn::LoginReply(const httplib::Params& params) {
    const std::string email = Param(params, "Email");
    const std::string password = Param(params, "Password");
    const std::string guest = rf::ShellSetting(rf::setting::kGuestCredential);
    Reply reply;

    // The user: the guest by the anonymous credential, a named user by e-mail and password.
    int row = -1;
    for (std::size_t r = 0; r < data_.users.rows.size(); ++r) {
        std::string userEmail = data_.users.Field(r, "Email");
        const bool isGuestRow = userEmail == "{GuestCredential}";
        if (isGuestRow ? (email == guest && password == guest)
                       : (!email.empty() && rf::EqualsNoCase(userEmail, email) &&
                          password == rf::Settings().Get(PasswordSettingOf(userEmail), kDemoPassword))) {
            row = static_cast<int>(r);
            break;
        }
    }
    if (row < 0) {
        reply.Line("LogonSuccess", 0);
        reply.Line("Verified", 0);
        return reply.Text();
    }
    const std::size_t r = static_cast<std::size_t>(row);
    if (data_.users.Field(r, "Verified") != "1") {
        reply.Line("LogonSuccess", 1);
        reply.Line("Verified", 0);
        return reply.Text();
    }
    const int userId = static_cast<int>(rf::LeadingInt(data_.users.Field(r, "UserID")));
    int sessionId;
    {
        std::lock_guard<std::mutex> lock(mu_);
        sessionId = nextSessionId_++;
        sessions_[sessionId] = Session{userId, email};
    }

    // The outcome and the user record come first: no key read from the reply may appear before them
    // inside another line.
    reply.Line("LogonSuccess", 1);
    reply.Line("Verified", 1);
    std::string user;
    auto add = [&user](const std::string& key, const std::string& value) {
        if (!user.empty()) user += '|';
        user += key + "=" + value;
    };
    add("UserID", rf::FormatInt(userId));
    add("SessionID", rf::FormatInt(sessionId));
    add("Email", email);
    add("Password", password);
    for (const std::string& column : data_.users.columns) {
        if (rf::EqualsNoCase(column, "UserID") || rf::EqualsNoCase(column, "Email") ||
            rf::EqualsNoCase(column, "Verified"))
            continue;
        std::string value = data_.users.Field(r, column);
        if (rf::EqualsNoCase(column, "CurrencyCode") && value.empty()) continue;  // the settings file decides
        add(column, value);
    }
    reply.Line("User", user);

    for (const auto& [key, value] : data_.loginKeys) reply.Line(key, Web(value));
    if (data_.users.Field(r, "CendantUser") == "1") reply.Line("RMtoLC", "");

    StandInTable websites = data_.websites;
    for (auto& row2 : websites.rows)
        for (auto& field : row2) field = Web(field);
    reply.Table("WebsiteHeader", "Websites", "Website", websites);
    StandInTable events = data_.events;
    const int start = events.Column("StartDate"), end = events.Column("EndDate");
    for (auto& row2 : events.rows) {
        if (start >= 0 && static_cast<std::size_t>(start) < row2.size()) row2[start] = DateField(row2[start]);
        if (end >= 0 && static_cast<std::size_t>(end) < row2.size()) row2[end] = DateField(row2[end]);
    }
    reply.Table("SpecialEventHeader", "SpecialEvents", "SpecialEvent", events);
    reply.Table("AmenitiesHeader", "Amenities", "Amenity", data_.amenities);
    reply.Table("CurrencyRateHeader", "CurrencyRates", "CurrencyRate", data_.currencies);
    StandInTable sites = data_.sites;
    for (auto& row2 : sites.rows)
        for (auto& field : row2) field = Web(field);
    reply.Table("TravelSiteHeader", "TravelSites", "TravelSite", sites);
    reply.Table("DistributionPartnerKeyHeader", "DistributionPartnerKeys", "DistributionPartnerKey",
                data_.partnerKeys);
    reply.Table("LocationHeader", "Locations", "Location", data_.locations);
    std::vector<std::vector<std::string>> watched;
    for (std::size_t w : data_.watchList.RowsWhere("UserID", rf::FormatInt(userId)))
        watched.push_back({data_.watchList.Field(w, "HotelID")});
    reply.Table("HotelierHotelsHeader", "HotelierHotels", "HotelierHotel", {"HotelID"}, watched);
    std::vector<StandInMessage> messages;
    {
        std::lock_guard<std::mutex> lock(mu_);
        messages = loginMessages_;
    }
    MessagesTable(reply, messages);
    return reply.Text();
}

std::string ServiceStandIn::SearchLogReply(const httplib::Params& params) {
    Reply reply;
    const int location = FindLocation(IntParam(params, "LocationID"));
    if (!CheckSession(params) || location < 0) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    int searchId = 0;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (withheldSearchIds_ > 0)
            --withheldSearchIds_;
        else
            searchId = nextSearchId_++;
    }
    reply.Line("Success", 1);
    reply.Line("SearchID", searchId);
    reply.Line("LocationVersion", data_.locations.Field(static_cast<std::size_t>(location), "Version"));
    return reply.Text();
}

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

std::string ServiceStandIn::SiteMapReply(const httplib::Params& params) {
    Reply reply;
    const int locationId = IntParam(params, "LocationID");
    const int location = FindLocation(locationId);
    if (location < 0) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    const std::string id = rf::FormatInt(locationId);
    reply.Line("Success", 1);
    reply.Table("PointsOfInterestHeader", "PointsOfInterest", "PointOfInterest", data_.pointsOfInterest,
                data_.pointsOfInterest.RowsWhere("LocationID", id));
    reply.Table("HotelWebsitesHeader", "HotelWebsites", "HotelWebsite", data_.hotelWebsites,
                data_.hotelWebsites.RowsWhere("LocationID", id));
    reply.Table("LocationHeader", "Locations", "Location", data_.locations, {static_cast<std::size_t>(location)});
    std::vector<std::size_t> entries;
    for (std::size_t r = 0; r < data_.siteMap.rows.size(); ++r)
        if (rf::LeadingInt(data_.siteMap.Field(r, "LocationID-TravelSiteID")) == locationId) entries.push_back(r);
    reply.Table("RFLMapHeader", "RFLMapEntries", "RFLMap", data_.siteMap, entries);
    return reply.Text();
}

std::string ServiceStandIn::LocationVersionReply(int locationId) const {
    Reply reply;
    const int location = FindLocation(locationId);
    reply.Line("Success", location < 0 ? 0 : 1);
    if (location >= 0)
        reply.Line("LocationVersion", data_.locations.Field(static_cast<std::size_t>(location), "Version"));
    return reply.Text();
}

std::string ServiceStandIn::LocationReply(int locationId) const {
    Reply reply;
    if (FindLocation(locationId) < 0) {
        reply.Line("Success", 0);
        return reply.Text();
    }
    const std::string id = rf::FormatInt(locationId);
    std::vector<std::size_t> hotels = data_.hotels.RowsWhere("LocationID", id);
    reply.Line("Success", 1);
    reply.Table("HotelHeader", "Hotels", "Hotel", data_.hotels, hotels);
    std::vector<std::string> hotelIds;
    for (std::size_t h : hotels) hotelIds.push_back(data_.hotels.Field(h, "HotelID"));
    auto ofLocation = [&hotelIds](const std::string& hotelId) {
        return std::find(hotelIds.begin(), hotelIds.end(), hotelId) != hotelIds.end();
    };
    std::string aliases;
    for (const auto& [key, name] : data_.aliases) {
        std::size_t dash = key.find('-');
        if (dash == std::string::npos || !ofLocation(key.substr(dash + 1))) continue;
        if (!aliases.empty()) aliases += '|';
        aliases += key + "=" + name;
    }
    reply.Line("HotelAliases", aliases);
    std::vector<std::size_t> coupons;
    for (std::size_t c = 0; c < data_.coupons.rows.size(); ++c)
        if (ofLocation(data_.coupons.Field(c, "HotelID"))) coupons.push_back(c);
    reply.Table("CouponHeader", "Coupons", "Coupon", data_.coupons, coupons);
    return reply.Text();
}

void ServiceStandIn::WithholdSearchIds(int n) {
    std::lock_guard<std::mutex> lock(mu_);
    withheldSearchIds_ = n;
}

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

std::vector<ServiceCallRecord> ServiceStandIn::CallsOf(std::string_view script) const {
    std::vector<ServiceCallRecord> out;
    std::lock_guard<std::mutex> lock(mu_);
    for (const ServiceCallRecord& c : calls_)
        if (rf::EqualsNoCase(c.script, script)) out.push_back(c);
    return out;
}

int ServiceStandIn::OpenSessions() const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(sessions_.size());
}

void ServiceStandIn::Register(StandIn& standIn) {
    standIn_ = &standIn;
    // Each script answers on every host: the client reaches the service under its host setting
    // (routed to the stand-in) or under the stand-in's own address.
    auto script = [this, &standIn](const char* name, std::function<std::string(const httplib::Request&)> answer) {
        std::string lower = rf::ToLower(name);
        standIn.Handle("*", std::string(kScriptFolder) + lower,
                       [this, lower, answer](const httplib::Request& req, httplib::Response& res) {
                           Record(req, lower);
                           SendText(res, answer(req));
                       });
    };
    auto success = [](const httplib::Request&) { return std::string("Success=1\r\n"); };
    script("RF_LoginEx257.asp", [this](const httplib::Request& req) { return LoginReply(req.params); });
    script("RF_AddSearchLog2.asp", [this](const httplib::Request& req) { return SearchLogReply(req.params); });
    script("RF_HeartbeatEx.asp", [this](const httplib::Request& req) { return HeartbeatReply(req.params); });
    script("RF_GetRFLMapEx.asp", [this](const httplib::Request& req) { return SiteMapReply(req.params); });
    script("RF_GetLocationVersion.asp",
           [this](const httplib::Request& req) { return LocationVersionReply(IntParam(req.params, "LocationID")); });
    script("RF_GetLocation.asp",
           [this](const httplib::Request& req) { return LocationReply(IntParam(req.params, "LocationID")); });
    script("RF_SearchResultsEx2.asp", [this](const httplib::Request& req) {
        return std::string(CheckSession(req.params) ? "Success=1\r\n" : "Success=0\r\n");
    });
    script("RF_Logoff.asp", [this](const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = sessions_.find(IntParam(req.params, "SessionID"));
        if (it == sessions_.end() || it->second.userId != IntParam(req.params, "UserID"))
            return std::string("Success=0\r\n");
        sessions_.erase(it);
        return std::string("Success=1\r\n");
    });
    script("RF_AddBookingLog.asp", [this](const httplib::Request& req) {
        if (!CheckSession(req.params)) return std::string("Success=0\r\n");
        std::lock_guard<std::mutex> lock(mu_);
        return "Success=1\r\nBookingID=" + rf::FormatInt(nextBookingId_++) + "\r\n";
    });
    script("RF_SetBookedFlagEx.asp", success);
    script("RF_AddURLClick.asp", success);
    script("RF_UpdateThumbnailURL.asp", success);

    // The service's web site: on the stand-in's own address and on the host of ServiceWebSite.
    webSiteHost_ = rf::ShellSetting(rf::setting::kServiceWebSite);
    std::size_t scheme = webSiteHost_.find("://");
    if (scheme != std::string::npos) webSiteHost_.erase(0, scheme + 3);
    webSiteHost_ = HostOfHeader(webSiteHost_.substr(0, webSiteHost_.find('/')));
    const std::vector<std::string> hosts = {"127.0.0.1", "localhost", webSiteHost_};
    auto page = [&](const char* path, std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        for (const std::string& host : hosts) standIn.Handle(host, path, handler);
    };
    auto html = [](std::string title, std::string body) {
        return [title, body](const httplib::Request&, httplib::Response& res) {
            SendText(res, Page(title, body), "text/html");
        };
    };
    page("/Roomfinch/Login.asp", html("Roomfinch Pro", "<p>Log in with your e-mail address and password, "
                                                       "or leave both empty to log in as a guest.</p>"));
    page("/Roomfinch/RoomfinchConsumer.html", html("Roomfinch", "<p>Compare hotel rates across travel sites.</p>"));
    page("/Roomfinch/ProgressWindow.html", html("Searching", "<p>Roomfinch is searching the travel sites...</p>"));
    page("/Roomfinch/ResultsFirstPage.html", html("Hotel Rates", "<p>Press Search to compare hotel rates.</p>"));
    page("/Roomfinch/Templates/ResultsHeader.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, data_.headerTemplate, "text/html"); });
    page("/Roomfinch/Templates/ResultsBody.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, data_.bodyTemplate, "text/html"); });
    page("/Roomfinch/Templates/ResultsFooter.html",
         [this](const httplib::Request&, httplib::Response& res) { SendText(res, data_.footerTemplate, "text/html"); });
    page("/Help_*", html("Roomfinch Help", "<p>Help pages of the Roomfinch stand-in.</p>"));
    page("/MyAccount_*", html("My Roomfinch Account", "<p>Account pages of the Roomfinch stand-in.</p>"));
    page("/ShowMap.asp", html("Map", "<p>Map of the hotel.</p>"));
    page("/net/*", html("Roomfinch License", "<p>License agreement.</p>"));
    page("/Partners/*", html("Roomfinch Partner", "<p>A partner page.</p>"));
    page("/Images/*", [](const httplib::Request&, httplib::Response& res) { SendText(res, PixelGif(), "image/gif"); });
}

}  // namespace rf::standin
