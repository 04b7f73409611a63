// The AANHotels engine (site name "AANHotels").
//
// The site runs one CGI program for every step of a transaction. The engine obtains a transaction
// id, posts the hotel search, and reads one hotel per name block: its name (cleaned by the tables of
// the site's room-type spellings per location) and one price per night. The hotel's quote form
// becomes its booking page, and the site's quote steps for that hotel give the site's own subtotal
// and tax.
#include <string>
#include <string_view>
#include <utility>

#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

// Works as a client of a site that keeps the state of a booking on its own side. A first GET
// yields the transaction id, and every later post carries it, so nothing can be searched or quoted
// before Run has stored it. The search reply is then walked hotel by hotel; a hotel with a quote
// form costs two more posts before its record goes out. If no quote can be had, the default taxes
// stand in for the site's figures. The registration at the end ties the site name to the entry
// function and supplies the host and agent id that the constructor asks for.
constexpr std::string_view kEngine = "AANHotels";
constexpr std::string_view kCgiPath = "/bin/webcgi.exe?agentid=";
// Matches the end of the field's name and the opening of its value, so the text up to the next
// quote is the id itself.
constexpr std::string_view kTransactionId = "TransID\" value=\"";
constexpr std::string_view kHotelMarker = "<font face=\"Arial,Helvetica\" color=\"#000000\" size=-1><b>";
constexpr std::string_view kStreetMarker = "> - ";
constexpr std::string_view kQuoteButton = "<input type=\"submit\" value=\"Get a quote\"></td></tr>";
constexpr std::string_view kHotelParam = "name=\"HotelParam\" value=\"";
constexpr std::string_view kInventoryParam = "name=\"CompInvParam\" value=\"";

using Replacement = std::pair<std::string_view, std::string_view>;

// The site lists each room type as a hotel of its own; these tables give the hotels' own names back,
// per location, applied in order (every occurrence, exact case).
constexpr Replacement kLasVegasNames[] = {
    {"DELUXE", ""},
    {"STANDARD", ""},
    {"CAESAR PALACE TOWER", "CAESARS PALACE HOTEL & CASINO"},
    {"(ATRIUM)", ""},
    {"EMERALD TOWER", ""},
    {"GRAND TOWER", ""},
    {"ISLAND TOWER", "HOTEL  & CASINO"},
    {"TOWER", ""},
    {"RIO ALL SUITE HOTEL & CASINO", "RIO SUITES HOTEL"},
    {"MANDALAY BAY RESORT & CASINO", "MANDALAY BAY RESORT  & CASINO"},
    {"FIESTA HENDERSON HOTEL CASINO", "THE RESERVE HOTEL CASINO"},
    {"RIO SUITES KG ROOMS", "RIO SUITES HOTEL"},
    {"RIO SUITES QQ ROOM", "RIO SUITES HOTEL"},
    {"RIO SUITES HOTEL & CASINO", "RIO SUITES HOTEL"},
    {"TEXAS STATION CASINO & HOTEL", "TEXAS STATION HOTEL CASINO"},
    {"BOARDWALK CASINO  ROOM", "BOARDWALK CASINO"},
    {"BOARDWALK CASINO STD ROOM", "BOARDWALK CASINO"},
    {"  (1 BED STE)", ""},
    {"  (STUDIO)", ""},
    {" (1BEDROOM)", ""},
    {" (2BEDROOM)", ""},
    {" AMBASSADOR", ""},
    {" STD KING/QQ", ""},
    {" STUDIO", ""},
};
// These entries replace whole phrases, so a Reno name with TOWER in it keeps the word unless it
// reads PEPPERMILL TOWER.
constexpr Replacement kRenoNames[] = {
    {"PEPPERMILL HOTEL", "PEPPERMILL LODGE"},      {"PEPPERMILL TOWER", "PEPPERMILL LODGE"},
    {"ATLANTIS (MOTOR LODGE)", "ATLANTIS HOTEL"},  {"ATLANTIS HOTEL (CONCIERGE)", "ATLANTIS HOTEL"},
    {"ATLANTIS HOTEL ()", "ATLANTIS HOTEL"},       {"ATLANTIS HOTEL (DELUXE)", "ATLANTIS HOTEL"},
};
// Each entry starts with its blank or hyphen, so the separator goes with the suffix. Case counts,
// which is why (King Bed) stands in mixed case.
constexpr Replacement kLocation5Names[] = {
    {" ASPEN", ""},       {" MAIN", ""},        {" TOWER", ""},       {" (DBL/DBL)", ""},  {" (QUEEN BED)", ""},
    {" (King Bed)", ""},  {" (D/D ROOMS)", ""}, {"-1BDRM", ""},       {"-STUDIO", ""},
};
constexpr Replacement kLocation16Names[] = {
    {"HOTEL LA JOLLA GARDEN VIEW", "HOTEL LA JOLLA"},
    {"HOTEL LA JOLLA OCEAN VIEW", "HOTEL LA JOLLA"},
    {"INNS OF AMERICA STES DLX ROOM", "INNS OF AMERICA STES"},
    {"INNS OF AMERICA STES FAMILY RM", "INNS OF AMERICA STES"},
};
constexpr Replacement kLocation17Names[] = {
    {"DESERT PALM INN - 2 ROOM SUITE", "DESERT PALM INN"},
    {"DESERT PALM INN - DELUXE ROOM", "DESERT PALM INN"},
    {"DOLPHIN COVE (1 Bedroom)", "DOLPHIN COVE"},
    {"DOLPHIN COVE (2 Bedroom)", "DOLPHIN COVE"},
    {"INN SUITES BUENA PARK (2-ROOM)", "INN SUITES BUENA PARK"},
    {"INN SUITES BUENA PARK (STUDIO)", "INN SUITES BUENA PARK"},
    {"PORTOFINO STANDARD ROOM", "PORTOFINO"},
    {"PORTOFINO SUITE", "PORTOFINO"},
};

