// The Expedia engine through the transport test seam, on hand-written pages of the site.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "search/engines/Expedia.h"
#include "search/engines/ExpediaParts.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;
using namespace rf::expedia;

namespace {

// Page texts live as files under the fixtures folder, so a test that needs a variation changes the
// string after it was read.
std::string Fixture(const std::string& name) { return ReadFileText(std::string(RF_FIXTURES_DIR) + "/expedia/" + name); }

// Reads one value out of a form body sent by the engine, as it was written there, without
// decoding. The first "key=" in the body wins, even as the tail of a longer key. For the last
// value find returns npos, and the huge length makes substr run to the end. A missing key gives an
// empty string.
std::string ValueOf(const std::string& body, const std::string& key) {
    std::size_t p = body.find(key + "=");
    if (p == std::string::npos) return {};
    p += key.size() + 1;
    return body.substr(p, body.find('&', p) - p);
}

// The site, answered from memory: the search form, two result pages, rate details, hotel information.
class FakeExpedia : public rf::test::FakeSite {
public:
    using Request = rf::test::FakeRequest;
    // The stay total that the rate-detail page shows, by the htid of the request. The engine gets
    // its taxes by subtraction: 1,400.00 less 1,250.00 for hotel 1001 is 150.00, and 196.00 less
    // 178.00 for 2002 is 18.00. An id that is not listed gets an empty total.
    std::map<std::string, std::string> totals = {{"1001", "1,400.00"}, {"2002", "196.00"}, {"4001", "130.02"}};
    std::string firstPage = Fixture("results1.html");
    std::string secondPage = Fixture("results2.html");
    std::string infoPage = Fixture("hotelinfo.html");
    int busyReplies = 0;  // "cannot complete" answers before the first page

    // The handlers capture this and read the page members when a request arrives. A test can
    // therefore replace a page or a total after construction, but the object must not be moved or
    // copied while it serves.
    FakeExpedia() {
        ServeWith("/pub/agent.dll?itty=", [this](const Request&) {
            // Each busy answer uses up one of the count, so the engine reaches the real page after
            // exactly that many retries.
            if (busyReplies > 0) {
                --busyReplies;
                return Fixture("busy.html");
            }
            return firstPage;
        });
        ServeWith("/pub/agent.dll?qscr=htwv&page=2", [this](const Request&) { return secondPage; });
        ServeWith("/pub/agent.dll?qscr=rdtl", [this](const Request& r) {
            std::string page = Fixture("ratedetail.html");
            // The fixture holds the word TOTAL where the amount belongs. It must be there: replace
            // throws when find comes back with npos.
            page.replace(page.find("TOTAL"), 5, totals[ValueOf(r.body, "htid")]);
            return page;
        });
        ServeWith("/pub/agent.dll?qscr=dspv", [this](const Request&) { return infoPage; });
        Serve("", "<HTML>not found</HTML>");
    }
};

// A run with its context and message window, for two adults and two nights from 14 March 2009. The
// constructor resets the Expedia globals, so a test has to change them after it has built its
// Search, or the change is lost. The time zone is fixed because the stay's dates are local.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("Expedia", 17) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "178276 Las Vegas";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        g_bTaxIncluded = 1;
        g_bUseExpediaLink = 0;
        g_strExpediaURL.clear();
        g_bDebugExpedia = 0;
    }
    // The records posted, in order, and the message ids in order.
    void Collect() {
        // After the base class has sorted the messages into records and ids, every message is
        // checked to carry this run's context id, by which a receiver tells searches apart.
        EngineRun::Collect();
        for (int id : contextIds) EXPECT_EQ(id, ctx.nContextId);
    }
};

}  // namespace

