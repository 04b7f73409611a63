// The RoomStar site of the stand-in: the area search form, its numbered result pages and each
// hotel's page, for the demo hotels.
//
//   POST /servlet/search/<area>/search.html   admm (the month counted from 0), addd, adyy, nn (nights)
//   GET  /servlet/search/<area>/page.html     p (the page) and s (the stay's token)
//   GET  /servlet/hotel/<id>/info.html        the hotel's page with its address; s (the stay's token)
// Eight hotels a page (or the data set's hotelsPerPage), each with one price per night; the links of
// the pages follow "Result Page:". Hotel links are relative, except those of hotels whose id is
// divisible by 5, which name the site.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 8;

std::string HotelLink(const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    std::string link = "/servlet/hotel/" + FormatInt(hotel.hotelId) + "/info.html?s=" + stay.Token();
    return hotel.hotelId % 5 == 0 ? "http://" + host + link : link;
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling spelling = data.SpellingOf("RoomStar", hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, "RoomStar");
    std::string b = "<tr><td align=center valign=middle bgcolor=003399> <center><a href=" + HotelLink(hotel, stay, host) +
                    "><img src=/images/hotels/" + FormatInt(hotel.hotelId) + ".jpg border=0></a></center></td>\n";
    b += "<td valign=top><font >" + FormatInt(hotel.stars) + " star hotel</font><br><font >" + Html(spelling.name) +
         "</font><br><font size=1>" + Html(spelling.street) + "</font>\n<table><tr>";
    for (int i = 0; i < stay.nights; ++i) {
        const std::tm night = stay.Night(i);
        b += "<td>" + FormatInt(night.tm_mon + 1) + "/" + FormatInt(night.tm_mday) + "<br>$ " +
             AmountText(prices.Night(hotel, stay, i)) + "</td>";
    }
    b += "</tr></table></td></tr>\n";
    return b;
}

std::string ResultPage(const DemoData& data, const std::string& area, const Stay& stay, int page,
                       const std::string& host) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels)
        if (h.enabled) hotels.push_back(&h);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const int pages = std::max(1, static_cast<int>((hotels.size() + perPage - 1) / perPage));
    page = std::clamp(page, 1, pages);
    std::string p = "<html><head><title>RoomStar - " + Html(area) + "</title></head><body>\n<table width=640>\n";
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay, host);
    p += "</table>\n<p>Result Page: ";
    for (int k = 1; k <= pages; ++k) {
        if (k == page)
            p += "<b>" + FormatInt(k) + "</b> ";
        else
            p += "<a href=/servlet/search/" + area + "/page.html?p=" + FormatInt(k) + "&s=" + stay.Token() + ">" +
                 FormatInt(k) + "</a> ";
    }
    p += "</p>\n</body></html>\n";
    return p;
}

// The area of a search path: "/servlet/search/<area>/...".
std::string AreaOf(const std::string& path) {
    const std::string prefix = "/servlet/search/";
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = path.substr(prefix.size());
    return rest.substr(0, rest.find('/'));
}

void AddRoomStarSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("RoomStar", "WebHost");
    standIn.Handle(host, "/servlet/search/*", [d, host](const httplib::Request& req, httplib::Response& res) {
        const std::string area = AreaOf(req.path);
        Stay stay;
        int page = 1;
        if (req.method == "POST") {
            stay = Stay::FromCheckIn(static_cast<int>(IntParam(req, "adyy")), static_cast<int>(IntParam(req, "admm")) + 1,
                                     static_cast<int>(IntParam(req, "addd")), static_cast<int>(IntParam(req, "nn")));
        } else {
            stay = Stay::FromToken(Param(req, "s"));
            page = static_cast<int>(IntParam(req, "p"));
        }
        if (area.empty() || !stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, area, stay, page, host), "text/html");
    });
    standIn.Handle(host, "/servlet/hotel/*", [d](const httplib::Request& req, httplib::Response& res) {
        const std::string prefix = "/servlet/hotel/";
        const DemoHotel* hotel = d->Hotel(static_cast<int>(LeadingInt(req.path.substr(prefix.size()))));
        if (!hotel) {
            res.status = 404;
            return;
        }
        const DemoSpelling s = d->SpellingOf("RoomStar", hotel->hotelId);
        res.set_content("<html><head><title>" + Html(s.name) + "</title></head><body>\n<table><tr><td colspan=3><h2>" +
                            Html(s.name) + "</h2></td></tr>\n<tr><td nowrap align=center colspan=3>" + Html(s.street) +
                            "<br>" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) +
                            "</td></tr>\n<tr><td>Phone " + Html(hotel->localPhone) + "</td></tr></table>\n</body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "RoomStar", .add = AddRoomStarSite, .siteMap = {{"lasvegas"}}});

}  // namespace

}  // namespace rf::standin
