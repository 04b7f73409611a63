// The Travelweb site of the stand-in: the start page with the search form and its token, the result
// list of the demo hotels with its numbered pages, each hotel's detail page and the rate selection
// (the booking page).
//
//   GET  /tweb/                        the search form: action "/tweb/searchHotels.do", token jsk
//   POST /tweb/searchHotels.do         jsk, cityName, checkInDate, checkOutDate (mm/dd/yyyy): page 1
//   GET  /tweb/hotelListings.do        s (the stay's token), pn (the page)
//   GET  /tweb/hotelOverviewGuide.do   propertyId, s: the hotel's address and its best rate
//   GET  /tweb/rateSelection.do        propertyId, s: the rates of the hotel (for the Book page)
// Ten hotels a page (or the data set's hotelsPerPage) with their average nightly rate; hotels whose
// id leaves 5 divided by 6 are listed without a price ("Call for rates"), which their detail page
// gives. The first page ends with the site's own "Name Your Own Price" offer.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr char kToken[] = "TW7Q2";

bool ListedWithoutPrice(const DemoHotel& hotel) { return hotel.hotelId % 6 == 5; }

double AverageRate(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    return RoundCents(DemoPrices::For(data, kSiteNameTravelweb).Total(hotel, stay) / stay.nights);
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSiteNameTravelweb, hotel.hotelId);
    const std::string query = "propertyId=" + FormatInt(hotel.hotelId) + "&s=" + stay.Token();
    std::string b = "<div class=\"hotelInfoBlock_a\"><span class=\"hotelName\">" + Html(s.name) +
                    "</span>\n<div class=\"stars\">" + FormatInt(hotel.stars) +
                    " stars <a href=\"/tweb/hotelOverviewGuide.do?" + query + "\">Hotel details</a></div>\n";
    if (ListedWithoutPrice(hotel))
        b += "<div class=\"noPrice\">Call for rates</div>\n";
    else
        b += "<div>from <span class=\"hotelPrice\">" + Dollars(AverageRate(data, hotel, stay)) +
             "</span> a night</div>\n";
    b += "<a class=\"select\" href=\"/tweb/rateSelection.do?propertyId=" + FormatInt(hotel.hotelId) + "&amp;s=" +
         stay.Token() + "\">Select</a>\n</div>\n";
    return b;
}

std::string ListPage(const DemoData& data, const Stay& stay, int page) {
    const HotelPage list = PageOfHotels(data, page, kHotelsPerPage);
    std::string p = "<html><head><title>Travelweb - hotels</title></head><body>\n";
    for (const DemoHotel* h : list.hotels) p += HotelBlock(data, *h, stay);
    if (list.page == 1)
        p += "<div class=\"hotelInfoBlock_a\"><span class=\"hotelName\">Name Your Own Price Hotels</span>\n<div>from "
             "<span class=\"hotelPrice\">$45.00</span> a night</div>\n</div>\n";
    p += "<div class=\"pages\">Pages:";
    for (int k = 1; k <= list.pages; ++k) {
        if (k == list.page)
            p += " <b>" + FormatInt(k) + "</b>";
        else
            p += " <a href=\"hotelListings.do?s=" + stay.Token() + "&pn=" + FormatInt(k) + "\">" + FormatInt(k) + "</a>";
    }
    p += "</div>\n</body></html>\n";
    return p;
}

// The hotel and the stay of a detail or rate request; null (404) when either is missing.
const DemoHotel* HotelOf(const DemoData& data, const httplib::Request& req, httplib::Response& res, Stay& stay) {
    stay = Stay::FromToken(Param(req, "s"));
    return HotelOr404(data, stay.Valid() ? IntParam(req, "propertyId") : 0, res);
}

void AddTravelwebSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSiteNameTravelweb, "SiteHost");
    standIn.Handle(host, "/tweb/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("<html><body><h1>Travelweb</h1>\n<form name=\"searchForm\" method=\"post\" "
                                    "action=\"/tweb/searchHotels.do\">\n<input type=\"hidden\" name=\"jsk\" value=\"") +
                            kToken +
                            "\">\nCity <input name=\"cityName\"> <input type=\"submit\" value=\"Search\">\n</form>\n"
                            "</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/tweb/searchHotels.do", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromTexts(Param(req, "checkInDate"), Param(req, "checkOutDate"), "mm/dd/yyyy");
        if (Param(req, "jsk") != kToken || !stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ListPage(*d, stay, 1), "text/html");
    });
    standIn.Handle(host, "/tweb/hotelListings.do", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "s"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ListPage(*d, stay, static_cast<int>(IntParam(req, "pn"))), "text/html");
    });
    standIn.Handle(host, "/tweb/hotelOverviewGuide.do", [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        const DemoHotel* hotel = HotelOf(*d, req, res, stay);
        if (!hotel) return;
        const DemoSpelling s = d->SpellingOf(kSiteNameTravelweb, hotel->hotelId);
        res.set_content("<html><body><table><tr><td width=\"60%\"><b>" + Html(s.name) + "</b><br>" +
                            Html(ToUpper(s.street)) + "<br>" + Html(s.city) + ", " + Html(s.state) + "\n" +
                            Html(s.zip) + ", USA</td></tr>\n<tr><td>Best rate</td><td class=\"rrt_cellB\">" +
                            Dollars(AverageRate(*d, *hotel, stay)) + "</td></tr></table></body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/tweb/rateSelection.do", [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        const DemoHotel* hotel = HotelOf(*d, req, res, stay);
        if (!hotel) return;
        res.set_content("<html><body><h2>" + Html(d->SpellingOf(kSiteNameTravelweb, hotel->hotelId).name) +
                            "</h2><p>" + Dollars(AverageRate(*d, *hotel, stay)) +
                            " a night</p><form method=\"post\" action=\"/tweb/book.do\"><input type=\"submit\" "
                            "value=\"Book\"></form></body></html>\n",
                        "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = kSiteNameTravelweb, .add = AddTravelwebSite,
                                       .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