// The reference run, with the default context. Page 1 gives Grand Canyon, Desert Inn and Oasis
// Suites, page 2 gives Lucky Lodge, and each takes a different way to its price or tax. The other
// tests change one setting or one page and can be read against these numbers.
TEST(Expedia, TwoPageResultExactRecords) {
    FakeExpedia site;
    Search s;
    EXPECT_EQ(SearchExpedia(&s.ctx), 4);  // hotels with a record, not records
    s.Collect();
    // The first-rate signal comes directly before the first record. Each page ends with its own
    // page-done message, after the records of that page.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Grand Canyon & Spa");
    EXPECT_EQ(a.nTravelSiteID, 17);
    EXPECT_EQ(a.nNights, 2);
    // One price for each night, which need not be equal; the subtotal is their sum, 120 + 1130 =
    // 1250.
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{120.0, 1130.0}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1250.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 1400.0);  // the site's total
    EXPECT_DOUBLE_EQ(a.dTaxes, 150.0);
    EXPECT_EQ(a.bExpediaPromotion, 1);
    EXPECT_EQ(a.bExpediaSpecialRate, 1);
    EXPECT_EQ(a.szRoomType, "Deluxe King");
    EXPECT_EQ(a.nExpediaRank, 1);
    EXPECT_EQ(a.nExpediaStars, 4);
    // The address is not read in this mode, so the state holds the reader's "n/a" while the street
    // below is empty.
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.BookingKind, 1);
    EXPECT_EQ(
        a.pszBooking,
        "<HTML>\r\n<BODY OnLoad=\"document.forms[0].submit()\">\r\n\r\n"
        "<FORM NAME=RDtl METHOD=POST ACTION=\"http://www.expedia.test/pub/agent.dll?qscr=rdtl&itid=&itdx=&itty=\">"
        "\r\n<INPUT TYPE=HIDDEN NAME=hwrq VALUE=\"HWRQ-1\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=htid VALUE=\"1001\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=hart VALUE=\"H1A\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=oldr VALUE=\"OLD 1\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=rfrr VALUE=\"R1A\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=mony VALUE=\"\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=have VALUE=\"\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=tspn VALUE=\"1-800-555-0199\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=ihtl VALUE=\"I1A\">\r\n"
        "<INPUT TYPE=HIDDEN NAME=smgt VALUE=\"S1A\">\r\n"
        "</FORM>\r\n");
    EXPECT_TRUE(a.szStreet.empty());  // the address is read in alias mode only

    const HOTEL_ROOM_INFO& b = *s.records[1];  // the senior room was refused
    EXPECT_EQ(b.szHotelName, "Desert Inn");
    EXPECT_EQ(b.szRoomType, "Standard Queen");
    // A single price on the page is the rate of one night and is copied to both: 89 twice makes
    // the subtotal of 178.
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{89.0, 89.0}));
    EXPECT_DOUBLE_EQ(b.dSubtotal, 178.0);
    EXPECT_DOUBLE_EQ(b.dTaxes, 18.0);
    EXPECT_EQ(b.bExpediaPromotion, 0);
    EXPECT_EQ(b.bExpediaSpecialRate, 0);
    EXPECT_EQ(b.nExpediaRank, 2);
    EXPECT_EQ(b.nExpediaStars, 3);

    const HOTEL_ROOM_INFO& c = *s.records[2];  // from the hotel-information page (the AAA room refused)
    EXPECT_EQ(c.szHotelName, "Oasis Suites");
    EXPECT_EQ(c.szRoomType, "Two Queens");
    EXPECT_EQ(c.pNightlyRates, (std::vector<double>{80.0, 80.0}));
    EXPECT_DOUBLE_EQ(c.dSubtotal, 160.0);
    // No rate-detail request goes out for a room found on the information page, so there is no
    // site total to subtract from. The tax is a rate times the subtotal: 160 x 0.128588 is about
    // 20.57.
    EXPECT_DOUBLE_EQ(c.dTaxes, 160.0 * 0.128588);
    EXPECT_DOUBLE_EQ(c.dTotal, 160.0 + 160.0 * 0.128588);
    // The information page has been fetched for the price anyway, so its address is filled in even
    // outside alias mode.
    EXPECT_EQ(c.szStreet, "125 E Harmon Ave");
    EXPECT_EQ(c.szCity, "Las Vegas");
    EXPECT_EQ(c.szState, "NV");
    EXPECT_EQ(c.szZip, "89109");
    EXPECT_EQ(c.nExpediaRank, 3);
    EXPECT_EQ(c.nExpediaStars, 2);
    // The form for a room of the information page has other fields than the one above: it carries
    // the page's waiting text in spsh, and has no tspn, ihtl or smgt. The values come from the
    // four-value RD call.
    EXPECT_NE(c.pszBooking.find("<INPUT TYPE=HIDDEN NAME=htid VALUE=\"3001\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=hart VALUE=\"H3A\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=oldr VALUE=\"OLD3\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=rfrr VALUE=\"R3A\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=spsh VALUE=\"Searching page one\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=mony VALUE=\"\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=have VALUE=\"\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=spsi VALUE=\"\">\r\n"
                                "<INPUT TYPE=HIDDEN NAME=rwid VALUE=\"\">\r\n</FORM>\r\n"),
              std::string::npos);

    const HOTEL_ROOM_INFO& d = *s.records[3];  // page 2; the bargain hotel gives nothing
    EXPECT_EQ(d.szHotelName, "Lucky Lodge");
    // The site's total 130.02 gives taxes of 0.02, not above 0.1: not believed, the tax-rate rule holds.
    EXPECT_DOUBLE_EQ(d.dTaxes, (0.1 + 0.0346) * 130.0);
    // The rule adds a fixed part to the context's rate: 0.1346 x 130 = 17.498, which makes a total
    // of 147.498.
    EXPECT_DOUBLE_EQ(d.dTotal, 130.0 + (0.1 + 0.0346) * 130.0);
    EXPECT_EQ(d.nExpediaRank, 4);

    // The requests, in order, with their exact bodies.
    auto rq = site.Requests();
    // The search, the details of 1001 and 2002, the information page of 3001, the second page and
    // the details of 4001. Each hotel is finished before the next one is begun, and a page before
    // the next page.
    ASSERT_EQ(rq.size(), 6u);
    EXPECT_EQ(rq[0].host, "www.expedia.test");
    EXPECT_EQ(rq[0].target, "/pub/agent.dll?itty=&itid=&itdx=&plmd=8");
    // The search key is percent-encoded here, with its space as %20, and the dates have no leading
    // zeros. The booking requests further down send the site's own values unencoded, as in "OLD
    // 1".
    EXPECT_EQ(rq[0].body,
              "fpri=1&aasl=&nwiw=0&oloc=&hsls=1&qscr=htwv&stat=1&ploc=&wsds=&sopt=1&srby=1&subm=1&pkdr1=0&pkdr2=0"
              "&pkdr3=0&rwid=&dmap=&rfrr=&loid=178276%20Las%20Vegas&locn=&lcmd=8&lcmp=8&strt1=&city1=&stnm1=&zipc1="
              "&hood1=&cnty1=4&date1=3/14/2009&date2=3/16/2009&infs=&chid=0&name=&crom=1&cadu1=2&ckdr1=0&cadu2=0"
              "&ckdr2=0&cadu3=0&ckdr3=0&ages1=-1&ages2=-1&ages3=-1&ages4=-1&ages5=-1&ages6=-1&ageb1=-1&ageb2=-1"
              "&ageb3=-1&ageb4=-1&ageb5=-1&ageb6=-1&agec1=-1&agec2=-1&agec3=-1&agec4=-1&agec5=-1&agec6=-1&star=0");
    // The header is searched for in the raw lines because other headers may stand before or after
    // it.
    bool cookieHeader = false;
    for (const auto& h : rq[0].headers) cookieHeader |= h.find("Cookie: jscript=1") != std::string::npos;
    EXPECT_TRUE(cookieHeader);
    EXPECT_EQ(rq[1].target, "/pub/agent.dll?qscr=rdtl&itid=&itdx=&itty=");
    EXPECT_EQ(rq[1].body,
              "hwrq=HWRQ-1&htid=1001&hart=H1A&oldr=OLD 1&rfrr=R1A&mony=&have=&tspn=1-800-555-0199&ihtl=I1A&smgt=S1A");
    EXPECT_EQ(ValueOf(rq[2].body, "htid"), "2002");
    EXPECT_EQ(rq[3].target, "/pub/agent.dll?qscr=dspv&flag=i");
    // The hotel's information is asked for with the values of its own link on the result page;
    // hwrq is that of the page the hotel was listed on.
    EXPECT_EQ(rq[3].body, "hwrq=HWRQ-1&htid=3001&rfrr=R3&crti=C3&favl=F3&htsd=&flag=&fgds=&ihtl=&smgt=");
    EXPECT_EQ(rq[4].target, "/pub/agent.dll?qscr=htwv&page=2");
    EXPECT_EQ(rq[4].body,
              "hwrq=HWRQ-1&srow=11&fmap=F2&hsls=H2&rfrr=R2&gobt=G2&wsds=&spsh=Expedia is searching for accommodations."
              " Please wait.&lmap=&hlbl=0&clvl=&plbl=0&xofs=&yofs=&spsi=&xctr=&yctr=&mofx=&mofy=&altg=&msrt=&cadt=1"
              "&ckid=0&ages1=&ages2=&ages3=&ages4=&rwid=&date1=3/14/2009&date2=3/16/2009&chid=0&name=");
    EXPECT_EQ(ValueOf(rq[5].body, "htid"), "4001");
    // Each result page brings its own hwrq. Requests for a hotel on page 2 must use the new one;
    // the one kept from page 1 belongs to the earlier list.
    EXPECT_EQ(ValueOf(rq[5].body, "hwrq"), "HWRQ-2");
}

