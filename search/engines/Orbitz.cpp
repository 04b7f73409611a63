// The Orbitz engine of the interactive search (site name "Orbitz", TravelSiteID 30).
//
// It loads the site's search form for its session token, posts the quick search, follows the
// site's links to the result set and reads each hotel's list price, posting one record per hotel
// with the affiliate network's link to the hotel's booking. For stays of two nights or more, while
// the login's OrbitzDrillDown is on, it opens each hotel's booking pages instead and reads the
// nightly rates, taxes and room of the stay there. In alias mode it reads the address of hotels the
// alias list does not know yet from their detail pages.
//
// The site thread calls it once per watch-list name; the engine itself does not use the name.
#include "search/engines/Orbitz.h"

#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

std::string_view MonthAbbrev(int month) {
    if (month < 1 || month > 12) return {};
    return std::string_view(MonthName(month)).substr(0, 3);
}

namespace {

constexpr int kSiteId = 30;  // the site's id in the alias list
constexpr std::string_view kDisplayName = "Orbitz";

constexpr std::string_view kSearchFormPath = "/App/ViewHotelSearch";
constexpr std::string_view kQuickSearch = "/App/SubmitQuickSearch?";
constexpr std::string_view kSessionToken = "WebLogicSession\" value=";
constexpr std::string_view kSearchResults = "/App/ViewHotelSearchResults?";
constexpr std::string_view kResultSet = "/App/ViewHotelResultSet?";
constexpr std::string_view kNextPage = "nextPage";
constexpr std::string_view kGuestInformation = "/Secure/ViewHotelGuestInformation?";
constexpr std::string_view kHotelDetailsFrame = "/App/shared/pagedef/results/hotelDetails";
constexpr std::string_view kAddress = "<div class=\"address\">";

constexpr std::string_view kSearchFormat =
    "searchType=hotel&source=hotels_tab&searchMethodHidden=find&dpHidden=&orbotHotelSearchTypeKey=+&previousBot="
    "&currentBot=&isBot=true&tripLength=%d&WebLogicSession=%s&locationType=std&target=%s&addressOrIntersection="
    "&city=&stateProvince=&postalCode=&startDate=%02d/%02d/%02d&useStartCal=true&endDate=%02d/%02d/%02d"
    "&useEndCal=true&guests=%d&rooms=%d&bemSearchType=&postingPage=search&formState=&expandSearchOptions=false"
    "&hotelChain1=&nameContainsPIB=Hotel+name+contains...&hotelRating=any&promoCodeCoupon=";
// The target of the affiliate link, before and after its entry id.
constexpr std::string_view kTargetHead = "/App/OSAHotelPrepare?entryId=";
constexpr std::string_view kTargetTail =
    "&clientId=null&inMonth=%s&outMonth=%s&inDay=%d&outDay=%d&numberOfGuests=%d&numberOfRooms=%d&mode=searchBook";

// The settings' values where roomfinch.conf sets none.
constexpr std::string_view kDefaultAffiliateId = "roomfinch01";  // 11 letters and digits
constexpr std::string_view kDefaultOfferId = "10001";
constexpr std::string_view kDefaultHid = "2001";
constexpr std::string_view kDefaultTmpId = "3001";
constexpr std::string_view kDefaultPartnerSiteId = "10000";

// The markers of a result set that are looked for in every hotel block, indexed in one pass.
constexpr std::string_view kHotelBlock = "<div class=\"hotelName \">";
constexpr std::string_view kDetailLink = "/App/ViewHotelDetails";
constexpr std::string_view kPrice = "<span class=\"hotelPrice";
constexpr std::string_view kHotelImages = "/hotelimages";
constexpr std::string_view kPegsImages = "/public/pegsimages";
constexpr std::string_view kRateLink = "\"/App/PrepareDetailedRateInfo";
constexpr std::string_view kStars = "/stars/12px_";
constexpr std::string_view kSelectButton = "class=\"selectBtn\">";
constexpr MarkerSet kResultMarkers(kHotelBlock, kDetailLink, kPrice, kHotelImages, kPegsImages, kRateLink, kStars,
                                   kSelectButton, kNextPage);

constexpr std::size_t npos = TextBlock::npos;

// The text from `start` up to the next `end` byte, the start included; nullopt when either is
// missing.
std::optional<std::string> LinkFrom(const TextBlock& text, std::string_view start, char end, std::size_t from = 0) {
    const std::size_t at = text.Find(start, from);
    const std::size_t close = at == npos ? npos : text.FindChar(end, at);
    if (close == npos) return std::nullopt;
    return std::string(text.Slice(at, close));
}

std::string Unescaped(std::string link) {
    ReplaceAll(link, "&amp;", "&");
    return link;
}

// A price as the site writes it: "$123.45" (dollars), or a number with the currency code ending it.
struct Price {
    double amount = 0;
    std::string currency = "USD";
};

class OrbitzSearch {
public:
    explicit OrbitzSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          host_(SiteHost("Orbitz", "SearchHost")),
          log_(g_bDebugOrbitz != 0, "Orbitz"),
          poster_(ctx, FirstRateSignal::kBeforeFirstPost),
          checkIn_(CheckInDay(ctx)),
          checkOut_(CheckOutDay(ctx)) {
        request_.host = host_;
        request_.port = 80;
        request_.http11 = false;
        request_.noProxy = true;
        request_.attempts = 3;
        BuildAffiliateParts();
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    struct Hotel {
        std::string name;
        Price price;
        std::string thumbnail, rateLink;
        int stars = 0;
        std::size_t starPos = npos;  // in the result set
        std::string street, city, state;
        bool addressRead = false;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    // A GET of a result page, within the run's page guard; false when it was not made or failed.
    bool Get(const std::string& path, std::string& reply);
    // A GET of a hotel's page (a hotel's own pages are asked for once per hotel, no loop).
    bool GetHotelPage(const std::string& path, std::string& reply) {
        return request_.Send(ctx_, "GET", path, "", reply);
    }
    void ReadHotels(const MarkerIndex& index);
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    std::unique_ptr<HOTEL_ROOM_INFO> NewHotelRecord(const Hotel& hotel) const;
    void ListRecord(const Hotel& hotel);
    void DrillDown(const MarkerIndex& index, std::size_t end, const Hotel& hotel);
    void ReadAddress(const TextBlock& block, std::size_t detailPos, Hotel& hotel);
    void BuildAffiliateParts();
    std::string AffiliateLink(std::string_view entryId) const;
    std::string OffsiteSearchLink(const std::string& name) const;
    // A price cell of the booking pages: a leading '$' says dollars; anything else is in `currency`.
    double CellAmount(std::string_view text, std::string& currency) const;

    SiteSearchContext& ctx_;
    const std::string host_;
    EngineDebugLog log_;
    RecordPoster poster_;
    SiteRequest request_;
    PageRepeatGuard pages_;
    StayDay checkIn_, checkOut_;
    std::string affiliateHead_, affiliateTail_;  // the affiliate link before and after the entry id
};

int OrbitzSearch::Run() {
    if (Cancelled()) return 0;
    std::string form;
    HttpGetUrl("http://" + host_ + std::string(kSearchFormPath), &form);
    const TextBlock formPage(form);
    std::optional<std::string> quickSearch = LinkFrom(formPage, kQuickSearch, '"');
    if (!quickSearch) return 0;
    TextCursor token(formPage, formPage.Find(kQuickSearch));
    token.SkipPast(kSessionToken).SkipPast("\"");
    const std::string_view session = token.ReadUpTo("\"");

    std::string city = ctx_.szSearchKey.str();
    ReplaceAll(city, " ", "+");
    std::string body = FormatText(
        kSearchFormat, {ctx_.nNights, token ? session : std::string_view(), city, checkIn_.month, checkIn_.day,
                        checkIn_.year - 2000, checkOut_.month, checkOut_.day, checkOut_.year % 100, ctx_.nAdults,
                        ctx_.nRooms});
    ReplaceAll(body, " ", "+");
    std::string path = std::move(*quickSearch);
    std::string verb = "POST";

    while (!Cancelled() && !path.empty()) {
        std::string reply;
        // A request that fails ends the run (sent again, it would be sent for ever).
        if (pages_.Sent(verb, path, body) || !request_.Send(ctx_, verb, path, body, reply)) break;
        path.clear();
        body.clear();
        log_.TaggedEntry(reply, " [/App/SubmiteQuickSearch?]");

        // The frame of the results; when it cannot be had, the reply in hand is read on.
        if (std::optional<std::string> results = LinkFrom(TextBlock(reply), kSearchResults, '"');
            results && !Cancelled()) {
            std::string frame;
            if (Get(*results, frame)) {
                log_.TaggedEntry(frame, " [/App/shared/pagedef/results/hotel.jsp]");
                reply = std::move(frame);
            }
        }
        std::optional<std::string> resultSet = LinkFrom(TextBlock(reply), kResultSet, '\'');
        if (!resultSet || Cancelled()) break;
        std::string page;
        if (!Get(Unescaped(std::move(*resultSet)), page)) break;
        log_.TaggedEntry(page, " [/App/ViewHotelResultSet?]");
        const TextBlock resultPage(page);
        const MarkerIndex index(resultPage, kResultMarkers);
        ReadHotels(index);

        const std::size_t next = index.Find(kResultMarkers.Id(kNextPage));
        const std::size_t open = next == npos ? npos : resultPage.FindBack("\"", next);
        const std::size_t close = open == npos ? npos : resultPage.FindChar('"', next);
        if (close != npos) {
            path = std::string(resultPage.Slice(open + 1, close));
            verb = "GET";
        }
    }
    return poster_.Count();
}

bool OrbitzSearch::Get(const std::string& path, std::string& reply) {
    return !pages_.Sent("GET", path, "") && request_.Send(ctx_, "GET", path, "", reply);
}

void OrbitzSearch::ReadHotels(const MarkerIndex& index) {
    BlockWalker hotels(index, {kResultMarkers.Id(kHotelBlock)});
    while (!Cancelled() && hotels.Next()) ReadHotel(index, hotels.Start(), hotels.End());
    poster_.PageDone();
}

void OrbitzSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock page = index.Text();
    const TextBlock block = page.Sub(0, end);  // positions of the page, searches up to the block's end
    Hotel hotel;
    const std::size_t detail = index.Find(kResultMarkers.Id(kDetailLink), start, end);
    const std::size_t nameStart = detail == npos ? npos : block.FindChar('>', detail);
    const std::size_t nameEnd = nameStart == npos ? npos : block.FindChar('<', nameStart);
    if (nameEnd == npos) return;  // a block without a name holds nothing to read
    hotel.name = std::string(TrimText(block.Slice(nameStart + 1, nameEnd)));
    ReplaceAll(hotel.name, "#039;", "'");
    ReplaceAll(hotel.name, "&amp;", "&");

    std::size_t pos = nameEnd;
    const std::size_t priceMarker = index.Find(kResultMarkers.Id(kPrice), pos, end);
    const std::size_t priceStart = priceMarker == npos ? npos : block.FindChar('>', priceMarker);
    const std::size_t priceEnd = priceStart == npos ? npos : block.FindChar('<', priceStart);
    if (priceEnd != npos) {
        std::string_view text = block.Slice(priceStart + 1, priceEnd);
        if (!text.empty() && text[0] == '$') {
            text.remove_prefix(1);
        } else {
            hotel.price.currency = std::string(text.substr(text.size() > 3 ? text.size() - 3 : 0));
        }
        // Read with its thousands commas removed: "$1,234" is 1,234 dollars, not 1.
        hotel.price.amount = ParseAmount(text);
        pos = priceEnd;
    }
    if (g_bDownloadImages) {
        std::size_t image = index.Find(kResultMarkers.Id(kHotelImages), pos, end);
        if (image == npos) image = index.Find(kResultMarkers.Id(kPegsImages), pos, end);
        if (auto path = image == npos ? std::nullopt : block.UpTo(image, "\""))
            hotel.thumbnail = "http://" + host_ + std::string(*path);
    }
    const std::size_t rate = index.Find(kResultMarkers.Id(kRateLink), pos, end);
    if (auto link = rate == npos ? std::nullopt : block.UpTo(rate + 1, "\"")) hotel.rateLink = std::string(*link);
    hotel.starPos = index.Find(kResultMarkers.Id(kStars), pos, end);
    if (hotel.starPos != npos) hotel.stars = DigitValue(block.Slice(hotel.starPos + kStars.size(), end));

    if (ctx_.bAliasMode && !SiteHotelKnown(hotel.name, kSiteId, ctx_.nLocationID) && !Cancelled())
        ReadAddress(page.Sub(0, end), detail, hotel);
    if (ctx_.nNights < 2 || !g_bOrbitzDrillDown)
        ListRecord(hotel);
    else
        DrillDown(index, end, hotel);
}

std::unique_ptr<HOTEL_ROOM_INFO> OrbitzSearch::NewHotelRecord(const Hotel& hotel) const {
    auto rec = NewRecord(ctx_);
    if (hotel.addressRead) {
        rec->szStreet = hotel.street;
        rec->szCity = hotel.city;
        if (!hotel.state.empty()) rec->szState = hotel.state;
    }
    rec->szHotelName = hotel.name;
    rec->nOrbitzStars = hotel.stars;
    rec->szThumbnailURL.Assign(hotel.thumbnail, 127);
    return rec;
}

void OrbitzSearch::ListRecord(const Hotel& hotel) {
    auto rec = NewHotelRecord(hotel);
    const double night = ToUsd(hotel.price.amount, hotel.price.currency, ctx_);
    for (double& r : rec->pNightlyRates) r = night;
    rec->dSubtotal = SumNightlyRates(*rec);
    rec->dTaxes = (ctx_.dTaxRate + 0.03) * rec->dSubtotal;
    rec->dTotal = rec->dSubtotal + rec->dTaxes;
    const TextBlock link(hotel.rateLink);
    const std::size_t key = link.Find("hotelEntryKey=");
    if (key != npos) {
        const std::size_t from = key + 14, amp = link.FindChar('&', from);
        SetBookingUrl(*rec, AffiliateLink(link.Slice(from, amp)));
    }
    if (rec->dSubtotal > 0 && !Cancelled()) poster_.Post(std::move(rec));
}

// The site's own rule for the target of the affiliate link: ":" becomes "%3A", "/" "%2F", "&"
// "%26", then every "%" "%25". Each rule acts on single bytes, so the parts of a target can be
// encoded apart and joined.
void EncodeTarget(std::string& text) { ReplaceEach(text, {{":", "%3A"}, {"/", "%2F"}, {"&", "%26"}, {"%", "%25"}}); }

// The affiliate link, its fixed parts put together once for the run: the click address with its ids,
// the encoded start of the target, and the encoded stay after the entry id.
void OrbitzSearch::BuildAffiliateParts() {
    FormBody link("http://" + SiteHost("Orbitz", "ClickHost") + "/fs-bin/click?");
    link.Add("id", SiteSetting("Orbitz", "AffiliateId")).Add("offerid", SiteSetting("Orbitz", "OfferId"));
    link.Add("type", 4).Add("hid", SiteSetting("Orbitz", "Hid")).Add("catid", 0).Add("subid", 0).Add("u1", "");
    link.Add("tmpid", SiteSetting("Orbitz", "TmpId")).Add("RD_PARM1", "");
    affiliateHead_ = link.Take();
    std::string head = "http://" + host_ + std::string(kTargetHead);
    std::string tail = FormatText(kTargetTail, {MonthAbbrev(checkIn_.month), MonthAbbrev(checkOut_.month), checkIn_.day,
                                                checkOut_.day, ctx_.nAdults, ctx_.nRooms});
    EncodeTarget(head);
    EncodeTarget(tail);
    affiliateHead_ += head;
    affiliateTail_ = std::move(tail);
}

std::string OrbitzSearch::AffiliateLink(std::string_view entryId) const {
    std::string entry(entryId);
    EncodeTarget(entry);
    std::string link;
    link.reserve(affiliateHead_.size() + entry.size() + affiliateTail_.size());
    link += affiliateHead_;
    link += entry;
    link += affiliateTail_;
    return link;
}

double OrbitzSearch::CellAmount(std::string_view text, std::string& currency) const {
    text = TrimText(text);
    if (!text.empty() && text[0] == '$') {
        currency = "USD";
        text.remove_prefix(1);
    }
    return ToUsd(ParseAmount(text), currency, ctx_);
}

void OrbitzSearch::DrillDown(const MarkerIndex& index, std::size_t end, const Hotel& hotel) {
    if (hotel.starPos == npos || Cancelled()) return;
    const TextBlock block = index.Text().Sub(0, end);
    const std::size_t select = index.Find(kResultMarkers.Id(kSelectButton), hotel.starPos, end);
    if (select == npos) return;
    TextCursor c(block, select);
    c.SkipPast("<a href=").SkipPast("\"");
    const std::string_view selectLink = c.ReadUpTo("\"");
    if (!c) return;
    std::string rates;
    const std::string ratesPath = Unescaped(std::string(selectLink));
    if (!GetHotelPage(ratesPath, rates)) return;
    log_.Entry(ratesPath);
    log_.Entry(rates);
    std::optional<std::string> guestLink = LinkFrom(TextBlock(rates), kGuestInformation, '"');
    if (!guestLink || Cancelled()) return;
    const std::string guestPath = Unescaped(std::move(*guestLink));
    std::string guest;
    if (!GetHotelPage(guestPath, guest)) return;
    log_.Entry(guestPath);
    log_.Entry(guest);

    const TextBlock g(guest);
    auto rec = NewHotelRecord(hotel);
    std::string currency = hotel.price.currency;
    std::size_t last = npos;  // where the last text read ends
    if (const std::size_t breakdown = g.Find("rateBreakdown"); breakdown != npos) {
        TextCursor cells(g, breakdown);
        cells.SkipPast("class=\"leftCol dateRange\">");
        for (double& night : rec->pNightlyRates) {
            if (Cancelled()) return;
            cells.SkipPast("<td>");
            const std::size_t cellStart = cells.Pos();
            std::string_view text = TrimText(cells.ReadUpTo("</td>"));
            if (!cells) return;
            if (!text.empty() && text[0] == '<') {
                TextCursor br(g.Sub(0, cells.Pos()), cellStart);
                br.SkipPast("<br />");
                text = br ? TrimText(g.Slice(br.Pos(), cells.Pos())) : std::string_view();
            }
            // A night without its cell, or without an amount in it, would leave the stay priced a
            // night short: the hotel gets no record.
            if (text.find_first_of("0123456789") == std::string_view::npos) return;
            night = CellAmount(text, currency);
            last = cells.Pos();
        }
    } else if (const std::size_t average = g.Find("Average nightly rate"); average != npos) {
        TextCursor label(g, average);
        label.SkipPast("<label for=\"featuredRate1\">");
        std::string_view text = label.ReadUpTo("</label>");
        if (!label) {
            TextCursor div(g, average);
            div.SkipPast("<div>");
            text = div.ReadUpTo("<");
            if (!div) return;
            last = div.Pos();
        } else {
            last = label.Pos();
        }
        const double night = CellAmount(text, currency);
        for (double& r : rec->pNightlyRates) r = night;
    } else {
        return;
    }
    rec->dSubtotal = SumNightlyRates(*rec);

    bool siteTaxes = false;
    TextCursor taxes(g, last);
    taxes.SkipPast("lastBreakdownRow").SkipPast("class=\"leftCol\">");
    const std::string_view taxText = taxes.ReadUpTo("</td>");
    if (taxes) {
        rec->dTaxes = CellAmount(taxText, currency);
        siteTaxes = rec->dTaxes != rec->dSubtotal;  // the subtotal shown again is no tax
    }
    if (!siteTaxes) rec->dTaxes = ctx_.dTaxRate * rec->dSubtotal;
    rec->dTotal = rec->dSubtotal + rec->dTaxes;

    TextCursor room(g, g.Find("Room description"));  // fails when there is none
    room.SkipPast("<span title=").SkipPast("\"");
    const std::string_view roomText = room.ReadUpTo("\"");
    if (!room) return;
    std::string roomType = FixStreetText(TrimText(roomText));
    TitleCase(roomType);
    rec->szRoomType.Assign(roomType, 127);

    SetBookingPage(*rec, RefreshBookingPage(OffsiteSearchLink(hotel.name), 1, kDisplayName));
    if (rec->dSubtotal > 0 && !Cancelled()) poster_.Post(std::move(rec));
}

// The site's offsite hotel search for the hotel and the stay. The values are encoded for the query
// ('&', '#', '%', '+', '=' and the apostrophe, which the site's own rule wrote "#039;": a '#' cuts
// a link); blanks are written "+".
std::string OrbitzSearch::OffsiteSearchLink(const std::string& name) const {
    constexpr ValueEncoding kQueryValue{ValueEncoding::Blank::kPlus, "&#%+='"};
    FormBody link("http://" + host_ + "/App/OffsiteHotelSearch?");
    link.Add("siteID", SiteSetting("Orbitz", "PartnerSiteID"), kQueryValue).Fragment("placementID=1&pageID=12");
    link.Add("city", ctx_.szSearchKey.str(), kQueryValue);
    link.Add("inMonth", DayText(checkIn_, "mmm yyyy"), kQueryValue).Add("inDay", ctx_.nDay);
    link.Add("outMonth", DayText(checkOut_, "mmm yyyy"), kQueryValue).Add("outDay", checkOut_.day);
    link.Add("adults", ctx_.nAdults + ctx_.nChildren);
    link.Add("nameContainsPIB", name, kQueryValue);
    return link.Take();
}

void OrbitzSearch::ReadAddress(const TextBlock& block, std::size_t detailPos, Hotel& hotel) {
    if (detailPos == npos) return;
    const std::optional<std::string> detailLink = LinkFrom(block, kDetailLink, '"', detailPos);
    if (!detailLink) return;
    std::string details;
    if (!GetHotelPage(Unescaped(*detailLink), details)) return;
    log_.TaggedEntry(details, " [HotelDetails]");
    const std::optional<std::string> frameLink = LinkFrom(TextBlock(details), kHotelDetailsFrame, '"');
    if (!frameLink || Cancelled()) return;
    const std::string framePath = Unescaped(*frameLink);
    std::string frame;
    if (!GetHotelPage(framePath, frame)) return;
    log_.Entry(framePath);
    log_.Entry(frame);

    const TextBlock f(frame);
    const std::size_t address = f.Find(kAddress);
    if (address == npos) return;
    const std::size_t from = address + kAddress.size();
    const std::size_t streetEnd = f.FindChar(',', from);
    if (streetEnd == npos) return;
    hotel.addressRead = true;
    hotel.street = FixStreetText(TrimText(f.Slice(from, streetEnd)));
    TitleCase(hotel.street);
    const std::size_t cityEnd = f.FindChar(',', streetEnd + 1);
    const std::size_t span = f.Find("</span>", streetEnd);
    std::size_t stateFrom = streetEnd + 1;
    if (cityEnd != npos && span != npos && span > cityEnd) {
        hotel.city = std::string(TrimText(f.Slice(streetEnd + 1, cityEnd)));
        if (!hotel.city.empty()) stateFrom = cityEnd + 1;
    }
    if (auto state = f.UpTo(stateFrom, "&")) hotel.state = std::string(TrimText(*state));
}

}  // namespace

int SearchOrbitz(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    OrbitzSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The interactive search's row (the batch pipelines run their own Orbitz engine), the site's and
// the affiliate network's hosts, the affiliate link's ids and the partner site id of the offsite
// hotel search.
const RegisterEngineSite kRegistered({
    .engine = "Orbitz",
    .rows = {{"Orbitz", SearchOrbitz}},
    .hosts = {{"SearchHost", "www.orbitz.test"}, {"ClickHost", "click.affiliates.test"}},
    .settings = {{"AffiliateId", kDefaultAffiliateId},
                 {"OfferId", kDefaultOfferId},
                 {"Hid", kDefaultHid},
                 {"TmpId", kDefaultTmpId},
                 {"PartnerSiteID", kDefaultPartnerSiteId}},
});

}  // namespace
