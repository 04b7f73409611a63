// The JazzNetHotels engine (a Louisiana booking servlet; its site name is written like a web
// domain, search/SiteNames.h).
//
// One search returns every hotel of the location with its room offers. Each offer gives one record
// whose booking page re-creates the site's booking form with the values the site's own booking call
// would set: the form is cut out of the reply once, and each offer fills in its hotel and room.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kHotelMarker = "<td height=\"20\" width=\"420\"><b>&nbsp;&nbsp;";
constexpr std::string_view kStreetMarker = "</td></tr><tr><td valign=\"top\">";
constexpr std::string_view kOffer = "<td width=\"470\" class=\"tbl_fontguestheader\">";
constexpr std::string_view kRateCell = "<td width=\"3%\" align=\"center\" class=\"tbl_fontguestheader\">";
constexpr std::string_view kBookingCall = "fnMakeBooking('";
constexpr std::string_view kRatePlan = "hid_RatesPlan";
constexpr std::string_view kRatePlanValue = "' value='";
constexpr std::string_view kHotelCodeHole = "'HotelCode' value=''";
constexpr std::string_view kRoomDetailsHole = "'RoomDetails' value=''";
constexpr std::string_view kDisplayName = "Jazznet Hotels";
constexpr std::string_view kDefaultAffiliateCode = "QWZ";

enum PageMarker : std::size_t { kHotel, kStreetAt, kOfferAt, kRateAt, kCallAt };

// The site's booking form, cut out of a reply once: its text with the search's values filled in, and
// the places where each offer's hotel code and room details go.
class BookingForm {
public:
    BookingForm(const TextBlock& reply, const SiteSearchContext& ctx);
    bool Empty() const { return pieces_.empty(); }
    std::string Page(std::string_view hotelCode, std::string_view roomDetails) const;

private:
    enum class Slot { kNone, kHotelCode, kRoomDetails };
    struct Piece {
        std::string text;
        Slot slot;  // what follows the text
    };
    std::vector<Piece> pieces_;
    std::string tail_;
    std::size_t size_ = 0;  // the page's bytes but the values
};

BookingForm::BookingForm(const TextBlock& reply, const SiteSearchContext& ctx) {
    const std::size_t form = reply.Find("<FORM");
    const std::size_t table = reply.Find("<table", form);
    const std::size_t input = reply.Find("<input", table);
    if (form == TextBlock::npos || table == TextBlock::npos || input == TextBlock::npos) return;
    const std::size_t nextTable = reply.Find("<table", input);
    std::string text(reply.Slice(form, table));
    text += reply.Slice(input, nextTable);
    if (nextTable != TextBlock::npos) {
        for (std::size_t at = reply.Find("<input", nextTable); at != TextBlock::npos;) {
            const std::size_t close = reply.FindChar('>', at);
            if (close == TextBlock::npos) break;
            text += reply.Slice(at, close + 1);
            text += "\r\n";
            at = reply.Find("<input", close + 1);
        }
    }
    const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
    ReplaceAll(text, "'CheckInDate' value=''", "'CheckInDate' value='" + DayText(in, "dd-mm-yyyy") + "'");
    ReplaceAll(text, "'CheckOutDate' value=''", "'CheckOutDate' value='" + DayText(out, "dd-mm-yyyy") + "'");
    ReplaceAll(text, "\"hidTotalNumRooms\" value=\"\"", "\"hidTotalNumRooms\" value=\"" + FormatInt(ctx.nRooms) + "\"");
    ReplaceAll(text, "\"hidTotalNumAdults\" value=\"\"", "\"hidTotalNumAdults\" value=\"" + FormatInt(ctx.nAdults) + "\"");
    ReplaceAll(text, "\"hidTotalNumChild\" value=\"\"", "\"hidTotalNumChild\" value=\"" + FormatInt(ctx.nChildren) + "\"");

    // Cut at each empty value an offer fills in: the text up to and including its opening quote.
    std::size_t from = 0;
    for (;;) {
        const std::size_t hotel = text.find(kHotelCodeHole, from), details = text.find(kRoomDetailsHole, from);
        const std::size_t at = std::min(hotel, details);
        if (at == std::string::npos) break;
        const std::string_view hole = at == hotel ? kHotelCodeHole : kRoomDetailsHole;
        const std::size_t quote = at + hole.size() - 1;  // between the two quotes of the empty value
        pieces_.push_back({text.substr(from, quote - from), at == hotel ? Slot::kHotelCode : Slot::kRoomDetails});
        from = quote;
    }
    pieces_.push_back({text.substr(from), Slot::kNone});
    tail_ = "\r\n</FORM>\r\n" + WaitingTextFormPageCrLf(kDisplayName);
    size_ = kFormPageHeadCrLf.size() + tail_.size();
    for (const Piece& p : pieces_) size_ += p.text.size();
}

