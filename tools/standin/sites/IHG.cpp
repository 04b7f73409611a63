// The hotel chain's partner XML interface of the stand-in: one availability request for the city,
// answered with a room stay for each demo hotel the chain runs (those whose " Direct" spelling is
// "<chain code>:<hotel code>"), two room rates each.
//
//   POST /b2b/xml/hotelavailsearch/hotels.xml   an OTA_HotelAvailRQ; HTTP Basic authorization with
//                                                the IHG.UserId and IHG.Password settings
// A request without the right authorization is answered 401; one whose StayDateRange does not read
// gets the interface's error reply (no "<IHG:Success>").
#include <string>
#include <string_view>

#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "tools/standin/sites/DirectSites.h"

namespace rf::standin {

namespace {

// The value of attribute `name` of the first "<tag " of the request, "" when it is not there.
std::string Attribute(std::string_view xml, std::string_view tag, std::string_view name) {
    // The space after the tag name keeps a longer name with the same beginning from matching. It
    // also means that a tag without attributes is not found.
    const std::size_t at = xml.find("<" + std::string(tag) + " ");
    if (at == std::string_view::npos) return {};
    // The search stops at the end of this tag, so an attribute of a later element is never taken
    // for this one's. Without a ">" the rest of the text is searched.
    const std::size_t end = xml.find('>', at);
    const std::string_view inside = xml.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // The leading space makes the name match as a whole: "End" is not found inside "WeekEnd". Only
    // values in double quotes are recognised.
    const std::size_t a = inside.find(" " + std::string(name) + "=\"");
    if (a == std::string_view::npos) return {};
    // The 3 covers the space, the equals sign and the opening quote: for Start the value begins 5
    // + 3 = 8 characters after the match.
    const std::size_t from = a + name.size() + 3;
    const std::size_t quote = inside.find('"', from);
    // A value whose closing quote is missing counts as absent, so callers see "" for each kind of
    // failure. Entities in the value are not decoded.
    return quote == std::string_view::npos ? std::string() : std::string(inside.substr(from, quote - from));
}

// The amount is for one night, not for the stay. rateText and roomText are escaped here, while
// code and ratePlan are written as they come.
std::string RoomRate(const std::string& code, std::string_view ratePlan, std::string_view rateText,
                     std::string_view roomText, double amount) {
    return "<IHG:RoomRate RatePlanCode=\"" + std::string(ratePlan) + "\"><IHG:Rates><IHG:Rate><IHG:Base AmountBeforeTax=\"" +
           PlainAmount(amount) + "\" CurrencyCode=\"USD\"/></IHG:Rate></IHG:Rates>\n<IHG:RateDescription><IHG:Text>" +
           Html(rateText) + "</IHG:Text></IHG:RateDescription><IHG:RoomRateDescription><IHG:Text>" + Html(roomText) +
           "</IHG:Text></IHG:RoomRateDescription>\n<IHG:URL>http://www.ihg.test/hotels/book?hotelCode=" + code +
           "&amp;ratePlan=" + std::string(ratePlan) + "</IHG:URL></IHG:RoomRate>\n";
}

// Needs a valid stay, since it asks for the price of the first night. With no matching hotel the
// reply still reports success, with an empty list of room stays.
std::string Reply(const DemoData& data, const Stay& stay) {
    // Prices are looked up under "IHG" but spellings under kDirectSite, so the two keys must not
    // be merged.
    const DemoPrices prices = DemoPrices::For(data, "IHG");
    std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IHG:OTA_HotelAvailRS Version=\"1.0\">\n"
                    "<IHG:Success></IHG:Success>\n<IHG:RoomStays>\n";
    for (const DemoHotel* hotel : ListedHotels(data, kDirectSite, ":")) {
        const DemoSpelling s = data.SpellingOf(kDirectSite, hotel->hotelId);
        // The split relies on the ":" filter of the loop. Without a colon, find gives npos and
        // npos + 1 wraps to 0, which would make chain and code both the whole name. "AB:C12" gives
        // chain AB and code C12; a second colon would stay in the code.
        const std::size_t colon = s.name.find(':');
        const std::string chain = s.name.substr(0, colon), code = s.name.substr(colon + 1);
        // Both rates come from the first night alone, however long the stay is.
        const double night = prices.Night(*hotel, stay, 0);
        r += "<IHG:RoomStay>\n<IHG:BasicPropertyInfo ChainCode=\"" + Html(chain) + "\" HotelCode=\"" + Html(code) +
             "\"><IHG:Address><IHG:AddressLine>" + Html(s.street) + "</IHG:AddressLine><IHG:CityName>" + Html(s.city) +
             "</IHG:CityName><IHG:PostalCode>" + Html(s.zip) + "</IHG:PostalCode><IHG:StateProv StateCode=\"" +
             Html(s.state) + "\"/></IHG:Address></IHG:BasicPropertyInfo>\n<IHG:RoomRates>\n";
        r += RoomRate(code, "IGCOR", "No penalty for changes or cancellations.", "1 KING BED NONSMOKING", night);
        // The advance purchase rate is 15% below the flexible one: 120.00 becomes 102.00. Rounding
        // keeps the amount in whole cents.
        r += RoomRate(code, "IVANI", "ADVANCE PURCHASE", "2 QUEEN BEDS NONSMOKING", RoundCents(night * 0.85));
        r += "</IHG:RoomRates>\n</IHG:RoomStay>\n";
    }
    r += "</IHG:RoomStays>\n</IHG:OTA_HotelAvailRS>\n";
    return r;
}

}  // namespace

// This stands outside the unnamed namespace because no object here registers the site: other code
// has to call it.
void AddIhgSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost("IHG", "InterfaceHost"), "/b2b/xml/hotelavailsearch/hotels.xml",
                   [d](const httplib::Request& req, httplib::Response& res) {
                       // Built anew for each request from the current settings. User "a" with
                       // password "b" gives "Basic YTpi".
                       const std::string expected =
                           "Basic " + Base64Encode(SiteSetting("IHG", "UserId") + ":" + SiteSetting("IHG", "Password"));
                       // Checked before the body is looked at, so a request with wrong credentials
                       // and a bad stay gets the 401. The whole header must match, including the
                       // case of "Basic".
                       if (req.get_header_value("Authorization") != expected) {
                           res.status = 401;
                           return;
                       }
                       int year = 0, month = 0, day = 0, outYear = 0, outMonth = 0, outDay = 0;
                       const bool read =
                           ParseDay(Attribute(req.body, "StayDateRange", "Start"), "yyyy-mm-dd", year, month, day) &&
                           ParseDay(Attribute(req.body, "StayDateRange", "End"), "yyyy-mm-dd", outYear, outMonth, outDay);
                       // When either date fails to parse, the numbers are not used; an empty Stay
                       // takes their place, so the one Valid() test below covers unreadable and
                       // unacceptable dates alike.
                       const Stay stay = read ? Stay::FromDays(year, month, day, outYear, outMonth, outDay) : Stay();
                       if (!stay.Valid()) {
                           // The HTTP status is not set here, so a client has to tell the failure
                           // from the body.
                           res.set_content("<?xml version=\"1.0\"?>\n<IHG:OTA_HotelAvailRS><IHG:Errors><IHG:Error "
                                           "Type=\"3\">Invalid stay</IHG:Error></IHG:Errors></IHG:OTA_HotelAvailRS>\n",
                                           "application/xml");
                           return;
                       }
                       res.set_content(Reply(*d, stay), "application/xml");
                   });
}

}  // namespace rf::standin
