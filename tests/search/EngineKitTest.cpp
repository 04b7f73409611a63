#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/FileUtil.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;

namespace {

// An engine of this test program alone, with settings but no dispatcher row.
const RegisterEngineSite kKitTestSite({
    .engine = "KitTestSite",
    .settings = {{"Password", "qeltronia", true}, {"AffiliateId", "7341"}},
});

struct TempFolder {
    std::string path;
    TempFolder() {
        char tmpl[] = "/tmp/rf-kit-XXXXXX";
        path = std::string(mkdtemp(tmpl)) + "/";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(TextBlock, MissingOrEmptyMarkersAreNotFound) {
    TextBlock t("abc<def>ghi");
    EXPECT_EQ(t.Find("def"), 4u);
    EXPECT_EQ(t.Find(""), TextBlock::npos);
    EXPECT_EQ(t.Find("def", 100), TextBlock::npos);
    EXPECT_EQ(t.FindBack("<", 6), 3u);
    EXPECT_EQ(t.FindBack("<", 3), TextBlock::npos);
    EXPECT_EQ(t.FindNoCase("DEF"), 4u);
    EXPECT_EQ(t.UpTo(0, "<").value(), "abc");
    EXPECT_FALSE(t.UpTo(5, "<").has_value());
    EXPECT_FALSE(t.UpTo(99, "<").has_value());
    EXPECT_EQ(t.Between("<", ">").value(), "def");
    EXPECT_FALSE(t.Between("[", ">").has_value());
    EXPECT_EQ(t.Slice(8, 100), "ghi");
    EXPECT_EQ(t.Slice(100, 200), "");
    EXPECT_EQ(t.Slice(5, 2), "");
    // A block is a bounded view: what lies beyond it is not found.
    TextBlock inner = t.Sub(0, 5);
    EXPECT_EQ(inner.Find("ef"), TextBlock::npos);
    EXPECT_EQ(inner.At(10), '\0');
}

TEST(TextBlock, FindBackNoCaseWalksBackToTheNearestStart) {
    TextBlock t("<FORM a><form b>x/Servlet/y");
    struct Case {
        std::string_view needle;
        std::size_t before, expected;
    } cases[] = {
        {"<form", 100, 8},          // the nearest, whatever its case
        {"<form", 8, 0},            // only starts before `before` count
        {"<form", 1, 0},            // a start at 0 counts
        {"<form", 0, TextBlock::npos},
        {"/SERVLET", 100, 17},      // a needle that ends at the text's end
        {"/servlet/y!", 100, TextBlock::npos},
        {"", 100, TextBlock::npos},  // an empty needle is never found
        {"<form a><form b>x/servlet/y+", 100, TextBlock::npos},  // longer than the text
    };
    for (const Case& c : cases) EXPECT_EQ(t.FindBackNoCase(c.needle, c.before), c.expected) << c.needle << " " << c.before;
}

TEST(EngineKit, HotelMarkerFromTheSiteMapFromTwoBytes) {
    struct Case {
        std::string_view separator, expected;
    } cases[] = {{"", "<built-in>"}, {"-", "<built-in>"}, {"<b", "<b"}, {"<td class=x>", "<td class=x>"}};
    for (const Case& c : cases) {
        SiteSearchContext ctx;
        ctx.szSearchSeparator = c.separator;
        EXPECT_EQ(HotelMarkerOf(ctx, "<built-in>"), c.expected) << c.separator;
    }
}

TEST(EngineKit, PageRepeatGuardKnowsEachRequestOnce) {
    PageRepeatGuard guard;
    EXPECT_FALSE(guard.Sent("GET", "/list?p=1", ""));
    EXPECT_FALSE(guard.Sent("GET", "/list?p=2", ""));
    EXPECT_FALSE(guard.Sent("POST", "/list?p=2", ""));     // another verb
    EXPECT_FALSE(guard.Sent("POST", "/list?p=2", "a=1"));  // another body
    EXPECT_FALSE(guard.Sent("POST", "/list?p=2\na=1", ""));  // the parts do not run into each other
    EXPECT_TRUE(guard.Sent("GET", "/list?p=1", ""));
    EXPECT_TRUE(guard.Sent("POST", "/list?p=2", "a=1"));
}

TEST(EngineKit, ElementTextsReadAsTheFoundationReadsThemInsideTheirBlock) {
    // Each case: the whole reply, then the element read by the foundation's reader, by the kit's
    // plain reading and by the kit's indexed ones (end tag indexed or searched), which must agree on
    // the whole text.
    struct Case {
        std::string_view text, tag, expected;
    } cases[] = {
        {"<r><Name>Plain</Name></r>", "Name", "Plain"},
        {"<Name x=\"1\">Attr</Name>", "Name", "Attr"},
        {"<Name><![CDATA[A & B]]></Name>", "Name", "A & B"},
        {"<Name><![CDATA[a<b]]></Name>", "Name", "a<b"},         // a '<' before the end tag
        {"<Name>x<b>y</b></Name>", "Name", "x<b>y</b>"},
        {"<NameAry><Name>inner</Name>", "Name", "<Name>inner"},  // a longer name with the same start
        {"<Name>open<b>bold</b>", "Name", "open"},                // no closing tag: up to the next "<"
        {"<Name>open", "Name", ""},                              // nothing ends it
        {"<Name", "Name", ""},                                   // the start tag never closes
        {"<Other>x</Other>", "Name", ""},
        {"<Name></Name>", "Name", ""},
    };
    constexpr std::string_view kOpen = "<Name", kClose = "</Name>";
    constexpr MarkerSet kSet(kOpen, kClose);
    for (const Case& c : cases) {
        EXPECT_EQ(GetXmlElementText(c.text, 0, c.tag), c.expected) << c.text;
        EXPECT_EQ(ElementText(TextBlock(c.text), c.tag), c.expected) << c.text;
        const MarkerIndex index(c.text, kSet);
        EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kSet.Id(kClose)), c.expected) << c.text;
        EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kClose), c.expected) << c.text;  // the end tag searched
    }
    // Inside a block: what lies beyond its end is not read, and a start before `from` is passed over.
    const std::string_view text = "<Name>a</Name><Name>b</Name><Name>c";
    const MarkerIndex index(text, kSet);
    EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kSet.Id(kClose), 1), "b");
    EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kSet.Id(kClose), 1, 26), "b");  // "</Name>" cut: up to "<"
    EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kSet.Id(kClose), 1, 20), "");   // ">" beyond the block
    EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kClose, 1, 26), "b");
    EXPECT_EQ(ElementText(index, kSet.Id(kOpen), kClose, 1, 20), "");
    EXPECT_EQ(ElementText(TextBlock(text).Sub(0, 26), "Name", 1), "b");
    EXPECT_EQ(ElementText(TextBlock(text), "Name", 15), "");  // the last one never ends
    EXPECT_EQ(ElementText(TextBlock(text), "", 0), "");
}

