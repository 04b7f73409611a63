// The HotelDiscounts engine (site name "HotelDiscounts", TravelSiteID 2). The site calls itself
// HotelsCom: its debug log is "HotelsComDebug-<search id>.dbg" and its booking pages name it so.
//
// It posts the site's search form for the location and the stay, picks the location when the site
// asks which one is meant, reads every hotel block of every result page and posts one record per
// hotel that shows a rate for every night. The site writes its pages in one of two layouts, and the
// engine reads the one it asked for: the partner layout for full-market, Cendant and partner-tagged
// searches (asked for with the affiliate id 1), the consumer layout otherwise. For hotels the alias
// list does not know yet (alias mode), and for partners that ask for room types or cancellation
// policies, it posts the hotel's own booking form to read its detail page.
//
// A location chooser without the searched location ends the site's search for good: no records, no
// further attempt, and the site is reported done.
#include "search/engines/HotelDiscounts.h"

#include <array>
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

constexpr int kSiteId = 2;  // the site's id in the alias list
constexpr std::string_view kDisplayName = "HotelsCom";
constexpr std::string_view kDefaultConsumerAffiliateId = "10001";
constexpr std::string_view kPath = "/index.jsp";

constexpr std::string_view kSearchFormat =
    "locale=en_US&fc=list&pageName=hotSearch&currencyCode=USD&cid=%d&additionalDataString=vrBookingSource|null"
    "&submitted=true&validateCity=true&passThrough=true&mode=2&propertyType=A&includeSurrounding=true&showPopUp=true"
    "&city=%s&arrivalMonth=%d&arrivalDay=%d&departureMonth=%d&departureDay=%d&numberOfRooms=%d&numberOfAdults=%d"
    "&numberOfChildren=%d";

constexpr std::string_view kChooser = "We found multiple locations for your search. Please choose one.";
constexpr std::string_view kChooserInputs[] = {"<input type=\"hidden\" name=\"", "<input type=hidden name=\""};
constexpr std::string_view kLocationSelect = "<select name=\"searchLocation\"";
constexpr std::string_view kOption = "<option value=\"";
constexpr std::string_view kCheckRates = "Check Rates";
constexpr std::string_view kStars = "star\" value=\"";
constexpr std::string_view kHiddenInput = "<input type=\"hidden\"";
constexpr std::string_view kThumbnailPath = "/hotels/thumbs";
constexpr std::string_view kCancellation = "cancellation occurs within ";
constexpr std::string_view kRoomType = "name=\"roomTypeCodeDescription\" value=\"";

// The eight markers of a layout, by their role.
enum Role { kBlockStart, kRateCell, kNameStart, kPromoCell, kBookingForm, kStreetStart, kStreetEnd, kNextPage };
using MarkerTexts = std::array<std::string_view, 8>;
constexpr MarkerTexts kConsumerMarkers = {
    "<form name=\"hotSearch",
    "<td align=\"center\" nowrap class=\"content-rate\">",
    "class=\"property-name-link\">",
    "<td align=\"center\" nowrap class=\"content-promo-rate\">",
    "<form name=\"hotSearch",
    "<span class=\"property-address\">",
    "<br>",
    ">More Hotels",
};
constexpr MarkerTexts kPartnerMarkers = {
    "<a class=\"blue16BoldLink\"",
    "<td width=\"55\" class=\"listBGprice\" align=\"center\" nowrap>",
    "\">",
    "<span class='SIRorng'>",
    "<form name=\"hotSearch",
    "<td colspan=\"2\" valign=\"top\">",
    " - ",
    "More Available Hotels",
};

// The markers of a result page that are looked for in every block, indexed in one pass. The name's
// marker is not among them: the partner layout's ("\">") stands all over the page, and the name
// follows the block's start closely anyway.
enum PageMarker {
    kPageBlock, kPageRate, kPagePromo, kPageForm, kPageCheckRates, kPageStars, kPageInput, kPageThumb, kPageChooser,
    kPageNext
};

// Where a search in a block ends: a position of the block, or npos.
constexpr std::size_t npos = TextBlock::npos;

