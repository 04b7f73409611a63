// The HotelDiscounts site of the stand-in: its search form, location chooser, result pages in the
// consumer and the partner layout, and the hotels' detail pages, priced for the demo hotels.
//
// Every request goes to "/index.jsp" on the site's search host:
//   POST, the search form (city, arrivalMonth counted from 0, arrivalDay, departureMonth,
//         departureDay, cid): the demo city ("Las Vegas, NV") gets the location chooser, whose
//         hidden fields carry the stay; any other city a page without hotels
//   POST with searchLocation (the chooser's answer): the first result page
//   GET  with page=N: a further result page
//   POST with hotelId (a hotel's booking form): the hotel's detail page
// The form gives no year: the stay is the next one on those days from yesterday on. Later requests
// carry it in the site's token (token = "W<yyyymmdd>N<nights>"), so the site keeps no session. The
// affiliate id 1 asks for the partner layout.
//
// What the pages show, by hotel (demo hotel ids):
//   - ten hotels a page (or the data set's hotelsPerPage), in the data set's order; each page but the
//     last links to the next;
//   - a rate cell per night; hotels whose id leaves 2 divided by 5 also show promotional cells, 10%
//     below the list rates, which are the ones that count;
//   - hotel 1021 shows "Check Rates" instead of rates;
//   - the detail page: the address in both layouts, the cancellation window and the room type.
// Prices: the site's row of the demo price rule (data/prices.txt), which has FiveDollarHotel's first
// night at exactly 5.00 and ThousandHotel above 1,000 a night.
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
constexpr std::string_view kSite = "HotelDiscounts";

std::string Page(const std::string& body) {
    return "<html><head><title>HotelDiscounts.test</title></head><body>\n" + body + "</body></html>\n";
}

std::string ChooserPage(const Stay& stay, const std::string& cid, const DemoData& data) {
    std::string p = "<p>We found multiple locations for your search. Please choose one.</p>\n";
    p += "<form name=\"chooseLocation\" method=\"post\" action=\"/index.jsp\">\n";
    p += "<input type=\"hidden\" name=\"pageName\" value=\"hotSearch\">\n";
    p += "<input type=\"hidden\" name=\"cid\" value=\"" + Html(cid) + "\">\n";
    p += "<input type=hidden name=\"token\" value=\"" + stay.Token() + "\">\n";
    p += "<select name=\"searchLocation\">\n";
    p += "<option value=\"LVS\">" + Html(data.location.name) + ", NM\n";
    p += "<option value=\"LAS\">" + Html(CityAndState(data)) + "\n";
    p += "<option value=\"NLV\">North " + Html(CityAndState(data)) + "\n";
    p += "</select>\n<input type=\"submit\" value=\"Search\">\n</form>\n";
    return Page(p);
}

std::string BookingForm(int id, const Stay& stay) {
    const std::string hotel = FormatInt(id);
    return "<form name=\"hotSearch" + hotel + "\" method=\"post\" action=\"/index.jsp\">\n"
           "<input type=\"hidden\" name=\"pageName\" value=\"hotInfo\">\n"
           "<input type=\"hidden\" name=\"hotelId\" value=\"" + hotel + "\">\n"
           "<input type=\"hidden\" name=\"token\" value=\"" + stay.Token() + "\">\n"
           "<input type=\"hidden\" name=\"roomCode\" value=\"STD\">\n"
           "<input type=\"submit\" value=\"Book it\">\n</form>\n";
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay, bool partner) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string name = Html(data.SpellingOf(kSite, hotel.hotelId).name);
    const std::string id = FormatInt(hotel.hotelId);
    const bool promo = hotel.hotelId % 5 == 2;
    std::string b;
    if (partner) {
        b += "<a class=\"blue16BoldLink\" href=\"/hotel.jsp?hotelId=" + id + "\">" + name + "</a>\n";
        b += BookingForm(hotel.hotelId, stay);
    } else {
        b += BookingForm(hotel.hotelId, stay);
        b += "<div class=\"property\"><img src=\"http://" + SiteHost(kSite, "ImageHost") + "/hotels/thumbs/" + id +
             ".jpg\" width=\"70\" height=\"70\">\n";
        b += "<img src=\"/img/rating.gif\" alt=\"star\" value=\"" + FormatInt(hotel.stars) + "\">\n";
        b += "<a href=\"/hotel.jsp?hotelId=" + id + "\" class=\"property-name-link\">" + name + "</a>\n";
    }
    if (hotel.hotelId == kCheckRatesHotel) return b + "<a href=\"/hotel.jsp?hotelId=" + id + "\">Check Rates</a>\n";
    const std::string cell =
        partner ? "<td width=\"55\" class=\"listBGprice\" align=\"center\" nowrap>" : "<td align=\"center\" nowrap class=\"content-rate\">";
    b += "<table class=\"rates\"><tr>";
    for (int i = 0; i < stay.nights; ++i) b += cell + Dollars(prices.Night(hotel, stay, i)) + "</td>";
    b += "</tr>\n";
    if (promo) {
        b += "<tr>";
        for (int i = 0; i < stay.nights; ++i) {
            const std::string rate = Dollars(RoundCents(prices.Night(hotel, stay, i) * 0.9));
            b += partner ? "<td><span class='SIRorng'>" + rate + "</span></td>"
                         : "<td align=\"center\" nowrap class=\"content-promo-rate\">" + rate + "</td>";
        }
        b += "</tr>\n";
    }
    b += "</table>\n";
    if (!partner) b += "</div>\n";
    return b;
}

