// The Galileo hotel web service of the stand-in: one SOAP endpoint over TLS that asks for the
// connection's credentials, answering the three requests of the Galileo engine for the demo hotels.
//
//   POST /gws/XmlSelect   a SubmitXml envelope with the service's profile, its SOAPAction header
//                         "<namespace>/SubmitXml" and one of these request elements:
//     HotelIndex_7_0                   the properties around the city (search key "LAS"), ten a page
//                                      (or the data set's hotelsPerPage); a later page is asked for
//                                      with MoreQual, whose TotNumProps must count the pages before
//     HotelDescription_5_0             a property's address lines (PropID)
//     HotelCompleteAvailability_9_0_2  a property's rates for the stay (RMNum), two a reply: a reply
//                                      with more rates ends with a continuation block, which the next
//                                      request carries back
// A request without the credentials gets the challenge (401); a wrong profile, SOAPAction or
// request gets a SOAP fault (500). Settings: the engine's (Galileo.HttpUser, Galileo.HttpPassword,
// Galileo.Profile, Galileo.Namespace), read on every request.
//
// Each property is "LV<HotelID>". The properties of downtown (zip 89101) name their area instead of
// a street in ShortAddr; their street is in their description. A property's rates: a best available
// rate at the lowest night of the stay, a senior rate below it, a rack rate above the dearest night,
// and the rate codes the request asks for (AAA, CUX, THR, WEBHTL), priced by the demo price rule.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "search/SiteHosts.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

namespace {

// Fallback page size, used when the data set's hotelsPerPage is not positive. With 25 enabled
// hotels, ten a page gives replies of 10, 10 and 5 properties.
constexpr std::size_t kPropertiesPerPage = 10;
// RatesOf yields at least three rates, so with two a reply a client has to follow at least one
// continuation to see a property's full list.
constexpr std::size_t kRatesPerReply = 2;
// The same key is compared with the request's City, returned as RefPtDBKey and registered in the
// site map below, so the three stay in step.
constexpr char kSearchKey[] = "LAS";

std::string Element(const std::string& body, const char* tag) { return GetXmlElementText(body, 0, tag); }

// Escapes the namespace but inserts the result as it stands, so callers must pass finished XML
// whose text has already gone through Html or Cdata.
std::string Envelope(const std::string& ns, const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n<soapenv:Body>\r\n"
           "<SubmitXmlResponse xmlns=\"" + Html(ns) + "\">\r\n<SubmitXmlResult>\r\n" + result +
           "</SubmitXmlResult>\r\n</SubmitXmlResponse>\r\n</soapenv:Body>\r\n</soapenv:Envelope>\r\n";
}

// Returns void, as the answering functions do, so that they can reject a request with "return
// Fault(...)" in one statement. The text is escaped here and can be passed plain.
void Fault(httplib::Response& res, const std::string& text) {
    res.status = 500;
    res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
                    "<soapenv:Body>\r\n<soapenv:Fault>\r\n<faultcode>soapenv:Client</faultcode>\r\n<faultstring>" +
                        Html(text) + "</faultstring>\r\n</soapenv:Fault>\r\n</soapenv:Body>\r\n</soapenv:Envelope>\r\n",
                    "text/xml; charset=utf-8");
}

// The text must not hold "]]>", which would end the section early; other markup characters need no
// escaping inside it.
std::string Cdata(const std::string& text) { return "<![CDATA[" + text + "]]>"; }
std::string PropertyId(const DemoHotel& h) { return "LV" + FormatInt(h.hotelId); }
bool Downtown(const DemoHotel& h) { return h.zip == "89101"; }
// Rounds instead of truncating because a decimal amount is seldom exact in binary: 0.29 * 100
// comes out just below 29, and a plain cast would give 28.
long long Cents(double amount) { return std::llround(amount * 100); }

// The pointers lead into data.hotels and hold as long as that list is unchanged. Keeping its order
// lets a later request, which builds the list afresh, continue where the page before ended.
std::vector<const DemoHotel*> Properties(const DemoData& data) {
    std::vector<const DemoHotel*> out;
    for (const DemoHotel& h : data.hotels)
        if (h.enabled) out.push_back(&h);
    return out;
}

