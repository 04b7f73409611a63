// The TripReservations engine (site name "TripReservations").
//
// One GET to the site's web service whose query carries a whole "getHotelRates" request (the HTTP
// client writes its blanks as %20), with the partner's interface user name and password. Every room
// of every hotel of the reply is one record: a night's price is its "rate", the subtotal adds each
// night's "markup" too, and the taxes are a flat quarter of the subtotal. The hotel's information
// page on the site's web host, with the partner's referrer id, is the booking URL.
//
// The request's path holds the interface password: the debug log masks it (and the user name).
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "TripReservations";
constexpr std::string_view kDefaultUserName = "rfinchx";
constexpr std::string_view kDefaultPassword = "4821";
constexpr std::string_view kDefaultReferrer = "1604";
constexpr double kTaxRate = 0.25;

constexpr std::string_view kStatusOk = "<status>OK</status>";
constexpr std::string_view kHotel = "<getHotelRates>";
constexpr std::string_view kHotelId = "<hotelID", kHotelIdEnd = "</hotelID>";
constexpr std::string_view kAddress = "<address", kAddressEnd = "</address>";
constexpr std::string_view kCity = "<city>", kCityEnd = "</city>";
constexpr std::string_view kState = "<state", kStateEnd = "</state>";
constexpr std::string_view kZip = "<zip", kZipEnd = "</zip>";
constexpr std::string_view kThumbnail = "<thumbnail", kThumbnailEnd = "</thumbnail>";
constexpr std::string_view kName = "<name_long", kNameEnd = "</name_long>";
constexpr std::string_view kRating = "<rating", kRatingEnd = "</rating>";
constexpr std::string_view kRoom = "<room>";
constexpr std::string_view kRoomDescription = "<roomDescription", kRoomDescriptionEnd = "</roomDescription>";
constexpr std::string_view kRateDateEnd = "</rateDate>";
constexpr std::string_view kRate = "<rate", kRateEnd = "</rate>";
constexpr std::string_view kMarkup = "<markup", kMarkupEnd = "</markup>";
// Only the start tags are indexed (an end tag is searched from its element's text on), so that the
// index finds all of them in one pass.
constexpr MarkerSet kReplyMarkers(kStatusOk, kHotel, kHotelId, kAddress, kCity, kState, kZip, kThumbnail, kName,
                                  kRating, kRoom, kRoomDescription, kRateDateEnd, kRate, kMarkup);