class HotelDiscountsSearch {
public:
    explicit HotelDiscountsSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          partner_(ctx.bFullMarketSearch || ctx.bCendantUser || ctx.nPartnerTag != 0),
          markers_(partner_ ? kPartnerMarkers : kConsumerMarkers),
          host_(SiteHost("HotelDiscounts", "SearchHost")),
          log_(g_bDebugHotelDiscounts != 0, "HotelsCom"),
          poster_(ctx, FirstRateSignal::kBeforeFirstPost),
          thumbPrefix_(g_bDownloadImages ? "http://" + SiteHost("HotelDiscounts", "ImageHost") + std::string(kThumbnailPath)
                                         : std::string()) {
        search_.host = host_;
        search_.port = 80;
        search_.http11 = false;
        search_.attempts = 3;
        detail_ = search_;
        detail_.http11 = true;
        detail_.noProxy = true;
        absoluteAction_ = "action=\"http://" + host_ + std::string(kPath);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    enum class Chooser { kNoList, kChosen, kEnded };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string SearchBody() const;
    Chooser ChooseLocation(std::string& reply, PageRepeatGuard& pages);
    // Reads the hotels of a result page; false when the run ends with it (the named hotel is found).
    bool ReadHotels(const MarkerIndex& index);
    // The hotel block of the page from `start` to `end`; true when the run ends with it.
    bool ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    std::string BookingPage(const MarkerIndex& index, std::size_t formPos, std::size_t end,
                            std::size_t& formLength) const;
    void AppendForm(std::string& out, std::string_view text) const;
    void ReadDetail(std::string_view form, HOTEL_ROOM_INFO& rec);
    void ReadDetailAddress(const TextBlock& detail, HOTEL_ROOM_INFO& rec) const;
    // The nightly rates, searched on from the name; false when a night shows none.
    bool ReadRates(const MarkerIndex& index, std::size_t from, std::size_t end, HOTEL_ROOM_INFO& rec) const;
    void SetNextPage(const MarkerIndex& index);

    SiteSearchContext& ctx_;
    const bool partner_;
    const MarkerTexts& markers_;
    const std::string host_;
    EngineDebugLog log_;
    RecordPoster poster_;
    SiteRequest search_;  // the search, the chooser and the next pages
    SiteRequest detail_;  // a hotel's detail page
    const std::string thumbPrefix_;  // the markers below look at it
    std::string absoluteAction_;
    const std::string waitingText_ = WaitingTextFormPage(kDisplayName);
    // The markers of a reply, in the order of PageMarker.
    const MarkerSet<10> pageMarkers_{markers_[kBlockStart], markers_[kRateCell], markers_[kPromoCell],
                                     markers_[kBookingForm], kCheckRates, kStars, kHiddenInput,
                                     std::string_view(thumbPrefix_), kChooser, markers_[kNextPage]};

    std::string path_{kPath};
    std::string verb_ = "POST";
    std::string body_;
};

std::string HotelDiscountsSearch::SearchBody() const {
    const StayDay out = CheckOutDay(ctx_);
    const std::string cid = partner_ ? std::string("1") : SiteSetting("HotelDiscounts", "ConsumerAffiliateId");
    return FormatText(kSearchFormat, {cid, ctx_.szSearchKey.str(), ctx_.nMonth - 1, ctx_.nDay, out.month - 1, out.day,
                                      ctx_.nRooms, ctx_.nAdults, ctx_.nChildren});
}

int HotelDiscountsSearch::Run() {
    body_ = SearchBody();
    PageRepeatGuard pages;
    std::string reply;
    while (!Cancelled() && !path_.empty()) {
        if (pages.Sent(verb_, path_, body_)) break;
        reply.clear();
        const bool ok = search_.Send(ctx_, verb_, path_, body_, reply);
        path_.clear();
        body_.clear();
        if (!ok) break;
        log_.Entry(reply);
        std::optional<MarkerIndex> index;
        index.emplace(TextBlock(reply), pageMarkers_);
        if (index->Contains(kPageChooser)) {
            const Chooser chooser = ChooseLocation(reply, pages);
            if (chooser == Chooser::kEnded) {
                // The site has answered for good: done with what it gave, and no further attempt.
                ctx_.bNoRetry = 1;
                return poster_.Count();
            }
            if (chooser == Chooser::kChosen) index.emplace(TextBlock(reply), pageMarkers_);
        }
        if (!ReadHotels(*index)) return poster_.Count();
        poster_.PageDone();
        SetNextPage(*index);
    }
    return poster_.Count();
}

HotelDiscountsSearch::Chooser HotelDiscountsSearch::ChooseLocation(std::string& reply, PageRepeatGuard& pages) {
    const TextBlock page(reply);
    std::string body;
    for (std::string_view input : kChooserInputs) {
        ForwardFinder values(page, "value=\"");
        std::size_t at = page.Find(input);
        while (at != npos) {
            const std::size_t nameStart = at + input.size();
            const std::size_t nameEnd = page.FindChar('"', nameStart);
            const std::size_t value = nameEnd == npos ? npos : values.Find(nameStart);
            const std::size_t valueEnd = value == npos ? npos : page.FindChar('"', value + 7);
            if (valueEnd == npos) break;
            if (!body.empty()) body += '&';
            body += page.Slice(nameStart, nameEnd);
            body += '=';
            body += page.Slice(value + 7, valueEnd);
            at = page.Find(input, nameStart);
        }
    }
    const std::size_t select = page.Find(kLocationSelect);
    if (select == npos) return Chooser::kNoList;

    bool chosen = false;
    for (std::size_t at = page.Find(kOption, select); at != npos && !chosen;) {
        const std::size_t valueStart = at + kOption.size();
        const std::size_t valueEnd = page.FindChar('"', valueStart);
        const std::size_t textStart = valueEnd == npos ? npos : page.FindChar('>', valueEnd);
        const std::size_t textEnd = textStart == npos ? npos : page.FindChar('\n', textStart + 1);
        if (textEnd == npos) break;
        if (EqualsNoCase(page.Slice(textStart + 1, textEnd), ctx_.szSearchKey.str())) {
            body += "&searchLocation=";
            body += page.Slice(valueStart, valueEnd);
            chosen = true;
        }
        at = page.Find(kOption, valueStart);
    }
    if (!chosen || pages.Sent("POST", kPath, body)) return Chooser::kEnded;
    std::string next;
    if (!search_.Send(ctx_, "POST", kPath, body, next)) return Chooser::kEnded;
    log_.Entry(next);
    reply = std::move(next);
    return Chooser::kChosen;
}

bool HotelDiscountsSearch::ReadHotels(const MarkerIndex& index) {
    BlockWalker blocks(index, {static_cast<std::size_t>(kPageBlock)});
    while (!Cancelled() && blocks.Next())
        if (ReadHotel(index, blocks.Start(), blocks.End())) return false;
    return true;
}

bool HotelDiscountsSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    if (index.Contains(kPageCheckRates, start, end)) return false;
    const TextBlock page = index.Text();
    const TextBlock block = page.Sub(start, end);

