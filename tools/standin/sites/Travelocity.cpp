// The Travelocity site of the stand-in: the advanced search page with its cookie, the search, the
// location question, the redirect to the results, the result pages and the hotels' detail pages,
// priced for the demo hotels.
//
// On the site's search host (plain HTTP):
//   GET  /hotel/HotelAdvancedRequest.do     the search page; it sets the site's session cookie
//   POST /hotel/HotelAdvancedSearch.do      the search (city and state, or intlAirport; the
//                                           dateLeaving and dateReturning month and day; hotelName):
//                                           the demo city gets the location question, anything else
//                                           a page without hotels
//   GET  /hotel/HotelClarifyLocation.do?loc=L&t=T  the answer: a page that redirects (finurl) to
//   GET  /hotel/HotelResults.do?t=T&page=1  the first result page
//   GET  /hotel/HotelBreadCrumb.do?t=T&page=N  a further result page
//   GET  /hotel/HotelDetailExtended.do?hid=H&t=T  a hotel's average rates by rate plan
// The form gives no year: the stay is the next one on those days from yesterday on. Later requests
// carry it in "t", the stay's token ("W<yyyymmdd>N<nights>"); a hotel name travels as "n", so the
// site keeps no session.
//
// What the pages show, by hotel (demo hotel ids): ten hotels a page (or the data set's
// hotelsPerPage), in the data set's order, those whose name holds the searched name when one is
// given; each with its address, its diamonds and stars, and its room rows: a standard room with a
// king bed, a deluxe room with two double beds (20% more) and, for ids that leave 1 divided by 6, a
// senior rate (10% less), each with a rate per night. Hotel 1021 shows "Check Rates and
// Availability" instead, and its detail page an AARP and a best available average rate.
// Prices: the site's row of the demo price rule (data/prices.txt).
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 10;
constexpr int kCheckRatesHotel = 1021;
constexpr std::string_view kSite = "Travelocity";

struct Room {
    std::string name;
    double factor;
};

std::vector<Room> RoomsOf(int hotelId) {
    std::vector<Room> rooms = {{"Standard Room, 1 King Bed", 1.0}, {"Deluxe Room, 2 Double Beds", 1.2}};
    if (hotelId % 6 == 1) rooms.push_back({"Senior Rate (AARP), 2 Double Beds", 0.9});
    return rooms;
}

std::string Page(const std::string& body) {
    return "<html><head><title>Travelocity.test</title></head><body>\n" + body + "</body></html>\n";
}

// The query of a result page: the stay, and the searched name when there is one.
std::string PageQuery(const Stay& stay, const std::string& name) {
    std::string q = "t=" + stay.Token();
    if (!name.empty()) {
        std::string n = name;
        ReplaceAll(n, "&", "%26");
        ReplaceAll(n, " ", "+");
        q += "&n=" + n;
    }
    return q;
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    std::string b = "<tr><td class=\"hsHotelName\"><span class=content-lg>" + Html(s.name) + "</span></td></tr>\n";
    b += "<tr><td><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td>" + Html(s.street) +
         "<br>" + Html(s.city) + ", " + Html(s.state) + " " + Html(s.zip) + "</td></tr></table>\n";
    b += "<img src=\"/graphics/diam" + FormatInt(std::min(hotel.stars + 1, 5)) + ".gif\"> <img src=\"/graphics/hot_star" +
         FormatInt(hotel.stars) + ".gif\"></td></tr>\n";
    if (hotel.hotelId == kCheckRatesHotel) {
        b += "<tr><td><a href=\"/hotel/HotelDetailExtended.do?hid=" + id + "&t=" + stay.Token() +
             "\">Check Rates and Availability</a></td></tr>\n";
        return b;
    }
    for (const Room& room : RoomsOf(hotel.hotelId)) {
        b += "<tr><td class=rmtype rowspan=\"1\">&nbsp;" + Html(room.name) + "</td>";
        for (int i = 0; i < stay.nights; ++i)
            b += "<td class=\"rateprice\">" + Dollars(prices.Night(hotel, stay, i, room.factor)) + "</td>";
        b += "</tr>\n";
    }
    return b;
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& name) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data, kSite, name);
    if (hotels.empty()) return Page("<p>No hotels matched your search.</p>\n");
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const int pages = static_cast<int>((hotels.size() + perPage - 1) / perPage);
    if (page < 1 || page > pages) page = pages;
    std::string p = "<table class=\"results\">\n";
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay);
    p += "</table>\n<p>Page " + FormatInt(page) + " of " + FormatInt(pages);
    if (page < pages)
        p += " <a href=/hotel/HotelBreadCrumb.do?" + PageQuery(stay, name) + "&page=" + FormatInt(page + 1) +
             "><b>Next</b></a>";
    p += "</p>\n";
    return Page(p);
}

