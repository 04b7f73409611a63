// The A1-Discount-Hotels engine (site name "A1-Discount-Hotels").
//
// It posts the site's rate form for the destination and the stay, cuts each results page into hotel
// blocks and reads per hotel its stars, name, booking link, one price cell per night and the trip
// total; the site's continuation form leads to the next page. In the administrators' alias mode, and
// in partner searches that ask for it, it also reads each hotel's information page (address and
// cancellation policy) and its booking page (room type) on the site's second host.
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

constexpr std::string_view kEngine = "A1-Discount-Hotels";
constexpr std::string_view kHotelMarker =
    "<font face=\"helvetica,arial\" COLOR=\"#802868\" size=\"3\" weight=\"200\"><B>";
constexpr std::string_view kRatings = "/images/ratings/";
constexpr std::string_view kHotelInfoLink = "/cgi-bin/hotelinfo";
constexpr std::string_view kBookLink = "/cgi-bin/bookit";
constexpr std::string_view kNightCell = "<td valign=\"MIDDLE\" align=\"RIGHT\" bgcolor=\"#";
constexpr std::string_view kGreenPrice = "<font color=green>";
constexpr std::string_view kDollar = "$";
constexpr std::string_view kContinuation = "action=\"/cgi-bin/chkrates";
constexpr std::string_view kInput = "<input";
constexpr std::string_view kFieldName = "name=\"";
constexpr std::string_view kFieldValue = "value=\"";
constexpr std::string_view kInfoAddress = "<font face=\"HELVETICA, ARIAL\" size=\"2\">";
constexpr std::string_view kCancellation = "Cancellation Policy: ";
constexpr std::string_view kRoomTypeTwoBlanks = "CHECKED  > &nbsp; <font size=\"3\" face=\"HELVETICA, ARIAL\">";
constexpr std::string_view kRoomTypeOneBlank = "CHECKED > &nbsp; <font size=\"3\" face=\"HELVETICA, ARIAL\">";

// The markers of a results page, by their place in its index (the first is the search's).
enum PageMarker : std::size_t { kHotel, kBook, kNight, kGreen, kPrice, kForm, kInputTag, kName, kValue };

class A1Search {
public:
    A1Search(SiteSearchContext& ctx, std::string_view marker)
        : ctx_(ctx), poster_(ctx, FirstRateSignal::kBeforeFirstPost), marker_(marker) {
        search_.host = SiteHost(kEngine, "SearchHost");
        search_.port = 80;
        search_.http11 = false;
        search_.attempts = 3;
        info_ = search_;
        info_.host = SiteHost(kEngine, "InfoHost");
        info_.http11 = true;
    }

    int Run(std::string path, std::string body, std::string verb);
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    bool PartnerSearch() const { return ctx_.nPartnerTag != 0; }
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end, BackwardFinderNoCase& stars,
                   BackwardFinderNoCase& infoLinks);
    void ReadInformation(const TextBlock& page, std::size_t markerPos, BackwardFinderNoCase& infoLinks,
                         HOTEL_ROOM_INFO& rec);
    void ReadRoomType(std::string_view link, HOTEL_ROOM_INFO& rec);
    // Reads the nights and the total from `from`; false when a night's cell is missing.
    bool ReadRates(const MarkerIndex& index, std::size_t from, std::size_t end, HOTEL_ROOM_INFO& rec) const;
    // The continuation form's request; false when the page has none.
    bool Continuation(const MarkerIndex& index, std::string& path, std::string& body) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    std::string marker_;
    SiteRequest search_, info_;
};

int A1Search::Run(std::string path, std::string body, std::string verb) {
    std::string reply;
    PageRepeatGuard sent;
    while (!Cancelled() && !path.empty()) {
        // A continuation form that asks for a page already asked for would never end.
        if (sent.Sent(verb, path, body)) break;
        reply.clear();
        const bool ok = search_.Send(ctx_, verb, path, body, reply);
        path.clear();
        body.clear();
        if (!ok) break;
        const TextBlock page(reply);
        const MarkerIndex index(page, {marker_, kBookLink, kNightCell, kGreenPrice, kDollar, kContinuation, kInput,
                                       kFieldName, kFieldValue});
        BackwardFinderNoCase stars(page, kRatings), infoLinks(page, kHotelInfoLink);
        BlockWalker hotels(index, {static_cast<std::size_t>(kHotel)});
        while (!Cancelled()) {
            if (!hotels.Next()) {
                poster_.PageDone();
                break;
            }
            ReadHotel(index, hotels.Start(), hotels.End(), stars, infoLinks);
        }
        // The continuation form; a batch run (a row tag above 1) reads the first page only.
        if (Cancelled() || ctx_.nPartnerTag < 0 || ctx_.nPartnerTag > 1 || !Continuation(index, path, body)) break;
        verb = "POST";
    }
    return poster_.Count();
}

