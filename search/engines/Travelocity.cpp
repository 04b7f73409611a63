// The Travelocity engine (site name "Travelocity", TravelSiteID 15).
//
// It loads the site's search page for the site's cookies, posts the advanced hotel search for the
// location and the stay (a city and state in the United States and Canada, an airport or city
// elsewhere), answers the site's location question once, follows its redirects and reads every
// hotel block of every result page: one record per room row that passes the discount and bed rules,
// or, for a hotel without room rows, one record with the first accepted average rate of its detail
// page. Batch rows read only the block of their hotel, on the first page.
#include "search/engines/Travelocity.h"

#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

// Runs a hotel search as a loop of requests: a reply is indexed for its markers, its hotel blocks
// become posted records, and the same reply decides the path, verb and headers of the next
// request. The loop ends when no new path was found, on a cancel, on a failed send or when a
// request would be repeated. The cookies come from the opening page and are gathered before the
// loop; the referrer is set before the hotels are read, because a hotel's detail request quotes
// it. Room rows and detail averages both end in one step that adds the tax, applies the web rule
// and posts.
constexpr std::string_view kRequestPath = "/hotel/HotelAdvancedRequest.do";
constexpr std::string_view kSearchPath = "/hotel/HotelAdvancedSearch.do";
constexpr std::string_view kClarifyPath = "/hotel/HotelClarifyLocation.do";
constexpr std::string_view kBreadCrumbPath = "/hotel/HotelBreadCrumb.do";
// The reply carries its redirect as a quoted assignment in the page text; the path is what stands
// between this marker and the next single quote.
constexpr std::string_view kRedirect = "finurl = '";
constexpr std::string_view kDefaultHotelMarker = "class=\"hsHotelName\"><span class=content-lg>";

// Opens each header block built below. It has no line break at its end, so whatever is appended
// must bring its own.
constexpr std::string_view kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-powerpoint, "
    "application/vnd.ms-excel, application/msword, application/x-shockwave-flash, */*";

// Takes nine values in this order: mode, city, state, arrival month and day, departure month and
// day, adults, hotel name. SearchBody must pass them in step with the placeholders.
constexpr std::string_view kUsCanFormat =
    "sortOrder=3&hotelQKey=0&startIndex=0&showMap=0&resolvedSearchMode=&resolvedAirportCode=&countrySearch=%s"
    "&searchMode=city&city=%s&state=%s&zipCode=&addressLine1=&airport=&poiName=&poiState=+&intlAirport="
    "&dateLeavingMonth=%d&dateLeavingDay=%d&dateReturningMonth=%d&dateReturningDay=%d&pax_cnt=%d&hotelName=%s"
    "&hotelChain=&hotelRating=&distance=&x=71&y=17";
// Takes eight values: there is no state, and the place goes into intlAirport instead of city. The
// blank after "state=" becomes a "+" when SearchBody replaces the blanks of the finished body.
constexpr std::string_view kAllOtherFormat =
    "sortOrder=3&hotelQKey=0&startIndex=0&showMap=0&resolvedSearchMode=&resolvedAirportCode=&countrySearch=%s"
    "&searchMode=airport&city=&state= &zipCode=&addressLine1=&airport=&poiName=&poiState=+&intlAirport=%s"
    "&dateLeavingMonth=%d&dateLeavingDay=%d&dateReturningMonth=%d&dateReturningDay=%d&pax_cnt=%d&hotelName=%s"
    "&hotelChain=&hotelRating=&distance=&x=71&y=17";

