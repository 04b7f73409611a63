// The OneTravel engine (site name "OneTravel").
//
// It pages through the site's hotel web service (plain HTTP GET, XML replies): MultiAvailByCity
// lists the city's properties with their nightly rates, page by page under the session id of the
// first page; a property whose list rates are not all above 5.00 is priced again by SingleAvail (the
// first room the search's discounts allow), or else by its minimum rate. Each property gives one
// record with a refresh page to the site's booking entry.
#include <optional>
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

constexpr std::string_view kEngine = "OneTravel";
constexpr std::string_view kProperty = "<property>";
constexpr std::string_view kDailyRate = "<dailyRate>";
constexpr std::string_view kRoom = "<room>";
constexpr std::string_view kNoProperties = "No properties found";
constexpr std::string_view kListFormat =
    "/SearchSvc.asmx/MultiAvailByCity?login=%s&password=%s&dk=%s&sessionId=%s&inDate=%02d/%02d/%d"
    "&outDate=%02d/%02d/%d&numberOfAdults=%d&numberOfChildren=%d&numberOfRooms=%d&currency=USD&city=%s"
    "&clusterId=0&rateGroup=NPK&starRating=&hotelName=&chainCode=&minBudget=&maxBudget=&sort=&searchRadius="
    "&showPropertyExtendedInfo=&amenities=&pageIndex=%d&customParams=";
constexpr std::string_view kSingleFormat =
    "/SearchSvc.asmx/SingleAvail?login=%s&password=%s&dk=%s&sessionId=%s&inDate=%02d/%02d/%d"
    "&outDate=%02d/%02d/%d&numberOfAdults=%d&numberOfChildren=%d&numberOfRooms=%d&currency=USD&propertyId=%s"
    "&rateGroup=NPK&showPropertyExtendedInfo=false&customParams=";
constexpr std::string_view kBookingFormat =
    "http://%s/hotel/HotelAPI.aspx?xml=1|%s|%s|%s|%s|%02d/%02d/%d|%02d/%02d/%d|%d|%d|%d|USD|NPK|RoomfinchBooking";

std::string Element(const TextBlock& block, std::string_view tag) { return GetXmlElementText(block.Text(), 0, tag); }

// The service's texts are form-encoded in part: these are the codes it is known to leave in them.
std::string DecodeName(std::string_view text) {
    std::string s(text);
    ReplaceEach(s, {{"+", " "}, {"%2c", ","}, {"%26", "&"}, {"&#38;", "&"}, {"&amp;", "&"}, {"%2f", "/"},
                    {"%c2", ""}, {"%ae", ""}, {"%", ""}});
    return std::string(TrimTextRight(s));
}
std::string DecodePart(std::string_view text) {
    std::string s(text);
    ReplaceEach(s, {{"+", " "}, {"%2c", ","}});
    return std::string(TrimText(s));
}

