// The LVTB engine (site name "LVTB"), the Las Vegas Tourist Bureau's booking site.
//
// It posts the site's rate finder form and reads one hotel per "bodyhead" block: its name and one
// price per night from the site's weekly grid (whose eighth amount is the week's total), and the
// hotel's own reservation form, which becomes its booking page. The right-arrow link leads to the
// next page.
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "LVTB";
constexpr std::string_view kDisplayName = "Las Vegas Tourist Bureau";
constexpr std::string_view kFirstPath = "/rooms/rate_finder.asp";
constexpr std::string_view kHotelMarker = "<span class=\"bodyhead\">";
constexpr std::string_view kNextArrow = "arrow_right.gif";
constexpr std::string_view kCartButton =
    "<input type=\"image\" src=\"/images/rooms/add_to_cart.gif\" width=\"96\" height=\"33\" alt=\"[ Add To Cart ]\" "
    "border=\"0\" vspace=\"2\">";
// The site's bold telephone line, "<b>Call us at 1-800-...</b>", from its start through its end.
constexpr std::string_view kCallUsStart = "<b>Call us at";
constexpr std::string_view kCallUsEnd = "</b>";
constexpr int kWeekTotal = 8;  // the grid's eighth amount is the week's total, not a night
constexpr std::string_view kFormStart = "<form ";
constexpr std::string_view kFormEnd = "</form>";

// The markers of a result page, found in one pass over it.
constexpr MarkerSet kPageMarkers(kHotelMarker, kFormStart, kFormEnd);

// The hotels whose resort fee the site leaves out of its prices, in Las Vegas (location 1).
double Surcharge(const SiteSearchContext& ctx, std::string_view name) {
    if (ctx.nLocationID != 1) return 0.0;
    return RateOfName(name, {{"Las Vegas Club", 0.02}, {"Golden Nugget", 0.02}, {"Plaza", 0.02}});
}

// Every run from `start` through the next `end` taken out of the page.
void RemoveRuns(std::string& page, std::string_view start, std::string_view end) {
    std::string out;
    std::size_t pos = 0;
    const TextBlock text(page);
    for (std::size_t s = text.Find(start); s != TextBlock::npos; s = text.Find(start, pos)) {
        const std::size_t e = text.Find(end, s + start.size());
        if (e == TextBlock::npos) break;
        out.append(page, pos, s - pos);
        pos = e + end.size();
    }
    if (pos == 0) return;
    out.append(page, pos, std::string::npos);
    page.swap(out);
}

class LvtbSearch {
public:
    explicit LvtbSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = false;
        specialRequest_ = SiteUrl(request_.host, "/rooms/special_request.asp");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    void ReadHotel(const IndexedBlock& hotel);
    std::string BookingPage(std::string_view form) const;
    // The next page's path from the right-arrow link; empty when there is none.
    static std::string NextPath(const TextBlock& page);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string specialRequest_;
    const std::string waitingText_ = WaitingTextFormPage(kDisplayName);
};

int LvtbSearch::Run() {
    std::string verb = "POST";
    std::string path(kFirstPath);
    std::string body =
        FormatText("month=%d&day=%02d&year=%d&nights=%d", {ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights});
    PageRepeatGuard sent;
    std::string reply;
    while (!poster_.Cancelled() && !path.empty()) {
        // A page that links to a request already sent would be read again for ever.
        if (sent.Sent(verb, path, body)) break;
        reply.clear();
        if (!request_.Send(ctx_, verb, path, body, reply)) break;
        path.clear();
        body.clear();

        const TextBlock page(reply);
        const MarkerIndex markers(page, kPageMarkers);
        BlockWalker hotels(markers, {kPageMarkers.Id(kHotelMarker)});
        while (!poster_.Cancelled() && hotels.Next()) ReadHotel(IndexedBlock(markers, hotels.Start(), hotels.End()));
        poster_.PageDone();

        path = NextPath(page);
        verb = "GET";
    }
    return Count();
}

void LvtbSearch::ReadHotel(const IndexedBlock& hotel) {
    const TextBlock& block = hotel.Text();
    TextCursor name(block, kHotelMarker.size());
    const std::string_view rawName = name.ReadUpTo("<");
    if (!name) return;

    auto rec = NewRecord(ctx_);
    rec->szHotelName = TrimTextRight(DecodeNameEntities(rawName));

    // The nights from the grid's amounts: at most nNights + 1 of them, the eighth passed over.
    const int nights = rec->nNights;
    int read = 0;
    std::size_t pos = name.Pos();
    for (int taken = 1; taken <= nights + 1 && read < nights; ++taken) {
        const std::size_t dollar = block.FindChar('$', pos);
        if (dollar == TextBlock::npos) break;
        pos = dollar + 1;
        if (taken == kWeekTotal) continue;
        if (auto price = block.UpTo(pos, "<")) rec->pNightlyRates[static_cast<std::size_t>(read++)] = ParseAmount(*price);
    }
    rec->dSubtotal = SumNightlyRates(*rec);

    if (read < nights) {
        rec->dSubtotal = 0;
    } else if (const std::size_t form = hotel.Find(kPageMarkers.Id(kFormStart), pos); form == TextBlock::npos) {
        rec->dSubtotal = 0;  // the hotel takes no reservation here
    } else if (const std::size_t end = hotel.Find(kPageMarkers.Id(kFormEnd), form); end != TextBlock::npos) {
        SetBookingPage(*rec, BookingPage(block.Slice(form, end + kFormEnd.size())));
    }
    ApplyDefaultTaxes(*rec, ctx_, Surcharge(ctx_, rec->szHotelName));
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
}

std::string LvtbSearch::BookingPage(std::string_view form) const {
    std::string page = SiteFormPage(kFormPageHead, form, waitingText_,
                                    {{"special_request.asp", specialRequest_},
                                     {"<div align=\"right\">", ""},
                                     {"<span class=\"bodycopy\">", ""},
                                     {kCartButton, ""},
                                     {"</span>", ""},
                                     {"</div>", ""},
                                     {"</td>", ""}});
    RemoveRuns(page, kCallUsStart, kCallUsEnd);
    ReplaceInPage(page, "<td valign=\"top\">", "");
    return page;
}

std::string LvtbSearch::NextPath(const TextBlock& page) {
    const std::size_t arrow = page.Find(kNextArrow);
    if (arrow == TextBlock::npos || arrow < 50) return {};
    // The link's tag: the nearest "<" at or before 50 bytes ahead of the arrow's image.
    const std::size_t tag = page.FindBack("<", arrow - 49);
    if (tag == TextBlock::npos) return {};
    const std::size_t open = page.FindChar('"', tag);
    const std::size_t close = open == TextBlock::npos ? open : page.FindChar('"', open + 1);
    if (close == TextBlock::npos) return {};
    return "/rooms/" + std::string(page.Slice(open + 1, close));
}

}  // namespace

int SearchLVTB(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    LvtbSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"LVTB", SearchLVTB}},
    .hosts = {{"WebHost", "www.lvtb.test"}},
});

}  // namespace
