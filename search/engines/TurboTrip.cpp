// The TurboTrip engine (site name "TurboTrip").
//
// It sends the site's agent rate search in one of three forms, chosen by the shape of the search key;
// reads each hotel of a result page with its address and its room offers (one form per room); drops
// the offers of discounts the search did not ask for and of the wrong number of beds; prices
// multi-night offers again through the offer's own form; and follows the page's link or form to the
// further result page. Each qualifying offer gives a record with its form as a self-submitting
// booking page.
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kNetRateImage =
    "<img src=\"/images/clickhere4.gif\" BORDER=0 ALT=\"Book Other Travel Sources\">";
constexpr std::string_view kHotelMarker = "<font face=\"arial,helvetica,sans-serif\"><B>";
constexpr std::string_view kSearchEnd = "<!--PEGASUS SEARCH END";
constexpr std::string_view kAddress =
    "<TD ALIGN=LEFT BGCOLOR=\"#6699CC\"><font face=\"arial,helvetica,sans-serif\" size=\"2\">";
constexpr std::string_view kAddressLower =
    "<TD ALIGN=LEFT BGCOLOR=\"#6699cc\"><font face=\"arial,helvetica,sans-serif\" size=\"2\">";
constexpr std::string_view kForm = "<FORM";
constexpr std::string_view kFormLower = "<form";
constexpr std::string_view kImageInput = "<input type=\"image\"";
constexpr std::string_view kDescription =
    "</TD><TD VALIGN=\"TOP\" ALIGN=LEFT><font face=\"arial,helvetica,sans-serif\" size=\"2\">";
constexpr std::string_view kRateCell =
    "<TD BGCOLOR=\"#ffffff\" ALIGN=CENTER VALIGN=MIDDLE NOWRAP><font face=\"arial,helvetica,sans-serif\" size=\"2\">";
constexpr std::string_view kPriceInput = "<input type=\"hidden\" name=\"p_price\"";
constexpr std::string_view kPrice = "$";
constexpr std::string_view kDetailCell = "\n<td align=center>";
constexpr std::string_view kDefaultAgentId = "39057";

// The markers looked for in every block, or on the whole page, found in one pass; the lower-case
// variant of the address cell and the search's end are looked for only where needed.
enum PageMarker : std::size_t {
    kHotel, kAddressAt, kFormAt, kFormLowerAt, kImageAt, kDescriptionAt, kRateCellAt, kPriceInputAt, kPriceAt,
    kNetRateAt, kFurtherAt
};

// A site's rate that is no rate (999.99 and the like) counts as 0.
double SiteRate(double rate) { return rate > 999.98 && rate < 1000 ? 0.0 : rate; }

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// An address part as the site writes it: trimmed, " & " and its entities written "and".
std::string AddressPart(std::string_view text) { return FixStreetText(TrimText(text)); }

// The fields of a form's text as the site posts them: each name after `nameMarker` up to its
// quote, with the value of the next value="..." after it, "name=value" pairs joined by "&"; a name
// without a value after it ends them.
std::string FormFields(const TextBlock& text, std::string_view nameMarker) {
    FormBody body;
    TextCursor c(text);
    for (;;) {
        std::string_view name = c.SkipPast(nameMarker).ReadUpTo("\"");
        std::string_view value = c.SkipPast("value=\"").ReadUpTo("\"");
        if (!c) break;
        body.Add(name, value);
    }
    return body.Take();
}

struct Request {
    std::string verb, path, body;
};

