// The QuikBook engine.
//
// It reads the site's home page for the market of the location (the option whose text is the
// search key) and a message value, posts one availability search, and reads the hotels from the
// reply's JavaScript array assignments ("result_array[r][c] = "): a hotel of N nights takes N
// columns. Each hotel is posted with a booking form the engine composes.
#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

// The name that SiteHost looks up must be the one registered at the end of the file, so both take
// it from here.
constexpr std::string_view kEngine = "QuikBook";
constexpr std::string_view kSearchPath = "/avail_search_mix.asp";
constexpr std::string_view kMessage = "name=\"txtmsg\" value=\"";
constexpr std::string_view kAreaId = "MarketAreaId\" value=\"";
constexpr std::string_view kAreaName = "MarketAreaName\" value=\"";
// The most characters read for each kind of number. Digits past the width are left out, so a key
// element of 12345 would read as 1234.
constexpr int kKeyDigits = 4, kInventoryDigits = 5, kPriceDigits = 5;
// Prices run down the rows: night 0 is in row 19, night 1 in row 20, all in the hotel's first
// column.
constexpr int kFirstPriceRow = 19;

// The whole number (atoi's reading) in the first `width` characters.
long long WholeNumber(std::string_view text, int width) {
    return LeadingInt(text.substr(0, static_cast<std::size_t>(width)));
}

// The value after "= " of one element and the position after it; a missing element fails the
// cursor, so later reads of the hotel fail as well.
class ArrayReader {
public:
    explicit ArrayReader(TextBlock reply) : reply_(reply) {}

    // Looks only forward from the last position, so elements must be asked for in the order the
    // reply assigns them. Seek(0, 2) finds "result_array[0][2] = " and stops right after it; a
    // miss leaves the position alone and sets the failure that later calls return at once.
    bool Seek(int row, int column) {
        if (!ok_) return false;
        const std::string needle = "result_array[" + FormatInt(row) + "][" + FormatInt(column) + "] = ";
        const std::size_t at = reply_.Find(needle, pos_);
        if (at == TextBlock::npos) return ok_ = false;
        pos_ = at + needle.size();
        return true;
    }
    // Returns 0 for a missing element too, which looks like a real zero, so the caller has to
    // check Ok(). The position stays at the start of the number, and the next Seek goes on from
    // there.
    long long Number(int row, int column, int width) {
        if (!Seek(row, column)) return 0;
        return WholeNumber(reply_.Slice(pos_, pos_ + static_cast<std::size_t>(width)), width);
    }
    // The text in double quotes after the "= ".
    std::string_view Quoted(int row, int column) {
        if (!Seek(row, column)) return {};
        const std::size_t open = reply_.FindChar('"', pos_);
        const std::size_t close = open == TextBlock::npos ? open : reply_.FindChar('"', open + 1);
        if (close == TextBlock::npos) {
            ok_ = false;
            return {};
        }
        // Moves past the closing quote so that the next search does not look inside this text.
        pos_ = close + 1;
        return reply_.Slice(open + 1, close);
    }
    bool Ok() const { return ok_; }
    std::size_t Pos() const { return pos_; }
    void Restart(std::size_t pos) {
        pos_ = pos;
        ok_ = true;
    }

private:
    TextBlock reply_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Holds one search from start to end. The context is kept by reference and must outlive the
// object.
class QuikBookSearch {
public:
    explicit QuikBookSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx), host_(SiteHost(kEngine, "WebHost")) {
        request_.host = host_;
        request_.port = 80;
        request_.http11 = true;
        request_.attempts = 3;
    }

    // Returns the poster's count, 0 when cancelled before or during a request, and -1 when a
    // request fails or the home page does not offer the market.
    int Run();
    int Count() const { return poster_.Count(); }

private:
    // `column` is moved to the next hotel only when a whole hotel was read.
    bool ReadHotel(ArrayReader& cells, int& column, std::string_view areaId, std::string_view areaName);
    std::string BookingPage(long long hotelKey, std::string_view name, long long tierKey, std::string_view tierName,
                            const std::string& inventory, std::string_view areaId, std::string_view areaName,
                            const std::string& prices) const;

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string host_;
};

