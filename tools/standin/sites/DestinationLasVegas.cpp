// The DestinationLasVegas site of the stand-in: its hotel list, one booking form per hotel.
//
//   POST /hotels.asp   RESMO, RESDAY, RESYEAR, Nights, rooms, people, children, beds, smoking
//
// Each form names its hotel (the hotels whose id divides by 5 with their tower, " - Tower", as the
// site lists its towers), shows one room price per night (the demo price rule) with a fee of $15 a
// night for each person beyond two, the room total and the site's tax (12%), and carries the
// hotel's id and price. Boulder Trail Motel (1021) is booked by telephone only.
#include <algorithm>
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "DestinationLasVegas";
constexpr int kTelephoneHotel = 1021;
constexpr double kSiteTax = 0.12;
constexpr int kExtraPersonFee = 15;

std::string HotelForm(const DemoData& data, const DemoHotel& hotel, const Stay& stay, int people) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    const int fee = std::min(kExtraPersonFee * std::max(people - 2, 0), 99);
    std::string f = "<form name=\"Form" + id + "\" method=\"post\" action=\"check_outcc.asp?hotel=" + id +
                    "\" target=\"main\">\n<input type=\"hidden\" name=\"stay\" value=\"" + stay.Token() + "\">\n";
    f += "<p align=\"center\"><font FACE=\"Verdana, Arial, Helvetica\" SIZE=\"4\" color=\"#000000\">" +
         Html(spelling.name) + (hotel.hotelId % 5 == 0 ? " - Tower" : "") + "</font></p>\n";
    f += "<input type=\"hidden\" name=\"ID\" value=\"" + id + "\">\n<p>Rates Subject to Availability.</p>\n<table>\n";
    double total = 0;
    for (int i = 0; i < stay.nights; ++i) {
        const double night = prices.Night(hotel, stay, i);
        total += night + fee;
        const std::tm day = stay.Night(i);
        f += "<tr><td>" + FormatInt(day.tm_mon + 1) + "/" + FormatInt(day.tm_mday) + "/" +
             FormatInt(day.tm_year + 1900) + "</td><td>1 Room(s) = " + Dollars(night) + " per night";
        if (fee > 0) f += " + $" + FormatInt(fee) + " (Extra Person Fee)";
        f += "</td></tr>\n";
    }
    const double tax = RoundCents(total * kSiteTax);
    f += "</table>\n<p>Room total " + Dollars(total) + "<br>Tax " + Dollars(tax) + "</p>\n";
    f += "<input type=\"hidden\" name=\"Price\" value=\"" + PlainAmount(total) + "\">\n";
    f += std::string("<input type=\"hidden\" name=\"callstatus\" value=\"") +
         (hotel.hotelId == kTelephoneHotel ? "Call 1-800-555-0177" : "") + "\">\n";
    f += "<input type=\"submit\" value=\"Reserve\">\n</form>\n";
    return f;
}

void AddDestinationLasVegasSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "WebHost"), "/hotels.asp", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay =
            Stay::FromCheckIn(static_cast<int>(IntParam(req, "RESYEAR")), static_cast<int>(IntParam(req, "RESMO")),
                              static_cast<int>(IntParam(req, "RESDAY")), static_cast<int>(IntParam(req, "Nights")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        const int people = static_cast<int>(IntParam(req, "people"));
        std::string page = "<html><head><title>DestinationLasVegas.test - hotels</title></head><body>\n";
        for (const DemoHotel* h : ListedHotels(*d)) page += HotelForm(*d, *h, stay, people);
        page += "</body></html>\n";
        res.set_content(page, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddDestinationLasVegasSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
