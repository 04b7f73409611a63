// The Galileo engine on hand-written replies of the service, through the transport test seam: the
// requests byte for byte, the index's pages and quick mode, the property workers and their rates,
// their concurrency and cancel, damaged replies, and the logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "platform/Threads.h"
#include "search/engines/GalileoParts.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;
using namespace std::chrono_literals;

namespace {

// Lines ended by CR LF.
std::string Lines(std::initializer_list<std::string_view> lines) {
    // The last line gets its CR LF too, so results can be joined end to end with no separator
    // between them. Wrapped and AvailabilityElement rely on this when they put blocks together for
    // comparisons that are byte for byte.
    std::string out;
    for (std::string_view l : lines) out.append(l).append("\r\n");
    return out;
}

// The envelope around a request element, as the service's schema has it.
std::string Wrapped(const std::string& element) {
    // The element goes in as it is, between two finished blocks of lines, so it must bring its own
    // indentation and end with CR LF. The bodies are compared whole, so a changed space here fails
    // the request tests. The profile is written out; the test that changes it looks for fragments
    // of the body instead.
    return Lines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                  "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">",
                  "    <soap:Body>", "        <SubmitXml xmlns=\"http://webservices.galileo.test/gwsxml\">",
                  "            <Profile>ROOMFINCHPROFILE01</Profile>", "            <Request>"}) +
           element +
           Lines({"            </Request>", "            <Filter>", "                <_ xmlns=\"\" />",
                  "            </Filter>", "        </SubmitXml>", "    </soap:Body>", "</soap:Envelope>"});
}

// One property of an index page. An empty name or lowest rate leaves its element out, while
// ShortAddr, City and RoomMasterID are written even when empty, so a test can tell a missing
// element from an empty one. Name and address stand in CDATA and may hold "&"; city and id are put
// in raw and must already be XML text.
std::string Prop(const std::string& name, const std::string& addr, const std::string& city, const std::string& id,
                 const std::string& lowest) {
    std::string p = "<PropsRecords>";
    if (!name.empty()) p += "<PropsName><![CDATA[" + name + "]]></PropsName>";
    p += "<ShortAddr><![CDATA[" + addr + "]]></ShortAddr><City>" + city + "</City><RoomMasterID>" + id +
         "</RoomMasterID>";
    if (!lowest.empty()) p += "<LowestStoredRate>" + lowest + "</LowestStoredRate>";
    return p + "</PropsRecords>\r\n";
}

// The key argument names both paging keys: "K2" gives the start key K2S and the end key K2E. The
// engine sends them back for the next page, which FakeService then looks up under the start key,
// so the page after a default reply belongs in pages["K2S"]. An empty totCnt or more leaves the
// element out, which is a different case from "0" or "N".
std::string Index(const std::string& props, const std::string& more, const std::string& totCnt = "",
                  const std::string& key = "K2") {
    std::string r = "<soapenv:Envelope><soapenv:Body><HotelIndex_7_0><DBKeys><StartDBKey>" + key +
                    "S</StartDBKey><EndDBKey>" + key + "E</EndDBKey><RefPtDBKey>LAS</RefPtDBKey><BitMap>00FF</BitMap>"
                    "</DBKeys>";
    if (!totCnt.empty()) r += "<TotCnt>" + totCnt + "</TotCnt>";
    if (!more.empty()) r += "<MoreInd>" + more + "</MoreInd>";
    return r + "\r\n" + props + "</HotelIndex_7_0></soapenv:Body></soapenv:Envelope>";
}

// Amounts are in hundredths, as text: "10900" stands for 109.00 a night. An empty list of
// descriptions leaves out the whole HotelRateDescription element. Several descriptions become
// several Desc elements, which the engine joins with a space: "BEST AVAILABLE" and "KING" come out
// as "BEST AVAILABLE KING".
std::string Rate(const std::string& amount, const std::string& code, std::initializer_list<std::string> descs,
                 const std::string& bic = "A1K") {
    std::string r = "<HotelRate><BIC>" + bic + "</BIC><VStoredRateAmt>" + amount + "</VStoredRateAmt><MultiLevelRateCode>" +
                    code + "</MultiLevelRateCode>";
    if (descs.size() > 0) {
        r += "<HotelRateDescription>";
        for (const std::string& d : descs) r += "<Desc><![CDATA[" + d + "]]></Desc>";
        r += "</HotelRateDescription>";
    }
    return r + "</HotelRate>\r\n";
}

// A continuation block passed as more stands after the closed rate list, still inside the reply's
// outer element. Without it the reply is complete and no follow-up request is expected.
std::string Availability(const std::string& rates, const std::string& more = "") {
    return "<HotelCompleteAvailability_9_0_2><HotelInsideAvail>" + rates + "</HotelInsideAvail>" + more +
           "</HotelCompleteAvailability_9_0_2>";
}

// The space at the end of the searched text makes it match the opening tag, which has an xmlns
// attribute after the name. The other two tests of a request's kind work the same way.
bool IsIndex(const rf::test::FakeRequest& r) { return r.body.find("<HotelIndex_7_0 ") != std::string::npos; }
bool IsDescription(const rf::test::FakeRequest& r) { return r.body.find("<HotelDescription_5_0 ") != std::string::npos; }
bool IsAvailability(const rf::test::FakeRequest& r) {
    return r.body.find("<HotelCompleteAvailability_9_0_2 ") != std::string::npos;
}
// The text comes back still escaped: a property number 98&76 is read here as "98&amp;76", and
// tests that compare numbers have to expect that form. It is also the key into FakeService's
// availability replies.
std::string RMNum(const rf::test::FakeRequest& r) { return GetXmlElementText(r.body, 0, "RMNum"); }

// A search with the settings most tests share: two nights from 14 March 2009, as the expected
// requests show, and a tax of 10 %, so a subtotal of 178.00 carries 17.80. Tests change single
// fields of ctx before they call SearchGalileo.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("Galileo", 40) {
        // Fixes local time, so that results do not depend on the time zone of the machine. The C
        // library takes up the changed variable through tzset. The setting belongs to the process
        // and stays in force after this object is gone.
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "LAS";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nGalileoSearchRadius = 5;
        // One worker at a time keeps the requests in property order, which lets tests name a
        // request or a record by its index. Tests about concurrency raise it.
        ctx.nGalileoConcurrency = 1;
    }
};

