// The Expedia engine (site name "Expedia", TravelSiteID 17).
//
// It posts the site's hotel search form for the location, the dates and, when one is given, a hotel
// name; reads every hotel block and room block of every result page; and posts one record per room
// offer that passes its rules. Per room it may build the booking data (a self-submitting copy of the
// site's rate-detail form, or a link from the login's settings) and ask the rate-detail page for the
// site's own total; for hotels that the list shows without a rate it asks the hotel-information page.
//
// Its result is the number of hotels that got at least one record (not the number of records).
#include "search/engines/Expedia.h"

#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/ExpediaParts.h"

using namespace rf;
using namespace rf::expedia;

namespace {

constexpr std::string_view kFirstPath = "/pub/agent.dll?itty=&itid=&itdx=&plmd=8";
constexpr std::string_view kDefaultHotelInfoPath = "/pub/agent.dll?qscr=dspv&flag=l&itid=&itdx=&itty=&from=f";
constexpr std::string_view kCannotComplete = "cannot complete your request at this time";
constexpr std::string_view kNoProperties = "We were unable to find properties that matched your search request";
constexpr std::string_view kHotelMarkerA = "<FONT CLASS=HotNm>";
constexpr std::string_view kHotelMarkerB = "><FONT SIZE=3 CLASS=HotNm><B>";
constexpr std::string_view kRoomMarker = "<FONT SIZE=-2 CLASS=small>&nbsp;";
constexpr std::string_view kSpecialRate = "<TD ALIGN=CENTER><FONT CLASS=ESRLogo>Expedia Special Rate</FONT></TD>";
constexpr std::string_view kBargainHotel = "Expedia Bargain Hotel";
constexpr std::string_view kRateDetailAddress = "<TD><FONT SIZE=-1 CLASS=small>";
constexpr std::string_view kHotelInfoAddress = "<TD VALIGN=TOP WIDTH=\"300\">";
constexpr std::string_view kMayBeAvailable = "Rooms/units <B>may</B> be available";

constexpr std::string_view kStarImage = "ratings/hotstar";
constexpr std::string_view kPerNightLayout = "szARL";

constexpr std::string_view kSinglePrice = ">$";  // the single layout's price
constexpr std::string_view kRdCall = "RD(";       // a room's rate-detail call

// The markers of a result page that are looked for in every hotel block (or in the whole page),
// found in one pass over the page.
constexpr MarkerSet kPageMarkers(kCannotComplete, kNoProperties, kHotelMarkerA, kHotelMarkerB, kSpecialRate,
                                 kPerNightLayout, kStarImage, kRoomMarker, kSinglePrice, kRdCall);

// How far before a hotel's marker the special-rate logo and the hotel-information call may stand.
constexpr std::size_t kLookBack = 200;

// One call of the engine: one search for one name.
class ExpediaSearch {
public:
    explicit ExpediaSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          site_(ExpediaSite::FromSettings()),
          log_(g_bDebugExpedia != 0, "Expedia"),
          poster_(ctx, FirstRateSignal::kNone),
          checkIn_(CheckInDay(ctx)),
          checkOut_(CheckOutDay(ctx)) {
        request_.host = site_.searchHost;
        request_.port = 80;
        request_.http11 = true;
        request_.extraHeaders = "Cookie: jscript=1";
        request_.attempts = 3;
    }

    int Run();
    int HotelCount() const { return hotelCount_; }

private:
    struct Hotel {
        std::string name;
        int stars = 0;
        std::uint8_t specialRate = 0;
        bool perNight = false;
        int firstRecordFlag = 1;
        bool postedAny = false;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    bool Send(std::string_view path, std::string_view body, std::string& reply) const {
        return request_.Send(ctx_, "POST", path, body, reply);
    }

