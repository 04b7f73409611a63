// The casino group's booking engine of the stand-in: one ASP.NET page with a calendar form for each
// of the group's demo hotels (the " Direct" spelling of the hotel is its name on the group's site).
//
//   GET  /bookingengine.aspx?pid=P   the calendar form: hidden __EVENTTARGET, __EVENTARGUMENT,
//                                    __VIEWSTATE (and __LASTFOCUS); sets the ASP.NET_SessionId cookie
//   POST /bookingengine.aspx?pid=P   the calendar's "next" postback: the rooms of the stay
//                                    (_ctl0:dchStep:_ctl0:Cal:cbMonth, cbDay, cbYear, cbNights)
// A postback with another view state or event target gets the calendar again (no rooms); the
// session cookie is set as the site sets it, and the page's view state carries the hotel. Three
// rooms a hotel, a price a night each.
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/sites/DirectSites.h"

namespace rf::standin {

namespace {

// The group's hotels of the demo city: the page's pid and the hotel's name on the group's site.
struct CasinoPage {
    std::string_view pid, name;
};
constexpr CasinoPage kPages[] = {
    {"160", "Mirage Hotel and Casino"}, {"190", "Bellagio"}, {"001", "MGM Grand"}, {"CCC", "Circus Circus"}};
// The rooms of each hotel and their prices against the hotel's demo price.

struct CasinoRoom {
    std::string_view name;
    double factor;
};
constexpr CasinoRoom kRooms[] = {{"Resort King", 1.0}, {"Resort Two Queens", 1.1}, {"Strip View Suite", 1.9}};

constexpr char kNextButton[] = "_ctl0$dchStep$_ctl0$Cal$btnCalNext";

const DemoHotel* HotelOf(const DemoData& data, std::string_view pid) {
    for (const CasinoPage& p : kPages) {
        if (p.pid != pid) continue;
        for (const DemoHotel& h : data.hotels)
            if (data.SpellingOf(kDirectSite, h.hotelId).name == p.name) return &h;
    }
    return nullptr;
}

std::string ViewState(std::string_view pid) { return "dDwtMTA4NzM2Mjg+O3A8" + std::string(pid) + "/+Q2FsZW5kYXI="; }

std::string CalendarPage(std::string_view pid) {
    return "<html><head><title>Reservations</title></head><body>\n"
           "<form name=\"_ctl0\" method=\"post\" action=\"bookingengine.aspx?pid=" + std::string(pid) + "\" id=\"_ctl0\">\n"
           "<input type=\"hidden\" name=\"__EVENTTARGET\" value=\"\" />\n"
           "<input type=\"hidden\" name=\"__EVENTARGUMENT\" value=\"\" />\n"
           "<input type=\"hidden\" name=\"__LASTFOCUS\" value=\"cbMonth\" />\n"
           "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"" + ViewState(pid) + "\" />\n"
           "<select name=\"_ctl0:dchStep:_ctl0:Cal:cbMonth\"><option value=\"1\">January</option></select>\n"
           "</form></body></html>\n";
}

std::string RoomsPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, "CasinoHotel");
    std::string p = "<html><head><title>Select a room</title></head><body><table>\n";
    int row = 1;
    for (const CasinoRoom& room : kRooms) {
        p += "<tr><td><span id=\"_ctl0_dchStep__ctl0_rptRooms__ctl" + FormatInt(row++) + "_lblName\">" +
             Html(room.name) + "</span></td>";
        for (int i = 0; i < stay.nights; ++i)
            p += "<td class=\"rate\">&nbsp;&nbsp;$" + AmountText(prices.Night(hotel, stay, i, room.factor)) + "</td>";
        p += "</tr>\n";
    }
    return p + "</table></body></html>\n";
}

}  // namespace

void AddCasinoHotelSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost("CasinoHotel", "EngineHost"), "/bookingengine.aspx",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const std::string pid = Param(req, "pid");
                       const DemoHotel* hotel = HotelOf(*d, pid);
                       if (!hotel) {
                           res.status = 404;
                           return;
                       }
                       const std::string session = "ASP.NET_SessionId=S" + pid;
                       if (req.method != "POST") {
                           res.set_header("Set-Cookie", session + "; path=/");
                           res.set_content(CalendarPage(pid), "text/html");
                           return;
                       }
                       const Stay stay =
                           Stay::FromCheckIn(static_cast<int>(IntParam(req, "_ctl0:dchStep:_ctl0:Cal:cbYear")),
                                             static_cast<int>(IntParam(req, "_ctl0:dchStep:_ctl0:Cal:cbMonth")),
                                             static_cast<int>(IntParam(req, "_ctl0:dchStep:_ctl0:Cal:cbDay")),
                                             static_cast<int>(IntParam(req, "_ctl0:dchStep:_ctl0:Cal:cbNights")));
                       const bool postback = Param(req, "__EVENTTARGET") == kNextButton &&
                                             Param(req, "__VIEWSTATE") == ViewState(pid);
                       res.set_content(postback && stay.Valid() ? RoomsPage(*d, *hotel, stay) : CalendarPage(pid),
                                       "text/html");
                   });
}

}  // namespace rf::standin
