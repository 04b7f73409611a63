// The LVTB site of the stand-in (the Las Vegas Tourist Bureau): its rate finder and result pages.
//
//   POST /rooms/rate_finder.asp   month, day, year, nights: the first page
//   GET  /rooms/results.asp       page (from 2) and stay (the stay's token): a further page
//
// Ten hotels a page (or the data set's hotelsPerPage), each with its name, a weekly grid of prices
// (one a night by the demo price rule, the week's total after the seventh night, the stay's total
// at the end) and its reservation form (an add-to-cart button and the bureau's telephone line).
// Every page but the last links to the next with the right arrow. Boulder Trail Motel (1021) is
// sold out: it shows its prices but no reservation form.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "LVTB";
constexpr std::size_t kHotelsPerPage = 10;
constexpr int kSoldOutHotel = 1021;

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string b = "<table width=\"600\"><tr><td valign=\"top\"><span class=\"bodyhead\">" + Html(spelling.name) +
                    "</span><br>\n<span class=\"bodycopy\">" + Html(spelling.street) + "</span></td>\n<td><table>";
    double week = 0, total = 0;
    for (int i = 0; i < stay.nights; ++i) {
        const double night = prices.Night(hotel, stay, i);
        week += night;
        total += night;
        b += "<td class=\"rate\">" + Dollars(night) + "</td>";
        if (i == 6) {
            b += "<td class=\"week\"><b>" + Dollars(week) + "</b></td></tr><tr>";
            week = 0;
        }
    }
    b += "<td class=\"total\"><b>" + Dollars(total) + "</b></td></table></td>\n";
    if (hotel.hotelId == kSoldOutHotel) {
        b += "<td valign=\"top\"><span class=\"bodycopy\">Sold out</span></td>";
    } else {
        b += "<td valign=\"top\"><form method=\"post\" action=\"special_request.asp\">"
             "<input type=\"hidden\" name=\"hotel\" value=\"" + FormatInt(hotel.hotelId) +
             "\"><input type=\"hidden\" name=\"stay\" value=\"" + stay.Token() +
             "\">\n<div align=\"right\"><span class=\"bodycopy\"><input type=\"image\" "
             "src=\"/images/rooms/add_to_cart.gif\" width=\"96\" height=\"33\" alt=\"[ Add To Cart ]\" border=\"0\" "
             "vspace=\"2\"></span></div>\n<b>Call us at 1-800-555-0142</b>\n</form></td>";
    }
    return b + "</tr></table>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const std::size_t perPage = HotelsPerPage(data, kHotelsPerPage);
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    std::string p = "<html><head><title>Las Vegas Tourist Bureau - rooms</title></head><body>\n";
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay);
    if (first + perPage < hotels.size())
        p += "<p align=\"right\"><a href=\"results.asp?page=" + FormatInt(page + 1) + "&stay=" + stay.Token() +
             "\"><img src=\"/images/rooms/arrow_right.gif\" border=\"0\" alt=\"Next\"></a></p>\n";
    return p + "</body></html>\n";
}

void AddLvtbSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "WebHost");
    standIn.Handle(host, "/rooms/rate_finder.asp", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay =
            Stay::FromCheckIn(static_cast<int>(IntParam(req, "year")), static_cast<int>(IntParam(req, "month")),
                              static_cast<int>(IntParam(req, "day")), static_cast<int>(IntParam(req, "nights")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, 1), "text/html");
    });
    standIn.Handle(host, "/rooms/results.asp", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "stay"));
        const int page = static_cast<int>(IntParam(req, "page"));
        if (!stay.Valid() || page < 1) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, page), "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddLvtbSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