// Reverses PropertyId, returning null for an id that names no property. Rebuilding the id from the
// hotel found and comparing it makes the match exact: "LV1021x" or "LV01021" is refused even if
// its digits lead to hotel 1021.
const DemoHotel* PropertyOf(const DemoData& data, std::string_view id) {
    if (id.size() < 3 || id.substr(0, 2) != "LV") return nullptr;
    const DemoHotel* h = data.Hotel(static_cast<int>(LeadingInt(id.substr(2))));
    return h && PropertyId(*h) == id ? h : nullptr;
}

// Starts from night 0, so the stay must have at least one night; callers check Valid() first. For
// nights at 100, 100 and 120 this gives 100, and DearestNight gives 120.
double LowestNight(const DemoPrices& prices, const DemoHotel& h, const Stay& stay) {
    double low = prices.Night(h, stay, 0);
    for (int i = 1; i < stay.nights; ++i) low = std::min(low, prices.Night(h, stay, i));
    return low;
}
double DearestNight(const DemoPrices& prices, const DemoHotel& h, const Stay& stay) {
    double high = prices.Night(h, stay, 0);
    for (int i = 1; i < stay.nights; ++i) high = std::max(high, prices.Night(h, stay, i));
    return high;
}

// Answers one page of the index, working out its position from the request alone, since nothing is
// kept between requests. A City other than the search key is no fault: it gets an index with
// TotCnt 0 and MoreInd "N".
void AnswerIndex(const DemoData& data, const std::string& ns, const std::string& body, httplib::Response& res) {
    const Stay stay = Stay::FromTexts(Element(body, "StartDt"), Element(body, "EndDt"), "yyyymmdd");
    if (!stay.Valid()) return Fault(res, "Invalid dates");
    const std::vector<const DemoHotel*> all =
        EqualsNoCase(TrimText(Element(body, "City")), kSearchKey) ? Properties(data) : std::vector<const DemoHotel*>();
    const std::size_t perPage = data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : kPropertiesPerPage;
    std::size_t page = 1;
    // A later page must send back the StartDBKey of the reply before it, such as "P3", together
    // with the number of properties already listed: 20 for page 3 at ten a page.
    if (body.find("<MoreQual>") != std::string::npos) {
        const std::string key = Element(body, "StartDBKey");
        // A key of another form becomes page 0, and a negative number is raised to 0 before the
        // cast, which would otherwise turn it into a huge unsigned value.
        page = key.size() > 1 && key[0] == 'P' ? static_cast<std::size_t>(std::max(0LL, LeadingInt(key.substr(1)))) : 0;
        // Page 0 or 1 is refused before the subtraction is evaluated, so page - 1 cannot wrap
        // around.
        if (page < 2 || static_cast<long long>((page - 1) * perPage) != LeadingInt(Element(body, "TotNumProps")))
            return Fault(res, "Invalid paging");
    }
    const std::size_t first = (page - 1) * perPage;
    // Past the end of the list, last comes out below first. The loop then adds nothing, and the
    // TotCnt expression tests for this case to avoid an unsigned underflow.
    const std::size_t last = std::min(all.size(), first + perPage);
    const bool more = last < all.size();
    const DemoPrices prices = DemoPrices::For(data, "Galileo");
    // The key names the page to ask for next, not the one being sent. It is written on the last
    // page too, so MoreInd is what tells a client whether to go on.
    const std::string next = "P" + FormatInt(static_cast<long long>(page + 1));
    std::string r = "<HotelIndex_7_0>\r\n<HtlIndex>\r\n<DBKeys><StartDBKey>" + next + "</StartDBKey><EndDBKey>" + next +
                    "E</EndDBKey><RefPtDBKey>" + kSearchKey + "</RefPtDBKey><BitMap>00FF</BitMap></DBKeys>\r\n<TotCnt>" +
                    FormatInt(static_cast<long long>(last > first ? last - first : 0)) + "</TotCnt>\r\n<MoreInd>" +
                    (more ? "Y" : "N") + "</MoreInd>\r\n";
    for (std::size_t i = first; i < last; ++i) {
        const DemoHotel& h = *all[i];
        const DemoSpelling s = data.SpellingOf("Galileo", h.hotelId);
        r += "<PropsRecords><PropsName>" + Cdata(s.name) + "</PropsName><ShortAddr>" +
             Cdata(Downtown(h) ? "DOWNTOWN" : s.street) + "</ShortAddr><City>" + Html(s.city) + "</City><RoomMasterID>" +
             PropertyId(h) + "</RoomMasterID><LowestStoredRate>" + FormatInt(Cents(LowestNight(prices, h, stay))) +
             "</LowestStoredRate><Stars>" + FormatInt(h.stars) + "</Stars></PropsRecords>\r\n";
    }
    r += "</HtlIndex>\r\n</HotelIndex_7_0>\r\n";
    res.set_content(Envelope(ns, r), "text/xml; charset=utf-8");
}

