// The HotelQuest site of the stand-in: its start page with the search form, the results, and each
// hotel's purchase and information pages, for the demo hotels.
//
//   GET  /index.html?af_id=N          the search form: its address and the hidden sid and wt.ls
//   POST /hotel/results.html          hot_arrmonth, hot_arrday, hot_duration (no year: SiteKit's
//                                     Stay::YearOf), the search key's own fields
//   GET  /hotel/purchase.html         hotel, stay (the stay's token): the trip's total with taxes
//   GET  /hotel/view_info.html        hotel: its address
// Every hotel on one page; hotels whose id leaves 2 divided by 4 carry a promotion before their
// name ("**Hot Deal** "). The purchase page adds 13% tax and 2.50 a night.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

// A fraction of the room charges, used on the purchase page alone; the rates in the result list
// are shown without it.
constexpr double kTax = 0.13;
// Dollars for each night, added after the tax is worked out, so the fee itself is not taxed.
constexpr double kNightFee = 2.50;

// Callers must pass a stay that Valid() has accepted, because stay.nights is a divisor here.
std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf("HotelQuest", hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, "HotelQuest");
    const std::string id = FormatInt(hotel.hotelId);
    std::string b = "<tr><td bgcolor=\"#003366\"><font color=\"#ffffcc\" face=\"arial\" size=\"2\"><b>";
    // The promotion goes inside the same bold text as the name, so whoever reads the name has to
    // strip it. An id such as 1022 (4 * 255 + 2) gets it, 1021 does not.
    if (hotel.hotelId % 4 == 2) b += "**Hot Deal** ";
    // The purchase link carries the whole stay as a token, which lets that page price the trip
    // without a session. The average is rounded by itself, so it need not multiply back to the
    // total: 100.00 over 3 nights shows 33.33, and three of those make 99.99.
    b += Html(s.name) + "</b></font></td></tr>\n<tr><td><a href=\"/hotel/view_info.html?hotel=" + id +
         "\">Hotel information</a> | <a href=\"/hotel/purchase.html?hotel=" + id + "&stay=" + stay.Token() +
         "\">Book this hotel</a><br>\n<font size=\"1\">Average nightly rate: " +
         Dollars(RoundCents(prices.Total(hotel, stay) / stay.nights)) + "</font>\n<table><tr>";
    for (int i = 0; i < stay.nights; ++i) {
        // tm_mon counts from 0, hence the 1 added: a night on March 5 has tm_mon 2 and shows as
        // 3/5.
        const std::tm night = stay.Night(i);
        b += "<td>" + FormatInt(night.tm_mon + 1) + "/" + FormatInt(night.tm_mday) + "<br>" +
             Dollars(prices.Night(hotel, stay, i)) + "</td>";
    }
    return b + "</tr></table></td></tr>\n";
}

void AddHotelQuestSite(StandIn& standIn, const DemoData& data) {
    // The handlers copy this pointer, not the data set, so the data must live as long as they can
    // be called.
    const DemoData* d = &data;
    const std::string host = SiteHost("HotelQuest", "WebHost");
    // host is captured by value because it is a local string and the handler is called after this
    // function has returned. The form needs it for its absolute address.
    standIn.Handle(host, "/index.html", [host](const httplib::Request& req, httplib::Response& res) {
        // The sid is never empty: af_id 7 gives "HQ7", and an empty af_id still gives "HQ", enough
        // for the check on the results page.
        res.set_content("<html><head><title>HotelQuest</title></head><body>\n<form name=\"hotels\" action=\"http://" + host +
                            "/hotel/results.html\" method=\"post\">\n<input type=\"hidden\" name=\"sid\" value=\"HQ" +
                            Html(Param(req, "af_id")) + "\">\n<input type=\"hidden\" name=\"wt.ls\" value=\"RF1\">\n"
                            "<input type=\"text\" name=\"hot_city\"> <input type=\"submit\" value=\"Search\">\n"
                            "</form>\n</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/hotel/results.html", [d](const httplib::Request& req, httplib::Response& res) {
        // The month is used as sent; the HotelDiscounts form counts from 0 and needs a 1 added,
        // this one does not.
        const int month = static_cast<int>(IntParam(req, "hot_arrmonth")), day = static_cast<int>(IntParam(req, "hot_arrday"));
        const Stay stay =
            Stay::FromCheckIn(Stay::YearOf(month, day), month, day, static_cast<int>(IntParam(req, "hot_duration")));
        // A post without a sid is refused like a bad stay. Only its presence counts; its value
        // changes nothing in the results.
        if (!stay.Valid() || Param(req, "sid").empty()) {
            res.status = 400;
            return;
        }
        std::string p = "<html><head><title>HotelQuest - hotels</title></head><body>\n<table width=\"600\">\n";
        // This goes through the data set itself and skips disabled hotels; no page size is
        // applied.
        for (const DemoHotel& h : d->hotels)
            if (h.enabled) p += HotelBlock(*d, h, stay);
        p += "</table>\n</body></html>\n";
        res.set_content(p, "text/html");
    });
    standIn.Handle(host, "/hotel/purchase.html", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotel")));
        // Reads back the token that HotelBlock put into the link. An unknown hotel and an
        // unreadable stay both end in the same 404.
        const Stay stay = Stay::FromToken(Param(req, "stay"));
        if (!hotel || !stay.Valid()) {
            res.status = 404;
            return;
        }
        const double subtotal = DemoPrices::For(*d, "HotelQuest").Total(*hotel, stay);
        // Rounded once, after tax and fees are added. Two nights with room charges of 200.00 give
        // 200 * 1.13 + 2 * 2.50 = 231.00.
        const double total = RoundCents(subtotal * (1 + kTax) + kNightFee * stay.nights);
        // Tax and fees get no row of their own; they show only as the difference between the two
        // amounts.
        res.set_content("<html><body><h3>" + Html(d->SpellingOf("HotelQuest", hotel->hotelId).name) +
                            "</h3>\n<table><tr><td>Room charges</td><td>" + Dollars(subtotal) +
                            "</td></tr>\n<tr><td>TOTAL(USD):</td><td><b>" + Dollars(total) +
                            "</b></td></tr></table>\n</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/hotel/view_info.html", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotel")));
        if (!hotel) {
            res.status = 404;
            return;
        }
        const DemoSpelling s = d->SpellingOf("HotelQuest", hotel->hotelId);
        // The address comes as two bold runs, the street and then "City, ST ZIP", each starting
        // with a non-breaking space that is not part of the address.
        res.set_content("<html><body><table><tr><td><font size=\"2\" face=\"arial\"><b>&nbsp;" + Html(s.street) +
                            "</b></font><br><font size=\"2\" face=\"arial\"><b>&nbsp;" + Html(s.city) + ", " +
                            Html(s.state) + " " + Html(s.zip) + "</b></font></td></tr></table>\n</body></html>\n",
                        "text/html");
    });
}

// An object at namespace scope, so its constructor runs without a call from elsewhere. The siteMap
// text is already written as form fields; the results handler reads neither of them, so the hotels
// listed do not depend on the city.
const RegisterStandInSite kRegistered({.site = "HotelQuest",
                                       .add = AddHotelQuestSite,
                                       .siteMap = {{"hot_city=Las Vegas&hot_state=NV"}}});

}  // namespace

}  // namespace rf::standin