    std::string SearchBody(const std::string& searchName) const;
    std::string PagingBody(const std::string args[5]) const;
    void ReadPageValues(const TextBlock& page);
    void BuildBookingForms();  // roomBooking_ and infoBooking_ from the page values
    // Reads the hotels of a result page; false when the run ends with it (the top-hotel count is reached).
    bool ReadHotels(const MarkerIndex& page);
    bool TopHotel(const Hotel& hotel);  // false when the count is reached
    // The rooms of the hotel block that starts at `blockStart` of the page.
    void ReadRooms(const MarkerIndex& page, std::size_t blockStart, const TextBlock& block, Hotel& hotel);
    std::unique_ptr<HOTEL_ROOM_INFO> NewHotelRecord(const Hotel& hotel) const;
    // The booking data of a room; `bookingQuery` receives the fields of its form booking (the
    // rate-detail request's body, see BookingQuery), and stays empty for a link or no booking.
    void BookingData(const TextBlock& block, std::size_t rdPos, const Hotel& hotel, HOTEL_ROOM_INFO& rec,
                     std::optional<RdCall>& bookingQuery) const;
    std::string BookingQuery(const RdCall& rd) const;
    std::string LinkBooking(std::string_view htid) const;
    void SetTaxes(HOTEL_ROOM_INFO& rec, const std::optional<RdCall>& bookingQuery, const Hotel& hotel);
    void PostRecord(std::unique_ptr<HOTEL_ROOM_INFO> rec, Hotel& hotel);
    void HotelInformation(const TextBlock& page, std::size_t markerPos, std::size_t blockEnd, Hotel& hotel);
    void SetNextPage(const TextBlock& page);

    SiteSearchContext& ctx_;
    ExpediaSite site_;
    EngineDebugLog log_;
    RecordPoster poster_;  // its own first-rate rule (PostRecord)
    SiteRequest request_;
    StayDay checkIn_, checkOut_;

