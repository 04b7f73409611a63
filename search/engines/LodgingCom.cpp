// The LodgingCom engines (site name "LodgingCom"; the site thread chooses between them).
//
// SearchLodgingXml posts the site's XML availability request (LDCML 3.0) over TLS, thirty
// properties a reply, and reads each property's name, address, codes, rating and nightly rates; each
// property gives a record with a self-submitting form to the site's reservation page.
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

constexpr std::string_view kEngine = kSiteNameLodgingCom;
constexpr std::string_view kProperty = "<Property ";
constexpr std::string_view kDefaultInterfacePassword = "larkspur";

// The value of `name` ("state=") in a search key: the text after it up to the next "&" (or the key's
// end when `toEnd` allows it); empty when the name is absent.
std::string_view KeyValue(std::string_view key, std::string_view name, bool toEnd) {
    const std::size_t at = key.find(name);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + name.size();
    const std::size_t amp = key.find('&', from);
    if (amp == std::string_view::npos) return toEnd ? key.substr(from) : std::string_view();
    return key.substr(from, amp - from);
}

// The city of a search key: the text before its first "&" when that stands at position 1 or later.
std::string_view KeyCity(std::string_view key) {
    const std::size_t amp = key.find('&');
    return amp == std::string_view::npos || amp == 0 ? std::string_view() : key.substr(0, amp);
}

bool StateCountry(std::string_view country) {
    return EqualsNoCase(country, "US") || EqualsNoCase(country, "CA") || EqualsNoCase(country, "AU");
}

std::string Attribute(const TextBlock& text, std::string_view tag, std::string_view name) {
    return GetXmlAttribute(text.Text(), 0, tag, name, '"');
}

// The log both engines write: "LodgingDebug-<search id>.dbg", its entries naming LodgingCom.
EngineDebugLog LodgingLog() {
    return EngineDebugLog::AtPath(g_bDebugLodging != 0, g_strProgramFolder + "LodgingDebug-" + FormatInt(g_nSearchID) + ".dbg",
                                  std::string(kEngine));
}

