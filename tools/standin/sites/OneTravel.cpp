// The OneTravel site of the stand-in: its hotel web service, XML over plain HTTP GET, for the demo
// hotels.
//
//   GET /SearchSvc.asmx/MultiAvailByCity?...&inDate=mm/dd/yyyy&outDate=...&pageIndex=N
//       the city's properties, ten a page (or the data set's hotelsPerPage), each with a
//       <dailyRate> per night (the demo price rule) and its minimum rate
//   GET /SearchSvc.asmx/SingleAvail?...&sessionId=S&propertyId=N
//       the property's rooms: a senior rate first, then the public rate
// The session id is the stay's token, so the service keeps nothing itself. Every request must carry
// the partner login and password of the engine's settings.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "OneTravel";
constexpr std::size_t kHotelsPerPage = 10;

// The service's way of writing a text: blanks as "+", commas as "%2c", "&" as "%26".
std::string Coded(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == ' ')
            s += '+';
        else if (c == ',')
            s += "%2c";
        else if (c == '&')
            s += "%26";
        else if (c == '<')
            s += "%3c";
        else
            s += c;
    }
    return s;
}

std::string DailyRates(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string r;
    for (int i = 0; i < stay.nights; ++i)
        r += "<dailyRate><date>" + FormatInt(i + 1) + "</date><rate>" + AmountText(prices.Night(hotel, stay, i)) +
             "</rate></dailyRate>";
    return r;
}

std::string Property(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    return "<property><propertyID>" + FormatInt(hotel.hotelId) + "</propertyID><propertyName>" + Coded(s.name) +
           "</propertyName><starRating>" + FormatInt(hotel.stars) + "</starRating><currencyCode>USD</currencyCode>"
           "<address><addressLine>" + Coded(s.street) + "</addressLine><cityName>" + Coded(s.city) +
           "</cityName><stateCode>" + Coded(s.state) + "</stateCode><zip>" + Coded(s.zip) +
           "</zip></address><minRate>" + AmountText(prices.Night(hotel, stay, 0)) + "</minRate><dailyRates>" +
           DailyRates(data, hotel, stay) + "</dailyRates></property>\n";
}

bool Authorised(const httplib::Request& req) {
    return Param(req, "login") == SiteSetting(kSite, "Login") && Param(req, "password") == SiteSetting(kSite, "Password");
}

void AddOneTravelSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "ServiceHost");
    standIn.Handle(host, "/SearchSvc.asmx/MultiAvailByCity", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromTexts(Param(req, "inDate"), Param(req, "outDate"), "mm/dd/yyyy");
        if (!Authorised(req) || !stay.Valid()) {
            res.status = 400;
            return;
        }
        const HotelPage list = PageOfHotels(*d, static_cast<int>(IntParam(req, "pageIndex")), kHotelsPerPage);
        std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MultiAvailResponse><sessionId>" + stay.Token() +
                        "</sessionId><currentPage>" + FormatInt(list.page) + "</currentPage><totalPages>" +
                        FormatInt(list.pages) + "</totalPages><properties>\n";
        if (list.hotels.empty()) x += "<message>No properties found</message>\n";
        for (const DemoHotel* h : list.hotels) x += Property(*d, *h, stay);
        x += "</properties></MultiAvailResponse>\n";
        res.set_content(x, "text/xml");
    });
    standIn.Handle(host, "/SearchSvc.asmx/SingleAvail", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "sessionId"));
        if (!Authorised(req) || !stay.Valid()) {
            res.status = 400;
            return;
        }
        const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "propertyId"), res);
        if (!hotel) return;
        const std::string rates = DailyRates(*d, *hotel, stay);
        res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SingleAvailResponse><rooms>\n"
                        "<room><rateDescription>Senior Rate, King</rateDescription>" + rates + "</room>\n"
                        "<room><rateDescription>Standard Room</rateDescription>" + rates + "</room>\n"
                        "</rooms></SingleAvailResponse>\n",
                        "text/xml");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddOneTravelSite, .siteMap = {{"Las+Vegas"}}});

}  // namespace

}  // namespace rf::standin
