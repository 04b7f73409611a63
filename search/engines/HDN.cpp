// The HDN engine (site name "HDN").
//
// It posts the site's hotel search form for the city and the stay, reads one hotel per marker block
// (the name, one price cell per night, the secure booking link) and follows the site's "next page"
// link. The next page always has the same address: the site serves it from the search's session,
// which the shared cookie store carries. In the administrators' alias mode it also reads each
// hotel's information page for the address.
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kSearchPath = "/HDN/HotelSearch.jsp";
constexpr std::string_view kNextPagePath = "/HDN/SrchRslt.jsp?paging=NEXT";
constexpr std::string_view kNextPageLink = "SrchRslt.jsp?paging=NEXT";
constexpr std::string_view kHotelMarker = "<font class=\"gray13bold\"><a href=\"hotelinfo.jsp";
constexpr std::string_view kNightCell = "<td width=\"47\" height=\"20\" align=center bgcolor=\"#D7E7F4\" class=\"text\">";
constexpr std::string_view kInfoLink = "hotelinfo.jsp";
constexpr std::string_view kBookingPath = "/HDN/booking.jsp";
constexpr std::string_view kDefaultAffiliateId = "Roomfinch";

// The markers of a result page, by their place in its index.
enum PageMarker : std::size_t { kHotel, kNight, kBooking, kNext };

// Where the header block of a reply ends (the start of its body).
std::size_t BodyStart(std::string_view reply) {
    std::size_t p = reply.find("\r\n\r\n");
    return p == std::string_view::npos ? 0 : p + 4;
}

class HdnSearch {
public:
    explicit HdnSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost("HDN", "WebHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
        bookingLink_ = "https://" + request_.host + std::string(kBookingPath);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string SearchBody() const;
    // Reads the hotels of a result page; true when the page links to a next one.
    bool ReadPage(const TextBlock& page);
    void ReadHotel(const MarkerIndex& index, std::size_t markerPos, std::string_view rawName, std::size_t nameEnd,
                   std::size_t blockEnd);
    void ReadAddress(const TextBlock& block, std::size_t markerPos, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string bookingLink_;
};

std::string HdnSearch::SearchBody() const {
    std::string body = FormatText(
        "s_hotelName=&s_hotelCode=&s_hotelRating=00&cityName=%s&stateName=&request=S&search=1&nextPage=SrchRslt.jsp"
        "&selectedDate2=&hotelName=&hotelRange=0&hotelNameSearch=&month=%d&day=%d&year=%d&nbrNights=%d&nbrRooms=%d"
        "&nbrAdults=%d&nbrChildren=%d&aff_Id=",
        {ctx_.szSearchKey.str(), ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nRooms, ctx_.nAdults,
         ctx_.nChildren});
    body += SiteSetting("HDN", "AffiliateId");
    return EncodeValue(body, kBlanksPercent20);
}

int HdnSearch::Run() {
    std::string verb = "POST", path(kSearchPath), body = SearchBody();
    // The page before the current one is kept to tell a site that shows the same page again (its
    // next page always has the same address) from one that moves on.
    std::string replies[2];
    for (int page = 0; !Cancelled() && !path.empty(); ++page) {
        std::string& reply = replies[page % 2];
        const std::string& previous = replies[(page + 1) % 2];
        reply.clear();
        const bool sent = request_.Send(ctx_, verb, path, body, reply);
        path.clear();
        body.clear();
        if (!sent) break;
        if (page > 0 && std::string_view(reply).substr(BodyStart(reply)) ==
                            std::string_view(previous).substr(BodyStart(previous)))
            break;  // the same page again: the site would never end
        const bool next = ReadPage(TextBlock(reply));
        poster_.PageDone();
        if (next) {
            verb = "GET";
            path = kNextPagePath;
        }
    }
    return poster_.Count();
}

bool HdnSearch::ReadPage(const TextBlock& page) {
    const std::string_view marker = HotelMarkerOf(ctx_, kHotelMarker);
    const MarkerIndex index(page, {marker, kNightCell, bookingLink_, kNextPageLink});
    BlockWalker hotels(index, {std::size_t{kHotel}});
    while (!Cancelled() && hotels.Next()) {
        TextCursor name(page, hotels.Start() + marker.size());
        name.SkipPast(">");
        std::string_view rawName = name.ReadUpTo("<");
        if (!name) break;  // no name ends on the rest of the page
        hotels.EndAfter(name.Pos());  // the block ends at the next marker after the name
        ReadHotel(index, hotels.Start(), rawName, name.Pos(), hotels.End());
    }
    return !Cancelled() && index.Contains(kNext);
}

void HdnSearch::ReadHotel(const MarkerIndex& index, std::size_t markerPos, std::string_view rawName,
                          std::size_t nameEnd, std::size_t blockEnd) {
    const TextBlock block = index.Text().Sub(0, blockEnd);
    auto rec = NewRecord(ctx_);
    rec->szHotelName = DecodeNameEntities(TrimText(rawName));
    if (ctx_.bAliasMode) ReadAddress(block, markerPos, *rec);

    std::size_t from = nameEnd;
    for (double& rate : rec->pNightlyRates) {
        const std::size_t cell = index.Find(kNight, from, blockEnd);
        if (cell == TextBlock::npos) break;  // this night and the later ones stay 0
        from = cell + kNightCell.size();
        rate = ReadPriceUpTo(block, from).value_or(0.0);
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);

    if (std::size_t link = index.Find(kBooking, nameEnd, blockEnd); link != TextBlock::npos)
        if (auto url = block.UpTo(link, "\"")) SetBookingUrl(*rec, std::string(*url));
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
}

// The hotel's information page: "KEY=value&" pairs.
void HdnSearch::ReadAddress(const TextBlock& block, std::size_t markerPos, HOTEL_ROOM_INFO& rec) {
    TextCursor link(block, markerPos);
    link.SkipTo(kInfoLink);
    std::string_view path = link.ReadUpTo("\"");
    if (!link || Cancelled()) return;
    std::string reply;
    if (!request_.Send(ctx_, "GET", "/HDN/" + std::string(path), "", reply)) return;
    const TextBlock info(reply);
    auto value = [&](std::string_view key) { return info.Between(key, "&"); };
    if (auto v = value("ADDR_DESTINATION=")) rec.szStreet = TrimText(*v);
    if (auto v = value("CITY_DESTINATION=")) {
        std::string city(TrimText(*v));
        TitleCase(city);
        rec.szCity = city;
    }
    if (auto v = value("STATE_DESTINATION=")) rec.szState.Assign(TrimText(*v), 9);
    if (auto v = value("ZD=")) rec.szZip.Assign(TrimText(*v), 9);
}

}  // namespace

int SearchHDN(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HdnSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "HDN",
    .rows = {{"HDN", SearchHDN}},
    .hosts = {{"WebHost", "www.hdn.test"}},
    .settings = {{"AffiliateId", kDefaultAffiliateId}},
});

}  // namespace
