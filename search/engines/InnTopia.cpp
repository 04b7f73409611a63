// The InnTopia engine (site name "InnTopia").
//
// It opens the site's search page for a cart id, posts a lodging search for the region and reads
// each hotel link of the result pages with the stay's price and the site's own taxes from the hotel's
// reservation form; each hotel gives a record with that form as a self-submitting booking page. In
// alias mode it also opens each hotel's page for its address.
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kHotelMarker = "target=\"_blank\">";
constexpr std::string_view kForm = "<form";
constexpr std::string_view kFormEnd = "</form>";
constexpr std::string_view kPrice = "$";
constexpr std::string_view kNext = ">Next ";
constexpr std::string_view kItinerary = "../reservations/myitinerary.html";
constexpr std::string_view kAddress = "<font face=\"Times New Roman, Times, Helvetica, Arial,sans-serif\" size=\"-1\">";
constexpr std::string_view kDefaultOrigin = "004726";
// How far before a hotel's marker its link's opening quote is looked for.
constexpr std::size_t kLinkLookBack = 20;

enum PageMarker : std::size_t { kHotel, kFormAt, kFormEndAt, kPriceAt, kNextAt };

class InnTopiaSearch {
public:
    explicit InnTopiaSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost("InnTopia", "WebHost");
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        hotelPageRequest_ = request_;
        hotelPageRequest_.http11 = false;
        origin_ = SiteSetting("InnTopia", "Origin");
        itinerary_ = "http://" + request_.host + "/reservations/myitinerary.html";
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string SearchBody(std::string_view cart) const;
    void ReadHotels(const MarkerIndex& index);
    // Reads the hotel whose marker stands at `at`; where the next hotel is looked for.
    std::size_t ReadHotel(const MarkerIndex& index, std::size_t at);
    void ReadAddress(const TextBlock& page, std::size_t at, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    SiteRequest hotelPageRequest_;
    std::string origin_, itinerary_;
};

std::string InnTopiaSearch::SearchBody(std::string_view cart) const {
    const StayDay out = CheckOutDay(ctx_);
    // The bracketed words go as the site's own form writes them.
    return FormatText(
        "cart=%s&origin=%s&City=[City]&State=[State]&Region=%s&Country=[Country]&hotelsearch=[hotelsearch]"
        "&fromMonth=%02d&fromDay=%02d&fromYear=%d&People0=%d&toMonth=%02d&toDay=%02d&toYear=%d&People1=%d"
        "&Product=Lodging",
        {cart, origin_, ctx_.szSearchKey.str(), ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nAdults, out.month, out.day,
         out.year, ctx_.nChildren});
}

int InnTopiaSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "GET", FormatText("/search/index.html?Origin=%s", {origin_}), "", reply)) return 0;
    const auto cart = TextBlock(reply).Between("cart=", "&");
    if (!cart || cart->empty()) return 0;

    std::string verb = "POST", path = "/roomsearch/roomsearch.html", body = SearchBody(*cart);
    PageRepeatGuard guard;
    guard.Sent(verb, path, body);
    while (!Cancelled() && !path.empty()) {
        reply.clear();
        const bool sent = request_.Send(ctx_, verb, path, body, reply);
        path.clear();
        body.clear();
        if (!sent) break;
        const TextBlock page(reply);
        const MarkerIndex index(page, {kHotelMarker, kForm, kFormEnd, kPrice, kNext});
        ReadHotels(index);
        if (Cancelled()) break;
        poster_.PageDone();
        // The next page: the link whose text starts ">Next ".
        const std::size_t next = index.Find(kNextAt);
        if (next == TextBlock::npos || next < 4) break;
        const std::size_t open = page.FindBack("\"", next - 3);
        if (open == TextBlock::npos || open + 1 >= next - 1) break;
        std::string nextPath(page.Slice(open + 1, next - 1));
        if (guard.Sent("GET", nextPath, "")) break;  // a page already read
        verb = "GET";
        path = std::move(nextPath);
    }
    return poster_.Count();
}

void InnTopiaSearch::ReadHotels(const MarkerIndex& index) {
    for (std::size_t at = index.Find(kHotel); at != TextBlock::npos && !Cancelled();) {
        const std::size_t from = ReadHotel(index, at);
        if (from == TextBlock::npos) break;
        at = index.Find(kHotel, from);
    }
}

