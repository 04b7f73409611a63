// The Travelweb engine (the site-list name of search/SiteNames.h).
//
// It loads the site's start page for the search form's address and its token, posts the hotel
// search and reads the result list hotel by hotel, following the list's numbered page links. Each
// hotel gives one record with one rate for every night and a booking link on the site. A hotel the
// list shows without a price is priced from its detail page; in the administrators' alias mode the
// detail page also gives the address.
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = kSiteNameTravelweb;
constexpr std::string_view kDefaultHotelMarker = "<div class=\"hotelInfoBlock_a\">";
constexpr std::string_view kSearchAction = "action=\"/tweb/searchHotels.do";
constexpr std::string_view kToken = "name=\"jsk\" value=\"";
constexpr std::string_view kDetailLink = "/tweb/hotelOverviewGuide.do";
constexpr std::string_view kListPrice = "<span class=\"hotelPrice\">";
constexpr std::string_view kDetailPrice = "<td class=\"rrt_cellB\">";
constexpr std::string_view kBookingLink = "/tweb/rateSelection.do";
constexpr std::string_view kListings = "hotelListings.do";
constexpr std::string_view kDetailAddress = "<td width=\"60%\">";
constexpr std::string_view kNameYourOwn = "Name Your Own";

// The markers of a result page, by their place in its index (the first is the search's).
enum PageMarker : std::size_t { kHotel, kDetail, kPrice, kBooking };

class TravelwebSearch {
public:
    explicit TravelwebSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        site_.host = SiteHost(kEngine, "SiteHost");
        site_.port = 80;
        site_.attempts = 3;
        site_.noProxy = true;  // no request of this site goes through the proxy
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    // Sends a request of the result list (HTTP/1.0) or of a detail page (HTTP/1.1).
    bool Send(bool http11, std::string_view verb, std::string_view path, std::string_view body, std::string& reply) {
        site_.http11 = http11;
        return site_.Send(ctx_, verb, path, body, reply);
    }
    void ReadPage(const TextBlock& page);
    void ReadHotel(const MarkerIndex& index, std::size_t nameStart, std::size_t end);
    void ReadAddress(const TextBlock& detail, HOTEL_ROOM_INFO& rec) const;
    std::string NextPath(const TextBlock& page, int pageNumber) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest site_;
};

int TravelwebSearch::Run() {
    // The start page: the search form's address and its token, without cookies.
    if (Cancelled()) return 0;
    std::string reply;
    site_.http11 = true;
    site_.noCookies = true;
    const bool started = site_.Send(ctx_, "GET", "/tweb/", "", reply);
    site_.noCookies = false;
    if (Cancelled()) return 0;
    std::string action, token;
    if (started) {
        const TextBlock start(reply);
        const std::size_t at = start.Find(kSearchAction);
        if (auto a = at == TextBlock::npos ? std::nullopt : start.UpTo(at + 8, "\"")) action = std::string(*a);
        if (auto t = start.Between(kToken, "\"")) token = std::string(*t);
    }
    if (action.empty()) return -1;

    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string verb = "POST", path = action;
    std::string body = FormatText(
        "jsk=%s&advBasicFilter=&cityID=0&cityName=%s&starRating=-1&checkInDate=%02d/%02d/%d&checkOutDate=%02d/%02d/%d"
        "&searchHotelName=",
        {token, ctx_.szSearchKey.str(), in.month, in.day, in.year, out.month, out.day, out.year});
    int pageNumber = 1;
    while (!Cancelled() && !path.empty()) {
        reply.clear();
        const bool ok = Send(false, verb, path, body, reply);
        path.clear();
        body.clear();
        if (!ok) break;
        ReadPage(TextBlock(reply));
        if (Cancelled()) break;
        ++pageNumber;
        path = NextPath(TextBlock(reply), pageNumber);
        verb = "GET";
    }
    return poster_.Count();
}

void TravelwebSearch::ReadPage(const TextBlock& page) {
    const std::string_view marker = HotelMarkerOf(ctx_, kDefaultHotelMarker);
    const MarkerIndex index(page, {marker, kDetailLink, kListPrice, kBookingLink});
    std::size_t at = index.Find(kHotel);
    while (at != TextBlock::npos && !Cancelled()) {
        // The name: after the first '>' that follows the marker, up to the next '<'.
        const std::size_t close = page.FindChar('>', at + marker.size());
        if (close == TextBlock::npos) return;
        const std::size_t nameStart = close + 1;
        const std::size_t next = index.Find(kHotel, close + 2);
        const std::size_t end = BlockEndAt(next, page.Size());
        ReadHotel(index, nameStart, end);
        // The next block from one byte before this one's end.
        at = next == TextBlock::npos ? next : index.Find(kHotel, end - 1);
    }
}

