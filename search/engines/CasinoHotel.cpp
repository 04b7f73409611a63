// The casino group's booking engine, run by the " Direct" site for the keys of the group's hotels.
//
// The hotels share one ASP.NET booking page with a calendar form: the engine loads the hotel's page,
// posts its state back as the calendar's "next" postback with the stay filled in, and posts one
// record per room of the result, with its nightly prices, booked through the group's advertising
// click-tracking link. Each hotel's tracking code and "m" value are settings of their own.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/DirectHotels.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

// Searches one casino hotel per call and posts its rooms as records. A Search function for each
// hotel picks a table row by key, builds the hotel's tracking path from settings and hands both to
// SearchCasinoHotel, which runs a CasinoSearch. Its Run loads the booking page, echoes that page's
// state in a POST together with the stay, and passes the reply to ReadRooms. The two requests must
// go in that order, since the POST body is built from the first reply. The result is the number of
// records posted, 0 when either request fails.
constexpr std::string_view kEngine = "CasinoHotel";
// Ends just before the name, so the name starts right after the match; an input whose attributes
// come in another order is not found.
constexpr std::string_view kHiddenInput = "<input type=\"hidden\" name=\"";
constexpr std::string_view kValue = "value=\"";
constexpr std::string_view kEventTarget = "__EVENTTARGET";
constexpr std::string_view kNextButton = "_ctl0$dchStep$_ctl0$Cal$btnCalNext";
constexpr std::string_view kRoomName = "_lblName\">";
// The two blanks are part of the marker, so a dollar sign elsewhere in a room's block is not taken
// for a nightly price.
constexpr std::string_view kPrice = "&nbsp;&nbsp;$";
constexpr MarkerSet kResultMarkers(kRoomName, kPrice);

// One hotel of the group: its key on the " Direct" site, its name, its page of the booking engine,
// and its tracking code and "m" value with the names of their settings.
struct CasinoEntry {
    std::string_view key, displayName, enginePath;
    std::string_view codeSetting, code, mSetting, m;
};

// Rows are filled by position and all seven fields have the same type, so two swapped values still
// compile. A further hotel also needs its own Search function below and a row in the table of
// Direct.cpp.
constexpr CasinoEntry kEntries[] = {
    {"Mirage", "Mirage Hotel and Casino", "/bookingengine.aspx?pid=160", "MirageCode", "lrctxfyj2591561367ezp",
     "MirageM", "357"},
    {"Bellagio", "Bellagio", "/bookingengine.aspx?pid=190", "BellagioCode", "dfcmofcw6632299935okr", "BellagioM", "440"},
    {"NewYorkNewYork", "New York New York", "/bookingengine.aspx?pid=010", "NewYorkNewYorkCode",
     "qfgqcqre2972591077zfj", "NewYorkNewYorkM", "618"},
    {"MGMGrand", "MGM Grand", "/bookingengine.aspx?pid=001", "MGMGrandCode", "yxgfsuzg7787484048ohd", "MGMGrandM",
     "586"},
    {"TreasureIsland", "Treasure Island", "/bookingengine.aspx?pid=170", "TreasureIslandCode", "ghjchzbo2869398824dvk",
     "TreasureIslandM", "651"},
    {"CircusCircus", "Circus Circus", "/bookingengine.aspx?host=hotel&pid=CCC", "CircusCircusCode",
     "svnadbwo3174825623umc", "CircusCircusM", "454"},
    {"Excalibur", "Excalibur", "/bookingengine.aspx?pid=EXC", "ExcaliburCode", "aqerjxwh2841631410fln", "ExcaliburM",
     "493"},
    {"Luxor", "Luxor", "/bookingengine.aspx?pid=lux", "LuxorCode", "uznzifed7205274043bip", "LuxorM", "526"},
    {"MandalayBay", "Mandalay Bay", "/bookingengine.aspx?pid=mbh", "MandalayBayCode", "wyufvwcd9434841534niv",
     "MandalayBayM", "562"},
    {"MonteCarlo", "Monte Carlo", "/bookingengine.aspx?pid=mch", "MonteCarloCode", "sadbmrrp8266475517euh",
     "MonteCarloM", "594"},
    {"CircusCircusReno", "Circus Circus Reno", "/bookingengine.aspx?pid=CCR", "CircusCircusRenoCode",
     "tvwariku7264208041niu", "CircusCircusRenoM", "1261"},
    {"GoldStrikeMississippi", "Gold Strike Tunica", "/bookingengine.aspx?pid=GST", "GoldStrikeMississippiCode",
     "uinwvjfy1301179100yzp", "GoldStrikeMississippiM", "1289"},
    {"BeauRivage", "Beau Rivage", "/bookingengine.aspx?pid=180", "BeauRivageCode", "lqgfsiqn5741100408sku",
     "BeauRivageM", "399"},
};