template <std::size_t N>
void Apply(std::string& name, const Replacement (&table)[N]) {
    // Table order matters: ISLAND TOWER has to come before the bare TOWER, which would otherwise
    // remove the word first and leave the longer entry nothing to match.
    for (const auto& [from, to] : table) ReplaceAll(name, from, to);
}

void FixName(std::string& name, int locationId) {
    // A location without a table keeps its names as the site writes them.
    switch (locationId) {
        case 1: Apply(name, kLasVegasNames); break;
        case 4: Apply(name, kRenoNames); break;
        case 5: Apply(name, kLocation5Names); break;
        case 16: Apply(name, kLocation16Names); break;
        case 17: Apply(name, kLocation17Names); break;
        default: break;
    }
}

// The hotels whose resort fee the site leaves out of its prices, in Las Vegas (location 1).
double Surcharge(const SiteSearchContext& ctx, std::string_view name) {
    // The result is used only with the default taxes; a hotel taxed from the site's own quote gets
    // no surcharge on top.
    if (ctx.nLocationID != 1) return 0.0;
    return RateOfName(name,
                      {{"FITZGERALD CASINO", 0.02},
                       {"FOUR QUEENS HOTEL & CASINO", 0.02},
                       {"PLAZA HOTEL & CASINO", 0.02},
                       {"LAS VEGAS CLUB CASINO HOTEL", 0.02},
                       {"LADY LUCK HOTEL & CASINO", 0.01},
                       {"FIESTA HENDERSON HOTEL CASINO", 0.01}},
                      true);
}