// Desert Inn lists a senior room ahead of its standard room. With the senior rate asked for it is
// posted too, which makes five records, but the result stays 4 because hotels are counted and not
// rooms.
TEST(Expedia, DiscountRoomsPostOnlyWhenAsked) {
    FakeExpedia site;
    Search s;
    s.ctx.bSeniorRate = 1;
    EXPECT_EQ(SearchExpedia(&s.ctx), 4);
    s.Collect();
    ASSERT_EQ(s.records.size(), 5u);
    EXPECT_EQ(s.records[1]->szRoomType, "Senior Discount Room");
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{59.0, 59.0}));
    EXPECT_EQ(s.records[1]->nExpediaRank, 2);
    EXPECT_EQ(s.records[2]->nExpediaRank, 2);  // both rooms of one hotel share its rank
}

// The signal belongs to the first hotel and not to the first record: it precedes each room until
// that hotel is done. A receiver must be ready to get it more than once.
TEST(Expedia, FirstRateSignalRepeatsForEachRoomOfTheFirstHotel) {
    FakeExpedia site;
    // One hotel with two rooms, single layout.
    site.firstPage =
        "Hwrq=\"Q\"<FORM NAME=RDtl ACTION=\"/pub/r\"><FONT CLASS=HotNm>Twin</FONT>"
        "<FONT SIZE=-2 CLASS=small>&nbsp;One</FONT><B>$50.00</B>RD(1,'a','b',c,d,e,"
        "<FONT SIZE=-2 CLASS=small>&nbsp;Two</FONT><B>$60.00</B>RD(2,'a','b',c,d,e,</HTML>";
    Search s;
    s.ctx.bQuickSearch = 1;  // no rate-detail requests
    EXPECT_EQ(SearchExpedia(&s.ctx), 1);
    s.Collect();
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    // $50 a night for two nights is 100, and 0.1346 x 100 = 13.46.
    EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, (0.1 + 0.0346) * 100.0);  // quick search: no detail request
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST(Expedia, PerNightLayoutWithAnUnpricedNight) {
    FakeExpedia site;
    const std::string cell = "<TD BGCOLOR=#EEEEEE ALIGN=CENTER WIDTH=7% NOWRAP>";
    // The szARL text ahead of the rooms selects the layout with one cell per night. The second
    // night has words where the price should be.
    site.firstPage =
        "<FORM NAME=RDtl ACTION=\"/pub/r\"><FONT CLASS=HotNm>Night Owl</FONT>szARL"
        "<FONT SIZE=-2 CLASS=small>&nbsp;Room</FONT>" +
        cell + "<FONT SIZE=-1><B>$99.00</B></FONT>" + cell + "<FONT SIZE=-1>Sold out</FONT>RD(1,'a','b',c,d,e,</HTML>";
    Search s;
    // With one of two nights unpriced the room has no valid subtotal, so it is not posted and the
    // hotel does not count.
    EXPECT_EQ(SearchExpedia(&s.ctx), 0);
    s.Collect();
    EXPECT_TRUE(s.records.empty());
    EXPECT_EQ(site.Requests().size(), 1u);  // per-night layout: no hotel-information request

    // In alias mode the record is posted anyway, with the night left at 0 and no price.
    FakeExpedia site2;
    site2.firstPage = site.firstPage;
    Search alias;
    alias.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchExpedia(&alias.ctx), 1);
    alias.Collect();
    ASSERT_EQ(alias.records.size(), 1u);
    EXPECT_EQ(alias.records[0]->pNightlyRates, (std::vector<double>{99.0, 0.0}));
    EXPECT_DOUBLE_EQ(alias.records[0]->dSubtotal, 0.0);
    // The record serves for its name and address here; a room without a price gets no booking
    // page.
    EXPECT_TRUE(alias.records[0]->pszBooking.empty());
}