// An unknown property is a fault here, whereas AnswerAvailability reports it inside an ordinary
// reply. The second address line joins city, state and zip with spaces.
void AnswerDescription(const DemoData& data, const std::string& ns, const std::string& body, httplib::Response& res) {
    const DemoHotel* h = PropertyOf(data, Element(body, "PropID"));
    if (!h) return Fault(res, "Property not found");
    const DemoSpelling s = data.SpellingOf("Galileo", h->hotelId);
    res.set_content(Envelope(ns, "<HotelDescription_5_0>\r\n<HotelDesc><PropID>" + PropertyId(*h) +
                                     "</PropID><AddrLineAry><AddrLine>" + Html(s.street) + "</AddrLine><AddrLine>" +
                                     Html(s.city + " " + s.state + " " + s.zip) +
                                     "</AddrLine></AddrLineAry></HotelDesc>\r\n</HotelDescription_5_0>\r\n"),
                    "text/xml; charset=utf-8");
}

// A rate before it is written out: amount is in dollars until Cents converts it, and each entry of
// desc becomes a Desc element of its own.
struct DemoRate {
    std::string code, bic;
    std::vector<std::string> desc;
    double amount = 0;
};

// Builds the whole rate list for each request, in a fixed order because MoreToken is an index into
// it. For a lowest night of 100 and a dearest of 120, BAR is 100, SNR 85 and RAC 150; AAA, if
// asked for, is 90. A continuation must repeat the rate codes of the first request, or the index
// may point to a different rate.
std::vector<DemoRate> RatesOf(const DemoData& data, const DemoHotel& h, const Stay& stay, const std::string& body) {
    const DemoPrices prices = DemoPrices::For(data, "Galileo");
    const double low = LowestNight(prices, h, stay), high = DearestNight(prices, h, stay);
    std::vector<DemoRate> rates = {
        {"BAR", "A1K", {"BEST AVAILABLE RATE", "1 KING BED"}, low},
        {"SNR", "A2Q", {"SENIOR DISCOUNT RATE", "2 QUEEN BEDS"}, RoundCents(low * 0.85)},
        {"RAC", "B1K", {"RACK RATE", "1 KING BED DELUXE"}, RoundCents(high * 1.25)},
    };
    // Looks for the exact element text anywhere in the body, so spaces around the code inside Data
    // would keep it from matching.
    auto asked = [&](const char* code) { return body.find("<Data>" + std::string(code) + "</Data>") != std::string::npos; };
    if (asked("AAA")) rates.push_back({"AAA", "A1K", {"AAA MEMBER RATE"}, RoundCents(low * 0.9)});
    if (asked("CUX")) rates.push_back({"CUX", "A1K", {"CORPORATE RATE CUX"}, RoundCents(low * 0.92)});
    if (asked("THR")) rates.push_back({"THR", "A1K", {"THOR PREFERRED RATE"}, RoundCents(low * 0.95)});
    if (asked("WEBHTL")) rates.push_back({"WEBHTL", "A1K", {"INTERNET RATE"}, RoundCents(low * 0.97)});
    return rates;
}

