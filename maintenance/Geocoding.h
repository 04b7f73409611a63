// Geocoding of hotels and of a location's city centre on the two outside map sites, chosen by the
// map source of the login (g_strMapSource): "Yahoo" (a GET of its address-search page) and "MSN"
// (a POST of its search form); any other map source geocodes nothing. The city centre is always
// looked up on the Yahoo map site.
//
// Hosts: the Yahoo map site is the site-host row YahooMap.SearchHost (search/SiteHosts.h); the
// MSN map site is the server of the MapSite setting, whose form action and view state the Surf the
// Web page captures (g_strMapSiteFormAction, g_strMapSiteViewState). Both are plain http, as the
// map sites speak it.
//
// Every value put into a query or a form is percent-encoded (UrlEncode).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Messages.h"

// The reply of a hotel's lookup (wParam 0, the payload a GeocodeReply).
inline constexpr unsigned WM_GEOCODE_REPLY = rf::WM_USER + 14;

// One lookup for GeocodeThread, which owns it.
struct GeocodeRequest {
    std::string path;  // the page path and query
    bool hasPostBody = false;
    std::string postBody;  // the form, for a POST
    std::string host;      // the map site's host
    int port = 80;
    rf::MessageTarget replyWindow;  // the Edit Hotels dialog; null: nothing is posted
    int kind = 2;
    int LocationID = 0;
    double heldVersion = 0.0;
    int updateForced = 0;
    int listIndex = -1;  // the hotel's row when the lookup started
    int HotelID = 0;     // the hotel the reply belongs to
};

// What GeocodeThread posts for every lookup, whether or not it succeeded; the receiver owns it.
struct GeocodeReply {
    std::uint8_t succeeded = 0;
    std::string reply;  // headers, an empty line and the body, as HttpRequest gives them
    int length = 0;
    int listIndex = -1;
    int HotelID = 0;
};

// The worker procedure: one HttpRequest (the request's host and port, GET or POST with the body,
// HTTP/1.1, plain http, 3 attempts, cookies kept, a form body), then a GeocodeReply posted to the
// reply window. stop ends the request early. Returns 0.
int GeocodeThread(std::unique_ptr<GeocodeRequest> request, const std::atomic<std::uint8_t>* stop = nullptr);
// Runs GeocodeThread on a registered worker.
void StartGeocodeThread(std::unique_ptr<GeocodeRequest> request);

namespace rf::geo {

// The Yahoo code of a country named as the table names it ("USA" -> "us"); nothing for a country
// outside the table (compared without regard to case). A country the table knows but written in
// another letter case keeps its own text as the code ("usa" -> "usa").
std::optional<std::string> YahooCountryCode(std::string_view country);

// The MSN region of a country (compared without regard to case, in the table's order) and whether
// its state is sent; false for a country outside the table.
bool MsnRegion(std::string_view country, int& region, bool& stateSent);

// The host of the Yahoo map site.
std::string YahooMapHost();
// The server of the MSN map site ("http://www.mapsite.test"), its host and its port.
std::string MsnMapServer();
bool MsnMapHost(std::string& host, int& port);

// A hotel's Yahoo lookup path; nothing for a country outside the Yahoo table.
std::optional<std::string> YahooHotelPath(std::string address, std::string city, std::string state, std::string zip,
                                          std::string_view country);
// The city centre's Yahoo lookup path; nothing for a country outside the Yahoo table.
std::optional<std::string> YahooCentrePath(std::string name, std::string state, std::string_view country);

// The path of the MSN search form: the captured form action less its server; "/home.aspx" when the
// action does not start with the MSN map site's server.
std::string MsnFormPath(std::string_view formAction, std::string_view server);
// The MSN search form of a hotel; nothing for a country outside the MSN table.
std::optional<std::string> MsnHotelBody(std::string_view viewState, std::string address, std::string city,
                                        std::string state, std::string zip, std::string_view country);

// The number after the first occurrence of marker: the run of digits, '.' and '-' that starts
// there, read as a decimal (an empty run reads 0). Nothing when the marker is absent.
std::optional<double> NumberAfter(std::string_view text, std::string_view marker);

// Coordinates and zip read from a reply.
struct GeocodeResult {
    double latitude = 0.0;
    double longitude = 0.0;
    std::string zip;
};
// A Yahoo reply: "slt=" and "sln=" (without "slt=" nothing is taken). The zip stays as given unless
// it is empty or "n/a" and the reply holds "country=us": then the (up to) 5 characters after the
// first "zip=", or "n/a" when the first of them is not a digit; without "zip=" it stays.
std::optional<GeocodeResult> ReadYahooReply(std::string_view reply, std::string_view zip);
// An MSN reply: the values of its hidden MapForm_TextLatitude and MapForm_TextLongitude inputs;
// nothing without the latitude input.
std::optional<GeocodeResult> ReadMsnReply(std::string_view reply, std::string_view zip);
// The city centre of a Yahoo reply: "mlt=" and "mln=", or "slt=" and "sln=" when there is no
// "mlt="; nothing without either latitude marker.
std::optional<GeocodeResult> ReadCentre(std::string_view reply);

}  // namespace rf::geo