// The markers of a result page that are looked for in every hotel block, indexed in one pass; the
// first is the hotel-block marker of the search (the site map's separator, or the site's own).
enum PageMarker {
    // The values are positions in pageMarkers_, from kBlock = 0 to kNextLink = 10. A new marker
    // needs its text at the same position there and a larger MarkerSet size, or the lookups find
    // the wrong text.
    kBlock, kAddressTable, kDiamonds, kStars, kRoomRow, kCheckRates, kRatePrice, kDetailLink, kQuestion, kRedirectMark,
    kNextLink
};
constexpr std::string_view kAddressTableText = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">";
constexpr std::string_view kDiamondsText = "/graphics/diam";
constexpr std::string_view kStarsText = "/graphics/hot_star";
constexpr std::string_view kRoomRowText = "<td class=rmtype rowspan=\"1\">";
constexpr std::string_view kCheckRatesText = "Check Rates and Availability";
constexpr std::string_view kRatePriceText = "<td class=\"rateprice\">";
constexpr std::string_view kDetailLinkText = "/hotel/HotelDetailExtended.do";
constexpr std::string_view kQuestionText = "Choose a Location";
constexpr std::string_view kNextText = "<b>Next";

constexpr std::size_t npos = TextBlock::npos;

// The parts of the site map's search key.
struct SearchKey {
    bool usCan = false;  // "city,state[,choice]"; otherwise an airport or city
    // The choice is the number of the answer to the site's location question. It stays "1" when
    // the key names none, and a key that ends in a second comma makes it empty, which leaves the
    // question unanswered.
    std::string city, state, choice = "1";
};

// Splits at the first two commas: "Las Vegas,NV,2" gives city "Las Vegas", state "NV" and choice
// "2", while "Paris" has no comma and gives only a city with usCan false. The parts are not
// trimmed.
SearchKey ReadSearchKey(std::string_view key) {
    SearchKey k;
    const std::size_t comma = key.find(',');
    if (comma == std::string_view::npos) {
        k.city = std::string(key);
        return k;
    }
    k.usCan = true;
    k.city = std::string(key.substr(0, comma));
    std::string_view rest = key.substr(comma + 1);
    const std::size_t second = rest.find(',');
    // With no second comma the position is npos, so the minimum is 2 and the state is cut to two
    // characters; a comma nearer than that ends it sooner.
    k.state = std::string(rest.substr(0, std::min<std::size_t>(second, 2)));
    if (second != std::string_view::npos) k.choice = std::string(rest.substr(second + 1));
    return k;
}

