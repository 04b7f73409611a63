// The Staybadger site of the stand-in: the partner's plain-text availability interface, for the
// demo hotels.
//
//   POST /hotels_avail.asp   SBRev=1.1, UserName, UserID (the partner's credentials), CityCode,
//                            CIDate and CODate (mm/dd/yy), Rooms, HotelID
// "Status: 1", then per hotel an "H|" line (its address in capitals) and three "D|" room lines, one
// for each party size (the demo price rule, triples and quads dearer), with the stay's total and
// one price per night, thousands commas included. Credentials other than the client's settings get
// "Status: 0".
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "Staybadger";

struct Room {
    const char* code;
    const char* description;
    double factor;
};
constexpr Room kRooms[] = {{"S", "STANDARD 1-2 PERSONS", 1.0}, {"T", "TRIPLE ROOM", 1.25}, {"Q", "QUAD ROOM", 1.5}};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string HotelLines(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string t = "H|" + id + "|LAS|" + s.name + "|" + FormatInt(hotel.stars) + "|Y|" + Upper(s.street) + "|" +
                    Upper(s.city) + "|" + s.state + "|" + s.zip + "|USA\n";
    for (const Room& room : kRooms) {
        t += "D|" + id + room.code + "|" + room.description + "|" + AmountText(prices.Total(hotel, stay, room.factor));
        for (int i = 0; i < stay.nights; ++i) t += "|" + AmountText(prices.Night(hotel, stay, i, room.factor));
        t += "\n";
    }
    return t;
}

void AddStaybadgerSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "InterfaceHost"), "/hotels_avail.asp",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const Stay stay = Stay::FromTexts(Param(req, "CIDate"), Param(req, "CODate"), "mm/dd/yy");
                       if (req.method != "POST" || Param(req, "SBRev") != "1.1" || !stay.Valid()) {
                           res.status = 400;
                           return;
                       }
                       if (Param(req, "UserName") != SiteSetting(kSite, "UserName") ||
                           Param(req, "UserID") != SiteSetting(kSite, "UserID")) {
                           res.set_content("Status: 0\nInvalid partner\n", "text/plain");
                           return;
                       }
                       std::string text = "Status: 1\n";
                       for (const DemoHotel* h : ListedHotels(*d)) text += HotelLines(*d, *h, stay);
                       res.set_content(text, "text/plain");
                   });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddStaybadgerSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