    std::string path_{kFirstPath};
    std::string body_;
    std::string hwrq_, spsh_, rdtlTag_, rdtlAction_;
    FormTemplate roomBooking_;               // the form booking of a result page's rooms, with this page's values
    FormTemplate infoBooking_;               // the same of the rooms of a hotel-information page
    std::optional<std::string> hdtlAction_;  // the page's hotel-information form, read when first needed
    int hotelCount_ = 0;
    std::string lowerRoomText_;  // the current room's text in lower case (kept for its buffer)
};

std::string ExpediaSearch::SearchBody(const std::string& searchName) const {
    std::string body = FormatText(
        "fpri=1&aasl=&nwiw=0&oloc=&hsls=1&qscr=htwv&stat=1&ploc=&wsds=&sopt=1&srby=1&subm=1&pkdr1=0&pkdr2=0&pkdr3=0"
        "&rwid=&dmap=&rfrr=&loid=%s&locn=&lcmd=8&lcmp=8&strt1=&city1=&stnm1=&zipc1=&hood1=&cnty1=4&date1=%d/%d/%d"
        "&date2=%d/%d/%d&infs=&chid=0&name=%s&crom=1&cadu1=%d&ckdr1=0&cadu2=0&ckdr2=0&cadu3=0&ckdr3=0&ages1=-1"
        "&ages2=-1&ages3=-1&ages4=-1&ages5=-1&ages6=-1&ageb1=-1&ageb2=-1&ageb3=-1&ageb4=-1&ageb5=-1&ageb6=-1"
        "&agec1=-1&agec2=-1&agec3=-1&agec4=-1&agec5=-1&agec6=-1&star=0",
        {ctx_.szSearchKey.str(), checkIn_.month, checkIn_.day, checkIn_.year, checkOut_.month, checkOut_.day,
         checkOut_.year, searchName, ctx_.nAdults});
    return EncodeValue(body, kBlanksPercent20);  // every blank of the whole body, nothing else
}

std::string ExpediaSearch::PagingBody(const std::string a[5]) const {
    FormBody b;
    b.Add("hwrq", hwrq_).Add("srow", a[0]).Add("fmap", a[1]).Add("hsls", a[3]).Add("rfrr", a[4]).Add("gobt", a[2]);
    b.Add("wsds", "").Add("spsh", site_.waitMessage);  // the wait message goes as it stands, blanks included
    b.Fragment(
        "lmap=&hlbl=0&clvl=&plbl=0&xofs=&yofs=&spsi=&xctr=&yctr=&mofx=&mofy=&altg=&msrt=&cadt=1&ckid=0"
        "&ages1=&ages2=&ages3=&ages4=&rwid=");
    b.Add("date1", DayText(checkIn_, "m/d/y")).Add("date2", DayText(checkOut_, "m/d/y"));
    b.Add("chid", 0).Add("name", "");
    return b.Take();
}

int ExpediaSearch::Run() {
    std::string searchName = ctx_.szCurrentHotelName.str();
    ReplaceAll(searchName, "&", "%26");
    body_ = SearchBody(searchName);

    std::string reply;
    for (;;) {
        if (Cancelled() || path_.empty()) return hotelCount_;
        reply.clear();
        if (!Send(path_, body_, reply)) {
            path_.clear();
            body_.clear();
            continue;
        }
        log_.Entry(reply);
        TextBlock page(reply);
        const MarkerIndex markers(page, kPageMarkers);
        if (markers.Contains(kPageMarkers.Id(kCannotComplete))) {
            // The site is busy: the same request again after a pause, for as long as it says so.
            SitePause(ctx_, std::chrono::milliseconds(1000));
            poster_.PageDone();
            continue;
        }
        path_.clear();
        body_.clear();
        ReadPageValues(page);
        BuildBookingForms();
        if ((ctx_.nPartnerTag != 0 || !ctx_.szCurrentHotelName.empty()) &&
            markers.Contains(kPageMarkers.Id(kNoProperties)))
            return 0;
        if (!ReadHotels(markers)) return hotelCount_;
        poster_.PageDone();
        if (!Cancelled() && static_cast<unsigned>(ctx_.nPartnerTag) <= 1) SetNextPage(page);
    }
}

void ExpediaSearch::ReadPageValues(const TextBlock& page) {
    if (auto v = page.Between("Hwrq=\"", "\"")) hwrq_ = std::string(*v);
    if (auto v = page.Between("Sp=\"", "\"")) spsh_ = std::string(*v);
    hdtlAction_.reset();
    std::size_t rdtl = page.Find("NAME=RDtl");
    if (rdtl == TextBlock::npos) return;
    std::size_t open = page.FindBack("<", rdtl);
    std::size_t close = page.FindChar('>', rdtl);
    if (open == TextBlock::npos || close == TextBlock::npos) return;
    std::string tag(page.Slice(open, close + 1));
    ReplaceAll(tag, "/pub", "http://" + site_.searchHost + "/pub");
    rdtlTag_ = tag;
    TextBlock t(rdtlTag_);
    std::size_t pub = t.Find("/pub");
    auto path = pub == TextBlock::npos ? std::nullopt : t.UpTo(pub, "\"");
    rdtlAction_ = path ? std::string(*path) : std::string();
}

void ExpediaSearch::BuildBookingForms() {
    for (FormTemplate* form : {&roomBooking_, &infoBooking_}) {
        form->Clear();
        form->Text(kFormPageHeadCrLf);
        form->Text(rdtlTag_);
        form->Text("\r\n");
        form->Input("hwrq", hwrq_);
        for (std::string_view name : {"htid", "hart", "oldr", "rfrr"}) form->Hole(name);
    }
    roomBooking_.Input("mony", "");
    roomBooking_.Input("have", "");
    roomBooking_.Input("tspn", site_.salesPhone);
    roomBooking_.Hole("ihtl");
    roomBooking_.Hole("smgt");
    roomBooking_.Text("</FORM>\r\n");
    infoBooking_.Input("spsh", spsh_);
    for (std::string_view name : {"mony", "have", "spsi", "rwid"}) infoBooking_.Input(name, "");
    infoBooking_.Text("</FORM>\r\n");
}

bool ExpediaSearch::ReadHotels(const MarkerIndex& markers) {
    const TextBlock page = markers.Text();
    BlockWalker hotels(markers, {kPageMarkers.Id(kHotelMarkerA), kPageMarkers.Id(kHotelMarkerB)});
    while (!Cancelled() && hotels.Next()) {
        TextBlock block = hotels.Block();
        const std::size_t start = hotels.Start(), end = hotels.End();
        const std::size_t markerLen = hotels.Marker().length;
        TextCursor nameCursor(block, markerLen);
        std::string_view rawName = nameCursor.ReadUpTo("<");
        if (!nameCursor) continue;  // a block without the end of its name holds nothing to read

        Hotel hotel;
        hotel.name = std::string(TrimTextRight(DecodeNameEntities(rawName)));
        std::size_t star = markers.Find(kPageMarkers.Id(kStarImage), start, end);
        if (star != TextBlock::npos) hotel.stars = DigitValue(page.Slice(star + 15, std::min(star + 16, end)));
        std::size_t lookBack = start > kLookBack ? start - kLookBack : 0;
        hotel.specialRate = markers.Contains(kPageMarkers.Id(kSpecialRate), lookBack, end) ? 1 : 0;
        hotel.perNight = markers.Contains(kPageMarkers.Id(kPerNightLayout), start + markerLen, end);

        if (ctx_.nTopHotelCount >= 1) {
            if (!TopHotel(hotel)) return false;
            continue;
        }
        ReadRooms(markers, start, block, hotel);
        if (!hotel.postedAny && !hotel.perNight && !EqualsNoCase(hotel.name, kBargainHotel) && !ctx_.bConsumer &&
            !Cancelled())
            HotelInformation(page, hotels.Start(), hotels.End(), hotel);
    }
    return true;
}

std::unique_ptr<HOTEL_ROOM_INFO> ExpediaSearch::NewHotelRecord(const Hotel& hotel) const {
    auto rec = NewRecord(ctx_);
    rec->nPartnerTag = ctx_.nPartnerTag;
    rec->bExpediaSpecialRate = hotel.specialRate;
    rec->szHotelName = hotel.name;
    return rec;
}

bool ExpediaSearch::TopHotel(const Hotel& hotel) {
    auto rec = NewHotelRecord(hotel);
    rec->nExpediaStars = hotel.stars;
    rec->nExpediaRank = hotelCount_ + 1;
    if (!poster_.Post(std::move(rec))) return false;  // cancelled
    ++hotelCount_;
    return hotelCount_ < ctx_.nTopHotelCount;
}

void ExpediaSearch::ReadRooms(const MarkerIndex& markers, std::size_t blockStart, const TextBlock& block,
                              Hotel& hotel) {
    // A page marker inside the block: the first that starts at or after `from` and ends by `to`
    // (positions in the block).
    auto find = [&](MarkerId marker, std::size_t from, std::size_t to) {
        std::size_t p = markers.Find(marker, blockStart + from, blockStart + std::min(to, block.Size()));
        return p == TextBlock::npos ? p : p - blockStart;
    };
    auto findRoom = [&](std::size_t from) { return find(kPageMarkers.Id(kRoomMarker), from, block.Size()); };
    std::size_t roomPos = findRoom(0);
    if (roomPos == TextBlock::npos && log_.Enabled())
        log_.Append("\r\n\r\nFailed to get room type for " + hotel.name + "\r\n\r\n");
    const int nights = std::max(ctx_.nNights, 0);
    while (roomPos != TextBlock::npos && !Cancelled()) {
        if (EqualsNoCase(hotel.name, kBargainHotel)) break;
        if (ctx_.bAliasMode && hotel.postedAny) break;
        const std::size_t nextRoom = findRoom(roomPos + 1);

        auto rec = NewHotelRecord(hotel);
        std::optional<RdCall> bookingQuery;

        // The room's text: after the marker (and a tag that may follow it) up to the next '<'.
        TextCursor text(block, roomPos + kRoomMarker.size());
        if (text.Peek() == '<') text.SkipPast(">");
        const std::size_t textPos = text.Pos();
        std::string_view roomText = text.ReadUpTo("<");
        if (!text) break;  // nothing of this room can be read; no further room can follow
        std::string& lower = lowerRoomText_;
        lower.assign(roomText);
        MakeLower(lower);
        if (log_.Enabled())
            log_.Append("\r\nDebug: Hotel[" + hotel.name + "], Room[" + lower + "], TempPos[" + FormatInt(textPos) +
                        "]\r\n");

        const bool refused = !ctx_.bAliasMode && RefusedDiscountRoom(lower, ctx_, true);
        if (!refused) {
            rec->szRoomType = TrimText(roomText);
            const std::size_t roomEnd = BlockEndAt(nextRoom, block.Size());
            TextBlock room = block.Sub(roomPos, roomEnd);
            int priced = 0;
            if (hotel.perNight) {
                priced = ReadPerNightPrices(room, text.Pos() - roomPos, *rec);
            } else if (std::size_t price = find(kPageMarkers.Id(kSinglePrice), roomPos, roomEnd);
                       price != TextBlock::npos) {
                if (auto rate = ReadSinglePriceAt(room, price - roomPos)) {
                    for (double& r : rec->pNightlyRates) r = *rate;
                    rec->dSubtotal = nights * *rate;
                    priced = nights;
                }
            }
            if (priced == nights) {
                BookingData(block, find(kPageMarkers.Id(kRdCall), roomPos, block.Size()), hotel, *rec, bookingQuery);
            } else {
                rec->dSubtotal = 0;
            }
        }

        bool passes = AllNightsAbove5(*rec) && !(ctx_.bConsumer && rec->pszBooking.empty());
        bool post =
            (passes && rec->dSubtotal > 0) || ctx_.bAliasMode || (ctx_.nPartnerTag != 0 && ctx_.bGetCancelPolicy);
        if (post && !Cancelled()) {
            SetTaxes(*rec, bookingQuery, hotel);
            PostRecord(std::move(rec), hotel);
        }
        roomPos = nextRoom;
    }
}

void ExpediaSearch::BookingData(const TextBlock& block, std::size_t rdPos, const Hotel& hotel, HOTEL_ROOM_INFO& rec,
                                std::optional<RdCall>& bookingQuery) const {
    if (rdtlTag_.empty() || rdPos == TextBlock::npos) return;
    auto rd = ReadRoomRdCall(block, rdPos);
    if (!rd) return;
    if (g_bUseExpediaLink && !g_strExpediaURL.empty() && ctx_.bConsumer && !ctx_.bAliasMode) {
        SetBookingUrl(rec, LinkBooking(rd->htid));
        return;
    }
    std::string page = roomBooking_.Fill({rd->htid, rd->hart, rd->oldr, rd->rfrr, rd->ihtl, rd->smgt});
    bookingQuery = rd;
    if (log_.Enabled()) log_.Entry(page, "Booking Form (" + hotel.name + ")");
    SetBookingPage(rec, std::move(page));
}

// The booking link of the login's settings: the site's own link with the hotel and the stay (the
// hotel id URL-encoded, so a value of the page cannot add parameters of its own).
std::string ExpediaSearch::LinkBooking(std::string_view htid) const {
    FormBody url(g_strExpediaURL);
    url.Text("&");
    url.Add("HotelID", htid, kUrlEncoded);
    url.Add("InDate", DayText(checkIn_, "mm/dd/yy")).Add("OutDate", DayText(checkOut_, "mm/dd/yy"));
    url.Add("NumAdult", ctx_.nAdults).Add("NumChild", ctx_.nChildren);
    for (int i = 1; i <= ctx_.nChildren; ++i) url.Add("Child" + FormatInt(i) + "Age", 10);
    return url.Take();
}

// The rate-detail form's fields in the order of the booking form, as the page gave them.
std::string ExpediaSearch::BookingQuery(const RdCall& rd) const {
    FormBody q;
    q.Add("hwrq", hwrq_).Add("htid", rd.htid).Add("hart", rd.hart).Add("oldr", rd.oldr).Add("rfrr", rd.rfrr);
    q.Add("mony", "").Add("have", "").Add("tspn", site_.salesPhone).Add("ihtl", rd.ihtl).Add("smgt", rd.smgt);
    return q.Take();
}

void ExpediaSearch::SetTaxes(HOTEL_ROOM_INFO& rec, const std::optional<RdCall>& bookingQuery, const Hotel& hotel) {
    bool siteTotal = false;
    if (bookingQuery && !Cancelled() && g_bTaxIncluded.load() &&
        (!ctx_.bQuickSearch || ctx_.bAliasMode || (ctx_.nPartnerTag != 0 && ctx_.bGetCancelPolicy))) {
        std::string reply;
        if (Send(rdtlAction_, BookingQuery(*bookingQuery), reply)) {
            if (log_.Enabled()) log_.Entry(reply, "Booking Form (" + hotel.name + ")");
            TextBlock detail(reply);
            if (auto total = ReadSiteTotal(detail)) {
                siteTotal = true;
                rec.dTotal = *total;
                rec.dTaxes = rec.dTotal - rec.dSubtotal;
                if (!(rec.dTaxes > 0.1) && ctx_.nPartnerTag == 0) siteTotal = false;  // not believed
            }
            if (ctx_.bAliasMode)
                CopyAddress(ReadAddress(detail, kRateDetailAddress, AddressReader::kRateDetail, ctx_.szCountry), rec);
            if (ctx_.nPartnerTag != 0 && ctx_.bGetCancelPolicy)
                rec.szCancellationPolicy = ReadCancellationPolicy(detail, CheckInTime(ctx_));
        }
    }
    if (!siteTotal) {
        rec.dTaxes = g_bTaxIncluded.load() ? (ctx_.dTaxRate + 0.0346) * rec.dSubtotal : 0.0;
        rec.dTotal = rec.dSubtotal + rec.dTaxes;
    }
}

// Counts hotels, not records; WM_SITE_FIRST_RATE goes before every record of the first hotel.
void ExpediaSearch::PostRecord(std::unique_ptr<HOTEL_ROOM_INFO> rec, Hotel& hotel) {
    if (Cancelled()) return;
    hotelCount_ += hotel.firstRecordFlag;
    hotel.firstRecordFlag = 0;
    rec->nExpediaRank = ctx_.nPartnerTag == 0 ? hotelCount_ : 0;
    rec->nExpediaStars = hotel.stars;
    if (hotelCount_ == 1)
        poster_.PostWithFirstRate(std::move(rec));
    else
        poster_.Post(std::move(rec));
    hotel.postedAny = true;
}

void ExpediaSearch::HotelInformation(const TextBlock& page, std::size_t markerPos, std::size_t blockEnd, Hotel& hotel) {
    // The hotel's information call, searched from a little before its marker to its block's end.
    TextBlock around = page.Sub(markerPos > kLookBack ? markerPos - kLookBack : 0, blockEnd);
    std::size_t may = around.Find(kMayBeAvailable);
    TextCursor hd(around, may != TextBlock::npos ? may : 0);
    hd.SkipPast("HD(");
    std::string args[4];
    for (int i = 0; i < 4; ++i) {
        args[i] = std::string(hd.ReadUpTo(","));
        hd.Advance(1);
    }
    if (!hd) return;
    if (Cancelled()) return;
    FormBody body;
    body.Add("hwrq", hwrq_).Add("htid", args[0]).Add("rfrr", args[1]).Add("crti", args[3]).Add("favl", args[2]);
    body.Fragment("htsd=&flag=&fgds=&ihtl=&smgt=");
    std::string reply;
    if (!hdtlAction_) {  // the same for every hotel of the page
        TextCursor form(page);
        form.SkipPast("<FORM NAME=HDtl METHOD=POST ACTION=").SkipPast("\"");
        std::string_view action = form.ReadUpTo("\"");
        hdtlAction_ = form ? std::string(action) : std::string(kDefaultHotelInfoPath);
    }
    if (!Send(*hdtlAction_, body.Str(), reply)) return;
    if (log_.Enabled()) log_.Entry(reply, "HotelInfo (" + hotel.name + ")");

    TextBlock info(reply);
    Address address = ReadAddress(info, kHotelInfoAddress, AddressReader::kHotelInfo, ctx_.szCountry);
    const int nights = std::max(ctx_.nNights, 0);

    std::size_t roomPos = info.Find(kRoomMarker);
    ForwardFinder rdCalls(info, "RD(");
    while (roomPos != TextBlock::npos && !Cancelled()) {
        if (ctx_.bAliasMode && hotel.postedAny) break;
        const std::size_t nextRoom = info.Find(kRoomMarker, roomPos + 1);
        auto rec = NewHotelRecord(hotel);
        CopyAddress(address, *rec);

        TextCursor text(info, roomPos + kRoomMarker.size());
        if (text.Peek() == '<') text.SkipPast(">");
        std::string_view roomText = text.ReadUpTo("<");
        if (!text) break;
        const std::string lower = ToLower(roomText);
        if (!RefusedDiscountRoom(lower, ctx_, false)) {
            rec->szRoomType = TrimText(roomText);
            TextBlock room = info.Sub(roomPos, BlockEndAt(nextRoom, info.Size()));
            auto rate = ReadSinglePrice(room);
            if (rate) {
                for (double& r : rec->pNightlyRates) r = *rate;
                rec->dSubtotal = nights * *rate;
                if (!rdtlTag_.empty()) {
                    std::size_t rdPos = rdCalls.Find(roomPos);
                    if (auto rd = rdPos == TextBlock::npos ? std::nullopt : ReadInfoRdCall(info, rdPos)) {
                        std::string pageText = infoBooking_.Fill({rd->htid, rd->hart, rd->oldr, rd->rfrr});
                        if (log_.Enabled()) log_.Entry(pageText, "Booking Form (" + hotel.name + ")");
                        SetBookingPage(*rec, std::move(pageText));
                    }
                }
            }
        }
        bool post = (AllNightsAbove5(*rec) && rec->dSubtotal > 0) || ctx_.bAliasMode;
        if (post && !Cancelled()) {
            rec->dTaxes = g_bTaxIncluded.load() ? rec->dSubtotal * (ctx_.dTaxRate + 0.028588) : 0.0;
            rec->dTotal = rec->dTaxes + rec->dSubtotal;
            PostRecord(std::move(rec), hotel);
        }
        roomPos = nextRoom;
    }

    if (!hotel.postedAny && ctx_.bAliasMode && !Cancelled()) {
        auto rec = NewHotelRecord(hotel);
        CopyAddress(address, *rec);
        PostRecord(std::move(rec), hotel);
    }
}

void ExpediaSearch::SetNextPage(const TextBlock& page) {
    TextCursor rqst(page);
    rqst.SkipPast("NAME=Rqst").SkipPast("\"");
    std::string_view next = rqst.ReadUpTo("\"");
    if (!rqst) return;
    std::size_t nextLink = page.Find("<B>Next</B></A>");
    if (nextLink == TextBlock::npos) return;
    TextCursor mr(page, nextLink > 30 ? nextLink - 30 : 0);
    mr.SkipPast("MR(");
    std::string args[5];
    for (int i = 0; i < 4; ++i) {
        args[i] = std::string(mr.ReadUpTo(","));
        mr.Advance(1);
    }
    args[4] = std::string(mr.ReadUpTo(")"));
    if (!mr) return;
    path_ = std::string(next);
    body_ = PagingBody(args);
}

}  // namespace

int SearchExpedia(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    ExpediaSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.HotelCount(); });
}

namespace {

// The interactive search's row and the batch pipelines' row, the search host and the two texts the
// site is sent.
const RegisterEngineSite kRegistered({
    .engine = "Expedia",
    .rows = {{"Expedia", SearchExpedia}},
    .batchRows = {{"Expedia", SearchExpedia}},
    .hosts = {{"SearchHost", "www.expedia.test"}},
    .settings = {{"SalesPhone", kDefaultSalesPhone}, {"WaitMessage", kDefaultWaitMessage}},
});

}  // namespace