class TurboTripSearch {
public:
    explicit TurboTripSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugTravelSwitch != 0, "TurboTrip") {
        request_.host = SiteHost("TurboTrip", "WebHost");
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        siteUrl_ = "http://" + request_.host;
        furtherImage_ = "<input type=\"image\" src=\"" + siteUrl_ + "/images/clickhere4.gif\" border=0>";
        log_.MaskSettingsOf("TurboTrip");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    struct Hotel {
        std::string name;
        Address address;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    Request FirstRequest() const;
    // Reads a result page's hotels; the further page's request (an empty path when there is none).
    Request ReadPage(const TextBlock& page);
    // Reads the hotel whose marker stands at `at`, up to `end`.
    void ReadHotel(const MarkerIndex& index, std::size_t at, std::size_t end);
    // Reads the offer whose form starts at `form` and runs to `offerEnd`, in the hotel's block that
    // ends at `end`; false when the hotel's further offers are not read.
    bool ReadOffer(const MarkerIndex& index, const Hotel& hotel, std::size_t form, std::size_t offerEnd,
                   std::size_t end);
    // The site's prices of the offer's own form; false when the site refuses the offer.
    bool PriceAgain(std::string_view formText, HOTEL_ROOM_INFO& rec);
    Request FurtherPage(const MarkerIndex& index) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
    std::string siteUrl_, furtherImage_;
    bool netRate_ = false;
};

Request TurboTripSearch::FirstRequest() const {
    const std::string key = ctx_.szSearchKey.str();
    const std::string agent = SiteSetting("TurboTrip", "AgentId");
    if (Contains(key, "p_locale")) {
        std::string body = FormatText(
            "%s&p_agent=%s&p_srchord=0&p_form=1&p_altdate=%02d/%02d/%d&p_nights=%d&p_people=%d&p_rooms=%d&p_name="
            "&p_chain=&p_ltaonly=",
            {key, agent, ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nAdults, ctx_.nRooms});
        return {"POST", "/res/rfp/rfqa2.csearch", EncodeValue(body, kBlanksPercent20)};
    }
    std::string query = FormatText("p_agent=%s&%s&n_month=%d&n_day=%d&n_year=%d&n_nights=%d&n_rooms=%d&n_people=%d",
                                   {agent, key, ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nRooms,
                                    ctx_.nAdults});
    const std::string_view path = Contains(key, "c_country") ? "/res/rfp/idcpg_burst.propsrch?" : "/res/rfp/citysrch.prosrch?";
    return {"GET", std::string(path) + EncodeValue(query, kBlanksPercent20), ""};
}

int TurboTripSearch::Run() {
    Request next = FirstRequest();
    PageRepeatGuard guard;
    guard.Sent(next.verb, next.path, next.body);
    std::string reply;
    while (!Cancelled() && !next.path.empty()) {
        reply.clear();
        const Request current = std::move(next);
        next = {};
        if (!request_.Send(ctx_, current.verb, current.path, current.body, reply)) break;
        log_.Entry(reply);
        next = ReadPage(TextBlock(reply));
        if (!next.path.empty() && guard.Sent(next.verb, next.path, next.body)) break;  // a page already read
    }
    return poster_.Count();
}

Request TurboTripSearch::ReadPage(const TextBlock& page) {
    const MarkerIndex index(page, {kHotelMarker, kAddress, kForm, kFormLower, kImageInput, kDescription, kRateCell,
                                   kPriceInput, kPrice, kNetRateImage, furtherImage_});
    netRate_ = index.Contains(kNetRateAt);
    for (std::size_t at = index.Find(kHotel); at != TextBlock::npos && !Cancelled();) {
        const std::size_t next = index.Find(kHotel, at + kHotelMarker.size());
        std::size_t end = next;
        if (end == TextBlock::npos) end = page.Find(kSearchEnd, at + kHotelMarker.size());  // the last hotel
        end = BlockEndAt(end, page.Size());
        ReadHotel(index, at, end);
        at = next;
    }
    if (Cancelled()) return {};
    poster_.PageDone();
    return FurtherPage(index);
}

void TurboTripSearch::ReadHotel(const MarkerIndex& index, std::size_t at, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t nameStart = at + kHotelMarker.size();
    const auto rawName = block.UpTo(nameStart, "<");
    if (!rawName) return;
    Hotel hotel;
    hotel.name = std::string(TrimTextRight(DecodeNameEntities(*rawName)));

    std::size_t address = index.Find(kAddressAt, nameStart, end);
    if (address == TextBlock::npos) address = block.Find(kAddressLower, nameStart);
    if (address == TextBlock::npos) return;  // a hotel without its address cell
    TextCursor c(block, address + kAddress.size());
    std::string_view street = c.ReadUpTo("<");
    std::string_view city = c.Advance(4).SkipWhitespace().ReadUpTo(",");
    std::string_view state = c.Advance(2).ReadUpTo(" ");
    const std::size_t blank = c.Pos();
    std::string_view zip = c.Advance(1).ReadUpTo("<");
    if (!c) return;
    hotel.address.street = AddressPart(street);
    hotel.address.city = (netRate_ ? "Netrate " : "") + AddressPart(city);
    hotel.address.state = AddressPart(state);
    hotel.address.zip = AddressPart(zip);

    // Each "<FORM" starts an offer (a "<form" once no "<FORM" is left); it runs to the next form.
    auto nextForm = [&](std::size_t from) {
        std::size_t f = index.Find(kFormAt, from, end);
        return f != TextBlock::npos ? f : index.Find(kFormLowerAt, from, end);
    };
    for (std::size_t form = nextForm(blank + 1); form != TextBlock::npos && !Cancelled(); form = nextForm(form + 1)) {
        const std::size_t offerEnd = std::min(index.Find(kFormAt, form + 1, end), index.Find(kFormLowerAt, form + 1, end));
        if (!ReadOffer(index, hotel, form, offerEnd == TextBlock::npos ? end : offerEnd, end)) break;
    }
}

bool TurboTripSearch::ReadOffer(const MarkerIndex& index, const Hotel& hotel, std::size_t form, std::size_t offerEnd,
                                std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);  // every read stays inside the hotel's block
    const std::size_t blockEnd = end;
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.name;

    const std::size_t image = index.Find(kImageAt, form, blockEnd);
    const std::string_view formText = block.Slice(form, image == TextBlock::npos ? offerEnd : image);

    // The room's description decides whether the offer qualifies; the rates follow it.
    std::optional<std::string_view> description;
    std::size_t descriptionStart = TextBlock::npos;
    if (netRate_) {
        if (image != TextBlock::npos) {
            const std::size_t close = block.FindChar('>', image);
            if (close != TextBlock::npos) descriptionStart = close + 1;
        }
    } else if (std::size_t d = index.Find(kDescriptionAt, form, blockEnd); d != TextBlock::npos) {
        descriptionStart = d + kDescription.size();
    }
    if (descriptionStart != TextBlock::npos) description = block.UpTo(descriptionStart, "<");
    bool qualifies = true;
    std::size_t from = form;
    if (description) {
        const std::string lower = ToLower(*description);
        const bool two = Contains(lower, "2") || Contains(lower, "two");
        qualifies = !RefusedDiscountRoom(lower, ctx_, false) && !(ctx_.nBeds == 1 && two) && !(ctx_.nBeds == 2 && !two);
        from = descriptionStart + description->size();
    }
    CopyAddress(hotel.address, *rec);

    bool moreOffers = true;
    std::size_t ratePos = TextBlock::npos;
    for (double& rate : rec->pNightlyRates) {
        std::size_t start = index.Find(kPriceAt, from, blockEnd);
        if (start != TextBlock::npos) {
            start += kPrice.size();
        } else if (std::size_t cell = index.Find(kRateCellAt, from, blockEnd); cell != TextBlock::npos) {
            start = cell + kRateCell.size();
        } else {
            moreOffers = false;  // this night and the later ones stay 0
            break;
        }
        rate = SiteRate(ReadPriceUpTo(block, start).value_or(0.0)) * ctx_.dCurrencyExchangeRate;
        const std::size_t close = block.FindChar('<', start);
        from = close == TextBlock::npos ? start : close;
        ratePos = from;
    }
    rec->dSubtotal = SumNightlyRates(*rec);

    if (qualifies && !netRate_ && ctx_.nNights > 1 && !ctx_.bQuickSearch && Contains(formText, siteUrl_))
        qualifies = PriceAgain(formText, *rec);

    ApplyDefaultTaxes(*rec, ctx_);
    const bool post = qualifies && PassesWebRule(*rec);
    if (post) {
        // The booking page: the offer's form, with its price field when the rates were found.
        std::string text(formText);
        if (ratePos != TextBlock::npos)
            if (std::size_t price = index.Find(kPriceInputAt, ratePos, blockEnd); price != TextBlock::npos)
                if (std::size_t close = block.FindChar('>', price); close != TextBlock::npos)
                    text += block.Slice(price, close + 1);
        text += "\r\n</form>\r\n";
        ReplaceAll(text, " target=\"_top\"", "");
        std::string page(kFormPageHead);
        page += text;
        page += kContactingWaitText;
        SetBookingPage(*rec, std::move(page));
    }
    poster_.PostIf(post, std::move(rec));
    return moreOffers;
}