    auto rec = NewRecord(ctx_);
    rec->nPartnerTag = ctx_.nPartnerTag;
    if (!thumbPrefix_.empty()) {
        const std::size_t thumb = index.Find(kPageThumb, start, end);
        if (auto url = thumb == npos ? std::nullopt : block.UpTo(thumb - start, "\""))
            rec->szThumbnailURL.Assign(*url, 127);
    }
    const std::size_t stars = index.Find(kPageStars, start, end);
    if (auto value = stars == npos ? std::nullopt : block.UpTo(stars - start + kStars.size(), "\"")) {
        std::string text(*value);
        for (char& c : text)
            if (c == '-') c = '.';
        rec->dStars = ParseAmount(text);
    }
    TextCursor name(block);
    name.SkipPast(markers_[kNameStart]);
    const std::size_t nameStart = name.Pos();
    const std::string_view rawName = name.ReadUpTo("<");
    if (!name) return false;
    const std::string hotelName(TrimText(DecodeNameEntities(rawName)));
    if (hotelName.empty()) return false;
    if (ctx_.nPartnerTag != 0 && !ctx_.szCurrentHotelName.empty() && !EqualsNoCase(hotelName, ctx_.szCurrentHotelName))
        return false;
    rec->szHotelName = hotelName;

    const std::size_t formPos = index.Find(kPageForm, start, end);
    if (formPos == npos) return false;  // no booking form: no booking data and no rates
    std::size_t formLength = 0;
    std::string bookingPage = BookingPage(index, formPos, end, formLength);
    if (bookingPage.empty()) return false;
    SetBookingPage(*rec, std::move(bookingPage));
    const std::string_view form = std::string_view(rec->pszBooking).substr(kFormPageHead.size(), formLength);

