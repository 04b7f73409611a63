// The Hermes Hotels engine (site name "Hermes Hotels"): the booking service's XML interface over
// TLS.
//
// One OpenTravel-style availability document is posted for the location's city; the reply lists
// every hotel as a "<HotelData" element whose attributes name it, with the stay's total price and
// its currency under "<Rates>" and the hotel's booking address in "<HotelUrl>". One record per
// hotel: the total shared evenly by the nights, no taxes of the location (the service's price is the
// whole price).
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = "Hermes";
constexpr std::string_view kPath = "/Seamless/Roomfinch/xmlrequest.jsp";
constexpr std::string_view kSuccess = "Success";
constexpr std::string_view kHotelMarker = "<HotelData";
constexpr std::string_view kHotelTag = "HotelData";
constexpr std::string_view kRates = "<Rates>";
constexpr std::string_view kHotelUrl = "<HotelUrl>";

// The availability request as the service reads it, line by line; the city goes into its attribute
// XML-escaped.
constexpr std::string_view kRequestFormat =
    "<OTA_HotelAvailRQ Target=\"Production\" PrimaryLangID=\"EN\">\r\n"
    " <AvailRequestSegments>\r\n"
    "  <AvailRequestSegment>\r\n"
    "   <StayDateRange Start=\"%d-%02d-%02d\" End=\"%d-%02d-%02d\" />\r\n"
    "   <RoomStayCandidates>\r\n"
    "    <RoomStayCandidate Quantity=\"%d\" >\r\n"
    "     <GuestCounts>\r\n"
    "      <GuestCount AgeQualifyingCode=\"Adult\" Count=\"%d\" />\r\n"
    "      <GuestCount AgeQualifyingCode=\"Child\" Count=\"%d\" />\r\n"
    "     </GuestCounts>\r\n"
    "    </RoomStayCandidate>\r\n"
    "   </RoomStayCandidates>\r\n"
    "   <HotelSearchCriteria>\r\n"
    "    <Criterion>\r\n"
    "     <HotelRef CityName=\"%s\" />\r\n"
    "    </Criterion>\r\n"
    "   </HotelSearchCriteria>\r\n"
    "  </AvailRequestSegment>\r\n"
    " </AvailRequestSegments>\r\n"
    "</OTA_HotelAvailRQ>\r\n";

class HermesSearch {
public:
    explicit HermesSearch(SiteSearchContext& ctx) : ctx_(ctx), poster_(ctx), log_(g_bDebugHermes != 0, "Hermes") {
        request_.host = SiteHost(kEngine, "ServiceHost");
        request_.port = 443;
        request_.secure = true;
        request_.http11 = true;
        request_.attempts = 3;
        request_.noCookies = true;
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    std::string Body() const;
    void ReadHotel(const TextBlock& block);

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    SiteRequest request_;
};

std::string HermesSearch::Body() const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    // The service's own convention: the candidate's quantity is the number of adults.
    return FormatXml(kRequestFormat, {in.year, in.month, in.day, out.year, out.month, out.day, ctx_.nAdults,
                                      ctx_.nAdults, ctx_.nChildren, ctx_.szSearchKey.str()});
}

int HermesSearch::Run() {
    log_.Entry("");
    std::string reply;
    if (!request_.Send(ctx_, "POST", kPath, Body(), reply)) return 0;
    log_.Entry(reply);
    const TextBlock text(reply);
    if (!text.Contains(kSuccess)) return -1;  // the service refused the search: no further attempt
    BlockWalker hotels(text, {kHotelMarker});
    while (hotels.Next()) ReadHotel(hotels.Block());
    return poster_.Count();
}

void HermesSearch::ReadHotel(const TextBlock& block) {
    auto attribute = [&](std::string_view name) { return GetXmlAttribute(block.Text(), 0, kHotelTag, name, '"'); };
    auto rec = NewRecord(ctx_);
    rec->szHotelName = attribute("HotelName");
    rec->szCity = attribute("City");
    rec->szCountry = attribute("Country");
    rec->szStreet = attribute("Address");
    rec->szZip = "n/a";
    rec->dHermesRating = ParseAmount(attribute("Rating"));

    // The stay's price: the first quoted text after "<Rates>" and the currency in the next quotes.
    double amount = 0.0;
    std::size_t urlFrom = 0;
    TextCursor c(block);
    const std::string_view amountText = c.SkipPast(kRates).SkipPast("\"").ReadUpTo("\"");
    const std::string_view currency = c.Advance(1).SkipPast("\"").ReadUpTo("\"");
    if (c) {
        amount = ToUsd(ParseAmount(amountText), currency, ctx_);
        urlFrom = c.Pos();
    }
    if (const auto url = block.Between(kHotelUrl, "<", urlFrom)) {
        std::string link(*url);
        ReplaceAll(link, "&amp;", "&");
        if (HasWebScheme(link)) SetBookingUrl(*rec, std::move(link));  // never a script or file link
    }

    const double night = ctx_.nNights > 0 ? amount / ctx_.nNights : 0.0;
    for (double& rate : rec->pNightlyRates) rate = night;
    rec->dSubtotal = amount;
    rec->dTaxes = 0.0;
    rec->dTotal = amount;
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], Rating[%.0lf], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {rec->szHotelName.str(), rec->szStreet.str(), rec->dHermesRating, night,
                                rec->dSubtotal}));
    poster_.PostIf(rec->dSubtotal > 0 || ctx_.bAliasMode, std::move(rec));
}

}  // namespace

int SearchHermes(SiteSearchContext* ctx) {
    if (!ctx) return 0;
    HermesSearch search(*ctx);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .rows = {{"Hermes Hotels", SearchHermes}},
    .hosts = {{"ServiceHost", "xml.hermes-hotels.test"}},
});

}  // namespace