void A1Search::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end, BackwardFinderNoCase& stars,
                         BackwardFinderNoCase& infoLinks) {
    const TextBlock page = index.Text();
    const TextBlock block = page.Sub(0, end);  // the reply cut at the block's end
    auto rec = NewRecord(ctx_);
    rec->nPartnerTag = ctx_.nPartnerTag;
    // The stars: the rating image nearest before the marker.
    if (std::size_t s = stars.FindBefore(start + 1); s != TextBlock::npos)
        rec->dStars = LeadingDouble(page.Slice(s + kRatings.size(), s + kRatings.size() + 3));

    TextCursor name(block, start + marker_.size());
    const std::string_view rawName = name.ReadUpTo("<");
    if (!name) return;  // a block whose name does not end holds nothing to read
    rec->szHotelName = TrimText(DecodeNameEntities(rawName));
    if (ctx_.bAliasMode || (PartnerSearch() && ctx_.bGetCancelPolicy)) ReadInformation(page, start, infoLinks, *rec);

    bool complete = false;
    const std::size_t book = index.Find(kBook, name.Pos(), end);
    if (book != TextBlock::npos) {
        if (const auto link = block.UpTo(book, "\"")) {
            SetBookingUrl(*rec, "http://" + search_.host + std::string(*link));
            if (PartnerSearch() && ctx_.bGetRoomType) ReadRoomType(*link, *rec);
            complete = ReadRates(index, book, end, *rec);
        }
    }
    // No test of the nights against 5.00: every cell read and a subtotal above 0 post.
    if (!complete || !(rec->dSubtotal > 0) || Cancelled()) return;
    if (!PartnerSearch()) rec->nHotelsComRank = poster_.Count() + 1;
    poster_.Post(std::move(rec));
}

bool A1Search::ReadRates(const MarkerIndex& index, std::size_t from, std::size_t end, HOTEL_ROOM_INFO& rec) const {
    const TextBlock block = index.Text().Sub(0, end);
    bool complete = true;
    std::size_t pos = from;
    for (double& night : rec.pNightlyRates) {
        night = 0.0;
        if (Cancelled()) return false;
        const std::size_t cell = index.Find(kNight, pos, end);
        TextCursor c(block, cell);
        c.Advance(kNightCell.size()).SkipPast(">").SkipPast(">");
        if (c && StartsWithNoCase(block.Slice(c.Pos(), c.Pos() + 3), "<s>")) {
            // A former price struck through, then the price.
            const std::size_t green = index.Find(kGreen, c.Pos(), end);
            c = TextCursor(block, green == TextBlock::npos ? green : green + kGreenPrice.size());
            rec.bA1Promotion = 1;
        }
        const std::string_view price = c.ReadUpTo("<");
        if (!c) {
            complete = false;
            break;
        }
        night = ParseAmount(TrimText(price));
        rec.dSubtotal += night;
        pos = c.Pos();
    }

    const bool taxesIncluded = g_bTaxIncluded.load() != 0;
    std::optional<double> total;
    if (complete) {
        // The trip total after the next "$"; a total struck through is followed by the one that holds.
        std::size_t dollar = index.Find(kPrice, pos, end);
        if (dollar != TextBlock::npos) {
            std::size_t close = block.FindChar('<', dollar);
            if (close != TextBlock::npos && block.Slice(close, close + 4) == "</s>") {
                dollar = index.Find(kPrice, close, end);
                close = dollar == TextBlock::npos ? dollar : block.FindChar('<', dollar);
            }
            if (close != TextBlock::npos) {
                const std::string_view text = TrimText(block.Slice(dollar + 1, close));
                // A total without a figure is no total: the taxes are then the location's.
                if (text.find_first_of("0123456789") != std::string_view::npos) total = ParseAmount(text);
            }
        }
    }
    if (total && taxesIncluded) {
        rec.dTotal = *total;
        rec.dTaxes = rec.dTotal - rec.dSubtotal;
    } else if (total || !taxesIncluded) {
        rec.dTotal = rec.dSubtotal;
        rec.dTaxes = 0.0;
    } else {
        rec.dTaxes = ctx_.dTaxRate * rec.dSubtotal;
        rec.dTotal = rec.dSubtotal + rec.dTaxes;
    }
    return complete;
}

