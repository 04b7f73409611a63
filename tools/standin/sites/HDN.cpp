// The HDN site of the stand-in: its hotel search form, the result pages it pages through by the
// search's session, and each hotel's information page, for the demo hotels.
//
//   POST /HDN/HotelSearch.jsp           the search form: month, day, year, nbrNights (and the rest)
//   GET  /HDN/SrchRslt.jsp?paging=NEXT  the session's next page
//   GET  /HDN/hotelinfo.jsp?hotelCode=N the hotel's address as "KEY=value&" pairs
// The session is a cookie, HDNSESSION=<stay token>P<next page>, that the search sets and every
// page moves on; the site keeps nothing itself. A next page without the cookie says the session
// has ended.
//
// Ten hotels a page (or the data set's hotelsPerPage), in the data set's order, each with one price
// cell per night (the demo price rule) and a secure booking link.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr char kSessionCookie[] = "HDNSESSION=";

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling spelling = data.SpellingOf("HDN", hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, "HDN");
    const std::string code = FormatInt(hotel.hotelId);
    std::string b = "<tr><td valign=top><font class=\"gray13bold\"><a href=\"hotelinfo.jsp?hotelCode=" + code + "\">" +
                    Html(spelling.name) + "</a></font><br>\n<font class=\"text\">" + FormatInt(hotel.stars) +
                    " stars</font>\n<table cellspacing=1><tr>";
    for (int i = 0; i < stay.nights; ++i)
        b += "<td width=\"47\" height=\"20\" align=center bgcolor=\"#D7E7F4\" class=\"text\">" +
             AmountText(prices.Night(hotel, stay, i)) + "</td>";
    b += "</tr></table>\n<a href=\"https://" + host + "/HDN/booking.jsp?hotelCode=" + code + "&amp;session=" +
         stay.Token() + "\"><img src=\"/HDN/images/book.gif\" border=0></a></td></tr>\n";
    return b;
}

// Page `page` (from 1) of the stay's result list; the cookie that carries the session on, or "".
std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& host, std::string& cookie) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels)
        if (h.enabled) hotels.push_back(&h);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    const bool more = first + perPage < hotels.size();
    std::string p = "<html><head><title>HDN Hotel Search Results</title></head><body>\n<table width=600>\n";
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay, host);
    p += "</table>\n";
    if (more) p += "<a href=\"SrchRslt.jsp?paging=NEXT\">Next page</a>\n";
    p += "</body></html>\n";
    cookie = more ? std::string(kSessionCookie) + stay.Token() + "P" + FormatInt(page + 1) + "; Path=/HDN" : "";
    return p;
}

// The session of a next-page request: its stay and the page it asks for.
bool Session(const httplib::Request& req, Stay& stay, int& page) {
    const std::string cookies = req.get_header_value("Cookie");
    std::size_t at = cookies.find(kSessionCookie);
    if (at == std::string::npos) return false;
    std::string value = cookies.substr(at + sizeof kSessionCookie - 1);
    value = value.substr(0, value.find(';'));
    std::size_t p = value.find('P');
    if (p == std::string::npos) return false;
    stay = Stay::FromToken(value.substr(0, p));
    page = static_cast<int>(LeadingInt(value.substr(p + 1)));
    return stay.Valid() && page >= 1;
}

void AddHdnSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("HDN", "WebHost");
    auto answer = [d, host](httplib::Response& res, const Stay& stay, int page) {
        std::string cookie;
        res.set_content(ResultPage(*d, stay, page, host, cookie), "text/html");
        if (!cookie.empty()) res.set_header("Set-Cookie", cookie);
    };
    standIn.Handle(host, "/HDN/HotelSearch.jsp", [answer](const httplib::Request& req, httplib::Response& res) {
        Stay stay = Stay::FromCheckIn(static_cast<int>(IntParam(req, "year")), static_cast<int>(IntParam(req, "month")),
                                      static_cast<int>(IntParam(req, "day")), static_cast<int>(IntParam(req, "nbrNights")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        answer(res, stay, 1);
    });
    standIn.Handle(host, "/HDN/SrchRslt.jsp", [answer](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        int page = 0;
        if (!Session(req, stay, page)) {
            res.set_content("<html><body>Your session has ended. Please search again.</body></html>\n", "text/html");
            return;
        }
        answer(res, stay, page);
    });
    standIn.Handle(host, "/HDN/hotelinfo.jsp", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotelCode")));
        if (!hotel) {
            res.status = 404;
            return;
        }
        const DemoSpelling s = d->SpellingOf("HDN", hotel->hotelId);
        res.set_content("ADDR_DESTINATION=" + s.street + "&CITY_DESTINATION=" + s.city +
                            "&STATE_DESTINATION=" + s.state + "&ZD=" + s.zip + "&PHONE=" + hotel->localPhone + "&",
                        "text/plain");
    });
}

const RegisterStandInSite kRegistered({.site = "HDN", .add = AddHdnSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
