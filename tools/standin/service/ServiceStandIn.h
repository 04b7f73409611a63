// The Roomfinch service in the stand-in: the session scripts (login, heartbeat, search log, result
// log, log-off, booking and click logs), the location scripts (site map, location version and
// location), and the service's web pages (login page, banner, help pages, results-page templates,
// images) on the stand-in's own loopback address.
//
// Its data set lies in tools/standin/data/service/ (users, sites, currencies, amenities, events,
// favourite web sites, the site map, points of interest, coupons, hotel extras, the login reply's
// configuration and the templates) beside the demo city and its hotels with each site's spelling
// (DemoData, tools/standin/data/). Replies are Key=Value lines ended by CR LF whose keys are ordered so that a reader
// that finds a key anywhere in the reply finds the right one.
//
// The admin scripts (create, modify and delete a hotel, its aliases, the location's version) answer
// on the AdminHost setting's host, and on the loopback addresses, for the stand-in's admin
// credential (StandIn::AdminUser, AdminPassword) only: anything else gets 401 and changes nothing.
// They change the in-memory hotel database that the location scripts serve. The partner hotel
// lists answer there too, without credentials.
//
// Scripts are matched without regard to case. The session scripts, the account scripts and the mail
// script check that the UserID and the SessionID belong to one open session. A named user's
// password is the stand-in's setting "StandIn.Password.<e-mail>" (rf::Settings(); the built-in
// value is kDemoPassword) until the user changes it, which lasts as long as the stand-in runs; a
// wrong password gets the service's refusal (LogonSuccess 0). Account changes are kept in memory;
// mails are recorded and never sent.
//
//   rf::standin::StandIn standIn;
//   rf::standin::ServiceStandIn service(rf::standin::Demo());
//   ASSERT_TRUE(service.Load(RF_STANDIN_DATA_DIR "/"));
//   service.Register(standIn);
//   ASSERT_TRUE(standIn.Start());
// AddRoomfinchService (tools/standin/Sites.h) does the same with a service the handlers own.
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/standin/DemoData.h"
#include "tools/standin/service/HotelDatabase.h"

namespace rf::standin {

class StandIn;

// The built-in value of the named users' password setting.
inline constexpr char kDemoPassword[] = "Roomfinch-Demo-2.75";
// The setting of one user's password.
std::string PasswordSettingOf(std::string_view email);

// The service's own data set (tools/standin/data/service/), beside the demo city, its hotels and
// each site's spelling of them (DemoData).
struct ServiceData {
    DataTable users;        // the login's User keys (Password excepted) plus Verified
    DataTable watchList;    // UserID, HotelID (the hoteliers' HotelierHotels)
    DataTable sites;        // TravelSites
    DataTable partnerKeys;  // DistributionPartnerKeys: TravelSiteID, Key
    DataTable currencies;   // CurrencyRates: CurrencyCode, CurrencyName, ConversionRate
    DataTable amenities;    // Amenities: Amenity
    DataTable events;       // SpecialEvents: LocationID, Description, StartDate, EndDate
    DataTable websites;     // Websites (favourites): Name, URL
    DataTable pointsOfInterest;
    DataTable hotelWebsites;  // LocationID, Hotel, SearchKey
    DataTable siteMap;        // LocationID-TravelSiteID, SearchKey, SearchSeparator
    DataTable coupons;        // HotelID, Source, URL
    DataTable hotelExtras;    // HotelID, URL, ThumbnailURL, Amenities
    // The partners' properties: TravelSiteID, ChainCode, PropertyID, HotelID, Name, Address, City,
    // State, Country, AliasKnown, OrbitzList (tools/standin/service/PartnerLists.cpp).
    DataTable partnerHotels;
    // The Orbitz search batches: TravelwebData, Batch, OrbitzSearchID, ChainCode, PropertyID,
    // CheckinDate, CheckoutDate (tools/standin/service/PartnerScripts.cpp).
    DataTable orbitzBatches;
    // The configuration keys of the login reply, in their order ({web} still in the values).
    std::vector<std::pair<std::string, std::string>> loginKeys;
    std::string headerTemplate, bodyTemplate, footerTemplate;