int QuikBookSearch::Run() {
    if (poster_.Cancelled()) return 0;
    std::string home;
    if (!request_.Send(ctx_, "GET", "/", "", home)) return poster_.Cancelled() ? 0 : -1;
    const TextBlock homePage(home);
    // The leading "\">" ties the match to the start of the option's text, so a longer name that
    // merely ends in the search key is not taken.
    const std::string option = "\">" + ctx_.szSearchKey.str() + "</option>";
    const std::size_t match = homePage.Find(option);
    if (match == TextBlock::npos) return -1;
    // The option's value: from the quote that opens it up to the match.
    const std::size_t open = homePage.FindBack("\"", match);
    // Leaves at least one character between the quote and the match, so size() - 1 below cannot
    // wrap around.
    if (open == TextBlock::npos || open + 2 > match) return -1;  // no value of an id and a type
    const std::string_view market = homePage.Slice(open + 1, match);
    // The last character is the type and all before it the id: a value of 12A gives id 12 and type
    // A.
    const std::string marketId(market.substr(0, market.size() - 1));
    const std::string marketType(market.substr(market.size() - 1));
    const std::string message(homePage.Between(kMessage, "\"").value_or(std::string_view()));

    // A copy, so the Referer header goes with the POST only and request_ stays as the constructor
    // set it.
    SiteRequest search = request_;
    search.extraHeaders = "Referer: http://" + host_ + "/main.asp";
    // FormatText turns "%%" into one percent sign, so "%d%%2F%d" with 3 and 5 sends 3%2F5, an
    // encoded slash. The values are matched to the fields by position alone.
    const std::string body = FormatText(
        "txtMarketId=%s&txtMarketType=%s&txtDate=%d%%2F%d%%2F%d&txtnoadults=%d&txtnochild=%d&txtNights=%d&txtRooms=%d"
        "&txtPriceRangelow=-1&txtPriceRangehigh=-1&txtHotelKey=-1&txtPageNo=1&txtSortBy=0&txtSortOrder=A"
        "&txtNeighborhood=-1&txtBrowser=IE5%%2B&txtmsg=%s&txtCallingPage=main.asp",
        {marketId, marketType, ctx_.nMonth, ctx_.nDay, ctx_.nYear, ctx_.nAdults, ctx_.nChildren, ctx_.nNights,
         ctx_.nRooms, message});
    // The area id and name below are views into the page text, so this string must stay unchanged
    // until the last hotel has been read.
    std::string reply;
    if (!search.Send(ctx_, "POST", kSearchPath, body, reply)) return poster_.Cancelled() ? 0 : -1;
    const TextBlock page(reply);
    const std::string_view areaId = page.Between(kAreaId, "\"").value_or(std::string_view());
    const std::string_view areaName = page.Between(kAreaName, "\"").value_or(std::string_view());
    ArrayReader cells(page);
    int column = 0;
    // The body is empty because ReadHotel does the work: it posts the hotel and moves `column`.
    while (!poster_.Cancelled() && ReadHotel(cells, column, areaId, areaName)) {
    }
    poster_.PageDone();
    return poster_.Count();
}

