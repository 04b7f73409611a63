// The Skoosh site of the stand-in: its hotel search API, for the demo hotels.
//
//   GET /s/twibo/api/search.html?adults_1=..&check_in=dd/mm/yyyy&check_out=dd/mm/yyyy&country=..
//       &city=..&currency=USD&api_key=<the Skoosh.ApiKey setting>[&children_1=n&child_age_1=9...]
// Every hotel of the city at once, each a "<Hotel>" element with two room offers (the cheaper
// first), the stay's total and its average night in US dollars. A request with another API key is
// answered 403; one whose stay does not read gets the API's error reply (no "<TotalHotelsFound>").
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "Skoosh";
constexpr double kSuiteFactor = 1.4;

std::string Room(const char* name, double total, int nights) {
    return "<Room><Name>" + std::string(name) + "</Name><TotalRate>" + PlainAmount(total) +
           "</TotalRate><AverageNightRate>" + PlainAmount(RoundCents(total / nights)) + "</AverageNightRate></Room>";
}

std::string HotelElement(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    return "<Hotel><Id>" + FormatInt(hotel.hotelId) + "</Id><Name>" + Html(s.name) + "</Name><Address>" + Html(s.street) +
           "</Address><StarRating>" + FormatInt(hotel.stars) + "</StarRating><City>" + Html(s.city) +
           "</City><Country>United States</Country>\n<BookingURL>http://" + host + "/s/book.html?hotel=" +
           FormatInt(hotel.hotelId) + "&amp;stay=" + stay.Token() + "</BookingURL>\n<Rooms>" +
           Room("Standard Double", prices.Total(hotel, stay), stay.nights) +
           Room("Junior Suite", prices.Total(hotel, stay, kSuiteFactor), stay.nights) + "</Rooms></Hotel>\n";
}

void AddSkooshSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "ApiHost");
    standIn.Handle(host, "/s/twibo/api/search.html", [d, host](const httplib::Request& req, httplib::Response& res) {
        if (Param(req, "api_key") != SiteSetting(kSite, "ApiKey")) {
            res.status = 403;
            return;
        }
        const Stay stay = Stay::FromTexts(Param(req, "check_in"), Param(req, "check_out"), "dd/mm/yyyy");
        if (!stay.Valid() || Param(req, "currency") != "USD") {
            res.set_content("<SearchResponse><Error>Invalid search</Error></SearchResponse>\n", "text/xml");
            return;
        }
        const std::vector<const DemoHotel*> hotels = ListedHotels(*d);
        std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SearchResponse><TotalHotelsFound>" +
                        FormatInt(static_cast<long long>(hotels.size())) + "</TotalHotelsFound>\n<Hotels>\n";
        for (const DemoHotel* h : hotels) r += HotelElement(*d, *h, stay, host);
        r += "</Hotels></SearchResponse>\n";
        res.set_content(r, "text/xml");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddSkooshSite, .siteMap = {{"Las Vegas, United States"}}});

}  // namespace

}  // namespace rf::standin
