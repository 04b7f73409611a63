// The engine of the WorldChoiceTravel and Premiere Travel Company sites, which run the same hotel
// reservation engine (one engine for both site names; it makes no difference between them).
//
// It asks the reservation engine's search results for the city, state and country of the search key
// and the stay, reads each hotel block (name, address, star rating, logo) and posts one record per
// room offer with the room's nightly rates and its secure booking link. "More Available" leads to
// the next page.
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "Nexres";
constexpr std::string_view kDefaultPartnerId = "10000001";
constexpr std::string_view kDefaultHotelMarker = "CLASS=\"hotrate\"";
constexpr std::string_view kName = "<b style=\"text-transform:uppercase\">";
constexpr std::string_view kStars = "star_diamond_legend";
constexpr std::string_view kAddress = "<td valign=\"top\" class=\"rate2\" width=\"100%\">";
constexpr std::string_view kRoom = "class=\"currtext\"  >";
constexpr std::string_view kNightCell = "<TD class=\"small\" NOWRAP >";
constexpr std::string_view kCellEnd = "</TD>";
constexpr std::string_view kBookingLink = "/nexres/reservations/verify.cgi";
constexpr std::string_view kMoreAvailable = "\" CLASS=\"rate2\">More Available";
constexpr std::string_view kSearchScript = "search_results.cgi";

// The markers of a result page, by their place in its index (the first and the logo's depend on the
// search and the settings).
enum PageMarker : std::size_t { kHotel, kNameTag, kLogo, kStar, kAddressCell, kRoomMarker, kNight, kNightEnd, kBooking };

// The city, state and country of a search key "city=..&state=..&country=..".
struct Place {
    std::string city, state, country;
};

Place PlaceOf(std::string key) {
    ReplaceAll(key, " ", "+");
    auto clean = [](std::string_view part) {
        std::string text(TrimText(part));
        for (std::string_view name : {"city=", "state=", "country="}) ReplaceAll(text, name, "");
        return text;
    };
    Place place;
    const std::size_t first = key.find('&');
    if (first == std::string::npos) return place;
    place.city = clean(std::string_view(key).substr(0, first));
    const std::size_t second = key.find('&', first + 1);
    if (second == std::string::npos) return place;
    place.state = clean(std::string_view(key).substr(first + 1, second - first - 1));
    place.country = clean(std::string_view(key).substr(second + 1));
    return place;
}

class NexresSearch {
public:
    explicit NexresSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx, FirstRateSignal::kBeforeFirstPost) {
        site_.host = SiteHost(kEngine, "EngineHost");
        site_.port = 80;
        site_.http11 = false;
        site_.attempts = 3;
        site_.noProxy = true;  // no request of this engine goes through the proxy
        logo_ = SiteHost(kEngine, "LogoHost") + "/images-logos";
        secureEngine_ = "https://" + site_.host + "/nexres";
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    // What a hotel block gives every one of its room records.
    struct Hotel {
        std::string name;
        Address address;
        int stars = 0;
        std::string logo;
    };

    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string FirstPath() const;
    void ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end);
    // One room offer at `room`; the position its next room is looked for from, or npos when the
    // hotel's rooms end here.
    std::size_t ReadRoom(const MarkerIndex& index, const Hotel& hotel, std::size_t room, std::size_t end);
    std::string NextPath(const TextBlock& page) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest site_;
    std::string logo_;          // "<logo host>/images-logos"
    std::string secureEngine_;  // "https://<engine host>/nexres"
};