TEST(Expedia, RetriesWhileTheSiteCannotCompleteTheRequest) {
    FakeExpedia site;
    site.busyReplies = 2;
    Search s;
    EXPECT_EQ(SearchExpedia(&s.ctx), 4);
    // One pause of a second after each busy answer and none after the good one. The fake site
    // records the pauses.
    EXPECT_EQ(site.Pauses(), (std::vector<long long>{1000, 1000}));
    auto rq = site.Requests();
    EXPECT_EQ(rq[0].body, rq[2].body);  // the same request again
    s.Collect();
    // A busy answer is closed with a page-done message like any other page, so these two arrive
    // before any rate does.
    EXPECT_EQ(s.ids[0], WM_SITE_PAGE_DONE);
    EXPECT_EQ(s.ids[1], WM_SITE_PAGE_DONE);
}

TEST(Expedia, NoSuchPropertiesWithANameReturnsZero) {
    FakeExpedia site;
    site.firstPage = Fixture("noproperties.html");
    Search s;
    s.ctx.szCurrentHotelName = "Tom & Jerry Inn";
    EXPECT_EQ(SearchExpedia(&s.ctx), 0);
    // The ampersand of the name must be encoded, or the site would read the name as ending at
    // "Tom".
    EXPECT_NE(site.Requests()[0].body.find("&name=Tom%20%26%20Jerry%20Inn&"), std::string::npos);
    s.Collect();
    // The site's "no match" ends the run at once: not even a page-done message is posted.
    EXPECT_TRUE(s.ids.empty());

    // Said on a later page, it still gives 0, although the first page posted records.
    FakeExpedia later;
    later.secondPage = Fixture("noproperties.html");
    Search s2;
    s2.ctx.szCurrentHotelName = "Grand";
    EXPECT_EQ(SearchExpedia(&s2.ctx), 0);
    s2.Collect();
    // The records of page 1 were posted before the answer was known and are not taken back, so a
    // return value of 0 does not mean that nothing arrived.
    EXPECT_EQ(s2.records.size(), 3u);
}