    const bool detail = (ctx_.bAliasMode && !SiteHotelKnown(rec->szHotelName, kSiteId, ctx_.nLocationID)) ||
                        (ctx_.nPartnerTag != 0 && (ctx_.bGetCancelPolicy || ctx_.bGetRoomType));
    if (detail) ReadDetail(form, *rec);

    const bool complete = ReadRates(index, start + nameStart, end, *rec);
    rec->dSubtotal = SumNightlyRates(*rec);
    rec->dTaxes = g_bTaxIncluded.load() ? (ctx_.dTaxRate + 0.0395) * rec->dSubtotal : 0.0;
    rec->dTotal = rec->dTaxes + rec->dSubtotal;
    if (!complete || !(rec->dSubtotal > 0) || Cancelled()) return false;
    if (ctx_.nPartnerTag == 0) rec->nHotelsComRank = poster_.Count() + 1;
    if (!poster_.Post(std::move(rec))) return false;
    return ctx_.nPartnerTag != 0 && !ctx_.szCurrentHotelName.empty();  // the named hotel is found
}

// The booking page: the hotel's booking form (its opening tag and every hidden input after it in
// the block, each on a line of its own, closed, with its action made absolute) between the page's
// head and the waiting text. `formLength` receives the form's length (it starts right after the
// head); the page is empty when the form's tag does not end in the block.
std::string HotelDiscountsSearch::BookingPage(const MarkerIndex& index, std::size_t formPos, std::size_t end,
                                              std::size_t& formLength) const {
    const TextBlock page = index.Text();
    const TextBlock block = page.Sub(0, end);
    const std::size_t tagEnd = block.FindChar('>', formPos);
    if (tagEnd == npos) return std::string();
    std::string out;
    out.reserve(kFormPageHead.size() + 2 * (end - formPos) + waitingText_.size());
    out += kFormPageHead;
    AppendForm(out, page.Slice(formPos, tagEnd + 1));
    for (std::size_t input = index.Find(kPageInput, tagEnd, end); input != npos;
         input = index.Find(kPageInput, input + 1, end)) {
        const std::size_t inputEnd = block.FindChar('>', input);
        if (inputEnd == npos) break;
        out += "\r\n";
        AppendForm(out, page.Slice(input, inputEnd + 1));
    }
    out += "\r\n</form>\r\n";
    formLength = out.size() - kFormPageHead.size();
    out += waitingText_;
    return out;
}

// A piece of the site's form, its relative action made absolute on the search host.
void HotelDiscountsSearch::AppendForm(std::string& out, std::string_view text) const {
    constexpr std::string_view kRelative = "action=\"/index.jsp";
    for (std::size_t at = text.find(kRelative); at != std::string_view::npos; at = text.find(kRelative)) {
        out += text.substr(0, at);
        out += absoluteAction_;
        text.remove_prefix(at + kRelative.size());
    }
    out += text;
}

void HotelDiscountsSearch::ReadDetail(std::string_view form, HOTEL_ROOM_INFO& rec) {
    std::string window = "48 hours";
    // Every name of the form with the value that follows it, the form's own name included.
    const TextBlock f(form);
    FormBody body;
    for (std::size_t at = f.Find("name=\""); at != npos;) {
        const std::size_t nameStart = at + 6;
        const std::size_t nameEnd = f.FindChar('"', nameStart);
        const std::size_t value = nameEnd == npos ? npos : f.Find("value=\"", nameStart);
        const std::size_t valueEnd = value == npos ? npos : f.FindChar('"', value + 7);
        if (valueEnd == npos) break;
        body.Add(f.Slice(nameStart, nameEnd), f.Slice(value + 7, valueEnd));
        at = f.Find("name=\"", value + 8);
    }
    std::string reply;
    if (!Cancelled() && detail_.Send(ctx_, "POST", kPath, body.Str(), reply)) {
        const TextBlock detail(reply);
        ReadDetailAddress(detail, rec);
        if (auto w = detail.Between(kCancellation, ",")) {
            window = RemoveChars(*w, "*");
            MakeLower(window);
        }
        if (auto room = detail.Between(kRoomType, "\"")) {
            if (ctx_.nPartnerTag != 0 && ctx_.bGetRoomType) rec.szRoomType = *room;  // cut to the field
        }
    }
    if (ctx_.nPartnerTag != 0 && ctx_.bGetCancelPolicy)
        rec.szCancellationPolicy.Assign("Standard $25 fee/" + window + " cancellation window", 127);
}