std::string DetailPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const double average = RoundCents(DemoPrices::For(data, kSite).Total(hotel, stay) / stay.nights);
    std::string p = "<h2>" + Html(data.SpellingOf(kSite, hotel.hotelId).name) + "</h2>\n<table>\n";
    p += "<tr><td><a href=\"#aarp\">Policies</a> AARP Member Rate</td><td class=\"avgrate\">" +
         Dollars(RoundCents(average * 0.9)) + "</td></tr>\n";
    p += "<tr><td><a href=\"#best\">Policies</a> Best Available Rate</td><td class=\"avgrate\">" + Dollars(average) +
         "</td></tr>\n</table>\n";
    return Page(p);
}

bool ReadStay(const httplib::Request& req, httplib::Response& res, Stay& stay) {
    stay = Stay::FromToken(Param(req, "t"));
    if (!stay.Valid()) res.status = 400;
    return stay.Valid();
}

void AddTravelocitySite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "SearchHost");
    standIn.Handle(host, "/hotel/HotelAdvancedRequest.do", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "JSESSIONID=RFDEMO0001; Path=/");
        res.set_content(Page("<form name=\"advancedSearch\" method=\"post\" action=\"/hotel/HotelAdvancedSearch.do?"
                             "sid=1\">\n<input type=\"text\" name=\"city\" value=\"\">\n</form>\n"),
                        "text/html");
    });
    standIn.Handle(host, "/hotel/HotelAdvancedSearch.do", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromMonthDays(
            static_cast<int>(IntParam(req, "dateLeavingMonth")), static_cast<int>(IntParam(req, "dateLeavingDay")),
            static_cast<int>(IntParam(req, "dateReturningMonth")), static_cast<int>(IntParam(req, "dateReturningDay")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        if (!EqualsNoCase(Param(req, "city"), d->location.name) || !EqualsNoCase(Param(req, "state"), d->location.state)) {
            res.set_content(Page("<p>We could not find the city you entered.</p>\n"), "text/html");
            return;
        }
        const std::string query = PageQuery(stay, Param(req, "hotelName"));
        std::string p = "<h2>Choose a Location</h2>\n";
        p += "<img src=\"/images/1_bullet_a.gif\"><a href=\"/hotel/HotelClarifyLocation.do?loc=LAS&" + query + "\">" +
             Html(d->location.name) + ", " + Html(d->location.state) + "</a><br>\n";
        p += "<img src=\"/images/2_bullet_a.gif\"><a href=\"/hotel/HotelClarifyLocation.do?loc=NLV&" + query +
             "\">North " + Html(d->location.name) + ", " + Html(d->location.state) + "</a><br>\n";
        res.set_content(Page(p), "text/html");
    });
    standIn.Handle(host, "/hotel/HotelClarifyLocation.do", [](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        if (!ReadStay(req, res, stay)) return;
        const std::string target = "/hotel/HotelResults.do?" + PageQuery(stay, Param(req, "n")) + "&page=1";
        res.set_content(Page("<p>Searching...</p>\n<script>var finurl = '" + target + "'; location.href = finurl;</script>\n"),
                        "text/html");
    });
    auto results = [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        if (!ReadStay(req, res, stay)) return;
        res.set_content(ResultPage(*d, stay, static_cast<int>(IntParam(req, "page")), Param(req, "n")), "text/html");
    };
    standIn.Handle(host, "/hotel/HotelResults.do", results);
    standIn.Handle(host, "/hotel/HotelBreadCrumb.do", results);
    standIn.Handle(host, "/hotel/HotelDetailExtended.do", [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        if (!ReadStay(req, res, stay)) return;
        const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hid")));
        if (!hotel) {
            res.status = 404;
            return;
        }
        res.set_content(DetailPage(*d, *hotel, stay), "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "Travelocity", .add = AddTravelocitySite, .siteMap = {{"Las Vegas,NV"}}});

}  // namespace

}  // namespace rf::standin