TEST(EngineKit, RequestsWithoutTheProxyOfTheContext) {
    std::vector<std::string> proxies;
    SetHttpTransport([&](const HttpTransportRequest& rq, HttpTransportReply& reply) {
        proxies.push_back(rq.proxy);
        reply.status = 200;
        return true;
    });
    SiteSearchContext ctx;
    ctx.bUseProxy = 1;
    ctx.szProxyHost = "proxy.test";
    ctx.nProxyPort = 3128;
    SiteRequest viaProxy;
    viaProxy.host = "www.site.test";
    SiteRequest direct = viaProxy;
    direct.noProxy = true;
    std::string reply;
    EXPECT_TRUE(viaProxy.Send(ctx, "GET", "/a", "", reply));
    EXPECT_TRUE(direct.Send(ctx, "GET", "/a", "", reply));
    SetHttpTransport(nullptr);
    ASSERT_EQ(proxies.size(), 2u);
    EXPECT_EQ(proxies[0], "proxy.test:3128");
    EXPECT_EQ(proxies[1], "");
}

TEST(TextCursor, ReadsInSequenceAndStopsAtTheFirstGap) {
    TextBlock t("RD(123,'H1','O L',R9,I2,S3,0)");
    TextCursor c(t);
    c.SkipPast("RD(");
    EXPECT_EQ(c.ReadUpTo(","), "123");
    EXPECT_EQ(c.Advance(2).ReadUpTo("'"), "H1");
    EXPECT_EQ(c.Advance(3).ReadUpTo("'"), "O L");
    EXPECT_TRUE(c);
    EXPECT_EQ(c.ReadUpTo("#"), "");  // missing: the cursor fails ...
    EXPECT_FALSE(c);
    EXPECT_EQ(c.Advance(1).ReadUpTo(","), "");  // ... and every later read gives nothing
    TextCursor end(t, t.Size());
    EXPECT_FALSE(end.Advance(1));
    TextCursor past(t, t.Size() + 5);
    EXPECT_FALSE(past);
}

