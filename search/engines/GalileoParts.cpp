/*
 * Builds the XML requests sent to the Galileo service and turns its replies into paging keys,
 * properties and rates. An index, description or availability element is wrapped by Envelope and
 * posted with the SiteRequest that Service makes. Index replies are read into paging keys, which
 * feed the next index request, and into properties, one block at a time. Availability replies go
 * through ReadHotelRates to SortRate, which files each rate in the worker's record, and
 * ContinuationBody then makes the request for the next part. Nothing here takes a lock, so whoever
 * shares a record between threads must guard it.
 */
#include "search/engines/GalileoParts.h"

#include <array>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteHosts.h"
#include "search/engines/RequestText.h"

namespace rf::galileo {

// The names asked for here must stay the same as those the engine registers at the end of
// Galileo.cpp. The search keeps one Service for its whole run, while GetCA and
// BuildCompleteAvailabilityRequest each call this again.
Service Service::FromSettings() {
    Service s;
    s.host = SiteHost("Galileo", "ServiceHost");
    s.user = SiteSetting("Galileo", "HttpUser");
    s.password = SiteSetting("Galileo", "HttpPassword");
    s.profile = SiteSetting("Galileo", "Profile");
    s.ns = SiteSetting("Galileo", "Namespace");
    return s;
}

// SOAPAction names the operation, so it has to agree with the SubmitXml element and the namespace
// that Envelope writes. The last header carries no line end of its own.
std::string Service::ExtraHeaders() const { return "Host: " + host + "\r\nSOAPAction: \"" + ns + "/SubmitXml\""; }

// The headers come in as an argument because the search builds them once and hands the same text
// down to its workers and their availability threads.
SiteRequest Service::Request(std::string extraHeaders) const {
    SiteRequest r;
    r.host = host;
    r.port = 443;
    r.secure = true;
    r.http11 = true;
    r.extraHeaders = std::move(extraHeaders);
    r.attempts = 3;
    r.noCookies = true;
    r.xmlUtf8 = true;
    r.user = user;
    r.password = password;
    return r;
}

// Only the namespace and the profile go through FormatXml. The request element is inserted exactly
// as given, so its builder must already have written every value in it as XML text.
std::string Envelope(std::string_view profile, std::string_view ns, std::string_view requestElement) {
    std::string b;
    b.reserve(requestElement.size() + 640);
    b += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
         "    <soap:Body>\r\n";
    b += FormatXml("        <SubmitXml xmlns=\"%s\">\r\n", {ns});
    b += FormatXml("            <Profile>%s</Profile>\r\n", {profile});
    b += "            <Request>\r\n";
    b += requestElement;
    b += "            </Request>\r\n"
         "            <Filter>\r\n"
         "                <_ xmlns=\"\" />\r\n"
         "            </Filter>\r\n"
         "        </SubmitXml>\r\n"
         "    </soap:Body>\r\n"
         "</soap:Envelope>\r\n";
    return b;
}

// Month and day are padded to two digits: 7 March 2025 becomes "20250307".
std::string DateText(const StayDay& day) { return FormatText("%d%02d%02d", {day.year, day.month, day.day}); }

// The keys are kept as raw reply text because IndexRequestElement sends them back unchanged. The
// caller adds totCnt to its running total, and a total still at 0 asks for the first page again.
IndexPaging ReadIndexPaging(const TextBlock& reply) {
    IndexPaging p;
    p.startDBKey = ElementText(reply, "StartDBKey");
    p.endDBKey = ElementText(reply, "EndDBKey");
    p.refPtDBKey = ElementText(reply, "RefPtDBKey");
    p.bitMap = ElementText(reply, "BitMap");
    p.totCnt = LeadingInt(ElementText(reply, "TotCnt"));
    p.moreInd = ElementText(reply, "MoreInd");
    return p;
}

// The running total chooses the form: 0 asks for the first page and sends the search radius,
// anything else asks for the page after the one that gave the keys in "last".
std::string IndexRequestElement(const SiteSearchContext& ctx, long long runningTotal, const IndexPaging& last) {
    std::string e;
    e += "                <HotelIndex_7_0 xmlns=\"\">\r\n"
         "                    <HtlIndexMods>\r\n";
    e += "                        <StartDt>" + DateText(CheckInDay(ctx)) + "</StartDt>\r\n";
    e += "                        <EndDt>" + DateText(CheckOutDay(ctx)) + "</EndDt>\r\n";
    // The search key comes from the site map, not from this service: written as XML text.
    e += FormatXml("                        <City>%s  </City>\r\n", {ctx.szSearchKey.str()});
    e += "                        <NoRelaxInd>Y</NoRelaxInd>\r\n"
         "                        <MoreInd>Y</MoreInd>\r\n";
    if (runningTotal == 0) {
        e += "                        <SlotIDAry>\r\n"
             "                            <SlotID>\r\n"
             "                                <ID>D</ID>\r\n"
             "                                <Priority>1</Priority>\r\n";
        // The radius is padded to two digits after a fixed 0, so 5 gives "000M  -005" and 25 gives
        // "000M  -025". A radius of 100 or more would make the text longer.
        e += FormatText("                                <Data><![CDATA[000M  -0%02d]]></Data>\r\n",
                        {ctx.nGalileoSearchRadius});
        e += "                            </SlotID>\r\n"
             "                        </SlotIDAry>\r\n";
    } else {
        // The paging keys go back as the service wrote them.
        e += "                        <MoreQual>\r\n";
        // The total already includes the page that gave the keys: after pages of 20 and 15
        // properties this sends 35.
        e += FormatText("                            <TotNumProps>%d</TotNumProps>\r\n", {runningTotal});
        e += "                            <StartDBKey>" + last.startDBKey + "</StartDBKey>\r\n";
        e += "                            <EndDBKey>" + last.endDBKey + "</EndDBKey>\r\n";
        e += "                            <RefPtDBKey>" + last.refPtDBKey + "</RefPtDBKey>\r\n";
        e += "                            <BitMap>" + last.bitMap + "</BitMap>\r\n";
        e += "                        </MoreQual>\r\n";
    }
    e += "                    </HtlIndexMods>\r\n"
         "                </HotelIndex_7_0>\r\n";
    return e;
}

// The property id is written without escaping, so it must be passed as it stood in the service's
// reply.
std::string DescriptionRequestElement(std::string_view roomMasterId, int year, int month, int day) {
    std::string e;
    e += "                <HotelDescription_5_0 xmlns=\"\">\r\n"
         "                    <HotelDescMods>\r\n";
    e += FormatText("                        <StartDt>%d%02d%02d</StartDt>\r\n", {year, month, day});
    e += "                        <Chain>\r\n"
         "                        </Chain>\r\n";
    e += "                        <PropID>" + std::string(roomMasterId) + "</PropID>\r\n";
    e += "                        <KeywordAry>\r\n"
         "                        </KeywordAry>\r\n"
         "                        <WantKeyworkList>N</WantKeyworkList>\r\n"
         "                        <MoreInd>N</MoreInd>\r\n"
         "                    </HotelDescMods>\r\n"
         "                </HotelDescription_5_0>\r\n";
    return e;
}

// Every lookup is bounded by the property's own block, so a field missing here is not filled from
// the property that follows. The lookups share the reply's one marker index.
IndexProperty ReadIndexProperty(const MarkerIndex& index, std::size_t from, std::size_t to) {
    constexpr const MarkerSet<12>& m = kIndexMarkers;
    IndexProperty p;
    p.name = ElementText(index, m.Id(kPropsName), m.Id(kPropsNameEnd), from, to);
    p.shortAddress = ElementText(index, m.Id(kShortAddr), m.Id(kShortAddrEnd), from, to);
    p.city = ElementText(index, m.Id(kCity), m.Id(kCityEnd), from, to);
    p.roomMasterId = ElementText(index, m.Id(kRoomMasterID), m.Id(kRoomMasterIDEnd), from, to);
    p.lowestStoredRate = ElementText(index, m.Id(kLowestStoredRate), m.Id(kLowestStoredRateEnd), from, to);
    return p;
}

// The service's amounts carry no decimal point: "12950" gives 129.50.
double RateOf(std::string_view hundredths) { return LeadingDouble(hundredths) * 0.01; }

// Cancelling is checked between records, and the rates read up to then are still returned.
std::vector<HotelRate> ReadHotelRates(const MarkerIndex& index, const std::atomic<std::uint8_t>& cancel) {
    constexpr const MarkerSet<12>& m = kRateMarkers;
    const TextBlock text = index.Text();
    std::vector<HotelRate> rates;
    std::size_t at = index.Find(m.Id(kHotelRate));
    while (at != MarkerIndex::npos && !cancel.load()) {
        // A record runs from the end of its tag to the next tag, searched from one byte further, or
        // to the reply's last byte (excluded).
        const std::size_t from = at + kHotelRate.size();
        const std::size_t next = index.Find(m.Id(kHotelRate), from + 1);
        // When the last tag ends the reply, the end falls before the start: in a reply of 500
        // bytes, 499 against 500. Taking the larger makes the record empty instead of reversed.
        const std::size_t to = std::max(BlockEndAt(next, text.Size()), from);
        HotelRate r;
        r.bic = ElementText(index, m.Id(kBic), m.Id(kBicEnd), from, to);
        r.rate = RateOf(ElementText(index, m.Id(kRateAmount), m.Id(kRateAmountEnd), from, to));
        r.code = ElementText(index, m.Id(kRateCode), m.Id(kRateCodeEnd), from, to);
        if (std::size_t d = index.Find(m.Id(kRateDescription), from, to); d != MarkerIndex::npos) {
            // Joins the description's lines with one space, which p != d adds only after the first
            // line. The space also lets a phrase split over two lines, "TRIPLE" and "A", match
            // SortRate's "TRIPLE A". A line without its end tag stops the reading and keeps the
            // lines before it.
            for (std::size_t p = d;;) {
                const std::size_t open = index.Find(m.Id(kDesc), p, to);
                if (open == MarkerIndex::npos) break;
                const std::size_t close = index.Find(m.Id(kDescEnd), open + kDesc.size(), to);
                if (close == MarkerIndex::npos) break;
                if (p != d) r.description += ' ';
                r.description += text.Slice(open + kDesc.size(), close);
                p = close + kDescEnd.size();
            }
            ReplaceAll(r.description, "<![CDATA[", "");
            ReplaceAll(r.description, "]]>", "");
        }
        rates.push_back(std::move(r));
        at = next;
    }
    return rates;
}

// The description is cut to 112 characters so that the code and the bic survive in the 127 that
// SortRate stores: the brackets and spaces take 6, which leaves 9 for the two together.
std::string RateText(const HotelRate& rate) {
    return FormatText("%s (%s) (%s)", {std::string_view(rate.description).substr(0, 112), rate.code, rate.bic});
}

namespace {

// The words that keep a rate out of the general rates, in the order they are tested (with regard
// to case).
constexpr std::array<std::string_view, 22> kNotGeneralWords = {
    "AAA",          "SENIOR",           "AMERICAN AUTO", "TRIPLE A",    "WEBHTL",         "AARP",
    "GOVERNMENT",   "NONCOMMISSION",    "GOVT",          "NON COMMISSION", "TRAVEL AG",   "NON-COMMISSION",
    "MEMBER RATE",  "EMPLOYEE RATE",    "GOV-MIL",       "MEMBERSHIP",  "PREPAY",         "PRE PAID",
    "ADVANCE PURCHASE", "DO NOT SELL",  "THOR",          "CUX"};
// Compared with the whole rate code and without regard to case, unlike the words above, which are
// looked for inside the description.
constexpr std::array<std::string_view, 4> kRateCodes = {"AAA", "THR", "CUX", "WEBHTL"};

// Matches inside longer words too: "SENIORS" holds "SENIOR", but "Senior" does not.
bool Holds(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// One rate-code slot of the record: its stay total, the total with tax and the description.
struct Slot {
    // References to the record's own fields, so a Slot passed by value still changes the record.
    double& total;
    double& withTax;
    FixedText<128>& description;
};

}  // namespace

// GetCA calls this under g_hGalileoMutex1, since a worker's two availability threads can share one
// record. A rate may fill several slots, or none: one described as "SENIOR" with no listed code is
// dropped. Comparisons are strict, so the first of two equal rates keeps its description.
void SortRate(const HotelRate& rate, HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx) {
    // Written as a negation so that a rate that is not a number is dropped along with zero and
    // negative ones.
    if (!(rate.rate > 0)) return;
    const std::string text = RateText(rate);
    auto describe = [&](FixedText<128>& field) {
        if (ctx.bGalileoRoomDescriptions && !text.empty()) field.Assign(text, 127);
    };
    const std::string_view desc = rate.description;
    // The same rate is taken for every night: 3 nights at 129.50 make 388.50.
    const double stay = ctx.nNights * rate.rate;

    bool general = true;
    for (std::string_view w : kNotGeneralWords) general = general && !Holds(desc, w);
    for (std::string_view c : kRateCodes) general = general && !EqualsNoCase(rate.code, c);
    if (general) {
        // The first night can stand for all of them because the loop below sets every night to the
        // same rate. After 129.50, a rate of 119.00 replaces it and one of 140.00 does not.
        if (rec.pNightlyRates.empty() || !(rec.pNightlyRates[0] > 0) || rate.rate < rec.pNightlyRates[0]) {
            for (double& night : rec.pNightlyRates) night = rate.rate;
            rec.dSubtotal = SumNightlyRates(rec);
            describe(rec.szLowestRateDescription);
        }
        // Tested apart from the lowest rate, because a single rate can be both. The tax rate is a
        // fraction: at 0.12 a stay of 388.50 becomes 435.12.
        if (stay > rec.dHighestTotal) {
            rec.dHighestTotal = stay;
            rec.dHighestTotalWithTax = stay * (ctx.dTaxRate + 1);
            describe(rec.szHighestRateDescription);
        }
    }

    // Keeps the cheapest stay of a slot; a total of 0 means that the slot is still empty.
    auto fill = [&](Slot slot) {
        if (!(slot.total > 0) || stay < slot.total) {
            slot.total = stay;
            slot.withTax = stay * (ctx.dTaxRate + 1);
            describe(slot.description);
        }
    };
    // Each word tested from here on also stands in kNotGeneralWords, and each code in kRateCodes.
    // A new one must be added there too, or its rate would count as a general rate as well.
    if (Holds(desc, "AAA") || Holds(desc, "AMERICAN AUTO") || Holds(desc, "TRIPLE A") || EqualsNoCase(rate.code, "AAA"))
        fill({rec.dAAATotal, rec.dAAATotalWithTax, rec.szAAARateDescription});
    if (Holds(desc, "CUX") || EqualsNoCase(rate.code, "CUX"))
        fill({rec.dCUXTotal, rec.dCUXTotalWithTax, rec.szCUXRateDescription});
    // The code is "THR" but the word is "THOR": a description that says only "THR" does not match
    // here and leaves the rate general.
    if (Holds(desc, "THOR") || EqualsNoCase(rate.code, "THR"))
        fill({rec.dTHRTotal, rec.dTHRTotalWithTax, rec.szTHRRateDescription});
    if (Holds(desc, "WEBHTL") || EqualsNoCase(rate.code, "WEBHTL"))
        fill({rec.dWEBHTLTotal, rec.dWEBHTLTotalWithTax, rec.szWEBHTLRateDescription});
}

// Copies the reply's continuation block, tags included, into the request just before the end of
// its mods. It starts from the initial body each time, so blocks of earlier replies do not pile
// up. An empty result tells GetCA that there is nothing more to ask for.
std::string ContinuationBody(std::string_view initialBody, const MarkerIndex& index) {
    constexpr const MarkerSet<12>& m = kRateMarkers;
    const std::size_t start = index.Find(m.Id(kMore));
    if (start == MarkerIndex::npos) return std::string();
    const std::size_t end = index.Find(m.Id(kMoreEnd), start);
    if (end == MarkerIndex::npos) return std::string();  // a block that never ends is no continuation
    constexpr std::string_view kModsEnd = "</HotelCompleteAvailabilityMods>";
    const std::size_t at = initialBody.find(kModsEnd);
    if (at == std::string_view::npos) return std::string();
    std::string body;
    body.reserve(initialBody.size() + (end - start) + kMoreEnd.size() + 2);
    body.append(initialBody.substr(0, at));
    body.append(index.Text().Slice(start, end + kMoreEnd.size()));
    body.append("\r\n");
    body.append(initialBody.substr(at));
    return body;
}

// Switched by g_bDebugHeap, not by g_bDebugGalileo, which controls the request log.
void Trace(const char* text) { WriteTraceLog(g_bDebugHeap != 0, "Galileo", text); }

}  // namespace rf::galileo
