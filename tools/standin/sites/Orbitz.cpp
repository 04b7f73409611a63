// The Orbitz site of the stand-in, as the interactive search reads it: the search form, the quick
// search and its result frame, the result sets, the hotels' detail frames and their booking pages,
// priced for the demo hotels.
//
// On the site's search host (plain HTTP):
//   GET  /App/ViewHotelSearch                 the search form, with its session token
//   POST /App/SubmitQuickSearch?...           the quick search (target, startDate and endDate as
//                                             mm/dd/yy): a link to the result frame; a target other
//                                             than the demo city's gets a page without one
//   GET  /App/ViewHotelSearchResults?qs=T&page=N (or nextPage=N)  the frame that loads result set N
//   GET  /App/ViewHotelResultSet?qs=T&page=N  the hotels of result set N; each but the last links to
//                                             the next
//   GET  /App/ViewHotelDetails?qs=T&hotelId=H the hotel's detail frame, which loads
//   GET  /App/shared/pagedef/results/hotelDetails.jsp?hotelId=H  its address
//   GET  /App/ViewHotelRates?qs=T&hotelId=H   the hotel's rates, which link to
//   GET  /Secure/ViewHotelGuestInformation?qs=T&hotelId=H  the stay's nightly rates, taxes and room
// The links carry the stay in the query key "qs" (the stay's token, "W<yyyymmdd>N<nights>"), so the
// site keeps no session. The batch pipelines' Orbitz engine reads pages of its own on the same host
// (OrbitzBatch.cpp); "/App/ViewHotelResultSet", "/App/ViewHotelDetails" and "/App/ViewHotelRates"
// serve both, told apart by the query key of their links (sites/OrbitzPages.h).
//
// What the pages show, by hotel (demo hotel ids): fifteen hotels a result set (or the data set's
// hotelsPerPage), in the data set's order; each hotel's list price is the stay's average a night;
// its nightly rates on the booking page, with 12% taxes.
// Prices: the site's row of the demo price rule (data/prices.txt).
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"
#include "tools/standin/sites/OrbitzPages.h"