TEST(BlockWalker, CutsBlocksAtEitherMarkerAndExcludesTheLastByte) {
    TextBlock page("head<A>one<BB>two<A>three!");
    BlockWalker w(page, {"<A>", "<BB>"});
    std::vector<std::string> blocks;
    while (w.Next()) blocks.emplace_back(w.Block().Text());
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], "<A>one");
    EXPECT_EQ(blocks[1], "<BB>two");
    EXPECT_EQ(blocks[2], "<A>three");  // to the reply's last byte, excluded
    BlockWalker none(page, {"", "<C>"});
    EXPECT_FALSE(none.Next());
    BlockWalker tail(TextBlock("xx<A>"), {"<A>"});  // a marker at the very end: one block, then the end
    EXPECT_TRUE(tail.Next());
    EXPECT_FALSE(tail.Next());

    // A block that ends at the next marker after its name, which holds a marker itself.
    TextBlock named("<A>Inn <A> Spa|<A>three!");
    BlockWalker after(named, {"<A>"});
    ASSERT_TRUE(after.Next());
    EXPECT_EQ(after.Block().Text(), "<A>Inn ");
    after.EndAfter(named.Find("|"));
    EXPECT_EQ(after.Block().Text(), "<A>Inn <A> Spa|");
    ASSERT_TRUE(after.Next());
    EXPECT_EQ(after.Block().Text(), "<A>three");
    after.EndAfter(named.Size());  // no marker follows: to the last byte, excluded
    EXPECT_EQ(after.Block().Text(), "<A>three");
    EXPECT_FALSE(after.Next());
}