    // Reads folder + "service/" (folder ends with "/"); false with a message when a file is
    // missing or malformed.
    bool Load(const std::string& folder, std::string* error);
};

// One request the service received.
struct ServiceCallRecord {
    std::string script;  // the script's file name, lower-cased ("rf_heartbeatex.asp")
    std::string target;  // the raw request target
    httplib::Params params;
};

// A mail of "RF_SendEmail.asp", as the stand-in recorded it (texts decoded).
struct StandInMail {
    int userId = 0;
    std::string fromEmail, fromName, toEmail, message;
};

// A newer program version for the login reply to announce (tests of the program update only; the
// demo announces none). The URLs may hold "{web}", the stand-in's web address; files are served on
// the service's web site by path ("/Updates/RFUpdater.exe.html"), a path not among them answers 404.
struct StandInUpdate {
    std::string supported = "1";
    std::string currentVersion = "2.80";
    std::string updaterURL = "{web}/Updates/RFUpdater.exe";
    std::string upgradeURL = "{web}/Updates/Roomfinch280.exe";
    std::map<std::string, std::string> files;
};
class UpdateSigner;
// The files of an update as the client fetches them (each URL with ".html" appended) with their
// signatures ("<that URL>.sig") made by the signer, for the default URLs of StandInUpdate.
StandInUpdate SignedUpdate(const UpdateSigner& signer, const std::string& updaterBody = "updater 2.80\n",
                           const std::string& upgradeBody = "Roomfinch 2.80\n");

// A service message as the heartbeat and the login send it.
struct StandInMessage {
    int id = 0;
    std::string version;  // empty: every version
    int keepRunning = 1;
    std::string text, url, urlLabel;
};

class ServiceStandIn {
public:
    // The demo data must outlive the service.
    explicit ServiceStandIn(const DemoData& demo);
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Loads the service's data set (the data folder, ending with "/"); false with Error() set.
    bool Load(const std::string& dataFolder);
    const std::string& Error() const { return error_; }
    const ServiceData& Data() const { return data_; }

    // Registers every script (any host) and the web pages (the stand-in's loopback address and the
    // service's web site host) with the stand-in. The service answers with the stand-in's plain
    // port, so it may be registered before the stand-in starts. The handlers hold keepAlive (the
    // service itself, when the handlers own it); otherwise the service must outlive the stand-in.
    void Register(StandIn& standIn, std::shared_ptr<const void> keepAlive = nullptr);

    // "http://<address>:<plain port>": the base of every browser-facing address of the session.
    std::string WebBase() const;

    // The replies, for the handlers and for tests (params decoded as cpp-httplib decodes a query).
    std::string LoginReply(const httplib::Params& params);
    std::string SearchLogReply(const httplib::Params& params);
    std::string HeartbeatReply(const httplib::Params& params);
    std::string SiteMapReply(const httplib::Params& params);
    std::string LocationReply(int locationId) const;
    std::string LocationVersionReply(int locationId) const;
    std::string UpdateUserInfoReply(const httplib::Params& params);
    std::string ChangePasswordReply(const httplib::Params& params);
    std::string SendEmailReply(const httplib::Params& params);
    // The Travelweb dialog's hotel-data lookup of a script (RF_GetTravelwebHotelData.asp,
    // RF_GetExpediaHotelData.asp, RF_GetOrbitzTopHotelData.asp; tools/standin/service/TravelwebScripts.cpp):
    // HotelID 0 for a property the service does not know.
    std::string TravelwebHotelDataReply(std::string_view script, const httplib::Params& params) const;
    // RF_GetOrbitzHotelData.asp of an Orbitz property alias ("HI:58093"): the hotel the partner
    // table maps it to, with each site's name and search key; HotelID 0 for a property it lacks.
    std::string OrbitzHotelDataReply(const std::string& alias) const;
    // The Orbitz Processing dialog's property lists (tools/standin/service/PartnerScripts.cpp): the
    // Orbitz partner rows of the list ("OMH" or "Travelweb"), with chainCodes (a quoted list,
    // 'HI','MC', read as codes only) and keywords (any one in the name) narrowing them when given.
    std::string OrbitzPropertyListReply(std::string_view list, std::string_view chainCodes,
                                        const std::vector<std::string>& keywords) const;
    // RF_GetOrbitzSearchData.asp: the next batch of the kind (0 "Next O", 1 "Next T"), at most
    // `properties` lines; an empty reply once the batches are handed out.
    std::string OrbitzSearchBatchReply(int travelwebData, int properties);
    // A partner hotel list: the site's properties of the city (any state when state is empty), or
    // with byState those of the state.
    std::string PartnerListReply(int travelSiteId, std::string_view location, std::string_view state,
                                 bool byState) const;

