// The HotelKingdom engine: the site's results page for robots.
//
// One GET returns a "<pre>" block of "|"-separated lines, one room offer a line: the hotel, its
// address, the room, then one field per night ("$89.00" a price, "F" a free night). Each valid
// offer is posted with a refresh page to the site's booking page.
#include <string>
#include <string_view>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "HotelKingdom";
constexpr std::string_view kDisplayName = "HotelKindgom";  // the site's waiting text spells it so
constexpr std::string_view kPre = "<pre>";

std::string Field(CTokenizer& fields) { return std::string(TrimText(fields.NextToken('|'))); }

class HotelKingdomSearch {
public:
    explicit HotelKingdomSearch(SiteSearchContext& ctx)
        : ctx_(ctx),
          poster_(ctx),
          host_(SiteHost(kEngine, "WebHost")),
          referral_(SiteSetting(kEngine, "ReferralID")),
          in_(CheckInDay(ctx)),
          out_(CheckOutDay(ctx)) {
        request_.host = host_;
        request_.port = 80;
        request_.http11 = false;
        request_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string Path() const;
    void ReadOffer(const std::string& line);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
    std::string host_, referral_;
    StayDay in_, out_;
};

std::string HotelKingdomSearch::Path() const {
    const StayDay& out = out_;
    const std::string path = FormatText(
        "/robotsearchresults.asp?referralID=%s&year_start=%d&month_start=%d&day_start=%d&year_end=%d&month_end=%d"
        "&day_end=%d&city=%s",
        {referral_, ctx_.nYear, ctx_.nMonth, ctx_.nDay, out.year, out.month, out.day, ctx_.szSearchKey.str()});
    return EncodeValue(path, kBlanksPlus);
}

int HotelKingdomSearch::Run() {
    std::string reply;
    if (!request_.Send(ctx_, "GET", Path(), "", reply)) return 0;
    if (reply.find(kPre) == std::string::npos) return 0;
    // The tokenizer takes a run of separators as one: an empty field is written "n/a" first, twice
    // over so that two empty fields in a row count as well.
    ReplaceAll(reply, "||", "|n/a|");
    ReplaceAll(reply, "||", "|n/a|");
    CTokenizer lines(reply);
    while (lines.HasMoreTokens() && !poster_.Cancelled()) {
        const std::string line(TrimText(lines.NextToken('\n')));
        if (line.find('|') != std::string::npos) ReadOffer(line);
    }
    return poster_.Count();
}

void HotelKingdomSearch::ReadOffer(const std::string& line) {
    CTokenizer fields(line);
    auto rec = NewRecord(ctx_);
    const std::string hotelId = Field(fields);
    rec->szHotelName = DecodeNameEntities(Field(fields));
    rec->szStreet = FixStreetText(Field(fields));
    rec->szCity = Field(fields);
    rec->szState = Field(fields).substr(0, 9);
    rec->szZip = Field(fields).substr(0, 9);
    const std::string roomTypeId = Field(fields);
    rec->szRoomType = Field(fields);
    bool valid = true;
    const std::size_t nights = rec->pNightlyRates.size();
    for (std::size_t i = 0; i < nights; ++i) {
        const std::string night = i + 1 < nights ? Field(fields) : std::string(TrimText(fields.Rest()));
        double& rate = rec->pNightlyRates[i];
        if (!night.empty() && night[0] == '$') {
            const double price = ParseAmount(std::string_view(night).substr(1));
            if (price > 0 && valid) {
                rate = price;
                rec->dSubtotal += price;
            } else {
                rec->dSubtotal = 0;
                valid = false;
            }
        } else if (!night.empty() && night[0] == 'F' && valid) {
            rate = 0;  // a free night: the offer stays
        } else {
            rec->dSubtotal = 0;
            valid = false;
        }
    }
    ApplyDefaultTaxes(*rec, ctx_);
    const StayDay& in = in_;
    const StayDay& out = out_;
    const std::string url =
        "https://" + host_ +
        FormatText("/book.aspx?chkin=%d/%d/%d&chkout=%d/%d/%d&adults=%d&children=%d&hotelid=%s&roomtypeid=%s"
                   "&referralID=%s",
                   {in.month, in.day, in.year, out.month, out.day, out.year, ctx_.nAdults, ctx_.nChildren, hotelId,
                    roomTypeId, referral_});
    SetBookingPage(*rec, RefreshBookingPage(url, 2, kDisplayName));
    poster_.PostIf(valid, std::move(rec));  // free nights too: no lower bound a night
}

}  // namespace

int SearchHotelKingdom(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HotelKingdomSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

// The site's referral id in its addresses is a setting with the value it was given.
const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"HotelKingdom", SearchHotelKingdom}},
    .hosts = {{"WebHost", "www.hotelkingdom.test"}},
    .settings = {{"ReferralID", "1"}},
});

}  // namespace