class TravelocitySearch {
public:
    explicit TravelocitySearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          host_(SiteHost("Travelocity", "SearchHost")),
          log_(g_bDebugTravelocity != 0, "Travelocity"),
          poster_(ctx, FirstRateSignal::kAfterFirstPost),
          marker_(HotelMarkerOf(ctx, kDefaultHotelMarker)),
          key_(ReadSearchKey(ctx.szSearchKey.str())),
          readsAllBlocks_(static_cast<unsigned>(ctx.nPartnerTag) <= 1) {
        request_.host = host_;
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        // The configured link is used only for a consumer search with the link switched on and an
        // address set; otherwise the booking address is built from the main host. NewHotelRecord
        // gives the same address to each record.
        booking_ = ctx.bConsumer && g_bUseTravelocityLink && !g_strTravelocityURL.empty()
                       ? g_strTravelocityURL
                       : "http://" + SiteHost("Travelocity", "MainHost") + "/Hotels/";
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    struct Hotel {
        std::string name;
        Address address;
        int diamonds = 0, stars = 0;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string PlainBlock() const;
    std::string SearchBlock() const;
    std::string FollowUpBlock() const;
    // Starts with the line break that the header blocks leave out, so it can be appended to any of
    // them as it is.
    std::string CookieLine() const { return "\r\nCookie: " + cookies_; }
    void LoadSearchPage(std::string& path);
    std::string SearchBody() const;
    void ReadHotels(const MarkerIndex& index);
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    Address ReadAddress(const TextBlock& block, std::size_t table) const;
    void SummaryRecord(const MarkerIndex& index, std::size_t start, std::size_t end, const Hotel& hotel);
    double DetailAverage(const MarkerIndex& index, std::size_t start, std::size_t end);
    void RoomRecords(const MarkerIndex& index, std::size_t end, std::size_t firstRow, const Hotel& hotel);
    bool RefusedRoom(std::string_view lower) const;
    // A price of a cell: after a leading '$' in dollars, otherwise times the exchange rate.
    double CellPrice(std::string_view text) const;
    std::unique_ptr<HOTEL_ROOM_INFO> NewHotelRecord(const Hotel& hotel) const;
    void PricesAndPost(std::unique_ptr<HOTEL_ROOM_INFO> rec);

    SiteSearchContext& ctx_;
    const std::string host_;
    EngineDebugLog log_;
    RecordPoster poster_;
    SiteRequest request_;
    // Must stay declared before pageMarkers_ and unchanged afterwards: members are initialised in
    // the order of declaration, and the first marker of that set is a view of this string.
    const std::string marker_;
    const SearchKey key_;
    const bool readsAllBlocks_;  // not a batch row: every block and every page
    // The markers of a reply, in the order of PageMarker.
    const MarkerSet<11> pageMarkers_{std::string_view(marker_), kAddressTableText, kDiamondsText, kStarsText, kRoomRowText,
                                     kCheckRatesText, kRatePriceText, kDetailLinkText, kQuestionText, kRedirect, kNextText};
    std::string booking_;

    // Name and value pairs joined by "; ", filled by LoadSearchPage alone; later replies add
    // nothing.
    std::string cookies_;
    // A whole header line without its line break, for the request whose reply is being read.
    std::string referrer_;
    std::string headers_;
    // The search itself is posted; any request that follows it is a GET with an empty body.
    std::string verb_ = "POST";
    bool answered_ = false;  // the location question
    // A member so that its buffer is reused from row to row; the view given to RefusedRoom is good
    // until the next assignment.
    std::string lowerRoom_;
};

std::string TravelocitySearch::PlainBlock() const {
    return std::string(kAccept) + "\r\nAccept-Language: en-us\r\nHost: " + host_ + "\r\nCache-Control: no-cache";
}

std::string TravelocitySearch::SearchBlock() const {
    return std::string(kAccept) + "\r\nReferer: http://" + host_ + std::string(kRequestPath) +
           "\r\nAccept-Language: en-us\r\nHost: " + host_ + "\r\nCache-Control: no-cache";
}

// Needs referrer_ to be set, which Run does once a reply has arrived. Before that the block would
// hold an empty line in the middle of the headers.
std::string TravelocitySearch::FollowUpBlock() const {
    return std::string(kAccept) + "\r\nAccept-Language: en-us\r\nHost: " + host_ + "\r\n" + referrer_ +
           "\r\nCache-Control: no-cache";
}

// Leaves in path the address the search is posted to: the search link found in the page, up to its
// closing quote, or the request path itself when the search is cancelled, the load fails or the
// page has no such link.
void TravelocitySearch::LoadSearchPage(std::string& path) {
    path = std::string(kRequestPath);
    if (Cancelled()) return;
    log_.TaggedEntry(path + "\r\n\r\n", ": Search Request page");
    // A copy, so that switching the cookies off holds for this one request and not for those made
    // from request_ later.
    SiteRequest first = request_;
    first.noCookies = true;
    std::string reply;
    if (!first.Send(ctx_, "GET", path, "", reply)) {
        log_.TaggedEntry("Initial connection to Travelocity failed.\r\n\r\n", ": could not get request page");
        return;
    }
    log_.TaggedEntry(reply, ": Search Request page");
    const TextBlock page(reply);
    const std::size_t search = page.Find(kSearchPath);
    if (auto link = search == npos ? std::nullopt : page.UpTo(search, "\"")) path = std::string(*link);
    // The 12 is the length of "Set-Cookie: ". The value is taken up to the first ";", which drops
    // attributes such as the path: "a=1; path=/" and "b=2; path=/" together give "a=1; b=2".
    for (std::size_t at = page.Find("Set-Cookie: "); at != npos; at = page.Find("Set-Cookie: ", at + 12)) {
        auto value = page.UpTo(at + 12, ";");
        if (!value) break;
        if (!cookies_.empty()) cookies_ += "; ";
        cookies_ += *value;
    }
}

std::string TravelocitySearch::SearchBody() const {
    const StayDay out = CheckOutDay(ctx_);
    std::string name = ctx_.szCurrentHotelName.str();
    // Done on the name alone, before the body is put together: there an ampersand separates
    // fields, and one inside the name would cut it short.
    ReplaceAll(name, "&", "%26");
    const std::string_view mode = key_.usCan ? "UsCan" : "allOther";
    std::string body =
        key_.usCan ? FormatText(kUsCanFormat, {mode, key_.city, key_.state, ctx_.nMonth, ctx_.nDay, out.month, out.day,
                                               ctx_.nAdults, name})
                   : FormatText(kAllOtherFormat,
                                {mode, key_.city, ctx_.nMonth, ctx_.nDay, out.month, out.day, ctx_.nAdults, name});
    ReplaceAll(body, " ", "+");
    return body;
}

int TravelocitySearch::Run() {
    std::string path;
    LoadSearchPage(path);
    std::string body = SearchBody();
    headers_ = SearchBlock();
    PageRepeatGuard pages;
    std::string reply;
    while (!Cancelled() && !path.empty()) {
        // Verb, path and body together identify a request, so links that lead in a circle end the
        // loop.
        if (pages.Sent(verb_, path, body)) break;
        reply.clear();
        // The headers made for a "Next" link come without cookies, so they are added here, just
        // before sending.
        if (!cookies_.empty() && path.find("BreadCrumb") != std::string::npos) headers_ += CookieLine();
        log_.TaggedEntry(path + "\r\n\r\n" + body + "\r\n\r\n", ": Result page");
        SiteRequest send = request_;
        send.extraHeaders = headers_;
        if (!send.Send(ctx_, verb_, path, body, reply)) {
            log_.Entry("Search connection to Travelocity failed.\r\n\r\n");
            break;
        }
        log_.TaggedEntry(reply, ": Result page");
        // The body belongs to the search post alone. The path is cleared below after the referrer
        // has taken it; from then on it is set again only if this reply names a further request.
        body.clear();
        referrer_ = "Referer: http://" + host_ + path;
        path.clear();
        const MarkerIndex index(TextBlock(reply), pageMarkers_);
        const TextBlock page = index.Text();

        // The flag is set before the link is looked for, so the question is dealt with once even
        // if no link is found. For choice "2" the answer is the first clarify link after
        // "2_bullet_a.gif".
        if (!answered_ && !key_.choice.empty() && index.Contains(kQuestion)) {
            answered_ = true;
            const std::size_t bullet = page.Find(key_.choice + "_bullet_a.gif");
            const std::size_t clarify = bullet == npos ? npos : page.Find(kClarifyPath, bullet);
            if (auto link = clarify == npos ? std::nullopt : page.UpTo(clarify, "\"")) {
                path = std::string(*link);
                verb_ = "GET";
                headers_ = PlainBlock() + CookieLine();
            }
        }
        // Comes after the question, so a redirect in the same reply replaces the path chosen
        // there.
        const std::size_t redirect = index.Find(kRedirectMark);
        if (auto link = redirect == npos ? std::nullopt : page.UpTo(redirect + kRedirect.size(), "'")) {
            path = std::string(*link);
            verb_ = "GET";
            headers_ = PlainBlock() + CookieLine();
            SitePause(ctx_, std::chrono::milliseconds(100));
        }

        ReadHotels(index);
        // A path set by the question or a redirect is still followed here; with neither, the path
        // is empty and the loop ends.
        if (!readsAllBlocks_) continue;  // a batch row reads the first result page only
        const std::size_t next = index.Find(kNextLink);
        // The link's address stands before its "Next" text, hence the search backwards from it. A
        // link found here takes the place of a path set above.
        const std::size_t crumb = next == npos ? npos : page.FindBackNoCase(kBreadCrumbPath, next);
        if (auto link = crumb == npos ? std::nullopt : page.UpTo(crumb, ">")) {
            path = std::string(*link);
            verb_ = "GET";
            headers_ = FollowUpBlock();
        }
    }
    return poster_.Count();
}

void TravelocitySearch::ReadHotels(const MarkerIndex& index) {
    // The walker yields the blocks that begin at the hotel marker, the first entry of the marker
    // set. A reply without hotels, such as a redirect, yields none but still counts as a page
    // done.
    BlockWalker blocks(index, {static_cast<std::size_t>(kBlock)});
    while (!Cancelled() && blocks.Next()) ReadHotel(index, blocks.Start(), blocks.End());
    poster_.PageDone();
}

void TravelocitySearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);  // positions of the page, up to the block's end
    const std::size_t nameStart = start + marker_.size();
    const std::size_t nameEnd = block.FindChar('<', nameStart);
    if (nameEnd == npos) return;
    Hotel hotel;
    std::string name(block.Slice(nameStart, nameEnd));
    if (name.find('&') != std::string::npos)
        ReplaceEach(name, {{"&#38;", "&"}, {"&#038;", "&"}, {"&#039;", "'"}, {"&amp;", "&"}});
    hotel.name = std::string(TrimTextRight(name));
    // A batch row wants one hotel, so the others are dropped here, before their address and rooms
    // are read or a detail page is fetched. The comparison needs the entities already decoded.
    if (!readsAllBlocks_ && !EqualsNoCase(hotel.name, ctx_.szCurrentHotelName.str())) return;

