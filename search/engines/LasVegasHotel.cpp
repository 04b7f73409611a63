// The LasVegasHotel engine (site name "LasVegasHotel").
//
// It posts the site's date form, follows the site's area forms from page to page, reads every hotel
// booking form of each page (the hotel's name, one price per night and the hidden rate fields) and
// rebuilds the form as a self-submitting booking page.
#include <array>
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "LasVegasHotel";
constexpr std::string_view kFirstPath = "/reslvhs.php3";
// The hotel forms, by the script they post to, in the order of preference.
constexpr std::array<std::string_view, 4> kHotelForms = {
    "<FORM ACTION=\"reslvhs1.php3", "<FORM ACTION=\"reslv1.php3", "<FORM ACTION=\"ressys1.php3",
    "<FORM ACTION=\"ressys1s.php3"};
constexpr std::array<std::string_view, 4> kHotelScripts = {"reslvhs1.php3", "reslv1.php3", "ressys1.php3",
                                                           "ressys1s.php3"};
// The area forms that lead to the next page, in the order of preference.
constexpr std::array<std::string_view, 3> kAreaForms = {"<FORM ACTION=\"strip", "<FORM ACTION=\"downtown",
                                                        "<FORM ACTION=\"reslvhs"};
constexpr std::string_view kFormHeadEnd = "<td >";
constexpr std::string_view kHotelLink = "<a href=hotelall.php3?hotelID=";
constexpr std::string_view kRateField = "<INPUT TYPE=\"hidden\" NAME=\"rate";
constexpr std::string_view kFormEnd = "</FORM>";

// The markers of an area's page, found in one pass over it: the four kinds of hotel form first, in
// their order of preference.
constexpr MarkerSet kPageMarkers(kHotelForms[0], kHotelForms[1], kHotelForms[2], kHotelForms[3], kFormHeadEnd,
                                 kHotelLink, kRateField, kFormEnd);

// The hotels whose resort fee the site leaves out of its prices, downtown in Las Vegas (location 1).
double Surcharge(const SiteSearchContext& ctx, std::string_view name) {
    if (ctx.nLocationID != 1) return 0.0;
    return RateOfName(name, {{"Four Queens", 0.02},
                             {"Golden Nugget", 0.02},
                             {"Fremont", 0.02},
                             {"LV Club", 0.02},
                             {"Plaza", 0.02}});
}

class LasVegasHotelSearch {
public:
    explicit LasVegasHotelSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = true;
        for (std::size_t i = 0; i < kHotelScripts.size(); ++i) {
            scripts_[i] = SiteUrl(request_.host, "/");
            scripts_[i] += kHotelScripts[i];
        }
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    void ReadPage(const TextBlock& page);
    // Reads the hotel form that starts at `start`; where it ends.
    std::size_t ReadForm(const MarkerIndex& markers, std::size_t start);
    std::string BookingPage(std::string_view form) const;
    static std::string NextPath(const TextBlock& page);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::array<std::string, 4> scripts_;  // the hotel scripts' absolute addresses
};

int LasVegasHotelSearch::Run() {
    std::string path(kFirstPath);
    std::string body =
        FormatText("amonth=%02d&aday=%02d&ayear=%d&nights=%02d", {ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights});
    const std::string laterBody =
        FormatText("ayear=%d&amonth=%02d&aday=%02d&nights=%02d", {ctx_.nYear, ctx_.nMonth, ctx_.nDay, ctx_.nNights});
    PageRepeatGuard sent;
    std::string reply;
    while (!poster_.Cancelled() && !path.empty()) {
        // The area forms of one page may lead back to a page already read (the strip's page offers
        // the downtown form and the downtown page the strip's): each request is sent once.
        if (sent.Sent("POST", path, body)) break;
        reply.clear();
        if (!request_.Send(ctx_, "POST", path, body, reply)) break;
        const TextBlock page(reply);
        ReadPage(page);
        poster_.PageDone();
        path = NextPath(page);
        body = laterBody;
    }
    return Count();
}

