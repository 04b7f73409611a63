// The AResTravel site of the stand-in: its hotel list, each hotel's small map page, the cart that
// a room is put into and the reservation page the cart leads to, for the demo hotels.
//
//   GET  /342_hotel-list.html    checkInDate, checkOutDate (mm/dd/yyyy), locationID; a further page:
//                                pg (the page) and s (the stay's token)
//   GET  /342_map_<id>.html      the hotel's name, street and city
//   POST /342_cart-update.html   a room's twelve cart fields after its id: answers with the script
//                                that goes on to the reservation page
//   GET  /342_reservation.html   the reservation page (for the Book page)
// Ten hotels a page (or the data set's hotelsPerPage), each with a standard and a deluxe room and a
// price per night. Hotels whose id leaves 3 divided by 4 show the site's older layout (a "Room"
// column whose rows are class "first"), the others a "Room Description" column (rows of class
// "desc"); in hotels with an even id the deluxe room's description is a link.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;

struct Room {
    const char* code;
    const char* name;
    double factor;
};
constexpr Room kRooms[] = {{"STD", "STANDARD ROOM, 1 KING BED", 1.0}, {"DLX", "DELUXE ROOM &amp; SOFA, 2 QUEEN BEDS", 1.3}};

std::string RoomRow(const DemoData& data, const DemoHotel& hotel, const Room& room, const Stay& stay, bool older,
                    int index) {
    const DemoPrices prices = DemoPrices::For(data, "AResTravel");
    const std::string id = FormatInt(hotel.hotelId);
    std::string r = older ? "<tr><td class=\"first\">" : "<tr><td class=\"desc\">";
    if (!older && hotel.hotelId % 2 == 0 && index == 1)
        r += "<A HREF=\"/342_room-info.html?hotel=" + id + "&room=" + room.code + "\">" + room.name + "</A>";
    else
        r += room.name;
    r += "</td>";
    double subtotal = 0;
    for (int i = 0; i < stay.nights; ++i) {
        const double rate = prices.Night(hotel, stay, i, room.factor);
        subtotal += rate;
        r += "<td class=\"rate\">" + Dollars(rate) + "</td>";
    }
    // The cart form: its id, then twelve fields.
    r += "<td><form method=\"post\" action=\"/342_cart-update.html\" id=\"C" + id + "-" + room.code + "\">";
    const std::pair<const char*, std::string> fields[] = {
        {"hotelCode", id},          {"roomCode", room.code},
        {"checkIn", FormatInt(stay.month) + "/" + FormatInt(stay.day) + "/" + FormatInt(stay.year)},
        {"nights", FormatInt(stay.nights)}, {"rooms", "1"},        {"adults", "2"},
        {"children", "0"},          {"total", PlainAmount(subtotal)},
        {"currency", "USD"},        {"stay", stay.Token()},
        {"product", "hotel"},       {"step", "add"}};
    for (const auto& [name, value] : fields)
        r += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + Html(value) + "\">";
    r += "<input type=\"submit\" value=\"Book\"></form></td></tr>\n";
    return r;
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf("AResTravel", hotel.hotelId);
    const std::string id = FormatInt(hotel.hotelId);
    const bool older = hotel.hotelId % 4 == 3;
    std::string b = "<div class=\"hotel\">\n<h2 class=\"hotel-header\"><a href=\"http://" + host + "/342_hotel-info_" +
                    id + ".html\">" + Html(s.name) + "</a></h2>\n";
    b += "<p class=\"stars\">" + FormatInt(hotel.stars) + " stars</p>\n<table class=\"rooms\">\n";
    b += older ? "<tr><th>Room</th><th colspan=\"" + FormatInt(stay.nights) + "\">Nightly rates</th></tr>\n"
               : "<tr><th>Room Description</th><th colspan=\"" + FormatInt(stay.nights) + "\">Nightly rates</th></tr>\n";
    for (int i = 0; i < 2; ++i) b += RoomRow(data, hotel, kRooms[i], stay, older, i);
    b += "</table>\n</div>\n";
    return b;
}

std::string ListPage(const DemoData& data, const Stay& stay, const std::string& location, int page,
                     const std::string& host) {
    const HotelPage list = PageOfHotels(data, page, kHotelsPerPage);
    std::string p = "<html><head><title>AResTravel hotels</title></head><body>\n";
    for (const DemoHotel* h : list.hotels) p += HotelBlock(data, *h, stay, host);
    p += "<p class=\"pages\">Page " + FormatInt(list.page) + " of " + FormatInt(list.pages);
    if (!list.Last())
        p += " <a href=\"/342_hotel-list.html?pg=" + FormatInt(list.page + 1) + "&s=" + stay.Token() +
             "&locationID=" + Html(location) + "\">Next &gt;</a>";
    p += "</p>\n</body></html>\n";
    return p;
}

void AddAResTravelSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("AResTravel", "WebHost");
    standIn.Handle(host, "/342_hotel-list.html", [d, host](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        int page = 1;
        if (req.has_param("s")) {
            stay = Stay::FromToken(Param(req, "s"));
            page = static_cast<int>(IntParam(req, "pg"));
        } else {
            stay = Stay::FromTexts(Param(req, "checkInDate"), Param(req, "checkOutDate"), "mm/dd/yyyy");
        }
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ListPage(*d, stay, Param(req, "locationID"), page, host), "text/html");
    });
    standIn.Handle(host, "/342_map_*", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = HotelOr404(*d, LeadingInt(req.path.substr(sizeof "/342_map_" - 1)), res);
        if (!hotel) return;
        const DemoSpelling s = d->SpellingOf("AResTravel", hotel->hotelId);
        res.set_content("<html><body><table><tr><td><strong>" + Html(s.name) + "</strong><br>" + Html(s.street) +
                            "<br>" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) +
                            "</td></tr></table>\n<img src=\"/images/map-" + FormatInt(hotel->hotelId) +
                            ".gif\" width=400 height=300></body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/342_cart-update.html", [host](const httplib::Request& req, httplib::Response& res) {
        if (Param(req, "id").empty() || Param(req, "hotelCode").empty() || Param(req, "step") != "add") {
            res.status = 400;
            return;
        }
        const std::string url = "http://" + host + "/342_reservation.html?cart=" + Param(req, "id") +
                                "&s=" + Param(req, "stay");
        res.set_content("<html><head><script language=\"JavaScript\">\nlocation.replace(\"" + url +
                            "\");\n</script></head><body>Your room is in the cart.</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/342_reservation.html", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<html><head><title>AResTravel reservation</title></head><body><h1>Your reservation</h1>"
                        "<p>Cart " + Html(Param(req, "cart")) + "</p><form method=\"post\">Name <input name=\"guest\">"
                        "<input type=\"submit\" value=\"Reserve\"></form></body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "AResTravel", .add = AddAResTravelSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