    hotel.address = ReadAddress(block, index.Find(kAddressTable, nameEnd, end));
    // The rating is part of the picture's file name, so the digit is read right after the marker.
    // A hotel without the picture keeps 0, and the stars work the same way.
    if (std::size_t d = index.Find(kDiamonds, nameEnd, end); d != npos)
        hotel.diamonds = DigitValue(block.Slice(d + kDiamondsText.size()));
    if (std::size_t s = index.Find(kStars, nameEnd, end); s != npos)
        hotel.stars = DigitValue(block.Slice(s + kStarsText.size()));

    const std::size_t firstRow = index.Find(kRoomRow, start, end);
    if (firstRow != npos)
        RoomRecords(index, end, firstRow, hotel);
    else
        SummaryRecord(index, start, end, hotel);
}

// The address table: the street in its first cell, then "<br>", "City, ST zip".
Address TravelocitySearch::ReadAddress(const TextBlock& block, std::size_t table) const {
    Address a;
    a.state.clear();  // a hotel without an address has no state either
    if (table == npos) return a;
    // For "<td>12 Main St<br>Reno, NV 89501<" the reads give "12 Main St", "Reno", "NV" and
    // "89501". The steps of 4, 2 and 1 pass over "<br>", the comma with its blank, and the blank
    // before the zip. If a read fails, the parts found so far are returned.
    TextCursor c(block, table);
    c.SkipPast("<td>");
    const std::string_view street = c.ReadUpTo("<");
    if (!c) return a;
    a.street = std::string(TrimText(street));
    const std::string_view city = c.Advance(4).ReadUpTo(",");
    if (!c) return a;
    a.city = std::string(TrimText(city));
    const std::string_view state = c.Advance(2).ReadUpTo(" ");
    if (!c) return a;
    a.state = std::string(TrimText(state)).substr(0, 31);
    const std::string_view zip = c.Advance(1).ReadUpTo("<");
    if (c) a.zip = std::string(TrimText(zip)).substr(0, 9);
    return a;
}