// The index answers every search exactly as a plain search of the same slice does: random texts of
// a few letters (so markers overlap themselves and each other) and a byte above 0x7F, sizes around the scan's 32-byte
// steps, markers of every length including one byte, empty ones and more than the pass tests at
// once, and positions and block ends everywhere.
TEST(MarkerIndex, CutsARangeIntoPiecesThatEndAtTheNextMarkerOrTheRange) {
    const std::string text = "<h><r>a<r>bb<r>c</h><r>d";
    MarkerIndex index(TextBlock(text), {"<r>"});
    struct Case {
        std::size_t from, to;
        int stopAfter;  // pieces taken before the walk is stopped; -1 never
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
    } cases[] = {
        {0, 16, -1, {{3, 7}, {7, 12}, {12, 16}}},  // the last room ends with the hotel, not at the next hotel's room
        {4, 16, -1, {{7, 12}, {12, 16}}},          // a walk from inside a room starts at the next one
        {0, text.size(), 2, {{3, 7}, {7, 12}}},    // stopped: nothing after
        {16, 20, -1, {}},                          // no marker in the range
        {0, 3, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        std::vector<std::pair<std::size_t, std::size_t>> seen;
        index.ForEachPiece(MarkerId{0}, c.from, c.to, [&](std::size_t start, std::size_t end) {
            seen.emplace_back(start, end);
            return c.stopAfter < 0 || static_cast<int>(seen.size()) < c.stopAfter;
        });
        EXPECT_EQ(seen, c.pieces);
    }
}

TEST(MarkerIndex, FindsWhatAPlainSearchOfTheSliceFinds) {
    for (int scan = 2; scan >= 0; --scan) {
        SCOPED_TRACE(scan);
        const int previous = SetMarkerScanLimit(scan);
        std::mt19937 rng(7);
        const std::vector<std::string> markers = {"ab",   "aab", "",    "b",    "abcab", "<FONT CLASS=x>", "ca",
                                                  "aaaa", "bc",  "cba", "abab", "cc",    "a\xE9",          "x"};
        for (int round = 0; round < 400; ++round) {
            std::size_t size = round < 100 ? static_cast<std::size_t>(round) : 30 + rng() % 300;
            std::string text;
            for (std::size_t i = 0; i < size; ++i) text += "abc\xE9<FONT CLASS=x>"[rng() % (round % 2 ? 4 : 18)];
            std::vector<std::string_view> views(markers.begin(), markers.end());
            std::size_t count = 1 + rng() % views.size();
            TextBlock block(text);
            MarkerIndex index(block, {views[0], views[1], views[2], views[3], views[4], views[5], views[6], views[7],
                                      views[8], views[9], views[10], views[11], views[12], views[13]});
            MarkerIndex few(block, {views[count - 1], views[0]});
            for (int probe = 0; probe < 60; ++probe) {
                std::size_t from = rng() % (size + 3), to = rng() % 4 == 0 ? TextBlock::npos : rng() % (size + 3);
                for (std::size_t m = 0; m < markers.size(); ++m) {
                    std::size_t expected = block.Sub(0, to).Find(markers[m], from);
                    ASSERT_EQ(index.Find(m, from, to), expected)
                        << "text '" << text << "' marker '" << markers[m] << "' from " << from << " to " << to;
                }
                ASSERT_EQ(few.Find(0, from, to), block.Sub(0, to).Find(markers[count - 1], from));
                ASSERT_EQ(few.Contains(1, from, to), block.Sub(0, to).Contains(markers[0], from));
            }
            // A walk over the index cuts the blocks a walk over the text cuts.
            BlockWalker plain(block, {"ab", "cab"});
            MarkerIndex walkIndex(block, {"cab", "ab"});
            BlockWalker indexed(walkIndex, {1, 0});
            for (;;) {
                bool more = plain.Next();
                ASSERT_EQ(indexed.Next(), more);
                if (!more) break;
                ASSERT_EQ(indexed.Start(), plain.Start());
                ASSERT_EQ(indexed.End(), plain.End());
                ASSERT_EQ(indexed.Marker().index, plain.Marker().index);
            }
        }
        SetMarkerScanLimit(previous);
    }
}

// Amounts are read without a copy when they are plain; whatever the text, the value is the one the
// general reading (commas removed, then atof's reading) gives, bit for bit.
TEST(EngineKit, AmountsReadAsTheGeneralReadingDoes) {
    std::mt19937 rng(11);
    const char alphabet[] = " \t+-.,0123456789eEx$";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        std::size_t n = rng() % 24;
        for (std::size_t i = 0; i < n; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
        if (round % 3 == 0) text = std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000) + text;
        double general = LeadingDouble(RemoveChars(text, ","));
        if (!std::isfinite(general)) general = 0.0;
        double fast = ParseAmount(text);
        ASSERT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << "'" << text << "': " << fast << " vs " << general;
    }
}

// A form template fills its holes in order, escaped, between the fixed parts.
TEST(EngineKit, FormTemplateFillsItsHoles) {
    FormTemplate t;
    t.Text(kFormPageHeadCrLf);
    t.Text("<FORM ACTION=\"/x\">\r\n");
    t.Input("hwrq", "H&1");
    t.Hole("htid");
    t.Input("mony", "");
    t.Hole("smgt");
    t.Text("</FORM>\r\n");
    std::string expected = std::string(kFormPageHeadCrLf) + "<FORM ACTION=\"/x\">\r\n";
    AppendHiddenInput(expected, "hwrq", "H&1");
    AppendHiddenInput(expected, "htid", "7<8");
    AppendHiddenInput(expected, "mony", "");
    AppendHiddenInput(expected, "smgt", "");
    expected += "</FORM>\r\n";
    EXPECT_EQ(t.Fill({"7<8", ""}), expected);
    EXPECT_EQ(t.Fill({"7<8"}), expected);  // a missing value is empty
}

