// The HotelClub engines (site name "HotelClub").
//
// SearchHotelClub reads the site's result pages: each hotel link starts a block with the hotel's
// name and a price cell per night; the pages go on while a page offers the next one. In the
// administrators' alias mode each hotel's map page gives its address. A stay that begins less than
// four days from now is searched through the site's partner XML interface instead
// (SearchHotelClubXml): one request over TLS, one attribute row per hotel with the stay's total.
// Both give one record per hotel with a refresh page to the site's booking.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "HotelClub";
constexpr std::string_view kDefaultHotelMarker = "/DirectHotel.asp";
// Deliberately cut off inside the class name, so it matches a heading cell whatever follows "c-";
// ReadBlock then looks for the ">" that ends the tag before it reads the cell's text.
constexpr std::string_view kCell = "<th class=c-";
constexpr std::string_view kRow = "<z:row ";
constexpr std::string_view kResultsFormat =
    "/SearchResults.asp?inDay=%d&inMonth=%d&inYear=%d&outDay=%d&outMonth=%d&outYear=%d&searchBy=Criteria"
    "&country=%s&star5=ON&star4=ON&star3=ON&city=%s&hotelName=&suburb=";
constexpr std::string_view kXmlFormat =
    "/xml/SearchResultsRoomType.asp?pid=%s&pwd=%s&star5=ON&star4=ON&star3=ON&city=%s&Checkin=%d-%d-%d"
    "&Checkout=%d-%d-%d&RoomType=%d&DisplayCurrency=USD";
constexpr std::string_view kXmlBookingFormat =
    "http://%s/ExternalSEL.asp?affid=%s&redirfile=SearchResults.asp&hotelID=%s&inDay=%d&inMonth=%02d&inYear=%d"
    "&outDay=%d&outMonth=%02d&outYear=%d";
constexpr int kXmlDays = 4;  // stays that begin sooner go through the XML interface

// ---------------------------------------------------------------------------------------------
// The result pages