    // The hotel database the location scripts serve and the admin scripts change.
    HotelDatabase& Database() { return db_; }

    // ---- for tests ----
    // While set, every admin script answers status 500 and changes nothing.
    void FailAdminScripts(bool fail);
    // While set, "RF_GetLocation.asp" answers status 500 with an error page without tables.
    void FailLocationDownloads(bool fail);
    // The demo location's version goes up by 0.01, as a change of its hotels would raise it.
    void RaiseLocationVersion();
    // The next n search logs are answered without a SearchID (SearchID 0).
    void WithholdSearchIds(int n);
    // The user's own map source in the login reply from now on (empty: the configuration's).
    void SetUserMapSource(int userId, const std::string& mapSource);
    // A configuration key of the login reply with another value from now on ({web} is filled in).
    void SetLoginKey(const std::string& key, const std::string& value);
    // Messages of the login reply and of the heartbeat replies (none by default).
    void SetLoginMessages(std::vector<StandInMessage> messages);
    void SetHeartbeatMessages(std::vector<StandInMessage> messages);
    // The login reply announces this update and the web site serves its files.
    void OfferUpdate(StandInUpdate update);
    // The mails of RF_SendEmail.asp so far, oldest first.
    std::vector<StandInMail> Mails() const;
    // A user's details as the account scripts left them (the data set's columns); empty when there
    // is no such user.
    std::map<std::string, std::string> UserDetails(int userId) const;
    // Every request received so far, oldest first; those of one script.
    std::vector<ServiceCallRecord> Calls() const;
    std::vector<ServiceCallRecord> CallsOf(std::string_view script) const;
    // Sessions opened by logins and not logged off.
    int OpenSessions() const;

private:
    struct Session {
        int userId = 0;
        std::string email;
    };
    void Record(const httplib::Request& req, std::string_view script);
    // The admin scripts (tools/standin/service/AdminScripts.cpp) on the admin host.
    void RegisterAdminScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive);
    // The partner batch scripts (tools/standin/service/PartnerScripts.cpp).
    void RegisterPartnerScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive);
    // The partner hotel lists (tools/standin/service/PartnerLists.cpp) on the admin host.
    void RegisterPartnerLists(StandIn& standIn, const std::shared_ptr<const void>& keepAlive);
    // The session of a request's UserID and SessionID; false when they do not belong together.
    bool CheckSession(const httplib::Params& params) const;
    // The Travelweb dialog's scripts (tools/standin/service/TravelwebScripts.cpp).
    void RegisterTravelwebScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive);
    // A site's name of a hotel: the admin scripts' alias, else the site's spelling.
    std::string SiteNameOfHotel(int travelSiteId, const StoredHotel& h) const;
    // The users' row of a UserID in users_; -1 when none. Under mu_.
    int UserRow(int userId) const;
    // The password of a row of users_ (a changed one, else its setting). Under mu_.
    std::string PasswordOfRow(std::size_t row) const;
    std::string Web(std::string text) const;
    // A copy of the table with {web} filled in every field.
    DataTable WithWeb(const DataTable& table) const;
    bool KnowsLocation(int locationId) const { return demo_.location.locationId == locationId; }
    // The demo location as a row of the LocationHeader table.
    std::vector<std::string> LocationRow() const;

    const DemoData& demo_;
    ServiceData data_;
    std::string error_;
    const StandIn* standIn_ = nullptr;
    std::string webSiteHost_;

    mutable std::mutex mu_;
    std::map<int, Session> sessions_;  // by SessionID
    DataTable users_;                          // the users as the account scripts changed them
    std::map<int, std::string> passwords_;     // changed passwords by UserID
    std::vector<StandInMail> mails_;
    bool updateOffered_ = false;
    StandInUpdate update_;
    int nextSessionId_ = 70001;
    int nextSearchId_ = 5001;
    int nextBookingId_ = 9001;
    int withheldSearchIds_ = 0;
    std::map<std::string, std::string> loginKeyValues_;  // SetLoginKey's values
    int orbitzBatchesHanded_[2] = {0, 0};  // the last batch number handed out, per kind
    std::vector<StandInMessage> loginMessages_, heartbeatMessages_;
    std::vector<ServiceCallRecord> calls_;
    bool failAdmin_ = false;
    bool failLocation_ = false;
    HotelDatabase db_;
};

}  // namespace rf::standin
