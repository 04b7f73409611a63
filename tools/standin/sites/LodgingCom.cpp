// The LodgingCom site of the stand-in, for the demo hotels: its XML availability interface (over TLS)
// and its public result pages.
//
//   POST /servlet/RequestHandler (XML host)   an LDCML 3.0 CitywideAvailability request; thirty
//       properties a reply from its SearchStart (or the data set's hotelsPerPage), each with a
//       <Rate> per night (the demo price rule); a wrong interface password gets an <Error >
//   GET /servlet/reservations.CitywideAvailabilityXML?inyear=&inmonth=&inday=&outyear=&outmonth=...
//       a refresh page to the first results page
//   GET /cgi-bin/interstitial.cgi?s=<stay>&p=N   ten hotels a page (or the data set's hotelsPerPage),
//       each with its price, address, stars and hotel page; a "Next Results" link to page N+1
//   GET /servlet/reservations.AvailabilityXML?propcode=N&s=<stay>   the hotel's page with its
//       reservation form (to ConfirmXML over TLS)
//   POST /servlet/reservations.ConfirmXML?&propcode=N&s=<stay>&room=STD   the room rate of the first
//       night, a rate change for each night that costs otherwise, and the trip's total with taxes
// The site keeps nothing between requests: the stay travels in the pages' own links.
#include <string>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

// Answers the stages of a booking from one demo data set, so the XML interface and the HTML pages
// quote the same nightly prices. A search becomes a Stay, whose token the refresh page, the result
// links and the reservation form hand on, and each later handler rebuilds the Stay from it.
// Handlers check Valid() before a page builder runs, because the builders index nights and divide
// by their number. The XML reply has its own page size and checks a password; the confirmation is
// given only over TLS.
constexpr char kSite[] = "LodgingCom";
// Used by the XML interface when the data set's hotelsPerPage is zero or negative.
constexpr std::size_t kPropertiesPerReply = 30;

// The value of an attribute of the request's first element of that tag.
std::string RequestAttribute(const std::string& body, const std::string& tag, const std::string& name) {
    // The space after the tag keeps a longer tag that starts with the same letters from matching.
    // A missing tag gives an empty string, as a missing attribute does.
    const std::size_t at = body.find("<" + tag + " ");
    if (at == std::string::npos) return "";
    const std::size_t end = body.find('>', at);
    // The leading space makes the name match whole, so asking for Date does not find InDate. The
    // search may run past this element, hence the check against its closing bracket: an attribute
    // of a later element counts as missing.
    const std::size_t a = body.find(" " + name + "=\"", at);
    if (a == std::string::npos || a > end) return "";
    // Skips the space, the name, the equals sign and the opening quote: for InDate that is 6 + 3 =
    // 9 characters.
    const std::size_t from = a + name.size() + 3;
    return body.substr(from, body.find('"', from) - from);
}

// The Rate attribute carries the first night's price alone, while TotalCost covers the whole stay;
// the two agree only for a single night.
std::string XmlProperty(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string p = "<Property Name=\"" + Html(s.name) + "\" HotelRating=\"" + FormatInt(hotel.stars) + ".0\" Rate=\"" +
                    PlainAmount(prices.Night(hotel, stay, 0)) + "\" CurrencyCode=\"USD\" ChainCode=\"\" PropCode=\"LC;" +
                    FormatInt(hotel.hotelId) + "\" RateSource=\"LDC\">\n<Address Line1=\"" + Html(s.street) +
                    "\" City=\"" + Html(s.city) + "\" StateCode=\"" + Html(s.state) + "\" CountryCode=\"US\" PostalCode=\"" +
                    Html(s.zip) + "\"/>\n<RateList TotalCost=\"" + PlainAmount(prices.Total(hotel, stay)) + "\">";
    // Nights count from 0 in the price rule but from 1 in the reply.
    for (int i = 0; i < stay.nights; ++i)
        p += "<Rate Night=\"" + FormatInt(i + 1) + "\" Amount=\"" + PlainAmount(prices.Night(hotel, stay, i)) +
             "\" CurrencyCode=\"USD\"/>";
    return p + "</RateList>\n</Property>\n";
}


// The default for the HTML result pages, separate from the XML reply's size, so page numbers of
// the two do not correspond.
constexpr std::size_t kHotelsPerPage = 10;

// The stand-in's taxes of a trip, on top of its nights.
constexpr double kTripTaxRate = 0.12;