std::string NexresSearch::FirstPath() const {
    const Place p = PlaceOf(ctx_.szSearchKey.str());
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    FormBody b("/nexres/search/search_results.cgi?");
    b.Fragment("interstitial=done&ses=").Add("src", SiteSetting(kEngine, "PartnerId"));
    b.Fragment("clear_cache=&nps=Y&tab=tab0&unps=").Add("city", p.city).Add("search_city_vicinity", 1);
    b.Add("state", p.state).Add("country", p.country).Add("t1_addr", "").Add("t1_city", p.city);
    b.Fragment("t1_state=&t1_zip=").Add("t1_country", p.country).Add("t1_distance", 15);
    b.Fragment("airport=&t3_landmark=&t3_state=").Add("t3_country", p.country).Add("t3_distance", 15);
    b.Add("avail", "Y").AddPadded("doa_mm", in.month, 2).AddPadded("doa_dd", in.day, 2);
    b.AddPadded("dod_mm", out.month, 2).AddPadded("dod_dd", out.day, 2);
    b.Add("num_rooms", ctx_.nRooms).Add("num_adults", ctx_.nAdults).Add("num_children", ctx_.nChildren);
    b.Fragment("currency_id=USD&name=&brand=&star_rating=&reset=Reset+Fields&search=Search");
    return b.Take();
}

int NexresSearch::Run() {
    std::string path = FirstPath(), reply;
    PageRepeatGuard sent;
    while (!Cancelled() && !path.empty()) {
        // "More Available" that leads to a page already asked for would never end.
        if (sent.Sent("GET", path, "")) break;
        reply.clear();
        const bool ok = site_.Send(ctx_, "GET", path, "", reply);
        path.clear();
        if (!ok) break;
        const TextBlock page(reply);
        const MarkerIndex index(page, {HotelMarkerOf(ctx_, kDefaultHotelMarker), kName, logo_, kStars, kAddress, kRoom,
                                       kNightCell, kCellEnd, kBookingLink});
        BlockWalker hotels(index, {static_cast<std::size_t>(kHotel)});
        while (!Cancelled()) {
            if (!hotels.Next()) {
                poster_.PageDone();
                break;
            }
            ReadHotel(index, hotels.Start(), hotels.End());
        }
        if (!Cancelled()) path = NextPath(page);
    }
    return poster_.Count();
}

void NexresSearch::ReadHotel(const MarkerIndex& index, std::size_t start, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);  // the reply cut at the block's end
    // A block without the hotel's name element holds no hotel to read.
    const std::size_t nameTag = index.Find(kNameTag, start + index.Marker(kHotel).size(), end);
    if (nameTag == TextBlock::npos) return;
    const std::size_t nameStart = nameTag + kName.size();
    const auto rawName = block.UpTo(nameStart, "<");
    if (!rawName) return;
    Hotel hotel;
    hotel.name = std::string(TrimText(*rawName));
    ReplaceAll(hotel.name, "#039;", "'");
    ReplaceAll(hotel.name, "&amp;", "&");

    if (g_bDownloadImages) {
        if (std::size_t logo = index.Find(kLogo, nameStart, end); logo != TextBlock::npos)
            if (auto url = block.UpTo(logo, "\"")) hotel.logo = "http://" + std::string(*url);
    }
    if (std::size_t star = index.Find(kStar, nameStart, end); star != TextBlock::npos) {
        const std::size_t gif = block.Find(".gif", star + kStars.size());
        if (gif != TextBlock::npos) hotel.stars = DigitValue(block.Slice(gif - 1, gif));
    }
    // The address cell, read up to its first gap; a block without it gives no address at all.
    hotel.address.state.clear();
    if (std::size_t cell = index.Find(kAddressCell, nameStart, end); cell != TextBlock::npos) {
        TextCursor c(block, cell + kAddress.size());
        c.SkipPast("<td>");
        const std::string_view street = c.ReadUpTo("<br>");
        if (c) {
            hotel.address.street = FixStreetText(TrimText(street));
            TitleCase(hotel.address.street);
        }
        c.Advance(4);
        const std::string_view city = c.ReadUpTo(",");
        if (c) hotel.address.city = std::string(TrimText(city));
        c.Advance(2);
        const std::string_view state = c.ReadUpTo(" ");
        if (c) hotel.address.state = CutToField(TrimText(state), 11);
        c.Advance(1);
        const std::string_view zip = c.ReadUpTo(" ");
        if (c) hotel.address.zip = CutToField(TrimText(zip), 11);
    }

    std::size_t room = index.Find(kRoomMarker, nameStart, end);
    while (room != TextBlock::npos && !Cancelled()) {
        const std::size_t from = ReadRoom(index, hotel, room, end);
        if (from == TextBlock::npos) return;
        room = index.Find(kRoomMarker, from, end);
    }
}