std::string ResultPage(const DemoData& data, const Stay& stay, int page, const std::string& cid) {
    const bool partner = cid == "1";
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const int pages = std::max(1, static_cast<int>((hotels.size() + perPage - 1) / perPage));
    if (page < 1 || page > pages) page = pages;
    std::string p = "<h2>Hotels in " + Html(CityAndState(data)) + "</h2>\n";
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i)
        p += HotelBlock(data, *hotels[i], stay, partner);
    if (page < pages)
        p += "<p><a href=\"/index.jsp?pageName=hotSearch&page=" + FormatInt(page + 1) + "&token=" + stay.Token() +
             "&cid=" + Html(cid) + "\">" + (partner ? "More Available Hotels" : "More Hotels") + "</a></p>\n";
    return Page(p);
}

std::string DetailPage(const DemoData& data, const DemoHotel& hotel) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    std::string p = "<h1>" + Html(s.name) + "</h1>\n";
    p += "<span class=\"property-address\">" + Html(s.street) + "<br>" + Html(s.city) + " " + Html(s.state) + " " +
         Html(s.zip) + "</span>\n";
    p += "<table><tr><td colspan=\"2\" valign=\"top\">" + Html(s.street) + " - " + Html(s.city) + ", " +
         Html(s.state) + " " + Html(s.zip) + "</td></tr></table>\n";
    p += "<p>Reservations may be cancelled free of charge unless cancellation occurs within 24 hours, when one "
         "night is charged.</p>\n";
    p += "<form><input type=\"hidden\" name=\"roomTypeCodeDescription\" value=\"Standard Room, 1 King Bed\"></form>\n";
    return Page(p);
}

void AddHotelDiscountsSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "SearchHost"), "/index.jsp", [d](const httplib::Request& req, httplib::Response& res) {
        std::string page;
        if (req.has_param("hotelId")) {
            const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotelId")));
            if (!hotel) {
                res.status = 404;
                return;
            }
            page = DetailPage(*d, *hotel);
        } else if (req.has_param("searchLocation") || req.has_param("page")) {
            const Stay stay = Stay::FromToken(Param(req, "token"));
            if (!stay.Valid()) {
                res.status = 400;
                return;
            }
            if (req.has_param("searchLocation") && Param(req, "searchLocation") != "LAS")
                page = Page("<p>No hotels were found.</p>\n");
            else
                page = ResultPage(*d, stay, req.has_param("page") ? static_cast<int>(IntParam(req, "page")) : 1,
                                  Param(req, "cid"));
        } else {
            // Months count from 0 on this form.
            const Stay stay = Stay::FromMonthDays(static_cast<int>(IntParam(req, "arrivalMonth")) + 1,
                                                  static_cast<int>(IntParam(req, "arrivalDay")),
                                                  static_cast<int>(IntParam(req, "departureMonth")) + 1,
                                                  static_cast<int>(IntParam(req, "departureDay")));
            if (!stay.Valid()) {
                res.status = 400;
                return;
            }
            page = EqualsNoCase(Param(req, "city"), CityAndState(*d)) ? ChooserPage(stay, Param(req, "cid"), *d)
                                                                 : Page("<p>No hotels were found.</p>\n");
        }
        res.set_content(page, "text/html");
    });
}

const RegisterStandInSite kRegistered({.site = "HotelDiscounts", .add = AddHotelDiscountsSite, .siteMap = {{"Las Vegas, NV"}}});

}  // namespace

}  // namespace rf::standin
