// The HotelClub site of the stand-in, for the demo hotels: its result pages and map pages, and its
// partner XML interface (over TLS).
//
//   GET /SearchResults.asp?inDay=&inMonth=&inYear=&outDay=&outMonth=&outYear=&...[&page=N]
//       ten hotels a page (or the data set's hotelsPerPage): a hotel link, two heading cells and a
//       price cell per night (the demo price rule); "Reload('page',N)" offers page N
//   GET /Advantage/files/map.asp?id=N   the hotel's name and address, a line each
//   GET /xml/SearchResultsRoomType.asp?pid=&pwd=&...&Checkin=y-m-d&Checkout=y-m-d
//       "<!--ok-->" and one z:row per hotel with the stay's total; a wrong partner id or password
//       gets the interface's refusal
// The site keeps nothing between requests.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "HotelClub";
constexpr std::size_t kHotelsPerPage = 10;

// The result pages write a name as it is (the engine reads the link's text without decoding it):
// only the bytes that would end it are left out.
std::string RawName(std::string_view name) {
    std::string s;
    for (char c : name)
        if (c != '<' && c != '>') s += c;
    return s;
}

std::string HotelRow(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string b = "<tr><td class=name><a href=/DirectHotel.asp?hotelID=" + FormatInt(hotel.hotelId) + ">" +
                    RawName(data.SpellingOf(kSite, hotel.hotelId).name) + "</a></td>\n<th class=c-s>" +
                    FormatInt(hotel.stars) + " stars</th><th class=c-h>Nightly rates (USD)</th>";
    for (int i = 0; i < stay.nights; ++i) b += "<th class=c-r>" + PlainAmount(prices.Night(hotel, stay, i)) + "</th>";
    return b + "</tr>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page) {
    const HotelPage list = PageOfHotels(data, page, kHotelsPerPage);
    std::string p = "<html><head><title>HotelClub - search results</title></head><body>\n<table>\n";
    for (const DemoHotel* h : list.hotels) p += HotelRow(data, *h, stay);
    p += "</table>\n";
    if (!list.Last())
        p += "<a href=\"javascript:Reload('page'," + FormatInt(list.page + 1) + ")\">Next page</a>\n";
    return p + "</body></html>\n";
}

// The row's address: the street, a carriage return and line feed, then "City,ST ZIP".
std::string XmlRow(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    std::string name = Html(s.name);
    ReplaceAll(name, "&amp;", "&#x26;");
    ReplaceAll(name, "&#39;", "&#x27;");
    return "<z:row HotelID='" + FormatInt(hotel.hotelId) + "' Hotel='" + name + "' Address='" + Html(s.street) +
           "\r\n" + Html(s.city) + "," + Html(s.state) + " " + Html(s.zip) + "' Rating='" + FormatInt(hotel.stars) +
           "' Availability='1' DisplayCurrencyTotal='" + PlainAmount(DemoPrices::For(data, kSite).Total(hotel, stay)) +
           "'/>\n";
}

void AddHotelClubSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string web = SiteHost(kSite, "WebHost");
    standIn.Handle(web, "/SearchResults.asp", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromDays(static_cast<int>(IntParam(req, "inYear")), static_cast<int>(IntParam(req, "inMonth")),
                                         static_cast<int>(IntParam(req, "inDay")), static_cast<int>(IntParam(req, "outYear")),
                                         static_cast<int>(IntParam(req, "outMonth")), static_cast<int>(IntParam(req, "outDay")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        const long long page = IntParam(req, "page");
        res.set_content(ResultPage(*d, stay, page > 0 ? static_cast<int>(page) : 1), "text/html");
    });
    standIn.Handle(web, "/Advantage/files/map.asp", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "id"), res);
        if (!hotel) return;
        const DemoSpelling s = d->SpellingOf(kSite, hotel->hotelId);
        res.set_content("<html><body><div class=map>\n" + Html(s.name) + "<br />" + Html(ToUpper(s.street)) + "\n" +
                            Html(ToUpper(s.city)) + "\n" + Html(s.state) + " " + Html(s.zip) + "<br />\n</div></body></html>\n",
                        "text/html");
    });
    standIn.Handle(SiteHost(kSite, "XmlHost"), "/xml/SearchResultsRoomType.asp",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       int y = 0, m = 0, day = 0, oy = 0, om = 0, od = 0;
                       const bool dates = ParseDay(Param(req, "Checkin"), "y-m-d", y, m, day) &&
                                          ParseDay(Param(req, "Checkout"), "y-m-d", oy, om, od);
                       const Stay stay = dates ? Stay::FromDays(y, m, day, oy, om, od) : Stay();
                       if (Param(req, "pid") != SiteSetting(kSite, "PartnerId") ||
                           Param(req, "pwd") != SiteSetting(kSite, "PartnerPassword") || !stay.Valid()) {
                           res.set_content("<xml><!--error: not authorised--></xml>\n", "text/xml");
                           return;
                       }
                       std::string x = "<xml xmlns:z='#RowsetSchema'>\n<!--ok-->\n<rs:data>\n";
                       for (const DemoHotel* h : ListedHotels(*d)) x += XmlRow(*d, *h, stay);
                       res.set_content(x + "</rs:data>\n</xml>\n", "text/xml");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddHotelClubSite, .siteMap = {{"Las Vegas,United States"}}});

}  // namespace

}  // namespace rf::standin
