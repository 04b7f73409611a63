// The Staybadger engine: the partner's plain-text availability interface.
//
// One form POST, with the partner's credentials in its body, returns a status line, then for each
// hotel an "H|" line and one "D|" line per room offer, fields separated by "|". The offers that
// suit the party are posted, each with a refresh page to the partner's booking interface.
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "Staybadger";
constexpr std::string_view kPath = "/hotels_avail.asp";
constexpr std::string_view kStatus = "Status: ";
constexpr std::string_view kHotelLine = "\nH|";
constexpr std::string_view kRoomLine = "\nD|";
constexpr std::size_t kZipLength = 5;
constexpr std::size_t kHotelFields = 8;  // the fields before the zip
constexpr std::size_t kRoomFields = 3;   // rate id, room description, trip total; then the nights

// The fields of one line: from `from` (just past the line's "H|" or "D|") to its newline or `end`.
std::vector<std::string_view> LineFields(const TextBlock& text, std::size_t from, std::size_t end) {
    std::size_t lineEnd = text.FindChar('\n', from);
    if (lineEnd == TextBlock::npos || lineEnd > end) lineEnd = end;
    std::vector<std::string_view> fields;
    const std::string_view line = text.Slice(from, lineEnd);
    std::size_t start = 0;
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', start)) {
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The room descriptions that suit the party: by the number of adults; none for five or more.
std::string_view PartyWord(int adults) {
    if (adults <= 2) return "1-2";
    if (adults == 3) return "TRIPLE";
    if (adults == 4) return "QUAD";
    return {};
}

struct HotelLine {
    std::string name, street, city, state, zip;
};

class StaybadgerSearch {
public:
    explicit StaybadgerSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          poster_(ctx),
          log_(g_bDebugStaybadger != 0, std::string(kEngine)),
          random_(std::random_device{}()),
          in_(CheckInDay(ctx)),
          out_(CheckOutDay(ctx)),
          bookingHead_("http://" + SiteHost(kEngine, "WebHost")) {
        request_.host = SiteHost(kEngine, "InterfaceHost");
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string Body() const;
    void ReadRoom(const TextBlock& page, std::size_t from, std::size_t end, const HotelLine& hotel,
                  std::string_view party);
    std::string BookingUrl(std::string_view rateId, double total);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    EngineDebugLog log_;
    std::minstd_rand random_;
    StayDay in_, out_;
    std::string bookingHead_;  // the partner's web site
};

std::string StaybadgerSearch::Body() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    const std::string body = FormatText(
        "SBRev=1.1&UserName=%s&UserID=%s&CityCode=%s&CIDate=%02d/%02d/%02d&CODate=%02d/%02d/%02d&Rooms=%d&HotelID=",
        {SiteSetting(kEngine, "UserName"), SiteSetting(kEngine, "UserID"), ctx_.szSearchKey.str(), in.month, in.day,
         in.year - 2000, out.month, out.day, out.year - 2000, ctx_.nRooms});
    return EncodeValue(body, kBlanksPercent20);
}

std::string StaybadgerSearch::BookingUrl(std::string_view rateId, double total) {
    const StayDay& in = in_;
    const StayDay& out = out_;
    std::uniform_int_distribution<int> draw(0, 32767);
    return bookingHead_ +
           FormatText("/interface/roomfinch/roomfinch.asp?CheckInDate=%02d/%02d/%d&CheckOutDate=%02d/%02d/%d"
                      "&CityHotelID=%s&NumRooms=%d&NumAdults=%d&NumBeds=%d&Total=%.2lf&Rand=%d",
                      {in.month, in.day, in.year, out.month, out.day, out.year, std::string(rateId), ctx_.nRooms,
                       ctx_.nAdults, ctx_.nBeds, total, draw(random_)});
}

int StaybadgerSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "POST", kPath, Body(), reply)) return 0;
    log_.Entry(reply);
    const TextBlock page(reply);
    const std::size_t status = page.Find(kStatus);
    if (status == TextBlock::npos || page.At(status + kStatus.size()) != '1') {
        poster_.PageDone();
        return 0;
    }
    const std::string_view party = PartyWord(ctx_.nAdults);
    std::size_t hotel = page.Find(kHotelLine, status);
    ForwardFinder rooms(page, kRoomLine);  // one pass over the reply, whatever hotels lack rooms
    while (hotel != TextBlock::npos && !poster_.Cancelled()) {
        const std::size_t fieldsAt = hotel + kHotelLine.size();
        std::size_t next = page.Find(kHotelLine, fieldsAt);
        const std::size_t end = next == TextBlock::npos ? page.Size() : next;
        const std::vector<std::string_view> f = LineFields(page, fieldsAt, end);
        if (f.size() > kHotelFields && !party.empty()) {
            HotelLine h;
            h.name = TrimText(f[2]);
            h.street = FixStreetText(TrimText(f[5]));
            TitleCase(h.street);
            h.city = TrimText(f[6]);
            TitleCase(h.city);
            h.state = std::string(f[7].substr(0, 2));
            const std::string_view zip = f[8];
            h.zip = std::string(zip.substr(0, std::min(kZipLength, zip.find_first_of("\r\n"))));
            for (std::size_t room = rooms.Find(fieldsAt); room != TextBlock::npos && room < end;
                 room = rooms.Find(room + kRoomLine.size())) {
                if (poster_.Cancelled()) break;
                ReadRoom(page, room + kRoomLine.size(), end, h, party);
            }
        }
        hotel = next;
    }
    poster_.PageDone();
    return poster_.Count();
}

void StaybadgerSearch::ReadRoom(const TextBlock& page, std::size_t from, std::size_t end, const HotelLine& hotel,
                                std::string_view party) {
    const std::vector<std::string_view> f = LineFields(page, from, end);
    if (f.size() < kRoomFields) return;
    const std::string_view description = f[1];
    if (description.find(party) == std::string_view::npos) return;  // a room for another party
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.name;
    rec->szStreet = hotel.street;
    rec->szCity = hotel.city;
    rec->szState = hotel.state;
    rec->szZip = hotel.zip;
    rec->szRoomType = description;
    rec->dTotal = ParseAmount(TrimText(f[2]));
    for (std::size_t i = 0; i < rec->pNightlyRates.size() && kRoomFields + i < f.size(); ++i)
        rec->pNightlyRates[i] = ParseAmount(TrimText(f[kRoomFields + i]));
    rec->dSubtotal = SumNightlyRates(*rec);
    rec->dTaxes = rec->dTotal - rec->dSubtotal;  // the site's own figure
    SetBookingPage(*rec, RefreshBookingPage(BookingUrl(f[0], rec->dTotal), 1, kEngine));
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
}

}  // namespace

int SearchStaybadger(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    StaybadgerSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The partner's credentials are settings, kept out of the debug log.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"Staybadger", SearchStaybadger}},
    .hosts = {{"InterfaceHost", "interface.staybadger.test"}, {"WebHost", "www.staybadger.test"}},
    .settings = {{"UserName", "roomfinch", true}, {"UserID", "RMFN.P01", true}},
});

}  // namespace