TEST(Expedia, TopHotelModeListsNamesInOrder) {
    FakeExpedia site;
    Search s;
    // A count above zero turns the search into a plain list of hotels in the site's order, which
    // stops as soon as the count is reached.
    s.ctx.nTopHotelCount = 2;
    EXPECT_EQ(SearchExpedia(&s.ctx), 2);
    s.Collect();
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0]->szHotelName, "Grand Canyon & Spa");
    EXPECT_EQ(s.records[0]->nExpediaRank, 1);
    EXPECT_EQ(s.records[0]->nExpediaStars, 4);
    EXPECT_EQ(s.records[0]->bExpediaSpecialRate, 1);
    // The list reads name, rank, stars and the special-rate logo, but no prices, so it needs no
    // request beyond the result page.
    EXPECT_DOUBLE_EQ(s.records[0]->dTotal, 0.0);
    EXPECT_EQ(s.records[1]->szHotelName, "Desert Inn");
    EXPECT_EQ(s.records[1]->nExpediaRank, 2);
    EXPECT_EQ(site.Requests().size(), 1u);

    FakeExpedia all;
    Search many;
    many.ctx.nTopHotelCount = 10;  // more than listed: both pages, every hotel
    // Five against the four of a priced search: the bargain hotel on page 2 has no record there
    // but is listed here.
    EXPECT_EQ(SearchExpedia(&many.ctx), 5);
}

TEST(Expedia, CancelMidRunStopsRequestsAndPosts) {
    FakeExpedia site;
    Search s;
    // The hook sets the cancel flag while the details of the second hotel are being fetched, which
    // is the hardest moment: its price is already read and its record nearly ready to post.
    site.onRequest = [&](const FakeExpedia::Request& r) {
        if (r.target.rfind("/pub/agent.dll?qscr=rdtl", 0) == 0 && ValueOf(r.body, "htid") == "2002") s.ctx.bCancel = 1;
    };
    EXPECT_EQ(SearchExpedia(&s.ctx), 1);
    s.Collect();
    EXPECT_EQ(s.records.size(), 1u);  // the second hotel's record is dropped, nothing follows
    // The search and two rate details. Neither the third hotel's information page nor the second
    // result page is asked for.
    EXPECT_EQ(site.Requests().size(), 3u);
    for (unsigned id : s.ids) EXPECT_NE(id, WM_SITE_PAGE_DONE);
}

TEST(Expedia, PartnerContexts) {
    {  // tag 1: pages, but no rank
        FakeExpedia site;
        Search s;
        s.ctx.nPartnerTag = 1;
        EXPECT_EQ(SearchExpedia(&s.ctx), 4);
        s.Collect();
        // The rank stays 0 for this partner although both pages are read in the usual order.
        for (auto& r : s.records) EXPECT_EQ(r->nExpediaRank, 0);
        for (auto& r : s.records) EXPECT_EQ(r->nPartnerTag, 1);
    }
    {  // a batch row: first page only; cancellation policies and the site's figures as they stand
        FakeExpedia site;
        site.totals["1001"] = "1,250.05";
        Search s;
        s.ctx.nPartnerTag = 7;
        s.ctx.bGetCancelPolicy = 1;
        EXPECT_EQ(SearchExpedia(&s.ctx), 3);
        s.Collect();
        ASSERT_GE(s.records.size(), 1u);
        // 1,250.05 less 1,250.00 leaves 0.05. An ordinary search does not believe taxes of 0.1 or
        // less and applies the tax rate, as for Lucky Lodge; a batch row keeps the difference.
        EXPECT_NEAR(s.records[0]->dTaxes, 0.05, 1e-9);
        EXPECT_EQ(s.records[0]->szCancellationPolicy, "Standard $25 fee/24 hours cancellation window");
        // The refused senior room goes to a partner that asks for policies, unpriced.
        EXPECT_EQ(s.records.size(), 4u);
        // A subtotal of 0 marks the refused room, which is posted for its policy only. It makes
        // four records out of three hotels.
        EXPECT_DOUBLE_EQ(s.records[1]->dSubtotal, 0.0);
        for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("page=2"), std::string::npos);
    }
}

