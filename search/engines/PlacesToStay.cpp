// The PlacesToStay engine (its site name is written like a web domain, search/SiteNames.h; the
// site's reservation pages call themselves "WorldRes").
//
// It reads the site's hotel list for the location's city, state and country from the list host,
// then each hotel's availability calendar from the reservation host, and takes each night's rate
// from the calendar cell of that date. Each hotel gives one record with a booking form that the
// engine composes. The site thread runs it once per watch-list name (or once), and every run reads
// the whole list. The hotel blocks start at the site map's separator; the engine has no marker of
// its own, so a location whose separator is empty lists no hotels.
#include <string>
#include <string_view>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kCalendarPath = "/cgi-bin/roomlist/rooms_available.cgi";
constexpr std::string_view kAddress = "<td class=\"WRTXT_09px_grey\">";
constexpr std::string_view kStars = "rating_";
constexpr std::string_view kNext = "\">Next</a>";
constexpr std::string_view kListPathStart = "/script/";
constexpr std::string_view kUsDollars = "Currency in US Dollar";
constexpr std::string_view kRateFont = "<font size=-2>";
constexpr std::string_view kDisplayName = "WorldRes";
constexpr std::string_view kDefaultFrontEndId = "27841";
constexpr std::string_view kDefaultSiteId = "112";

enum PageMarker : std::size_t { kHotel, kStarsAt, kLinkAt, kAddressAt, kNextAt };

// A hidden input of the composed booking form (its name quoted, its value escaped).
void AppendInput(std::string& out, std::string_view name, std::string_view value) {
    out += "<INPUT TYPE=HIDDEN NAME=\"";
    out += name;
    out += "\" VALUE=\"";
    AppendEscapedHtml(out, value);
    out += "\">\r\n";
}

class WorldResSearch {
public:
    explicit WorldResSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        list_.host = SiteHost(kSiteNamePlacesToStay, "ListHost");
        list_.port = 80;
        list_.http11 = false;
        list_.attempts = 3;
        calendar_.host = SiteHost(kSiteNamePlacesToStay, "ReservationHost");
        calendar_.port = 80;
        calendar_.http11 = true;
        calendar_.attempts = 3;
        calendar_.noProxy = true;
        frontEndId_ = SiteSetting(kSiteNamePlacesToStay, "FrontEndId");
        siteId_ = SiteSetting(kSiteNamePlacesToStay, "SiteId");
        reservationLink_ = "http://" + calendar_.host + std::string(kCalendarPath);
        BuildBookingPage();
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string ListPath() const;
    void BuildBookingPage();
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    void ReadAddress(const TextBlock& block, std::size_t at, HOTEL_ROOM_INFO& rec) const;
    // Prices the record's nights from the hotel's calendar; false when a night has no rate.
    bool PriceNights(int hotelId, HOTEL_ROOM_INFO& rec);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest list_, calendar_;
    std::string frontEndId_, siteId_, reservationLink_;
    std::string bookingHead_, bookingTail_;  // the booking page around the hotel's id
};

std::string WorldResSearch::ListPath() const {
    CTokenizer tokens(ctx_.szSearchKey.str());
    const std::string city = tokens.NextToken(',');
    std::string state = tokens.NextToken(',');
    if (state == "0") state.clear();
    const std::string country = tokens.Rest();
    return EncodeValue(FormatText("/script/hotel_search.php?CN=%s&CON=%s&STN=%s&FE=%s&DC=1",
                                  {city, country, state, frontEndId_}),
                       kBlanksPlus);
}

void WorldResSearch::BuildBookingPage() {
    std::string& h = bookingHead_;
    h = kFormPageHeadCrLf;
    h += "<FORM METHOD=post NAME=Fsearch ACTION=\"";
    AppendEscapedHtml(h, reservationLink_);
    h += "\">\r\n";
    AppendInput(h, "site_id", siteId_);
    AppendInput(h, "front_end_id", frontEndId_);
    AppendInput(h, "lang_id", "1");
    AppendInput(h, "userid", "0");
    AppendInput(h, "misc_id", "");
    AppendInput(h, "node_struct_id", "1");
    AppendInput(h, "node_id", "0");
    h += "<INPUT TYPE=HIDDEN NAME=\"hotel_id\" VALUE=\"";
    std::string& t = bookingTail_;
    t = "\">\r\n";
    AppendInput(t, "capacity_type", "1");
    AppendInput(t, "price_id", "1");
    AppendInput(t, "checkinday", FormatInt(ctx_.nDay));
    AppendInput(t, "checkinmonth", FormatInt(ctx_.nMonth));
    AppendInput(t, "checkinyear", FormatInt(ctx_.nYear));
    AppendInput(t, "numofnights", FormatInt(ctx_.nNights));
    t += "</FORM>\r\n";
    t += WaitingTextFormPageCrLf(kDisplayName);
}

