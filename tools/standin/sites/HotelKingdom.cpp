// The HotelKingdom site of the stand-in: its results page for robots, for the demo hotels.
//
//   GET /robotsearchresults.asp?referralID=1&year_start=..&month_start=..&day_start=..&year_end=..
//       &month_end=..&day_end=..&city=<city>
// A "<pre>" block on lines of its own, one room offer a line: hotel id, name, street, city, state,
// zip, room type id, room, then one "$" price a night (the demo price rule, thousands commas
// included). The site leaves the state of hotels of even ids empty.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "HotelKingdom";

std::string OfferLine(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string t = FormatInt(hotel.hotelId) + "|" + Html(s.name) + "|" + s.street + "|" + s.city + "|" +
                    (hotel.hotelId % 2 == 0 ? "" : s.state) + "|" + s.zip + "|" + FormatInt(hotel.hotelId) +
                    "01|Standard Room";
    for (int i = 0; i < stay.nights; ++i) t += "|" + Dollars(prices.Night(hotel, stay, i));
    return t + "\n";
}

void AddHotelKingdomSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "WebHost"), "/robotsearchresults.asp",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const auto number = [&req](const char* name) { return static_cast<int>(IntParam(req, name)); };
                       const Stay stay = Stay::FromDays(number("year_start"), number("month_start"), number("day_start"),
                                                        number("year_end"), number("month_end"), number("day_end"));
                       if (Param(req, "referralID").empty() || !stay.Valid()) {
                           res.status = 400;
                           return;
                       }
                       std::string page = "<html><head><title>Hotel Kingdom: " + Html(Param(req, "city")) +
                                          "</title></head><body>\n<pre>\n";
                       for (const DemoHotel* h : ListedHotels(*d)) page += OfferLine(*d, *h, stay);
                       page += "</pre>\n</body></html>\n";
                       res.set_content(page, "text/html");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddHotelKingdomSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