// Reads the hotel of `column` on from the reader's position and posts it; false when none is left.
bool QuikBookSearch::ReadHotel(ArrayReader& cells, int& column, std::string_view areaId, std::string_view areaName) {
    const int c = column;
    // No key in row 0 at this column is the normal end of the list.
    const long long hotelKey = cells.Number(0, c, kKeyDigits);
    if (!cells.Ok()) return false;
    const std::string_view rawName = cells.Quoted(1, c);
    const long long tierKey = cells.Number(2, c, kKeyDigits);
    const std::string_view tierName = cells.Quoted(3, c);
    auto rec = NewRecord(ctx_);
    const int nights = static_cast<int>(rec->pNightlyRates.size());
    std::string inventory, prices;
    // Inventory keys run across the columns of row 4, unlike the prices. With three nights at
    // column 0 this reads columns 0, 1 and 2, then the prices come from rows 19, 20 and 21 of
    // column 0, and the next hotel starts at column 3.
    for (int j = 0; j < nights; ++j) {
        if (j > 0) inventory += ',';
        inventory += FormatInt(cells.Number(4, c + j, kInventoryDigits));
    }
    for (int j = 0; j < nights; ++j) {
        const long long price = cells.Number(kFirstPriceRow + j, c, kPriceDigits);
        if (j > 0) prices += ',';
        prices += FormatInt(price);
        rec->pNightlyRates[static_cast<std::size_t>(j)] = static_cast<double>(price);
    }
    // One check covers all the reads above, because a failure in the reader sticks.
    if (!cells.Ok()) return false;  // a hotel cut off: the list ends there
    // Moves on by at least one column, even if the record has no nights.
    column = c + std::max(nights, 1);
    rec->szHotelName = TrimTextRight(DecodeNameEntities(rawName));
    rec->szCountry = ctx_.szCountry;
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx_);
    SetBookingPage(*rec, BookingPage(hotelKey, rec->szHotelName.str(), tierKey, tierName, inventory, areaId, areaName,
                                     prices));
    poster_.PostIf(PassesWebRule(*rec), std::move(rec));
    // True whatever PassesWebRule answered, since false would end the loop in Run and drop the
    // hotels that follow.
    return true;
}

std::string QuikBookSearch::BookingPage(long long hotelKey, std::string_view name, long long tierKey,
                                        std::string_view tierName, const std::string& inventory,
                                        std::string_view areaId, std::string_view areaName,
                                        const std::string& prices) const {
    std::string page(kFormPageHead);
    page += "<form action=\"http://";
    AppendEscapedHtml(page, host_);
    page += "/selecttype_net.asp\" method=\"post\" name=\"BookNow\">";
    // Field names are constants and go in as they are; values are escaped because many come from
    // the site's reply and could hold a quote that ends the attribute.
    const auto input = [&page](std::string_view field, std::string_view value) {
        page += "<input type=\"hidden\" name=\"";
        page += field;
        page += "\" value=\"";
        AppendEscapedHtml(page, value);
        page += "\">";
    };
    input("HotelKey", FormatInt(hotelKey));
    input("HotelName", name);
    input("TierKey", FormatInt(tierKey));
    input("TierName", tierName);
    input("ArrivalDate", FormatInt(ctx_.nMonth) + "/" + FormatInt(ctx_.nDay) + "/" + FormatInt(ctx_.nYear));
    input("NumberOfNights", FormatInt(ctx_.nNights));
    input("NumberOfAdults", FormatInt(ctx_.nAdults));
    input("NumberOfChildren", FormatInt(ctx_.nChildren));
    // Keys and prices are comma lists in the same night order, so entry n of one belongs to entry
    // n of the other.
    input("RoomInventoryKeyCommaSeperated", inventory);
    input("MarketAreaId", areaId);
    input("MarketAreaName", areaName);
    input("QuotedPriceCommaSeperated", prices);
    input("PriceRangeLow", "-1");
    input("PriceRangeHigh", "-1");
    input("CallingPage", "avail_search_net.asp");
    page += "</FORM>";
    page += kContactingWaitText;
    return page;
}

}  // namespace

// A null context gives 0, as a search without hotels does.
int SearchQuikBook(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    QuikBookSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// Built during static initialization, so no other code has to call it. "WebHost" must match the
// name the constructor passes to SiteHost.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"QuikBook", SearchQuikBook}},
    .hosts = {{"WebHost", "www.quikbook.test"}},
});

}  // namespace
