// The OctopusTravel engine (site name "OctopusTravel").
//
// The site is a servlet application that keeps its search in a session: the engine opens one, posts
// the hotel search under it, follows the site's script redirect to the price list and pages through
// the list twenty rows at a time. Every hotel of the list that shows a price gives one record; the
// price is the stay's total, from which the nightly rates are derived. In the administrators' alias
// mode it also reads each hotel's information page for the address.
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "OctopusTravel";
constexpr std::string_view kSession = "jsessionid";
constexpr std::string_view kRedirect = "location.replace('";
constexpr std::string_view kResultCount = "Result: ";
constexpr std::string_view kHotelMarker = "<SPAN DIR=LTR>";
constexpr std::string_view kStars = "star.gif";
constexpr std::string_view kAvailable = "AVAILABLE";
constexpr std::string_view kPriceLink = "HHPriceBreakdown.jsp";
constexpr std::string_view kShowItem = "showItemBook(event,gShowInfoUrl,&quot;";
constexpr std::string_view kInfoAddress = "<td class=\"smBold\" colspan=2>";
constexpr int kRowsPerPage = 20;
constexpr std::size_t kShowItemLookBack = 50;

// The markers of a list page that are looked for in every block.
constexpr MarkerSet kPageMarkers(kHotelMarker, kStars, kAvailable, kPriceLink);

// Whether a text read from a reply can go into a header line as it stands.
bool HasNoControlBytes(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return false;
    return true;
}

