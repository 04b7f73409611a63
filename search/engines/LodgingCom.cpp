// The LodgingCom engines (site name "LodgingCom"; the site thread chooses between them).
//
// SearchLodgingXml posts the site's XML availability request (LDCML 3.0) over TLS, thirty
// properties a reply, and reads each property's name, address, codes, rating and nightly rates; each
// property gives a record with a self-submitting form to the site's reservation page.
//
// SearchLodgingHtml reads the site's public result pages: the first answer may be a refresh page,
// and each page may link to the next results. Each hotel block gives its name, price, address and
// stars, and a refresh page to the hotel's own page. For consumers' stays of two nights or more,
// when the login reply asks for it, the hotel's page and the reservation form behind it (over TLS)
// give the nightly rates, the rate changes and the trip's total.
#include <cmath>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = kSiteNameLodgingCom;
// The trailing blank keeps the marker from matching "<PropertyList", the element that holds the
// reply's totals.
constexpr std::string_view kProperty = "<Property ";
constexpr std::string_view kDefaultInterfacePassword = "larkspur";

// The value of `name` ("state=") in a search key: the text after it up to the next "&" (or the key's
// end when `toEnd` allows it); empty when the name is absent.
std::string_view KeyValue(std::string_view key, std::string_view name, bool toEnd) {
    // With the key "Reno&state=NV&country=US", "state=" gives "NV" in either mode, while
    // "country=" has no "&" behind it and gives "US" only when `toEnd` is true. The result is a
    // view into the key, so the key must outlive it and stay unchanged.
    const std::size_t at = key.find(name);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + name.size();
    const std::size_t amp = key.find('&', from);
    if (amp == std::string_view::npos) return toEnd ? key.substr(from) : std::string_view();
    return key.substr(from, amp - from);
}

// The city of a search key: the text before its first "&" when that stands at position 1 or later.
std::string_view KeyCity(std::string_view key) {
    // "Reno&state=NV" gives "Reno"; "&garea=Tahoe" gives an empty city, and so does a key without
    // an "&", even if it is nothing but a city's name.
    const std::size_t amp = key.find('&');
    return amp == std::string_view::npos || amp == 0 ? std::string_view() : key.substr(0, amp);
}

// The countries whose location element carries a StateCode, matched in either letter case.
bool StateCountry(std::string_view country) {
    return EqualsNoCase(country, "US") || EqualsNoCase(country, "CA") || EqualsNoCase(country, "AU");
}

// The search starts at the beginning of `text`, so a caller that wants a later element passes a
// block that begins there, as ReadProperty does for each night's rate.
std::string Attribute(const TextBlock& text, std::string_view tag, std::string_view name) {
    return GetXmlAttribute(text.Text(), 0, tag, name, '"');
}

// The log both engines write: "LodgingDebug-<search id>.dbg", its entries naming LodgingCom.
EngineDebugLog LodgingLog() {
    return EngineDebugLog::AtPath(g_bDebugLodging != 0, g_strProgramFolder + "LodgingDebug-" + FormatInt(g_nSearchID) + ".dbg",
                                  std::string(kEngine));
}