void TravelwebSearch::ReadHotel(const MarkerIndex& index, std::size_t nameStart, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);  // the reply cut at the block's end
    auto rec = NewRecord(ctx_);
    std::string name(TrimText(block.UpTo(nameStart, "<").value_or(std::string_view())));
    ReplaceAll(name, "#039;", "'");
    ReplaceAll(name, "&amp;", "&");
    rec->szHotelName = name;

    std::string detailLink;
    if (std::size_t d = index.Find(kDetail, nameStart, end); d != TextBlock::npos)
        if (auto link = block.UpTo(d, "\"")) detailLink = std::string(*link);
    std::string detail;
    bool fetched = false;
    auto fetchDetail = [&] {
        fetched = true;
        if (!Cancelled() && !Send(true, "GET", detailLink, "", detail)) detail.clear();
    };
    if (ctx_.bAliasMode && !detailLink.empty()) {
        fetchDetail();
        if (!detail.empty()) ReadAddress(TextBlock(detail), *rec);
    }

    std::optional<std::string_view> priceText;
    std::size_t bookingFrom = nameStart;
    if (std::size_t p = index.Find(kPrice, nameStart, end); p != TextBlock::npos) {
        priceText = block.UpTo(p + kListPrice.size(), "<");
        bookingFrom = p;
    } else {
        if (ctx_.bCendantUser) detailLink.clear();
        if (!detailLink.empty() && !fetched) fetchDetail();
        if (!detail.empty()) priceText = TextBlock(detail).Between(kDetailPrice, "<");
    }
    if (priceText) {
        // A price marked "$" is in dollars; any other is in the location's currency.
        const double rate = !priceText->empty() && priceText->front() == '$'
                                ? ParseAmount(priceText->substr(1))
                                : ParseAmount(*priceText) * ctx_.dCurrencyExchangeRate;
        for (double& night : rec->pNightlyRates) night = rate;
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);

    // A block without a booking link of its own gets no booking URL.
    if (std::size_t b = index.Find(kBooking, bookingFrom, end); b != TextBlock::npos) {
        if (auto link = block.UpTo(b, "\"")) {
            std::string url = "http://" + site_.host + std::string(*link);
            ReplaceAll(url, "&amp;", "&");
            SetBookingUrl(*rec, std::move(url));
        }
    }
    const bool passes = (AllNightsAbove5(*rec) || ctx_.bAliasMode) &&
                        !StartsWithNoCase(rec->szHotelName.str(), kNameYourOwn);
    poster_.PostIf(passes, std::move(rec));
}

void TravelwebSearch::ReadAddress(const TextBlock& detail, HOTEL_ROOM_INFO& rec) const {
    TextCursor c(detail);
    c.SkipPast(kDetailAddress).SkipPast("<br>");
    std::string street = FixStreetText(TrimText(c.ReadUpTo("<br>")));
    if (!c) return;
    TitleCase(street);
    rec.szStreet = street;
    c.Advance(4);
    const std::string_view city = c.ReadUpTo(",");
    if (!c) return;
    rec.szCity = TrimText(city);
    c.Advance(1).SkipWhitespace();
    const std::string_view state = c.ReadUpTo("\n");
    if (!c) return;
    rec.szState.Assign(TrimText(state), 10);
    c.Advance(1).SkipWhitespace();
    const std::string_view zip = c.ReadUpTo(",");
    if (c) rec.szZip.Assign(TrimText(zip), 10);
}

std::string TravelwebSearch::NextPath(const TextBlock& page, int pageNumber) const {
    const std::string link = "&pn=" + FormatInt(pageNumber);
    const std::size_t at = page.Find(link);
    if (at == TextBlock::npos) return {};
    const std::size_t end = at + link.size();
    const std::size_t listings = page.FindBackNoCase(kListings, end);
    if (listings == TextBlock::npos) return {};
    return "/tweb/" + std::string(page.Slice(listings, end));
}

}  // namespace

int SearchTravelweb(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TravelwebSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{kSiteNameTravelweb, SearchTravelweb}},
    .hosts = {{"SiteHost", "www.travelweb.test"}},
});

}  // namespace