// The street of this hotel is empty in the reference run. In alias mode the rate-detail page,
// fetched otherwise for its total, also supplies the address.
TEST(Expedia, AliasModeReadsTheAddressOfTheRateDetailPage) {
    FakeExpedia site;
    Search s;
    s.ctx.bAliasMode = 1;
    s.ctx.bQuickSearch = 1;  // alias mode asks for the details anyway
    SearchExpedia(&s.ctx);
    s.Collect();
    ASSERT_GE(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szStreet, "3570 Las Vegas Blvd S and Flamingo Rd");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109-432");  // nine characters at most
    // One record per hotel in alias mode; the senior room is not filtered, so it is Desert Inn's.
    EXPECT_EQ(s.records[1]->szRoomType, "Senior Discount Room");
    EXPECT_EQ(s.records.size(), 4u);
}

TEST(Expedia, LinkBookingForConsumers) {
    FakeExpedia site;
    Search s;
    // Both globals are set after Search was built, since its constructor clears them. The link is
    // used together with the consumer flag.
    g_bUseExpediaLink = 1;
    g_strExpediaURL = "http://link.test/book?aff=1";
    s.ctx.bConsumer = 1;
    s.ctx.nChildren = 2;
    SearchExpedia(&s.ctx);
    s.Collect();
    ASSERT_GE(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->BookingKind, 0);
    // The link has its own date form, with two digits each for month, day and year, where the
    // search form sends 3/14/2009. Each child is given the age of 10, so two children add two age
    // fields.
    EXPECT_EQ(s.records[0]->pszBooking,
              "http://link.test/book?aff=1&HotelID=1001&InDate=03/14/09&OutDate=03/16/09&NumAdult=2&NumChild=2"
              "&Child1Age=10&Child2Age=10");
    // A link booking has no booking query: taxes by the tax-rate rule, no detail request.
    EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, (0.1 + 0.0346) * 1250.0);
    for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("rdtl"), std::string::npos);
    // Consumers get no hotel-information request.
    for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("dspv"), std::string::npos);
    // The globals outlive the test and would otherwise turn later tests in the same program into
    // link bookings.
    g_bUseExpediaLink = 0;
    g_strExpediaURL.clear();
}