TEST(EngineKit, AmountsAndTextFixes) {
    EXPECT_DOUBLE_EQ(ParseAmount("1,234.50"), 1234.5);
    EXPECT_DOUBLE_EQ(ParseAmount(" 99 USD"), 99);
    EXPECT_DOUBLE_EQ(ParseAmount("abc"), 0);
    EXPECT_DOUBLE_EQ(ParseAmount("1e999"), 0);  // not finite
    TextBlock t("$1,005.25</b> $abc<");
    EXPECT_DOUBLE_EQ(ReadPriceUpTo(t, 1).value(), 1005.25);
    EXPECT_FALSE(ReadPriceUpTo(t, 14).has_value());                // no digits
    EXPECT_FALSE(ReadPriceUpTo(TextBlock("$12"), 1).has_value());  // no end
    EXPECT_EQ(DigitValue("4x"), 4);
    EXPECT_EQ(DigitValue("x"), 0);
    EXPECT_EQ(DigitValue(""), 0);
    EXPECT_EQ(DecodeNameEntities("Tom &amp; Jerry&#38;Co"), "Tom & Jerry&Co");
    EXPECT_EQ(FixStreetText("1st & Main &amp; 2nd"), "1st and Main and 2nd");
    EXPECT_EQ(TrimText(" \r\n x y \t"), "x y");
    EXPECT_EQ(EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
}

TEST(EngineKit, RecordFactoryRulesAndTaxes) {
    SiteSearchContext ctx;
    ctx.nTravelSiteID = 17;
    ctx.nNights = 2;
    ctx.szCountry = "USA";
    ctx.dTaxRate = 0.1;
    auto rec = NewRecord(ctx);
    EXPECT_EQ(rec->nTravelSiteID, 17);
    EXPECT_EQ(rec->nNights, 2);
    ASSERT_EQ(rec->pNightlyRates.size(), 2u);
    EXPECT_EQ(rec->szState, "n/a");
    EXPECT_EQ(rec->szCountry, "USA");
    EXPECT_TRUE(rec->pszBooking.empty());

    struct Case {
        double a, b;
        bool web, machine;
    } cases[] = {{5.01, 80, true, true}, {5.0, 80, false, true}, {0, 0, false, false}, {-3, 10, false, true}};
    for (const auto& c : cases) {
        rec->pNightlyRates = {c.a, c.b};
        rec->dSubtotal = SumNightlyRates(*rec);
        EXPECT_EQ(PassesWebRule(*rec), c.web) << c.a;
        EXPECT_EQ(PassesMachineRule(*rec), c.machine) << c.a;
    }
    rec->pNightlyRates = {100, 100};
    rec->dSubtotal = SumNightlyRates(*rec);
    ApplyDefaultTaxes(*rec, ctx);
    EXPECT_DOUBLE_EQ(rec->dTaxes, 20);
    EXPECT_DOUBLE_EQ(rec->dTotal, 220);

    ctx.dCurrencyExchangeRate = 1.5;
    EXPECT_DOUBLE_EQ(ToUsd(10, "usd", ctx), 10);
    EXPECT_DOUBLE_EQ(ToUsd(10, "", ctx), 10);
    EXPECT_DOUBLE_EQ(ToUsd(10, "EUR", ctx), 15);

    SiteSearchContext neg;
    neg.nNights = -4;
    EXPECT_TRUE(NewRecord(neg)->pNightlyRates.empty());
}

TEST(EngineKit, DiscountFilters) {
    SiteSearchContext ctx;
    EXPECT_TRUE(RefusedDiscountRoom("senior rate", ctx, true));
    EXPECT_TRUE(RefusedDiscountRoom("aarp members", ctx, true));
    EXPECT_TRUE(RefusedDiscountRoom("american auto assoc", ctx, true));
    EXPECT_FALSE(RefusedDiscountRoom("american auto assoc", ctx, false));
    EXPECT_TRUE(RefusedDiscountRoom("aaa", ctx, false));
    EXPECT_TRUE(RefusedDiscountRoom("amex", ctx, true));
    EXPECT_TRUE(RefusedDiscountRoom("business king", ctx, true));
    EXPECT_FALSE(RefusedDiscountRoom("standard king", ctx, true));
    EXPECT_FALSE(RefusedDiscountRoom("corp rate, 1 king", ctx, false));
    EXPECT_TRUE(RefusedDiscountRoom("corp rate, 1 king", ctx, false, true));
    ctx.bSeniorRate = ctx.bAAARate = ctx.bAmexRate = ctx.bCorporateRate = 1;
    EXPECT_FALSE(RefusedDiscountRoom("senior aaa amex corporate corp rate", ctx, true, true));
}

TEST(EngineKit, PosterCountsSignalsAndDropsWhenCancelled) {
    RecordingTarget window;
    SiteSearchContext ctx;
    ctx.hWndNotify = window.Target();
    ctx.nTravelSiteID = 9;
    RecordPoster poster(ctx);
    EXPECT_TRUE(poster.Post(NewRecord(ctx)));
    EXPECT_TRUE(poster.Post(NewRecord(ctx)));
    EXPECT_FALSE(poster.PostIf(false, NewRecord(ctx)));
    // The rule reads the record in the same call that hands it over, and a refused record is gone.
    auto refused = NewRecord(ctx);
    EXPECT_FALSE(poster.PostIf(PassesWebRule(*refused), std::move(refused)));
    EXPECT_EQ(refused, nullptr);
    poster.PageDone();
    ctx.bCancel = 1;
    EXPECT_FALSE(poster.Post(NewRecord(ctx)));
    poster.PageDone();
    EXPECT_EQ(poster.Count(), 2);
    auto got = window.Drain();
    std::vector<unsigned> ids;
    for (auto& m : got) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    EXPECT_EQ(got[1].wParam, 9u);

    SiteSearchContext ctx2;
    ctx2.hWndNotify = window.Target();
    RecordPoster before(ctx2, FirstRateSignal::kBeforeFirstPost);
    before.Post(NewRecord(ctx2));
    got = window.Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, WM_SITE_FIRST_RATE);
    EXPECT_EQ(got[1].id, WM_HOTEL_RATE);

    // An engine with its own rule signals where it chooses, before a record, under one cancel test.
    RecordPoster own(ctx2, FirstRateSignal::kNone);
    EXPECT_TRUE(own.Post(NewRecord(ctx2)));
    EXPECT_TRUE(own.PostWithFirstRate(NewRecord(ctx2)));
    EXPECT_EQ(own.Count(), 2);
    ids.clear();
    for (auto& m : window.Drain()) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
    ctx2.bCancel = 1;
    EXPECT_FALSE(own.PostWithFirstRate(NewRecord(ctx2)));
    EXPECT_TRUE(window.Drain().empty());

    EXPECT_EQ(RunEngine([]() -> int { throw std::runtime_error("x"); }, [] { return 7; }), 7);
}

