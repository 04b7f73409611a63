// The National Reservation Bureau engine (site name "National Reservation Bureau"): the bureau's
// availability servlet.
//
// One form POST of the stay and the city returns XML: a "<hotel>" element per hotel (its name,
// address, stars, base rate and currency) holding a "<room>" element per offer (its type, booking
// address, a "<RATE>" per night, the stay's tax amount and total charge). One record per room offer,
// taxed by the bureau's own amount.
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "NRB";
constexpr std::string_view kPath = "/servlets/NRBHotels.NRBAvailabilityRoomfinchRec";
constexpr std::string_view kHotelMarker = "<hotel>";
constexpr std::string_view kRoomMarker = "<room>";
constexpr std::string_view kRate = "<RATE>";
constexpr std::string_view kBodyFormat =
    "InDate=%02d-%02d-%d&checkOutDate=%02d-%02d-%d&city=%s&adults=%d&child=%d&roomNum=%d&HotelName=ALL&Star=ALL";

// An amount as the bureau writes it: a leading "$" left out.
double BureauAmount(std::string_view text) {
    if (!text.empty() && text.front() == '$') text.remove_prefix(1);
    return ParseAmount(text);
}

class NrbSearch {
public:
    explicit NrbSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx), log_(g_bDebugNrb != 0, "NRB") {
        request_.host = SiteHost(kEngine, "BureauHost");
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        request_.noCookies = true;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    // What a hotel element gives each of its room records.
    struct Hotel {
        std::string name, currency;
        Address address;
        double stars = 0.0, baseRate = 0.0;
    };

    std::string Body() const;
    void ReadHotel(const TextBlock& block);
    void ReadRoom(const Hotel& hotel, const TextBlock& room);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
};

std::string NrbSearch::Body() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    const std::string body = FormatText(kBodyFormat, {in.day, in.month, in.year, out.day, out.month, out.year,
                                                      ctx_.szSearchKey.str(), ctx_.nAdults, ctx_.nChildren, ctx_.nRooms});
    return EncodeValue(body, kBlanksPlus);
}

int NrbSearch::Run() {
    log_.Entry("");
    std::string reply;
    if (!request_.Send(ctx_, "POST", kPath, Body(), reply)) return 0;
    log_.Entry(reply);
    const TextBlock text(reply);
    if (!text.Contains(kHotelMarker)) return -1;  // no hotel: the bureau's answer to a search it cannot serve
    BlockWalker hotels(text, {kHotelMarker});
    while (hotels.Next()) ReadHotel(hotels.Block());
    return poster_.Count();
}

void NrbSearch::ReadHotel(const TextBlock& block) {
    Hotel hotel;
    hotel.name = ElementText(block, "hotelName");
    hotel.address.city = ElementText(block, "city");
    hotel.address.state = ElementText(block, "state_province");
    hotel.address.zip = CutToField(ElementText(block, "zipcode"), 10);
    hotel.address.country = ElementText(block, "country");
    hotel.address.street = ElementText(block, "streetAddress1");
    std::string stars = ElementText(block, "stars");
    ReplaceAll(stars, "ST", "");
    hotel.stars = ParseAmount(stars);
    hotel.currency = ElementText(block, "currencyCode");
    hotel.baseRate = ToUsd(BureauAmount(ElementText(block, "baseRate")), hotel.currency, ctx_);

    // Each room's reads stay inside the room: up to the next room, or the hotel's end.
    ForwardFinder rooms(block, kRoomMarker);
    for (std::size_t room = rooms.Find(0); room != TextBlock::npos;) {
        const std::size_t next = rooms.Find(room + 1);
        ReadRoom(hotel, block.Sub(room, next));
        room = next;
    }
}

void NrbSearch::ReadRoom(const Hotel& hotel, const TextBlock& room) {
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.name;
    CopyAddress(hotel.address, *rec);
    rec->dNrbRating = hotel.stars;
    rec->szRoomType = ElementText(room, "type");
    std::string url = ElementText(room, "bookUrl");
    ReplaceAll(url, "&amp;", "&");
    if (HasWebScheme(url)) SetBookingUrl(*rec, std::move(url));  // never a script or file link

    // The base rate for every night the room does not price itself.
    std::size_t from = 0;
    for (double& night : rec->pNightlyRates) {
        night = hotel.baseRate;
        const std::size_t rate = from == TextBlock::npos ? from : room.Find(kRate, from);
        if (rate == TextBlock::npos) {
            from = TextBlock::npos;
            continue;
        }
        const std::size_t start = rate + kRate.size();
        const auto text = room.UpTo(start, "<");
        if (text) night = ToUsd(BureauAmount(*text), hotel.currency, ctx_);
        from = start;
    }
    rec->dTaxes = ToUsd(ParseAmount(ElementText(room, "TAXRATE")), hotel.currency, ctx_);
    rec->dTotal = ToUsd(ParseAmount(ElementText(room, "TOTALCHARGE")), hotel.currency, ctx_);
    rec->dSubtotal = rec->dTotal - rec->dTaxes;
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], Rating[%.0lf], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {hotel.name, hotel.address.street, hotel.stars, hotel.baseRate, rec->dSubtotal}));
    poster_.PostIf(rec->dSubtotal > 0 || ctx_.bAliasMode, std::move(rec));
}

}  // namespace

int SearchNRB(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    NrbSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"National Reservation Bureau", SearchNRB}},
    .hosts = {{"BureauHost", "www.nrb.test"}},
});

}  // namespace
