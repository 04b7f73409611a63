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
    void ReadHotel(const TextBlock& block);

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
    BlockWalker hotels(text, {kHotelMarker});
    while (hotels.Next()) ReadHotel(hotels.Block());
    return poster_.Count();
}

void SkooshSearch::ReadHotel(const TextBlock& block) {
    auto rec = NewRecord(ctx_);
    rec->szHotelName = ElementText(block, "Name");
    rec->szStreet = ElementText(block, "Address");
    rec->dSkooshRating = ParseAmount(ElementText(block, "StarRating"));
    rec->szCity = ElementText(block, "City");
    rec->szCountry = ElementText(block, "Country");
    rec->szZip = "n/a";
    std::string url = ElementText(block, "BookingURL");
    ReplaceAll(url, "&amp;", "&");
    if (HasWebScheme(url)) SetBookingUrl(*rec, std::move(url));  // never a script or file link

    // The hotel's first room offer; a hotel without one has no price.
    double night = 0.0, total = 0.0;
    if (const std::size_t room = block.Find(kRoomMarker); room != TextBlock::npos) {
        rec->szRoomType = ElementText(block, "Name", room);
        total = ParseAmount(ElementText(block, "TotalRate", room));
        night = ParseAmount(ElementText(block, "AverageNightRate", room));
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