int WorldResSearch::Run() {
    std::string path = ListPath();
    PageRepeatGuard guard;
    guard.Sent("GET", path, "");
    std::string reply;
    while (!Cancelled() && !path.empty()) {
        reply.clear();
        const bool sent = list_.Send(ctx_, "GET", path, "", reply);
        path.clear();
        if (!sent) break;
        const TextBlock page(reply);
        const MarkerIndex index(page, {ctx_.szSearchSeparator.str(), kStars, reservationLink_, kAddress, kNext});
        BlockWalker hotels(index, {std::size_t{kHotel}});  // an empty marker gives no blocks
        while (!Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
        if (Cancelled()) break;
        // The next page: the list's own link before "Next".
        const std::size_t next = index.Find(kNextAt);
        if (next == TextBlock::npos) break;
        const std::size_t start = page.FindBackNoCase(kListPathStart, next + 1);
        if (start == TextBlock::npos) break;
        const auto nextPath = page.UpTo(start, "\"");
        if (!nextPath || guard.Sent("GET", *nextPath, "")) break;  // a page already read
        path = std::string(*nextPath);
    }
    return poster_.Count();
}

void WorldResSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    TextCursor name(block, start + index.Marker(kHotel).size());
    std::string_view rawName = name.SkipPast(">").ReadUpTo("<");
    if (!name) return;
    const std::size_t link = index.Find(kLinkAt, start, end);
    const auto url = link == TextBlock::npos ? std::nullopt : block.UpTo(link, "\"");
    if (!url) return;  // no reservation link
    const std::size_t idAt = url->find("hotel_id=");
    const int hotelId = idAt == std::string_view::npos ? 0 : static_cast<int>(LeadingInt(url->substr(idAt + 9)));
    if (hotelId < 1) return;

    auto rec = NewRecord(ctx_);
    std::string hotelName = DecodeNameEntities(TrimText(rawName));
    ReplaceAll(hotelName, "**", "");
    rec->szHotelName = hotelName;
    if (std::size_t stars = index.Find(kStarsAt, start, end); stars != TextBlock::npos)
        rec->nWorldResStars = DigitValue(block.Slice(stars + kStars.size(), stars + kStars.size() + 1));
    if (std::size_t address = index.Find(kAddressAt, start, end); address != TextBlock::npos)
        ReadAddress(block, address + kAddress.size(), *rec);
    SetBookingPage(*rec, bookingHead_ + FormatInt(hotelId) + bookingTail_);

    if (ctx_.bAliasMode) {
        poster_.Post(std::move(rec));  // every hotel, without its calendar
        return;
    }
    if (Cancelled()) return;
    const bool priced = PriceNights(hotelId, *rec);
    if (!priced) return;
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);
    poster_.Post(std::move(rec));  // no lower bound per night
}

void WorldResSearch::ReadAddress(const TextBlock& block, std::size_t at, HOTEL_ROOM_INFO& rec) const {
    TextCursor c(block, at);
    std::string_view street = c.ReadUpTo(",");
    if (!c) return;
    std::string text = FixStreetText(TrimText(street));
    TitleCase(text);
    rec.szStreet = text;
    std::string_view city = c.Advance(2).ReadUpTo(",");
    if (!c) return;
    text.assign(TrimText(city));
    TitleCase(text);
    rec.szCity = text;
    std::string_view segment = c.Advance(2).ReadUpTo(",");
    if (!c) return;
    if (EqualsNoCase(ctx_.szCountry.str(), "USA") || EqualsNoCase(ctx_.szCountry.str(), "Canada")) {
        // "Nevada 89109": the trailing digits are the postal code, the text before the byte before
        // them the state's name.
        std::size_t digits = segment.size();
        while (digits > 0 && segment[digits - 1] >= '0' && segment[digits - 1] <= '9') --digits;
        rec.szZip = segment.substr(digits);
        std::string state(segment.substr(0, digits > 0 ? digits - 1 : 0));
        StateNameToCode(state, ctx_.nLocationID);
        if (state.empty())
            rec.szState = "n/a";
        else
            rec.szState.Assign(state, 2);
    } else {
        rec.szZip = segment;
    }
}

bool WorldResSearch::PriceNights(int hotelId, HOTEL_ROOM_INFO& rec) {
    const std::string path = FormatText(
        "%s?hotel_id=%d&front_end_id=%s&STN=Nevada&site_id=%s&lang_id=1&front_end_id=%s&price_id=1&capacity_type=1"
        "&ac_loaddate=%d/1/%d",
        {kCalendarPath, hotelId, frontEndId_, siteId_, frontEndId_, ctx_.nMonth, ctx_.nYear});
    std::string reply;
    if (!calendar_.Send(ctx_, "GET", path, "", reply)) return false;
    const TextBlock calendar(reply);
    const double factor = calendar.Contains(kUsDollars) ? 1.0 : ctx_.dCurrencyExchangeRate;
    std::string month;
    std::size_t monthAt = TextBlock::npos;
    for (int i = 0; i < static_cast<int>(rec.pNightlyRates.size()); ++i) {
        const StayDay night = StayNight(ctx_, i);
        std::string nightMonth = DayText(night, "mmmm yyyy");
        if (nightMonth != month) {  // the calendar's month is looked for once per month of the stay
            month = std::move(nightMonth);
            monthAt = calendar.Find(month);
        }
        if (monthAt == TextBlock::npos) return false;
        const std::size_t day = calendar.Find(">" + FormatInt(night.day) + "<", monthAt);
        const std::size_t font = day == TextBlock::npos ? day : calendar.Find(kRateFont, day);
        const auto rate = font == TextBlock::npos ? std::nullopt : ReadPriceUpTo(calendar, font + kRateFont.size());
        if (!rate || !(*rate > 0)) return false;
        rec.pNightlyRates[static_cast<std::size_t>(i)] = *rate * factor;
    }
    return true;
}

}  // namespace

int SearchWorldRes(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    WorldResSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kSiteNamePlacesToStay,
    .rows = {{kSiteNamePlacesToStay, SearchWorldRes}},
    .hosts = {{"ListHost", "www.placestostay.test"}, {"ReservationHost", "reservations.placestostay.test"}},
    .settings = {{"FrontEndId", kDefaultFrontEndId}, {"SiteId", kDefaultSiteId}},
});

}  // namespace