class AanSearch {
public:
    explicit AanSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "WebHost");
        request_.http11 = true;
        path_ = std::string(kCgiPath) + SiteSetting(kEngine, "AgentId");
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    // All steps go to the same path; the PageType field in the body tells the site which one is
    // meant.
    bool Post(std::string_view body, std::string& reply) const {
        return request_.Send(ctx_, "POST", path_, body, reply);
    }
    void ReadHotel(const TextBlock& block, std::size_t nameStart);
    // The quote form after the prices: the first form, or the next when the first asks no adults.
    static std::optional<std::string_view> QuoteForm(const TextBlock& block, std::size_t from);
    // Taxes from the site's quote of the hotel; false when the quote could not be had.
    bool QuotedTaxes(HOTEL_ROOM_INFO& rec, std::string_view bookingPage);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string path_;
    std::string transaction_;
    // Built once per search and reused for the booking page of each hotel.
    const std::string waitingText_ = WaitingTextFormPage("AANHotels");
};

int AanSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "GET", path_, "", reply)) return 0;
    const auto id = TextBlock(reply).Between(kTransactionId, "\"");
    if (!id) return 0;  // no transaction: nothing can be asked
    // The id is a view into the reply, which is cleared and refilled below, so it has to be copied
    // here.
    transaction_ = std::string(*id);

    const std::string body = FormatText(
        "PageType=Hotel&TransID=%s&HotelPref=&IataNo=&CityParam=%s&MonthParam=%02d&DayParam=%02d&YearParam=%d"
        "&NightsParam=%d&RoomsParam=%d&Submit1=         Show Available Hotels        ",
        {transaction_, ctx_.szSearchKey.str(), ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nNights, ctx_.nRooms});
    reply.clear();
    if (!Post(body, reply)) return Count();

    // A block begins at its marker, so the name starts one marker length in. The blocks are views
    // into this reply; the quote steps therefore read into a string of their own.
    BlockWalker hotels(TextBlock(reply), {kHotelMarker});
    while (!poster_.Cancelled() && hotels.Next()) ReadHotel(hotels.Block(), kHotelMarker.size());
    // Reached after a cancelled walk as well as a complete one, but not when the search post
    // fails.
    poster_.PageDone();
    return Count();
}

void AanSearch::ReadHotel(const TextBlock& block, std::size_t nameStart) {
    TextCursor c(block, nameStart);
    std::string name = DecodeNameEntities(c.ReadUpTo("<"));
    if (!c) return;

    auto rec = NewRecord(ctx_);
    // Cleaning comes before trimming because a removed word leaves its blank behind: in Las Vegas
    // "PLAZA HOTEL & CASINO DELUXE" becomes "PLAZA HOTEL & CASINO " and then loses the blank. The
    // surcharge lookup below uses this cleaned name.
    FixName(name, ctx_.nLocationID);
    rec->szHotelName = TrimTextRight(name);

    if (ctx_.bAliasMode) {
        // A second cursor, so that a missing street leaves the price search starting right after
        // the name.
        TextCursor s(block, c.Pos());
        s.SkipPast(kStreetMarker);
        std::string street(s.ReadUpTo("<"));
        if (s) {
            ReplaceEach(street, {{"&nbsp;", ""}, {"&amp;", "and"}, {" & ", " and "}, {"&#38;", "and"}});
            rec->szStreet = TrimText(street);
        }
    }

    std::size_t pos = c.Pos();
    for (double& night : rec->pNightlyRates) {
        const std::size_t dollar = block.FindChar('$', pos);
        if (dollar == TextBlock::npos) break;  // the nights left stay 0
        pos = dollar + 1;
        // An amount that cannot be read counts as 0 for its night, and the next night still takes
        // the next "$".
        night = ReadPriceUpTo(block, pos).value_or(0.0);
    }
    rec->dSubtotal = SumNightlyRates(*rec);

    std::string page;
    if (const auto form = QuoteForm(block, pos)) {
        std::string html(*form);
        html.append("</FORM>\n");
        page = SiteFormPage(kFormPageHead, html, waitingText_,
                            {{kQuoteButton, ""}, {"/bin", SiteUrl(request_.host, "/bin")}});
    }
    // An empty page means no quote form, so no quote is requested. The quote reads its hotel
    // fields out of the page, so this has to run before the page is moved into the record.
    if (page.empty() || !QuotedTaxes(*rec, page)) ApplyDefaultTaxes(*rec, ctx_, Surcharge(ctx_, rec->szHotelName));
    if (!page.empty()) SetBookingPage(*rec, std::move(page));
    if (PassesWebRule(*rec)) poster_.Post(std::move(rec));
}