std::size_t InnTopiaSearch::ReadHotel(const MarkerIndex& index, std::size_t at) {
    const TextBlock page = index.Text();
    const std::size_t nameStart = at + kHotelMarker.size();
    const auto rawName = page.UpTo(nameStart, "<");
    if (!rawName) return TextBlock::npos;  // no name ends on the rest of the page
    const std::size_t nameEnd = nameStart + rawName->size();
    auto rec = NewRecord(ctx_);
    rec->szHotelName = std::string(TrimTextRight(DecodeNameEntities(*rawName)));
    if (ctx_.bAliasMode) ReadAddress(page, at, *rec);

    // The hotel's reservation form: the stay's price and the site's taxes are its two amounts.
    std::size_t next = nameEnd;
    const std::size_t form = index.Find(kFormAt, nameEnd);
    const std::size_t formEnd = form == TextBlock::npos ? form : index.Find(kFormEndAt, form);
    if (formEnd != TextBlock::npos) {
        const std::size_t end = formEnd + kFormEnd.size();
        const std::size_t price = index.Find(kPriceAt, form, end);
        const std::size_t taxes = price == TextBlock::npos ? price : index.Find(kPriceAt, price + 1, end);
        const double stay = price == TextBlock::npos ? 0.0 : ReadPriceUpTo(page, price + 1).value_or(0.0);
        const double siteTaxes = taxes == TextBlock::npos ? 0.0 : ReadPriceUpTo(page, taxes + 1).value_or(0.0);
        if (price != TextBlock::npos) next = std::max(next, taxes != TextBlock::npos ? taxes : price);
        if (stay > 0 && !rec->pNightlyRates.empty()) {
            for (double& rate : rec->pNightlyRates) rate = stay / static_cast<double>(rec->pNightlyRates.size());
            rec->dSubtotal = SumNightlyRates(*rec);
            rec->dTaxes = siteTaxes;
            rec->dTotal = rec->dTaxes + rec->dSubtotal;
            std::string text(page.Slice(form, end));
            ReplaceAll(text, kItinerary, itinerary_);
            text += "</FORM>\n";
            ReplaceAll(text, "<td align=\"center\" rowspan=\"2\">", "");
            ReplaceAll(text,
                       "<input type=\"image\" src=\"../images/reserve_button.gif\" alt=\"Reserve\" width=\"72\" "
                       "height=\"18\" border=\"0\">",
                       "");
            ReplaceAll(text, "</td>", "");
            std::string bookingPage(kFormPageHead);
            bookingPage += text;
            bookingPage += kContactingWaitText;
            SetBookingPage(*rec, std::move(bookingPage));
        }
    }
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
    return next;
}

void InnTopiaSearch::ReadAddress(const TextBlock& page, std::size_t at, HOTEL_ROOM_INFO& rec) {
    // The hotel's link: from the quote before it to its closing quote, two bytes before the marker.
    if (at < kLinkLookBack) return;
    const std::size_t open = page.FindBack("\"", at - kLinkLookBack + 1);
    if (open == TextBlock::npos || open + 1 >= at - 2) return;
    std::string link(page.Slice(open + 1, at - 2));
    ReplaceAll(link, "..", "");
    std::string reply;
    if (Cancelled() || !hotelPageRequest_.Send(ctx_, "GET", link, "", reply)) return;
    TextCursor c{TextBlock(reply)};
    std::string_view street = c.SkipPast(kAddress).SkipWhitespace().ReadUpTo("<");
    std::string_view city = c.Advance(4).SkipWhitespace().ReadUpTo(",");
    std::string_view state = c.Advance(2).ReadUpTo(" ");
    std::string_view zip = c.Advance(1).ReadUpTo("\n");
    if (!c) return;
    rec.szStreet = FixStreetText(TrimText(street));
    rec.szCity = TrimText(city);
    rec.szState.Assign(TrimText(state), 9);
    rec.szZip.Assign(TrimText(zip), 9);
}

}  // namespace

int SearchInnTopia(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    InnTopiaSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = "InnTopia",
    .rows = {{"InnTopia", SearchInnTopia}},
    .hosts = {{"WebHost", "www.inntopia.test"}},
    .settings = {{"Origin", kDefaultOrigin}},
});

}  // namespace