bool TurboTripSearch::PriceAgain(std::string_view formText, HOTEL_ROOM_INFO& rec) {
    const TextBlock form(formText);
    const std::size_t address = form.Find(siteUrl_);
    const auto path = address == TextBlock::npos ? std::nullopt : form.UpTo(address + siteUrl_.size(), "\"");
    if (!path) return true;
    const std::string body = FormFields(form.Sub(address), "name=\"");
    std::string reply;
    if (!request_.Send(ctx_, "POST", *path, body, reply)) return true;  // the list's rates stand
    const TextBlock detail(reply);
    std::size_t cell = detail.Find(kDetailCell);
    if (cell == TextBlock::npos) return false;
    for (double& rate : rec.pNightlyRates) {
        if (cell == TextBlock::npos) break;  // a night without a cell keeps its list rate
        const std::size_t start = cell + kDetailCell.size();
        if (auto text = detail.UpTo(start, "<")) {
            double value = SiteRate(ParseAmount(RemoveChars(*text, "$,")));
            if (Contains(*text, "CAD") || Contains(*text, "GBP")) value *= ctx_.dCurrencyExchangeRate;
            rate = value;
        }
        cell = detail.Find(kDetailCell, start);
    }
    rec.dSubtotal = SumNightlyRates(rec);
    return true;
}