// The service of a test: index pages by the paging key the request carries ("first" for the first
// form), availability replies by property number, descriptions by PropID.
struct FakeService {
    rf::test::FakeSite site;
    std::map<std::string, std::string> pages, availability, descriptions;

    // The handler captures this and reads the maps at request time, so a test may fill them after
    // construction, up to the moment the search runs. For the same reason the object has to stay
    // where it was built. A page, property or description without an entry is answered with an
    // empty text.
    FakeService() {
        site.ServeWith("/gws/XmlSelect", [this](const rf::test::FakeRequest& r) -> std::string {
            if (IsIndex(r)) {
                // The first form of the index request has no StartDBKey, so the key reads as empty
                // and "first" is looked up. A later page carries the key of the reply before it,
                // such as K2S.
                const std::string key = GetXmlElementText(r.body, 0, "StartDBKey");
                auto it = pages.find(key.empty() ? "first" : key);
                return it == pages.end() ? std::string() : it->second;
            }
            // What is neither an index nor a description request is taken for an availability
            // request, so this order of tests covers the three kinds the engine sends. The lookup
            // by [] makes an empty entry for an unknown number, and that empty text is the reply.
            if (IsDescription(r)) return descriptions[GetXmlElementText(r.body, 0, "PropID")];
            return availability[RMNum(r)];
        });
    }
    // Returns copies of the matching requests in the order the site lists them. The filter is a
    // plain function pointer, so it takes IsIndex and its two companions, or a lambda without
    // captures.
    std::vector<rf::test::FakeRequest> Of(bool (*kind)(const rf::test::FakeRequest&)) const {
        std::vector<rf::test::FakeRequest> out;
        for (const auto& r : site.Requests())
            if (kind(r)) out.push_back(r);
        return out;
    }
};

// The index request for Search's defaults. The radius 5 is written as three digits, "005", and a
// radius of 25 as "025". Two spaces follow the city key; they are no padding to a fixed width, as
// the five-character key L<A>S gets them as well. The quick mode test builds the second page's
// request from this text by replacing its SlotIDAry block.
const std::string kFirstIndexElement = Lines({
    "                <HotelIndex_7_0 xmlns=\"\">",
    "                    <HtlIndexMods>",
    "                        <StartDt>20090314</StartDt>",
    "                        <EndDt>20090316</EndDt>",
    "                        <City>LAS  </City>",
    "                        <NoRelaxInd>Y</NoRelaxInd>",
    "                        <MoreInd>Y</MoreInd>",
    "                        <SlotIDAry>",
    "                            <SlotID>",
    "                                <ID>D</ID>",
    "                                <Priority>1</Priority>",
    "                                <Data><![CDATA[000M  -005]]></Data>",
    "                            </SlotID>",
    "                        </SlotIDAry>",
    "                    </HtlIndexMods>",
    "                </HotelIndex_7_0>",
});

// The availability element of property LV1 for the test's stay, without rate codes.
std::string AvailabilityElement(const std::string& property, std::initializer_list<std::string_view> slotLines,
                                int slots) {
    // The dates, the two-digit night count and the adults are fixed to Search's stay, so this fits
    // no other stay. The slot count and the slot lines are passed separately and must agree. A
    // caller with slot lines known only at run time passes {} and inserts them into the result.
    std::string e = Lines({
        "                <HotelCompleteAvailability_9_0_2 xmlns=\"\">",
        "                    <HotelCompleteAvailabilityMods>",
        "                      <HotelInsideAvailability>",
        "                        <ArrivalDt>20090314</ArrivalDt>",
        "                        <DepartureDt>20090316</DepartureDt>",
        "                        <NumNights>02</NumNights>",
        "                        <NumAdults>2</NumAdults>",
        "                        <Vnd/>",
    });
    // The property number goes in as given, so a number with "&" would have to be passed already
    // escaped.
    e += "                        <RMNum>" + property + "</RMNum>\r\n";
    e += Lines({
        "                        <PropName/>",
        "                        <ShortAddr/>",
        "                        <AltAvailInd>N</AltAvailInd>",
        "                        <Spare1/>",
        "                        <RMOnlyInd>N</RMOnlyInd>",
        "                        <NoRelaxInd>Y</NoRelaxInd>",
    });
    e += "                        <NumSlots>" + std::to_string(slots) + "</NumSlots>\r\n";
    e += Lines({
        "                        <StoredCrncy/>",
        "                        <NumDecStoredCrncy/>",
        "                        <AltCrncy/>",
        "                        <NumDecAltCrncy/>",
        "                      </HotelInsideAvailability>",
    });
    // Rate code slots stand after the closed HotelInsideAvailability element and before the end of
    // the modifiers. The RateCodes test inserts its block at this same place.
    e += Lines(slotLines);
    e += Lines({"                    </HotelCompleteAvailabilityMods>", "                </HotelCompleteAvailability_9_0_2>"});
    return e;
}

}  // namespace

// One property is enough to see both kinds of request of a normal search: the index page, then the
// property's availability. Connection data and headers are checked on both, and the bodies are
// compared whole.
TEST(Galileo, RequestsAsTheServiceTakesThem) {
    FakeService service;
    service.pages["first"] = Index(Prop("Desert Rose", "3570 LAS VEGAS BLVD S", "LAS VEGAS", "LV1", "10900"), "N", "1");
    service.availability["LV1"] = Availability(Rate("10900", "BAR", {"BEST"}));
    Search s;
    EXPECT_EQ(SearchGalileo(&s.ctx), 1);

    const auto requests = service.site.Requests();
    // Two requests also show that MoreInd "N" ended the paging and that a reply without a
    // continuation brought no follow-up. ASSERT is used because the checks below index into the
    // list.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.host, "webservices.galileo.test");
        EXPECT_EQ(r.target, "/gws/XmlSelect");
        EXPECT_TRUE(r.secure);
        EXPECT_EQ(r.user, "RFGWS01");
        EXPECT_EQ(r.password, "rfgws027");
        // The headers are compared as a list, so their order counts as much as their text.
        EXPECT_EQ(r.headers, (std::vector<std::string>{"Content-Type: text/xml; charset=utf-8",
                                                       "Host: webservices.galileo.test",
                                                       "SOAPAction: \"http://webservices.galileo.test/gwsxml/SubmitXml\"",
                                                       "Accept: */*", "Expect:"}));
    }
    EXPECT_EQ(requests[0].body, Wrapped(kFirstIndexElement));
    // A search without the CendantUser options asks for no rate code.
    EXPECT_EQ(requests[1].body, Wrapped(AvailabilityElement("LV1", {}, 0)));
}