TEST(EngineKit, BookingPagesByteForByte) {
    EXPECT_EQ(HiddenInput("hart", "a\"b<c"), "<INPUT TYPE=HIDDEN NAME=hart VALUE=\"a&quot;b&lt;c\">\r\n");
    EXPECT_EQ(FormBookingPage(kFormPageHead, "<FORM ACTION=\"x\"></FORM>", "Site & Co"),
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n<FORM ACTION=\"x\"></FORM>"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>Site &amp; Co</u></b> "
              "website to complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(
        RefreshBookingPage("http://h.test/b?x=1&y='2'", 2, "Site"),
        "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"2; URL='http://h.test/b?x=1&amp;y=&#39;2&#39;'\">"
        "\r\n</head>\r\n<body>\r\n"
        "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>Site</u></b> "
        "website to complete your reservation.<BR><BR>Please wait...</font><br><br>\r\n"
        "If the reservation page doesn't load within 30 seconds, "
        "<a href=\"http://h.test/b?x=1&amp;y=&#39;2&#39;\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    // A refresh template gives the same page, whatever the value and the link's parts hold.
    struct Link {
        const char* head;
        const char* value;
        const char* tail;
        int seconds;
    } links[] = {
        {"http://h.test/b?x=1&name=", "A&B 'Inn' <1>", "&d=2", 1},
        {"", "", "", 2},
        {"http://h.test/\"q\"", "v", "", 1},
    };
    for (const Link& l : links) {
        RefreshTemplate page(l.head, l.tail, l.seconds, "Site & Co");
        EXPECT_EQ(page.Fill(l.value),
                  RefreshBookingPage(std::string(l.head) + l.value + l.tail, l.seconds, "Site & Co"));
    }
    EXPECT_EQ(WaitingTextFormPageCrLf("World & Res"),
              "<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>World &amp; Res</u></b> "
              "website to complete your reservation.<BR><BR>Please wait...</font></CENTER>\r\n</BODY>\r\n</HTML>");
    HOTEL_ROOM_INFO rec;
    SetBookingPage(rec, "<html/>");
    EXPECT_EQ(rec.BookingKind, 1);
    SetBookingUrl(rec, "http://x.test/");
    EXPECT_EQ(rec.BookingKind, 0);
    EXPECT_EQ(rec.pszBooking, "http://x.test/");
}

TEST(EngineKit, StayDatesAcrossDaylightSaving) {
    setenv("TZ", "America/New_York", 1);
    tzset();
    SiteSearchContext ctx;
    ctx.nMonth = 3;
    ctx.nDay = 7;
    ctx.nYear = 2009;  // clocks go forward on 8 March 2009
    ctx.nNights = 2;
    StayDay out = CheckOutDay(ctx);
    EXPECT_EQ(out.month, 3);
    EXPECT_EQ(out.day, 9);
    EXPECT_EQ(out.year, 2009);
    ctx.nMonth = 12;
    ctx.nDay = 30;
    out = CheckOutDay(ctx);
    EXPECT_EQ(out.month, 1);
    EXPECT_EQ(out.day, 1);
    EXPECT_EQ(out.year, 2010);
    std::time_t in = CheckInTime(ctx);
    std::tm tm{};
    localtime_r(&in, &tm);
    EXPECT_EQ(tm.tm_hour, 12);
}

TEST(EngineKit, DebugLogAppendsMaskedEntriesAndTraceLog) {
    TempFolder folder;
    std::string savedFolder = g_strProgramFolder;
    g_strProgramFolder = folder.path;
    g_nSearchID = 42;
    EngineDebugLog off(false, "Expedia");
    off.Entry("nothing");
    EXPECT_FALSE(std::filesystem::exists(folder.path + "ExpediaDebug-42.dbg"));

    EngineDebugLog log(true, "Expedia");
    EXPECT_EQ(log.Path(), folder.path + "ExpediaDebug-42.dbg");
    log.Mask("s3cret");
    log.Entry("user=me&pwd=s3cret");
    log.Entry("reply", "HotelInfo (Hotel A)");
    log.TaggedEntry("page", " [HotelDetails]");
    log.Append("tail");
    log.Append("HTTP/1.1 200 OK\r\nSet-Cookie: MC1=GUID=77ab; path=/\r\n\r\n");
    EXPECT_EQ(ReadFileText(log.Path()),
              "\r\n\r\n<!-- Expedia Debug Separator for Roomfinch -->\r\n\r\nuser=me&pwd=********"
              "\r\n\r\n<!-- Expedia Debug HotelInfo (Hotel A) Separator for Roomfinch -->\r\n\r\nreply"
              "\r\n\r\n<!-- Expedia Debug Separator for Roomfinch [HotelDetails] -->\r\n\r\npage"
              "tailHTTP/1.1 200 OK\r\nSet-Cookie: MC1=********; path=/\r\n\r\n");
    EXPECT_EQ(std::filesystem::status(log.Path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EngineDebugLog again(true, "Expedia");  // never truncated
    again.Append("!");
    EXPECT_EQ(ReadFileText(log.Path()).back(), '!');

    // The secret settings an engine registers are masked by name, at their current value.
    EngineDebugLog kitLog(true, "KitTest");
    Settings().Set("KitTestSite.Password", "hunter2");
    kitLog.MaskSettingsOf("KitTestSite");
    kitLog.Append("pwd=hunter2&aff=7341&old=qeltronia");
    EXPECT_EQ(ReadFileText(kitLog.Path()), "pwd=********&aff=7341&old=qeltronia");
    Settings().Clear();

    WriteTraceLog(false, "Galileo", "skipped");
    WriteTraceLog(true, "Galileo", "worker 3 done");
    WriteTraceLog(true, "Galileo", "worker 4 done");
    EXPECT_EQ(ReadFileText(folder.path + "GalileoDebug.dbg"),
              "DEBUG: worker 3 done (OK - heap is fine)\r\nDEBUG: worker 4 done (OK - heap is fine)\r\n");
    g_strProgramFolder = "/nonexistent-folder/";
    EngineDebugLog gone(true, "Expedia");
    gone.Entry("skipped silently");
    g_strProgramFolder = savedFolder;
    g_nSearchID = 0;
}

TEST(TextBlock, FindAgreesWithAPlainSearch) {
    // Small alphabets make many false candidates for the prefilter and its fallback; needles short
    // and long.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const char* alphabet = round % 3 == 0 ? "ab" : round % 3 == 1 ? "<>aT$RD(" : "abcdefgh";
        std::size_t k = std::strlen(alphabet);
        std::string text(rng() % 300, 'x');
        for (char& c : text) c = alphabet[rng() % k];
        std::string needle(1 + rng() % (round % 2 ? 7 : 60), 'x');
        for (char& c : needle) c = alphabet[rng() % k];
        std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        std::size_t expected = from >= text.size() ? std::string::npos : std::string_view(text).find(needle, from);
        ASSERT_EQ(TextBlock(text).Find(needle, from), expected) << text << " / " << needle << " / " << from;
    }
    std::string big(100000, 'a');
    big += "aab";
    EXPECT_EQ(TextBlock(big).Find("aab"), 100000u);
    // A long needle near its start, across the prefilter's span and far beyond it.
    const std::string cell = "<TD BGCOLOR=#EEEEEE ALIGN=CENTER WIDTH=7% NOWRAP>";
    for (std::size_t at : {0u, 100u, 480u, 500u, 511u, 512u, 513u, 530u, 600u, 4000u, 4952u}) {
        std::string page(5000, 'E');
        page.replace(at, cell.size(), cell);
        for (std::size_t from : {std::size_t{0}, at / 2, at})
            EXPECT_EQ(TextBlock(page).Find(cell, from), at) << at << " from " << from;
        EXPECT_EQ(TextBlock(page).Find(cell, at + 1), TextBlock::npos) << at;
    }
}

TEST(TextBlock, FindNoCaseAgreesWithThePlainFoldedSearch) {
    // Letters in both cases and bytes the prefilter leaves out (above 0x7F, folding or not).
    std::mt19937 rng(11);
    const std::string alphabet = "aAbB/<\xC0\xE0\x8A";
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 200, 'x');
        for (char& c : text) c = alphabet[rng() % (round % 2 ? 4 : alphabet.size())];
        std::string needle(1 + rng() % 6, 'x');
        for (char& c : needle) c = alphabet[rng() % alphabet.size()];
        const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        const std::size_t expected = from >= text.size() ? std::string::npos : rf::FindNoCase(text, needle, from);
        ASSERT_EQ(TextBlock(text).FindNoCase(needle, from), expected) << text << " / " << needle << " / " << from;
    }
}

