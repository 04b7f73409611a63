// The LodgingCom site of the stand-in, for the demo hotels: its XML availability interface (over TLS)
// and its public result pages.
//
//   POST /servlet/RequestHandler (XML host)   an LDCML 3.0 CitywideAvailability request; thirty
//       properties a reply from its SearchStart (or the data set's hotelsPerPage), each with a
//       <Rate> per night (the demo price rule); a wrong interface password gets an <Error >
// The site keeps nothing between requests.
#include <string>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

constexpr char kSite[] = "LodgingCom";
constexpr std::size_t kPropertiesPerReply = 30;

// The value of an attribute of the request's first element of that tag.
std::string RequestAttribute(const std::string& body, const std::string& tag, const std::string& name) {
    const std::size_t at = body.find("<" + tag + " ");
    if (at == std::string::npos) return "";
    const std::size_t end = body.find('>', at);
    const std::size_t a = body.find(" " + name + "=\"", at);
    if (a == std::string::npos || a > end) return "";
    const std::size_t from = a + name.size() + 3;
    return body.substr(from, body.find('"', from) - from);
}

std::string XmlProperty(const DemoData& data, const DemoHotel& hotel, const Stay& stay) {
    const DemoSpelling s = data.SpellingOf(kSite, hotel.hotelId);
    const DemoPrices prices = DemoPrices::For(data, kSite);
    std::string p = "<Property Name=\"" + Html(s.name) + "\" HotelRating=\"" + FormatInt(hotel.stars) + ".0\" Rate=\"" +
                    PlainAmount(prices.Night(hotel, stay, 0)) + "\" CurrencyCode=\"USD\" ChainCode=\"\" PropCode=\"LC;" +
                    FormatInt(hotel.hotelId) + "\" RateSource=\"LDC\">\n<Address Line1=\"" + Html(s.street) +
                    "\" City=\"" + Html(s.city) + "\" StateCode=\"" + Html(s.state) + "\" CountryCode=\"US\" PostalCode=\"" +
                    Html(s.zip) + "\"/>\n<RateList TotalCost=\"" + PlainAmount(prices.Total(hotel, stay)) + "\">";
    for (int i = 0; i < stay.nights; ++i)
        p += "<Rate Night=\"" + FormatInt(i + 1) + "\" Amount=\"" + PlainAmount(prices.Night(hotel, stay, i)) +
             "\" CurrencyCode=\"USD\"/>";
    return p + "</RateList>\n</Property>\n";
}

void AddLodgingComSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost(kSite, "XmlHost"), "/servlet/RequestHandler", [d](const httplib::Request& req,
                                                                             httplib::Response& res) {
        int y = 0, m = 0, day = 0, oy = 0, om = 0, od = 0;
        const bool dates = ParseDay(RequestAttribute(req.body, "DateRange", "InDate"), "yyyy-mm-dd", y, m, day) &&
                           ParseDay(RequestAttribute(req.body, "DateRange", "OutDate"), "yyyy-mm-dd", oy, om, od);
        const Stay stay = dates ? Stay::FromDays(y, m, day, oy, om, od) : Stay();
        if (RequestAttribute(req.body, "Head", "Password") != SiteSetting(kSite, "InterfacePassword") || !stay.Valid()) {
            res.set_content("<LDCML Version=\"3.0\"><Error Code=\"101\" Text=\"Request refused\"/></LDCML>\n", "text/xml");
            return;
        }
        const std::size_t perPage =
            d->hotelsPerPage > 0 ? static_cast<std::size_t>(d->hotelsPerPage) : kPropertiesPerReply;
        const long long start = std::max<long long>(1, LeadingInt(RequestAttribute(req.body, "AdvancedCriteria", "SearchStart")));
        const HotelPage list = PageOfHotels(*d, static_cast<int>((start - 1) / static_cast<long long>(perPage)) + 1, perPage);
        const std::size_t total = ListedHotels(*d).size();
        const std::size_t first = static_cast<std::size_t>(list.page - 1) * perPage;
        std::string x = "<LDCML Version=\"3.0\"><Response Type=\"CitywideAvailability\">\n<PropertyList Total=\"" +
                        FormatInt(static_cast<long long>(total)) + "\" FirstProp=\"" +
                        FormatInt(static_cast<long long>(first + 1)) + "\" LastProp=\"" +
                        FormatInt(static_cast<long long>(first + list.hotels.size())) + "\">\n";
        for (const DemoHotel* h : list.hotels) x += XmlProperty(*d, *h, stay);
        res.set_content(x + "</PropertyList>\n</Response></LDCML>\n", "text/xml");
    });
}

const RegisterStandInSite kRegistered({.site = kSite,
                                       .add = AddLodgingComSite,
                                       .siteMap = {{"Las+Vegas&state=NV&garea=&remote=RF100&country=US"}}});

}  // namespace

}  // namespace rf::standin