std::unique_ptr<HOTEL_ROOM_INFO> TravelocitySearch::NewHotelRecord(const Hotel& hotel) const {
    auto rec = NewRecord(ctx_);
    rec->nPartnerTag = ctx_.nPartnerTag;
    rec->szHotelName = hotel.name;
    CopyAddress(hotel.address, *rec);
    SetBookingUrl(*rec, booking_);
    return rec;
}

double TravelocitySearch::CellPrice(std::string_view text) const {
    text = TrimText(text);
    // "$89.00" gives 89, whatever the exchange rate is; "80" at a rate of 1.25 gives 100. The
    // blanks must be trimmed first, or the sign would not be the first character.
    if (!text.empty() && text[0] == '$') return ParseAmount(text.substr(1));
    return ParseAmount(text) * ctx_.dCurrencyExchangeRate;
}

// Expects text already in lower case, since the words are compared as they stand. Alias mode takes
// any room, and a single adult skips the bed rule but not the discount rule.
bool TravelocitySearch::RefusedRoom(std::string_view lower) const {
    if (ctx_.bAliasMode) return false;
    if (RefusedDiscountRoom(lower, ctx_, false)) return true;
    if (ctx_.nAdults == 1) return false;
    auto has = [&](std::string_view word) { return lower.find(word) != std::string_view::npos; };
    // The words are looked for anywhere in the text: with two beds "2 queen beds" passes and "1
    // king bed" is refused. Bed counts other than 2, 3 and 4 are not checked.
    switch (ctx_.nBeds) {
        case 2:
            return !(has("2") || has("double") || has("twin"));
        case 3:
            return !(has("3") || has("triple"));
        case 4:
            return !(has("4") || has("quad"));
        default:
            return false;
    }
}

