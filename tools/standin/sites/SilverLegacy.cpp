// The Silver Legacy's reservation site of the stand-in (the hotel whose " Direct" spelling is
// "Silver Legacy").
//
//   GET  /cgi-bin/lansaweb?procfun+rn+resnet+res+funcparms+UP(A2560):;<agency code>;?
//        the reservation form: ACTION="/cgi-bin/lansaweb?webevent+L0231+RESNET+ENG", its inputs
//        written both as <input name=...> and <INPUT NAME=...>; sets the LANSA session cookie
//   POST /cgi-bin/lansaweb?webevent+...   the form's fields with LRESYRMTH ("2009 April"),
//        LRESDDX, LRESNNC, LRESNAC, LRESNCC, LWRK_ROOM: the room offers of the stay
// An entry with another agency code gets the site's sign-in page (no form); a postback without the
// session's fields gets the form again. Three offers, an amount a night each (two adults' price).
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/sites/DirectSites.h"

namespace rf::standin {

namespace {

constexpr char kSession[] = "RN0417";

struct SilverLegacyOffer {
    std::string_view room;
    double factor;
};
constexpr SilverLegacyOffer kOffers[] = {
    {"Deluxe Room", 1.0}, {"Deluxe Room - Breakfast Included", 1.12}, {"Player's Suite", 2.1}};

std::string FormPage(const std::string& host) {
    return "<HTML><HEAD><TITLE>Silver Legacy Reservations</TITLE></HEAD><BODY>\n"
           "<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/lansaweb?webevent+L0231+RESNET+ENG\" NAME=\"LANSA\">\n"
           "<input name=\"_PROCESS\" type=\"hidden\" value=\"RESNET\">\n"
           "<input name=\"_FUNCTION\" type=\"hidden\" value=\"RES\">\n"
           "<INPUT NAME=\"_SESSIONID\" TYPE=\"HIDDEN\" VALUE=\"" + std::string(kSession) + "\">\n"
           "<INPUT NAME=\"_PARTNER \" TYPE=\"HIDDEN\" VALUE=\"Roomfinch &amp; Co\">\n"
           "<INPUT NAME=\"_HOST\" TYPE=\"HIDDEN\" VALUE=\"" + host + "\">\n"
           "</FORM></BODY></HTML>\n";
}

std::string OffersPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, "SilverLegacy");
    std::string p = "<HTML><BODY><TABLE>\n";
    for (const SilverLegacyOffer& o : kOffers) {
        p += "<TR><TD><font size=\"2\"> " + Html(o.room) + "</font></TD>\n<TD><font size =\"4\">\t<b>Nightly rates</b>";
        for (int i = 0; i < stay.nights; ++i) p += " $" + PlainAmount(prices.Night(hotel, stay, i, o.factor)) + "<br>";
        p += "</font></TD></TR>\n";
    }
    return p + "</TABLE></BODY></HTML>\n";
}

}  // namespace

void AddSilverLegacySite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost("SilverLegacy", "ReservationHost");
    standIn.Handle(host, "/cgi-bin/lansaweb", [d, host](const httplib::Request& req, httplib::Response& res) {
        const std::vector<const DemoHotel*> hotels = ListedHotels(*d, kDirectSite, "Silver Legacy");
        if (hotels.empty()) {
            res.status = 404;
            return;
        }
        if (req.method != "POST") {
            const std::string agency = ";" + SiteSetting("SilverLegacy", "AgencyCode") + ";";
            res.set_content(req.target.find(agency) != std::string::npos
                                ? FormPage(host)
                                : "<HTML><BODY>Please sign in to the reservation network.</BODY></HTML>\n",
                            "text/html");
            return;
        }
        int year = 0, month = 0, day = 0;
        std::string yearMonth = Param(req, "LRESYRMTH");  // "2009+April", the body's blanks as "+"
        ReplaceAll(yearMonth, "+", " ");
        const bool read = ParseDay(yearMonth + " " + Param(req, "LRESDDX"), "yyyy mmmm dd", year, month, day);
        const Stay stay = Stay::FromCheckIn(year, month, day, static_cast<int>(IntParam(req, "LRESNNC")));
        if (!read || !stay.Valid() || Param(req, "_SESSIONID") != kSession) {
            res.set_content(FormPage(host), "text/html");
            return;
        }
        res.set_content(OffersPage(*d, *hotels.front(), stay), "text/html");
    });
}

}  // namespace rf::standin