void LasVegasHotelSearch::ReadPage(const TextBlock& page) {
    const MarkerIndex markers(page, kPageMarkers);
    std::size_t from = 0;
    while (!poster_.Cancelled()) {
        // The first kind of form that still occurs, in the order of preference.
        std::size_t start = TextBlock::npos;
        for (std::size_t kind = 0; kind < kHotelForms.size() && start == TextBlock::npos; ++kind)
            start = markers.Find(kind, from);
        if (start == TextBlock::npos) break;
        const std::size_t end = ReadForm(markers, start);
        from = std::max(end > 0 ? end - 1 : 0, start + 1);
    }
}

std::size_t LasVegasHotelSearch::ReadForm(const MarkerIndex& markers, std::size_t start) {
    const TextBlock page = markers.Text();
    const std::size_t link = markers.Find(kPageMarkers.Id(kHotelLink), start);
    if (link == TextBlock::npos) return page.Size();  // no hotel name follows: no form can be read
    TextCursor nameCursor(page, link + kHotelLink.size());
    nameCursor.SkipPast(">");
    std::string name = DecodeNameEntities(nameCursor.ReadUpTo("<"));
    if (!nameCursor) return page.Size();

    auto rec = NewRecord(ctx_);
    ReplaceEach(name, {{"Four Queens Downtown", "Four Queens"}, {"Bally's", "Ballys"}, {"New Frontier", "Frontier"}});
    rec->szHotelName = TrimTextRight(name);
    rec->szHotelName = CutAtChar(rec->szHotelName, '(');

    // The form runs to its end after the name; the head, to the first cell, keeps the form's tag and
    // its fixed fields.
    const std::size_t nameEnd = nameCursor.Pos();
    const std::size_t end = BlockEndAt(markers.Find(kPageMarkers.Id(kFormEnd), nameEnd), page.Size());
    const TextBlock form = page.Sub(0, end);
    const std::size_t headEnd = markers.Find(kPageMarkers.Id(kFormHeadEnd), start);

    // One price per night, and the form's total after them.
    int found = 0;
    std::size_t pos = nameEnd;
    for (double& night : rec->pNightlyRates) {
        const std::size_t dollar = form.FindChar('$', pos);
        if (dollar == TextBlock::npos) break;
        pos = dollar + 1;
        night = ReadPriceUpTo(form, pos).value_or(0.0);
        ++found;
    }
    if (found == rec->nNights && form.FindChar('$', pos) != TextBlock::npos) ++found;
    rec->dSubtotal = SumNightlyRates(*rec);

    if (found == rec->nNights + 1) {
        if (headEnd != TextBlock::npos) {
            std::string html(page.Slice(start, headEnd));
            for (std::size_t rate = markers.Find(kPageMarkers.Id(kRateField), nameEnd, end); rate != TextBlock::npos;
                 rate = markers.Find(kPageMarkers.Id(kRateField), rate + 1, end)) {
                const auto tag = form.Through(rate, ">");
                if (!tag) break;
                html.append(*tag);
            }
            html.append("</FORM>\n");
            SetBookingPage(*rec, BookingPage(html));
        }
    } else {
        rec->dSubtotal = 0;
    }
    ApplyDefaultTaxes(*rec, ctx_, Surcharge(ctx_, rec->szHotelName));
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
    return end;
}

std::string LasVegasHotelSearch::BookingPage(std::string_view form) const {
    return SiteFormPage(kFormPageHead, form, kContactingWaitText,
                        {{kHotelScripts[0], scripts_[0]},
                         {kHotelScripts[1], scripts_[1]},
                         {kHotelScripts[2], scripts_[2]},
                         {kHotelScripts[3], scripts_[3]},
                         {"target=\"_top\"", ""}});
}

std::string LasVegasHotelSearch::NextPath(const TextBlock& page) {
    for (std::string_view area : kAreaForms) {
        const std::size_t at = page.Find(area);
        if (at == TextBlock::npos) continue;
        TextCursor action(page, at);
        action.SkipPast("ACTION=").SkipPast("\"");
        const std::string_view script = action.ReadUpTo("\"");
        return action ? "/" + std::string(script) : std::string();
    }
    return {};
}

}  // namespace

int SearchLasVegasHotel(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    LasVegasHotelSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"LasVegasHotel", SearchLasVegasHotel}},
    .hosts = {{"WebHost", "www.lasvegashotel.test"}},
});

}  // namespace
