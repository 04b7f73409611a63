// The TravelSwitch engine (site name "TravelSwitch").
//
// The site keeps its state in cookies (the shared cookie store): two opening pages start the
// session, then the area's result pages follow one another through their "Next" link. Per hotel
// the engine reads its name, street, one price per night and the hotel's own booking form, which
// becomes its booking page.
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "TravelSwitch";
constexpr std::string_view kProcessPath = "/travel/arc_process.cfm";
constexpr std::string_view kHotelMarker = "<a name=\"anchor_";
constexpr std::string_view kStreetMarker = "<td class=\"arc_hotel_address\" colspan=\"2\">";
constexpr std::string_view kBookingForm = "<form action=\"/travel/arc_process.cfm\" method=\"GET\"";
constexpr std::string_view kNightCell = "<td align=\"center\" style=\"font-size:7pt;\">";
constexpr std::string_view kNextLink = "Next &gt;&gt;";
constexpr std::size_t kNextLookBack = 70;
constexpr std::size_t kNextLowest = 100;  // a next path found nearer the page's start is not one

constexpr MarkerSet kPageMarkers(kHotelMarker, kStreetMarker, kBookingForm, kNightCell);

// The hotels whose resort fee the site leaves out of its prices (the two-blank names as the site
// writes them).
double Surcharge(std::string_view name) {
    return RateOfName(name, {{"Las Vegas Club Casino and Hotel", 0.02},
                             {"Fitzgeralds Casino  Hotel", 0.02},
                             {"Four Queens", 0.02},
                             {"Lady Luck Casino  Hotel", 0.01},
                             {"Green Valley Ranch Resort  Spa", 0.01}});
}

class TravelSwitchSearch {
public:
    explicit TravelSwitchSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugTravelSwitch != 0, "TravelSwitch") {
        request_.host = SiteHost(kEngine, "BookingHost");
        request_.http11 = true;
        processUrl_ = SiteUrl(request_.host, kProcessPath);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Get(std::string_view path, std::string& reply) const { return request_.Send(ctx_, "GET", path, "", reply); }
    std::string SearchPath() const;
    void ReadHotels(const MarkerIndex& page);
    void ReadHotel(const MarkerIndex& page, std::size_t nameEnd, std::size_t end, std::string_view name);
    // The next page's path from the "Next" link; empty when there is none.
    static std::string NextPath(const TextBlock& page);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
    std::string processUrl_;
    const std::string waitingText_ = WaitingTextFormPage("TravelSwitch");
};

std::string TravelSwitchSearch::SearchPath() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    return FormatText(
        "/travel/arc_process.cfm?search=true&room1=true&area2=%s&date1=%d/%d/%02d&adults=%d&children=%d"
        "&date2=%d/%d/%02d",
        {ctx_.szSearchKey.str(), in.month, in.day, in.year - 2000, ctx_.nAdults, ctx_.nChildren, out.month, out.day,
         out.year - 2000});
}

int TravelSwitchSearch::Run() {
    // The opening pages start the site's session in its cookies; what they say is not read.
    std::string reply;
    if (Get("/travel/arc.cfm?track=" + SiteSetting(kEngine, "TrackingId"), reply)) {
        log_.Entry(reply);
        reply.clear();
        if (Get("/travel/arc.cfm?tab=r", reply)) log_.Entry(reply);
    }

    std::string path = SearchPath();
    std::string previousNext;
    PageRepeatGuard sent;
    while (!poster_.Cancelled() && !path.empty()) {
        // A page whose link leads back to a page already read ends the search (the site's own
        // repeat of the last link included).
        if (sent.Sent("GET", path, "")) break;
        reply.clear();
        if (!Get(path, reply)) break;
        path.clear();
        log_.Entry(reply);

        const TextBlock page(reply);
        const MarkerIndex markers(page, kPageMarkers);
        ReadHotels(markers);
        poster_.PageDone();

        std::string next = NextPath(page);
        if (!next.empty() && next == previousNext) break;
        previousNext = next;
        path = std::move(next);
    }
    return Count();
}

void TravelSwitchSearch::ReadHotels(const MarkerIndex& markers) {
    const TextBlock page = markers.Text();
    constexpr MarkerId kHotel = kPageMarkers.Id(kHotelMarker);
    ForwardFinder nameLinks(page, "</a>");
    std::size_t anchor = markers.Find(kHotel);
    while (anchor != TextBlock::npos && !poster_.Cancelled()) {
        // The name follows the anchor's first "</a>"; the hotel runs to the next anchor after it.
        const std::size_t link = nameLinks.Find(anchor);
        if (link == TextBlock::npos) break;
        TextCursor name(page, link + 4);
        const std::string_view rawName = name.ReadUpTo("<");
        if (!name) break;
        const std::size_t next = markers.Find(kHotel, name.Pos());
        const std::size_t end = BlockEndAt(next, page.Size());
        ReadHotel(markers, name.Pos(), end, rawName);
        anchor = next;
    }
}

void TravelSwitchSearch::ReadHotel(const MarkerIndex& markers, std::size_t nameEnd, std::size_t end,
                                   std::string_view rawName) {
    const TextBlock hotel = markers.Text().Sub(0, end);
    auto rec = NewRecord(ctx_);
    rec->szHotelName = TrimText(DecodeNameEntities(rawName));

    const std::size_t street = markers.Find(kPageMarkers.Id(kStreetMarker), nameEnd, end);
    if (street != TextBlock::npos) {
        if (auto text = hotel.UpTo(street + kStreetMarker.size(), "<")) rec->szStreet = TrimText(*text);
    }

    // Without the hotel's booking form it has no rates.
    const std::size_t form = markers.Find(kPageMarkers.Id(kBookingForm), nameEnd, end);
    if (form != TextBlock::npos) {
        const std::size_t formEnd = hotel.Find("<td", form + 1);
        std::size_t cell = form;
        for (double& night : rec->pNightlyRates) {
            cell = markers.Find(kPageMarkers.Id(kNightCell), cell, end);
            if (cell == TextBlock::npos) break;  // the nights left stay 0
            cell += kNightCell.size();
            if (auto price = hotel.UpTo(cell, "<")) night = ParseAmount(TrimText(*price));
        }
        rec->dSubtotal = SumNightlyRates(*rec);
        if (rec->dSubtotal > 0 && formEnd != TextBlock::npos) {
            std::string html(hotel.Slice(form, formEnd));
            ReplaceInPage(html, kProcessPath, processUrl_);
            html.append("\r\n</form>\r\n");
            std::string page = SiteFormPage(kFormPageHead, html, waitingText_);
            log_.Entry(page);
            SetBookingPage(*rec, std::move(page));
        }
    }
    ApplyDefaultTaxes(*rec, ctx_, Surcharge(rec->szHotelName));
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
}

std::string TravelSwitchSearch::NextPath(const TextBlock& page) {
    const std::size_t link = page.Find(kNextLink);
    if (link == TextBlock::npos || link < kNextLookBack + 1) return {};
    // Back from 70 bytes ahead of the link (position 0 is never looked at) to the path it opens.
    const std::size_t path = page.FindBackNoCase(kProcessPath, link - kNextLookBack + 1);
    if (path == TextBlock::npos || path <= kNextLowest) return {};
    const auto text = page.UpTo(path, "\"");
    return text ? std::string(*text) : std::string();
}

}  // namespace

int SearchTravelSwitch(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TravelSwitchSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"TravelSwitch", SearchTravelSwitch}},
    .hosts = {{"BookingHost", "www.travelswitch.test"}},
    .settings = {{"TrackingId", "1637"}},
});

}  // namespace