std::size_t NexresSearch::ReadRoom(const MarkerIndex& index, const Hotel& hotel, std::size_t room, std::size_t end) {
    const TextBlock block = index.Text().Sub(0, end);
    auto rec = NewRecord(ctx_);
    rec->szHotelName = hotel.name;
    CopyAddress(hotel.address, *rec);
    rec->nNexresStars = hotel.stars;
    rec->szThumbnailURL = hotel.logo;

    const std::size_t typeStart = room + kRoom.size();
    std::string type = FixStreetText(TrimText(block.UpTo(typeStart, "<").value_or(std::string_view())));
    TitleCase(type);
    rec->szRoomType = type;
    if (!type.empty()) {
        // A cell per night; a night without a cell stays 0.
        std::size_t from = typeStart + 1;
        for (double& night : rec->pNightlyRates) {
            const std::size_t cell = index.Find(kNight, from, end);
            if (cell == TextBlock::npos) break;
            const std::size_t textStart = cell + kNightCell.size();
            const std::size_t cellEnd = index.Find(kNightEnd, textStart, end);
            if (cellEnd == TextBlock::npos) break;
            const std::string_view cellText = block.Slice(textStart, cellEnd);
            std::string_view text = TrimText(cellText);
            if (text.find("<STRIKE>") != std::string_view::npos) {
                // A former price struck out, then the price after a line break.
                const std::size_t br = cellText.find("<br>");
                text = br == std::string_view::npos ? std::string_view() : TrimText(cellText.substr(br + 4));
            }
            // Every "$" removed: as a rule the one before the figure.
            if (!text.empty() && text.front() == '$') text.remove_prefix(1);
            night = text.find('$') == std::string_view::npos ? ParseAmount(text) : ParseAmount(RemoveChars(text, "$"));
            rec->dSubtotal += night;
            from = textStart + 1;
        }
    }

    std::size_t next = TextBlock::npos;
    if (std::size_t b = index.Find(kBooking, typeStart, end); b != TextBlock::npos) {
        next = b;
        if (auto link = block.UpTo(b, "\"")) {
            std::string url(*link);
            ReplaceAll(url, "&amp;", "&");
            ReplaceAll(url, "/nexres", secureEngine_);
            SetBookingUrl(*rec, std::move(url));
        }
    }
    rec->dTaxes = g_bTaxIncluded.load() ? (g_dPTCExtraFees + ctx_.dTaxRate) * rec->dSubtotal : 0.0;
    rec->dTotal = rec->dSubtotal + rec->dTaxes;
    // No test of the single nights against 5.00: a subtotal above 0 posts.
    const bool passes = PassesMachineRule(*rec);
    poster_.PostIf(passes, std::move(rec));
    return next;  // a room offer without a booking link ends the hotel's rooms
}

std::string NexresSearch::NextPath(const TextBlock& page) const {
    const std::size_t more = page.Find(kMoreAvailable);
    if (more == TextBlock::npos) return {};
    const std::size_t script = page.FindBackNoCase(kSearchScript, more);
    if (script == TextBlock::npos) return {};
    // The script's name as it was found, in whatever case, becomes its full path.
    std::string path = "/nexres/search/search_results.cgi" + std::string(page.Slice(script + kSearchScript.size(), more));
    ReplaceAll(path, "&amp;", "&");
    return path;
}

}  // namespace

int SearchNexres(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    NexresSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The partner id the site is sent as "src" (eight digits) is a setting.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"WorldChoiceTravel", SearchNexres}, {"Premiere Travel Company", SearchNexres}},
    .hosts = {{"EngineHost", "www.nexres.test"}, {"LogoHost", "images.nexres.test"}},
    .settings = {{"PartnerId", kDefaultPartnerId, true}},
});

}  // namespace
