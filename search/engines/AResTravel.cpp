// The AResTravel engine (site name "AResTravel").
//
// It asks the site's hotel list for the location and the stay and reads every hotel block of every
// list page. Per hotel it asks the hotel's small map page for the street and city; per room offer it
// reads the description and a price per night, puts the room into the site's cart to learn its
// reservation address, and posts one record with a page that takes the user there. It follows the
// list's "Next" link until the last page.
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

constexpr std::string_view kDisplayName = "AResTravel";
constexpr std::string_view kDefaultHotelMarker = "<h2 class=\"hotel-header\">";
constexpr std::string_view kHotelInfoPath = "/342_hotel-info_";
constexpr std::string_view kRoomDescription = "Room Description";
constexpr std::string_view kRoom = "Room";
constexpr std::string_view kDescRoom = "class=\"desc";
constexpr std::string_view kFirstRoom = "class=\"first";
constexpr std::string_view kDollar = "$";
constexpr std::string_view kCartId = "id=";
constexpr std::string_view kFieldName = "name=\"";
constexpr std::string_view kFieldValue = "value=\"";
constexpr std::string_view kNextLink = ">Next";
constexpr std::string_view kMapAddress = "</strong><br";
constexpr std::string_view kReservation = "location.replace(";
constexpr int kCartPairs = 12;

// The markers of a list page, by their place in its index (the first two depend on the search).
enum PageMarker : std::size_t {
    kHotel,
    kHotelInfo,
    kRoomDescriptionText,
    kRoomText,
    kDesc,
    kFirst,
    kPrice,
    kId,
    kName,
    kValue,
    kNext
};

class AResTravelSearch {
public:
    explicit AResTravelSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          poster_(ctx),
          log_(EngineDebugLog::AtPath(g_bDebugAResTravel != 0,
                                      g_strProgramFolder + "AresTravelDebug-" + FormatInt(g_nSearchID) + ".dbg",
                                      "AResTravel")) {
        web_.host = SiteHost("AResTravel", "WebHost");
        web_.port = 80;
        web_.http11 = false;
        web_.attempts = 3;
        map_ = web_;
        map_.noProxy = true;  // the map pages are fetched directly
        hotelInfo_ = "http://" + web_.host + std::string(kHotelInfoPath);
        log_.MaskSettingsOf("AResTravel");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    struct Hotel {
        std::string name;
        Address address;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string SearchPath() const;
    void ReadPage(const TextBlock& page);
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    Address MapAddress(std::string_view hotelId);
    // The room offers of a block from `from`, each marked by `room`.
    void ReadRooms(const MarkerIndex& index, const Hotel& hotel, PageMarker room, std::size_t from, std::size_t end);
    // The room's cart request from `from` on; "" when its fields cannot all be read.
    std::string CartBody(const MarkerIndex& index, std::size_t from, std::size_t end) const;
    std::string ReservationUrl(const std::string& cartBody);
    std::string NextPath(const MarkerIndex& index) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest web_, map_;
    std::string hotelInfo_;  // "http://<host>/342_hotel-info_": the hotel's id follows
};

std::string AResTravelSearch::SearchPath() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    return FormatText(
        "/342_hotel-list.html?sortBy=&locationSearch=&checkInDate=%02d/%02d/%d&locationID=%s&checkOutDate=%02d/%02d/%d"
        "&numberOfRooms=%d&numberOfAdults=%d&numberOfChildren=%d&hotelName=",
        {in.month, in.day, in.year, ctx_.szSearchKey.str(), out.month, out.day, out.year, ctx_.nRooms, ctx_.nAdults,
         ctx_.nChildren});
}

int AResTravelSearch::Run() {
    std::string path = SearchPath(), reply;
    PageRepeatGuard sent;
    while (!Cancelled() && !path.empty()) {
        // A site whose "Next" leads to a page it has already shown would never end.
        if (sent.Sent("GET", path, "")) break;
        reply.clear();
        const bool ok = web_.Send(ctx_, "GET", path, "", reply);
        path.clear();
        if (!ok) break;
        log_.Entry(reply);
        const TextBlock page(reply);
        const std::string_view marker = HotelMarkerOf(ctx_, kDefaultHotelMarker);
        const MarkerIndex index(page, {marker, hotelInfo_, kRoomDescription, kRoom, kDescRoom, kFirstRoom, kDollar,
                                       kCartId, kFieldName, kFieldValue, kNextLink});
        // Each marker starts a block that runs to the next one, searched from this one's end.
        std::size_t at = index.Find(kHotel);
        while (at != TextBlock::npos && !Cancelled()) {
            const std::size_t next = index.Find(kHotel, at + marker.size());
            const std::size_t end = BlockEndAt(next, page.Size());
            ReadHotel(index, at, end);
            at = next;
        }
        if (!Cancelled()) path = NextPath(index);
    }
    return poster_.Count();
}

void AResTravelSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock page = index.Text();
    const TextBlock block = page.Sub(0, end);  // the reply cut at the block's end
    const std::size_t info = index.Find(kHotelInfo, start, end);
    if (info == TextBlock::npos) return;  // no hotel id: nothing of the block can be read
    TextCursor c(block, info + hotelInfo_.size());
    const std::string_view hotelId = c.ReadUpTo(".");
    c.SkipPast(">");
    const std::size_t nameStart = c.Pos();
    std::string name(c.ReadUpTo("<"));
    if (!c) return;
    ReplaceAll(name, "&#039;", "'");
    Hotel hotel;
    hotel.name = DecodeNameEntities(name);
    if (!Cancelled()) hotel.address = MapAddress(hotelId);

