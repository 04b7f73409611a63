// The LasVegasHotel site of the stand-in: its date form's answer, which offers the city's two areas,
// and each area's page of hotel booking forms.
//
//   POST /reslvhs.php3    amonth, aday, ayear, nights: the area forms (the strip and downtown)
//   POST /strip.php3      ayear, amonth, aday, nights: the strip's hotels, and the downtown form
//   POST /downtown.php3   the same: the hotels on Fremont Street
//
// Each hotel form posts to its area's reservation script (reslvhs1.php3 on the strip, reslv1.php3
// downtown) and shows the hotel's name with its area's remark, one price a night (the demo price
// rule), the stay's total and a hidden rate field per night.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "LasVegasHotel";

bool Downtown(const DemoHotel& hotel) { return hotel.address.find("Fremont") != std::string::npos; }

std::string AreaForm(const char* script, const char* caption, const Stay& stay) {
    return "<FORM ACTION=\"" + std::string(script) + "\" METHOD=\"POST\"><INPUT TYPE=\"hidden\" NAME=\"ayear\" VALUE=\"" +
           FormatInt(stay.year) + "\"><INPUT TYPE=\"hidden\" NAME=\"amonth\" VALUE=\"" + FormatInt(stay.month) +
           "\"><INPUT TYPE=\"hidden\" NAME=\"aday\" VALUE=\"" + FormatInt(stay.day) +
           "\"><INPUT TYPE=\"hidden\" NAME=\"nights\" VALUE=\"" + FormatInt(stay.nights) +
           "\"><INPUT TYPE=\"submit\" VALUE=\"" + caption + "\"></FORM>\n";
}

std::string HotelForm(const DemoData& data, const DemoHotel& hotel, const Stay& stay, bool downtown) {
    const DemoSpelling spelling = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string f = "<FORM ACTION=\"" + std::string(downtown ? "reslv1.php3" : "reslvhs1.php3") +
                    "\" METHOD=\"POST\" target=\"_top\"><INPUT TYPE=\"hidden\" NAME=\"hotel\" VALUE=\"" + id +
                    "\"><INPUT TYPE=\"hidden\" NAME=\"stay\" VALUE=\"" + stay.Token() + "\">\n<table><tr>";
    f += "<td ><a href=hotelall.php3?hotelID=" + id + " target=\"_blank\">" + Html(spelling.name) +
         (downtown ? " (Downtown)" : " (Strip)") + "</a></td>";
    double total = 0;
    std::string rates;
    for (int i = 0; i < stay.nights; ++i) {
        const double night = prices.Night(hotel, stay, i);
        total += night;
        f += "<td >" + Dollars(night) + "</td>";
        rates += "<INPUT TYPE=\"hidden\" NAME=\"rate" + FormatInt(i + 1) + "\" VALUE=\"" + PlainAmount(night) + "\">";
    }
    f += "<td ><b>" + Dollars(total) + "</b></td></tr></table>\n" + rates + "\n<INPUT TYPE=\"submit\" VALUE=\"Book\">\n</FORM>\n";
    return f;
}

std::string AreaPage(const DemoData& data, const Stay& stay, bool downtown) {
    std::string p = "<html><head><title>LasVegasHotel.test</title></head><body>\n";
    for (const DemoHotel* h : ListedHotels(data))
        if (Downtown(*h) == downtown) p += HotelForm(data, *h, stay, downtown);
    if (!downtown) p += AreaForm("downtown.php3", "Downtown hotels", stay);
    return p + "</body></html>\n";
}

void AddLasVegasHotelSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "WebHost");
    auto stayOf = [](const httplib::Request& req) {
        return Stay::FromCheckIn(static_cast<int>(IntParam(req, "ayear")), static_cast<int>(IntParam(req, "amonth")),
                                 static_cast<int>(IntParam(req, "aday")), static_cast<int>(IntParam(req, "nights")));
    };
    standIn.Handle(host, "/reslvhs.php3", [stayOf](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = stayOf(req);
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content("<html><head><title>LasVegasHotel.test</title></head><body>\n<p>Choose an area:</p>\n" +
                            AreaForm("strip.php3", "Las Vegas Strip", stay) +
                            AreaForm("downtown.php3", "Downtown", stay) + "</body></html>\n",
                        "text/html");
    });
    for (const bool downtown : {false, true}) {
        standIn.Handle(host, downtown ? "/downtown.php3" : "/strip.php3",
                       [d, stayOf, downtown](const httplib::Request& req, httplib::Response& res) {
                           const Stay stay = stayOf(req);
                           if (!stay.Valid()) {
                               res.status = 400;
                               return;
                           }
                           res.set_content(AreaPage(*d, stay, downtown), "text/html");
                       });
    }
}

const RegisterStandInSite kRegistered({.site = kSite, .add = AddLasVegasHotelSite, .siteMap = {{"LAS"}}});

}  // namespace

}  // namespace rf::standin