// The host setting has to reach both the connection and the Host header. The profile and the
// search key hold characters that XML reserves, so they must be escaped on their way into the
// body.
TEST(Galileo, SettingsNameTheServiceAndTheSearchKeyIsXmlText) {
    FakeService service;
    Search s;
    Settings().Set("Galileo.ServiceHost", "gds.example.test");
    Settings().Set("Galileo.Profile", "P&ROFILE");
    s.ctx.szSearchKey = "L<A>S";
    s.ctx.nGalileoSearchRadius = 25;
    // The service has no "first" page, so the index reply is empty. That gives a count of 0 and a
    // single request: the page is not asked for again, and the result differs from the -1 of a
    // fault reply.
    EXPECT_EQ(SearchGalileo(&s.ctx), 0);  // nothing answers
    const auto requests = service.site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].host, "gds.example.test");
    EXPECT_EQ(requests[0].headers[1], "Host: gds.example.test");
    EXPECT_NE(requests[0].body.find("<Profile>P&amp;ROFILE</Profile>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<City>L&lt;A&gt;S  </City>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<Data><![CDATA[000M  -025]]></Data>"), std::string::npos);
}

// Quick mode takes the rates from the index itself, so no availability request is needed. Four
// properties over two pages cover a street address, an area name in place of a street, a record
// with almost nothing in it, and a rate that is no number.
TEST(Galileo, QuickModePostsEachPropertyAtItsStoredRate) {
    FakeService service;
    // The lower-case "y" has to count as more pages to come, and the count "3" comes back as
    // TotNumProps in the next request. "8900" is posted as 89.00 and "500" as 5.00.
    service.pages["first"] =
        Index(Prop("Desert Rose Hotel & Casino", "3570 LAS VEGAS BLVD S", "LAS VEGAS", "LV1001ABCDEF", "8900") +
                  Prop("Fremont Star", "DOWNTOWN", "LAS VEGAS", "LV1008", "500") + Prop("", "", "RENO", "LV9", ""),
              "y", "3");
    service.pages["K2S"] = Index(Prop("Neon Canyon", "3000 LAS VEGAS BLVD S", "LAS VEGAS", "LV1004", "abc"), "N", "1");
    service.descriptions["LV1008"] = "<HotelDesc><AddrLineAry><AddrLine>200 FREMONT ST</AddrLine><AddrLine>LAS VEGAS NV"
                                     "</AddrLine></AddrLineAry></HotelDesc>";
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchGalileo(&s.ctx), 4);
    s.Collect();
    // The first-rate message comes once, right after the first record and not before it. The
    // second page's record brings no further one.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_HOTEL_RATE}));
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(rose.szStreet, "3570 LAS VEGAS BLVD S");  // begins with a house number: the street
    EXPECT_EQ(rose.szCity, "LAS VEGAS");
    EXPECT_EQ(rose.szState, "n/a");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_EQ(rose.szRoomMasterID, "LV1001ABC");  // 9 bytes
    EXPECT_EQ(rose.nTravelSiteID, 40);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{89.0, 89.0}));
    // 2 nights at 89.00 make 178.00; 10 % tax adds 17.80, for a total of 195.80.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 178.0);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 17.8);
    EXPECT_DOUBLE_EQ(rose.dTotal, 195.8);
    EXPECT_EQ(rose.pszBooking, "");
    EXPECT_EQ(rose.BookingKind, 0);

    const HOTEL_ROOM_INFO& star = *s.records[1];
    EXPECT_EQ(star.szCity, "DOWNTOWN");  // an area, not a street: the street is the description's
    EXPECT_EQ(star.szStreet, "200 FREMONT ST");
    EXPECT_EQ(star.pNightlyRates, (std::vector<double>{5.0, 5.0}));  // exactly 5.00 is posted: no web rule

    const HOTEL_ROOM_INFO& unnamed = *s.records[2];
    EXPECT_EQ(unnamed.szHotelName, "");
    EXPECT_EQ(unnamed.szCity, "");  // an empty ShortAddr: the city, and a description asked for
    EXPECT_EQ(unnamed.szStreet, "");
    EXPECT_EQ(unnamed.dTotal, 0.0);  // no stored rate: posted all the same

    EXPECT_EQ(s.records[3]->szHotelName, "Neon Canyon");
    EXPECT_EQ(s.records[3]->dSubtotal, 0.0);  // a rate without digits reads 0

    const auto descriptions = service.Of(IsDescription);
    // Two of the four properties need a description. "3570 LAS VEGAS BLVD S" and "3000 LAS VEGAS
    // BLVD S" begin with a house number and are used as the street directly, while "DOWNTOWN" and
    // the empty address are not streets.
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0].body, Wrapped(Lines({
                                        "                <HotelDescription_5_0 xmlns=\"\">",
                                        "                    <HotelDescMods>",
                                        "                        <StartDt>20090314</StartDt>",
                                        "                        <Chain>",
                                        "                        </Chain>",
                                        "                        <PropID>LV1008</PropID>",
                                        "                        <KeywordAry>",
                                        "                        </KeywordAry>",
                                        "                        <WantKeyworkList>N</WantKeyworkList>",
                                        "                        <MoreInd>N</MoreInd>",
                                        "                    </HotelDescMods>",
                                        "                </HotelDescription_5_0>",
                                    })));
    // The unnamed property is asked about as well. The service has no description for it, so the
    // reply is empty, its street stays empty, and the record is still posted.
    EXPECT_EQ(GetXmlElementText(descriptions[1].body, 0, "PropID"), "LV9");

    // The second page: the running total and the first reply's keys.
    const auto pages = service.Of(IsIndex);
    ASSERT_EQ(pages.size(), 2u);
    // The expected second request is the first one with the SlotIDAry block replaced by MoreQual.
    // The cut runs from the start of the SlotIDAry line to the start of the line that closes
    // HtlIndexMods, so both searched texts include their indentation and whole lines are
    // exchanged.
    std::string later = kFirstIndexElement;
    const std::size_t from = later.find("                        <SlotIDAry>");
    const std::size_t to = later.find("                    </HtlIndexMods>");
    later.replace(from, to - from,
                  Lines({"                        <MoreQual>", "                            <TotNumProps>3</TotNumProps>",
                         "                            <StartDBKey>K2S</StartDBKey>",
                         "                            <EndDBKey>K2E</EndDBKey>",
                         "                            <RefPtDBKey>LAS</RefPtDBKey>",
                         "                            <BitMap>00FF</BitMap>", "                        </MoreQual>"}));
    EXPECT_EQ(pages[1].body, Wrapped(later));
}

