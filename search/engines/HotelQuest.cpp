// The HotelQuest engine (site name "HotelQuest").
//
// It opens the site's start page for the search form's address and its two hidden values, posts the
// search, reads one hotel per name block (the name, one price per night) and opens each hotel's
// purchase page for the stay's total with taxes. In the administrators' alias mode it also opens each
// hotel's information page for the address. A start page without the search form ends the site's
// search for good (-1).
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kHotelMarker = "<font color=\"#ffffcc\" face=\"arial\" size=\"2\"><b>";
constexpr std::string_view kPurchase = "/hotel/purchase.html";
constexpr std::string_view kInfo = "/hotel/view_info.html";
constexpr std::string_view kPrice = "$";
constexpr std::string_view kTotal = "TOTAL(USD):";
constexpr std::string_view kInfoMarker = "<font size=\"2\" face=\"arial\"><b>&nbsp;";
constexpr std::string_view kDefaultAffiliateId = "314159";
constexpr std::size_t kNameLength = 30;

enum PageMarker : std::size_t { kHotel, kPurchaseAt, kInfoAt, kPriceAt };

// A listed name: a leading promotion between runs of "*" ("**Hot Deal** Golden Palm Inn") goes.
std::string ListedName(std::string_view raw) {
    if (!raw.empty() && raw[0] == '*') {
        std::size_t rest = raw.find_first_not_of('*');
        raw = rest == std::string_view::npos ? std::string_view() : raw.substr(rest);
        std::size_t star = raw.find('*');
        if (star != std::string_view::npos) {
            rest = raw.find_first_not_of('*', star);
            raw = rest == std::string_view::npos ? std::string_view() : raw.substr(rest);
        }
    }
    return DecodeNameEntities(TrimText(raw));
}

class HotelQuestSearch {
public:
    explicit HotelQuestSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost("HotelQuest", "WebHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
        detailRequest_ = request_;
        detailRequest_.http11 = true;
        affiliateId_ = ctx.pszPartnerKey.empty() ? SiteSetting("HotelQuest", "AffiliateId") : ctx.pszPartnerKey;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    void ReadHotel(const MarkerIndex& index, std::size_t markerPos, std::string_view rawName, std::size_t blockEnd);
    void ReadAddress(const std::string& path, HOTEL_ROOM_INFO& rec);
    void ReadTotal(const std::string& path, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;        // the start page and the search
    SiteRequest detailRequest_;  // purchase and information pages
    std::string affiliateId_;
};

int HotelQuestSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "GET", FormatText("/index.html?af_id=%s", {affiliateId_}), "", reply)) return -1;
    const TextBlock start(reply);
    const auto path = start.Between("action=\"http://" + request_.host, "\"");
    const auto sid = start.Between("name=\"sid\" value=\"", "\"");
    const auto wtls = start.Between("name=\"wt.ls\" value=\"", "\"");
    if (!path || path->empty() || !sid || sid->empty() || !wtls || wtls->empty()) return -1;

    std::string body = FormatText(
        "sid=%s&wt.ls=%s&%s&cat_id=4&af_id=%s&hot_arrmonth=%02d&hot_arrday=%02d&hot_duration=%d&hot_rooms=%d",
        {*sid, *wtls, ctx_.szSearchKey.str(), affiliateId_, ctx_.nMonth, ctx_.nDay, ctx_.nNights, ctx_.nRooms});
    body = EncodeValue(body, kBlanksPlus);
    const std::string searchPath(*path);
    std::string results;
    if (!request_.Send(ctx_, "POST", searchPath, body, results)) return poster_.Count();

    const TextBlock page(results);
    const MarkerIndex index(page, {kHotelMarker, kPurchase, kInfo, kPrice});
    BlockWalker hotels(index, {std::size_t{kHotel}});
    while (!Cancelled() && hotels.Next()) {
        TextCursor name(page, hotels.Start() + kHotelMarker.size());
        std::string_view rawName = name.ReadUpTo("<");
        if (!name) break;  // no name ends on the rest of the page
        hotels.EndAfter(name.Pos());  // the block ends at the next marker after the name
        ReadHotel(index, hotels.Start(), rawName, hotels.End());
    }
    poster_.PageDone();
    return poster_.Count();
}

