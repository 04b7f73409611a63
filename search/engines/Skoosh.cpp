// The Skoosh engine (site name "Skoosh"): the hotel site's search API.
//
// One GET whose query carries the stay, the city and country of the search key ("city, country")
// and the API key returns every hotel as a "<Hotel>" element; the first "<Room>" of each gives the
// record its room, its average night and the stay's total (asked for in US dollars). No taxes of the
// location: the site's total is the whole price. Booked at the hotel's own booking address.
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "Skoosh";
// A placeholder of the API key's form (30 letters and digits); the site's real key is a setting.
constexpr std::string_view kDefaultApiKey = "RoomfinchDemoKey00000000000000";
constexpr std::string_view kFound = "<TotalHotelsFound>";
constexpr std::string_view kHotelMarker = "<Hotel>";
constexpr std::string_view kRoomMarker = "<Room>";
// The elements a hotel is read from: each opening tag's beginning and its closing tag.
constexpr std::string_view kName = "<Name", kNameEnd = "</Name>";
constexpr std::string_view kAddress = "<Address", kAddressEnd = "</Address>";
constexpr std::string_view kStars = "<StarRating", kStarsEnd = "</StarRating>";
constexpr std::string_view kCity = "<City", kCityEnd = "</City>";
constexpr std::string_view kCountry = "<Country", kCountryEnd = "</Country>";
constexpr std::string_view kBooking = "<BookingURL", kBookingEnd = "</BookingURL>";
constexpr std::string_view kTotal = "<TotalRate", kTotalEnd = "</TotalRate>";
constexpr std::string_view kAverage = "<AverageNightRate", kAverageEnd = "</AverageNightRate>";
constexpr MarkerSet kReply(kHotelMarker, kRoomMarker, kName, kNameEnd, kAddress, kAddressEnd, kStars, kStarsEnd, kCity,
                           kCityEnd, kCountry, kCountryEnd, kBooking, kBookingEnd, kTotal, kTotalEnd, kAverage,
                           kAverageEnd);
constexpr std::string_view kPathFormat =
    "/s/twibo/api/search.html?adults_1=%d&check_in=%02d/%02d/%d&check_out=%02d/%02d/%d&country=%s&city=%s"
    "&currency=USD&api_key=";

// A part of the search key as the query carries it: trimmed, every blank a "+".
std::string QueryPart(std::string_view text) { return EncodeValue(TrimText(text), kBlanksPlus); }

class SkooshSearch {
public:
    explicit SkooshSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx), log_(g_bDebugSkoosh != 0, "Skoosh") {
        request_.host = SiteHost(kEngine, "ApiHost");
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        request_.noCookies = true;
        log_.MaskSettingsOf(kEngine);  // the API key, should the site ever echo it
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string Path() const;
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
};

std::string SkooshSearch::Path() const {
    CTokenizer key(ctx_.szSearchKey.str());
    const std::string city = QueryPart(key.NextToken(','));
    const std::string country = QueryPart(key.Rest());
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string path = FormatText(kPathFormat, {ctx_.nAdults, in.day, in.month, in.year, out.day, out.month, out.year,
                                                country, city});
    path += SiteSetting(kEngine, "ApiKey");
    if (ctx_.nChildren > 0) {
        path += FormatText("&children_1=%d", {ctx_.nChildren});
        for (int i = 0; i < ctx_.nChildren; ++i) path += "&child_age_1=9";
    }
    return path;
}

int SkooshSearch::Run() {
    log_.Entry("");
    std::string reply;
    if (!request_.Send(ctx_, "GET", Path(), "", reply)) return 0;
    log_.Entry(reply);
    const TextBlock text(reply);
    if (!text.Contains(kFound)) return -1;  // not a search result: no further attempt
    const MarkerIndex index(text, kReply);
    BlockWalker hotels(index, {kReply.Id(kHotelMarker)});
    while (hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    return poster_.Count();
}

void SkooshSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    // Each element is searched from the block's start, inside the block.
    auto element = [&](MarkerId open, MarkerId close, std::size_t from) {
        return ElementText(index, open, close, from, end);
    };
    auto rec = NewRecord(ctx_);
    rec->szHotelName = element(kReply.Id(kName), kReply.Id(kNameEnd), start);
    rec->szStreet = element(kReply.Id(kAddress), kReply.Id(kAddressEnd), start);
    rec->dSkooshRating = ParseAmount(element(kReply.Id(kStars), kReply.Id(kStarsEnd), start));
    rec->szCity = element(kReply.Id(kCity), kReply.Id(kCityEnd), start);
    rec->szCountry = element(kReply.Id(kCountry), kReply.Id(kCountryEnd), start);
    rec->szZip = "n/a";
    std::string url = element(kReply.Id(kBooking), kReply.Id(kBookingEnd), start);
    ReplaceAll(url, "&amp;", "&");
    if (HasWebScheme(url)) SetBookingUrl(*rec, std::move(url));  // never a script or file link

    // The hotel's first room offer; a hotel without one has no price.
    double night = 0.0, total = 0.0;
    if (const std::size_t room = index.Find(kReply.Id(kRoomMarker), start, end); room != MarkerIndex::npos) {
        rec->szRoomType = element(kReply.Id(kName), kReply.Id(kNameEnd), room);
        total = ParseAmount(element(kReply.Id(kTotal), kReply.Id(kTotalEnd), room));
        night = ParseAmount(element(kReply.Id(kAverage), kReply.Id(kAverageEnd), room));
    }
    for (double& rate : rec->pNightlyRates) rate = night;
    rec->dSubtotal = total;
    rec->dTaxes = 0.0;
    rec->dTotal = total;
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {rec->szHotelName.str(), rec->szStreet.str(), night, total}));
    poster_.PostIf(rec->dSubtotal > 0 || ctx_.bAliasMode, std::move(rec));
}

}  // namespace

int SearchSkoosh(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    SkooshSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"Skoosh", SearchSkoosh}},
    .hosts = {{"ApiHost", "api.skoosh.test"}},
    .settings = {{"ApiKey", kDefaultApiKey, true}},
});

}  // namespace