void AnswerAvailability(const DemoData& data, const std::string& ns, const std::string& body, httplib::Response& res) {
    const Stay stay = Stay::FromTexts(Element(body, "ArrivalDt"), Element(body, "DepartureDt"), "yyyymmdd");
    // The stated number of nights must agree with the dates: an arrival on 20300110 and a
    // departure on 20300113 need NumNights 3.
    if (!stay.Valid() || LeadingInt(Element(body, "NumNights")) != stay.nights) return Fault(res, "Invalid dates");
    std::string r = "<HotelCompleteAvailability_9_0_2>\r\n<HotelInsideAvail>\r\n";
    const DemoHotel* h = PropertyOf(data, Element(body, "RMNum"));
    if (!h) {
        r += "<ErrText>Property not found</ErrText>\r\n</HotelInsideAvail>\r\n</HotelCompleteAvailability_9_0_2>\r\n";
        return res.set_content(Envelope(ns, r), "text/xml; charset=utf-8");
    }
    const std::vector<DemoRate> rates = RatesOf(data, *h, stay, body);
    // MoreToken counts the rates already sent. With five rates, the first reply holds rates 0 and
    // 1 and token 2, the next holds 2 and 3 and token 4, and the last holds rate 4 and no token. A
    // token past the end gives a reply without rates or continuation.
    const std::size_t first = body.find("<HotelInsideAvailMore>") != std::string::npos
                                  ? static_cast<std::size_t>(std::max(0LL, LeadingInt(Element(body, "MoreToken"))))
                                  : 0;
    const std::size_t last = std::min(rates.size(), first + kRatesPerReply);
    r += "<PropID>" + PropertyId(*h) + "</PropID>\r\n";
    for (std::size_t i = first; i < last; ++i) {
        const DemoRate& rate = rates[i];
        r += "<HotelRate><BIC>" + rate.bic + "</BIC><VStoredRateAmt>" + FormatInt(Cents(rate.amount)) +
             "</VStoredRateAmt><MultiLevelRateCode>" + rate.code + "</MultiLevelRateCode><HotelRateDescription>";
        for (const std::string& d : rate.desc) r += "<Desc>" + Cdata(d) + "</Desc>";
        r += "</HotelRateDescription></HotelRate>\r\n";
    }
    r += "</HotelInsideAvail>\r\n";
    if (last < rates.size())
        r += "<HotelInsideAvailMore><MoreToken>" + FormatInt(static_cast<long long>(last)) +
             "</MoreToken></HotelInsideAvailMore>\r\n";
    r += "</HotelCompleteAvailability_9_0_2>\r\n";
    res.set_content(Envelope(ns, r), "text/xml; charset=utf-8");
}

void AddGalileoSite(StandIn& standIn, const DemoData& data) {
    const DemoData* d = &data;
    standIn.Handle(SiteHost("Galileo", "ServiceHost"), "/gws/XmlSelect", [d](const httplib::Request& req,
                                                                             httplib::Response& res) {
        const std::string credential =
            "Basic " + Base64Encode(SiteSetting("Galileo", "HttpUser") + ":" + SiteSetting("Galileo", "HttpPassword"));
        if (req.get_header_value("Authorization") != credential) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Galileo Web Services\"");
            return;
        }
        const std::string ns = SiteSetting("Galileo", "Namespace");
        // The header value is compared with its surrounding double quotes, so an unquoted action
        // is refused.
        if (req.method != "POST" || req.get_header_value("SOAPAction") != "\"" + ns + "/SubmitXml\"")
            return Fault(res, "Unknown action");
        if (Element(req.body, "Profile") != SiteSetting("Galileo", "Profile")) return Fault(res, "Invalid profile");
        // The space after the element name is part of the match: a request element must carry an
        // attribute, such as its namespace, after a space. A bare "<HotelIndex_7_0>" falls through
        // to "Unknown request".
        if (req.body.find("<HotelIndex_7_0 ") != std::string::npos) return AnswerIndex(*d, ns, req.body, res);
        if (req.body.find("<HotelDescription_5_0 ") != std::string::npos) return AnswerDescription(*d, ns, req.body, res);
        if (req.body.find("<HotelCompleteAvailability_9_0_2 ") != std::string::npos)
            return AnswerAvailability(*d, ns, req.body, res);
        Fault(res, "Unknown request");
    });
}

// Initializing this object hands AddGalileoSite over for registration; nothing else in this file
// refers to the function.
const RegisterStandInSite kRegistered({.site = "Galileo", .add = AddGalileoSite, .siteMap = {{kSearchKey}}});

}  // namespace

}  // namespace rf::standin