void HotelQuestSearch::ReadHotel(const MarkerIndex& index, std::size_t markerPos, std::string_view rawName,
                                 std::size_t blockEnd) {
    const TextBlock block = index.Text().Sub(0, blockEnd);
    const std::size_t purchase = index.Find(kPurchaseAt, markerPos, blockEnd);
    const auto purchasePath = purchase == TextBlock::npos ? std::nullopt : block.UpTo(purchase, "\"");
    if (!purchasePath) return;  // no rates without the purchase link

    auto rec = NewRecord(ctx_);
    rec->szHotelName.Assign(ListedName(rawName), kNameLength);
    SetBookingUrl(*rec, "http://" + request_.host + std::string(*purchasePath));
    if (ctx_.bAliasMode) {
        const std::size_t info = index.Find(kInfoAt, markerPos, blockEnd);
        if (auto infoPath = info == TextBlock::npos ? std::nullopt : block.UpTo(info, "\""))
            ReadAddress(std::string(*infoPath), *rec);
    }

    // The first amount after the purchase link is the average; each night's price follows.
    std::size_t dollar = index.Find(kPriceAt, purchase + purchasePath->size(), blockEnd);
    for (double& rate : rec->pNightlyRates) {
        if (dollar == TextBlock::npos) break;
        dollar = index.Find(kPriceAt, dollar + 1, blockEnd);
        if (dollar == TextBlock::npos) break;
        rate = ReadPriceUpTo(block, dollar + 1).value_or(0.0);
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    ReadTotal(std::string(*purchasePath), *rec);
    if (!(rec->dTaxes > 0)) ApplyDefaultTaxes(*rec, ctx_);
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
}

void HotelQuestSearch::ReadTotal(const std::string& path, HOTEL_ROOM_INFO& rec) {
    std::string reply;
    if (!detailRequest_.Send(ctx_, "GET", path, "", reply)) return;
    TextCursor c{TextBlock(reply)};
    c.SkipPast(kTotal).SkipPast(kPrice);
    std::string_view total = c.ReadUpTo("<");
    if (!c) return;
    rec.dTotal = ParseAmount(total);
    rec.dTaxes = rec.dTotal - rec.dSubtotal;
}

void HotelQuestSearch::ReadAddress(const std::string& path, HOTEL_ROOM_INFO& rec) {
    std::string reply;
    if (Cancelled() || !detailRequest_.Send(ctx_, "GET", path, "", reply)) return;
    const TextBlock info(reply);
    TextCursor c(info);
    std::string_view street = c.SkipPast(kInfoMarker).ReadUpTo("<");
    if (!c) return;
    std::string text(street);
    ReplaceAll(text, "&nbsp;", "");
    rec.szStreet = FixStreetText(text);
    std::string_view city = c.SkipPast(kInfoMarker).ReadUpTo(",");
    if (!c) return;
    text.assign(city);
    ReplaceAll(text, "&nbsp;", "");
    ReplaceAll(text, "&amp;", "and");
    ReplaceAll(text, " & ", " and ");
    rec.szCity = text;
    const std::size_t state = c.Pos() + 2;
    rec.szState = info.Slice(state, state + 2);
    const std::string_view rest = info.Slice(state);
    const std::size_t digit = rest.find_first_of("0123456789");
    if (digit != std::string_view::npos) rec.szZip = rest.substr(digit, 5);
}

}  // namespace

int SearchHotelQuest(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HotelQuestSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "HotelQuest",
    .rows = {{"HotelQuest", SearchHotelQuest}},
    .hosts = {{"WebHost", "www.hotelquest.test"}},
    .settings = {{"AffiliateId", kDefaultAffiliateId}},
});

}  // namespace