// "month/day/year hours:minutes:seconds" of the local time now.
std::string DebugStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own structure, where localtime would hand out a buffer shared
    // by the whole process. The month counts from 0 and the year from 1900, hence the additions
    // below.
    localtime_r(&now, &tm);
    return FormatText("%d/%d/%d %02d:%02d:%02d",
                      {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// ---------------------------------------------------------------------------------------------
// The XML interface

class LodgingXmlSearch {
public:
    // The logged request bodies contain the interface password, so the site's settings are
    // registered for masking here, before Run writes its first entry.
    LodgingXmlSearch(SiteSearchContext& ctx, bool postWithoutRate)
        : ctx_(ctx), poster_(ctx), log_(LodgingLog()), postWithoutRate_(postWithoutRate) {
        site_.host = SiteHost(kEngine, "XmlHost");
        site_.port = 443;
        site_.secure = true;
        site_.attempts = 3;
        site_.noCookies = true;
        site_.xml = true;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string Body(int searchStart) const;
    void ReadProperty(const TextBlock& block);
    // The check comes first so that a search without a debug log doesn't build the label and the
    // time stamp.
    void LogEntry(std::string_view what, std::string_view text) const {
        if (log_.Enabled()) log_.TaggedEntry(text, " (" + std::string(what) + ") " + DebugStamp());
    }

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    bool postWithoutRate_;
    SiteRequest site_;
    // Run fills both from the search key before it first calls Body, which puts them into every
    // request.
    std::string location_, affiliate_;
    std::string bookingHead_, bookingTail_;  // the booking form around its first field
};

// Builds a whole request for the results from property `searchStart` on, counted from 1: Body(1)
// asks for the first thirty and Body(31) for the next. Nothing else changes between the requests
// of one search.
std::string LodgingXmlSearch::Body(int searchStart) const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string body = "<LDCML Version=\"3.0\">\r\n";
    // The affiliate and the password are free text, so this line goes through FormatXml, unlike
    // the lines below that hold only numbers.
    body += FormatXml("\t<Head AffiliateID=\"%s\" Password=\"%s\"/>\r\n",
                      {affiliate_, SiteSetting(kEngine, "InterfacePassword")});
    body += "\t<Request Type=\"CitywideAvailability\">\r\n";
    body += FormatText("\t\t<DateRange InDate=\"%d-%02d-%02d\" OutDate=\"%d-%02d-%02d\"/>\r\n",
                       {in.year, in.month, in.day, out.year, out.month, out.day});
    body += FormatText("\t\t<Criteria NumberOfAdults=\"%d\" NumberofChildren=\"%d\" NumberOfRooms=\"%d\"/>\r\n",
                       {ctx_.nAdults, ctx_.nChildren, ctx_.nRooms});
    // Already a complete element with its indent and line end, so it goes in as it stands.
    body += location_;
    body += FormatText("\t\t<AdvancedCriteria SearchType=\"ALL\" SearchStart=\"%d\" Order=\"ALPHA\" MaxProps=\"30\">\r\n",
                       {searchStart});
    body += "\t\t</AdvancedCriteria>\r\n\t</Request>\r\n</LDCML>\r\n";
    return body;
}

int LodgingXmlSearch::Run() {
    std::string key = ctx_.szSearchKey.str();
    // The key is written for a URL query, with "+" for a blank, while the XML needs the blank
    // itself. This has to happen before the views below are taken, because they point into `key`
    // and a later change would leave them stale.
    ReplaceAll(key, "+", " ");
    const std::string_view city = KeyCity(key), state = KeyValue(key, "state=", true),
                           area = KeyValue(key, "garea=", true), country = KeyValue(key, "country=", true);
    affiliate_ = KeyValue(key, "remote=", true);
    // "Reno&state=NV" has a city only and goes on; "Reno&garea=Tahoe" has both and "&state=NV" has
    // neither, so these end the search before a request is sent.
    if (city.empty() == area.empty()) return 0;  // neither a city nor an area, or both
    // For other countries the state is left out of the request even when the key names one.
    const bool withState = StateCountry(country);
    if (city.empty())
        location_ = withState ? FormatXml("\t\t<Location Area=\"%s\" StateCode=\"%s\" CountryCode=\"%s\"/>\r\n",
                                          {area, state, country})
                              : FormatXml("\t\t<Location Area=\"%s\" CountryCode=\"%s\"/>\r\n", {area, country});
    else
        location_ = withState ? FormatXml("\t\t<Location City=\"%s\" StateCode=\"%s\" CountryCode=\"%s\"/>\r\n",
                                          {city, state, country})
                              : FormatXml("\t\t<Location City=\"%s\" CountryCode=\"%s\"/>\r\n", {city, country});

    // The booking form: its fields after the property code are the same for every property.
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    // The head stops inside the open quote of the propcode value. ReadProperty adds the escaped
    // property code there, and the first characters of bookingTail_ close the quote, so the three
    // parts only make a valid form in that order.
    bookingHead_ = std::string(kFormPageHead) + "<form method=\"post\" action=\"http://" +
                   EscapeHtml(SiteHost(kEngine, "ReservationsHost")) +
                   "/servlet/reservations.AvailabilityXML\">\n<input type=\"hidden\" name=\"propcode\" value=\"";
    bookingTail_ = "\">\n";
    // Values are escaped because they may come from the search key; the names are literals of this
    // method and need no escaping.
    auto field = [&](std::string_view name, const std::string& value) {
        bookingTail_ += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + EscapeHtml(value) + "\">\n";
    };
    field("remote", affiliate_);
    field("inmonth", FormatInt(in.month));
    // Days have two digits and months don't: 5 March gives inmonth "3" and inday "05".
    field("inday", FormatText("%02d", {in.day}));
    field("inyear", FormatInt(in.year));
    field("numadults", FormatInt(ctx_.nAdults));
    field("numchildren", FormatInt(ctx_.nChildren));
    field("outmonth", FormatInt(out.month));
    field("outday", FormatText("%02d", {out.day}));
    field("outyear", FormatInt(out.year));
    field("numrooms", FormatInt(ctx_.nRooms));
    bookingTail_ += "</form>\n" + WaitingTextFormPage(kEngine);

    std::string body = Body(1), reply;
    PageRepeatGuard guard;
    // Records the first request, so that a later reply that points back to property 1 is
    // recognised as a repeat.
    guard.Sent("POST", "", body);
    while (!Cancelled() && !body.empty()) {
        LogEntry("Sending Request", body);
        reply.clear();
        if (!site_.Send(ctx_, "POST", "/servlet/RequestHandler", body, reply)) {
            LogEntry("Request Failed", reply);
            break;
        }
        LogEntry("Response Received", reply);
        // Cleared before the reply is read: unless the code below finds a further page to ask for,
        // the empty body ends the loop.
        body.clear();
        const TextBlock page(reply);
        // An error reply ends the search but keeps the records of the earlier pages, which still
        // count in the result.
        if (page.Contains("<Error ")) break;
        // With a Total of 70, the replies name 30, 60 and 70 as LastProp: the first two lead to
        // Body(31) and Body(61), and the third ends the search because 70 is not below 70.
        const long long total = LeadingInt(Attribute(page, "PropertyList", "Total"));
        const long long last = LeadingInt(Attribute(page, "PropertyList", "LastProp"));
        if (total > 0) {
            // There is no check for a cancelled search inside this loop: the properties of a reply
            // that has arrived are all read, and the outer loop stops before the next request.
            BlockWalker properties(page, {kProperty});
            while (properties.Next()) ReadProperty(properties.Block());
        }
        // The upper bound keeps `last` + 1 within an int; a negative number can't name a page and
        // ends the search.
        if (last < total && last >= 0 && last < 0x7fffffff) {
            body = Body(static_cast<int>(last) + 1);
            // A reply that names an earlier page again would have the search go round for ever.
            if (guard.Sent("POST", "", body)) break;
        }
    }
    return poster_.Count();
}

// Fills one record from the attributes of a property's block, with rates in US dollars, and posts
// it with its booking form. Run must have built bookingHead_ and bookingTail_ first.
void LodgingXmlSearch::ReadProperty(const TextBlock& block) {
    auto rec = NewRecord(ctx_);
    std::string name = Attribute(block, "Property", "Name");
    ReplaceAll(name, "&amp;", "&");
    rec->szHotelName = name;
    rec->szStreet = Attribute(block, "Address", "Line1");
    rec->szCity = Attribute(block, "Address", "City");
    const std::string state = Attribute(block, "Address", "StateCode");
    rec->szState = state.empty() ? std::string("n/a") : state;
    // At most nine characters of the postal code are kept; a missing one stays an empty string,
    // which substr accepts.
    rec->szZip = Attribute(block, "Address", "PostalCode").substr(0, 9);
    rec->dRating = LeadingDouble(Attribute(block, "Property", "HotelRating"));
    const std::string chain = Attribute(block, "Property", "ChainCode");
    const std::string code = Attribute(block, "Property", "PropCode");
    // Without a ChainCode the chain may stand in front of the property code: "HI;12345" gives
    // chain "HI" and property "12345". If the site does name a chain, the code is kept whole,
    // semicolon included. A semicolon at the very end gives an empty property code, since substr
    // allows a start equal to the length.
    const std::size_t semicolon = code.find(';');
    if (chain.empty() && semicolon != std::string::npos) {
        rec->szChainCode = code.substr(0, std::min<std::size_t>(semicolon, 9));
        rec->szPropertyCode = code.substr(semicolon + 1, 19);
    } else {
        rec->szChainCode = chain.substr(0, 9);
        rec->szPropertyCode = code.substr(0, 19);
    }
    // At most one of the three flags is set; a missing or different source leaves all of them
    // false.
    const std::string source = Attribute(block, "Property", "RateSource");
    rec->bRateSourceLDC = EqualsNoCase(source, "LDC");
    rec->bRateSourceLDP = EqualsNoCase(source, "LDP");
    rec->bRateSourceGTA = EqualsNoCase(source, "GTA");

    // `baseRate` stays in the property's own currency, for the log and the test for a positive
    // rate; `base` is the same rate in US dollars and is what the nights receive.
    const double baseRate = LeadingDouble(Attribute(block, "Property", "Rate"));
    const double base = ToUsd(baseRate, Attribute(block, "Property", "CurrencyCode"), ctx_);
    if (const std::size_t list = block.Find("<RateList"); list != TextBlock::npos) {
        std::size_t at = list;
        bool more = true;
        // The nth Rate element belongs to the nth night, and nights beyond the list keep the base
        // rate: for three nights with a base of 80 and the rates 90 and 95, the result is 90, 95,
        // 80.
        for (double& night : rec->pNightlyRates) {
            night = base;
            // Once no Rate is left, `at` no longer holds a position in the block, so the remaining
            // nights must not search on from it.
            if (!more) continue;
            // The blank in "<Rate " keeps the search from matching "<RateList" itself.
            at = block.Find("<Rate ", at + 1);
            if (at == TextBlock::npos) {
                more = false;
                continue;
            }
            // Attribute reads from the start of the text it gets, so the block is cut to begin at
            // this night's element; otherwise every night would get the first rate.
            const TextBlock rate = block.Sub(at);
            night = ToUsd(LeadingDouble(Attribute(rate, "Rate", "Amount")), Attribute(rate, "Rate", "CurrencyCode"), ctx_);
        }
    } else if (baseRate > 0) {
        for (double& night : rec->pNightlyRates) night = base;
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {rec->szHotelName.str(), rec->szStreet.str(), baseRate, rec->dSubtotal}));
    // Records without a positive subtotal are dropped unless the caller asked for them. Written as
    // a negated "greater than", the test also drops a subtotal that is not a number.
    if (!postWithoutRate_ && !(rec->dSubtotal > 0)) return;
    ApplyDefaultTaxes(*rec, ctx_);
    std::string page = bookingHead_;
    // The form gets the code as the site sent it, not the split and shortened parts stored in the
    // record.
    AppendEscapedHtml(page, code);
    page += bookingTail_;
    SetBookingPage(*rec, std::move(page));
    poster_.Post(std::move(rec));
}


// ---------------------------------------------------------------------------------------------
// The result pages

constexpr std::string_view kResultHeader = " class=\"result-header\">";
// ReadAddress starts right behind this text, where the street begins, so the marker has to end
// exactly there.
constexpr std::string_view kAddressTable =
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\"><tr><td colspan=\"2\">";
constexpr std::string_view kHotelPage = "/servlet/reservations.AvailabilityXML";
constexpr std::string_view kRefresh = "<meta http-equiv=\"refresh\"";
constexpr std::string_view kNextResults = "Next Results</a>";
constexpr std::string_view kInterstitial = "/cgi-bin/interstitial.cgi";
constexpr std::string_view kSoldOut = "There are no rooms available for the dates you selected.";
constexpr std::string_view kRoomRate = "<strong>Room Rate</strong></td><td width=\"5%\">&nbsp;</td><td>";
// The closing blank belongs to the marker: the month's name then starts right behind it, where
// DrillDown begins to read the date.
constexpr std::string_view kRateChange = "Rate change beginning on ";
constexpr std::string_view kChangeAmount = "td width=\"9%\" align=\"right\">";
constexpr std::string_view kTripAmount = "<td align=\"right\" nowrap=\"\"><strong>";
// The placeholders are filled by position, so the argument list in Run must follow this order, in
// which the parts of the two dates are scattered among the other fields.
constexpr std::string_view kCitywideFormat =
    "/servlet/reservations.CitywideAvailabilityXML?inyear=%d&formSubmit.x=40&esa=&remote=%s&state=%s&inmonth=%d"
    "&city=%s&formSubmit.y=4&garea=%s&country=%s&numrooms=%d&inday=%d&outyear=%d&outday=%d&numchildren=%d"
    "&outmonth=%d&numadults=%d";

// An amount the site writes before a currency text: converted unless the `width` bytes at `at` are
// `usd` (ignoring case).
double SiteAmount(double amount, const TextBlock& text, std::size_t at, std::string_view usd,
                  const SiteSearchContext& ctx) {
    // The currency text must start exactly at `at`. An amount of 100 followed by `usd` stays 100;
    // followed by anything else, at an exchange rate of 0.75, it becomes 75.
    return EqualsNoCase(text.Slice(at, at + usd.size()), usd) ? amount : amount * ctx.dCurrencyExchangeRate;
}

// Run fetches one result page after another, ReadBlocks splits each into hotels, and ReadBlock
// makes a record of each, calling DrillDown for the hotel's own rates when the conditions are met.
// Result pages and drill-down share one `site_`, whose port and TLS setting therefore change
// during a search.
class LodgingHtmlSearch {
public:
    LodgingHtmlSearch(SiteSearchContext& ctx, bool cancelFirstSearch)
        : ctx_(ctx), poster_(ctx), log_(LodgingLog()), cancelFirstSearch_(cancelFirstSearch),
          booking_("http://" + SiteHost(kEngine, "ReservationsHost"), "", 1, kEngine) {
        site_.host = SiteHost(kEngine, "ReservationsHost");
        site_.port = 80;
        site_.attempts = 3;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    // Reads the page's hotel blocks; false when the search ends here (its first search cancelled).
    bool ReadBlocks(const TextBlock& page);
    void ReadBlock(const TextBlock& block, std::size_t nameStart);
    // The hotel's own rates; true when the record keeps the site's taxes and total.
    bool DrillDown(const std::string& hotelPath, HOTEL_ROOM_INFO& rec);
    void ReadAddress(const TextBlock& block, std::size_t at, HOTEL_ROOM_INFO& rec) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    bool cancelFirstSearch_;
    SiteRequest site_;
    RefreshTemplate booking_;  // "http://" + the reservations host + the hotel's path
};

int LodgingHtmlSearch::Run() {
    const std::string key = ctx_.szSearchKey.str();
    // A full market search goes out without an affiliate. The values read with `toEnd` false count
    // only if an "&" follows them in the key.
    const std::string_view affiliate = ctx_.bFullMarketSearch ? std::string_view() : KeyValue(key, "remote=", false);
    const std::size_t countryAt = key.find("country=");
    // Everything behind "country=" is taken, to the end of the key, so the country has to be the
    // key's last part. The 8 is the length of "country=".
    const std::string_view country =
        countryAt == std::string::npos ? std::string_view() : std::string_view(key).substr(countryAt + 8);
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string path = FormatText(kCitywideFormat, {in.year, affiliate, KeyValue(key, "state=", false), in.month,
                                                    KeyCity(key), KeyValue(key, "garea=", false), country, ctx_.nRooms,
                                                    in.day, out.year, out.day, ctx_.nChildren, out.month, ctx_.nAdults});
    PageRepeatGuard guard;
    guard.Sent("GET", path, "");
    std::string reply;
    while (!Cancelled() && !path.empty()) {
        reply.clear();
        // DrillDown uses the same request object over TLS, so each result page sets the plain
        // connection again.
        site_.port = 80;
        site_.secure = false;
        if (!site_.Send(ctx_, "GET", path, "", reply)) break;
        log_.Entry(reply);
        // The path must be found anew in each reply; a page with neither a refresh nor a next link
        // leaves it empty and ends the loop.
        path.clear();
        const TextBlock page(reply);
        if (const std::size_t refresh = page.Find(kRefresh); refresh != TextBlock::npos) {
            if (const auto url = page.Between("URL=", "\"", refresh)) {
                path = *url;
                // Send takes a path and the host separately, so scheme and host are removed from
                // an absolute address.
                ReplaceAll(path, "http://", "");
                ReplaceAll(path, site_.host, "");
            }
        }
        // False means a search that was to stop at its first hotel: it reports 0 and follows no
        // further page.
        if (!ReadBlocks(page)) return 0;
        // The link's address stands well ahead of its text, so the search back starts about a
        // hundred bytes before it. The comparison keeps the unsigned subtraction from wrapping on
        // a very short page. A next link found here replaces the target of a refresh.
        if (const std::size_t next = page.Find(kNextResults); next != TextBlock::npos && next >= 100) {
            const std::size_t link = page.FindBackNoCase(kInterstitial, next - 100 + 1);
            if (link != TextBlock::npos && link > 100)
                if (const auto text = page.UpTo(link, "\"")) {
                    path = *text;
                    ReplaceAll(path, "&amp;", "&");
                }
        }
        if (!path.empty() && guard.Sent("GET", path, "")) break;  // a page that leads back to one already read
    }
    return poster_.Count();
}

bool LodgingHtmlSearch::ReadBlocks(const TextBlock& page) {
    // The search's own separator marks the hotels if it has at least two characters and this is no
    // full market search; otherwise the result header does.
    const std::string_view marker =
        !ctx_.bFullMarketSearch && ctx_.szSearchSeparator.str().size() >= 2 ? std::string_view(ctx_.szSearchSeparator.str())
                                                                          : kResultHeader;
    BlockWalker hotels(page, {marker});
    while (!Cancelled()) {
        if (!hotels.Next()) {
            poster_.PageDone();
            break;
        }
        // Reached only when the page has a hotel. A page without one, such as a refresh page,
        // still returns true, so Run can go on to the page it leads to.
        if (cancelFirstSearch_) return false;
        ReadBlock(hotels.Block(), marker.size());
    }
    return true;
}

// `nameStart` is the marker's length: the block begins with the marker and the hotel's name
// follows at once.
void LodgingHtmlSearch::ReadBlock(const TextBlock& block, std::size_t nameStart) {
    auto rec = NewRecord(ctx_);
    if (const auto name = block.UpTo(nameStart, "<")) {
        std::string n = DecodeNameEntities(*name);
        ReplaceEach(n, {{" (Sc)", ""}, {" (Vri)", ""}});
        rec->szHotelName = TrimTextRight(n);
    }
    double price = 0.0;
    if (const std::size_t dollar = block.FindChar('$', nameStart); dollar != TextBlock::npos) {
        const std::size_t lt = block.FindChar('<', dollar + 1);
        if (lt != TextBlock::npos) {
            price = ParseAmount(block.Slice(dollar + 1, lt));
            // The page names the currency shortly after the amount; without "USD" in the next 60
            // bytes the price is taken as foreign and converted.
            if (block.Slice(lt, lt + 60).find("USD") == std::string_view::npos) price *= ctx_.dCurrencyExchangeRate;
        }
    }
    if (const std::size_t address = block.Find(kAddressTable); address != TextBlock::npos)
        ReadAddress(block, address + kAddressTable.size(), *rec);
    // Each full star adds 1 and half stars add 0.5 once, however many there are: three full stars
    // and a half give 3.5.
    double stars = 0.0;
    for (std::size_t at = block.Find("star_full.gif", nameStart); at != TextBlock::npos;
         at = block.Find("star_full.gif", at + 1))
        stars += 1.0;
    if (block.Contains("star_half.gif")) stars += 0.5;
    rec->dRating = stars;
    // The result page has a single price, so every night gets it: 89 for three nights makes a
    // subtotal of 267. DrillDown may replace these figures below.
    for (double& night : rec->pNightlyRates) night = price;
    rec->dSubtotal = SumNightlyRates(*rec);

    bool siteFigures = false;
    if (const std::size_t hotel = block.Find(kHotelPage); hotel == TextBlock::npos) {
        // A hotel without a link to its own page can't be booked, so its price is taken back.
        for (double& night : rec->pNightlyRates) night = 0.0;
        rec->dSubtotal = 0.0;
    } else if (const auto link = block.UpTo(hotel, "\"")) {
        std::string hotelPath(*link);
        // The section suffix is itself written with "&amp;", so it stands ahead of the general
        // replacement, after which it would no longer match.
        ReplaceEach(hotelPath, {{"&amp;section=5#map", ""}, {"#selectroom", ""}, {"&amp;", "&"}});
        // Set before the drill-down, so the record keeps its booking page even when the hotel's
        // own pages can't be read.
        SetBookingPage(*rec, booking_.Fill(hotelPath));
        if (g_bLodgingComDrillDown && ctx_.nNights > 1 && ctx_.bConsumer) siteFigures = DrillDown(hotelPath, *rec);
    }
    // Skipped after a drill-down that set the taxes and total itself, as the default taxes would
    // replace the site's figures.
    if (!siteFigures) ApplyDefaultTaxes(*rec, ctx_);
    poster_.PostIf(PassesWebRule(*rec) || ctx_.bAliasMode, std::move(rec));
}

// Reads "street<br>city, state&nbsp;zip<" from `at` on. Each part is stored as soon as it is
// known, so an address that breaks off keeps the parts before the break.
void LodgingHtmlSearch::ReadAddress(const TextBlock& block, std::size_t at, HOTEL_ROOM_INFO& rec) const {
    TextCursor c(block, at);
    const std::string_view street = c.ReadUpTo("<br>");
    const std::string_view city = c.SkipPast("<br>").ReadUpTo(",");
    // One test covers all the steps above, because a cursor that has failed once stays failed.
    // Street and city are therefore set together or not at all.
    if (!c) return;
    rec.szStreet = TrimText(street);
    rec.szCity = TrimText(RemoveChars(city, ","));
    const std::size_t comma = c.Pos();
    // Starting two bytes behind the comma passes over a "&nbsp;" directly after it: in
    // "Reno,&nbsp;NV&nbsp;89501" this finds the second one, and the slice "&nbsp;NV" loses its
    // leading entity below.
    const std::size_t nbsp = block.Find("&nbsp;", comma + 2);
    if (nbsp == TextBlock::npos) return;
    std::string state = RemoveChars(block.Slice(comma + 1, nbsp), "\r\n,");
    ReplaceAll(state, "&nbsp;", "");
    state = std::string(TrimText(state));
    // Anything longer than two letters is taken for a state's full name and turned into its code.
    if (state.size() > 2) StateNameToCode(state, ctx_.nLocationID);
    rec.szState = state;
    // The 6 is the length of "&nbsp;".
    const auto zip = block.UpTo(nbsp + 6, "<");
    if (!zip) return;
    std::string z = RemoveChars(*zip, "\r\n ");
    ReplaceAll(z, "&nbsp;", "");
    rec.szZip = std::string(TrimText(z)).substr(0, 9);
}

// Reads the hotel's page, then sends its reservation form on to get the confirmation page with the
// real rates. On false the caller adds default taxes to whatever rates the record then holds: the
// result page's price if this stopped early, or the rates read here.
bool LodgingHtmlSearch::DrillDown(const std::string& hotelPath, HOTEL_ROOM_INFO& rec) {
    std::string reply;
    site_.port = 80;
    site_.secure = false;
    if (Cancelled() || !site_.Send(ctx_, "GET", hotelPath, "", reply)) return false;
    const TextBlock hotel(reply);
    if (hotel.Contains(kSoldOut)) {
        // A rate of -1 marks the sold-out nights. Returning true keeps the caller from working out
        // taxes on these marks.
        for (double& night : rec.pNightlyRates) night = -1.0;
        rec.dSubtotal = rec.dTotal = -1.0;
        rec.dTaxes = 0.0;
        return true;
    }
    const std::size_t action = hotel.Find("https://" + site_.host + "/servlet/reservations.ConfirmXML");
    if (action == TextBlock::npos) return false;
    // The form is found from its target address: the nearest "<form" before it and the first
    // "</form>" after it.
    const std::size_t formStart = hotel.FindBackNoCase("<form", action);
    const std::size_t formEnd = hotel.Find("</form>", action);
    if (formStart == TextBlock::npos || formEnd == TextBlock::npos) return false;
    std::string path = "/servlet/reservations.ConfirmXML?";
    // Collects the form's names and values in pairs, in page order, until the cursor finds no
    // further pair. Each pair brings its own "&", so the query begins with "?&".
    TextCursor fields(hotel.Sub(formStart, formEnd));
    for (;;) {
        const std::string_view name = fields.SkipPast("name=\"").ReadUpTo("\"");
        const std::string_view value = fields.SkipPast("value=\"").ReadUpTo("\"");
        if (!fields) break;
        path += "&";
        path += name;
        path += "=";
        path += value;
    }

    reply.clear();
    site_.port = 443;
    site_.secure = true;
    // The fields travel in the query, and the body of the POST is empty.
    const bool sent = !Cancelled() && site_.Send(ctx_, "POST", path, "", reply);
    // Put back before the result is tested, so a failed request doesn't leave the shared
    // connection settings on TLS.
    site_.port = 80;
    site_.secure = false;
    if (!sent) return false;
    const TextBlock confirm(reply);
    if (const std::size_t at = confirm.Find(kRoomRate); at != TextBlock::npos) {
        // In "120.00 in USD" the amount ends at the first blank, and the currency text starts one
        // byte behind it.
        const std::size_t from = at + kRoomRate.size();
        if (const std::size_t blank = confirm.FindChar(' ', from); blank != TextBlock::npos) {
            const double rate = SiteAmount(ParseAmount(confirm.Slice(from, blank)), confirm, blank + 1, "in USD", ctx_);
            for (double& night : rec.pNightlyRates) night = rate;
        }
    }
    const std::time_t checkIn = CheckInTime(ctx_);
    std::size_t from = 0;
    // Each change sets its amount from its date to the end of the stay, so on later nights a later
    // entry on the page overrides an earlier one. In a four-night stay at 100, a change to 130
    // that starts two steps after check-in gives 100, 100, 130, 130.
    for (std::size_t change = confirm.Find(kRateChange, from); change != TextBlock::npos;
         change = confirm.Find(kRateChange, from)) {
        TextCursor c(confirm, change + kRateChange.size());
        const int month = MonthFromName(c.ReadUpTo(" "));
        const long long day = LeadingInt(c.Advance(1).ReadUpTo(","));
        // In "May 12, 2030" the cursor now stands on the comma; the year is the four characters
        // from two bytes behind it.
        const std::size_t comma = c.Pos();
        const long long year = LeadingInt(confirm.Slice(comma + 2, comma + 6));
        const std::string_view amountText = c.SkipPast(kChangeAmount).ReadUpTo("&nbsp;");
        if (!c) break;
        // Moved past this entry before anything below can skip it; otherwise the loop would find
        // the same entry again without end.
        from = c.Pos();
        double amount = SiteAmount(ParseAmount(amountText), confirm, c.Pos(), "&nbsp;USD", ctx_);
        if (amount > 999.98 && amount < 1000) amount = 0.0;  // the site's mark of a night without a rate
        std::tm tm{};
        tm.tm_year = static_cast<int>(year) - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = static_cast<int>(day);
        // Noon stays on the same date when daylight saving moves the clock by an hour, and -1 lets
        // mktime find out whether it applies.
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        const std::time_t date = std::mktime(&tm);
        // The month needs its own test, because mktime accepts month 0 and quietly turns it into
        // December of the year before.
        if (month < 1 || date == static_cast<std::time_t>(-1)) continue;
        // Whole steps of a day from the check-in to the change, within the stay: a change dated
        // outside it touches no night outside the stay's.
        const double steps = std::ceil(std::difftime(date, checkIn) / 86400.0);
        // The limits are tested on the double, so only a value within the stay is ever converted
        // to int. A change at or before the check-in covers all nights, and one at or after the
        // last night's end covers none.
        const int first = steps <= 0 ? 0 : steps >= ctx_.nNights ? ctx_.nNights : static_cast<int>(steps);
        for (int i = first; i < ctx_.nNights; ++i) rec.pNightlyRates[static_cast<std::size_t>(i)] = amount;
    }
    // Summed again because the nights may have changed; if the page gave no rate, they still hold
    // the result page's price.
    rec.dSubtotal = SumNightlyRates(rec);

    if (confirm.Contains("Total Purchase Price for this Trip") || confirm.Contains("Total Room Cost for this Trip")) {
        if (const std::size_t at = confirm.Find(kTripAmount); at != TextBlock::npos) {
            const std::size_t from2 = at + kTripAmount.size();
            if (const std::size_t nbsp = confirm.Find("&nbsp;", from2); nbsp != TextBlock::npos) {
                const double total = SiteAmount(ParseAmount(confirm.Slice(from2, nbsp)), confirm, nbsp, "&nbsp;USD", ctx_);
                // The site's total is used only if it exceeds the nights by at least 1. With
                // nights of 330, a total of 363.50 gives taxes of 33.50, while 330.40 is ignored
                // and the default taxes apply.
                if (total > rec.dSubtotal && total - rec.dSubtotal >= 1.0) {
                    rec.dTotal = total;
                    rec.dTaxes = total - rec.dSubtotal;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

// `postWithoutRate` also lets through the properties whose subtotal is not positive. A null
// context gives 0 without a search.
int SearchLodgingXml(SiteSearchContext* ctx, bool postWithoutRate) {
    if (!ctx) return 0;
    LodgingXmlSearch search(*ctx, postWithoutRate);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

// With `cancelFirstSearch` the search stops at the first hotel it finds, posts nothing and returns
// 0.
int SearchLodgingHtml(SiteSearchContext* ctx, bool cancelFirstSearch) {
    if (!ctx) return 0;
    LodgingHtmlSearch search(*ctx, cancelFirstSearch);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// A static object, so the engines register themselves at program start. There are no rows as for
// the other sites: both functions take an extra flag and are entered by their own fields, for the
// site thread to choose from.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .hosts = {{"XmlHost", "xml.lodgingcom.test"}, {"ReservationsHost", "reservations.lodgingcom.test"}},
    .settings = {{"InterfacePassword", kDefaultInterfacePassword, true}},
    .lodgingXml = SearchLodgingXml,
    .lodgingHtml = SearchLodgingHtml,
});

}  // namespace
