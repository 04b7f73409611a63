// The National Reservation Bureau site of the stand-in: its availability servlet, for the demo
// hotels.
//
//   POST /servlets/NRBHotels.NRBAvailabilityRoomfinchRec   a form: InDate and checkOutDate
//        (dd-mm-yyyy), city, adults, child, roomNum, HotelName=ALL, Star=ALL
// XML: every hotel of the city, each a "<hotel>" element with its stars ("4ST"), its base rate and
// two "<room>" offers with a "<RATE>" per night, the stay's tax amount and total charge. A city the
// bureau does not serve, or a stay that does not read, gets a reply without hotels.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "National Reservation Bureau";
constexpr double kTaxRate = 0.12;
constexpr double kKingFactor = 1.25;

std::string Room(const DemoPrices& prices, const DemoHotel& hotel, const Stay& stay, const char* type, double factor,
                 const std::string& bookUrl) {
    std::string r = "<room><type>" + std::string(type) + "</type><bookUrl>" + bookUrl + "</bookUrl><rates>";
    double subtotal = 0.0;
    for (int i = 0; i < stay.nights; ++i) {
        const double night = prices.Night(hotel, stay, i, factor);
        subtotal += night;
        r += "<RATE>$" + PlainAmount(night) + "</RATE>";
    }
    const double tax = RoundCents(subtotal * kTaxRate);
    r += "</rates><TAXRATE>" + PlainAmount(tax) + "</TAXRATE><TOTALCHARGE>" + PlainAmount(RoundCents(subtotal + tax)) +
         "</TOTALCHARGE></room>\n";
    return r;
}

std::string HotelElement(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string book = "http://" + host + "/servlets/NRBHotels.NRBBook?hotel=" + FormatInt(hotel.hotelId) +
                             "&amp;stay=" + stay.Token() + "&amp;room=";
    return "<hotel><hotelId>" + FormatInt(hotel.hotelId) + "</hotelId><hotelName>" + Html(s.name) +
           "</hotelName><streetAddress1>" + Html(s.street) + "</streetAddress1><city>" + Html(s.city) +
           "</city><state_province>" + Html(s.state) + "</state_province><zipcode>" + Html(s.zip) +
           "</zipcode><country>USA</country><stars>" + FormatInt(hotel.stars) + "ST</stars><baseRate>$" +
           PlainAmount(prices.Night(hotel, stay, 0)) + "</baseRate><currencyCode>USD</currencyCode>\n" +
           Room(prices, hotel, stay, "STANDARD 2 DOUBLE BEDS", 1.0, book + "1") +
           Room(prices, hotel, stay, "DELUXE KING", kKingFactor, book + "2") + "</hotel>\n";
}

void AddNationalReservationBureauSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("NRB", "BureauHost");
    standIn.Handle(host, "/servlets/NRBHotels.NRBAvailabilityRoomfinchRec",
                   [d, host](const httplib::Request& req, httplib::Response& res) {
                       const Stay stay =
                           Stay::FromTexts(Param(req, "InDate"), Param(req, "checkOutDate"), "dd-mm-yyyy");
                       std::string r = "<?xml version=\"1.0\"?>\n<availability>\n";
                       if (stay.Valid() && EqualsNoCase(Param(req, "city"), d->location.name))
                           for (const DemoHotel* h : ListedHotels(*d)) r += HotelElement(*d, *h, stay, host);
                       r += "</availability>\n";
                       res.set_content(r, "text/xml");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddNationalReservationBureauSite,
                                       .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