TEST(Expedia, SiteValuesAreEscapedInBookingPagesAndSentAsTheyAre) {
    // Values of the site's booking calls that would end an attribute or open a tag.
    const std::string head = "Hwrq=\"Q&1\" Sp=\"wait <now>\" <FORM NAME=RDtl ACTION=\"/pub/r\">";
    struct Case {
        const char* what;
        std::string page, info;
        // Switches the case to a link booking, which needs the global, the link address and the
        // consumer flag together.
        bool link;
        // Pieces the booking must contain. In a page the characters &, ", < and > turn into
        // entities. In a link the id is URL-encoded, so "7&x=1 2" becomes 7%26x%3D1+2 and cannot
        // add a parameter of its own.
        std::vector<std::string> inBooking;
        std::string secondBody;  // the next request's body: the values as the site wrote them
    } cases[] = {
        {"result page",
         head + "<FONT CLASS=HotNm>Quote Inn</FONT><FONT SIZE=-2 CLASS=small>&nbsp;Room</FONT><B>$50.00</B>"
                "RD(7\"><S>,'a&b','o<d',r,i,s,</HTML>",
         "",
         false,
         {"NAME=hwrq VALUE=\"Q&amp;1\">", "NAME=htid VALUE=\"7&quot;&gt;&lt;S&gt;\">", "NAME=hart VALUE=\"a&amp;b\">",
          "NAME=oldr VALUE=\"o&lt;d\">"},
         "hwrq=Q&1&htid=7\"><S>&hart=a&b&oldr=o<d&rfrr=r&mony=&have=&tspn=1-800-555-0199&ihtl=i&smgt=s"},
        {"hotel information",
         head + "<FONT CLASS=HotNm>Info Inn</FONT>Rooms/units <B>may</B> be available HD(31,R,F,C,0)</HTML>",
         "<FONT SIZE=-2 CLASS=small>&nbsp;Suite</FONT><B>$80.00</B>RD( 9\"x, 'h<1','o&2',r\">)</HTML>",
         false,
         {"NAME=htid VALUE=\"9&quot;x\">", "NAME=hart VALUE=\"h&lt;1\">", "NAME=oldr VALUE=\"o&amp;2\">",
          "NAME=rfrr VALUE=\"r&quot;&gt;\">", "NAME=spsh VALUE=\"wait &lt;now&gt;\">"},
         "hwrq=Q&1&htid=31&rfrr=R&crti=C&favl=F&htsd=&flag=&fgds=&ihtl=&smgt="},
        {"link",
         head + "<FONT CLASS=HotNm>Link Inn</FONT><FONT SIZE=-2 CLASS=small>&nbsp;Room</FONT><B>$50.00</B>"
                "RD(7&x=1 2,'a','o',r,i,s,</HTML>",
         "",
         true,
         {"http://link.test/book?aff=1&HotelID=7%26x%3D1+2&InDate="},
         ""},
    };
    for (const Case& c : cases) {
        FakeExpedia site;
        site.firstPage = c.page;
        site.infoPage = c.info;
        Search s;
        g_bUseExpediaLink = c.link;
        g_strExpediaURL = c.link ? "http://link.test/book?aff=1" : "";
        s.ctx.bConsumer = c.link;
        EXPECT_EQ(SearchExpedia(&s.ctx), 1) << c.what;
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u) << c.what;
        const std::string& booking = s.records[0]->pszBooking;
        for (const std::string& part : c.inBooking) EXPECT_NE(booking.find(part), std::string::npos) << c.what << part;
        // The raw tag from the first case's id must not get through, whatever else the booking
        // contains.
        EXPECT_EQ(booking.find("<S>"), std::string::npos) << c.what;
        auto rq = site.Requests();
        // The link case sends nothing after the search, so its expected body is empty and this
        // check is passed over.
        if (!c.secondBody.empty()) {
            ASSERT_GE(rq.size(), 2u) << c.what;
            EXPECT_EQ(rq[1].body, c.secondBody) << c.what;
        }
    }
    g_bUseExpediaLink = 0;
    g_strExpediaURL.clear();
}

// With taxes off the total equals the subtotal. The site's total is then of no use, so the rate
// details are not fetched at all.
TEST(Expedia, TaxesOffSendNoDetailRequest) {
    FakeExpedia site;
    Search s;
    g_bTaxIncluded = 0;
    SearchExpedia(&s.ctx);
    s.Collect();
    for (auto& r : s.records) {
        EXPECT_DOUBLE_EQ(r->dTaxes, 0.0);
        EXPECT_DOUBLE_EQ(r->dTotal, r->dSubtotal);
    }
    for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("rdtl"), std::string::npos);
    g_bTaxIncluded = 1;
}

TEST(ExpediaBadInput, PagesCutAnywhere) {
    const std::string full = Fixture("results1.html");
    // The first page is cut at every third position, starting with an empty page, so that breaks
    // fall inside names, tags, prices and calls alike.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        FakeExpedia site;
        site.firstPage = full.substr(0, n);
        Search s;
        int count = SearchExpedia(&s.ctx);
        // A cut page is no error: the result is the number of hotels that were still complete
        // enough to post, never a negative code.
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 4);
        s.Collect();
        for (auto& r : s.records) {
            EXPECT_FALSE(r->szHotelName.empty());
            // The rates have one entry for each night of the stay however little of the page was
            // left, so a receiver can index them by night.
            EXPECT_EQ(r->pNightlyRates.size(), 2u);
        }
    }
}

TEST(ExpediaBadInput, MissingMarkersAndPricesWithoutDigits) {
    const std::string damaged[] = {
        "<FONT CLASS=HotNm>",                                                      // a marker and nothing else
        "<FONT CLASS=HotNm>No End Of Name",                                        // a name without its end
        "<FONT CLASS=HotNm>A</FONT><FONT SIZE=-2 CLASS=small>&nbsp;<B",            // a room tag cut short
        "<FONT CLASS=HotNm>A</FONT><FONT SIZE=-2 CLASS=small>&nbsp;R</FONT>>$x<",  // a price without digits
        "<FONT CLASS=HotNm>A</FONT>szARL<FONT SIZE=-2 CLASS=small>&nbsp;R<TD BGCOLOR=#EEEEEE ALIGN=CENTER "
        "WIDTH=7% NOWRAP><FONT ",                           // a night cell cut short
        "Hwrq=\"<FORM NAME=RDtl",                           // page values without ends
        "NAME=Rqst \"/next\" <B>Next</B></A>",              // a next link without MR(
        "NAME=Rqst \"/next\" MR(1,2,3,4,5<B>Next</B></A>",  // MR( without its ')'
        "NAME=Rqst \"/next",                                // a path without its end
        std::string(1, '\0') + "<FONT CLASS=HotNm>Nul\0Inn</FONT>",
    };
    // Each text is served as a whole result page. None has a hotel with a usable price, so the
    // result must be 0, and the broken next links must not lead to a further page.
    for (const std::string& page : damaged) {
        FakeExpedia site;
        site.firstPage = page;
        Search s;
        EXPECT_EQ(SearchExpedia(&s.ctx), 0) << page;
        s.Collect();
        EXPECT_TRUE(s.records.empty()) << page;
        EXPECT_LE(site.Requests().size(), 2u) << page;  // the search and at most one hotel-information request
    }
}

