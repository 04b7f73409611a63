// The RoomStar engine (site name "RoomStar").
//
// It posts the search form of the area that the search key names, reads one hotel per marker block
// (the hotel page's link, which is also the booking link, the name and one price per night) and
// follows the numbered result pages. In the administrators' alias mode it also reads each hotel's
// page for the address.
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kHotelMarker = "<td align=center valign=middle bgcolor=003399> <center>";
constexpr std::string_view kLink = "a href=";
constexpr std::string_view kFont = "<font >";
constexpr std::string_view kPrice = "$";
constexpr std::string_view kResultPage = "Result Page:";
constexpr std::string_view kServlet = "/servlet";
constexpr std::string_view kAddress = "<tr><td nowrap align=center colspan=3>";

// The values are positions in the marker list that Run gives the MarkerIndex, so both must keep
// the same order: kPriceAt is 3 because kPrice is the fourth marker there.
enum PageMarker : std::size_t { kHotel, kLinkAt, kFontAt, kPriceAt, kResultPageAt };

class RoomStarSearch {
public:
    explicit RoomStarSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost("RoomStar", "WebHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
        // Serves two ways: put in front of links that lack the host, and cut off again when a
        // hotel's page is requested by its path.
        hostUrl_ = "http://" + request_.host;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    void ReadAddress(const std::string& path, HOTEL_ROOM_INFO& rec);
    // The next result page's path after page `page`; "" when there is none.
    std::string NextPath(const MarkerIndex& index, int page) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string hostUrl_;
};

int RoomStarSearch::Run() {
    std::string verb = "POST";
    std::string path = FormatText("/servlet/search/%s/search.html", {ctx_.szSearchKey.str()});
    // The month goes out one lower than nMonth, so a 3 is sent as 2; day and year go unchanged.
    std::string body = FormatText("admm=%d&addd=%d&adyy=%d&nn=%d&nr=%d&na=%d&nc=%d",
                                  {ctx_.nMonth - 1, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nRooms, ctx_.nAdults,
                                   ctx_.nChildren});
    PageRepeatGuard guard;
    // The opening request is recorded too, so the guard knows every request of the page loop from
    // the first one on.
    guard.Sent(verb, path, body);
    std::string reply;
    for (int page = 1; !Cancelled() && !path.empty(); ++page) {
        reply.clear();
        const bool sent = request_.Send(ctx_, verb, path, body, reply);
        // Both are emptied once sent: the later pages are fetched by GET without a body, and only
        // a path found below keeps the loop going.
        path.clear();
        body.clear();
        if (!sent) break;
        const TextBlock text(reply);
        const std::string_view marker = HotelMarkerOf(ctx_, kHotelMarker);
        const MarkerIndex index(text, {marker, kLink, kFont, kPrice, kResultPage});
        BlockWalker hotels(index, {std::size_t{kHotel}});
        while (!Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
        poster_.PageDone();
        if (Cancelled()) break;
        // The argument is the number of the page wanted, not of the one just read: after page 1
        // the link numbered 2 is looked up.
        std::string next = NextPath(index, page + 1);
        if (next.empty() || guard.Sent("GET", next, "")) break;  // no further page, or one already read
        verb = "GET";
        path = std::move(next);
    }
    return poster_.Count();
}

// Posts at most one record for the block from start to end. A block without a complete link, a
// second font tag or a closed name is dropped before a record is made.
void RoomStarSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    // Cut at the end only, so that positions from the index hold in it as well while no read runs
    // on into the next hotel.
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t linkAt = index.Find(kLinkAt, start, end);
    if (linkAt == TextBlock::npos) return;
    const std::size_t linkStart = linkAt + kLink.size();
    const auto link = block.UpTo(linkStart, ">");
    if (!link) return;
    // The name follows the second font tag after the link; the first one is only stepped over.
    const std::size_t font1 = index.Find(kFontAt, linkStart + link->size(), end);
    const std::size_t font2 = font1 == TextBlock::npos ? font1 : index.Find(kFontAt, font1 + kFont.size(), end);
    if (font2 == TextBlock::npos) return;
    const std::size_t nameStart = font2 + kFont.size();
    const auto rawName = block.UpTo(nameStart, "<");
    if (!rawName) return;

    auto rec = NewRecord(ctx_);
    rec->szHotelName = DecodeNameEntities(TrimText(*rawName));
    // The hotel's page: its link as the page gives it, with the site's address in front of a link
    // that does not name the site.
    std::string url = link->find(request_.host) != std::string_view::npos ? std::string(*link)
                                                                           : hostUrl_ + std::string(*link);
    if (ctx_.bAliasMode) {
        // Works on a copy, since url is still needed whole for the booking link. If the address
        // cannot be read, the hotel is still handled with its rates.
        std::string path = url;  // the hotel's page on the site
        ReplaceAll(path, hostUrl_, "");
        ReadAddress(path, *rec);
    }
    if (HasWebScheme(url)) SetBookingUrl(*rec, std::move(url));  // never a script or file link

    std::size_t from = nameStart;
    // The nth dollar sign after the name is the nth night. When the signs run out, the remaining
    // nights keep their initial value; a sign without a readable price gives 0 for that night and
    // the next is still read, so 80, unreadable, 90 becomes 80, 0, 90.
    for (double& rate : rec->pNightlyRates) {
        const std::size_t dollar = index.Find(kPriceAt, from, end);
        if (dollar == TextBlock::npos) break;
        from = dollar + 1;
        rate = ReadPriceUpTo(block, from).value_or(0.0);
    }
    // Summed before the next steps, so that the taxes and the web rule see a record with its
    // subtotal.
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
}

// Fills the record as far as the page can be read: a failure after the street leaves the street
// set and the other fields untouched.
void RoomStarSearch::ReadAddress(const std::string& path, HOTEL_ROOM_INFO& rec) {
    std::string reply;
    if (Cancelled() || !request_.Send(ctx_, "GET", path, "", reply)) return;
    TextCursor c{TextBlock(reply)};
    std::string_view street = c.SkipPast(kAddress).ReadUpTo("<");
    if (!c) return;
    rec.szStreet = FixStreetText(TrimText(street));
    std::string_view city = c.SkipPast(">").ReadUpTo(",");
    if (!c) return;
    rec.szCity = TrimText(city);
    // Counts from the comma that ended the city: in "Reno, NV" the comma and the blank are skipped
    // and the next two bytes, "NV", are taken.
    rec.szState = TextBlock(reply).Slice(c.Pos() + 2, c.Pos() + 4);
    rec.szZip = "n/a";
}

std::string RoomStarSearch::NextPath(const MarkerIndex& index, int page) const {
    const std::size_t resultPage = index.Find(kResultPageAt);
    if (resultPage == TextBlock::npos) return {};
    const TextBlock text = index.Text();
    // The bracket before the number and the tag after it make the match exact, so page 2 is not
    // found in the link of page 12. The second form covers a number wrapped in a font tag inside
    // its link.
    std::size_t at = text.Find(">" + FormatInt(page) + "</a>", resultPage);
    if (at == TextBlock::npos) at = text.Find(">" + FormatInt(page) + "</font></a>", resultPage);
    if (at == TextBlock::npos) return {};
    // The link's target stands before its number, so the search runs backwards to the nearest
    // servlet path; from "<a href=/servlet/x>2</a>" it yields "/servlet/x". An empty result ends
    // the loop in Run.
    const std::size_t servlet = text.FindBackNoCase(kServlet, at + 1);
    if (servlet == TextBlock::npos || servlet == 0) return {};
    auto path = text.UpTo(servlet, ">");
    return path ? std::string(*path) : std::string();
}

}  // namespace

int SearchRoomStar(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    RoomStarSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The engine name and the "WebHost" key must match those the RoomStarSearch constructor passes to
// SiteHost.
const RegisterEngineSite kRegistered({
    .engine = "RoomStar",
    .rows = {{"RoomStar", SearchRoomStar}},
    .hosts = {{"WebHost", "www.roomstar.test"}},
});

}  // namespace
