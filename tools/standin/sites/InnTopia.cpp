// The InnTopia site of the stand-in: its search page with a cart, the lodging search and its result
// pages, and each hotel's page, for the demo hotels.
//
//   GET  /search/index.html?Origin=N    a link that carries the cart id
//   POST /roomsearch/roomsearch.html    cart, Region, fromMonth/fromDay/fromYear, toMonth/toDay/toYear
//   GET  /roomsearch/results.html       cart, page, stay (the stay's token): a further result page
//   GET  /lodging/hotelinfo.html        hotel: its address
// Eight hotels a page (or the data set's hotelsPerPage); each hotel's link opens its page in a new
// window, and its reservation form shows the stay's price and the site's taxes (11.5% and 3.00 a
// night). A page with further hotels links to the next one.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 8;
constexpr double kTax = 0.115;
constexpr double kNightFee = 3.00;

std::string HotelRow(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& cart) {
    const DemoSpelling s = data.SpellingOf("InnTopia", hotel.hotelId);
    const double price = DemoPrices::For(data, "InnTopia").Total(hotel, stay);
    const double taxes = RoundCents(price * kTax + kNightFee * stay.nights);
    const std::string id = FormatInt(hotel.hotelId);
    return "<tr><td><a href=\"../lodging/hotelinfo.html?hotel=" + id + "&cart=" + cart + "\" target=\"_blank\">" +
           Html(s.name) + "</a><br><small>" + FormatInt(hotel.stars) + " stars</small></td>\n<td><form method=\"post\" "
           "action=\"../reservations/myitinerary.html\">\n<table><tr><td align=\"center\" rowspan=\"2\">"
           "<input type=\"hidden\" name=\"cart\" value=\"" + Html(cart) + "\"><input type=\"hidden\" name=\"hotel\" value=\"" +
           id + "\"><input type=\"hidden\" name=\"stay\" value=\"" + stay.Token() +
           "\"><input type=\"image\" src=\"../images/reserve_button.gif\" alt=\"Reserve\" width=\"72\" height=\"18\" "
           "border=\"0\"></td>\n<td>Lodging " + Dollars(price) + "</td></tr><tr><td>Taxes and fees " + Dollars(taxes) +
           "</td></tr></table>\n</form></td></tr>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& cart) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels)
        if (h.enabled) hotels.push_back(&h);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const std::size_t first = static_cast<std::size_t>(std::max(page, 1) - 1) * perPage;
    std::string p = "<html><head><title>InnTopia lodging</title></head><body>\n<table width=\"620\">\n";
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelRow(data, *hotels[i], stay, cart);
    p += "</table>\n";
    if (first + perPage < hotels.size())
        p += "<p><a href=\"/roomsearch/results.html?cart=" + cart + "&page=" + FormatInt(page + 1) + "&stay=" +
             stay.Token() + "\">Next &gt;</a></p>\n";
    p += "</body></html>\n";
    return p;
}

void AddInnTopiaSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("InnTopia", "WebHost");
    standIn.Handle(host, "/search/index.html", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<html><body><h2>Lodging search</h2>\n<a href=\"/roomsearch/start.html?cart=C" +
                            Html(Param(req, "Origin")) + "R7&origin=" + Html(Param(req, "Origin")) +
                            "\">Find lodging</a>\n</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/roomsearch/roomsearch.html", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromDays(
            static_cast<int>(IntParam(req, "fromYear")), static_cast<int>(IntParam(req, "fromMonth")),
            static_cast<int>(IntParam(req, "fromDay")), static_cast<int>(IntParam(req, "toYear")),
            static_cast<int>(IntParam(req, "toMonth")), static_cast<int>(IntParam(req, "toDay")));
        if (!stay.Valid() || Param(req, "cart").empty()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, 1, Param(req, "cart")), "text/html");
    });
    standIn.Handle(host, "/roomsearch/results.html", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "stay"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, static_cast<int>(IntParam(req, "page")), Param(req, "cart")), "text/html");
    });
    standIn.Handle(host, "/lodging/hotelinfo.html", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotel")));
        if (!hotel) {
            res.status = 404;
            return;
        }
        const DemoSpelling s = d->SpellingOf("InnTopia", hotel->hotelId);
        res.set_content("<html><body><h2>" + Html(s.name) +
                            "</h2>\n<font face=\"Times New Roman, Times, Helvetica, Arial,sans-serif\" size=\"-1\">\n" +
                            Html(s.street) + "<br>\n" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) +
                            "\n</font>\n</body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "InnTopia", .add = AddInnTopiaSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
