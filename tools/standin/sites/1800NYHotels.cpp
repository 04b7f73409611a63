// The 1800NYHotels site of the stand-in: its hotel-list program, for the demo hotels.
//
//   POST /cgi/Hotel.exe/HotelList   City, Month1/Day1 (check-in, "Mar" and "14"), Month2/Day2
//                                   (check-out), GuestCount; the site is sent no year (SiteKit's
//                                   Stay::YearOf)
// One page of every hotel, each with a standard and a deluxe room (20% more); a room lists at most
// seven nightly prices and ends with its secure booking link.
#include <string>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

// Turns a posted check-in and check-out into one HTML table of hotels. The handler rebuilds the
// years, checks the stay, then appends one HotelBlock per enabled hotel, and each block prices its
// rooms night by night. Nothing is kept between requests; the handler only reads the shared demo
// data.
constexpr int kListedNights = 7;

struct Room {
    const char* code;
    const char* name;
    double factor;
};
constexpr Room kRooms[] = {{"STD", "Standard Room - 1 Queen", 1.0}, {"DLX", "Deluxe Room - 2 Doubles", 1.2}};

// The date headings and every room's price cells run over the same count of nights, so the columns
// line up; change one loop and the other must follow.
std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host,
                       const std::string& account) {
    const DemoSpelling s = data.SpellingOf(kSiteName1800NYHotels, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSiteName1800NYHotels);
    // A ten-night stay shows seven prices, while the booking link's token is still taken from the
    // whole stay.
    const int listed = std::min(stay.nights, kListedNights);
    std::string b = "<tr><td width=\"15%\" valign=\"top\"><img src=\"/images/h" + FormatInt(hotel.hotelId) +
                    ".jpg\" width=80></td>\n<td valign=\"top\"><b>" + Html(s.name) + "</b><br>" + Html(s.street) +
                    "<br>" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) + "<br>\n<table><tr><td class=\"size8\">Room Type</td>";
    for (int i = 0; i < listed; ++i) {
        const std::tm night = stay.Night(i);
        // tm_mon counts from 0, so 14 March prints as 3/14.
        b += "<td class=\"size8\">" + FormatInt(night.tm_mon + 1) + "/" + FormatInt(night.tm_mday) + "</td>";
    }
    // The empty heading stands over the booking link that ends each room's row.
    b += "<td></td></tr>\n";
    for (const Room& room : kRooms) {
        b += "<tr><td><a href=\"#\" onclick=\"showRoom('" + std::string(room.code) + "');\" class=\"size8\">" + room.name +
             "</a></td>";
        for (int i = 0; i < listed; ++i)
            b += "<td class=\"size8\">" + Dollars(prices.Night(hotel, stay, i, room.factor)) + "</td>";
        b += "<td><a href=https://" + host + "/cgi/Hotel.exe/Reserve?ACCT=" + account +
             "&hotel=" + FormatInt(hotel.hotelId) + "&room=" + room.code + "&stay=" + stay.Token() +
             ">Book now</a></td></tr>\n";
    }
    b += "</table></td></tr>\n";
    return b;
}

void AddNyHotelsSite(StandIn& standIn, const DemoData& data) {
    // The handler outlives this call and copies only the pointer, so the demo data must live as
    // long as the handler can run.
    const DemoData* d = &data;
    const std::string host = SiteHost(kSiteName1800NYHotels, "WebHost");
    standIn.Handle(host, "/cgi/Hotel.exe/HotelList", [d, host](const httplib::Request& req, httplib::Response& res) {
        const int month = MonthFromName(Param(req, "Month1")), outMonth = MonthFromName(Param(req, "Month2"));
        const int day = static_cast<int>(IntParam(req, "Day1")), outDay = static_cast<int>(IntParam(req, "Day2"));
        const int year = Stay::YearOf(month, day);
        // A check-out month before the check-in month means the stay crosses New Year: December to
        // January gives 1 < 12, hence the next year.
        const int outYear = outMonth < month ? year + 1 : year;
        Stay stay = Stay::FromDays(year, month, day, outYear, outMonth, outDay);
        // Month 0 stands for a name that was not recognised; it is refused here, after the stay
        // has been built from it.
        if (month == 0 || outMonth == 0 || !stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string p = "<html><head><title>1-800-NY-HOTELS: " + Html(Param(req, "City")) +
                        "</title></head><body>\n<table width=\"100%\">\n";
        for (const DemoHotel& h : d->hotels)
            if (h.enabled) p += HotelBlock(*d, h, stay, host, Param(req, "ACCT"));
        p += "</table>\n</body></html>\n";
        res.set_content(p, "text/html");
    });
}

// Constructing this object at static initialisation hands over AddNyHotelsSite; nothing in this
// file calls it directly.
const RegisterStandInSite kRegistered({.site = kSiteName1800NYHotels, .add = AddNyHotelsSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