TEST(BackwardFinderNoCase, AnswersAsTheBackwardSearchForPointsInAnyOrder) {
    const std::string text = "x/IMAGES/ratings/4.gif y /images/Ratings/3.gif z /Images/ratings/";
    TextBlock t(text);
    BackwardFinderNoCase finder(t, "/images/ratings/");
    // Forward, then a point that goes back, then forward again, with and without an occurrence.
    for (std::size_t before : {0u, 1u, 2u, 20u, 25u, 26u, 60u, 10u, 49u, 50u, 200u, 3u}) {
        EXPECT_EQ(finder.FindBefore(before), t.FindBackNoCase("/images/ratings/", before)) << before;
    }
    BackwardFinderNoCase none(t, "/cgi-bin/");
    EXPECT_EQ(none.FindBefore(30), TextBlock::npos);
    EXPECT_EQ(none.FindBefore(100), TextBlock::npos);
    BackwardFinderNoCase empty(t, "");
    EXPECT_EQ(empty.FindBefore(100), TextBlock::npos);
}

TEST(EngineKit, WebSchemesOnly) {
    struct Case {
        std::string_view url;
        bool web;
    } cases[] = {{"http://a.test/x", true}, {"HTTPS://a.test/", true}, {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false}, {"data:text/html,x", false}, {"/relative", false},
                 {"", false}, {" http://a.test", false}};
    for (const Case& c : cases) EXPECT_EQ(HasWebScheme(c.url), c.web) << c.url;
}