    // "Room Description" heads the rows of the one layout, "Room" those of the other. A block with
    // neither holds no room offers.
    if (std::size_t d = index.Find(kRoomDescriptionText, nameStart, end); d != TextBlock::npos) {
        ReadRooms(index, hotel, kDesc, d, end);
    } else if (std::size_t r = index.Find(kRoomText, nameStart, end); r != TextBlock::npos) {
        ReadRooms(index, hotel, kFirst, r, end);
    }
}

Address AResTravelSearch::MapAddress(std::string_view hotelId) {
    Address address;
    std::string reply;
    const std::string path = "/342_map_" + std::string(hotelId) + ".html?prod=hotel&w=400&h=300";
    if (!map_.Send(ctx_, "GET", path, "", reply)) return address;
    const TextBlock map(reply);
    TextCursor c(map, map.Find(kMapAddress));
    c.SkipPast(kMapAddress).SkipPast(">");
    std::string street = FixStreetText(TrimText(c.ReadUpTo("<")));
    if (!c) return address;
    ReplaceAll(street, "&#039;", "'");
    address.street = std::move(street);
    c.SkipPast(">");
    const std::string_view city = c.ReadUpTo(",");
    if (c) address.city = std::string(TrimText(city));
    return address;
}

void AResTravelSearch::ReadRooms(const MarkerIndex& index, const Hotel& hotel, PageMarker room, std::size_t from,
                                 std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t markerLength = index.Marker(room).size();
    const int nights = std::max(ctx_.nNights, 0);
    std::size_t pos = from;  // the room position
    while (!Cancelled()) {
        const std::size_t marker = index.Find(room, pos, end);
        if (marker == TextBlock::npos) return;
        auto rec = NewRecord(ctx_);
        rec->szHotelName = hotel.name;
        CopyAddress(hotel.address, *rec);

        // The description, or the text of the link it is written as.
        TextCursor c(block, marker + markerLength);
        c.SkipPast(">");
        if (c && StartsWithNoCase(block.Slice(c.Pos(), c.Pos() + 7), "<a href")) c.SkipPast(">");
        const std::size_t descStart = c.Pos();
        const std::string_view description = c.ReadUpTo("<");
        if (!c) return;  // a room that cannot be read ends the block's rooms
        std::string roomType = FixStreetText(TrimText(description));
        TitleCase(roomType);
        rec->szRoomType = roomType;

        // A price per night, up to the next room; a room that shows fewer prices than nights gives
        // its remaining nights the last of its own prices, and one without a price of its own (its
        // first "$" stands beyond the next room's marker) none: a room never takes another's price.
        const std::size_t firstPrice = index.Find(kPrice, descStart, end);
        const std::size_t nextRoom = index.Find(room, descStart, end);
        const std::size_t limit = nextRoom != TextBlock::npos ? nextRoom : (end > 0 ? end - 1 : 0);
        std::size_t price = firstPrice;
        double lastRate = 0.0;
        for (int i = 0; i < nights; ++i) {
            const std::optional<std::string_view> text =
                price == TextBlock::npos || price > limit ? std::nullopt : block.UpTo(price + 1, "<");
            if (!text) {
                for (int k = i; k < nights; ++k) rec->pNightlyRates[static_cast<std::size_t>(k)] = lastRate;
                pos = descStart;
                break;
            }
            lastRate = ParseAmount(*text);
            rec->pNightlyRates[static_cast<std::size_t>(i)] = lastRate;
            pos = price + 1;
            if (i + 1 < nights) price = index.Find(kPrice, price + 1, end);
        }
        if (firstPrice == TextBlock::npos || pos < descStart) pos = descStart;
        rec->dSubtotal = SumNightlyRates(*rec);
        if (firstPrice != TextBlock::npos) ApplyDefaultTaxes(*rec, ctx_);

        const std::string cart = CartBody(index, pos, end);
        const std::string url = cart.empty() || Cancelled() ? std::string() : ReservationUrl(cart);
        // Without a reservation address the record carries no booking page (one that points nowhere
        // would only reload itself).
        if (!url.empty()) SetBookingPage(*rec, RefreshBookingPage(url, 2, kDisplayName));
        poster_.Post(std::move(rec));  // whatever its rates

        if (firstPrice == TextBlock::npos) return;  // nothing priced follows in this block
    }
}