// In the table, indexRequests is how many pages are asked for and count how many records are
// posted. The property has a street address and quick mode is on, so no other kind of request is
// involved. Take "the same keys again": the first reply names K2S, the second request asks for it,
// its reply names K2S once more, and the search stops after 2 requests and 2 records.
TEST(Galileo, PagingEndsWhereTheServiceSaysAndWhereItWouldRepeatItself) {
    const std::string prop = Prop("A", "1 MAIN ST", "LV", "LV1", "5000");
    struct Case {
        const char* what;
        std::string first, second;
        int indexRequests, count;
    } cases[] = {
        {"MoreInd N", Index(prop, "N", "1"), "", 1, 1},
        {"no MoreInd", Index(prop, "", "1"), "", 1, 1},
        // More asked for, but without a count the request is the first page's again: not sent.
        {"no TotCnt", Index(prop, "Y"), Index(prop, "N", "1"), 1, 1},
        {"TotCnt 0", Index(prop, "Y", "0"), Index(prop, "N", "1"), 1, 1},
        // The second page names itself as the next: its keys were asked for already.
        {"the same keys again", Index(prop, "Y", "1"), Index(prop, "Y", "1"), 2, 2},
        {"a second page", Index(prop, "Y", "1"), Index(prop, "N", "1", "K3"), 2, 2},
    };
    for (const Case& c : cases) {
        FakeService service;
        service.pages["first"] = c.first;
        // In the cases without a usable count a second page is there to be served, though it
        // should not be asked for. A search that went on would then show in both numbers. The same
        // property on two pages is posted twice, so the count is of records, not of distinct
        // properties.
        if (!c.second.empty()) service.pages["K2S"] = c.second;
        Search s;
        s.ctx.bAliasMode = 1;
        EXPECT_EQ(SearchGalileo(&s.ctx), c.count) << c.what;
        EXPECT_EQ(service.Of(IsIndex).size(), static_cast<std::size_t>(c.indexRequests)) << c.what;
    }
}

// The first page is in order and names a next one, and the fault comes only with that second page.
// This separates a fault from an empty reply, and the return value from what was already
// delivered.
TEST(Galileo, AFaultOfALaterPageIsFatalAfterTheFirstPagesRecords) {
    FakeService service;
    service.pages["first"] = Index(Prop("A", "1 MAIN ST", "LV", "LV1", "5000"), "Y", "1");
    service.pages["K2S"] = "<soapenv:Envelope><soapenv:Body><soapenv:Fault><faultstring>busy</faultstring>"
                           "</soapenv:Fault></soapenv:Body></soapenv:Envelope>";
    service.availability["LV1"] = Availability(Rate("5000", "BAR", {}));
    Search s;
    // The result is -1 and not the number of records, so a caller cannot tell from it that one was
    // posted. The records have to be looked at for that.
    EXPECT_EQ(SearchGalileo(&s.ctx), -1);
    s.Collect();
    EXPECT_EQ(s.records.size(), 1u);  // posted before the fault: it stays posted
}