std::string BookingForm::Page(std::string_view hotelCode, std::string_view roomDetails) const {
    std::string page;
    page.reserve(size_ + 2 * (hotelCode.size() + roomDetails.size()) + 16);
    page += kFormPageHeadCrLf;
    for (const Piece& p : pieces_) {
        page += p.text;
        if (p.slot == Slot::kHotelCode) AppendEscapedHtml(page, hotelCode);
        if (p.slot == Slot::kRoomDetails) AppendEscapedHtml(page, roomDetails);
    }
    page += tail_;
    return page;
}

class JazzNetSearch {
public:
    explicit JazzNetSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugJazzNetHotels != 0, "JazzNetHotels") {
        request_.host = SiteHost(kSiteNameJazzNetHotels, "BookingHost");
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
        log_.MaskSettingsOf(kSiteNameJazzNetHotels);
        // The room details' part that every offer of the search shares: the dates and the party.
        const std::string in = DayText(CheckInDay(ctx), "dd-mm-yyyy"), out = DayText(CheckOutDay(ctx), "dd-mm-yyyy");
        stayDetails_ = ";" + in + ";" + out + ";1;" + FormatInt(ctx.nAdults) + ";" + FormatInt(ctx.nChildren) + ";";
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string Path() const;
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    void Booking(const MarkerIndex& index, std::size_t offer, std::size_t offerEnd, HOTEL_ROOM_INFO& rec);
    // The value of the hidden rate-plan field of a hotel code and rate plan ("" when there is none).
    std::string_view RatePlanValue(const TextBlock& reply, std::string_view key);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
    std::string stayDetails_;
    std::optional<BookingForm> form_;  // cut out when the first offer needs it
    std::optional<std::unordered_map<std::string_view, std::string_view>> ratePlans_;
};

std::string JazzNetSearch::Path() const {
    const StayDay out = CheckOutDay(ctx_);
    std::string path = FormatText(
        "/servlets/CRES2/CRES2_SearchResults?Type=OBJECT&Order=HOTEL_NAME&CtryCd=All&CtryDes=All&StateCd=LA"
        "&StateDes=Louisiana&%s&HotelCd=All&HotelDes=All&CheckIn=%02d-%02d-%d&CheckOut=%02d-%02d-%d&Nights=%02d"
        "&Rooms=%02d&Adults=%02d&Child=%d&affcode=%s",
        {ctx_.szSearchKey.str(), ctx_.nDay, ctx_.nMonth, ctx_.nYear, out.day, out.month, out.year, ctx_.nNights,
         ctx_.nRooms, ctx_.nAdults, ctx_.nChildren, SiteSetting(kSiteNameJazzNetHotels, "AffiliateCode")});
    return EncodeValue(path, kBlanksPercent20);
}