class OctopusSearch {
public:
    explicit OctopusSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx), log_(g_bDebugOctopusTravel != 0, "OctopusTravel") {
        site_.host = SiteHost(kEngine, "SiteHost");
        site_.port = 80;
        site_.http11 = true;
        site_.attempts = 3;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string Referer(std::string_view page) const {
        return "Referer: http://" + site_.host + "/us/" + std::string(page) + ";" + session_;
    }
    bool OpenSession();
    void ReadPage(const TextBlock& page);
    void ReadAddress(const TextBlock& block, std::size_t nameStart, BackwardFinderNoCase& showItems, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest site_;
    std::string session_;  // "jsessionid=..."
    std::string verb_, path_, body_;
};

bool OctopusSearch::OpenSession() {
    if (Cancelled()) return false;
    SiteRequest direct = site_;
    direct.noProxy = true;  // the session is opened without the proxy
    std::string reply;
    if (!direct.Send(ctx_, "GET", "/us/GetSiteServlet?lang=E&country=US&x=", "", reply)) return false;
    log_.Entry(reply);
    const TextBlock page(reply);
    const std::size_t at = page.Find(kSession);
    const auto session = at == TextBlock::npos ? std::nullopt : page.UpTo(at, "\"");
    // The session goes into every later path and Referer line: a line break in it would start a
    // header of the reply's choosing.
    if (!session || !HasNoControlBytes(*session)) return false;
    session_ = std::string(*session);
    return true;
}

int OctopusSearch::Run() {
    if (!OpenSession()) return -1;
    verb_ = "POST";
    path_ = "/us/HotelSearchServlet;" + session_;
    site_.extraHeaders = Referer("SearchHotels.jsp");
    body_ = FormatText(
        "%s&arrival=%d-%02d-%02d&duration=%d&category=+&loc=++&budget=0&rooms=210+00+00+00&ages=&adults=2&children=0"
        "&hotelName=&order=&star=0",
        {ctx_.szSearchKey.str(), ctx_.nYear, ctx_.nMonth, ctx_.nDay, ctx_.nNights});
    body_ = EncodeValue(body_, ValueEncoding{ValueEncoding::Blank::kPlus, ","});

    long long total = 0, row = 0;
    std::string reply;
    PageRepeatGuard sent;
    while (!Cancelled() && !path_.empty()) {
        // A redirect to a page already asked for would never end.
        if (sent.Sent(verb_, path_, body_)) break;
        reply.clear();
        if (!site_.Send(ctx_, verb_, path_, body_, reply)) break;
        if (log_.Enabled()) {
            log_.Entry(path_);
            log_.Entry(body_);
            log_.Entry(reply);
        }
        path_.clear();
        body_.clear();
        const TextBlock page(reply);
        if (auto target = page.Between(kRedirect, "'")) {
            path_ = std::string(*target);
            verb_ = "GET";
            site_.extraHeaders = Referer("Home.jsp");
        }
        if (total == 0) {
            if (auto count = page.Between(kResultCount, " ")) total = LeadingInt(*count);
        }
        ReadPage(page);
        if (total >= 1) {
            row += kRowsPerPage;
            if (row < total) {
                path_ = FormatText("/us/HotelPriceList.jsp;%s?row=%d&x=%d",
                                   {session_, row, static_cast<long long>(std::time(nullptr))});
                verb_ = "GET";
                site_.extraHeaders = Referer("Home.jsp");
            }
        }
    }
    return poster_.Count();
}

void OctopusSearch::ReadPage(const TextBlock& page) {
    const MarkerIndex index(page, kPageMarkers);
    BackwardFinderNoCase showItems(page, kShowItem);
    constexpr MarkerId kHotel = kPageMarkers.Id(kHotelMarker);
    std::size_t at = index.Find(kHotel);
    while (!Cancelled()) {
        if (at == TextBlock::npos) {
            poster_.PageDone();
            return;
        }
        const std::size_t nameStart = at + kHotelMarker.size();
        const std::size_t next = index.Find(kHotel, nameStart);
        const std::size_t end = BlockEndAt(next, page.Size());
        const TextBlock block = page.Sub(0, end);  // the reply cut at the block's end
        const auto rawName = block.UpTo(nameStart, "<");
        if (rawName) {
            auto rec = NewRecord(ctx_);
            rec->szHotelName = TrimTextRight(DecodeNameEntities(*rawName));
            if (ctx_.bAliasMode) ReadAddress(block, nameStart, showItems, *rec);
            if (std::size_t star = index.Find(kPageMarkers.Id(kStars), nameStart, end); star != TextBlock::npos && star > 0)
                rec->nOctopusTravelStars = DigitValue(page.Slice(star - 1, star));
            // The price: the stay's total, taxes included.
            const std::size_t available = index.Find(kPageMarkers.Id(kAvailable), nameStart, end);
            const std::size_t link = index.Find(kPageMarkers.Id(kPriceLink), nameStart, end);
            if (available != TextBlock::npos && link != TextBlock::npos) {
                TextCursor c(block, link);
                c.SkipPast(">");
                const std::string_view price = c.ReadUpTo("<");
                if (c) {
                    rec->dTotal = ParseAmount(price);
                    rec->dSubtotal = rec->dTotal / (1.0 + ctx_.dTaxRate);
                    rec->dTaxes = rec->dTotal - rec->dSubtotal;
                    for (double& night : rec->pNightlyRates) night = rec->dSubtotal / rec->nNights;
                }
            }
            const bool passes = PassesWebRule(*rec);
            poster_.PostIf(passes, std::move(rec));
        }
        // The next block from one byte before this one's end.
        at = next == TextBlock::npos ? next : index.Find(kHotel, end - 1);
    }
}

void OctopusSearch::ReadAddress(const TextBlock& block, std::size_t nameStart, BackwardFinderNoCase& showItems,
                                HOTEL_ROOM_INFO& rec) {
    const std::size_t from = nameStart > kShowItemLookBack ? nameStart - kShowItemLookBack : 0;
    const std::size_t call = showItems.FindBefore(from + 1);
    if (call == TextBlock::npos) return;
    const std::size_t args = call + kShowItem.size();
    const std::string city(TrimTextRight(block.Slice(args, args + 4)));
    TextCursor c(block, args);
    c.SkipPast("&quot;,&quot;");
    const std::string item(TrimTextRight(c.ReadUpTo("&")));
    c.SkipPast("'HotelPriceList','");
    const long long row = LeadingInt(c.ReadUpTo("'"));
    if (!c) return;

    // The verb and the header stay so for the list's later requests, as the site expects.
    verb_ = "GET";
    site_.extraHeaders = Referer("Home.jsp");
    const std::string path = FormatText("/us/HotelInfo.jsp;%s?city=%s&item=%s&lang=E&listName=HotelPriceList&row=%d",
                                        {session_, city, item, row});
    std::string reply;
    if (!site_.Send(ctx_, "GET", path, "", reply)) return;
    const TextBlock info(reply);
    TextCursor a(info);
    a.SkipPast(kInfoAddress);
    const std::string_view street = a.ReadUpTo("<");
    if (!a) return;
    rec.szStreet = street;
    a.Advance(4);
    const std::string_view cityName = a.ReadUpTo(",");
    if (!a) return;
    rec.szCity = cityName;
    a.Advance(2);
    const std::string_view state = a.ReadUpTo(" ");
    if (!a) return;
    rec.szState.Assign(state, 9);
    a.Advance(1);
    const std::string_view zip = a.ReadUpTo("<");
    if (a) rec.szZip.Assign(zip, 9);
}

}  // namespace

int SearchOctopusTravel(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    OctopusSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"OctopusTravel", SearchOctopusTravel}},
    .hosts = {{"SiteHost", "www.octopustravel.test"}},
});

}  // namespace