void A1Search::ReadInformation(const TextBlock& page, std::size_t markerPos, BackwardFinderNoCase& infoLinks,
                               HOTEL_ROOM_INFO& rec) {
    std::string policy = "48 hours";
    const std::size_t link = infoLinks.FindBefore((markerPos > 10 ? markerPos - 10 : 0) + 1);
    std::string reply;
    const auto path = link == TextBlock::npos ? std::nullopt : page.UpTo(link, "\"");
    if (path && info_.Send(ctx_, "GET", *path, "", reply)) {
        const TextBlock info(reply);
        TextCursor c(info);
        c.SkipPast(kInfoAddress);
        std::string street = FixStreetText(TrimText(c.ReadUpTo("<br>")));
        TitleCase(street);
        if (c) rec.szStreet = street;
        c.Advance(4);
        std::string city(TrimText(c.ReadUpTo(",")));
        TitleCase(city);
        if (c) {
            rec.szCity = city;
            const std::size_t comma = c.Pos();
            std::string_view zip;
            if (EqualsNoCase(ctx_.szCountry, "USA")) {
                rec.szState = info.Slice(comma + 7, comma + 9);
                if (auto z = info.UpTo(comma + 15, "<")) zip = *z;
            } else {
                std::size_t digit = comma + 7;
                while (digit < info.Size() && (info.At(digit) < '0' || info.At(digit) > '9')) ++digit;
                if (auto z = digit < info.Size() ? info.UpTo(digit, "<") : std::nullopt) zip = *z;
            }
            rec.szZip.Assign(RemoveChars(TrimText(zip), " "), 9);
        }
        if (auto p = info.Between(kCancellation, "<")) policy = RemoveChars(*p, "*");
    }
    rec.szCancellationPolicy = "Standard $25 fee/" + policy + " cancellation window";
}

void A1Search::ReadRoomType(std::string_view link, HOTEL_ROOM_INFO& rec) {
    std::string reply;
    if (!info_.Send(ctx_, "GET", link, "", reply)) return;
    const TextBlock page(reply);
    const MarkerHit hit = FindFirstOf(page, {kRoomTypeTwoBlanks, kRoomTypeOneBlank});
    if (!hit.Found()) return;
    if (auto type = page.UpTo(hit.End(), "<")) rec.szRoomType = TrimText(*type);
}

bool A1Search::Continuation(const MarkerIndex& index, std::string& path, std::string& body) const {
    const TextBlock page = index.Text();
    const std::size_t form = index.Find(kForm);
    if (form == TextBlock::npos) return false;
    const auto action = page.UpTo(form + 8, "\"");  // after action="
    if (!action) return false;
    path = std::string(*action);
    // Every input after the form's start, in order: its name and the value after it, unencoded.
    body.clear();
    std::size_t at = index.Find(kInputTag, form);
    while (at != TextBlock::npos) {
        const std::size_t name = index.Find(kName, at);
        if (name == TextBlock::npos) break;
        const auto nameText = page.UpTo(name + kFieldName.size(), "\"");
        const std::size_t value = nameText ? index.Find(kValue, name + kFieldName.size()) : TextBlock::npos;
        const auto valueText = value == TextBlock::npos ? std::nullopt : page.UpTo(value + kFieldValue.size(), "\"");
        if (!valueText) break;
        if (!body.empty()) body += '&';
        body += *nameText;
        body += '=';
        body += *valueText;
        at = index.Find(kInputTag, at + 1);
    }
    return true;
}

// The results page of a search: the request and the page loop.
int ScrapeA1DiscountHotels(SiteSearchContext* ctx, const std::string& path, const std::string& body,
                           const std::string& verb, const std::string& marker) {
    A1Search search(*ctx, marker);
    return RunEngine([&] { return search.Run(path, body, verb); }, [&] { return search.Count(); });
}

}  // namespace

int SearchA1DiscountHotels(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    const std::string path = FormatText("/cgi-bin/chkrates?SID=%s&Dest=%s&LKF=%s&PROD=HOTEL",
                                        {SiteSetting(kEngine, "SID"), ctx->szSearchKey.str(), SiteSetting(kEngine, "LKF")});
    const std::string body =
        FormatText("Month=%02d&Day=%02d&Year=%02d&Nights=%02d&Adults=%02d&Children=%02d&Smoking=N&Beds=%d",
                   {ctx->nMonth, ctx->nDay, ctx->nYear - 2000, ctx->nNights, ctx->nAdults, ctx->nChildren, ctx->nBeds});
    return ScrapeA1DiscountHotels(ctx, path, body, "POST", std::string(kHotelMarker));
}

namespace {

// The site's affiliate ids in its search address are settings with the values it was given.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"A1-Discount-Hotels", SearchA1DiscountHotels}},
    .hosts = {{"SearchHost", "www.a1discounthotels.test"}, {"InfoHost", "info.a1discounthotels.test"}},
    .settings = {{"SID", "a1b"}, {"LKF", "A1B"}},
});

}  // namespace