int JazzNetSearch::Run() {
    const std::string path = Path();
    std::string reply;
    if (!request_.Send(ctx_, "GET", path, "", reply)) return 0;
    if (log_.Enabled()) {
        log_.Entry(path);
        log_.Entry(reply);
    }
    const TextBlock page(reply);
    const std::string_view marker = HotelMarkerOf(ctx_, kHotelMarker);
    const MarkerIndex index(page, {marker, kStreetMarker, kOffer, kRateCell, kBookingCall});
    BlockWalker hotels(index, {std::size_t{kHotel}});
    while (!Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    return poster_.Count();
}

void JazzNetSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t nameStart = start + index.Marker(kHotel).size();
    const auto rawName = block.UpTo(nameStart, "<");
    if (!rawName) return;
    const std::size_t nameEnd = nameStart + rawName->size();
    const std::string name = DecodeNameEntities(TrimText(*rawName));
    std::string street;
    if (std::size_t at = index.Find(kStreetAt, nameEnd, end); at != TextBlock::npos)
        if (auto text = block.UpTo(at + kStreetMarker.size(), "<")) {
            street = DecodeNameEntities(TrimText(*text));
            ReplaceAll(street, ",-", "");
        }

    for (std::size_t offer = index.Find(kOfferAt, nameEnd, end); offer != TextBlock::npos && !Cancelled();) {
        const std::size_t next = index.Find(kOfferAt, offer + 1, end);
        auto rec = NewRecord(ctx_);
        rec->szHotelName = name;
        rec->szStreet = street;
        rec->szCity = "n/a";
        rec->szState = "LA";
        rec->szZip = "n/a";
        rec->szCountry = "USA";
        std::size_t from = offer;
        for (double& rate : rec->pNightlyRates) {
            const std::size_t cell = index.Find(kRateAt, from, end);
            if (cell == TextBlock::npos) break;  // this night and the later ones stay 0
            from = cell + kRateCell.size();
            rate = ReadPriceUpTo(block, from).value_or(0.0);
        }
        rec->dSubtotal = SumNightlyRates(*rec);
        ApplyDefaultTaxes(*rec, ctx_);
        Booking(index, offer, next == TextBlock::npos ? end : next, *rec);
        poster_.PostIf(PassesWebRule(*rec) || ctx_.bAliasMode, std::move(rec));
        offer = next;
    }
}

void JazzNetSearch::Booking(const MarkerIndex& index, std::size_t offer, std::size_t offerEnd, HOTEL_ROOM_INFO& rec) {
    const std::size_t call = index.Find(kCallAt, offer, offerEnd);
    if (call == TextBlock::npos) return;
    // The call's single-quoted arguments: the hotel code, the rate plan (the third), the room (the fourth).
    TextCursor args(index.Text().Sub(0, offerEnd), call + kBookingCall.size());
    std::string_view values[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0) args.Advance(1).SkipPast("'");
        values[i] = args.ReadUpTo("'");
    }
    if (!args) return;
    if (!form_) form_.emplace(index.Text(), ctx_);
    if (form_->Empty()) return;  // the reply holds no booking form
    std::string key;
    key.reserve(values[0].size() + values[2].size());
    key.append(values[0]).append(values[2]);
    // ":<hotel>;<rate plan's value>;<check-in>;<check-out>;1;<adults>;<children>;<room>"
    const std::string_view plan = RatePlanValue(index.Text(), key);
    std::string details;
    details.reserve(values[0].size() + plan.size() + stayDetails_.size() + values[3].size() + 2);
    details.append(":").append(values[0]).append(";").append(plan).append(stayDetails_).append(values[3]);
    std::string page = form_->Page(values[0], details);
    log_.Entry(page);
    SetBookingPage(rec, std::move(page));
}

std::string_view JazzNetSearch::RatePlanValue(const TextBlock& reply, std::string_view key) {
    if (!ratePlans_) {
        // Every rate-plan field of the reply, by the text between its name's prefix and its value, in
        // one pass: the first of each name wins, as a search from the reply's start finds it.
        ratePlans_.emplace();
        ForwardFinder valueStart(reply, kRatePlanValue), quote(reply, "'");
        for (std::size_t at = reply.Find(kRatePlan); at != TextBlock::npos;
             at = reply.Find(kRatePlan, at + kRatePlan.size())) {
            const std::size_t name = at + kRatePlan.size();
            const std::size_t value = valueStart.Find(name);
            if (value == TextBlock::npos) break;
            const std::size_t from = value + kRatePlanValue.size();
            const std::size_t close = quote.Find(from);
            if (close == TextBlock::npos) break;
            ratePlans_->emplace(reply.Slice(name, value), reply.Slice(from, close));
        }
    }
    auto found = ratePlans_->find(key);
    return found == ratePlans_->end() ? std::string_view() : found->second;
}

}  // namespace

int SearchJazzNetHotels(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    JazzNetSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kSiteNameJazzNetHotels,
    .rows = {{kSiteNameJazzNetHotels, SearchJazzNetHotels}},
    .hosts = {{"BookingHost", "www.jazznethotels.test"}},
    .settings = {{"AffiliateCode", kDefaultAffiliateCode}},
});

}  // namespace
