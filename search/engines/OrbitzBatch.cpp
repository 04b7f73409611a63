// The Orbitz engine of the partner batch pipelines.
//
// A call searches one name: it posts the site's hotel search form for the context's location, stay
// and name; picks the context's location when the site offers several; follows the site's
// redirects to the result page; and reads every hotel block there. In a row search (nPartnerTag a
// batch row) each hotel is posted with its saver rate and its regular rate, read from its block or,
// at depth 1, from its detail pages, and a redirect page to the site's offsite search as booking
// data; a page that answers with a message gives one record with the message's code instead. A
// top-hotel search posts the hotels without prices, paging on until it has the hotels it wants.
//
// Its result is the number of records posted.
#include "search/engines/OrbitzBatch.h"

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/OrbitzBatchParts.h"

using namespace rf;
using namespace rf::orbitzbatch;

namespace {

constexpr std::string_view kSearchPath = "/App/ValidateHotelSearch?z=itnu&r=i6";
constexpr std::string_view kSearchBody =
    "source=hotels_tab&bemSearchType=home&postingPage=search&formState=&searchType=std&keywordPIB=%s"
    "&AddressMB:street1=&AddressMB:stateProvince=&city2=&AddressMB:zipPostalCode=&airportKeywordPIB=&monthInPIB=%s"
    "&dayInPIB=%d&monthOutPIB=%s&dayOutPIB=%d&numberOfRoomsPIB=%d&numberOfGuestsPIB=%d&hotelChain1=&nameContainsPIB=%s"
    "&hotelRating=any&chooseAmenitiesPIB=&imageField.x=24&imageField.y=17";
constexpr std::string_view kNameSearchBody =
    "origin=home.hoteldefault&postingPage=search&keywordPIB=%s&monthInPIB=%s&dayInPIB=%d&monthOutPIB=%s&dayOutPIB=%d"
    "&numberOfRoomsPIB=%d&adults=%d&nameContainsPIB=%s&hotelRating=any&chooseAmenitiesPIB=Any+amenities&Search.x=24"
    "&Search.y=17";
constexpr std::string_view kLocationBody =
    "origin=hotel.search.selectdestinationmultiple&postingPage=resolveLocation&selectedLocationPIB=";
constexpr std::string_view kDetailRefresh = "content=\"1;url=";
constexpr std::string_view kDefaultPartnerSiteId = "10000";

// A site that keeps sending the engine on without listing a hotel (a page that refreshes to
// itself) is left after this many pages in a row; no call reads more pages than kMaxPages.
constexpr int kMaxPagesWithoutHotels = 10;
constexpr int kMaxPages = 100;

class OrbitzBatchSearch {
public:
    explicit OrbitzBatchSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          topHotels_(ctx.nTopHotelCount >= 1),
          log_(EngineDebugLog::AtPath(g_bDebugOrbitz != 0, g_strProgramFolder + "OrbitzDebug.dbg", "Orbitz")),
          poster_(ctx, topHotels_ ? FirstRateSignal::kNone : FirstRateSignal::kAfterFirstPost) {
        // Up to sixty batch searches at once share the file, and so does the heap trace.
        log_.SerializeWith(g_hGalileoMutex2);
        request_.host = ctx.szOrbitzHost.empty() ? SiteHost("Orbitz", "SearchHost") : ctx.szOrbitzHost.str();
        request_.port = 80;
        request_.http11 = false;
        request_.noCookies = true;
        request_.attempts = 3;
        const int year = CurrentYear();
        stay_.inMonth = MonthText(CheckInDay(ctx), year);
        stay_.outMonth = MonthText(CheckOutDay(ctx), year);
        stay_.inDay = ctx.nDay;
        stay_.outDay = CheckOutDay(ctx).day;
        const BookingLinks links(ctx, stay_, SiteHost("Orbitz", "SearchHost"), SiteSetting("Orbitz", "PartnerSiteID"));
        bookingPages_.emplace(links.Head(), links.Tail(), 1, "Orbitz");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    bool Send(std::string_view verb, std::string_view path, std::string_view body, std::string& reply) const {
        return request_.Send(ctx_, verb, path, body, reply);
    }
    std::string SearchBody(const std::string& searchName) const;
    // The one record of a page's result code; the count.
    int PostCode(double code);
    // Reads the hotels of a page from the first one's marker; false when the call ends with them
    // (the top-hotel count is reached, or the search was cancelled).
    bool ReadHotels(const PageMarkers& page, std::size_t first);
    // A row search's rates of the hotel whose block is [start, end) of the page, from its block or
    // its detail pages.
    void ReadRates(const PageMarkers& page, std::size_t start, std::size_t end, const HotelHead& head,
                   HOTEL_ROOM_INFO& rec) const;
    void ReadDetailPages(const TextBlock& block, std::size_t link, HOTEL_ROOM_INFO& rec) const;
    void Trace(const char* text) const {
        if (g_bDebugHeap) WriteTraceLog(true, "Orbitz", text);
    }

    SiteSearchContext& ctx_;
    const bool topHotels_;
    EngineDebugLog log_;
    RecordPoster poster_;
    SiteRequest request_;
    BookingStay stay_;
    std::optional<RefreshTemplate> bookingPages_;  // the hotels' booking pages: the link but its name
    bool tracedLoop_ = false;
};

std::string OrbitzBatchSearch::SearchBody(const std::string& searchName) const {
    std::string body = FormatText(searchName.empty() ? kSearchBody : kNameSearchBody,
                                  {ctx_.szSearchKey.str(), stay_.inMonth, ctx_.nDay, stay_.outMonth, stay_.outDay,
                                   ctx_.nRooms, ctx_.nAdults + ctx_.nChildren, searchName});
    for (char& c : body)
        if (c == ' ') c = '+';
    return body;
}

int OrbitzBatchSearch::Run() {
    std::string searchName = ctx_.szCurrentHotelName.str();
    ReplaceAll(searchName, "&#039;", "'");
    ReplaceAll(searchName, "&", "%26");
    std::string verb = "POST";
    std::string path(kSearchPath);
    std::string body = SearchBody(searchName);

    std::string reply;
    int pages = 0, pagesWithoutHotels = 0;
    while (!Cancelled() && !path.empty() && pages < kMaxPages && pagesWithoutHotels < kMaxPagesWithoutHotels) {
        ++pages;
        reply.clear();
        if (!Send(verb, path, body, reply)) break;
        if (log_.Enabled())
            log_.Entry("URL=" + path + "\r\nPostData=" + body + "\r\nType=" + verb + "\r\n\r\n" + body + "\r\n\r\n" +
                       reply);
        std::optional<PageMarkers> page(std::in_place, TextBlock(reply));

        // Several destinations: the one that is the search key.
        if (std::size_t form = page->Find(PageMarkers::kForm);
            form != TextBlock::npos && !page->Contains(PageMarkers::kNoMatch) &&
            !page->Contains(PageMarkers::kNoDestination) && !page->Contains(PageMarkers::kNoHotelsThere)) {
            const Chooser chooser = ReadChooser(TextBlock(reply), form, ctx_.szSearchKey);
            if (chooser.option == 0 && ctx_.nPartnerTag != 0) return PostCode(kNoLocationMatch);
            std::string location(kLocationBody);
            if (chooser.option > 0) location += FormatInt(chooser.option);
            std::string resolved;
            if (!Cancelled() && Send("POST", chooser.action, location, resolved)) {
                page.reset();
                reply = std::move(resolved);
                page.emplace(TextBlock(reply));
            }
        }

        const NextRequest next = ReadNextRequest(*page);
        verb = "GET";
        path = next.path;
        body.clear();
        const std::size_t first = next.resultSet ? TextBlock::npos : page->Find(PageMarkers::kHotel);

        if (ctx_.nPartnerTag != 0) {
            if (std::optional<double> code = PageMessageCode(*page)) return PostCode(*code);
            if (first != TextBlock::npos && !searchName.empty() && !page->Page().Contains(ctx_.szCurrentHotelName))
                return PostCode(kNoMatch);
        }

        const int before = poster_.Count();
        if (first != TextBlock::npos && !ReadHotels(*page, first)) return poster_.Count();
        pagesWithoutHotels = poster_.Count() > before ? 0 : pagesWithoutHotels + 1;

        if (static_cast<unsigned>(ctx_.nPartnerTag) <= 1 && !Cancelled()) {
            std::string nextPage = NextPagePath(*page);
            if (!nextPage.empty()) {
                path = std::move(nextPage);
                verb = "GET";
                body.clear();
            }
        }
    }
    return poster_.Count();
}

int OrbitzBatchSearch::PostCode(double code) {
    auto rec = NewRecord(ctx_);
    rec->nPartnerTag = ctx_.nPartnerTag;
    rec->szHotelName = ctx_.szCurrentHotelName.str();
    SetResultCode(*rec, code);
    poster_.Post(std::move(rec));
    return poster_.Count();
}

bool OrbitzBatchSearch::ReadHotels(const PageMarkers& page, std::size_t first) {
    if (!tracedLoop_) {
        tracedLoop_ = true;
        Trace("Before main while loop");
    }
    const TextBlock text = page.Page();
    const std::size_t markerLength = page.Text(PageMarkers::kHotel).size();
    for (std::size_t start = first; start != TextBlock::npos && !Cancelled();) {
        const std::size_t next = page.Find(PageMarkers::kHotel, start + 1);
        const std::size_t end = BlockEndAt(next, text.Size());
        const TextBlock block = text.Sub(start, end);

        Trace("About to allocate HOTEL_ROOM_INFO");
        auto rec = NewRecord(ctx_);
        rec->nPartnerTag = ctx_.nPartnerTag;
        const HotelHead head = ReadHotelHead(block, markerLength, ctx_.szCountry);
        rec->szHotelName = head.name;
        rec->nOrbitzStars = head.stars;
        rec->bOrbitzPromotion = page.Contains(PageMarkers::kPromotion, start, end) ? 1 : 0;
        CopyAddress(head.address, *rec);

        if (topHotels_) {
            rec->nOrbitzRank = poster_.Count() + 1;
            if (!poster_.Post(std::move(rec))) return false;
            Trace("End of main loop");
            if (poster_.Count() >= ctx_.nTopHotelCount) return false;
        } else {
            ReadRates(page, start, end, head, *rec);
            if (Cancelled()) return false;
            SetBookingPage(*rec, bookingPages_->Fill(BookingLinks::NameValue(head.linkName)));
            rec->nOrbitzRank = poster_.Count() + 1;
            poster_.Post(std::move(rec));
            Trace("End of main loop");
        }
        start = next;
    }
    return !Cancelled();
}

void OrbitzBatchSearch::ReadRates(const PageMarkers& page, std::size_t start, std::size_t end, const HotelHead& head,
                                  HOTEL_ROOM_INFO& rec) const {
    if (page.Contains(PageMarkers::kNoRooms, start, end)) {
        SetResultCode(rec, kNoRooms);
        return;
    }
    const TextBlock block = page.Page().Sub(start, end);
    const std::size_t details = page.Find(PageMarkers::kDetails, start, end);
    if (details == TextBlock::npos || ctx_.nOrbitzDepth != 1) {
        ParseOrbitzSaverRate(block, head.ratesFrom, ctx_, rec);
        ParseOrbitzRateDescription(block, head.ratesFrom, ctx_, rec);
    } else {
        ReadDetailPages(block, details - start, rec);
    }
    ApplyOrbitzPrices(rec, ctx_, g_bTaxIncluded.load() != 0);
}

void OrbitzBatchSearch::ReadDetailPages(const TextBlock& block, std::size_t link, HOTEL_ROOM_INFO& rec) const {
    const std::optional<std::string_view> path = block.UpTo(link, "\"");
    if (!path || Cancelled()) return;
    auto failed = [&] {
        if (Cancelled()) return;
        rec.bOrbitzDetailFailed = 1;
        SetResultCode(rec, kDetailFailed);
    };
    std::string reply;
    if (!Send("GET", *path, "", reply)) return failed();
    const std::optional<std::string_view> refresh = TextBlock(reply).Between(kDetailRefresh, "\"");
    if (!refresh || Cancelled()) return;  // no rates: the record keeps zero prices
    const std::string ratesPath = "/App/" + std::string(*refresh);
    std::string rates;
    if (!Send("GET", ratesPath, "", rates)) return failed();
    const TextBlock page(rates);
    if (page.Contains(kNoRoomsText)) {
        SetResultCode(rec, kNoRooms);
        return;
    }
    ParseOrbitzSaverRate(page, 0, ctx_, rec);
    ParseOrbitzRateDescription(page, 0, ctx_, rec);
}

}  // namespace

int SearchOrbitzBatch(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    OrbitzBatchSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The batch pipelines' Orbitz row (the dispatcher's "Orbitz" row is the interactive engine's), the
// search host the main dialog's Orbitz option defaults to, and the partner site id of the offsite
// search the booking pages lead to (the site gives one of five digits).
const RegisterEngineSite kRegistered({
    .engine = "Orbitz",
    .batchRows = {{"Orbitz", SearchOrbitzBatch}},
    .hosts = {{"SearchHost", "www.orbitz.test"}},
    .settings = {{"PartnerSiteID", kDefaultPartnerSiteId}},
});

}  // namespace
