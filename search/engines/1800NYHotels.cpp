// The 1800NYHotels engine (the site of New York hotel reservations; its site name is written like
// a web domain, search/SiteNames.h).
//
// It posts one search form to the site's hotel-list program, reads the list hotel by hotel and
// room by room, and posts one record per room offer with the offer's booking link. The site lists at
// most seven nightly prices; later nights repeat the seventh.
#include <algorithm>
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kListPath = "/cgi/Hotel.exe/HotelList";
constexpr std::string_view kHotelMarker = "<tr><td width=\"15%\" valign=\"top\">";
constexpr std::string_view kRoomType = ">Room Type<";
constexpr std::string_view kRoom = ");\" class=\"size8\">";
constexpr std::string_view kPrice = "$";
constexpr std::string_view kSecureLink = "https://";
constexpr std::string_view kDefaultAccount = "100200";
constexpr int kListedNights = 7;

enum PageMarker : std::size_t { kHotel, kRoomTypeAt, kRoomAt, kPriceAt, kLinkAt };

class NyHotelsSearch {
public:
    explicit NyHotelsSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kSiteName1800NYHotels, "WebHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string Body() const;
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
};

std::string NyHotelsSearch::Body() const {
    const std::string account =
        ctx_.pszPartnerKey.empty() ? SiteSetting(kSiteName1800NYHotels, "Account") : ctx_.pszPartnerKey;
    const StayDay out = CheckOutDay(ctx_);
    // The site's own form: no "&" stands between "bid=N/A" and "ProfileId=".
    std::string body = FormatText(
        "ACCT=%s&BuyersId=&bid=N/AProfileId=&mid=N/A&City=%s&City2=&Month1=%s&Day1=%02d&Month2=%s&Day2=%02d"
        "&GuestCount=%d&ChildrenCount=%d",
        {account, ctx_.szSearchKey.str(), DayText(CheckInDay(ctx_), "mmm"), ctx_.nDay, DayText(out, "mmm"), out.day,
         ctx_.nAdults, ctx_.nChildren});
    return EncodeValue(body, kBlanksPercent20);
}

int NyHotelsSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "POST", kListPath, Body(), reply)) return 0;
    const TextBlock page(reply);
    const std::string_view marker = HotelMarkerOf(ctx_, kHotelMarker);
    const MarkerIndex index(page, {marker, kRoomType, kRoom, kPrice, kSecureLink});
    BlockWalker hotels(index, {std::size_t{kHotel}});
    while (!Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    poster_.PageDone();
    return poster_.Count();
}

void NyHotelsSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    TextCursor name(block, start);
    name.SkipPast("<b>");
    const std::size_t nameStart = name.Pos();
    std::string_view rawName = name.ReadUpTo("</b>");
    if (!name) return;
    TextCursor street(block, nameStart);
    street.SkipPast("<br>");
    if (!street) return;
    const std::size_t streetStart = street.Pos();
    const std::string_view streetText = street.ReadUpTo("<br>");  // empty without its end
    const std::size_t roomType = index.Find(kRoomTypeAt, streetStart, end);
    if (roomType == TextBlock::npos) return;

    const int nights = std::max(ctx_.nNights, 0);
    const int listed = std::min(nights, kListedNights);
    std::size_t room = index.Find(kRoomAt, roomType, end);
    while (room != TextBlock::npos && !Cancelled()) {
        auto rec = NewRecord(ctx_);
        rec->szHotelName = TrimText(rawName);
        rec->szStreet = streetText;
        std::size_t from = room, lastPrice = room;
        bool priced = true;
        for (int i = 0; i < listed && priced; ++i) {
            const std::size_t dollar = index.Find(kPriceAt, from, end);
            if (dollar == TextBlock::npos) {
                priced = false;  // this night and the later ones stay 0
                break;
            }
            rec->pNightlyRates[static_cast<std::size_t>(i)] = ReadPriceUpTo(block, dollar + 1).value_or(0.0);
            lastPrice = dollar;
            from = dollar + 1;
        }
        if (!priced) break;  // the hotel's room offers end here
        for (int i = listed; i < nights; ++i)
            rec->pNightlyRates[static_cast<std::size_t>(i)] = rec->pNightlyRates[kListedNights - 1];
        rec->dSubtotal = SumNightlyRates(*rec);
        ApplyDefaultTaxes(*rec, ctx_);

        const std::size_t link = index.Find(kLinkAt, lastPrice + 1, end);
        const auto url = link == TextBlock::npos ? std::nullopt : block.UpTo(link, ">");
        if (!url) break;  // a room without its booking link ends the hotel's room offers
        SetBookingUrl(*rec, std::string(*url));
        poster_.PostIf(PassesWebRule(*rec), std::move(rec));
        room = index.Find(kRoomAt, link, end);
    }
}

}  // namespace

int Search1800NYHotels(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    NyHotelsSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kSiteName1800NYHotels,
    .rows = {{kSiteName1800NYHotels, Search1800NYHotels}},
    .hosts = {{"WebHost", "www.1800nyhotels.test"}},
    .settings = {{"Account", kDefaultAccount, true}},
});

}  // namespace