namespace rf::standin {

namespace {

constexpr std::size_t kHotelsPerPage = 15;
constexpr std::string_view kSite = "Orbitz";
constexpr double kSiteTax = 0.12;

std::string Page(const std::string& body) {
    return "<html><head><title>Orbitz.test</title></head><body>\n" + body + "</body></html>\n";
}

std::string Query(const Stay& stay, const DemoHotel& hotel) {
    return "qs=" + stay.Token() + "&amp;hotelId=" + FormatInt(hotel.hotelId);
}

std::string HotelBlock(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    const std::string id = FormatInt(hotel.hotelId);
    const double average = RoundCents(prices.Total(hotel, stay) / stay.nights);
    std::string b = "<div class=\"hotelResult\">\n<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?" +
                    Query(stay, hotel) + "\">" + Html(data.SpellingOf(kSite, hotel.hotelId).name) + "</a></div>\n";
    b += "<div class=\"priceBlock\"><span class=\"hotelPrice\">" + Dollars(average) + "</span> avg/night</div>\n";
    b += "<img class=\"thumb\" src=\"/hotelimages/" + id + ".jpg\" width=\"70\" height=\"70\">\n";
    b += "<a href=\"/App/PrepareDetailedRateInfo?hotelEntryKey=" + id + "-" + stay.Token() + "&amp;qs=" +
         stay.Token() + "\">Rate details</a>\n";
    b += "<img class=\"rating\" src=\"/images/stars/12px_" + FormatInt(hotel.stars) + ".gif\">\n";
    b += "<div class=\"selectBtn\"><a href=\"/App/ViewHotelRates?" + Query(stay, hotel) + "\">Select</a></div>\n";
    b += "</div>\n";
    return b;
}

std::string ResultSet(const DemoData& data, const Stay& stay, int page) {
    const std::vector<const DemoHotel*> hotels = ListedHotels(data);
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kHotelsPerPage;
    const int pages = std::max(1, static_cast<int>((hotels.size() + perPage - 1) / perPage));
    if (page < 1 || page > pages) page = pages;
    std::string p;
    const std::size_t first = static_cast<std::size_t>(page - 1) * perPage;
    for (std::size_t i = first; i < hotels.size() && i < first + perPage; ++i) p += HotelBlock(data, *hotels[i], stay);
    p += "<p class=\"paging\">Page " + FormatInt(page) + " of " + FormatInt(pages);
    if (page < pages)
        p += " <a href=\"/App/ViewHotelSearchResults?qs=" + stay.Token() + "&nextPage=" + FormatInt(page + 1) +
             "\">Next</a>";
    p += "</p>\n";
    return Page(p);
}

std::string GuestPage(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string p = "<h2>" + Html(data.SpellingOf(kSite, hotel.hotelId).name) + "</h2>\n";
    p += "<table class=\"rateBreakdown\"><tr><td class=\"leftCol dateRange\">Your stay</td>";
    double subtotal = 0;
    for (int i = 0; i < stay.nights; ++i) {
        const double rate = prices.Night(hotel, stay, i);
        subtotal += rate;
        const std::tm night = stay.Night(i);
        p += "<td><span class=\"night\">" + FormatInt(night.tm_mon + 1) + "/" + FormatInt(night.tm_mday) +
             "</span><br /> " + Dollars(rate) + "</td>";
    }
    p += "</tr>\n<tr class=\"lastBreakdownRow\"><td class=\"leftCol\">" + Dollars(RoundCents(subtotal * kSiteTax)) +
         "</td><td>Taxes and fees</td></tr></table>\n";
    p += "<div class=\"room\">Room description: <span title=\"Standard room, 1 king bed\">Standard</span></div>\n";
    return Page(p);
}

std::string AddressPage(const DemoData& data, const DemoHotel& hotel) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    return Page("<span class=\"hotelAddress\"><div class=\"address\">" + Html(s.street) + ", " + Html(s.city) + ", " +
                Html(s.state) + "&nbsp;" + Html(s.zip) + "</div></span>\n");
}

// The stay of a link and its hotel; false (with the response set) when they do not read.
bool StayAndHotel(const DemoData& data, const httplib::Request& req, httplib::Response& res, Stay& stay,
                  const DemoHotel** hotel) {
    stay = Stay::FromToken(Param(req, "qs"));
    if (!stay.Valid()) {
        res.status = 404;  // not a link of the interactive search's pages
        return false;
    }
    if (hotel) {
        *hotel = data.Hotel(static_cast<int>(IntParam(req, "hotelId")));
        if (!*hotel) {
            res.status = 404;
            return false;
        }
    }
    return true;
}

// The interactive engine's pages; its handlers of the paths the batch pages share go into `shared`.
void AddOrbitzInteractivePages(StandIn& standIn, const DemoData& data, SharedOrbitzPaths& shared) {
    const DemoData* d = &data;
    const std::string host = SiteHost(kSite, "SearchHost");
    standIn.Handle(host, "/App/ViewHotelSearch", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("<form name=\"quickSearch\" method=\"post\" action=\"/App/SubmitQuickSearch?z=itnu&r=q1\">\n"
                             "<input type=\"hidden\" name=\"WebLogicSession\" value=\"RFDEMO-0001\">\n"
                             "<input type=\"text\" name=\"target\" value=\"\">\n</form>\n"),
                        "text/html");
    });
    standIn.Handle(host, "/App/SubmitQuickSearch", [d](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromTexts(Param(req, "startDate"), Param(req, "endDate"), "mm/dd/yy");
        if (!stay.Valid()) {
            res.status = 400;
            return;
        }
        if (!EqualsNoCase(Param(req, "target"), CityAndState(*d))) {
            res.set_content(Page("<p>We could not find the destination you entered.</p>\n"), "text/html");
            return;
        }
        const std::string link = "/App/ViewHotelSearchResults?qs=" + stay.Token() + "&page=1";
        res.set_content("<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + link +
                            "\"></head><body><a href=\"" + link + "\">Your results</a></body></html>\n",
                        "text/html");
    });
    standIn.Handle(host, "/App/ViewHotelSearchResults", [](const httplib::Request& req, httplib::Response& res) {
        const Stay stay = Stay::FromToken(Param(req, "qs"));
        if (!stay.Valid()) {
            res.status = 404;
            return;
        }
        const long long page = req.has_param("nextPage") ? IntParam(req, "nextPage") : IntParam(req, "page");
        res.set_content(Page("<div id=\"results\"></div>\n<script>loadResults('/App/ViewHotelResultSet?qs=" +
                             stay.Token() + "&amp;page=" + FormatInt(page) + "');</script>\n"),
                        "text/html");
    });
    shared["/App/ViewHotelResultSet"] = [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        if (!StayAndHotel(*d, req, res, stay, nullptr)) return;
        res.set_content(ResultSet(*d, stay, static_cast<int>(IntParam(req, "page"))), "text/html");
    };
    shared["/App/ViewHotelDetails"] = [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        const DemoHotel* hotel = nullptr;
        if (!StayAndHotel(*d, req, res, stay, &hotel)) return;
        res.set_content(Page("<iframe src=\"/App/shared/pagedef/results/hotelDetails.jsp?hotelId=" +
                             FormatInt(hotel->hotelId) + "\"></iframe>\n"),
                        "text/html");
    };
    standIn.Handle(host, "/App/shared/pagedef/results/hotelDetails.jsp",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       const DemoHotel* hotel = d->Hotel(static_cast<int>(IntParam(req, "hotelId")));
                       if (!hotel) {
                           res.status = 404;
                           return;
                       }
                       res.set_content(AddressPage(*d, *hotel), "text/html");
                   });
    shared["/App/ViewHotelRates"] = [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        const DemoHotel* hotel = nullptr;
        if (!StayAndHotel(*d, req, res, stay, &hotel)) return;
        res.set_content(Page("<a class=\"book\" href=\"/Secure/ViewHotelGuestInformation?" + Query(stay, *hotel) +
                             "\">Book this room</a>\n"),
                        "text/html");
    };
    standIn.Handle(host, "/Secure/ViewHotelGuestInformation", [d](const httplib::Request& req, httplib::Response& res) {
        Stay stay;
        const DemoHotel* hotel = nullptr;
        if (!StayAndHotel(*d, req, res, stay, &hotel)) return;
        res.set_content(GuestPage(*d, *hotel, stay), "text/html");
    });
}

// Both sets of pages, and one handler per shared path that passes each request to the set whose
// links carry its query key.
void AddOrbitzSite(StandIn& standIn, const DemoData& data) {
    SharedOrbitzPaths batch, interactive;
    AddOrbitzBatchPages(standIn, data, batch);
    AddOrbitzInteractivePages(standIn, data, interactive);
    for (const char* path : kSharedOrbitzPaths) {
        standIn.Handle(SiteHost(kSite, "SearchHost"), path,
                       [b = batch[path], i = interactive[path]](const httplib::Request& req, httplib::Response& res) {
                           const Handler& pages = req.has_param("batch") ? b : i;
                           if (pages)
                               pages(req, res);
                           else
                               res.status = 404;
                       });
    }
}

// The demo city's row is the interactive search's; the batch pipelines take their search keys from
// the service's lookups.
const RegisterStandInSite kRegistered({.site = "Orbitz", .add = AddOrbitzSite, .siteMap = {{"Las Vegas, NV"}}});

}  // namespace

}  // namespace rf::standin
