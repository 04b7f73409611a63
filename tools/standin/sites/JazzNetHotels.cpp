// The JazzNetHotels site of the stand-in: its search-results servlet, for the demo hotels.
//
//   GET /servlets/CRES2/CRES2_SearchResults   CheckIn and CheckOut (dd-mm-yyyy), the search key's
//                                             own fields, Adults, Rooms, affcode
// One page: the booking form (its hidden fields, which the page's booking call fills), then every
// hotel with two room offers (the deluxe one 25% more), each with a rate cell per night and its
// booking call. The rate plans stand in hidden fields of their own after the offers.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

struct Room {
    const char* code;
    const char* plan;
    const char* name;
    double factor;
};
constexpr Room kRooms[] = {{"STD", "RACK", "Standard Room, 1 Queen", 1.0}, {"DLX", "PROMO", "Deluxe Room, 2 Doubles", 1.25}};

std::string HotelRows(const DemoData& data, const DemoHotel& hotel, const Stay& stay, std::string& ratePlans) {
    const DemoSpelling s = data.SpellingOf(kSiteNameJazzNetHotels, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSiteNameJazzNetHotels);
    const std::string code = "LV" + FormatInt(hotel.hotelId);
    std::string b = "<tr><td height=\"20\" width=\"420\"><b>&nbsp;&nbsp;" + Html(s.name) +
                    "</b></td></tr><tr><td valign=\"top\">" + Html(s.street) + ",-" + Html(s.city) + "</td></tr>\n";
    for (const Room& room : kRooms) {
        b += "<tr><td width=\"470\" class=\"tbl_fontguestheader\">" + std::string(room.name) + "</td>";
        for (int i = 0; i < stay.nights; ++i)
            b += "<td width=\"3%\" align=\"center\" class=\"tbl_fontguestheader\">" +
                 AmountText(prices.Night(hotel, stay, i, room.factor)) + "</td>";
        b += "<td><a href=\"javascript:fnMakeBooking('" + code + "','1','" + room.plan + "','" + room.code +
             "')\">Book</a></td></tr>\n";
        ratePlans += "<INPUT type='hidden' name='hid_RatesPlan" + code + room.plan + "' value='" + room.plan + "-" +
                     FormatInt(hotel.hotelId) + "'>\n";
    }
    return b;
}

void AddJazzNetSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSiteNameJazzNetHotels, "BookingHost");
    standIn.Handle(host, "/servlets/CRES2/CRES2_SearchResults", [d, host](const httplib::Request& req,
                                                                        httplib::Response& res) {
        const Stay stay = Stay::FromTexts(Param(req, "CheckIn"), Param(req, "CheckOut"), "dd-mm-yyyy");
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        std::string p = "<html><head><title>Jazznet Hotels - " + Html(Param(req, "CityDes")) +
                        "</title></head><body>\n<FORM name=\"frmBooking\" method=\"post\" action=\"http://" + host +
                        "/servlets/CRES2/CRES2_Booking\">\n<table><tr><td>"
                        "<input type='hidden' name='CheckInDate' value=''>"
                        "<input type='hidden' name='CheckOutDate' value=''>"
                        "<input type='hidden' name='HotelCode' value=''>"
                        "<input type=\"hidden\" name=\"hidTotalNumRooms\" value=\"\">"
                        "<input type=\"hidden\" name=\"hidTotalNumAdults\" value=\"\">"
                        "<input type=\"hidden\" name=\"hidTotalNumChild\" value=\"\">"
                        "<input type='hidden' name='RoomDetails' value=''>"
                        "</td></tr></table>\n<table width=\"600\">\n";
        std::string ratePlans;
        for (const DemoHotel& h : d->hotels)
            if (h.enabled) p += HotelRows(*d, h, stay, ratePlans);
        p += "</table>\n" + ratePlans + "<input type='hidden' name='Language' value='EN'>\n</FORM>\n</body></html>\n";
        res.set_content(p, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSiteNameJazzNetHotels,
                                       .add = AddJazzNetSite,
                                       .siteMap = {{"CityCd=LAS&CityDes=Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
