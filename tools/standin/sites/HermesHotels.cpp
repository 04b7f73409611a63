// The Hermes Hotels site of the stand-in: the booking service's XML interface (the client posts to
// it over TLS), for the demo hotels.
//
//   POST /Seamless/Roomfinch/xmlrequest.jsp   an OTA_HotelAvailRQ document (sent with the form
//                                              content type): its StayDateRange Start and End
//                                              (yyyy-mm-dd), its HotelRef CityName
// Every hotel of the city at once, each a "<HotelData" element with its name, address and rating as
// attributes, the stay's total price and currency under "<Rates>" and the hotel's booking address.
// The service counts the candidate's Quantity as the number of adults, as the client sends it. A
// request whose stay does not read gets the service's error reply (no "Success").
#include <string>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "Hermes Hotels";

std::string HotelData(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const double total = DemoPrices::For(data, kSite).Total(hotel, stay);
    return "  <HotelData HotelCode=\"HH" + FormatInt(hotel.hotelId) + "\" HotelName=\"" + Html(s.name) + "\" Address=\"" +
           Html(s.street) + "\" City=\"" + Html(s.city) + "\" Country=\"US\" Rating=\"" + FormatInt(hotel.stars) +
           "\">\r\n   <Rates><Rate Amount=\"" + PlainAmount(total) + "\" CurrencyCode=\"USD\" /></Rates>\r\n"
           "   <HotelUrl>https://" + host + "/Seamless/Roomfinch/book.jsp?hotel=" + FormatInt(hotel.hotelId) +
           "&amp;stay=" + stay.Token() + "</HotelUrl>\r\n  </HotelData>\r\n";
}

void AddHermesHotelsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("Hermes", "ServiceHost");
    standIn.Handle(host, "/Seamless/Roomfinch/xmlrequest.jsp", [d, host](const httplib::Request& req,
                                                                         httplib::Response& res) {
        const Stay stay = Stay::FromTexts(GetXmlAttribute(req.body, 0, "StayDateRange", "Start", '"'),
                                          GetXmlAttribute(req.body, 0, "StayDateRange", "End", '"'), "yyyy-mm-dd");
        if (!stay.Valid()) {
            res.set_content("<OTA_HotelAvailRS><Errors><Error Type=\"3\">Invalid stay</Error></Errors>"
                            "</OTA_HotelAvailRS>\r\n",
                            "text/xml");
            return;
        }
        std::string r = "<OTA_HotelAvailRS Version=\"1.0\">\r\n <Success />\r\n <HotelStays>\r\n";
        for (const DemoHotel* h : ListedHotels(*d)) r += HotelData(*d, *h, stay, host);
        r += " </HotelStays>\r\n</OTA_HotelAvailRS>\r\n";
        res.set_content(r, "text/xml");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddHermesHotelsSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