class HotelClubSearch {
public:
    explicit HotelClubSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), booking_("http://" + SiteHost(kEngine, "WebHost"), "", 2, kEngine) {
        site_.host = SiteHost(kEngine, "WebHost");
        site_.port = 80;
        site_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    void ReadBlock(const TextBlock& block, std::size_t markerSize);
    void ReadMapPage(std::string_view link, const std::string& name, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    // Shared by the result pages and the map pages, which set http11 differently just before they
    // send.
    SiteRequest site_;
    RefreshTemplate booking_;  // "http://" + the web host + the hotel's link
};

// Splits the search key at its last comma, so "Springfield, IL, United States" gives the city
// "Springfield, IL" and the country "United States"; a key with no comma, or nothing after it,
// falls back to "United States". It then reads page after page, and a failed request ends the
// search with the hotels posted so far still counted.
int HotelClubSearch::Run() {
    const std::string key = ctx_.szSearchKey.str();
    const std::size_t comma = key.rfind(',');
    const std::string city(TrimText(comma == std::string::npos ? std::string_view(key) : std::string_view(key).substr(0, comma)));
    std::string country = comma == std::string::npos ? std::string() : std::string(TrimText(key.substr(comma + 1)));
    if (country.empty()) country = "United States";

    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string base = FormatText(kResultsFormat, {in.day, in.month, in.year, out.day, out.month, out.year, country, city});
    // The format itself holds no blank or comma, so escaping the finished path changes just the
    // city and country: "Springfield, IL" becomes "Springfield%2C+IL".
    ReplaceEach(base, {{" ", "+"}, {",", "%2C"}});

    const std::string_view marker = HotelMarkerOf(ctx_, kDefaultHotelMarker);
    std::string path = base, reply;
    for (int page = 1; !Cancelled() && !path.empty();) {
        reply.clear();
        // Set again for every page, because in alias mode ReadMapPage leaves this shared request
        // on HTTP/1.1 while the hotels of the page before are read.
        site_.http11 = false;
        if (!site_.Send(ctx_, "GET", path, "", reply)) break;
        // Emptied once the page is fetched and filled again only when a next page is offered,
        // which is what ends the loop.
        path.clear();
        const TextBlock text(reply);
        BlockWalker hotels(text, {marker});
        while (!Cancelled() && hotels.Next()) ReadBlock(hotels.Block(), marker.size());
        // Counted up before the test, so the text looked for names the page to come: after the
        // first page that is "Reload('page',2)", and "&page=2" is added. The number is added to
        // base, not to the last path, so page arguments don't pile up.
        ++page;
        if (text.Contains(FormatText("Reload('page',%d)", {page}))) path = FormatText("%s&page=%d", {base, page});
    }
    return poster_.Count();
}

// Expects a block that starts at the marker, so the text up to the first ">" is the hotel's link
// from its leading slash on, ready to follow the host in the booking address. A block without a
// closed link or a name gives no record.
void HotelClubSearch::ReadBlock(const TextBlock& block, std::size_t markerSize) {
    const std::size_t close = block.FindChar('>', 0);
    if (close == TextBlock::npos) return;
    const std::string_view link = block.Slice(0, close);
    // A link that wraps another tag, such as an image, carries no name of its own and is passed
    // over.
    if (block.At(close + 1) == '<') return;
    const auto rawName = block.UpTo(close + 1, "<");
    const std::string_view name = rawName ? TrimText(*rawName) : std::string_view();
    if (name.empty()) return;
    auto rec = NewRecord(ctx_);
    rec->szHotelName = name;
    if (ctx_.bAliasMode) ReadMapPage(link, std::string(name), *rec);

    // Two heading cells, then a cell per night.
    std::size_t cell = block.Find(kCell, std::max(close, markerSize));
    // From here cell rests on the second heading cell. The loop below steps forward before it
    // reads, so its first step lands on the first night.
    if (cell != TextBlock::npos) cell = block.Find(kCell, cell + 1);
    for (double& night : rec->pNightlyRates) {
        // When the page shows fewer cells than the stay has nights, the remaining rates keep their
        // initial value and add nothing to the subtotal.
        if (cell == TextBlock::npos) break;
        cell = block.Find(kCell, cell + 1);
        if (cell == TextBlock::npos) break;
        const std::size_t gt = block.FindChar('>', cell);
        if (gt == TextBlock::npos) break;
        if (const auto rate = block.UpTo(gt + 1, "<")) night = ParseAmount(*rate);
        rec->dSubtotal += night;
    }
    ApplyDefaultTaxes(*rec, ctx_);
    SetBookingPage(*rec, booking_.Fill(link));
    poster_.PostIf(PassesWebRule(*rec) || ctx_.bAliasMode, std::move(rec));
}

// Takes the hotel id from the text after the link's last "=" and reads the map page in its fixed
// order: the name with a line break tag, the street line, the city line, the state up to a blank,
// the zip up to the next tag. Each part is stored as soon as it is read, so a page that breaks off
// keeps the parts before the break.
void HotelClubSearch::ReadMapPage(std::string_view link, const std::string& name, HOTEL_ROOM_INFO& rec) {
    const std::size_t eq = link.rfind('=');
    if (eq == std::string_view::npos || Cancelled()) return;
    const std::string path =
        FormatText("/Advantage/files/map.asp?id=%s&sa=1&sai=1&HasMap=False", {link.substr(eq + 1)});
    std::string reply;
    site_.http11 = true;
    if (!site_.Send(ctx_, "GET", path, "", reply)) return;
    const TextBlock map(reply);
    TextCursor c(map);
    // The name must stand on the map page exactly as on the result page, trimmed; otherwise the
    // cursor fails and the test after the street read leaves the address unfilled.
    c.SkipPast(name + "<br />");
    const std::string_view street = c.ReadUpTo("\n");
    if (!c) return;
    std::string s = FixStreetText(TrimText(street));
    TitleCase(s);
    rec.szStreet = s;
    // ReadUpTo stops on its end mark, so Advance(1) steps over it before the next part is read.
    const std::string_view city = c.Advance(1).ReadUpTo("\n");
    if (!c) return;
    std::string t(TrimText(city));
    TitleCase(t);
    rec.szCity = t;
    const std::string_view state = c.Advance(1).ReadUpTo(" ");
    if (!c) return;
    rec.szState = std::string(TrimText(state)).substr(0, 10);
    const std::string_view zip = c.Advance(1).ReadUpTo("<");
    if (!c) return;
    rec.szZip = std::string(TrimText(zip)).substr(0, 10);
}

// ---------------------------------------------------------------------------------------------
// The XML interface

class HotelClubXmlSearch {
public:
    explicit HotelClubXmlSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugHotelClub != 0, std::string(kEngine)) {
        site_.host = SiteHost(kEngine, "XmlHost");
        site_.port = 443;
        site_.secure = true;
        site_.attempts = 3;
        site_.noCookies = true;
        // The request path carries the partner id and the password, so masking is in place before
        // Run makes its first log entry.
        log_.MaskSettingsOf(kEngine);
        partnerId_ = SiteSetting(kEngine, "PartnerId");
        // The booking link differs from hotel to hotel in the hotel id only.
        const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
        // The control character \x01 holds the place of the hotel id. Splitting the finished
        // address there gives a first part ending in "hotelID=" and a second starting with
        // "&inDay=", and ReadRow only has to put the id between them.
        const std::string url = FormatText(kXmlBookingFormat, {SiteHost(kEngine, "BookingHost"), partnerId_, "\x01",
                                                               in.day, in.month, in.year, out.day, out.month, out.year});
        const std::size_t hole = url.find('\x01');
        booking_.emplace(url.substr(0, hole), url.substr(hole + 1), 2, kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    void ReadRow(const TextBlock& row, bool unitedStates);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest site_;
    std::string partnerId_;
    // Optional because its two parts are worked out in the constructor's body; the constructor
    // always fills it, and ReadRow relies on that.
    std::optional<RefreshTemplate> booking_;
};

// Unlike the page search, this one skips leading commas and ends the city at the first comma after
// them. A failed request or a reply without the ok mark returns 0.
int HotelClubXmlSearch::Run() {
    const std::string key = ctx_.szSearchKey.str();
    std::size_t start = key.find_first_not_of(',');
    if (start == std::string::npos) start = key.size();
    std::size_t end = key.find(',', start);
    if (end == std::string::npos) end = key.size();
    std::string city = key.substr(start, end - start);
    ReplaceEach(city, {{" ", "+"}, {"/", "%2F"}, {"(", "%28"}, {")", "%29"}});
    // With no country in the key the search gives npos; the minimum turns that into the key's
    // length, so substr yields an empty text instead of throwing.
    const std::size_t countryStart = std::min(key.find_first_not_of(',', end), key.size());
    const std::string_view country = std::string_view(key).substr(countryStart);

    // Two and three adults map to their own number, four or more to 4, and anything else to 1; six
    // adults therefore ask for type 4.
    const int roomType = ctx_.nAdults == 2 ? 2 : ctx_.nAdults == 3 ? 3 : ctx_.nAdults >= 4 ? 4 : 1;
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    const std::string path =
        FormatText(kXmlFormat, {partnerId_, SiteSetting(kEngine, "PartnerPassword"), city,
                                in.year, in.month, in.day, out.year, out.month, out.day, roomType});
    log_.Entry("");
    std::string reply;
    if (!site_.Send(ctx_, "GET", path, "", reply)) return 0;
    log_.Entry(reply);
    const TextBlock text(reply);
    if (!text.Contains("<!--ok-->") && !text.Contains("<!--OK-->")) return 0;
    const bool unitedStates = EqualsNoCase(country, "United States");
    BlockWalker rows(text, {kRow});
    while (rows.Next()) ReadRow(rows.Block(), unitedStates);
    return poster_.Count();
}

void HotelClubXmlSearch::ReadRow(const TextBlock& row, bool unitedStates) {
    // The prices below are divided by the number of nights.
    if (ctx_.nNights < 1) return;
    auto attribute = [&](std::string_view name) { return GetXmlAttribute(row.Text(), 0, "z:row", name, '\''); };
    const std::string availability = attribute("Availability");
    // A row whose availability starts with 2 or more is dropped, except in alias mode, for a user
    // with bCendantUser set, or in a full-market search.
    if (LeadingInt(availability) >= 2 && !ctx_.bAliasMode && !ctx_.bCendantUser && !ctx_.bFullMarketSearch) return;

    auto rec = NewRecord(ctx_);
    std::string name = attribute("Hotel");
    ReplaceEach(name, {{"&#x26;", "&"}, {"&#x27;", "'"}});
    rec->szHotelName = name;
    rec->nHotelClubStars = static_cast<int>(LeadingInt(attribute("Rating")));

    const std::string address = attribute("Address");
    rec->szState = "";
    // The street is the text before the carriage return, and the next line starts two characters
    // on. In "Boston,MA 02110" the comma ends the city, the two characters after it are the state,
    // and the zip starts four places after the comma. Without a comma the first blank separates.
    // An address with no carriage return leaves street, city and zip unset.
    if (const std::size_t cr = address.find('\r'); cr != std::string::npos) {
        rec->szStreet = address.substr(0, cr);
        const std::size_t second = std::min(cr + 2, address.size());
        std::size_t sep = address.find(',', second);
        if (sep == std::string::npos) sep = address.find(' ', second);
        if (sep != std::string::npos) {
            rec->szCity = TrimText(std::string_view(address).substr(second, sep - second));
            rec->szState = TrimText(std::string_view(address).substr(sep + 1, 2));
            // substr throws when its start lies past the end, so a line that stops at the state
            // leaves the zip unset.
            if (sep + 4 <= address.size()) rec->szZip = std::string(TrimText(address.substr(sep + 4))).substr(0, 9);
        }
    }

    const double total = ParseAmount(attribute("DisplayCurrencyTotal"));
    const int nights = ctx_.nNights;
    double night = 0.0;
    // In the United States the total is taken as the price before tax: 250 for three nights gives
    // a nightly 83, and tax at dTaxRate is added on top. Elsewhere no tax is added and the nightly
    // rate is rounded up to 84, which raises the subtotal to 252.
    if (unitedStates) {
        rec->dSubtotal = total;
        night = std::floor(total / nights);
        rec->dTaxes = total * ctx_.dTaxRate;
        rec->dTotal = total + rec->dTaxes;
    } else {
        night = std::ceil(total / nights);
        rec->dSubtotal = night * nights;
        rec->dTaxes = 0.0;
        rec->dTotal = rec->dSubtotal;
    }
    for (int i = 0; i + 1 < nights; ++i) rec->pNightlyRates[static_cast<std::size_t>(i)] = night;
    // The last night takes what is left, so the rates add up to dSubtotal: 83, 83 and 84 for the
    // 250 above. For a single night the loop does nothing and this line sets the whole price.
    rec->pNightlyRates.back() = rec->dSubtotal - night * (nights - 1);

    SetBookingPage(*rec, booking_->Fill(attribute("HotelID")));
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {rec->szHotelName.str(), rec->szStreet.str(), night, rec->dSubtotal}));
    poster_.PostIf(rec->dSubtotal > 0 || ctx_.bAliasMode, std::move(rec));
}

}  // namespace

int SearchHotelClubXml(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HotelClubXmlSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

// Picks the search by the time left: three days and 23 hours truncate to 3 and go to the XML
// interface, while four full days go to the result pages. A check-in time already past gives zero
// or less and also takes the XML way.
int SearchHotelClub(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    // Whole days from now to the check-in, truncated.
    if ((CheckInTime(*ctx) - EngineNow()) / 86400 < kXmlDays) return SearchHotelClubXml(ctx);
    HotelClubSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// Only SearchHotelClub is listed as a site row, since it chooses the XML search itself. WebHost
// serves the result pages and their booking links, BookingHost the booking links of the XML
// search.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{kEngine, SearchHotelClub}},
    .hosts = {{"WebHost", "www.hotelclub.test"}, {"BookingHost", "booking.hotelclub.test"},
              {"XmlHost", "xml.hotelclub.test"}},
    .settings = {{"PartnerId", "7341", true}, {"PartnerPassword", "qeltronia", true}},
});

}  // namespace
