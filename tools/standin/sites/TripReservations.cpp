// The TripReservations site of the stand-in: its web service, one GET whose query carries a whole
// XML request, for the demo hotels.
//
//   GET /_webservices/tripres.asmx/transaction?xml=<request name='getHotelRates' ...>
//       <authentication userName='..' password='..'/><arrivalDate>m/d/yyyy</arrivalDate>
//       <departureDate>m/d/yyyy</departureDate>...<cityID>178</cityID>...</request>
// The request's blanks arrive as %20. Credentials other than the client's settings get a reply
// without the OK status. Every hotel lists two rooms, each night with its rate (the demo price
// rule; the deluxe room a fifth dearer) and the site's markup of 5 % of it.
#include <httplib.h>

#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "TripReservations";

struct Room {
    const char* description;
    double factor;
};
constexpr Room kRooms[] = {{"Standard Room", 1.0}, {"Deluxe King", 1.2}};

// The text between `open` and `close` in the request; "" when either is missing.
std::string Between(std::string_view text, std::string_view open, std::string_view close) {
    const std::size_t at = text.find(open);
    if (at == std::string_view::npos) return std::string();
    const std::size_t from = at + open.size();
    const std::size_t to = text.find(close, from);
    return to == std::string_view::npos ? std::string() : std::string(text.substr(from, to - from));
}

std::string HotelElement(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string x = "<getHotelRates><hotelID>" + id + "</hotelID><name_long>" + Html(s.name) +
                    "</name_long><address>" + Html(s.street) + "</address><city>" + Html(s.city) + "</city><state>" +
                    s.state + "</state><zip>" + s.zip + "</zip><thumbnail>images/hotels/" + id +
                    ".jpg</thumbnail><rating>" + FormatInt(hotel.stars) + "</rating><rooms>\r\n";
    for (const Room& room : kRooms) {
        x += std::string("<room><roomDescription>") + room.description + "</roomDescription><nights>";
        for (int i = 0; i < stay.nights; ++i) {
            const std::tm day = stay.Night(i);
            const double rate = prices.Night(hotel, stay, i, room.factor);
            x += "<night><rateDate>" + FormatInt(day.tm_mon + 1) + "/" + FormatInt(day.tm_mday) + "/" +
                 FormatInt(day.tm_year + 1900) + "</rateDate><rate>" + PlainAmount(rate) + "</rate><markup>" +
                 PlainAmount(RoundCents(0.05 * rate)) + "</markup></night>";
        }
        x += "</nights></room>\r\n";
    }
    return x + "</rooms></getHotelRates>\r\n";
}

void AddTripReservationsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "WebServiceHost"), "/_webservices/tripres.asmx/transaction",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const std::size_t query = req.target.find("?xml=");
                       const std::string xml = query == std::string::npos
                                                   ? std::string()
                                                   : httplib::detail::decode_url(req.target.substr(query + 5), false);
                       const Stay stay = Stay::FromTexts(Between(xml, "<arrivalDate>", "</arrivalDate>"),
                                                         Between(xml, "<departureDate>", "</departureDate>"), "m/d/y");
                       if (xml.find("<request name='getHotelRates'") != 0 || !stay.Valid() ||
                           Between(xml, "<cityID>", "</cityID>").empty()) {
                           res.status = 400;
                           return;
                       }
                       std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<response>";
                       if (Between(xml, "userName='", "'") != SiteSetting(kSite, "UserName") ||
                           Between(xml, "password='", "'") != SiteSetting(kSite, "Password")) {
                           res.set_content(x + "<status>DENIED</status></response>\r\n", "text/xml");
                           return;
                       }
                       x += "<status>OK</status><hotels>\r\n";
                       for (const DemoHotel* h : ListedHotels(*d)) x += HotelElement(*d, *h, stay);
                       res.set_content(x + "</hotels></response>\r\n", "text/xml");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddTripReservationsSite, .siteMap = {{"LAS-178"}}});

}  // namespace

}  // namespace rf::standin
