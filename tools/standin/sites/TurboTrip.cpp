// The TurboTrip site of the stand-in: its agent rate search in the three forms, the further result
// pages, and the rate details of an offer's form, for the demo hotels.
//
//   GET  /res/rfp/citysrch.prosrch      n_month, n_day, n_year, n_nights (the search key's fields
//   GET  /res/rfp/idcpg_burst.propsrch  besides; the three forms give the same pages)
//   POST /res/rfp/rfqa2.csearch         p_altdate (mm/dd/yyyy), p_nights
//   POST /res/rfp/citysrch.more         p_page, p_stay (the stay's token): a further result page
//   POST /res/rfp/rate.detail           p_prop, p_room, p_stay: the offer's rate for each night
// Six hotels a page (or the data set's hotelsPerPage), each with its address cell and three offers:
// a king room, a room of two double beds (15% more) and a senior rate (10% less). The list shows the
// stay's average in each night's cell; the rate details give each night's own rate. A page with
// further hotels ends with the form of the further page.
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 6;
constexpr char kFont[] = "<font face=\"arial,helvetica,sans-serif\" size=\"2\">";

struct Room {
    const char* code;
    const char* name;
    double factor;
};
constexpr Room kRooms[] = {{"K1", "Standard room, 1 king bed", 1.0},
                           {"D2", "Standard room, 2 double beds", 1.15},
                           {"SR", "Senior rate (AARP), 1 king bed", 0.9}};

const Room* RoomOf(const std::string& code) {
    for (const Room& r : kRooms)
        if (code == r.code) return &r;
    return nullptr;
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& host) {
    const DemoSpelling s = data.SpellingOf("TurboTrip", hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, "TurboTrip");
    const std::string id = FormatInt(hotel.hotelId);
    std::string b = "<TABLE WIDTH=600><TR><TD COLSPAN=3><font face=\"arial,helvetica,sans-serif\"><B>" + Html(s.name) +
                    "</B></font></TD></TR>\n<TR><TD ALIGN=LEFT BGCOLOR=\"#6699CC\">" + kFont + Html(s.street) + "<BR>\n" +
                    Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) + "</font></TD></TR>\n";
    for (const Room& room : kRooms) {
        const double average = RoundCents(prices.Total(hotel, stay, room.factor) / stay.nights);
        b += "<TR><TD><FORM METHOD=\"POST\" ACTION=\"http://" + host + "/res/rfp/rate.detail\" target=\"_top\">\n"
             "<input type=\"hidden\" name=\"p_prop\" value=\"" + id + "\"><input type=\"hidden\" name=\"p_room\" value=\"" +
             room.code + "\"><input type=\"hidden\" name=\"p_stay\" value=\"" + stay.Token() +
             "\">\n<input type=\"image\" src=\"/images/book.gif\" border=0></TD><TD VALIGN=\"TOP\" ALIGN=LEFT>" + kFont +
             room.name + "</font></TD>\n";
        for (int i = 0; i < stay.nights; ++i)
            b += "<TD BGCOLOR=\"#ffffff\" ALIGN=CENTER VALIGN=MIDDLE NOWRAP>" + std::string(kFont) + Dollars(average) +
                 "</font></TD>";
        b += "\n<input type=\"hidden\" name=\"p_price\" value=\"" + PlainAmount(average * stay.nights) +
             "\"></FORM></TD></TR>\n";
    }
    return b + "</TABLE>\n";
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& host) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels)
        if (h.enabled) hotels.push_back(&h);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const std::size_t first = static_cast<std::size_t>(std::max(page, 1) - 1) * perPage;
    std::string p = "<HTML><HEAD><TITLE>TurboTrip hotel rates</TITLE></HEAD><BODY>\n<!--PEGASUS SEARCH START-->\n";
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay, host);
    p += "<!--PEGASUS SEARCH END-->\n";
    if (first + perPage < hotels.size())
        p += "<form method=\"post\" action=\"http://" + host + "/res/rfp/citysrch.more\">\n<input type=\"hidden\" "
             "name=\"p_page\" value=\"" + FormatInt(page + 1) + "\"><input type=\"hidden\" name=\"p_stay\" value=\"" +
             stay.Token() + "\"><input type=\"hidden\" name=\"p_search\" value=\"more hotels\">\n"
             "<input type=\"image\" src=\"http://" + host + "/images/clickhere4.gif\" border=0>\n</form>\n";
    p += "</BODY></HTML>\n";
    return p;
}

std::string DetailPage(const DemoData& data, const DemoHotel& hotel, const Room& room, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, "TurboTrip");
    std::string p = "<html><body><table>\n<tr><th>Night</th><th>Rate</th></tr>";
    for (int i = 0; i < stay.nights; ++i) {
        const std::tm night = stay.Night(i);
        p += "<tr>\n<td align=center>" + Dollars(prices.Night(hotel, stay, i, room.factor)) + "</td><td>" +
             FormatInt(night.tm_mon + 1) + "/" + FormatInt(night.tm_mday) + "</td></tr>";
    }
    return p + "\n</table></body></html>\n";
}

void AddTurboTripSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("TurboTrip", "WebHost");
    auto search = [d, host](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        if (req.has_param("p_altdate")) {
            int y = 0, m = 0, day = 0;
            if (ParseDay(Param(req, "p_altdate"), "mm/dd/yyyy", y, m, day))
                stay = Stay::FromCheckIn(y, m, day, static_cast<int>(IntParam(req, "p_nights")));
        } else {
            stay = Stay::FromCheckIn(static_cast<int>(IntParam(req, "n_year")), static_cast<int>(IntParam(req, "n_month")),
                                     static_cast<int>(IntParam(req, "n_day")), static_cast<int>(IntParam(req, "n_nights")));
        }
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, 1, host), "text/html");
    };
    standIn.Handle(host, "/res/rfp/citysrch.prosrch", search);
    standIn.Handle(host, "/res/rfp/idcpg_burst.propsrch", search);
    standIn.Handle(host, "/res/rfp/rfqa2.csearch", search);
    standIn.Handle(host, "/res/rfp/citysrch.more", [d, host](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "p_stay"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, static_cast<int>(IntParam(req, "p_page")), host), "text/html");
    });
    standIn.Handle(host, "/res/rfp/rate.detail", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "p_prop")));
        const Room* room = RoomOf(Param(req, "p_room"));
        const Stay stay = Stay::FromToken(Param(req, "p_stay"));
        if (!hotel || !room || !stay.Valid()) {
            res.status = 404;
            return;
        }
        res.set_content(DetailPage(*d, *hotel, *room, stay), "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "TurboTrip",
                                       .add = AddTurboTripSite,
                                       .siteMap = {{"p_city=Las Vegas&p_state=NV"}}});

}  // namespace

}  // namespace rf::standin