Request TurboTripSearch::FurtherPage(const MarkerIndex& index) const {
    const TextBlock page = index.Text();
    if (std::size_t image = index.Find(kNetRateAt); image != TextBlock::npos) {
        // The link around the image: from the quote before it back to the quote before that.
        const std::size_t close = page.FindBack("\"", image);
        if (close == TextBlock::npos || close < 10) return {};
        const std::size_t open = page.FindBack("\"", close - 9);
        if (open == TextBlock::npos) return {};
        std::string path(page.Slice(open + 1, close));
        if (path.compare(0, siteUrl_.size(), siteUrl_) == 0) path.erase(0, siteUrl_.size());
        return {"GET", path, ""};
    }
    if (std::size_t image = index.Find(kFurtherAt); image != TextBlock::npos) {
        // The form around the image: its action on the site and its hidden fields.
        const std::size_t form = page.FindBackNoCase("<form", image);
        if (form == TextBlock::npos) return {};
        const std::size_t address = page.Find(siteUrl_, form);
        if (address == TextBlock::npos || address > image) return {};
        const auto path = page.UpTo(address + siteUrl_.size(), "\"");
        if (!path) return {};
        std::string body = FormFields(page.Sub(address, image), "type=\"hidden\" name=\"");
        return {"POST", std::string(*path), EncodeValue(body, kBlanksPercent20)};
    }
    return {};
}

}  // namespace

int SearchTurboTrip(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TurboTripSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "TurboTrip",
    .rows = {{"TurboTrip", SearchTurboTrip}},
    .hosts = {{"WebHost", "www.turbotrip.test"}},
    .settings = {{"AgentId", kDefaultAgentId}},
});

}  // namespace
