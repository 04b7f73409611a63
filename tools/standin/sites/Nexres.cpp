// The hotel reservation engine of the WorldChoiceTravel and Premiere Travel Company sites in the
// stand-in: its search results for the demo hotels, the hotels' logos and the secure reservation
// page the booking links lead to. Both sites are the same engine on the same host, so both show the
// same pages (and spell the hotels alike).
//
//   GET /nexres/search/search_results.cgi      src, city, state, country, doa_mm, doa_dd, dod_mm,
//                                              dod_dd (no year: the next such day), page
//   GET /nexres/reservations/verify.cgi        hotel, room (over HTTPS, for the Book page)
//   GET /images-logos/<id>.gif                 on the logo host
// Eight hotels a page (or the data set's hotelsPerPage), each with its address, star rating, logo and
// two room offers with a price per night; hotels whose id is divisible by 3 show each room's first
// night as a former price struck out, then the price. "More Available" links to the next page.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 8;
constexpr char kSpellingSite[] = "WorldChoiceTravel";

struct Room {
    const char* code;
    const char* name;
    double factor;
};
constexpr Room kRooms[] = {{"STD", "standard room - 1 king", 1.0}, {"SUI", "junior suite &amp; parlor", 1.45}};

// A 1 x 1 GIF, the logo of every hotel.
constexpr unsigned char kLogo[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF,
                                   0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C,
                                   0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
                                   0x3B};

// The stay of a request: check-in and check-out day without a year.
Stay StayOf(const httplib::Request& req) {
    const int month = static_cast<int>(IntParam(req, "doa_mm")), day = static_cast<int>(IntParam(req, "doa_dd"));
    const int outMonth = static_cast<int>(IntParam(req, "dod_mm")), outDay = static_cast<int>(IntParam(req, "dod_dd"));
    if (month < 1 || month > 12 || day < 1 || day > 31 || outMonth < 1 || outMonth > 12 || outDay < 1 || outDay > 31)
        return Stay();
    const int year = Stay::YearOf(month, day);
    const int outYear = outMonth * 100 + outDay < month * 100 + day ? year + 1 : year;
    return Stay::FromDays(year, month, day, outYear, outMonth, outDay);
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, const std::string& logoHost,
                       const std::string& partner) {
    const DemoSpelling s = data.SpellingOf(kSpellingSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSpellingSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string b = "<table width=\"100%\" CLASS=\"hotrate\">\n<tr><td><b style=\"text-transform:uppercase\">" +
                    Html(s.name) + "</b><br>\n<img src=\"http://" + logoHost + "/images-logos/" + id +
                    ".gif\" alt=\"logo\"> <img src=\"/nexres/images/star_diamond_legend_" + FormatInt(hotel.stars) +
                    ".gif\"></td></tr>\n";
    b += "<tr><td valign=\"top\" class=\"rate2\" width=\"100%\"><table><tr><td>" + Html(s.street) + "<br>" +
         Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) + " USA</td></tr></table></td></tr>\n";
    for (const Room& room : kRooms) {
        b += "<tr><td class=\"currtext\"  >" + std::string(room.name) + "</td>";
        for (int i = 0; i < stay.nights; ++i) {
            const double rate = prices.Night(hotel, stay, i, room.factor);
            b += "<TD class=\"small\" NOWRAP >";
            if (hotel.hotelId % 3 == 0 && i == 0) b += "<STRIKE>" + Dollars(rate * 1.2) + "</STRIKE><br>";
            b += Dollars(rate) + "</TD>";
        }
        b += "<td><a href=\"/nexres/reservations/verify.cgi?hotel=" + id + "&amp;room=" + room.code + "&amp;s=" +
             stay.Token() + "&amp;src=" + Html(partner) + "\">Book</a></td></tr>\n";
    }
    b += "</table>\n";
    return b;
}

std::string ResultsPage(const DemoData& data, const httplib::Request& req, const Stay& stay,
                        const std::string& logoHost) {
    const HotelPage list = PageOfHotels(data, static_cast<int>(IntParam(req, "page")), kHotelsPerPage);
    const std::string partner = Param(req, "src");
    std::string p = "<html><head><title>Hotel search results - " + Html(Param(req, "city")) +
                    "</title></head><body>\n";
    for (const DemoHotel* h : list.hotels) p += HotelBlock(data, *h, stay, logoHost, partner);
    if (!list.Last()) {
        p += "<p><a href=\"search_results.cgi?src=" + Html(partner) + "&amp;city=" + Html(Param(req, "city")) +
             "&amp;doa_mm=" + Html(Param(req, "doa_mm")) + "&amp;doa_dd=" + Html(Param(req, "doa_dd")) +
             "&amp;dod_mm=" + Html(Param(req, "dod_mm")) + "&amp;dod_dd=" + Html(Param(req, "dod_dd")) +
             "&amp;page=" + FormatInt(list.page + 1) + "\" CLASS=\"rate2\">More Available</a></p>\n";
    }
    p += "</body></html>\n";
    return p;
}

void AddNexresSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string engineHost = SiteHost("Nexres", "EngineHost"), logoHost = SiteHost("Nexres", "LogoHost");
    standIn.Handle(engineHost, "/nexres/search/search_results.cgi",
                   [d, logoHost](const httplib::Request& req, httplib::Response& res) {
                       const Stay stay = StayOf(req);
                       if (!stay.Valid() || Param(req, "src") != SiteSetting("Nexres", "PartnerId")) {
                           res.status = 400;
                           return;
                       }
                       res.set_content(ResultsPage(*d, req, stay, logoHost), "text/html");
                   });
    standIn.Handle(engineHost, "/nexres/reservations/verify.cgi", [d](const httplib::Request& req, httplib::Response& res) {
        const DemoHotel* hotel = HotelOr404(*d, IntParam(req, "hotel"), res);
        if (!hotel) return;
        res.set_content("<html><body><h2>Verify your reservation</h2><p>" +
                            Html(d->SpellingOf(kSpellingSite, hotel->hotelId).name) + ", room " +
                            Html(Param(req, "room")) + "</p><form method=\"post\" action=\"/nexres/reservations/"
                            "book.cgi\"><input type=\"submit\" value=\"Book\"></form></body></html>\n",
                        "text/html");
    });
    standIn.Handle(logoHost, "/images-logos/*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(reinterpret_cast<const char*>(kLogo), sizeof kLogo), "image/gif");
    });
}

// The two sites share the engine and its pages; each has its row of the demo city's map.
const RegisterStandInSite kWorldChoice({.site = "WorldChoiceTravel", .add = AddNexresSite,
                                        .siteMap = {{"city=Las Vegas&state=NV&country=US"}}});
const RegisterStandInSite kPremiere({.site = "Premiere Travel Company", .add = AddNexresSite,
                                     .siteMap = {{"city=Las Vegas&state=NV&country=US"}}});

}  // namespace

}  // namespace rf::standin
