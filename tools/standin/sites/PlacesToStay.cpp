// The PlacesToStay site of the stand-in: the hotel list on its list host and each hotel's
// availability calendar on its reservation host, for the demo hotels.
//
//   GET /script/hotel_search.php                    CN, STN, CON (city, state, country), page
//   GET /cgi-bin/roomlist/rooms_available.cgi        hotel_id, ac_loaddate (m/1/yyyy)
// The list shows ten hotels a page (or the data set's hotelsPerPage), each block starting at the
// demo city's separator, with its stars, its calendar link and its address; a page with further
// hotels links to the next. A calendar shows the month of ac_loaddate and the next one, in US
// dollars, with each day's rate by the demo price rule; hotels whose id leaves 3 divided by 5 are
// featured ("**" around the name).
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr char kSeparator[] = "<td class=\"WRTXT_hotelname\">";

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const std::string& reservationHost) {
    const DemoSpelling s = data.SpellingOf(kSiteNamePlacesToStay, hotel.hotelId);
    const std::string id = FormatInt(hotel.hotelId);
    const std::string name = hotel.hotelId % 5 == 3 ? "**" + s.name + "**" : s.name;
    return "<tr>" + std::string(kSeparator) + "<a href=\"/script/hotel.php?id=" + id + "\">" + Html(name) +
           "</a></td><td><img src=\"/images/rating_" + FormatInt(hotel.stars) + ".gif\"></td></tr>\n<tr>"
           "<td class=\"WRTXT_09px_grey\">" + Html(s.street) + ", " + Html(s.city) + ", " +
           Html(StateCodeToName(s.state)) + " " + Html(s.zip) + ", USA</td><td><a href=\"http://" + reservationHost +
           "/cgi-bin/roomlist/rooms_available.cgi?hotel_id=" + id + "&front_end_id=27841\">Check rates</a></td></tr>\n";
}

int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string Calendar(const DemoData& data, const DemoHotel& hotel, int year, int month) {
    const int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
    const int days = DaysIn(year, month) + DaysIn(nextYear, nextMonth);
    const Stay twoMonths = Stay::FromCheckIn(year, month, 1, days);  // night i: the i-th day from the 1st
    const DemoPrices prices = DemoPrices::For(data, kSiteNamePlacesToStay);
    std::string p = "<html><head><title>WorldRes - " + Html(data.SpellingOf(kSiteNamePlacesToStay, hotel.hotelId).name) +
                    "</title></head><body>\n<p>Currency in US Dollar</p>\n";
    int i = 0;
    for (const auto& [y, m] : {std::pair<int, int>{year, month}, {nextYear, nextMonth}}) {
        p += "<table><tr><th colspan=7><b>" + std::string(MonthName(m)) + " " + FormatInt(y) + "</b></th></tr><tr>";
        for (int d = 1; d <= DaysIn(y, m); ++d, ++i) {
            p += "<td><b>" + FormatInt(d) + "</b><br><font size=-2>" + AmountText(prices.Night(hotel, twoMonths, i)) +
                 "</font></td>";
            if (d % 7 == 0) p += "</tr><tr>";
        }
        p += "</tr></table>\n";
    }
    return p + "</body></html>\n";
}

void AddPlacesToStaySite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string listHost = SiteHost(kSiteNamePlacesToStay, "ListHost");
    const std::string reservationHost = SiteHost(kSiteNamePlacesToStay, "ReservationHost");
    standIn.Handle(listHost, "/script/hotel_search.php", [d, reservationHost](const httplib::Request& req,
                                                                            httplib::Response& res) {
        std::vector<const DemoHotel*> hotels;
        for (const DemoHotel& h : d->hotels)
            if (h.enabled) hotels.push_back(&h);
        const std::size_t perPage = d->hotelsPerPage > 0 ? static_cast<std::size_t>(d->hotelsPerPage) : kHotelsPerPage;
        const int page = std::max(1, static_cast<int>(IntParam(req, "page")));
        const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
        std::string p = "<html><head><title>Places to stay in " + Html(Param(req, "CN")) +
                        "</title></head><body>\n<table>\n";
        for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i)
            p += HotelBlock(*d, *hotels[i], reservationHost);
        p += "</table>\n";
        if (first + perPage < hotels.size()) {
            std::string next = "/script/hotel_search.php?CN=" + Param(req, "CN") + "&CON=" + Param(req, "CON") +
                               "&STN=" + Param(req, "STN") + "&FE=" + Param(req, "FE") + "&DC=1&page=" + FormatInt(page + 1);
            ReplaceAll(next, " ", "+");
            p += "<p><a href=\"" + next + "\">Next</a></p>\n";
        }
        res.set_content(p + "</body></html>\n", "text/html");
    });
    standIn.Handle(reservationHost, "/cgi-bin/roomlist/rooms_available.cgi", [d](const httplib::Request& req,
                                                                               httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotel_id")));
        int year = 0, month = 0, day = 0;
        if (!hotel || !ParseDay(Param(req, "ac_loaddate"), "m/d/yyyy", year, month, day)) {
            res.status = 404;
            return;
        }
        res.set_content(Calendar(*d, *hotel, year, month), "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSiteNamePlacesToStay,
                                       .add = AddPlacesToStaySite,
                                       .siteMap = {{"Las Vegas,Nevada,USA", kSeparator}}});

}  // namespace

}  // namespace rf::standin