void HotelDiscountsSearch::ReadDetailAddress(const TextBlock& detail, HOTEL_ROOM_INFO& rec) const {
    const std::size_t streetStart = detail.Find(markers_[kStreetStart]);
    if (streetStart == npos) return;
    const std::size_t from = streetStart + markers_[kStreetStart].size();
    const std::size_t streetEnd = detail.Find(markers_[kStreetEnd], from);
    if (streetEnd == npos) return;
    std::string street = FixStreetText(TrimText(detail.Slice(from, streetEnd)));
    TitleCase(street);
    rec.szStreet = street;
    if (partner_) return;  // the partner layout's city, state and postal code are not read

    const std::size_t after = streetEnd + markers_[kStreetEnd].size();
    auto titled = [](std::string_view text) {
        std::string t(TrimText(text));
        TitleCase(t);
        return t;
    };
    if (EqualsNoCase(ctx_.szCountry.str(), "USA")) {
        // "<city> <ST> <zip></": the postal code after the last blank, the state just before it.
        const std::size_t close = detail.Find("</", after);
        if (close == npos) return;
        const std::size_t blank = detail.FindBack(" ", close);
        if (blank == npos || blank < after + 2) return;
        rec.szZip.Assign(RemoveChars(TrimText(detail.Slice(blank, close)), " "), 9);
        rec.szState = detail.Slice(blank - 2, blank);
        rec.szCity = titled(detail.Slice(after, blank - 2));
        return;
    }
    // "<city> <ST> <postal code><": the first blank with another three bytes on.
    for (std::size_t i = after; i + 3 < detail.Size(); ++i) {
        if (detail.At(i) != ' ' || detail.At(i + 3) != ' ') continue;
        rec.szCity = titled(detail.Slice(after, i));
        if (EqualsNoCase(ctx_.szCountry.str(), "Canada")) rec.szState = detail.Slice(i + 1, i + 3);
        if (auto zip = detail.UpTo(i + 3, "<")) rec.szZip.Assign(TrimText(*zip), 9);
        return;
    }
}

bool HotelDiscountsSearch::ReadRates(const MarkerIndex& index, std::size_t from, std::size_t end,
                                     HOTEL_ROOM_INFO& rec) const {
    const TextBlock page = index.Text();
    const TextBlock upToEnd = page.Sub(0, end);
    const PageMarker cell = index.Contains(kPagePromo, from, end) ? kPagePromo : kPageRate;
    for (double& night : rec.pNightlyRates) {
        if (Cancelled()) return false;
        const std::size_t at = index.Find(cell, from, end);
        const std::size_t dollar = at == npos ? npos : upToEnd.FindChar('$', at);
        const std::size_t close = dollar == npos ? npos : upToEnd.FindChar('<', dollar);
        if (close == npos) return false;
        std::string_view text = TrimText(page.Slice(dollar + 1, close));
        if (text.find('&') == std::string_view::npos) {
            night = ParseAmount(text);  // the thousands commas go too
        } else {
            std::string plain(text);
            ReplaceAll(plain, "&nbsp;", "");
            night = ParseAmount(plain);
        }
        from = close;
    }
    return true;
}

void HotelDiscountsSearch::SetNextPage(const MarkerIndex& index) {
    const TextBlock page = index.Text();
    const std::size_t more = index.Find(kPageNext);
    if (more == npos) return;
    const std::size_t start = page.FindBackNoCase(kPath, more);
    const std::size_t close = start == npos ? npos : page.FindChar('"', start);
    if (close == npos) return;
    path_ = std::string(page.Slice(start, close));
    if (partner_) path_ += "&isCondos=false&isHotels=true";
    verb_ = "GET";
}

}  // namespace

int SearchHotelDiscounts(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HotelDiscountsSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The interactive search's row and the batch pipelines' row, the search and image hosts, and the
// affiliate id of consumer searches.
const RegisterEngineSite kRegistered({
    .engine = "HotelDiscounts",
    .rows = {{"HotelDiscounts", SearchHotelDiscounts}},
    .batchRows = {{"HotelDiscounts", SearchHotelDiscounts}},
    .hosts = {{"SearchHost", "www.hoteldiscounts.test"}, {"ImageHost", "images.hoteldiscounts.test"}},
    .settings = {{"ConsumerAffiliateId", kDefaultConsumerAffiliateId}},
});

}  // namespace
