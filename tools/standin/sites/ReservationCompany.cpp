// The site of TheReservationCompany and BookVegas in the stand-in: one pricing page for both, and
// each hotel's own page.
//
//   POST /trcrmshowpricing.cfm   query cscheme, amid (the affiliate number), mc, auth_user; body
//                                cityid, arrival and departure (m/d/yyyy), nights, guests
//   GET  /trchotel.cfm           hotelid: the hotel's page with its address
//
// The pricing page lists every hotel with a link to its page, its bold name (the downtown hotels on
// Fremont Street with the remark " (Downtown)"), a price a night (the demo price rule) and its
// reserve button, which fills the page's one reservation form with the hotel's and the vendor's id.
// Boulder Trail Motel (1021) is sold out. A request with another affiliate number is refused.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kEngine[] = "TheReservationCompany";  // the engine's settings serve both sites
constexpr int kSoldOutHotel = 1021;

bool Downtown(const DemoHotel& hotel) { return hotel.address.find("Fremont") != std::string::npos; }

std::string HotelRow(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling spelling = data.SpellingOf(kEngine, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kEngine);
    const std::string id = FormatInt(hotel.hotelId);
    std::string r = "<tr><td class=\"info\"><a href=\"http://" + host + "/trchotel.cfm?hotelid=" + id +
                    "\" target=\"_blank\">Hotel information</a></td>\n<td class=\"name\"><a href=\"#" + id +
                    "\" class=\"hotelname\"><b>" + Html(spelling.name) + (Downtown(hotel) ? " (Downtown)" : "") +
                    "</b></a></td>\n";
    if (hotel.hotelId == kSoldOutHotel) return r + "<TD class=\"status\"><b>Sold</b></TD></TR>\n";
    for (int i = 0; i < stay.nights; ++i) r += "<TD class=\"rate\">" + Dollars(prices.Night(hotel, stay, i)) + "&nbsp;</TD>";
    r += "\n<TD><input type=\"button\" value=\"Reserve\" onclick=\"document.reserveform.hotelid.value=" + id +
         ";document.reserveform.vendorid.value=" + FormatInt(70 + hotel.hotelId % 5) +
         ";document.reserveform.submit();\"></TD></TR>\n";
    return r;
}

void AddReservationCompanySite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kEngine, "WebHost");
    standIn.Handle(host, "/trcrmshowpricing.cfm", [d, host](const httplib::Request& req, httplib::Response& res) {
        if (Param(req, "amid") != SiteSetting(kEngine, "AffiliateId")) {
            res.status = 403;
            return;
        }
        const Stay stay = Stay::FromTexts(Param(req, "arrival"), Param(req, "departure"), "m/d/yyyy");
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string page = "<html><head><title>TheReservationCompany.test - pricing</title></head><body>\n"
                           "<form name=\"reserveform\" method=\"post\" action=\"http://" + host +
                           "/trcreserve.cfm\"><input type=\"hidden\" name=\"hotelid\" value=\"\">"
                           "<input type=\"hidden\" name=\"vendorid\" value=\"\"><input type=\"hidden\" name=\"stay\" "
                           "value=\"" + stay.Token() + "\"></form>\n<table>\n";
        for (const DemoHotel* h : ListedHotels(*d)) page += HotelRow(*d, *h, stay, host);
        page += "</table>\n</body></html>\n";
        res.set_content(page, "text/html");
    });
    standIn.Handle(host, "/trchotel.cfm", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotelid")));
        if (!hotel) {
            res.status = 404;
            return;
        }
        const DemoSpelling s = d->SpellingOf(kEngine, hotel->hotelId);
        res.set_content("<html><body><h1>" + Html(s.name) + "</h1>\n<table><tr><td class=\"pic\">\n  " +
                            Html(s.street) + "<br>\n" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) +
                            "</td></tr></table>\n</body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kTheReservationCompany(
    {.site = "TheReservationCompany", .add = AddReservationCompanySite, .siteMap = {{"1"}}});
const RegisterStandInSite kBookVegas({.site = "BookVegas", .add = AddReservationCompanySite, .siteMap = {{"1"}}});

}  // namespace

}  // namespace rf::standin