class OneTravelSearch {
public:
    explicit OneTravelSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugOneTravel != 0, std::string(kEngine)) {
        service_.host = SiteHost(kEngine, "ServiceHost");
        service_.port = 80;
        service_.attempts = 3;
        single_ = service_;
        single_.noProxy = true;  // SingleAvail goes to the service directly
        login_ = SiteSetting(kEngine, "Login");
        password_ = SiteSetting(kEngine, "Password");
        dk_ = ctx.pszPartnerKey.empty() ? SiteSetting(kEngine, "DistributionKey") : ctx.pszPartnerKey;
        log_.MaskSettingsOf(kEngine);
        log_.Mask(dk_);
        // The booking link differs from property to property in the property id only.
        const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
        const std::string url = FormatText(kBookingFormat, {SiteHost(kEngine, "WebHost"), login_, password_, dk_, "\x01",
                                                            in.month, in.day, in.year, out.month, out.day, out.year,
                                                            ctx.nAdults, ctx.nChildren, ctx.nRooms});
        const std::size_t hole = url.find('\x01');
        booking_.emplace(url.substr(0, hole), url.substr(hole + 1), 1, kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string ListPath(int page) const;
    // The property's record (posted or dropped).
    void ReadProperty(const TextBlock& block);
    // The nightly rates of the <dailyRate> elements from `from`, into rec; the sum as dSubtotal.
    void ReadDailyRates(const TextBlock& block, std::size_t from, const std::string& currency,
                        HOTEL_ROOM_INFO& rec) const;
    // Prices the property by SingleAvail (consumer and full-market searches only); nullopt when the
    // request was not sent or failed, else whether a room priced it.
    std::optional<bool> PriceAgain(const std::string& id, const std::string& currency, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest service_, single_;
    std::string login_, password_, dk_, session_;
    std::optional<RefreshTemplate> booking_;
};

std::string OneTravelSearch::ListPath(int page) const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    return FormatText(kListFormat, {login_, password_, dk_, session_, in.month, in.day, in.year, out.month, out.day,
                                    out.year, ctx_.nAdults, ctx_.nChildren, ctx_.nRooms, ctx_.szSearchKey.str(), page});
}

int OneTravelSearch::Run() {
    std::string path = ListPath(1);
    PageRepeatGuard guard;
    guard.Sent("GET", path, "");
    std::string reply;
    while (!Cancelled() && !path.empty()) {
        reply.clear();
        if (!service_.Send(ctx_, "GET", path, "", reply)) break;
        if (log_.Enabled()) log_.Entry(path + EngineDebugLog::Separator(kEngine) + reply);
        path.clear();
        const TextBlock page(reply);
        if (page.Contains(kNoProperties)) return poster_.Count() == 0 ? -1 : poster_.Count();
        const long long current = LeadingInt(Element(page, "currentPage"));
        const long long total = LeadingInt(Element(page, "totalPages"));
        session_ = Element(page, "sessionId");

        BlockWalker properties(page, {kProperty});
        while (!Cancelled() && properties.Next()) ReadProperty(properties.Block());
        poster_.PageDone();
        if (current < total && current >= 0) {
            path = ListPath(static_cast<int>(current) + 1);
            if (guard.Sent("GET", path, "")) break;  // the service gave the same page again
        }
    }
    return poster_.Count();
}

void OneTravelSearch::ReadDailyRates(const TextBlock& block, std::size_t from, const std::string& currency,
                                     HOTEL_ROOM_INFO& rec) const {
    std::size_t at = block.Find(kDailyRate, from);
    for (double& night : rec.pNightlyRates) {
        if (at == TextBlock::npos) break;
        const std::string rate = Element(block.Sub(at), "rate");
        night = ToUsd(ParseAmount(rate), currency, ctx_);
        rec.dSubtotal += night;
        at = block.Find(kDailyRate, at + 1);
    }
}

void OneTravelSearch::ReadProperty(const TextBlock& block) {
    auto rec = NewRecord(ctx_);
    const std::string id = Element(block, "propertyID");
    const std::string currency = Element(block, "currencyCode");
    rec->szHotelName = DecodeName(Element(block, "propertyName"));
    rec->nOneTravelStars = static_cast<int>(LeadingInt(Element(block, "starRating")));
    std::string street = Element(block, "addressLine");
    ReplaceAll(street, "<addressLine>", "");
    ReplaceEach(street, {{"+", " "}, {"%2c", ","}, {"%26", "&"}});
    rec->szStreet = TrimText(street);
    rec->szCity = DecodePart(Element(block, "cityName"));
    rec->szState = DecodePart(Element(block, "stateCode")).substr(0, 2);
    rec->szZip = DecodePart(Element(block, "zip")).substr(0, 5);
    if (g_bDownloadImages) rec->szThumbnailURL = Element(block, "displayPhoto").substr(0, 127);

    SetBookingPage(*rec, booking_->Fill(id));

    ReadDailyRates(block, 0, currency, *rec);
    bool priced = AllNightsAbove5(*rec);
    if (!priced) {
        const std::optional<bool> room = PriceAgain(id, currency, *rec);
        if (room) {
            priced = *room;
        } else {
            const double minRate = ToUsd(ParseAmount(Element(block, "minRate")), currency, ctx_);
            if (minRate > 1.0) {
                for (double& night : rec->pNightlyRates) night = minRate;
                rec->dSubtotal = minRate * ctx_.nNights;
                priced = true;
            }
        }
    }
    rec->dTaxes = ctx_.dTaxRate * rec->dSubtotal;
    rec->dTotal = rec->dTaxes + rec->dSubtotal;
    poster_.PostIf((rec->dSubtotal > 0 && priced) || ctx_.bAliasMode, std::move(rec));
}

std::optional<bool> OneTravelSearch::PriceAgain(const std::string& id, const std::string& currency,
                                                HOTEL_ROOM_INFO& rec) {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    const std::string path = FormatText(kSingleFormat, {login_, password_, dk_, session_, in.month, in.day, in.year,
                                                        out.month, out.day, out.year, ctx_.nAdults, ctx_.nChildren,
                                                        ctx_.nRooms, id});
    std::string reply;
    const bool allowed = !Cancelled() && (ctx_.bConsumer || ctx_.bFullMarketSearch);
    if (!allowed || !single_.Send(ctx_, "GET", path, "", reply)) {
        log_.TaggedEntry(path, ", PropertyID " + id + " (FAILED)");
        return std::nullopt;
    }
    if (log_.Enabled()) {
        const std::string tag = ", PropertyID " + id;
        log_.TaggedEntry(path + EngineDebugLog::TaggedSeparator(kEngine, tag) + reply, tag);
    }
    const TextBlock page(reply);
    BlockWalker rooms(page, {kRoom});
    while (rooms.Next()) {
        const TextBlock room = rooms.Block();
        if (RefusedDiscountRoom(ToLower(Element(room, "rateDescription")), ctx_, false)) continue;
        for (double& night : rec.pNightlyRates) night = 0.0;
        rec.dSubtotal = 0.0;
        ReadDailyRates(room, 0, currency, rec);
        // A room that leaves a night without a rate would be posted at the price of fewer nights:
        // it prices nothing, and the property falls back to its minimum rate.
        for (double night : rec.pNightlyRates)
            if (night <= 0.0) return std::nullopt;
        return true;
    }
    return false;
}

}  // namespace

int SearchOneTravel(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    OneTravelSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{kEngine, SearchOneTravel}},
    .hosts = {{"ServiceHost", "ws.onetravel.test"}, {"WebHost", "www.onetravel.test"}},
    .settings = {{"Login", "qeltronia", true}, {"Password", "qeltronia", true},
                 {"DistributionKey", "5274183906", true}},
});

}  // namespace
