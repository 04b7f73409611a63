// The outside map sites in the stand-in, plain http as the real ones:
// - the Yahoo map site (site-host row YahooMap.SearchHost): "/py/maps.py", the address search. A
//   demo hotel's address gives a page whose links carry "slt=<lat>&sln=<lon>&zip=<zip>&country=us"
//   (hotels.txt); another address in the demo city gets coordinates made from it near the city
//   centre; an empty address gives the city centre as "mlt=<lat>&mln=<lon>" (location.txt).
//   Anything else gives a page without markers.
// - the MSN map site (the server of the MapSite setting): "/home.aspx". GET shows the home page
//   with its search form and a hidden "__VIEWSTATE"; POST of the form (with that "__VIEWSTATE",
//   else an expired-form page) gives the result page: its first two inputs Longitude and Latitude
//   hold the centre found, then come the hidden inputs MapForm_TextLatitude and
//   MapForm_TextLongitude. An address search finds a demo hotel's address, another address of
//   the demo city, or with no street the city's centre; a place search ("FndControl:PlaceText")
//   finds the demo city's centre. The same
//   site on the host "slow." + that host (SlowMapSite) answers only after 30 seconds, past the
//   client's time limit of its map start-up.
#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/Sites.h"

namespace rf::standin {
namespace {

std::string Param(const httplib::Request& req, const char* key) {
    for (const auto& [k, v] : req.params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

const char* CountryCode(const std::string& country) {
    return rf::EqualsNoCase(country, "USA") ? "us" : (rf::EqualsNoCase(country, "Canada") ? "ca" : "xx");
}

struct Place {
    bool found = false;
    double latitude = 0, longitude = 0;
    std::string zip, country;
};

// Where an address is: a demo hotel's own place, or for another address of the demo city a place
// near its centre that the address decides.
Place Locate(const DemoData& data, const std::string& address, const std::string& city) {
    Place p;
    if (address.empty()) return p;
    for (const DemoHotel& h : data.hotels) {
        if (!rf::EqualsNoCase(h.address, address)) continue;
        p = {true, h.latitude, h.longitude, h.zip, h.country};
        return p;
    }
    if (!rf::StartsWithNoCase(city, data.location.name)) return p;
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : rf::ToLower(address)) hash = (hash ^ c) * 16777619u;
    p.found = true;
    p.latitude = data.location.latitude + static_cast<double>(hash % 2001) / 100000.0 - 0.01;
    p.longitude = data.location.longitude + static_cast<double>((hash / 2001) % 2001) / 100000.0 - 0.01;
    p.zip = data.hotels.empty() ? std::string() : data.hotels.front().zip;
    p.country = data.location.country;
    return p;
}

std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

constexpr std::chrono::seconds kSlowMapSiteDelay(30);

// The home page's hidden "__VIEWSTATE"; a form posted without it has expired.
constexpr char kViewState[] = "dDwtMTM4NjY2MzQ0Nzs7Pg==";

void SendHtml(httplib::Response& res, const std::string& html) {
    res.status = 200;
    res.set_content(html, "text/html");
}

}  // namespace

void AddMapSites(StandIn& standIn, const DemoData& data) {
    standIn.Handle(
        rf::SiteHost("YahooMap", "SearchHost"), "/py/maps.py",
        [&data](const httplib::Request& req, httplib::Response& res) {
            const std::string address = Param(req, "addr");
            const std::string csz = Param(req, "csz");
            if (address.empty() && rf::StartsWithNoCase(csz, data.location.name)) {
                const std::string centre = "mlt=" + rf::FormatDouble(data.location.latitude, 6) +
                                           "&mln=" + rf::FormatDouble(data.location.longitude, 6);
                SendHtml(res,
                         Page("Yahoo! Maps", "<a href=\"/py/maps.py?" + centre + "\">" + data.location.name + "</a>"));
                return;
            }
            const Place p = Locate(data, address, csz);
            if (!p.found) {
                SendHtml(res, Page("Yahoo! Maps", "<p>We could not find that address.</p>"));
                return;
            }
            const std::string link = "slt=" + rf::FormatDouble(p.latitude, 6) +
                                     "&sln=" + rf::FormatDouble(p.longitude, 6) + "&zip=" + p.zip +
                                     "&country=" + CountryCode(p.country);
            SendHtml(res, Page("Yahoo! Maps", "<a href=\"/py/maps.py?" + link + "\">Map of " + address + "</a>"));
        });

    std::string server = rf::ShellSetting(rf::setting::kMapSite);
    const std::size_t scheme = server.find("://");
    if (scheme != std::string::npos) server.erase(0, scheme + 3);
    const std::string host = HostOfHeader(server.substr(0, server.find('/')));
    const std::string home = rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx";
    const std::string slowHost = "slow." + host;
    const Handler msn = [&data, home, slowHost, &standIn](const httplib::Request& req, httplib::Response& res) {
        if (rf::EqualsNoCase(HostOfHeader(req.get_header_value("Host")), slowHost) &&
            !standIn.SleepUnlessStopped(kSlowMapSiteDelay))
            return;
        if (req.method != "POST") {
            SendHtml(res, Page("MSN Maps", "<form name=\"FndControl\" method=\"post\" action=\"" + home +
                                               "\"><input type=\"hidden\" name=\"__VIEWSTATE\" "
                                               "value=\"" + std::string(kViewState) + "\" />"
                                               "<input type=\"text\" name=\"FndControl:StreetText\" /></form>"));
            return;
        }
        if (Param(req, "__VIEWSTATE") != kViewState) {
            SendHtml(res, Page("MSN Maps", "<p>This form has expired. Please search again.</p>"));
            return;
        }
        const std::string street = Param(req, "FndControl:StreetText");
        const std::string place = Param(req, "FndControl:PlaceText");
        const std::string city = place.empty() ? Param(req, "FndControl:CityText") : place;
        Place p;
        if (street.empty() && !city.empty() && rf::StartsWithNoCase(city, data.location.name))
            p = {true, data.location.latitude, data.location.longitude, std::string(), data.location.country};
        else if (place.empty())
            p = Locate(data, street, city);
        if (!p.found) {
            SendHtml(res, Page("MSN Maps", "<p>No results were found.</p>"));
            return;
        }
        SendHtml(res, Page("MSN Maps",
                           "<form name=\"MapForm\"><input type=\"hidden\" name=\"Longitude\" value=\"" +
                               rf::FormatDouble(p.longitude, 6) +
                               "\"><input type=\"hidden\" name=\"Latitude\" value=\"" +
                               rf::FormatDouble(p.latitude, 6) +
                               "\"><p>Map of " + rf::EscapeHtml(street.empty() ? city : street) +
                               "</p><input name=\"MapForm:TextLatitude\" "
                           "id=\"MapForm_TextLatitude\" type=\"hidden\" value=\"" +
                               rf::FormatDouble(p.latitude, 6) +
                               "\" /><input name=\"MapForm:TextLongitude\" "
                               "id=\"MapForm_TextLongitude\" type=\"hidden\" value=\"" +
                               rf::FormatDouble(p.longitude, 6) + "\" /></form>"));
    };
    standIn.Handle(host, "/home.aspx", msn);
    standIn.Handle(slowHost, "/home.aspx", msn);
}

std::string SlowMapSite() {
    std::string site = rf::ShellSetting(rf::setting::kMapSite);
    const std::size_t scheme = site.find("://");
    site.insert(scheme == std::string::npos ? 0 : scheme + 3, "slow.");
    return site;
}

}  // namespace rf::standin
