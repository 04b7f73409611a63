// The WorryFreeVacations engine (site name "WorryFreeVacations").
//
// It fetches the site's home page for its session cookie, posts the booking search with that
// cookie, and reads one booking form per hotel. The site's room prices include taxes: the engine
// keeps the cheapest room option of each hotel and splits its price into subtotal and taxes by the
// location's tax rate.
#include <optional>
#include <string>
#include <string_view>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "WorryFreeVacations";
constexpr std::string_view kSearchPath = "/wf_bkGeneralInfo";
constexpr std::string_view kFormMarker = "<form name=\"HotelBookingForm\"";
constexpr std::string_view kHotelLink = "wf_bkHotelInfo";
constexpr std::string_view kRoomOption = "value=\"BK";
constexpr std::string_view kHotelChoice = "<input type=\"hidden\" name=\"HotelChoice";
constexpr std::string_view kItineraryPath = "/wf_bkHotelItin";
constexpr std::string_view kRow = "<tr>";
constexpr std::string_view kFieldName = "name=\"";

// The markers of the results page, found in one pass over it.
constexpr MarkerSet kPageMarkers(kFormMarker, kRow, kHotelLink, kFieldName, kRoomOption, kHotelChoice);

class WorryFreeSearch {
public:
    explicit WorryFreeSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = true;
        itinerary_ = SiteUrl(request_.host, kItineraryPath);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    struct Option {
        std::string_view value;
        double price = 0.0;
    };

    std::string SearchBody() const;
    void ReadHotel(const IndexedBlock& hotel);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string itinerary_;  // the absolute address of the booking form's action
};

// The session cookie of the home page's reply: "Cookie: " and the text between "Set-Cookie: " and
// the ";" that ends its value on the same header line; nullopt when there is none.
std::optional<std::string> SessionCookie(std::string_view reply) {
    const TextBlock r(reply);
    const std::size_t set = r.Find("Set-Cookie: ");
    if (set == TextBlock::npos) return std::nullopt;
    const std::size_t start = set + 12;
    const std::size_t semicolon = r.FindChar(';', start);
    if (semicolon == TextBlock::npos) return std::nullopt;
    const std::string_view value = r.Slice(start, semicolon);
    if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;  // the line ends first
    return "Cookie: " + std::string(value);
}

std::string WorryFreeSearch::SearchBody() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string body = FormatText(
        "reqsuffix=&hotel=&bkahpind=ho&bkdest=%s&bkddt=%02d/%02d/%02d&bkrdt=%02d/%02d/%02d&bknon=%d&bknoa=%d"
        "&bkcan=&bkcan=&bkcan=&bkcan=&aid=Continue+>>",
        {ctx_.szSearchKey.str(), in.month, in.day, in.year - 2000, out.month, out.day, out.year - 2000, ctx_.nNights,
         ctx_.nAdults});
    ReplaceEach(body, {{"/", "%2F"}, {">", "%3E"}});
    return body;
}

int WorryFreeSearch::Run() {
    std::string reply;
    if (request_.Send(ctx_, "GET", "/", "", reply)) {
        if (auto cookie = SessionCookie(reply)) request_.extraHeaders = *cookie;
    }
    reply.clear();
    if (!request_.Send(ctx_, "POST", kSearchPath, SearchBody(), reply)) return Count();

    const MarkerIndex markers(TextBlock(reply), kPageMarkers);
    BlockWalker hotels(markers, {kPageMarkers.Id(kFormMarker)});
    while (hotels.Next()) {
        if (poster_.Cancelled()) return Count();
        ReadHotel(IndexedBlock(markers, hotels.Start(), hotels.End()));
    }
    if (Count() > 0) poster_.PageDone();
    return Count();
}

void WorryFreeSearch::ReadHotel(const IndexedBlock& hotel) {
    const TextBlock& block = hotel.Text();
    const std::size_t row = hotel.Find(kPageMarkers.Id(kRow));
    const std::size_t link = hotel.Find(kPageMarkers.Id(kHotelLink), row);
    if (link == TextBlock::npos) return;  // neither the hotel's name nor its rooms follow
    TextCursor c(block, link + kHotelLink.size());
    c.SkipPast(">");
    std::string name = DecodeNameEntities(c.ReadUpTo("<"));
    if (!c) return;

    auto rec = NewRecord(ctx_);
    ReplaceEach(name, {{" 3rd Nt Free*", ""}, {" MLT30*", ""}, {" USA*", ""}, {" USA SPCL *", ""}});
    rec->szHotelName = TrimTextRight(name);

    // The room options: the first, and after it any strictly cheaper one, is chosen.
    const std::size_t fieldName = hotel.Find(kPageMarkers.Id(kFieldName), c.Pos());
    const std::size_t fieldStart = fieldName == TextBlock::npos ? fieldName : fieldName + kFieldName.size();
    const std::size_t fieldEnd = block.FindChar('"', fieldStart);
    const std::string_view field = block.Slice(fieldStart, fieldEnd);
    std::optional<Option> chosen;
    ForwardFinder blanks(block, " ");
    for (std::size_t at = fieldEnd != TextBlock::npos ? hotel.Find(kPageMarkers.Id(kRoomOption), fieldEnd)
                                                      : TextBlock::npos;
         at != TextBlock::npos; at = hotel.Find(kPageMarkers.Id(kRoomOption), at + 1)) {
        const std::size_t value = at + kRoomOption.size() - 2;  // from its "BK"
        const std::size_t quote = block.FindChar('"', value);
        if (quote == TextBlock::npos) break;
        // The price starts 3 bytes after the value's quote (past '>' and '$') and runs to a blank.
        const std::size_t blank = blanks.Find(quote + 3);
        if (blank == TextBlock::npos) break;  // no option after this one can be priced either
        const std::string_view price = block.Slice(quote + 3, blank);
        if (price.find_first_of("0123456789") == std::string_view::npos) continue;  // no price to read
        const double amount = ParseAmount(price);
        if (!chosen || amount < chosen->price) chosen = Option{block.Slice(value, quote), amount};
    }
    if (!chosen) return;  // no room to book: the hotel is not posted

    rec->dTotal = chosen->price;
    rec->dSubtotal = chosen->price / (1 + ctx_.dTaxRate);
    rec->dTaxes = rec->dTotal - rec->dSubtotal;
    if (rec->nNights > 0)
        for (double& night : rec->pNightlyRates) night = rec->dSubtotal / rec->nNights;

    const std::size_t choice = hotel.Find(kPageMarkers.Id(kHotelChoice));
    if (const auto hotelChoice = choice == TextBlock::npos ? std::nullopt : block.Through(choice, ">")) {
        // The site's form with the chosen room and the hotel, as the site wrote them.
        std::string form(block.Slice(0, row));
        form.append("<input type=\"hidden\" name=\"").append(field).append("\" ");
        form.append("value=\"").append(chosen->value).append("\">");
        form.append(*hotelChoice).append("</FORM>");
        SetBookingPage(*rec, SiteFormPage(kFormPageHead, form, kContactingWaitText, {{kItineraryPath, itinerary_}}));
    }
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
}

}  // namespace

int SearchWorryFreeVacations(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    WorryFreeSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"WorryFreeVacations", SearchWorryFreeVacations}},
    .hosts = {{"WebHost", "www.worryfreevacations.test"}},
});

}  // namespace