TEST(ExpediaBadInput, FiveMegabytePage) {
    // One hotel with one room and a single price. The word NAME is replaced by a running number to
    // keep the hotels distinct.
    std::string hotel =
        "<TR><TD><FONT CLASS=HotNm>Hotel NAME</FONT><IMG SRC=\"/ratings/hotstar3.gif\">"
        "<FONT SIZE=-2 CLASS=small>&nbsp;Standard</FONT><TD><B>$99.00</B></TD>"
        "<A HREF=\"javascript:RD(1,'a','b',c,d,e,0)\">Select</A></TD></TR>\n";
    std::string page = "Hwrq=\"Q\" <FORM NAME=RDtl ACTION=\"/pub/r\">";
    int hotels = 0;
    // This makes more than twenty thousand hotels, and the counter is also the result expected
    // from the search.
    while (page.size() < 5 * 1024 * 1024) {
        std::string h = hotel;
        h.replace(h.find("NAME"), 4, FormatInt(hotels++));
        page += h;
    }
    FakeExpedia site;
    site.firstPage = page;
    Search s;
    // Without it each hotel would cost a rate-detail request, and the time measured would be that
    // of the requests and not of reading the page.
    s.ctx.bQuickSearch = 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchExpedia(&s.ctx), hotels);
    // The bound is wide for reading that grows with the page size, and far too small for one that
    // scans the rest of the page again for each hotel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    s.Collect();
    EXPECT_EQ(static_cast<int>(s.records.size()), hotels);

    // The same size without a single booking call: no room scans the rest of the page for one.
    std::string noCalls = page;
    // The replacement has the same length, so the page keeps its size and only the booking calls
    // are gone.
    ReplaceAll(noCalls, "RD(", "XX(");
    FakeExpedia site2;
    site2.firstPage = noCalls;
    Search s2;
    start = std::chrono::steady_clock::now();
    SearchExpedia(&s2.ctx);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Expedia, DebugLogOfARun) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal. The slash
    // is added because the log's file name is appended directly to the program folder.
    char tmpl[] = "/tmp/rf-expedia-XXXXXX";
    std::string folder = std::string(mkdtemp(tmpl)) + "/";
    std::string saved = g_strProgramFolder;
    g_strProgramFolder = folder;
    g_nSearchID = 31;
    FakeExpedia site;
    Search s;
    // Switched on after Search was built, which clears it, and off again before the file is read.
    g_bDebugExpedia = 1;
    SearchExpedia(&s.ctx);
    g_bDebugExpedia = 0;
    const std::string text = ReadFileText(folder + "ExpediaDebug-31.dbg");
    // The log opens with the separator and then the site's answer as received, status line
    // included. Searching backwards from position 0 makes this a test of how the text begins.
    EXPECT_EQ(text.rfind("\r\n\r\n<!-- Expedia Debug Separator for Roomfinch -->\r\n\r\nHTTP/1.1 200", 0), 0u);
    // The room types are logged in lower case, and the senior room appears although it was
    // refused. Oasis Suites has no room on the result page: that failure is logged, and the
    // information page fetched in its place follows under its own separator.
    for (const char* part :
         {"\r\n\r\n<!-- Expedia Debug Booking Form (Grand Canyon & Spa) Separator for Roomfinch -->\r\n\r\n<HTML>",
          "\r\nDebug: Hotel[Grand Canyon & Spa], Room[deluxe king], TempPos[",
          "\r\nDebug: Hotel[Desert Inn], Room[senior discount room], TempPos[",
          "\r\n\r\nFailed to get room type for Oasis Suites\r\n\r\n",
          "\r\n\r\n<!-- Expedia Debug HotelInfo (Oasis Suites) Separator for Roomfinch -->\r\n\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    std::filesystem::remove_all(folder);
    // The folder and the search id are shared by the whole program, and the folder just removed
    // must not stay set for later tests.
    g_strProgramFolder = saved;
    g_nSearchID = 0;
}