// The result is a view into the block. If the first form starts at 500 and is 300 long, the search
// for the second resumes at 800; that second form is returned without the "Adult" test.
std::optional<std::string_view> AanSearch::QuoteForm(const TextBlock& block, std::size_t from) {
    const std::size_t first = block.Find("<form", from);
    if (first == TextBlock::npos) return std::nullopt;
    const auto form = block.Through(first, "</form>");
    if (!form) return std::nullopt;
    if (form->find("Adult") != std::string_view::npos) return form;
    const std::size_t next = block.Find("<form", first + form->size());
    return next == TextBlock::npos ? std::nullopt : block.Through(next, "</form>");
}

// The two posts must follow each other directly: the Adult step names the hotel, while the Quote
// step sends only the transaction and the number of adults. False means a post failed; a quote
// without the expected labels still returns true.
bool AanSearch::QuotedTaxes(HOTEL_ROOM_INFO& rec, std::string_view bookingPage) {
    const TextBlock page(bookingPage);
    const std::string hotel(page.Between(kHotelParam, "\"").value_or(std::string_view()));
    const std::string inventory(page.Between(kInventoryParam, "\"").value_or(std::string_view()));
    std::string reply;
    if (!Post(FormatText("PageType=Adult&TransID=%s&HotelParam=%s&CompInvParam=%s&IataNo=",
                         {transaction_, hotel, inventory}),
              reply))
        return false;
    // Only the success of the Adult step matters; its page is not read.
    reply.clear();
    if (!Post(FormatText("PageType=Quote&TransID=%s&IataNo=&Ad1Param=%d", {transaction_, ctx_.nAdults}), reply))
        return false;

    const TextBlock quote(reply);
    // Starting from the record's own subtotal makes a missing "Sub Total" add no difference to the
    // taxes.
    double siteSubtotal = rec.dSubtotal, tax = 0.0;
    std::size_t from = 0;
    if (const std::size_t label = quote.Find("Sub Total"); label != TextBlock::npos) {
        if (const std::size_t dollar = quote.FindChar('$', label); dollar != TextBlock::npos) {
            if (auto amount = quote.UpTo(dollar + 1, "<")) siteSubtotal = ParseAmount(*amount);
            // The tax label is searched after the subtotal's "$", or from the top of the page when
            // no subtotal was found.
            from = dollar + 1;
        }
    }
    if (const std::size_t label = quote.Find("Tax", from); label != TextBlock::npos) {
        if (const std::size_t dollar = quote.FindChar('$', label); dollar != TextBlock::npos)
            if (auto amount = quote.UpTo(dollar + 1, "<")) tax = ParseAmount(*amount);
    }
    // Any gap between the site's subtotal and the sum of the nights is booked as tax, so the total
    // equals the site's. Nights of 100, a site subtotal of 110 and a tax of 12 give taxes of 22
    // and a total of 122.
    rec.dTaxes = tax + siteSubtotal - rec.dSubtotal;
    rec.dTotal = rec.dSubtotal + rec.dTaxes;
    return true;
}

}  // namespace

int SearchAANHotels(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    AanSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// Constructed during static initialisation, which registers the engine without a call from
// elsewhere. The keys WebHost and AgentId must match those the constructor of AanSearch looks up.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"AANHotels", SearchAANHotels}},
    .hosts = {{"WebHost", "www.aanhotels.test"}},
    .settings = {{"AgentId", "417"}},
});

}  // namespace
