// The A1-Discount-Hotels site of the stand-in: the rate form's results pages with their
// continuation form on the search host, and each hotel's information and booking pages (on both
// hosts: the engine reads them on the information host, the user books on the search host).
//
//   POST /cgi-bin/chkrates    Month, Day, Year (two digits), Nights, Adults, Children, Smoking, Beds;
//                             Start (the first hotel of a further page) from the continuation form
//   GET  /cgi-bin/hotelinfo   hotel: its address (in capitals) and cancellation policy
//   GET  /cgi-bin/bookit      hotel, room and s (the stay's token): the booking page with the room
// Ten hotels a page (or the data set's hotelsPerPage), each with its rating image, a price cell per
// night and the trip total with the site's taxes (13%). Hotels whose id leaves 2 divided by 5 show
// their second night and their total as a promotion: a former price struck through, then the price.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr double kSiteTax = 0.13;
constexpr char kSite[] = "A1-Discount-Hotels";

bool Promotion(const DemoHotel& hotel) { return hotel.hotelId % 5 == 2; }

std::string HotelRow(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string r = "<tr><td><img src=\"/images/ratings/" + FormatInt(hotel.stars) + ".0stars.gif\" alt=\"" +
                    FormatInt(hotel.stars) + " stars\"></td>\n<td><a href=\"/cgi-bin/hotelinfo?hotel=" + id +
                    "\">Hotel information</a><br>\n";
    r += "<font face=\"helvetica,arial\" COLOR=\"#802868\" size=\"3\" weight=\"200\"><B>" + Html(s.name) +
         "</B></font><br>\n";
    r += "<a href=\"/cgi-bin/bookit?hotel=" + id + "&room=STD&s=" + stay.Token() + "\">Book this hotel</a></td>\n";
    double subtotal = 0;
    for (int i = 0; i < stay.nights; ++i) {
        const double rate = prices.Night(hotel, stay, i);
        subtotal += rate;
        r += "<td valign=\"MIDDLE\" align=\"RIGHT\" bgcolor=\"#FFFFCC\"><font size=\"2\">";
        if (Promotion(hotel) && i == 1) r += "<s>" + AmountText(rate * 1.25) + "</s> <font color=green>";
        r += AmountText(rate);
        if (Promotion(hotel) && i == 1) r += "</font>";
        r += "</font></td>\n";
    }
    const double total = RoundCents(subtotal * (1 + kSiteTax));
    r += "<td>Total with taxes: <b>";
    if (Promotion(hotel)) r += "<s>" + Dollars(RoundCents(total * 1.1)) + "</s> ";
    r += Dollars(total) + "</b></td></tr>\n";
    return r;
}

std::string ResultsPage(const DemoData& data, const Stay& stay, const std::string& dest, std::size_t start) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    start = std::min(start, hotels.size());
    std::string p = "<html><head><title>A1-Discount-Hotels rates</title></head><body>\n<table>\n";
    for (std::size_t i = start; i < hotels.size() && i < start + perPage; ++i) p += HotelRow(data, *hotels[i], stay);
    p += "</table>\n";
    if (start + perPage < hotels.size()) {
        const std::tm in = stay.Night(0);
        p += "<form method=\"post\" action=\"/cgi-bin/chkrates?SID=" + Html(SiteSetting(kSite, "SID")) + "&Dest=" +
             Html(dest) + "&LKF=" + Html(SiteSetting(kSite, "LKF")) + "&PROD=HOTEL\">\n";
        const std::pair<const char*, std::string> fields[] = {
            {"Month", FormatInt(in.tm_mon + 1)}, {"Day", FormatInt(in.tm_mday)},
            {"Year", FormatInt(in.tm_year % 100)},     {"Nights", FormatInt(stay.nights)},
            {"Adults", "2"},                           {"Children", "0"},
            {"Smoking", "N"},                          {"Beds", "1"},
            {"Start", FormatInt(static_cast<long long>(start + perPage))}};
        for (const auto& [name, value] : fields)
            p += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Html(value) + "\">\n";
        p += "<input type=\"submit\" name=\"more\" value=\"More hotels\">\n</form>\n";
    }
    p += "</body></html>\n";
    return p;
}

void AddA1DiscountHotelsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "SearchHost"), "/cgi-bin/chkrates", [d](const httplib::Request& req,
                                                                          httplib::Response& res) {
        const Stay stay = Stay::FromCheckIn(2000 + static_cast<int>(IntParam(req, "Year")),
                                            static_cast<int>(IntParam(req, "Month")),
                                            static_cast<int>(IntParam(req, "Day")), static_cast<int>(IntParam(req, "Nights")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        const long long start = IntParam(req, "Start");
        res.set_content(ResultsPage(*d, stay, Param(req, "Dest"), static_cast<std::size_t>(std::max(0LL, start))),
                        "text/html");
    });
    for (const std::string& host : {SiteHost(kSite, "SearchHost"), SiteHost(kSite, "InfoHost")}) {
        standIn.Handle(host, "/cgi-bin/hotelinfo", [d](const httplib::Request& req, httplib::Response& res) {
            const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "hotel"), res);
            if (!hotel) return;
            const DemoSpelling s = d->SpellingOf(kSite, hotel->hotelId);
            res.set_content("<html><body><h2>" + Html(s.name) + "</h2>\n<font face=\"HELVETICA, ARIAL\" size=\"2\">" +
                                Html(s.street) + "<br>" + Html(s.city) + ",&nbsp;" + Html(s.state) + "&nbsp;" +
                                Html(s.zip) + "</font><br>\n<p>Cancellation Policy: " +
                                (hotel->stars >= 4 ? "72 hours*" : "24 hours") + "<br>\n</body></html>\n",
                            "text/html");
        });
        standIn.Handle(host, "/cgi-bin/bookit", [d](const httplib::Request& req, httplib::Response& res) {
            const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "hotel"), res);
            if (!hotel) return;
            const DemoSpelling s = d->SpellingOf(kSite, hotel->hotelId);
            res.set_content("<html><body><h2>Book " + Html(s.name) +
                                "</h2>\n<form method=\"post\" action=\"/cgi-bin/reserve\">\n<input type=\"radio\" "
                                "name=\"room\" value=\"STD\" CHECKED  > &nbsp; <font size=\"3\" face=\"HELVETICA, "
                                "ARIAL\">Standard Room, 1 King Bed</font><br>\n<input type=\"submit\" "
                                "value=\"Reserve\"></form></body></html>\n",
                            "text/html");
        });
    }
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddA1DiscountHotelsSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
