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
// The elements the offers are read from: each opening tag's beginning and its closing tag.
constexpr std::string_view kName = "<hotelName", kNameEnd = "</hotelName>";
constexpr std::string_view kCity = "<city", kCityEnd = "</city>";
constexpr std::string_view kState = "<state_province", kStateEnd = "</state_province>";
constexpr std::string_view kZip = "<zipcode", kZipEnd = "</zipcode>";
constexpr std::string_view kCountry = "<country", kCountryEnd = "</country>";
constexpr std::string_view kStreet = "<streetAddress1", kStreetEnd = "</streetAddress1>";
constexpr std::string_view kStars = "<stars", kStarsEnd = "</stars>";
constexpr std::string_view kBaseRate = "<baseRate", kBaseRateEnd = "</baseRate>";
constexpr std::string_view kCurrency = "<currencyCode", kCurrencyEnd = "</currencyCode>";
constexpr std::string_view kType = "<type", kTypeEnd = "</type>";
constexpr std::string_view kBookUrl = "<bookUrl", kBookUrlEnd = "</bookUrl>";
constexpr std::string_view kTax = "<TAXRATE", kTaxEnd = "</TAXRATE>";
constexpr std::string_view kTotal = "<TOTALCHARGE", kTotalEnd = "</TOTALCHARGE>";
constexpr MarkerSet kReply(kHotelMarker, kRoomMarker, kRate, kName, kNameEnd, kCity, kCityEnd, kState, kStateEnd, kZip,
                           kZipEnd, kCountry, kCountryEnd, kStreet, kStreetEnd, kStars, kStarsEnd, kBaseRate,
                           kBaseRateEnd, kCurrency, kCurrencyEnd, kType, kTypeEnd, kBookUrl, kBookUrlEnd, kTax, kTaxEnd,
                           kTotal, kTotalEnd);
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
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    // The room offer in [start, end) of the reply.
    void ReadRoom(const MarkerIndex& index, const Hotel& hotel, std::size_t start, std::size_t end);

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
    const MarkerIndex index(text, kReply);
    BlockWalker hotels(index, {kReply.Id(kHotelMarker)});
    while (hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    return poster_.Count();
}

void NrbSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    // The hotel's elements, each searched from the block's start, inside the block.
    auto element = [&](MarkerId open, MarkerId close) { return ElementText(index, open, close, start, end); };
    Hotel hotel;
    hotel.name = element(kReply.Id(kName), kReply.Id(kNameEnd));
    hotel.address.city = element(kReply.Id(kCity), kReply.Id(kCityEnd));
    hotel.address.state = element(kReply.Id(kState), kReply.Id(kStateEnd));
    hotel.address.zip = CutToField(element(kReply.Id(kZip), kReply.Id(kZipEnd)), 10);
    hotel.address.country = element(kReply.Id(kCountry), kReply.Id(kCountryEnd));
    hotel.address.street = element(kReply.Id(kStreet), kReply.Id(kStreetEnd));
    std::string stars = element(kReply.Id(kStars), kReply.Id(kStarsEnd));
    ReplaceAll(stars, "ST", "");
    hotel.stars = ParseAmount(stars);
    hotel.currency = element(kReply.Id(kCurrency), kReply.Id(kCurrencyEnd));
    hotel.baseRate = ToUsd(BureauAmount(element(kReply.Id(kBaseRate), kReply.Id(kBaseRateEnd))), hotel.currency, ctx_);

    // Each room's reads stay inside the room: up to the next room, or the hotel's end.
    constexpr MarkerId kRoom = kReply.Id(kRoomMarker);
    index.ForEachPiece(kRoom, start, end, [&](std::size_t room, std::size_t roomEnd) {
        ReadRoom(index, hotel, room, roomEnd);
        return true;
    });
}

void NrbSearch::ReadRoom(const MarkerIndex& index, const Hotel& hotel, std::size_t start, std::size_t end) {
    auto element = [&](MarkerId open, MarkerId close) { return ElementText(index, open, close, start, end); };
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.name;
    CopyAddress(hotel.address, *rec);
    rec->dNrbRating = hotel.stars;
    rec->szRoomType = element(kReply.Id(kType), kReply.Id(kTypeEnd));
    std::string url = element(kReply.Id(kBookUrl), kReply.Id(kBookUrlEnd));
    ReplaceAll(url, "&amp;", "&");
    if (HasWebScheme(url)) SetBookingUrl(*rec, std::move(url));  // never a script or file link

    // The base rate for every night the room does not price itself.
    const TextBlock room = index.Text().Sub(0, end);
    std::size_t from = start;
    for (double& night : rec->pNightlyRates) {
        night = hotel.baseRate;
        const std::size_t rate = from == MarkerIndex::npos ? from : index.Find(kReply.Id(kRate), from, end);
        if (rate == MarkerIndex::npos) {
            from = MarkerIndex::npos;
            continue;
        }
        const std::size_t text = rate + kRate.size();
        if (const auto amount = room.UpTo(text, "<")) night = ToUsd(BureauAmount(*amount), hotel.currency, ctx_);
        from = text;
    }
    rec->dTaxes = ToUsd(ParseAmount(element(kReply.Id(kTax), kReply.Id(kTaxEnd))), hotel.currency, ctx_);
    rec->dTotal = ToUsd(ParseAmount(element(kReply.Id(kTotal), kReply.Id(kTotalEnd))), hotel.currency, ctx_);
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
