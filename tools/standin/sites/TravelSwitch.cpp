// The TravelSwitch site of the stand-in: its opening pages, which start the session cookie, and the
// area's result pages.
//
//   GET /travel/arc.cfm?track=N     sets ARCSESSION
//   GET /travel/arc.cfm?tab=r       the rooms tab
//   GET /travel/arc_process.cfm     search=true, area2, date1 and date2 (m/d/yy), adults, children: the
//                                   first page; page (from 2) and stay (the stay's token): a further one
//
// Ten hotels a page (or the data set's hotelsPerPage), each with its anchor, its name (the site
// writes an "&" as a blank: "Oasis Tower Resort  Spa"), its street, its GET booking form and one
// price cell a night (the demo price rule). Every page but the last links to the next. The result
// pages need the session cookie; without it they say that the session has ended.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "TravelSwitch";
constexpr char kSessionCookie[] = "ARCSESSION=";
constexpr std::size_t kHotelsPerPage = 10;

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string b = "<table class=\"arc_hotel\">\n<tr><td class=\"arc_hotel_name\"><a name=\"anchor_" + id + "\"></a>" +
                    Html(spelling.name) + "</td></tr>\n<tr><td class=\"arc_hotel_address\" colspan=\"2\">" +
                    Html(spelling.street) + "</td></tr>\n";
    b += "<tr><td><form action=\"/travel/arc_process.cfm\" method=\"GET\" name=\"book" + id +
         "\"><input type=\"hidden\" name=\"book\" value=\"" + id + "\"><input type=\"hidden\" name=\"stay\" value=\"" +
         stay.Token() + "\"><input type=\"submit\" value=\"Book\"></td>\n";
    for (int i = 0; i < stay.nights; ++i)
        b += "<td align=\"center\" style=\"font-size:7pt;\">" + AmountText(prices.Night(hotel, stay, i)) + "</td>";
    return b + "</form></tr>\n</table>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& area) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const std::size_t perPage = HotelsPerPage(data, kHotelsPerPage);
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    std::string p = "<html><head><title>TravelSwitch.test - hotels</title></head><body>\n";
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay);
    if (first + perPage < hotels.size())
        p += "<p><a href=\"/travel/arc_process.cfm?search=true&page=" + FormatInt(page + 1) + "&stay=" + stay.Token() +
             "&area2=" + area + "\" class=\"arc_next_page\">Next &gt;&gt;</a></p>\n";
    return p + "</body></html>\n";
}

void AddTravelSwitchSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "BookingHost");
    standIn.Handle(host, "/travel/arc.cfm", [](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("track")) res.set_header("Set-Cookie", std::string(kSessionCookie) + Param(req, "track") + "; path=/");
        res.set_content("<html><head><title>TravelSwitch.test</title></head><body>Hotels, rooms and more</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/travel/arc_process.cfm", [d](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Cookie").find(kSessionCookie) == std::string::npos) {
            res.set_content("<html><body>Your session has ended. Please start again.</body></html>\n", "text/html");
            return;
        }
        Stay stay;
        int page = 1;
        if (req.has_param("page")) {
            stay = Stay::FromToken(Param(req, "stay"));
            page = static_cast<int>(IntParam(req, "page"));
        } else {
            stay = Stay::FromTexts(Param(req, "date1"), Param(req, "date2"), "m/d/yy");
        }
        if (!stay.Valid() || page < 1) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, page, Param(req, "area2")), "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddTravelSwitchSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