// "month/day/year hours:minutes:seconds" of the local time now.
std::string DebugStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return FormatText("%d/%d/%d %02d:%02d:%02d",
                      {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// ---------------------------------------------------------------------------------------------
// The XML interface

class LodgingXmlSearch {
public:
    LodgingXmlSearch(SiteSearchContext& ctx, bool postWithoutRate)
        : ctx_(ctx), poster_(ctx), log_(LodgingLog()), postWithoutRate_(postWithoutRate) {
        site_.host = SiteHost(kEngine, "XmlHost");
        site_.port = 443;
        site_.secure = true;
        site_.attempts = 3;
        site_.noCookies = true;
        site_.xml = true;
        log_.MaskSettingsOf(kEngine);
    }

    int Run();
    int Count() const { return poster_.Count(); }

private:
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }
    std::string Body(int searchStart) const;
    void ReadProperty(const TextBlock& block);
    void LogEntry(std::string_view what, std::string_view text) const {
        if (log_.Enabled()) log_.TaggedEntry(text, " (" + std::string(what) + ") " + DebugStamp());
    }

    SiteSearchContext& ctx_;
    RecordPoster poster_;
    EngineDebugLog log_;
    bool postWithoutRate_;
    SiteRequest site_;
    std::string location_, affiliate_;
    std::string bookingHead_, bookingTail_;  // the booking form around its first field
};

std::string LodgingXmlSearch::Body(int searchStart) const {
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    std::string body = "<LDCML Version=\"3.0\">\r\n";
    body += FormatXml("\t<Head AffiliateID=\"%s\" Password=\"%s\"/>\r\n",
                      {affiliate_, SiteSetting(kEngine, "InterfacePassword")});
    body += "\t<Request Type=\"CitywideAvailability\">\r\n";
    body += FormatText("\t\t<DateRange InDate=\"%d-%02d-%02d\" OutDate=\"%d-%02d-%02d\"/>\r\n",
                       {in.year, in.month, in.day, out.year, out.month, out.day});
    body += FormatText("\t\t<Criteria NumberOfAdults=\"%d\" NumberofChildren=\"%d\" NumberOfRooms=\"%d\"/>\r\n",
                       {ctx_.nAdults, ctx_.nChildren, ctx_.nRooms});
    body += location_;
    body += FormatText("\t\t<AdvancedCriteria SearchType=\"ALL\" SearchStart=\"%d\" Order=\"ALPHA\" MaxProps=\"30\">\r\n",
                       {searchStart});
    body += "\t\t</AdvancedCriteria>\r\n\t</Request>\r\n</LDCML>\r\n";
    return body;
}

int LodgingXmlSearch::Run() {
    std::string key = ctx_.szSearchKey.str();
    ReplaceAll(key, "+", " ");
    const std::string_view city = KeyCity(key), state = KeyValue(key, "state=", true),
                           area = KeyValue(key, "garea=", true), country = KeyValue(key, "country=", true);
    affiliate_ = KeyValue(key, "remote=", true);
    if (city.empty() == area.empty()) return 0;  // neither a city nor an area, or both
    const bool withState = StateCountry(country);
    if (city.empty())
        location_ = withState ? FormatXml("\t\t<Location Area=\"%s\" StateCode=\"%s\" CountryCode=\"%s\"/>\r\n",
                                          {area, state, country})
                              : FormatXml("\t\t<Location Area=\"%s\" CountryCode=\"%s\"/>\r\n", {area, country});
    else
        location_ = withState ? FormatXml("\t\t<Location City=\"%s\" StateCode=\"%s\" CountryCode=\"%s\"/>\r\n",
                                          {city, state, country})
                              : FormatXml("\t\t<Location City=\"%s\" CountryCode=\"%s\"/>\r\n", {city, country});

    // The booking form: its fields after the property code are the same for every property.
    const StayDay in = CheckInDay(ctx_), out = CheckOutDay(ctx_);
    bookingHead_ = std::string(kFormPageHead) + "<form method=\"post\" action=\"http://" +
                   EscapeHtml(SiteHost(kEngine, "ReservationsHost")) +
                   "/servlet/reservations.AvailabilityXML\">\n<input type=\"hidden\" name=\"propcode\" value=\"";
    bookingTail_ = "\">\n";
    auto field = [&](std::string_view name, const std::string& value) {
        bookingTail_ += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + EscapeHtml(value) + "\">\n";
    };
    field("remote", affiliate_);
    field("inmonth", FormatInt(in.month));
    field("inday", FormatText("%02d", {in.day}));
    field("inyear", FormatInt(in.year));
    field("numadults", FormatInt(ctx_.nAdults));
    field("numchildren", FormatInt(ctx_.nChildren));
    field("outmonth", FormatInt(out.month));
    field("outday", FormatText("%02d", {out.day}));
    field("outyear", FormatInt(out.year));
    field("numrooms", FormatInt(ctx_.nRooms));
    bookingTail_ += "</form>\n" + WaitingTextFormPage(kEngine);

    std::string body = Body(1), reply;
    PageRepeatGuard guard;
    guard.Sent("POST", "", body);
    while (!Cancelled() && !body.empty()) {
        LogEntry("Sending Request", body);
        reply.clear();
        if (!site_.Send(ctx_, "POST", "/servlet/RequestHandler", body, reply)) {
            LogEntry("Request Failed", reply);
            break;
        }
        LogEntry("Response Received", reply);
        body.clear();
        const TextBlock page(reply);
        if (page.Contains("<Error ")) break;
        const long long total = LeadingInt(Attribute(page, "PropertyList", "Total"));
        const long long last = LeadingInt(Attribute(page, "PropertyList", "LastProp"));
        if (total > 0) {
            BlockWalker properties(page, {kProperty});
            while (properties.Next()) ReadProperty(properties.Block());
        }
        if (last < total && last >= 0 && last < 0x7fffffff) {
            body = Body(static_cast<int>(last) + 1);
            // A reply that names an earlier page again would have the search go round for ever.
            if (guard.Sent("POST", "", body)) break;
        }
    }
    return poster_.Count();
}

void LodgingXmlSearch::ReadProperty(const TextBlock& block) {
    auto rec = NewRecord(ctx_);
    std::string name = Attribute(block, "Property", "Name");
    ReplaceAll(name, "&amp;", "&");
    rec->szHotelName = name;
    rec->szStreet = Attribute(block, "Address", "Line1");
    rec->szCity = Attribute(block, "Address", "City");
    const std::string state = Attribute(block, "Address", "StateCode");
    rec->szState = state.empty() ? std::string("n/a") : state;
    rec->szZip = Attribute(block, "Address", "PostalCode").substr(0, 9);
    rec->dRating = LeadingDouble(Attribute(block, "Property", "HotelRating"));
    const std::string chain = Attribute(block, "Property", "ChainCode");
    const std::string code = Attribute(block, "Property", "PropCode");
    const std::size_t semicolon = code.find(';');
    if (chain.empty() && semicolon != std::string::npos) {
        rec->szChainCode = code.substr(0, std::min<std::size_t>(semicolon, 9));
        rec->szPropertyCode = code.substr(semicolon + 1, 19);
    } else {
        rec->szChainCode = chain.substr(0, 9);
        rec->szPropertyCode = code.substr(0, 19);
    }
    const std::string source = Attribute(block, "Property", "RateSource");
    rec->bRateSourceLDC = EqualsNoCase(source, "LDC");
    rec->bRateSourceLDP = EqualsNoCase(source, "LDP");
    rec->bRateSourceGTA = EqualsNoCase(source, "GTA");

    const double baseRate = LeadingDouble(Attribute(block, "Property", "Rate"));
    const double base = ToUsd(baseRate, Attribute(block, "Property", "CurrencyCode"), ctx_);
    if (const std::size_t list = block.Find("<RateList"); list != TextBlock::npos) {
        std::size_t at = list;
        bool more = true;
        for (double& night : rec->pNightlyRates) {
            night = base;
            if (!more) continue;
            at = block.Find("<Rate ", at + 1);
            if (at == TextBlock::npos) {
                more = false;
                continue;
            }
            const TextBlock rate = block.Sub(at);
            night = ToUsd(LeadingDouble(Attribute(rate, "Rate", "Amount")), Attribute(rate, "Rate", "CurrencyCode"), ctx_);
        }
    } else if (baseRate > 0) {
        for (double& night : rec->pNightlyRates) night = base;
    }
    rec->dSubtotal = SumNightlyRates(*rec);
    if (log_.Enabled())
        log_.Append(FormatText("\r\nDebug: Hotel[%s], Address[%s], BaseRate[%.2lf], Subtotal[%.2lf]\r\n",
                               {rec->szHotelName.str(), rec->szStreet.str(), baseRate, rec->dSubtotal}));
    if (!postWithoutRate_ && !(rec->dSubtotal > 0)) return;
    ApplyDefaultTaxes(*rec, ctx_);
    std::string page = bookingHead_;
    AppendEscapedHtml(page, code);
    page += bookingTail_;
    SetBookingPage(*rec, std::move(page));
    poster_.Post(std::move(rec));
}

}  // namespace

int SearchLodgingXml(SiteSearchContext* ctx, bool postWithoutRate) {
    if (!ctx) return 0;
    LodgingXmlSearch search(*ctx, postWithoutRate);
    return RunEngine([&] { return search.Run(); }, [&] { return search.Count(); });
}

namespace {

const RegisterEngineSite kRegistered({
    .engine = kEngine,
    .hosts = {{"XmlHost", "xml.lodgingcom.test"}, {"ReservationsHost", "reservations.lodgingcom.test"}},
    .settings = {{"InterfacePassword", kDefaultInterfacePassword, true}},
    .lodgingXml = SearchLodgingXml,
});

}  // namespace
