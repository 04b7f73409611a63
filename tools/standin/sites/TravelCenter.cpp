// The Travel-Center site of the stand-in: its members' rate interface (the client asks for it
// over TLS), for the demo hotels.
//
//   GET /members/roomfinch/rates.asp?MBR_ID=..&D=<city>&MP=&AD=m/d/yyyy&N=<nights>&A=..&K=..
// Plain text, every hotel of the city at once: each value in square brackets after its key, the
// tax as a rate of the subtotal; hotels of odd ids name a meal plan, the others leave the key out.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "Travel-Center";
constexpr char kTaxRate[] = "0.17";

// The site's entity for "&" in its values.
std::string Entities(const std::string& text) {
    std::string out = text;
    ReplaceAll(out, "&", "&amp;");
    return out;
}

std::string HotelText(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string t = "Hotel=[" + Entities(s.name) + "]\r\n";
    if (hotel.hotelId % 2 == 1) t += "MealPlan=[Continental breakfast]\r\n";
    t += "Address=[" + Entities(s.street) + "]\r\nCity=[" + s.city + "]\r\nState=[" + s.state + "]\r\nPostalCode=[" +
         s.zip + "]\r\n";
    for (int i = 0; i < stay.nights; ++i)
        t += "Rate" + FormatInt(i + 1) + "=[" + PlainAmount(prices.Night(hotel, stay, i)) + "]\r\n";
    t += std::string("Tax=[") + kTaxRate + "]\r\nReservationURL=[https://" + host + "/members/reserve.asp?hotel=" +
         FormatInt(hotel.hotelId) + "&stay=" + stay.Token() + "]\r\n\r\n";
    return t;
}

void AddTravelCenterSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("TravelCenter", "MemberHost");
    standIn.Handle(host, "/members/roomfinch/rates.asp", [d, host](const httplib::Request& req, httplib::Response& res) {
        int year = 0, month = 0, day = 0;
        const long long nights = IntParam(req, "N");
        Stay stay;
        if (ParseDay(Param(req, "AD"), "m/d/yyyy", year, month, day) && nights > 0 && nights <= 60)
            stay = Stay::FromCheckIn(year, month, day, static_cast<int>(nights));
        if (Param(req, "MBR_ID").empty() || !stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string text;
        for (const DemoHotel* h : ListedHotels(*d)) text += HotelText(*d, *h, stay, host);
        res.set_content(text, "text/plain");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddTravelCenterSite, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