std::string AResTravelSearch::CartBody(const MarkerIndex& index, std::size_t from, std::size_t end) const {
    const TextBlock block = index.Text().Sub(0, end);
    std::size_t at = index.Find(kId, from, end);
    if (at == TextBlock::npos) return {};
    TextCursor c(block, at + kCartId.size());
    c.SkipPast("\"");
    const std::string_view id = c.ReadUpTo("\"");
    if (!c) return {};
    std::string body = "id=";
    body += id;
    std::size_t pos = c.Pos() - id.size();
    for (int i = 0; i < kCartPairs; ++i) {
        const std::size_t name = index.Find(kName, pos, end);
        if (name == TextBlock::npos) return {};
        const std::size_t nameStart = name + kFieldName.size();
        const auto nameText = block.UpTo(nameStart, "\"");
        if (!nameText) return {};
        const std::size_t value = index.Find(kValue, nameStart, end);
        if (value == TextBlock::npos) return {};
        const std::size_t valueStart = value + kFieldValue.size();
        const auto valueText = block.UpTo(valueStart, "\"");
        if (!valueText) return {};
        body += '&';
        body += *nameText;
        body += '=';
        body += *valueText;
        pos = valueStart;
    }
    return body;
}

std::string AResTravelSearch::ReservationUrl(const std::string& cartBody) {
    std::string reply;
    if (!web_.Send(ctx_, "POST", "/342_cart-update.html", cartBody, reply)) return {};
    TextCursor c{TextBlock(reply)};
    c.SkipPast(kReservation).SkipPast("\"");
    const std::string_view url = c.ReadUpTo("\"");
    // Only a web address goes into the user's booking page.
    return c && HasWebScheme(url) ? std::string(url) : std::string();
}

std::string AResTravelSearch::NextPath(const MarkerIndex& index) const {
    const TextBlock page = index.Text();
    const std::size_t next = index.Find(kNext);
    if (next == TextBlock::npos) return {};
    const std::size_t start = page.FindBackNoCase("/342", next);
    if (start == TextBlock::npos) return {};  // no link stands before it
    const auto path = page.UpTo(start, "\"");
    return path ? std::string(*path) : std::string();
}

}  // namespace

int SearchAResTravel(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    AResTravelSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "AResTravel",
    .rows = {{"AResTravel", SearchAResTravel}},
    .hosts = {{"WebHost", "www.arestravel.test"}},
});

}  // namespace