// The hotel's name as the results keep it: "&#38;" and "&amp;" as "&", every "'" doubled.
std::string HotelName(std::string_view raw) {
    std::string out;
    for (char c : DecodeNameEntities(raw)) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

class TripReservationsSearch {
public:
    explicit TripReservationsSearch(SiteSearchContext& ctx)
        : ctx_(ctx), poster_(ctx), log_(g_bDebugTripRes != 0, "TripRes") {
        request_.host = SiteHost(kEngine, "WebServiceHost");
        request_.port = 80;
        request_.secure = false;
        request_.http11 = true;
        request_.attempts = 3;
        webHost_ = SiteHost(kEngine, "WebHost");
        referrer_ = ctx.pszPartnerKey.empty() ? SiteSetting(kEngine, "ReferrerId") : ctx.pszPartnerKey;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string RequestPath() const;
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    void ReadRoom(const MarkerIndex& index, std::size_t start, std::size_t end, const HOTEL_ROOM_INFO& hotel);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    EngineDebugLog log_;
    std::string webHost_, referrer_;
};

std::string TripReservationsSearch::RequestPath() const {
    const std::string_view key = ctx_.szSearchKey.str();
    const std::string_view cityId = key.size() > 4 ? key.substr(4) : std::string_view();
    const StayDay out = CheckOutDay(ctx_);
    std::string p = "/_webservices/tripres.asmx/transaction?";
    p += "xml=<request name='getHotelRates' type='hotels' server='production'>";
    p += FormatText("<authentication userName='%s' password='%s'/>",
                    {SiteSetting(kEngine, "UserName"), SiteSetting(kEngine, "Password")});
    p += FormatText("<arrivalDate>%d/%d/%d</arrivalDate>", {ctx_.nMonth, ctx_.nDay, ctx_.nYear});
    p += FormatText("<departureDate>%d/%d/%d</departureDate>", {out.month, out.day, out.year});
    p += FormatText("<numberOfRooms>%d</numberOfRooms><numberOfGuests>%d</numberOfGuests><cityID>%s</cityID>"
                    "<hotelID>0</hotelID>",
                    {ctx_.nRooms, ctx_.nAdults, cityId});
    p += "<showOnWebsite>false</showOnWebsite><singleHotel>false</singleHotel><mysteryHotel>false</mysteryHotel>"
         "<airfarePackage>false</airfarePackage></request>";
    return p;
}

int TripReservationsSearch::Run() {
    const std::string path = RequestPath();
    std::string reply;
    if (!request_.Send(ctx_, "GET", path, "", reply)) return 0;
    if (log_.Enabled()) {
        log_.TaggedEntry(path, " [results]");
        log_.Append(reply);
    }
    const TextBlock page(reply);
    const MarkerIndex index(page, kReplyMarkers);
    if (!index.Contains(kReplyMarkers.Id(kStatusOk))) return 0;

    BlockWalker hotels(index, {kReplyMarkers.Id(kHotel)});
    while (!poster_.Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    poster_.PageDone();
    return poster_.Count();
}

void TripReservationsSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    auto text = [&](MarkerId open, std::string_view close) { return ElementText(index, open, close, start, end); };
    const std::string hotelId = text(kReplyMarkers.Id(kHotelId), kHotelIdEnd);
    HOTEL_ROOM_INFO hotel;
    hotel.szStreet = text(kReplyMarkers.Id(kAddress), kAddressEnd);
    // The city's element is "<city>" itself (its start tag, not a longer name that begins so).
    const std::size_t city = index.Find(kReplyMarkers.Id(kCity), start, end);
    if (city != TextBlock::npos) {
        const std::size_t from = city + kCity.size();
        const TextBlock block = index.Text().Sub(0, end);
        std::size_t to = block.Find(kCityEnd, from);
        if (to == TextBlock::npos) to = block.FindChar('<', from);
        if (to != TextBlock::npos) hotel.szCity = index.Text().Slice(from, to);
    }
    hotel.szState = text(kReplyMarkers.Id(kState), kStateEnd);
    hotel.szZip = text(kReplyMarkers.Id(kZip), kZipEnd);
    const std::string thumbnail = text(kReplyMarkers.Id(kThumbnail), kThumbnailEnd);
    if (!thumbnail.empty()) hotel.szThumbnailURL.Assign("http://" + webHost_ + "/" + thumbnail, 127);
    hotel.szHotelName = HotelName(text(kReplyMarkers.Id(kName), kNameEnd));
    hotel.nTripResStars =
        static_cast<int>(LeadingInt(text(kReplyMarkers.Id(kRating), kRatingEnd)));
    // The information page's query keeps its plain "&": the URL is navigated as it stands, and an
    // "&amp;" there would lose the referrer.
    hotel.pszBooking = FormatText("http://%s/hotels/info.aspx?hotelID=%s&referrer=%s", {webHost_, hotelId, referrer_});

    index.ForEachPiece(kReplyMarkers.Id(kRoom), start, end, [&](std::size_t room, std::size_t roomEnd) {
        if (poster_.Cancelled()) return false;
        ReadRoom(index, room, roomEnd, hotel);
        return true;
    });
}

void TripReservationsSearch::ReadRoom(const MarkerIndex& index, std::size_t start, std::size_t end,
                                      const HOTEL_ROOM_INFO& hotel) {
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.szHotelName;
    rec->szStreet = hotel.szStreet;
    rec->szCity = hotel.szCity;
    rec->szState = hotel.szState;
    rec->szZip = hotel.szZip;
    rec->nTripResStars = hotel.nTripResStars;
    rec->szThumbnailURL = hotel.szThumbnailURL;
    rec->szRoomType = TrimText(ElementText(index, kReplyMarkers.Id(kRoomDescription), kRoomDescriptionEnd, start, end));

    // Each night's date, then its rate and markup, inside the room: a room that lists fewer nights
    // than the stay has no price for it and is not posted.
    std::size_t from = start;
    for (double& rate : rec->pNightlyRates) {
        const std::size_t date = index.Find(kReplyMarkers.Id(kRateDateEnd), from, end);
        if (date == TextBlock::npos) return;
        from = date + kRateDateEnd.size();
        rate = ParseAmount(ElementText(index, kReplyMarkers.Id(kRate), kRateEnd, from, end));
        rec->dSubtotal +=
            rate + ParseAmount(ElementText(index, kReplyMarkers.Id(kMarkup), kMarkupEnd, from, end));
    }
    rec->dTaxes = kTaxRate * rec->dSubtotal;
    rec->dTotal = (1.0 + kTaxRate) * rec->dSubtotal;
    SetBookingUrl(*rec, hotel.pszBooking);
    poster_.PostIf(PassesMachineRule(*rec), std::move(rec));
}

}  // namespace

int SearchTripReservations(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    TripReservationsSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"TripReservations", SearchTripReservations}},
    .hosts = {{"WebServiceHost", "ws.tripreservations.test"}, {"WebHost", "www.tripreservations.test"}},
    .settings = {{"UserName", kDefaultUserName, true},
                 {"Password", kDefaultPassword, true},
                 {"ReferrerId", kDefaultReferrer}},
});

}  // namespace
