// The 800GoVegas engine (site name "800GoVegas"), a Las Vegas booking site.
//
// One form post returns every property of the city. Per property the engine reads its name and one
// price per night (the site writes the prices it sells in black; a price in another colour leaves
// the property unpriced), takes its secure checkout link as the booking address and posts one
// record per priced property.
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "800GoVegas";
constexpr std::string_view kPath = "/main/display_rates.cfm";
constexpr std::string_view kPropertyMarker = "<font face=\"verdana, arial, helvetica, sans-serif\" size=\"4\">";
// A price the site sells is written in black: these 6 bytes start 8 bytes before its "$".
constexpr std::string_view kSoldColour = "000000";
constexpr std::size_t kColourOffset = 8;
constexpr std::size_t kProperty = 0, kCheckoutLink = 1;  // the page's markers, as indexed

class GoVegasSearch {
public:
    explicit GoVegasSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = false;
        checkoutLink_ = "https://" + request_.host + "/Checkout/index.cfm";
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    // Reads the property whose name starts at `nameStart`; the position where it ended.
    std::size_t ReadProperty(const MarkerIndex& markers, std::size_t nameStart, ForwardFinder& prices);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string checkoutLink_;
};

int GoVegasSearch::Run() {
    const std::string body = FormatText(
        "startdate=%d&startmonthandyear=%02d/%d&nights_total=%d&guests=%d&selection=property&property=any",
        {ctx_.nDay, ctx_.nMonth, ctx_.nYear, ctx_.nNights, ctx_.nAdults + ctx_.nChildren});
    std::string reply;
    if (!request_.Send(ctx_, "POST", kPath, body, reply)) return Count();

    // The page is read as one run, not cut into blocks: every search goes on from the last.
    const MarkerIndex markers(TextBlock(reply), {kPropertyMarker, checkoutLink_});
    ForwardFinder prices(markers.Text(), "$");
    std::size_t pos = 0;
    while (!poster_.Cancelled()) {
        const std::size_t marker = markers.Find(kProperty, pos);
        if (marker == TextBlock::npos) break;
        pos = ReadProperty(markers, marker + kPropertyMarker.size(), prices);
    }
    poster_.PageDone();
    return Count();
}

std::size_t GoVegasSearch::ReadProperty(const MarkerIndex& markers, std::size_t nameStart, ForwardFinder& prices) {
    const TextBlock page = markers.Text();
    TextCursor name(page, nameStart);
    const std::string_view rawName = name.ReadUpTo("<");
    if (!name) return page.Size();  // no tag follows: no name and no price can be read

    auto rec = NewRecord(ctx_);
    rec->szHotelName = TrimText(DecodeNameEntities(rawName));
    std::size_t pos = name.Pos();
    bool sold = true;
    for (double& night : rec->pNightlyRates) {
        const std::size_t dollar = prices.Find(pos);
        if (dollar == TextBlock::npos) break;  // this night and the rest stay 0
        pos = dollar + 1;
        if (dollar < kColourOffset || page.Slice(dollar - kColourOffset, dollar - kColourOffset + 6) != kSoldColour) {
            sold = false;  // a price in another colour: the property is not sold at these rates
            break;
        }
        night = ReadPriceUpTo(page, pos).value_or(0.0);
    }
    rec->dSubtotal = sold ? SumNightlyRates(*rec) : 0.0;

    if (!poster_.Cancelled() && PassesWebRule(*rec)) {
        // The property's own checkout link: after its prices and before the next property, so a
        // property without a link never books another one.
        const std::size_t next = markers.Find(kProperty, nameStart);
        const std::size_t link = markers.Find(kCheckoutLink, pos);
        if (link != TextBlock::npos && link < next) {
            if (auto url = page.UpTo(link, "\"")) SetBookingUrl(*rec, std::string(*url));
        }
        ApplyDefaultTaxes(*rec, ctx_);
        poster_.Post(std::move(rec));
    }
    return pos;
}

}  // namespace

int Search800GoVegas(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    GoVegasSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"800GoVegas", Search800GoVegas}},
    .hosts = {{"WebHost", "www.800govegas.test"}},
});

}  // namespace
