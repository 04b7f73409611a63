// The Travel-Center engine: the site's members' rate interface over TLS.
//
// One GET returns every hotel of the location as plain text in which each value stands in square
// brackets after its key ("Hotel=[...]", "Rate1=[...]", "Tax=[...]" ...). One record per hotel,
// taxed at the site's own rate, booked through a refresh page to the hotel's reservation address.
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "TravelCenter";
constexpr std::string_view kDisplayName = "TravelCenter";
constexpr std::string_view kHotelKey = "Hotel=[";
constexpr std::string_view kMealPlanKey = "MealPlan=[";
constexpr std::string_view kAddressKey = "Address=[";
constexpr std::string_view kTaxKey = "Tax=[";
constexpr std::string_view kUrlKey = "ReservationURL=[";
constexpr std::string_view kCountry = "Mexico";  // the site lists hotels of Mexico only

// Reads the values of one hotel's block in order, each key searched from where the last value
// ended; a missing key leaves its value empty and the position where it was.
class KeyReader {
public:
    explicit KeyReader(TextBlock block) : block_(block) {}

    std::string_view Value(std::string_view key) {
        const std::size_t at = block_.Find(key, pos_);
        if (at == TextBlock::npos) return {};
        const std::size_t start = at + key.size();
        const std::size_t end = block_.FindChar(']', start);
        if (end == TextBlock::npos) return {};
        pos_ = end + 1;
        return block_.Slice(start, end);
    }
    // Whether the key comes before the next one (an optional key that the hotel may leave out).
    bool Before(std::string_view key, std::string_view next) const {
        const std::size_t at = block_.Find(key, pos_);
        return at != TextBlock::npos && at < block_.Find(next, pos_);
    }

private:
    TextBlock block_;
    std::size_t pos_ = 0;
};

class TravelCenterSearch {
public:
    explicit TravelCenterSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "MemberHost");
        request_.port = 443;
        request_.secure = true;
        request_.http11 = false;
        request_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string Path() const;
    void ReadHotel(TextBlock block);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
};

std::string TravelCenterSearch::Path() const {
    std::string path =
        FormatText("/members/roomfinch/rates.asp?MBR_ID=%s&D=%s&MP=&AD=%d/%d/%d&N=%d&A=%d&K=%d",
                   {SiteSetting(kEngine, "MemberId"), ctx_.szSearchKey.str(), ctx_.nMonth, ctx_.nDay, ctx_.nYear,
                    ctx_.nNights, ctx_.nAdults, ctx_.nChildren});
    return EncodeValue(path, kBlanksPlus);
}

int TravelCenterSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "GET", Path(), "", reply)) return 0;
    const TextBlock page(reply);
    // A hotel's block runs from its key to the next hotel's (the whole reply is one pass).
    std::size_t hotel = page.Find(kHotelKey);
    while (hotel != TextBlock::npos && !poster_.Cancelled()) {
        const std::size_t next = page.Find(kHotelKey, hotel + kHotelKey.size());
        ReadHotel(page.Sub(hotel, next));
        hotel = next;
    }
    return poster_.Count();
}

void TravelCenterSearch::ReadHotel(TextBlock block) {
    if (!block.UpTo(kHotelKey.size(), "]")) return;  // a hotel cut off within its name
    KeyReader keys(block);
    auto rec = NewRecord(ctx_);
    rec->szHotelName = DecodeNameEntities(keys.Value(kHotelKey));
    if (keys.Before(kMealPlanKey, kAddressKey)) rec->szMealPlan = keys.Value(kMealPlanKey);
    rec->szStreet = DecodeNameEntities(keys.Value(kAddressKey));
    rec->szCity = DecodeNameEntities(keys.Value("City=["));
    rec->szState = DecodeNameEntities(keys.Value("State=["));
    rec->szZip = DecodeNameEntities(keys.Value("PostalCode=[")).substr(0, 9);
    rec->szCountry = kCountry;
    for (std::size_t i = 0; i < rec->pNightlyRates.size(); ++i) {
        const std::string key = "Rate" + std::to_string(i + 1) + "=[";
        rec->pNightlyRates[i] = ParseAmount(keys.Value(key));
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    rec->dTaxes = ParseAmount(keys.Value(kTaxKey)) * rec->dSubtotal;  // the site's rate, not an amount
    rec->dTotal = rec->dSubtotal + rec->dTaxes;
    const std::string_view url = keys.Value(kUrlKey);
    // Only a web address goes into the page the user's browser opens.
    if (HasWebScheme(url)) SetBookingPage(*rec, RefreshBookingPage(url, 2, kDisplayName));
    poster_.PostIf(true, std::move(rec));  // every hotel, whatever its rates
}

}  // namespace

int SearchTravelCenter(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TravelCenterSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"Travel-Center", SearchTravelCenter}},
    .hosts = {{"MemberHost", "members.travel-center.test"}},
    .settings = {{"MemberId", "8315", true}},
});

}  // namespace
