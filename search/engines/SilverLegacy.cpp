// The Silver Legacy engine: the hotel's own reservation site, run by the " Direct" site for its key
// "SilverLegacy".
//
// The first page (the agency's entry into the site) holds the reservation form; the engine copies
// its fields into a postback with the stay and into the booking form the user is sent with, posts
// it, and reads one offer per room block of the reply: its nightly amounts, each raised by 10 for
// every adult beyond two.
#include <string>
#include <string_view>

#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/DirectHotels.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "SilverLegacy";
constexpr std::string_view kHotelName = "Silver Legacy";
constexpr std::string_view kEntryPath = "/cgi-bin/lansaweb?procfun+rn+resnet+res+funcparms+UP(A2560):;";
constexpr std::string_view kAction = "ACTION=\"";
constexpr std::string_view kOffer = "<font size=\"2\"> ";
constexpr std::string_view kAmounts = "<font size =\"4\">\t<b>";
constexpr std::string_view kDollar = "$";
constexpr MarkerSet kReplyMarkers(kOffer, kAmounts, kDollar);

// The reservation form's fields, in the site's two spellings of its inputs, each search from the
// page's start: each adds "name=value" to the postback and a hidden input to the booking form.
void CopyFields(const TextBlock& page, std::string_view input, std::string_view valueMarker, std::string& body,
                std::string& form) {
    ForwardFinder values(page, valueMarker);
    for (std::size_t at = page.Find(input); at != TextBlock::npos; at = page.Find(input, at + 1)) {
        const std::size_t nameStart = at + input.size();
        const auto rawName = page.UpTo(nameStart, "\"");
        if (!rawName) break;
        const std::size_t value = values.Find(nameStart);
        if (value == TextBlock::npos) break;
        const auto rawValue = page.UpTo(value + valueMarker.size(), "\"");
        if (!rawValue) break;
        const std::string name = RemoveChars(*rawName, " ");
        std::string v(*rawValue);
        ReplaceAll(v, "&amp;", "");
        if (!body.empty()) body += '&';
        body += name;
        body += '=';
        body += v;
        form += "<input type=\"hidden\" name=\"" + EscapeHtml(name) + "\" value=\"" + EscapeHtml(v) + "\">\r\n";
    }
}

class SilverLegacySearch {
public:
    explicit SilverLegacySearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx) {
        request_.host = SiteHost(kEngine, "ReservationHost");
        request_.port = 443;
        request_.secure = true;
        request_.http11 = true;
        request_.attempts = 3;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    void ReadOffers(const TextBlock& reply, const std::string& booking);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    SiteRequest request_;
};

int SilverLegacySearch::Run() {
    if (poster_.Cancelled()) return 0;
    std::string page;
    const std::string entry = std::string(kEntryPath) + SiteSetting(kEngine, "AgencyCode") + ";?";
    if (!request_.Send(ctx_, "GET", entry, "", page)) return 0;
    const auto action = TextBlock(page).Between(kAction, "\"");
    if (!action) return 0;

    std::string body;
    std::string form = "<form action=\"" + EscapeHtml("https://" + request_.host + std::string(*action)) +
                       "\" method=\"post\">\r\n";
    CopyFields(TextBlock(page), "<input name=\"", "value=\"", body, form);
    CopyFields(TextBlock(page), "<INPUT NAME=\"", "VALUE=\"", body, form);
    const std::string room = ctx_.nBeds == 1 ? "1 King Bed - Non Smoking" : "2 Queen Beds - Non Smoking";
    const StayDay in = CheckInDay(ctx_);
    const std::string month = DayText(in, "mmmm");
    body += FormatText("&LRESYRMTH=%d+%s&LRESDDX=%02d&LRESNNC=%02d&LRESNAC=%02d&LRESNCC=%02d&LWRK_ROOM=%s",
                       {in.year, month, ctx_.nDay, ctx_.nNights, ctx_.nAdults, ctx_.nChildren, room});
    ReplaceAll(body, " ", "+");
    form += FormatText("<input type=\"hidden\" name=\"LRESYRMTH\" value=\"%d+%s\">\r\n", {in.year, month});
    form += FormatText("<input type=\"hidden\" name=\"LRESDDX\" value=\"%02d\">\r\n", {ctx_.nDay});
    form += FormatText("<input type=\"hidden\" name=\"LRESNNC\" value=\"%02d\">\r\n", {ctx_.nNights});
    form += FormatText("<input type=\"hidden\" name=\"LRESNAC\" value=\"%02d\">\r\n", {ctx_.nAdults});
    form += FormatText("<input type=\"hidden\" name=\"LRESNCC\" value=\"%02d\">\r\n", {ctx_.nChildren});
    form += "<input type=\"hidden\" name=\"LWRK_ROOM\" value=\"" + room + "\">\r\n</form>\r\n";

    std::string reply;
    if (!request_.Send(ctx_, "POST", *action, body, reply)) return 0;
    // The waiting text of this page starts on a line of its own ("\r\n<CENTER>...").
    ReadOffers(TextBlock(reply), std::string(kFormPageHead) + form + "\r" + WaitingTextFormPage(kHotelName));
    return poster_.Count();
}

void SilverLegacySearch::ReadOffers(const TextBlock& reply, const std::string& booking) {
    const MarkerIndex index(reply, kReplyMarkers);
    const double extraAdults = ctx_.nAdults > 2 ? 10.0 * ctx_.nAdults - 20.0 : 0.0;
    BlockWalker offers(index, {kReplyMarkers.Id(kOffer)});
    while (!poster_.Cancelled() && offers.Next()) {
        const TextBlock block = reply.Sub(0, offers.End());
        const std::size_t amounts = index.Find(kReplyMarkers.Id(kAmounts), offers.Start(), offers.End());
        if (amounts == TextBlock::npos) continue;  // an offer without its amounts
        auto rec = NewRecord(ctx_);
        rec->szHotelName = kHotelName;
        rec->szState = "NV";
        std::size_t from = amounts + kAmounts.size();
        int found = 0;
        for (double& night : rec->pNightlyRates) {
            const std::size_t dollar = index.Find(kReplyMarkers.Id(kDollar), from, offers.End());
            if (dollar == TextBlock::npos) break;  // this night and the later ones stay 0
            from = dollar + kDollar.size();
            const std::optional<double> amount = ReadPriceUpTo(block, from);
            if (!amount) break;  // an amount without digits is no amount
            night = *amount + extraAdults;
            ++found;
        }
        if (found == ctx_.nNights) {
            rec->dSubtotal = SumNightlyRates(*rec);
            ApplyDefaultTaxes(*rec, ctx_);
            SetBookingPage(*rec, booking);
        }
        poster_.PostIf(PassesWebRule(*rec), std::move(rec));
    }
}

}  // namespace

int SearchSilverLegacy(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    SilverLegacySearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .hosts = {{"ReservationHost", "reservations.silverlegacy.test"}},
    .settings = {{"AgencyCode", "qhvtnar", true}},
});

}  // namespace