void TravelocitySearch::RoomRecords(const MarkerIndex& index, std::size_t end, std::size_t firstRow,
                                    const Hotel& hotel) {
    const TextBlock block = index.Text().Sub(0, end);
    for (std::size_t row = firstRow, next = npos; row != npos && !Cancelled(); row = next) {
        // Found before anything can skip the row, because the loop moves on to this position after
        // a continue as well.
        next = index.Find(kRoomRow, row + 1, end);
        // A row's nights are read inside the row: a row short of a night must not take the next
        // room's price for it.
        const std::size_t rowEnd = next == npos ? end : next;
        TextCursor text(block, row);
        text.SkipPast("&nbsp;");
        const std::string_view roomText = text.ReadUpTo("<");
        if (!text) continue;
        lowerRoom_.assign(roomText);
        MakeLower(lowerRoom_);
        if (RefusedRoom(lowerRoom_)) continue;

        auto rec = NewHotelRecord(hotel);
        rec->bTravelocitySpecialRate = 1;
        rec->szRoomType = TrimText(roomText);
        rec->nTravelocityDiamonds = hotel.diamonds;
        rec->nTravelocityStars = hotel.stars;
        // A night without a price ends the reading of the row. The nights read up to then are
        // still totalled and posted, and the flag then ends the hotel.
        bool complete = true;
        std::size_t from = row;
        for (double& night : rec->pNightlyRates) {
            const std::size_t cell = index.Find(kRatePrice, from, rowEnd);
            auto price = cell == npos ? std::nullopt : block.UpTo(cell + kRatePriceText.size(), "<");
            if (!price) {
                complete = false;
                break;
            }
            night = CellPrice(*price);
            // Moves past the price just read, so that the next night takes the next cell and not
            // the same one again.
            from = cell + kRatePriceText.size() + price->size();
        }
        rec->dSubtotal = SumNightlyRates(*rec);
        PricesAndPost(std::move(rec));
        if (!complete) return;  // the block's further rows are not read
    }
}