// The match is exact, including case. An unknown key gets the first row, Mirage, so a mistyped key
// searches the wrong hotel instead of failing; the keys passed in below all have a row.
const CasinoEntry& Entry(std::string_view key) {
    for (const CasinoEntry& e : kEntries)
        if (e.key == key) return e;
    return kEntries[0];
}

// The postback of the booking page: its event target, argument and view state (the event target
// made the calendar's "next" button), each URL-encoded, in the page's order.
std::string PostbackFields(const TextBlock& page) {
    std::string body;
    ForwardFinder values(page, kValue);
    for (std::size_t at = page.Find(kHiddenInput); at != TextBlock::npos; at = page.Find(kHiddenInput, at + 1)) {
        const std::size_t nameStart = at + kHiddenInput.size();
        const auto name = page.UpTo(nameStart, "\"");
        if (!name) break;
        // Other hidden inputs are left out of the body. These three names hold only letters and
        // underscores, so they can be sent without encoding.
        if (!EqualsNoCase(*name, kEventTarget) && !EqualsNoCase(*name, "__EVENTARGUMENT") &&
            !EqualsNoCase(*name, "__VIEWSTATE"))
            continue;
        // The search starts at the input's name, so it takes the first value attribute after it;
        // the starts only rise from input to input, which suits a forward finder.
        const std::size_t value = values.Find(nameStart);
        if (value == TextBlock::npos) break;
        const auto text = page.UpTo(value + kValue.size(), "\"");
        if (!text) break;
        // The page's own event target is dropped for the button's name, which makes the server
        // treat the post as a click on it. The other two fields go back as received.
        std::string v = EqualsNoCase(*name, kEventTarget) ? std::string(kNextButton) : std::string(*text);
        // View state is base64 text, and an unescaped plus sign in it would be read as a space by
        // the server.
        UrlEncode(v);
        if (!body.empty()) body += '&';
        body += *name;
        body += '=';
        body += v;
    }
    return body;
}

