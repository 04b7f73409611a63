// The TripGenius engine (site name "TripGenius").
//
// One GET to the site's XML interface for the city and stay. The reply opens with a session id and
// lists hotels, each with its rooms; a room carries the stay's tax amount and one "<Day " element
// per night whose text is that night's rate. Every room is one record, booked by a URL that selects
// the room in the site's session (Change.asp, or the site map's booking address when it names one).
// The site's pages keep the web rule: every night above 5.00.
#include <string>
#include <string_view>
#include <utility>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "TripGenius";
constexpr std::string_view kSearchFormat =
    "/Hotels/XMLInterface/Default.asp?DestinationCity=%s&StartDate=%02d%s&AdultNum=%d&ChildNum=%d&InfantNum=0"
    "&NumberOfRooms=%d&HotelsSortQuery=1&NumOfDays=%d";

constexpr std::string_view kSession = "SessionId=\"";
constexpr std::string_view kHotel = "<Hotel Id=\"";
constexpr std::string_view kName = "Name=\"";
constexpr std::string_view kAddress = "<Address>";
constexpr std::string_view kRoom = "<Room Id=\"";
constexpr std::string_view kTax = "Tax=\"";
constexpr std::string_view kDay = "<Day ";
constexpr MarkerSet kReplyMarkers(kHotel, kName, kAddress, kRoom, kTax, kDay);

// A hotel name as the site writes it: "&amp;" and "&#38;" become " & ", every run of blanks one
// blank, trimmed.
std::string HotelName(std::string_view raw) {
    std::string spaced(raw);
    ReplaceAll(spaced, "&amp;", " & ");
    ReplaceAll(spaced, "&#38;", " & ");
    std::string out;
    out.reserve(spaced.size());
    for (char c : spaced)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return std::string(TrimText(out));
}

class TripGeniusSearch {
public:
    explicit TripGeniusSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), quotes_(TextBlock(), "\""), tagEnds_(TextBlock(), ">"), textEnds_(TextBlock(), "<") {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    // The attribute value that starts at `from` (just past its opening quote), up to the next double
    // quote before `end`; false when none closes it there.
    bool ValueAt(const TextBlock& page, std::size_t from, std::size_t end, std::string_view& value);
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    void ReadRoom(const MarkerIndex& index, std::size_t start, std::size_t end, const std::string& name,
                  const std::string& street);
    // The booking URL of every room but its room id: Change.asp on the site's host, or the site map's
    // booking address when it names one (2 bytes or more), with the session.
    std::string BookingHead(std::string_view sessionId) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string bookingHead_;
    ForwardFinder quotes_, tagEnds_, textEnds_;
};

int TripGeniusSearch::Run() {
    const std::string path =
        FormatText(kSearchFormat, {ctx_.szSearchKey.str(), ctx_.nDay, DayText(CheckInDay(ctx_), "MMM"), ctx_.nAdults,
                                   ctx_.nChildren, ctx_.nRooms, ctx_.nNights});
    std::string reply;
    if (!request_.Send(ctx_, "GET", path, "", reply)) return 0;

    const TextBlock page(reply);
    quotes_ = ForwardFinder(page, "\"");
    tagEnds_ = ForwardFinder(page, ">");
    textEnds_ = ForwardFinder(page, "<");
    const std::size_t session = page.Find(kSession);
    std::string_view sessionId;
    if (session != TextBlock::npos && ValueAt(page, session + kSession.size(), page.Size(), sessionId)) {
        bookingHead_ = BookingHead(sessionId);
        const MarkerIndex index(page, kReplyMarkers);
        BlockWalker hotels(index, {kReplyMarkers.Id(kHotel)});
        while (!poster_.Cancelled() && hotels.Next())
            if (hotels.Start() > session) ReadHotel(index, hotels.Start(), hotels.End());
    }
    poster_.PageDone();
    return poster_.Count();
}

bool TripGeniusSearch::ValueAt(const TextBlock& page, std::size_t from, std::size_t end, std::string_view& value) {
    const std::size_t quote = quotes_.Find(from);
    if (quote == TextBlock::npos || quote >= end) return false;
    value = page.Slice(from, quote);
    return true;
}

void TripGeniusSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock page = index.Text();
    std::size_t rooms = start + kHotel.size();
    std::string name;
    const std::size_t nameAt = index.Find(kReplyMarkers.Id(kName), rooms, end);
    std::string_view rawName;
    if (nameAt != TextBlock::npos && ValueAt(page, nameAt + kName.size(), end, rawName)) {
        name = HotelName(rawName);
        rooms = nameAt + kName.size() + rawName.size();
    }
    std::string street;
    const std::size_t addressAt = index.Find(kReplyMarkers.Id(kAddress), rooms, end);
    if (addressAt != TextBlock::npos) {
        const std::size_t from = addressAt + kAddress.size();
        const std::size_t lt = textEnds_.Find(from);
        if (lt != TextBlock::npos && lt <= end) street = std::string(page.Slice(from, lt));
        rooms = from;
    }
    // A room runs to the next room of the hotel: its tax and its nights are never another room's.
    index.ForEachPiece(kReplyMarkers.Id(kRoom), rooms, end, [&](std::size_t room, std::size_t roomEnd) {
        ReadRoom(index, room, roomEnd, name, street);
        return true;
    });
}

void TripGeniusSearch::ReadRoom(const MarkerIndex& index, std::size_t start, std::size_t end, const std::string& name,
                                const std::string& street) {
    const TextBlock page = index.Text();
    std::string_view roomId;
    if (!ValueAt(page, start + kRoom.size(), end, roomId)) return;

    auto rec = NewRecord(ctx_);
    rec->szHotelName = name;
    rec->szStreet = street;
    std::size_t from = start + kRoom.size() + roomId.size();
    const std::size_t taxAt = index.Find(kReplyMarkers.Id(kTax), from, end);
    std::string_view tax;
    if (taxAt != TextBlock::npos && ValueAt(page, taxAt + kTax.size(), end, tax)) {
        rec->dTaxes = ParseAmount(TrimText(tax));
        from = taxAt + kTax.size();
    }
    for (double& rate : rec->pNightlyRates) {
        const std::size_t day = index.Find(kReplyMarkers.Id(kDay), from, end);
        if (day == TextBlock::npos) break;
        const std::size_t gt = tagEnds_.Find(day + kDay.size());
        if (gt == TextBlock::npos || gt >= end) break;
        const std::size_t lt = textEnds_.Find(gt + 1);
        if (lt == TextBlock::npos || lt > end) break;
        rate = ParseAmount(TrimText(page.Slice(gt + 1, lt)));
        from = lt;
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    rec->dTotal = rec->dTaxes + rec->dSubtotal;
    std::string url = bookingHead_;
    url += roomId;
    SetBookingUrl(*rec, std::move(url));
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
}

std::string TripGeniusSearch::BookingHead(std::string_view sessionId) const {
    const std::string& base = ctx_.szSearchSeparator.str();
    const std::string address =
        base.size() < 2 ? "http://" + request_.host + "/Hotels/XMLInterface/Change.asp" : base;
    return FormatText("%s?SessionId=%s&RoomId=", {address, sessionId});
}

}  // namespace

int SearchTripGenius(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TripGeniusSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"TripGenius", SearchTripGenius}},
    .hosts = {{"WebHost", "www.tripgenius.test"}},
});

}  // namespace