void TravelocitySearch::SummaryRecord(const MarkerIndex& index, std::size_t start, std::size_t end,
                                      const Hotel& hotel) {
    double average = 0;
    bool detail = false;
    if (ctx_.bAliasMode) {
        // Alias mode fetches no detail page. The other way to an average needs the rates link in
        // the block and a search that is neither quick nor for a consumer; failing that, the
        // average stays 0 and no record is made.
        average = 10.0;  // a placeholder that takes the hotel to the alias tools
    } else if (index.Contains(kCheckRates, start, end) && !ctx_.bQuickSearch && !ctx_.bConsumer) {
        average = DetailAverage(index, start, end);
        detail = true;
    }
    if (!(average > 0) || Cancelled()) return;
    auto rec = NewHotelRecord(hotel);
    if (!detail) rec->pszBooking.clear();  // the placeholder has no booking address
    // The site gives one average for the stay, so each night gets it: three nights at 80 make a
    // subtotal of 240.
    for (double& r : rec->pNightlyRates) r = average;
    rec->dSubtotal = SumNightlyRates(*rec);
    PricesAndPost(std::move(rec));
}

// The first average rate of the detail page whose rate description the search accepts.
double TravelocitySearch::DetailAverage(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t link = index.Find(kDetailLink, start, end);
    auto path = link == npos ? std::nullopt : block.UpTo(link, "\"");
    if (!path || Cancelled()) return 0;
    SiteRequest detail = request_;
    detail.http11 = false;
    // The referrer is the result page being read, and the cookies are those of the opening page.
    // The settings are changed on a copy, so the result pages keep HTTP/1.1.
    detail.extraHeaders = FollowUpBlock() + CookieLine();
    std::string reply;
    if (!detail.Send(ctx_, "GET", *path, "", reply)) return 0;
    log_.TaggedEntry(std::string(*path) + "\r\n\r\n" + reply, ": Result page");
    const TextBlock page(reply);
    // Searches forward only, which suits the loop because its positions grow. The 12 and 20 used
    // below are the lengths of "Policies</a>" and of this cell's tag.
    ForwardFinder prices(page, "<td class=\"avgrate\">");
    for (std::size_t at = page.Find("Policies</a>"); at != npos; at = page.Find("Policies</a>", at + 1)) {
        auto description = page.UpTo(at + 12, "<");
        if (!description) break;
        const std::size_t cell = prices.Find(at);
        auto price = cell == npos ? std::nullopt : page.UpTo(cell + 20, "<");
        if (!price) break;
        // Only the discount rule is applied here, not the bed rule of the room rows. A refused
        // rate, or one that comes to 0, moves on to the next description; a missing price cell
        // ends the search.
        if (RefusedDiscountRoom(ToLower(TrimText(*description)), ctx_, false)) continue;
        const double average = CellPrice(*price);
        if (average > 0) return average;
    }
    return 0;
}

void TravelocitySearch::PricesAndPost(std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    // With tax included, a location rate of 0.12 and a subtotal of 200 give 0.146 * 200 = 29.20 of
    // tax and a total of 229.20. Otherwise the total equals the subtotal.
    rec->dTaxes = g_bTaxIncluded.load() ? (ctx_.dTaxRate + 0.026) * rec->dSubtotal : 0.0;
    rec->dTotal = rec->dSubtotal + rec->dTaxes;
    if (!PassesWebRule(*rec) || Cancelled()) return;
    // The rank is the record's place among those posted, counted across all pages. It is set after
    // the web rule, so a record held back uses up no rank.
    rec->nTravelocityRank = poster_.Count() + 1;
    poster_.Post(std::move(rec));
}

}  // namespace

// A null context returns 0 without a search. The search object lives for one call, so cookies,
// verb and the answered question start afresh each time.
int SearchTravelocity(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TravelocitySearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The interactive search's row and the batch pipelines' row, the search host and the main host of
// the booking address.
const RegisterEngineSite kRegistered({
    .engine = "Travelocity",
    .rows = {{"Travelocity", SearchTravelocity}},
    .batchRows = {{"Travelocity", SearchTravelocity}},
    .hosts = {{"SearchHost", "travel.travelocity.test"}, {"MainHost", "www.travelocity.test"}},
});

}  // namespace
