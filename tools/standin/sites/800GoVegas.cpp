// The 800GoVegas site of the stand-in: its rates page, every property of the city on one page.
//
//   POST /main/display_rates.cfm   startdate (day), startmonthandyear (mm/yyyy), nights_total, guests
//
// Each property shows its name, one price per night in black (the demo price rule) and its secure
// checkout link. Boulder Trail Motel (1021) shows its prices in red: on request only, not sold.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "800GoVegas";
constexpr int kOnRequestHotel = 1021;

std::string Property(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string colour = hotel.hotelId == kOnRequestHotel ? "#CC0000" : "#000000";
    std::string p = "<tr><td class=\"property\"><font face=\"verdana, arial, helvetica, sans-serif\" size=\"4\">" +
                    Html(spelling.name) + "</font><br>\n<font size=\"2\">" + Html(spelling.street) +
                    "</font>\n<table class=\"rates\"><tr>";
    for (int i = 0; i < stay.nights; ++i)
        p += "<td><font color=\"" + colour + "\">" + Dollars(prices.Night(hotel, stay, i)) + "</font></td>";
    p += "</tr></table>\n";
    if (hotel.hotelId == kOnRequestHotel)
        p += "<font size=\"2\">Call 1-800-555-0188 for availability</font>\n";
    else
        p += "<a href=\"https://" + host + "/Checkout/index.cfm?property=" + FormatInt(hotel.hotelId) +
             "&stay=" + stay.Token() + "\">Book now</a>\n";
    return p + "</td></tr>\n";
}

void Add800GoVegasSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "WebHost");
    standIn.Handle(host, "/main/display_rates.cfm", [d, host](const httplib::Request& req, httplib::Response& res) {
        const std::string monthYear = Param(req, "startmonthandyear");
        const std::size_t slash = monthYear.find('/');
        const Stay stay = Stay::FromCheckIn(
            slash == std::string::npos ? 0 : static_cast<int>(LeadingInt(monthYear.substr(slash + 1))),
            static_cast<int>(LeadingInt(monthYear)), static_cast<int>(IntParam(req, "startdate")),
            static_cast<int>(IntParam(req, "nights_total")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string page = "<html><head><title>800GoVegas.test - Las Vegas hotel rates</title></head><body>\n"
                           "<table width=\"640\">\n";
        for (const DemoHotel* h : ListedHotels(*d)) page += Property(*d, *h, stay, host);
        page += "</table>\n</body></html>\n";
        res.set_content(page, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = Add800GoVegasSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
