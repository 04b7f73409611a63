// The TripGenius site of the stand-in: its XML interface, for the demo hotels.
//
//   GET /Hotels/XMLInterface/Default.asp?DestinationCity=LAS&StartDate=ddMMM&AdultNum=..&ChildNum=..
//       &InfantNum=0&NumberOfRooms=..&HotelsSortQuery=1&NumOfDays=N
// The start date carries no year: the site takes the next such day (Stay::YearOf). The reply's
// session id is the stay's token; every hotel lists two rooms, a standard one (the demo price rule)
// and a deluxe one a quarter dearer, each with its tax amount (12 % of its nights) and one <Day>
// element per night.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "TripGenius";

struct Room {
    const char* id;
    const char* type;
    double factor;
};
constexpr Room kRooms[] = {{"S", "Standard", 1.0}, {"D", "Deluxe", 1.25}};

std::string HotelElement(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string x = "<Hotel Id=\"" + id + "\" Name=\"" + Html(s.name) + "\" Stars=\"" + FormatInt(hotel.stars) +
                    "\">\r\n<Address>" + Html(s.street) + "</Address>\r\n<City>" + Html(s.city) + "</City>\r\n";
    for (const Room& room : kRooms) {
        x += std::string("<Room Id=\"") + id + room.id + "\" Type=\"" + room.type + "\" Tax=\"" +
             PlainAmount(RoundCents(0.12 * prices.Total(hotel, stay, room.factor))) + "\">";
        for (int i = 0; i < stay.nights; ++i)
            x += "<Day Night=\"" + FormatInt(i + 1) + "\">" + PlainAmount(prices.Night(hotel, stay, i, room.factor)) +
                 "</Day>";
        x += "</Room>\r\n";
    }
    return x + "</Hotel>\r\n";
}

void AddTripGeniusSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "WebHost"), "/Hotels/XMLInterface/Default.asp",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       int year = 0, month = 0, day = 0;
                       const bool dated = ParseDay(Param(req, "StartDate"), "ddMMM", year, month, day);
                       const Stay stay = dated ? Stay::FromCheckIn(Stay::YearOf(month, day), month, day,
                                                                   static_cast<int>(IntParam(req, "NumOfDays")))
                                               : Stay();
                       if (!stay.Valid() || Param(req, "DestinationCity").empty()) {
                           res.status = 400;
                           return;
                       }
                       std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<HotelSearch SessionId=\"" +
                                       stay.Token() + "\" Hotels=\"" + FormatInt(ListedHotels(*d).size()) + "\">\r\n";
                       for (const DemoHotel* h : ListedHotels(*d)) x += HotelElement(*d, *h, stay);
                       x += "</HotelSearch>\r\n";
                       res.set_content(x, "text/xml");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddTripGeniusSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