// One property whose rates are spread over two replies. They exercise each way into the record:
// the lowest general rate, the highest, a rate sorted by its code, one sorted by its description,
// a lower rate replacing an earlier one, and a rate of 0 that is passed over.
TEST(Galileo, WorkerSortsEveryRateOfItsRepliesIntoItsRecord) {
    FakeService service;
    service.pages["first"] = Index(Prop("Desert Rose", "3570 LAS VEGAS BLVD S", "LAS VEGAS", "LV1", "9000"), "N", "1");
    // The first reply ends with a continuation; the second has the rest.
    const std::string more = "<HotelInsideAvailMore><Token>7</Token></HotelInsideAvailMore>";
    std::string continued;
    // The follow-up names the same property as the first request, so a lookup by property number
    // could not tell them apart. The continuation's token, sent back in the body, decides which of
    // the two replies is given.
    service.site.ServeWith("/gws/XmlSelect", [&](const rf::test::FakeRequest& r) -> std::string {
        if (IsIndex(r)) return service.pages["first"];
        if (r.body.find("<Token>7</Token>") != std::string::npos)
            return Availability(Rate("15000", "RAC", {"RACK"}) + Rate("7000", "aaa", {"MEMBER"}) +
                                Rate("12000", "BAR", {"TRAVEL AGENT"}));
        return Availability(Rate("10000", "BAR", {"BEST AVAILABLE", "KING"}) + Rate("8000", "X1", {"AAA RATE"}) +
                                Rate("0", "BAR", {"FREE"}) + Rate("9500", "THR", {"thor"}),
                            more);
    });
    Search s;
    // Without this option the description fields stay empty, as the sorting table checks, and the
    // texts expected below would be missing.
    s.ctx.bGalileoRoomDescriptions = 1;
    EXPECT_EQ(SearchGalileo(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& r = *s.records[0];
    EXPECT_EQ(r.szHotelName, "Desert Rose");
    EXPECT_EQ(r.szStreet, "3570 LAS VEGAS BLVD S");
    // Unlike in quick mode, the index's city "LAS VEGAS" does not reach the record here.
    EXPECT_EQ(r.szCity, "");
    EXPECT_EQ(r.szRoomMasterID, "LV1");
    // The lowest general rate (the rack and agents' rates are not lower; "aaa" is an AAA code).
    EXPECT_EQ(r.pNightlyRates, (std::vector<double>{100.0, 100.0}));
    EXPECT_DOUBLE_EQ(r.dSubtotal, 200.0);
    EXPECT_DOUBLE_EQ(r.dTaxes, 20.0);
    EXPECT_DOUBLE_EQ(r.dTotal, 220.0);
    EXPECT_EQ(r.szLowestRateDescription, "BEST AVAILABLE KING (BAR) (A1K)");
    // The rack rate of 150.00 for 2 nights is 300.00, and 330.00 with 10 % tax. It arrives in the
    // second reply, so the highest rate is kept across replies just as the lowest is.
    EXPECT_DOUBLE_EQ(r.dHighestTotal, 300.0);
    EXPECT_DOUBLE_EQ(r.dHighestTotalWithTax, 330.0);
    EXPECT_EQ(r.szHighestRateDescription, "RACK (RAC) (A1K)");
    EXPECT_DOUBLE_EQ(r.dAAATotal, 140.0);  // 80.00 then 70.00
    EXPECT_DOUBLE_EQ(r.dAAATotalWithTax, 154.0);
    EXPECT_EQ(r.szAAARateDescription, "MEMBER (aaa) (A1K)");
    EXPECT_DOUBLE_EQ(r.dTHRTotal, 190.0);  // the code, not the small letters of "thor"
    EXPECT_EQ(r.dCUXTotal, 0.0);
    EXPECT_EQ(r.dWEBHTLTotal, 0.0);
    EXPECT_EQ(r.pszBooking, "");

    // The follow-up is the first request with the continuation block before the modifiers' end.
    const auto requests = service.Of(IsAvailability);
    ASSERT_EQ(requests.size(), 2u);
    // The search text leaves out the indentation of the closing tag. The continuation block
    // therefore lands after those spaces on the same line, and the closing tag moves to the start
    // of the next line. The engine's follow-up has to match this layout to the byte.
    std::string expected = requests[0].body;
    expected.insert(expected.find("</HotelCompleteAvailabilityMods>"), more + "\r\n");
    EXPECT_EQ(requests[1].body, expected);
}

// Calls SortRate directly, without requests. Amounts are whole currency units here, not the
// hundredths of the replies. The nightly column is the lowest general rate of one night; highest,
// aaa, cux, thr and webhtl are totals of two nights, so a CUX rate of 60 appears as 120.
TEST(Galileo, RateSortingTable) {
    struct Case {
        const char* what;
        std::vector<galileo::HotelRate> rates;
        double nightly, highest, aaa, cux, thr, webhtl;
    } cases[] = {
        {"general 100 then 150", {{100, "BAR", "", ""}, {150, "BAR", "", ""}}, 100, 300, 0, 0, 0, 0},
        {"a lower general rate wins", {{150, "BAR", "", ""}, {90, "BAR", "", ""}}, 90, 300, 0, 0, 0, 0},
        {"rate 0 and below fill nothing", {{0, "AAA", "", ""}, {-5, "BAR", "", ""}}, 0, 0, 0, 0, 0, 0},
        {"code aaa: no general rate", {{80, "aaa", "", ""}}, 0, 0, 160, 0, 0, 0},
        {"description AMERICAN AUTO", {{80, "X", "", "AMERICAN AUTO CLUB"}}, 0, 0, 160, 0, 0, 0},
        {"lower-case thor: a general rate", {{70, "X", "", "thor"}}, 70, 140, 0, 0, 0, 0},
        {"THOR in capitals: THR", {{70, "X", "", "THOR"}}, 0, 0, 0, 0, 140, 0},
        {"one rate, two slots", {{60, "CUX", "", "WEBHTL"}}, 0, 0, 0, 120, 0, 120},
        {"SENIOR keeps a rate out", {{50, "X", "", "SENIOR RATE"}}, 0, 0, 0, 0, 0, 0},
        {"DO NOT SELL keeps a rate out", {{50, "X", "", "DO NOT SELL"}}, 0, 0, 0, 0, 0, 0},
        {"lowest of a code", {{80, "AAA", "", ""}, {70, "AAA", "", ""}, {75, "AAA", "", ""}}, 0, 0, 140, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SiteSearchContext ctx;
        ctx.nNights = 2;
        ctx.dTaxRate = 0.1;
        HOTEL_ROOM_INFO rec;
        rec.nNights = 2;
        // The vector has to be sized to the nights before sorting, as the rate is written into the
        // elements that are there. The zeros mean that no rate was found yet, and they remain
        // where every rate was special, excluded or not above 0.
        rec.pNightlyRates.assign(2, 0.0);
        // The rates go in one by one into the same record, in table order. 150 followed by 90
        // leaves 90 as the nightly rate but 300 as the highest total, so a later rate may lower
        // the one without touching the other. For AAA, 80, 70 and 75 leave 70, thus 140.
        for (const auto& rate : c.rates) galileo::SortRate(rate, rec, ctx);
        EXPECT_EQ(rec.pNightlyRates, std::vector<double>(2, c.nightly)) << c.what;
        // The subtotal follows the nightly rates: it is set when they are and stays 0 when no
        // general rate came in.
        EXPECT_DOUBLE_EQ(rec.dSubtotal, 2 * c.nightly) << c.what;
        EXPECT_DOUBLE_EQ(rec.dHighestTotal, c.highest) << c.what;
        EXPECT_DOUBLE_EQ(rec.dAAATotal, c.aaa) << c.what;
        EXPECT_DOUBLE_EQ(rec.dCUXTotal, c.cux) << c.what;
        EXPECT_DOUBLE_EQ(rec.dTHRTotal, c.thr) << c.what;
        EXPECT_DOUBLE_EQ(rec.dWEBHTLTotal, c.webhtl) << c.what;
        EXPECT_DOUBLE_EQ(rec.dAAATotalWithTax, c.aaa * 1.1) << c.what;
        // Descriptions only with the room-description option.
        EXPECT_EQ(rec.szLowestRateDescription, "") << c.what;
    }
    // A description is cut to 112 bytes in the rate text, and the field to 127.
    SiteSearchContext ctx;
    ctx.nNights = 1;
    ctx.bGalileoRoomDescriptions = 1;
    HOTEL_ROOM_INFO rec;
    rec.pNightlyRates.assign(1, 0.0);
    // The rate text is 112 + 6 + 10 = 128 bytes: the cut description, " (BAR)" and " (BICCODE)".
    // The field holds 127, so its last byte, the closing bracket, is lost there, while RateText
    // itself still returns it.
    galileo::SortRate({50, "BAR", "BICCODE", std::string(200, 'd')}, rec, ctx);
    EXPECT_EQ(galileo::RateText({50, "BAR", "BICCODE", std::string(200, 'd')}),
              std::string(112, 'd') + " (BAR) (BICCODE)");
    EXPECT_EQ(rec.szLowestRateDescription.str(), (std::string(112, 'd') + " (BAR) (BICCODE)").substr(0, 127));
}

// AAA, CUX and THR share the first availability request, one slot for each. WEBHTL goes out in a
// request of its own, under a property number that may differ. That makes 2 requests for the two
// properties without it and 4 with it.
TEST(Galileo, RateCodesOfTheCendantOptionsAndTheWebRatesProperty) {
    struct Case {
        const char* what;
        bool aaa, cux, thr, webhtl;
        std::vector<std::string> firstCodes;
        std::string webProperty;  // "" for no second request
    } cases[] = {
        {"AAA and CUX", true, true, false, false, {"AAA", "CUX"}, ""},
        {"THR alone", false, false, true, false, {"THR"}, ""},
        {"WEBHTL under the login's number", false, false, false, true, {}, "98&76"},
        {"all four", true, true, true, true, {"AAA", "CUX", "THR"}, "98&76"},
    };
    for (const Case& c : cases) {
        FakeService service;
        service.pages["first"] = Index(Prop("A", "1 MAIN ST", "LV", "LV1", "5000") + Prop("B", "2 MAIN ST", "LV", "LV2", ""),
                                       "N", "2");
        Search s;
        g_RMtoLC.Set("lv1", "98&76");  // the key compares without regard to case; LV2 has no entry
        s.ctx.bGalileoAAA = c.aaa;
        s.ctx.bGalileoCUX = c.cux;
        s.ctx.bGalileoTHR = c.thr;
        s.ctx.bGalileoWEBHTL = c.webhtl;
        EXPECT_EQ(SearchGalileo(&s.ctx), 2) << c.what;  // no rates: posted all the same
        std::vector<rf::test::FakeRequest> requests = service.Of(IsAvailability);
        // WEBHTL alone does not replace the first request: it still goes out, with no slots, and
        // the WEBHTL request comes on top. The empty replies offer no continuation, so no
        // follow-up blurs the number.
        ASSERT_EQ(requests.size(), c.webProperty.empty() ? 2u : 4u) << c.what;
        std::vector<std::string> slotLines;
        // The slots stand in the order AAA, CUX, THR, and all have the priority 1, so their order
        // does not show in that number.
        for (const std::string& code : c.firstCodes) {
            slotLines.push_back("                            <SlotID>");
            slotLines.push_back("                                <ID>M</ID>");
            slotLines.push_back("                                <Priority>1</Priority>");
            slotLines.push_back("                                <Data>" + code + "</Data>");
            slotLines.push_back("                            </SlotID>");
        }
        std::string slots;
        // Without a code the whole HotelSlotData element is left out, not sent empty.
        if (!slotLines.empty()) {
            slots = "                      <HotelSlotData>\r\n                        <SlotIDAry>\r\n";
            for (const std::string& l : slotLines) slots += l + "\r\n";
            slots += "                        </SlotIDAry>\r\n                      </HotelSlotData>\r\n";
        }
        std::string first = Wrapped(AvailabilityElement("LV1", {}, static_cast<int>(c.firstCodes.size())));
        // Here the search text includes the indentation, so the block starts at the beginning of a
        // line and the closing tag keeps its own spaces.
        first.insert(first.find("                    </HotelCompleteAvailabilityMods>"), slots);
        // LV2 sends the same request under its own number, so the comparison is met if one of the
        // bodies is LV1's expected one.
        bool seen = false;
        std::set<std::string> webNumbers;
        for (const auto& r : requests) {
            if (r.body == first) seen = true;
            if (r.body.find("<Data>WEBHTL</Data>") != std::string::npos) {
                EXPECT_NE(r.body.find("<NumSlots>1</NumSlots>"), std::string::npos) << c.what;
                webNumbers.insert(RMNum(r));
            }
        }
        EXPECT_TRUE(seen) << c.what;
        if (!c.webProperty.empty()) {  // the login's number is XML text; without one, the RoomMasterID
            // A set is compared, so the order of the two properties does not matter. LV1 is asked
            // for under its mapped number, still escaped in the body, and LV2 falls back on its
            // own.
            EXPECT_EQ(webNumbers, (std::set<std::string>{"98&amp;76", "LV2"})) << c.what;
        }
    }
}

// Six properties under different limits. The fake service counts how many availability requests it
// holds at the same time, which shows both that the limit is not passed and that it is used. A
// limit of 10 can reach no more than the 6 properties there are.
TEST(Galileo, AtMostTheConcurrencyOfWorkersAtOnce) {
    struct Case {
        int concurrency, expectedMost;
    } cases[] = {{1, 1}, {3, 3}, {10, 6}, {0, 1}};  // a limit below 1 still lets one run, never all at once
    std::string props;
    for (int i = 0; i < 6; ++i) props += Prop("H" + std::to_string(i), "1 MAIN ST", "LV", "LV" + std::to_string(i), "");
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        std::mutex m;
        std::condition_variable cv;
        int inFlight = 0, most = 0, answered = 0;
        site.ServeWith("/gws/XmlSelect", [&](const rf::test::FakeRequest& r) -> std::string {
            // The index is answered before the lock and outside the count, as no worker sends it.
            if (IsIndex(r)) return Index(props, "N", "6");
            std::unique_lock<std::mutex> lock(m);
            // The peak is taken on arrival, before the wait, so it stands even if the wait runs
            // into its time limit. With a limit of 3 the first two requests wait and the third
            // brings the number to 3 and lets go. The 200 ms keep the last requests from waiting
            // for companions that will not come.
            most = std::max(most, ++inFlight);
            cv.notify_all();
            // Held until as many as may run are in flight (or a short while), so the limit is reached.
            cv.wait_for(lock, 200ms, [&] { return inFlight >= c.expectedMost; });
            --inFlight;
            ++answered;
            return Availability(Rate("5000", "BAR", {}));
        });
        Search s;
        s.ctx.nGalileoConcurrency = c.concurrency;
        EXPECT_EQ(SearchGalileo(&s.ctx), 6) << c.concurrency;
        // The search returned only once every worker had ended and was joined.
        EXPECT_EQ(WorkerThreads::Instance().LiveCount(), 0u);
        // Handlers write these numbers under the mutex, so they are read under it too, although no
        // worker is left by now.
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(answered, 6) << c.concurrency;
        EXPECT_EQ(most, c.expectedMost) << c.concurrency;
        // The count of running workers has to be back at 0; one left over would take a place from
        // later workers.
        EXPECT_EQ(s.ctx.nGalileoWorkers, 0);
    }
}

// Cancels while workers are in the middle of their requests. Eight properties, a second index page
// and a continuation in each availability reply leave plenty that could still be asked for, so
// work that went on after the cancel would show in the numbers.
TEST(Galileo, ACancelledSearchFreesItsRecordsAndLeavesNoThreadBehind) {
    rf::test::FakeSite site;
    std::string props;
    for (int i = 0; i < 8; ++i) props += Prop("H" + std::to_string(i), "1 MAIN ST", "LV", "LV" + std::to_string(i), "");
    Search s;
    // Atomic because two workers may be served at the same time, and the test reads it afterwards.
    std::atomic<int> availability{0};
    site.ServeWith("/gws/XmlSelect", [&](const rf::test::FakeRequest& r) -> std::string {
        if (IsIndex(r)) return Index(props, "Y", "8");
        // Follow-up requests count here as well as first ones. The flag is set inside the third
        // one, before its reply is returned, so that worker sees the cancel as soon as it has its
        // answer.
        if (++availability == 3) s.ctx.bCancel = 1;  // while the third property is asked for
        return Availability(Rate("5000", "BAR", {}), "<HotelInsideAvailMore>x</HotelInsideAvailMore>");
    });
    s.ctx.nGalileoConcurrency = 2;
    const auto start = std::chrono::steady_clock::now();
    const int count = SearchGalileo(&s.ctx);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(WorkerThreads::Instance().LiveCount(), 0u);
    s.Collect();
    // The returned count has to agree with the records that were really delivered; those given up
    // at the cancel are not in it.
    EXPECT_EQ(static_cast<int>(s.records.size()), count);
    EXPECT_LE(count, 2);                       // the workers of the first properties at most
    EXPECT_LE(availability.load(), 4);         // no request once cancelled, no continuation
    // One index page plus the availability requests is all there may be, so this also shows that
    // the second page was not asked for, though the first reply said "Y".
    EXPECT_EQ(site.Requests().size(), 1u + availability.load());  // and no second page
    EXPECT_EQ(s.ctx.nGalileoWorkers, 0);
}

// A record is posted for each property marker found, even if the rest is missing, and a rate that
// cannot be read leaves its nights at 0. The worker path is used, so the stored rates 5000 and
// 6000 of the index do not show in the results: "an empty availability" posts 2 records at 0.
TEST(Galileo, DamagedRepliesPostWhatCanBeReadAndEnd) {
    const std::string good = Prop("Good Inn", "1 MAIN ST", "LV", "LV1", "5000");
    const std::string page = Index(good + Prop("Second Inn", "2 MAIN ST", "LV", "LV2", "6000"), "N", "2");
    struct Case {
        const char* what;
        std::string index, availability;
        int count;
        double firstNight;  // of the first record, when there is one
    } cases[] = {
        {"an empty index", "", "", 0, 0},
        {"no properties", Index("", "N", "0"), "", 0, 0},
        {"cut in a property", page.substr(0, page.find("<City>", page.find("Second"))),
         Availability(Rate("5000", "BAR", {})), 2, 50},
        {"cut in a name", page.substr(0, page.find("Good") + 2), "", 1, 0},
        {"a property marker alone", "<PropsRecords>", "", 1, 0},
        {"an empty availability", page, "", 2, 0},
        {"a cut rate", page, Availability(Rate("7000", "BAR", {"BEST"})).substr(0, 60), 2, 0},
        {"a rate without digits", page, Availability(Rate("$$", "BAR", {"BEST"})), 2, 0},
        {"a rate without its amount", page, "<HotelRate><BIC>X</BIC></HotelRate>", 2, 0},
        {"a description never closed", page, "<HotelRate><VStoredRateAmt>7000</VStoredRateAmt><HotelRateDescription><Desc>AAA",
         2, 70},
        {"a continuation never closed", page, Availability(Rate("7000", "BAR", {}), "<HotelInsideAvailMore><x>"), 2, 70},
        {"a continuation that repeats itself", page,
         Availability(Rate("7000", "BAR", {}), "<HotelInsideAvailMore>same</HotelInsideAvailMore>"), 2, 70},
    };
    // For "a cut rate" 51 bytes come before the HotelRate tag, so a reply of 60 bytes ends inside
    // that tag and no amount is left to read. "Cut in a property" loses the second record from its
    // city on; it is posted all the same, and the first gets its 50.00.
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.ServeWith("/gws/XmlSelect", [&](const rf::test::FakeRequest& r) -> std::string {
            // The reply does not depend on the property or on whether it is a follow-up. In the
            // last case the follow-up therefore brings the same continuation again, and the search
            // has to notice this by itself to come to an end.
            return IsIndex(r) ? c.index : c.availability;
        });
        Search s;
        EXPECT_EQ(SearchGalileo(&s.ctx), c.count) << c.what;
        s.Collect();
        if (!s.records.empty()) {
            EXPECT_DOUBLE_EQ(s.records[0]->pNightlyRates[0], c.firstNight) << c.what;
        }
        // Every availability thread ends: at most the request and one follow-up per property.
        EXPECT_LE(site.Requests().size(), 1u + 2u * c.count) << c.what;
    }
}

// A record takes about 480 bytes, so 5 MiB hold nearly 10,900 of them. LowestStoredRate and
// PropsRecords are left without end tags. A reader that looked for a missing end tag through the
// rest of the page for each record would take time growing with the square of the size and run
// past the 3 seconds.
TEST(Galileo, AHugeIndexIsReadInOnePass) {
    std::string props;
    props.reserve(5u << 20);
    for (int i = 0; props.size() < (5u << 20); ++i)
        props += "<PropsRecords><PropsName>H" + std::to_string(i) + "</PropsName><Filler>" + std::string(400, 'x') +
                 "</Filler><LowestStoredRate>1234";  // every element left open
    const std::string page = Index(props, "N", "1");
    rf::test::FakeSite site;
    site.ServeWith("/gws/XmlSelect", [&](const rf::test::FakeRequest& r) -> std::string {
        // Quick mode may ask for descriptions, as these records have no address. The reply nests
        // one AddrLine in another, so it is itself not in regular form.
        return IsIndex(r) ? page : "<AddrLine><AddrLine>1 MAIN ST</AddrLine></AddrLine>";
    });
    Search s;
    s.ctx.bAliasMode = 1;
    const auto start = std::chrono::steady_clock::now();
    const int count = SearchGalileo(&s.ctx);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // TotCnt says 1, but the count follows the records found in the page.
    EXPECT_GT(count, 10000);
    s.Discard();
}

// Checks two files: the log of requests and replies named after the search ID, and the trace of
// steps that the search and its threads write. The search is kept to one property, so each trace
// line is expected exactly once.
TEST(Galileo, RequestLogMasksTheServiceSecretsAndTheTraceFollowsTheThreads) {
    FakeService service;
    service.pages["first"] = Index(Prop("A", "1 MAIN ST", "LV", "LV1", "5000"), "N", "1");
    service.availability["LV1"] = Availability(Rate("5000", "BAR", {}));
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 77;
    g_bDebugGalileo = 1;
    g_bDebugHeap = 1;
    EXPECT_EQ(SearchGalileo(&s.ctx), 1);

    const std::string log = rf::test::ReadFixtureFile(folder + "GalileoDebug-77.dbg");
    const std::string separator = "\r\n\r\n<!-- Galileo Debug Separator for Roomfinch -->\r\n\r\n";
    const auto requests = service.site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The expected log comes from the bodies that were really sent, with the profile replaced by
    // eight asterisks. The masking thus touches the log and not the request, whose unmasked text
    // is compared elsewhere.
    std::string index = requests[0].body, availability = requests[1].body;
    ReplaceAll(index, "ROOMFINCHPROFILE01", "********");
    ReplaceAll(availability, "ROOMFINCHPROFILE01", "********");
    // The separator comes before a request, and the reply follows its request directly, with a
    // bare status line and no headers. Index and availability stand in the order they were sent.
    EXPECT_EQ(log, separator + index + "HTTP/1.1 200 \r\n\r\n" + service.pages["first"] + separator + availability +
                       "HTTP/1.1 200 \r\n\r\n" + service.availability["LV1"]);
    EXPECT_EQ(log.find("ROOMFINCHPROFILE01"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "Roomfinch.Semaphore"));  // taken and given back

    // The order in this list is one possible run, good for comparing which lines occur. What is
    // certain about their order is checked further down.
    std::string expected;
    for (const char* line : {"About to end main thread", "About to allocate HOTEL_ROOM_INFO", "About to start 1st thread",
                             "End of main loop", "About to end wait loop", "GetCA start", "Done with wait loop",
                             "Posting pRoomInfo", "Looking for another page of data", "Ending the sessions"})
        expected += std::string("DEBUG: ") + line + " (OK - heap is fine)\r\n";
    // The threads' lines interleave with the search's; each thread keeps its own order.
    const std::string trace = rf::test::ReadFixtureFile(folder + "GalileoDebug.dbg");
    std::vector<std::string> got, want;
    // One loop splits both texts into lines. The cast gives the two strings one pointer type for
    // the list; they are read and not changed. Each line must end with CR LF, since the scan steps
    // over that pair to find the next start.
    for (std::string* t : {&const_cast<std::string&>(trace), &expected}) {
        std::vector<std::string>& out = t == &expected ? want : got;
        for (std::size_t p = 0; p < t->size();) {
            std::size_t e = t->find("\r\n", p);
            out.push_back(t->substr(p, e - p));
            p = e + 2;
        }
    }
    // Sorted copies compare the lines without their order, so a missing, doubled or extra line
    // fails while the interleaving of threads does not. The unsorted list is kept for the checks
    // of order.
    std::vector<std::string> sortedGot = got, sortedWant = want;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(sortedGot, sortedWant);
    // Compares the first places of two lines. A missing second line would count as coming later,
    // so this says something only together with the comparison of the sorted lines above.
    auto before = [&](const char* a, const char* b) {
        auto at = [&](const char* l) { return std::find(got.begin(), got.end(), std::string("DEBUG: ") + l + " (OK - heap is fine)"); };
        return at(a) < at(b);
    };
    // Each pair is a step that has to come before the other however the threads interleave. Pairs
    // without a fixed order are left out.
    EXPECT_TRUE(before("About to end main thread", "About to allocate HOTEL_ROOM_INFO"));
    EXPECT_TRUE(before("About to start 1st thread", "About to end wait loop"));
    EXPECT_TRUE(before("GetCA start", "Done with wait loop"));
    EXPECT_TRUE(before("Posting pRoomInfo", "Looking for another page of data"));
    // Nothing may be traced after this line: a worker still running at the end of the search could
    // write one.
    EXPECT_EQ(got.back(), "DEBUG: Ending the sessions (OK - heap is fine)");
}