class CasinoSearch {
public:
    CasinoSearch(SiteSearchContext& ctx, std::string_view trackingPath, std::string_view enginePath,
                 std::string_view displayName)
        : ctx_(ctx), enginePath_(enginePath), displayName_(displayName), poster_(ctx) {
        request_.host = SiteHost(kEngine, "EngineHost");
        request_.port = 443;
        request_.secure = true;
        request_.http11 = true;
        request_.attempts = 3;
        clickUrl_ = "http://" + SiteHost(kEngine, "ClickHost") + std::string(trackingPath);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string CalendarFields() const;
    void ReadRooms(const TextBlock& reply);

    // Held by reference, so the caller's context must outlive the search.
    SiteSearchContext& ctx_;
    std::string enginePath_, displayName_, clickUrl_;
    RecordPoster poster_;
    SiteRequest request_;
};

// Starts with an ampersand because Run appends it to the postback fields. The guest count is the
// number of adults, and the promotion code is sent empty.
std::string CasinoSearch::CalendarFields() const {
    std::string fields = FormatText(
        "&_ctl0:dchStep:_ctl0:Cal:cbMonth=%d&_ctl0:dchStep:_ctl0:Cal:cbDay=%d&_ctl0:dchStep:_ctl0:Cal:cbYear=%d"
        "&_ctl0:dchStep:_ctl0:Cal:cbNights=%d&_ctl0:dchStep:_ctl0:Cal:cbGuests=%d&_ctl0:dchStep:_ctl0:txtPromo="
        "&_ctl0:dchStepDC=~/Host_Hotel/Hotel_Step1.ascx",
        {ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nAdults});
    // Escapes just the three special characters of the field names and the control path, leaving
    // the ampersands and equals signs as separators: "Cal:cbNights=2" becomes "Cal%3AcbNights=2".
    ReplaceEach(fields, {{":", "%3A"}, {"/", "%2F"}, {"~", "%7E"}});
    return fields;
}

int CasinoSearch::Run() {
    if (poster_.Cancelled()) return 0;
    std::string page;
    // The word "Error" anywhere in a page counts as failure, even if the request itself succeeded;
    // the same test guards the reply below.
    if (!request_.Send(ctx_, "GET", enginePath_, "", page) || TextBlock(page).Contains("Error")) return 0;
    const std::string body = PostbackFields(TextBlock(page)) + CalendarFields();
    std::string reply;
    if (!request_.Send(ctx_, "POST", enginePath_, body, reply) || TextBlock(reply).Contains("Error")) return 0;
    ReadRooms(TextBlock(reply));
    return poster_.Count();
}

void CasinoSearch::ReadRooms(const TextBlock& reply) {
    const MarkerIndex index(reply, kResultMarkers);
    // Built once, as the link depends on the hotel and not on the room; every record gets the same
    // page.
    const std::string booking = RefreshBookingPage(clickUrl_, 1, displayName_);
    BlockWalker rooms(index, {kResultMarkers.Id(kRoomName)});
    while (!poster_.Cancelled() && rooms.Next()) {
        const std::size_t nameStart = rooms.Start() + kRoomName.size();
        // Cut at the room's end but still starting at 0, so positions from the index fit the block
        // unchanged and reads cannot run into the next room.
        const TextBlock block = reply.Sub(0, rooms.End());
        std::size_t price = index.Find(kResultMarkers.Id(kPrice), nameStart, rooms.End());
        if (price == TextBlock::npos) continue;  // a room without prices
        auto rec = NewRecord(ctx_);
        rec->szHotelName = displayName_;
        rec->szRoomType = block.UpTo(nameStart, "<").value_or(std::string_view());
        // Prices are matched to nights by order, and prices beyond the last night are ignored.
        for (double& night : rec->pNightlyRates) {
            if (price == TextBlock::npos) break;  // this night and the later ones stay 0
            const std::size_t amount = price + kPrice.size();
            const std::optional<double> value = ReadPriceUpTo(block, amount);
            // An unreadable amount that is closed by a tag counts as 0 and keeps its place, so
            // later prices stay on their nights: 89, unreadable, 99 gives 89, 0, 99. Without a
            // closing tag the room's text has run out and reading stops.
            if (!value && !block.UpTo(amount, "<")) break;
            night = value.value_or(0.0);
            price = index.Find(kResultMarkers.Id(kPrice), amount, rooms.End());
        }
        rec->dSubtotal = SumNightlyRates(*rec);
        ApplyDefaultTaxes(*rec, ctx_);
        SetBookingPage(*rec, booking);
        poster_.PostIf(PassesWebRule(*rec), std::move(rec));
    }
}

// The hotel's tracking path: its code, the affiliate id and its "m" value.
std::string TrackingPath(const CasinoEntry& e) {
    return "/MGM/go/" + SiteSetting(kEngine, e.codeSetting) + "/direct/01/?kbid=" + SiteSetting(kEngine, "AffiliateId") +
           "&m=" + SiteSetting(kEngine, e.mSetting);
}

int SearchCasinoEntry(SiteSearchContext* ctx, std::string_view key) {
    const CasinoEntry& e = Entry(key);
    return SearchCasinoHotel(ctx, TrackingPath(e), e.enginePath, e.displayName);
}

// Gives the shared affiliate id plus two settings per hotel, 27 for the 13 rows. The names come
// from the same table that TrackingPath reads, so the two cannot drift apart.
std::vector<SiteSettingDefault> CasinoSettings() {
    std::vector<SiteSettingDefault> settings = {{"AffiliateId", "415263"}};
    for (const CasinoEntry& e : kEntries) {
        settings.push_back({e.codeSetting, e.code});
        settings.push_back({e.mSetting, e.m});
    }
    return settings;
}

}  // namespace

int SearchCasinoHotel(SiteSearchContext* ctx, std::string_view trackingPath, std::string_view enginePath,
                      std::string_view displayName) {
    // The null check must come before the context is dereferenced for the search;
    // SearchCasinoEntry only passes the pointer on.
    if (!ctx) return 0;
    CasinoSearch search(*ctx, trackingPath, enginePath, displayName);
    // Both lambdas refer to the local search object, so they are valid only during this call.
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

// These functions give each hotel an entry point of its own, which Direct.cpp calls by key.
int SearchMirage(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "Mirage"); }
int SearchBellagio(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "Bellagio"); }
int SearchNewYorkNewYork(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "NewYorkNewYork"); }
int SearchMGMGrand(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "MGMGrand"); }
int SearchTreasureIsland(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "TreasureIsland"); }
int SearchCircusCircus(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "CircusCircus"); }
int SearchExcalibur(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "Excalibur"); }
int SearchLuxor(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "Luxor"); }
int SearchMandalayBay(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "MandalayBay"); }
int SearchMonteCarlo(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "MonteCarlo"); }
int SearchCircusCircusReno(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "CircusCircusReno"); }
int SearchGoldStrikeMississippi(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "GoldStrikeMississippi"); }
int SearchBeauRivage(SiteSearchContext* ctx) { return SearchCasinoEntry(ctx, "BeauRivage"); }

namespace {

// Registers no site rows, because the hotels are reached through the " Direct" site. The host
// names must match those the CasinoSearch constructor asks for. CasinoSettings runs during static
// initialization, which works because kEntries is a compile-time constant.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .hosts = {{"EngineHost", "booking.casinogroup.test"}, {"ClickHost", "click.casinogroup-ads.test"}},
    .settings = CasinoSettings(),
});

}  // namespace
