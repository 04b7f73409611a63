// The WorryFreeVacations site of the stand-in: its home page, which starts the session cookie, and
// the booking search, one booking form per hotel.
//
//   GET  /                   sets WFSESSION
//   POST /wf_bkGeneralInfo   bkdest, bkddt and bkrdt (mm/dd/yy), bknon, bknoa; needs the cookie
//
// Each form names its hotel (the hotels whose id leaves 3 divided by 4 with the site's package
// mark " USA*") and offers a standard and a deluxe room (25% more), each priced for the stay with
// the taxes included (the demo price rule and the location's 12%). A search without the cookie is
// told that the session has expired.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "WorryFreeVacations";
constexpr char kSessionCookie[] = "WFSESSION=";
constexpr double kTaxIncluded = 1.12;

std::string HotelForm(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string f = "<form name=\"HotelBookingForm\" method=\"post\" action=\"/wf_bkHotelItin\">\n"
                    "<input type=\"hidden\" name=\"stay\" value=\"" + stay.Token() + "\">\n<table>\n";
    f += "<tr><td><a href=\"/wf_bkHotelInfo?hotel=" + id + "\">" + Html(spelling.name) +
         (hotel.hotelId % 4 == 3 ? " USA*" : "") + "</a></td></tr>\n";
    struct Room {
        const char* code;
        const char* name;
        double factor;
    };
    for (const Room& room : {Room{"STD", "Standard room", 1.0}, Room{"DLX", "Deluxe room", 1.25}}) {
        const double price = RoundCents(prices.Total(hotel, stay, room.factor) * kTaxIncluded);
        f += "<tr><td><input type=\"radio\" name=\"RoomChoice\" value=\"BK" + id + room.code + "\">" + Dollars(price) +
             " " + room.name + ", taxes included</td></tr>\n";
    }
    f += "</table>\n<input type=\"hidden\" name=\"HotelChoice\" value=\"" + id + "\">\n"
         "<input type=\"submit\" value=\"Continue\">\n</form>\n";
    return f;
}

void AddWorryFreeVacationsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "WebHost");
    standIn.Handle(host, "/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "WF20090101; path=/");
        res.set_content("<html><head><title>WorryFreeVacations.test</title></head><body>Welcome</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/wf_bkGeneralInfo", [d](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Cookie").find(kSessionCookie) == std::string::npos) {
            res.set_content("<html><body>Your session has expired.</body></html>\n", "text/html");
            return;
        }
        const Stay stay = Stay::FromTexts(Param(req, "bkddt"), Param(req, "bkrdt"), "mm/dd/yy");
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string page = "<html><head><title>WorryFreeVacations.test - hotels</title></head><body>\n";
        for (const DemoHotel* h : ListedHotels(*d)) page += HotelForm(*d, *h, stay);
        page += "</body></html>\n";
        res.set_content(page, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddWorryFreeVacationsSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