std::string ResultBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    // The page shows an average, not the first night's price as the XML does: 200.00 over three
    // nights gives 66.67. The stay must have at least one night.
    const double average = RoundCents(DemoPrices::For(data, kSite).Total(hotel, stay) / stay.nights);
    std::string b = "<div class=\"result\"><h3><a href=\"#\" class=\"result-header\">" + Html(s.name) +
                    "</a></h3>\n<div class=\"rating\">";
    for (int i = 0; i < hotel.stars; ++i) b += "<img src=\"/images/star_full.gif\">";
    b += "</div>\n<div class=\"price\">from <b>$" + PlainAmount(average) + "</b> <span>USD avg/night</span></div>\n"
         "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\"><tr><td colspan=\"2\">" +
         Html(s.street) + "<br>" + Html(s.city) + ", " + Html(s.state) + "&nbsp;" + Html(s.zip) +
         "</td></tr></table>\n<a href=\"/servlet/reservations.AvailabilityXML?propcode=" + FormatInt(hotel.hotelId) +
         "&amp;s=" + stay.Token() + "#selectroom\">Select a room</a>\n</div>\n";
    return b;
}

// The link to the next page counts on from list.page, the page PageOfHotels reports, rather than
// from the number asked for. The last page has no link, which is how a reader of the pages knows
// to stop.
std::string ResultPage(const DemoData& data, const Stay& stay, int page) {
    const HotelPage list = PageOfHotels(data, page, kHotelsPerPage);
    std::string p = "<html><head><title>LodgingCom - hotels</title></head><body>\n";
    for (const DemoHotel* h : list.hotels) p += ResultBlock(data, *h, stay);
    if (!list.Last())
        p += "<div class=\"paging\"><a href=\"/cgi-bin/interstitial.cgi?s=" + stay.Token() + "&amp;p=" +
             FormatInt(list.page + 1) +
             "\" class=\"next-results\"><img src=\"/images/arrow_next.gif\" width=\"12\" height=\"12\" border=\"0\" "
             "alt=\"Show the next page of results\">&nbsp;Next Results</a></div>\n";
    return p + "</body></html>\n";
}

// Lists prices as changes: the first night's rate, then a row for each night that differs from the
// night before it, not from the first. Nights at 80, 80, 95 and 80 give rows for the third and the
// fourth.
std::string ConfirmPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string p = "<html><body><h2>" + Html(data.SpellingOf(kSite, hotel.hotelId).name) +
                    "</h2>\n<table><tr><td><strong>Room Rate</strong></td><td width=\"5%\">&nbsp;</td><td>" +
                    PlainAmount(prices.Night(hotel, stay, 0)) + " in USD per night</td></tr>\n";
    double total = 0.0;
    for (int i = 0; i < stay.nights; ++i) {
        const double night = prices.Night(hotel, stay, i);
        total += night;
        // The total is added to before this skip, so nights without a row still count. Testing for
        // the first night first also keeps the price rule from being asked for night -1.
        if (i == 0 || night == prices.Night(hotel, stay, i - 1)) continue;
        const std::tm day = stay.Night(i);
        // std::tm counts months from 0 and years from 1900, hence the two additions.
        p += std::string("<tr><td>Rate change beginning on ") + MonthName(day.tm_mon + 1) + " " +
             FormatInt(day.tm_mday) + ", " + FormatInt(day.tm_year + 1900) + "</td><td width=\"9%\" align=\"right\">" +
             PlainAmount(night) + "&nbsp;USD</td></tr>\n";
    }
    // Tax is applied once to the sum and then rounded, not night by night: 335.00 becomes 375.20.
    p += "<tr><td>Total Purchase Price for this Trip</td><td align=\"right\" nowrap=\"\"><strong>" +
         PlainAmount(RoundCents(total * (1 + kTripTaxRate))) + "&nbsp;USD</strong></td></tr>\n</table></body></html>\n";
    return p;
}

void AddLodgingComSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "XmlHost"), "/servlet/RequestHandler", [d](const httplib::Request& req,
                                                                             httplib::Response& res) {
        int y = 0, m = 0, day = 0, oy = 0, om = 0, od = 0;
        // The six numbers are used only if both dates parse; otherwise a default Stay goes on to
        // the check below.
        const bool dates = ParseDay(RequestAttribute(req.body, "DateRange", "InDate"), "yyyy-mm-dd", y, m, day) &&
                           ParseDay(RequestAttribute(req.body, "DateRange", "OutDate"), "yyyy-mm-dd", oy, om, od);
        const Stay stay = dates ? Stay::FromDays(y, m, day, oy, om, od) : Stay();
        // A wrong password and an unusable stay get the same error. No status is set, so a client
        // has to read the body to notice the refusal.
        if (RequestAttribute(req.body, "Head", "Password") != SiteSetting(kSite, "InterfacePassword") || !stay.Valid()) {
            res.set_content("<LDCML Version=\"3.0\"><Error Code=\"101\" Text=\"Request refused\"/></LDCML>\n", "text/xml");
            return;
        }
        const std::size_t perPage =
            d->hotelsPerPage > 0 ? static_cast<std::size_t>(d->hotelsPerPage) : kPropertiesPerReply;
        // A start of zero or less counts as 1, which keeps the page division below from going
        // negative.
        const long long start = std::max<long long>(1, LeadingInt(RequestAttribute(req.body, "AdvancedCriteria", "SearchStart")));
        // Turns a property position into a page, so a start inside a page falls back to that
        // page's beginning: with 30 a page, 31 and 45 both give page 2. The same perPage must
        // serve here and for the first index below.
        const HotelPage list = PageOfHotels(*d, static_cast<int>((start - 1) / static_cast<long long>(perPage)) + 1, perPage);
        const std::size_t total = ListedHotels(*d).size();
        // Counted from the page returned, so FirstProp tells the real start even when SearchStart
        // lay inside the page. Page 2 of 42 hotels at 30 a page reports 31 to 42.
        const std::size_t first = static_cast<std::size_t>(list.page - 1) * perPage;
        std::string x = "<LDCML Version=\"3.0\"><Response Type=\"CitywideAvailability\">\n<PropertyList Total=\"" +
                        FormatInt(static_cast<long long>(total)) + "\" FirstProp=\"" +
                        FormatInt(static_cast<long long>(first + 1)) + "\" LastProp=\"" +
                        FormatInt(static_cast<long long>(first + list.hotels.size())) + "\">\n";
        for (const DemoHotel* h : list.hotels) x += XmlProperty(*d, *h, stay);
        res.set_content(x + "</PropertyList>\n</Response></LDCML>\n", "text/xml");
    });

    const std::string host = SiteHost(kSite, "ReservationsHost");
    standIn.Handle(host, "/servlet/reservations.CitywideAvailabilityXML", [host](const httplib::Request& req,
                                                                               httplib::Response& res) {
        const Stay stay = Stay::FromDays(
            static_cast<int>(IntParam(req, "inyear")), static_cast<int>(IntParam(req, "inmonth")),
            static_cast<int>(IntParam(req, "inday")), static_cast<int>(IntParam(req, "outyear")),
            static_cast<int>(IntParam(req, "outmonth")), static_cast<int>(IntParam(req, "outday")));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        // The search itself lists no hotels; the browser moves on at once, with the stay reduced
        // to its token.
        res.set_content("<html><head><meta http-equiv=\"refresh\" content=\"0; URL=http://" + host +
                            "/cgi-bin/interstitial.cgi?s=" + stay.Token() + "&p=1\"></head><body>Searching...</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/cgi-bin/interstitial.cgi", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "s"));
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        res.set_content(ResultPage(*d, stay, static_cast<int>(IntParam(req, "p"))), "text/html");
    });
    standIn.Handle(host, "/servlet/reservations.AvailabilityXML", [d, host](const httplib::Request& req,
                                                                          httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "s"));
        // An invalid stay is looked up as hotel 0, so it takes the same failure path as an unknown
        // hotel. A null result means the handler has nothing more to write.
        const DemoHotel* hotel = HotelOr404(*d, stay.Valid() ? IntParam(req, "propcode") : 0, res);
        if (!hotel) return;
        res.set_content("<html><body><h2>" + Html(d->SpellingOf(kSite, hotel->hotelId).name) +
                            "</h2>\n<form method=\"post\" action=\"https://" + host +
                            "/servlet/reservations.ConfirmXML\">\n<input type=\"hidden\" name=\"propcode\" value=\"" +
                            FormatInt(hotel->hotelId) + "\">\n<input type=\"hidden\" name=\"s\" value=\"" + stay.Token() +
                            "\">\n<input type=\"hidden\" name=\"room\" value=\"STD\">\n<input type=\"submit\" "
                            "value=\"Reserve\">\n</form>\n</body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/servlet/reservations.ConfirmXML", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "s"));
        // A request without TLS is also looked up as hotel 0. The form on the hotel's page
        // therefore has to post to an https address.
        const DemoHotel* hotel = HotelOr404(*d, stay.Valid() && req.ssl ? IntParam(req, "propcode") : 0, res);
        if (!hotel) return;
        res.set_content(ConfirmPage(*d, *hotel, stay), "text/html");
    });
}

// Constructing this object at program start registers the site; nothing refers to it by name. The
// unnamed namespace lets other site files use the same name.
const RegisterStandInSite kRegistered({.site = kSite,
                                       .add = AddLodgingComSite,
                                       .siteMap = {{"Las+Vegas&state=NV&garea=&remote=RF100&country=US"}}});

}  // namespace

}  // namespace rf::standin
