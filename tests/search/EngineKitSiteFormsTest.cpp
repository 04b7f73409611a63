// The engine kit's helpers for the sites whose booking pages are their own forms: the form's text
// through its end, site form pages with their edits, surcharges by hotel name, names cut at a remark.
#include <gtest/gtest.h>

#include <string>

#include "foundation/TextUtil.h"
#include "search/engines/EngineKit.h"

using namespace rf;

TEST(TextBlock, ThroughIncludesTheEndMarker) {
    const TextBlock t("a<form x>b</form>c</form>");
    struct Case {
        std::size_t from;
        std::string_view end;
        std::optional<std::string_view> expected;
    } cases[] = {
        {1, "</form>", "<form x>b</form>"},  // the nearest end
        {10, "</form>", "</form>"},          // an end that starts at `from`
        {11, "</form>", "/form>c</form>"},
        {19, "</form>", std::nullopt},       // no end follows
        {1, "", std::nullopt},               // an empty end is never found
        {40, ">", std::nullopt},             // past the text
    };
    for (const Case& c : cases) EXPECT_EQ(t.Through(c.from, c.end), c.expected) << c.from;
}

TEST(EngineKit, CutAtCharTrimsWhatIsLeft) {
    struct Case {
        std::string_view text, expected;
    } cases[] = {{"Lady Luck (Downtown)", "Lady Luck"}, {"Ballys  (", "Ballys"}, {"(only)", ""},
                 {"Plaza ", "Plaza"},                   {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(CutAtChar(c.text, '('), c.expected) << c.text;
}

TEST(EngineKit, SurchargesByHotelNameAddToTheTaxRate) {
    struct Case {
        std::string_view name;
        bool ignoreCase;
        double rate;
    } cases[] = {{"Four Queens", false, 0.02},  {"four queens", false, 0.0},   {"four queens", true, 0.02},
                 {"Four Queens ", false, 0.0}, {"Lady Luck  Hotel", false, 0.01}, {"", false, 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(RateOfName(c.name, {{"Four Queens", 0.02}, {"Lady Luck  Hotel", 0.01}}, c.ignoreCase), c.rate)
            << c.name;

    SiteSearchContext ctx;
    ctx.dTaxRate = 0.1;
    HOTEL_ROOM_INFO rec;
    rec.dSubtotal = 200;
    ApplyDefaultTaxes(rec, ctx, 0.02);
    EXPECT_DOUBLE_EQ(rec.dTaxes, 24);
    EXPECT_DOUBLE_EQ(rec.dTotal, 224);
    ctx.dTaxRate = 0.09;
    ApplyDefaultTaxes(rec, ctx, 0.0025);
    EXPECT_DOUBLE_EQ(rec.dTaxes, 18.5);
    HOTEL_ROOM_INFO plain;
    plain.dSubtotal = 200;
    ApplyDefaultTaxes(plain, ctx);
    ApplyDefaultTaxes(rec, ctx, 0.0);
    EXPECT_EQ(rec.dTaxes, plain.dTaxes);  // no surcharge: the default rule, to the bit
}

TEST(EngineKit, SiteFormPagesApplyTheirEditsInOrderOverTheWholePage) {
    EXPECT_EQ(SiteUrl("www.site.test", "/bin"), "http://www.site.test/bin");
    // Every occurrence, each edit on what the earlier ones left; head and tail too.
    EXPECT_EQ(SiteFormPage("<H>x", "<form action=\"go.asp\"><td>go.asp</td></form>", "<T>x",
                           {{"go.asp", SiteUrl("h.test", "/go.asp")}, {"</td>", ""}, {"x", "y"}, {"<td>", ""}}),
              "<H>y<form action=\"http://h.test/go.asp\">http://h.test/go.asp</form><T>y");
    // Nothing to edit: the parts as they are.
    EXPECT_EQ(SiteFormPage(kFormPageHead, "<form></form>", kContactingWaitText),
              std::string(kFormPageHead) + "<form></form>" + std::string(kContactingWaitText));
    // An edit that removes its text leaves no new match behind for itself.
    EXPECT_EQ(SiteFormPage("", "<</span>/span>", "", {{"</span>", ""}}), "</span>");
}

TEST(EngineKit, ReplaceInPageAgreesWithReplaceAll) {
    struct Case {
        std::string text, from, to;
    } cases[] = {
        {"aaaa", "aa", "b"},                              // left to right, not overlapping
        {"<td><td>x</td>", "<td>", ""},                   // removals
        {"ab-ab", "ab", "cd"},                            // as long: in place, at both ends
        {"x</td></td>", "</td>", "</tr>"},
        {"go.asp go.asp", "go.asp", "http://h/go.asp"},  // a longer text, every occurrence
        {"abc", "", "x"},                                 // an empty `from` replaces nothing
        {"abc", "abcd", "x"},
        {"", "a", "b"},
        {std::string(5000, 'x') + "</span>" + std::string(3, 'y'), "</span>", "-"},
    };
    for (const Case& c : cases) {
        std::string expected = c.text, got = c.text;
        ReplaceAll(expected, c.from, c.to);
        ReplaceInPage(got, c.from, c.to);
        EXPECT_EQ(got, expected) << c.from;
    }
}

TEST(EngineKit, IndexedBlockSearchesAsItsTextDoes) {
    constexpr std::string_view kHotel = "<form name=\"F", kRoom = "1 Room(s) = ";
    constexpr MarkerSet kPage(kHotel, kRoom);
    const std::string page = "<form name=\"F1\">1 Room(s) = $1 1 Room(s) = $2<form name=\"F2\">1 Room(s) = $3<form";
    const MarkerIndex index(TextBlock(page), kPage);
    BlockWalker hotels(index, {kPage.Id(kHotel)});
    int blocks = 0;
    while (hotels.Next()) {
        ++blocks;
        const IndexedBlock hotel(index, hotels.Start(), hotels.End());
        EXPECT_EQ(hotel.Text().Text(), hotels.Block().Text());
        for (std::size_t from = 0; from <= hotel.Text().Size() + 1; ++from) {
            EXPECT_EQ(hotel.Find(kPage.Id(kRoom), from), hotel.Text().Find(kRoom, from)) << blocks << " " << from;
            EXPECT_EQ(hotel.Find(kPage.Id(kHotel), from), hotel.Text().Find(kHotel, from)) << blocks << " " << from;
        }
        EXPECT_FALSE(hotel.Contains(kPage.Id(kRoom), hotel.Text().Size()));
    }
    EXPECT_EQ(blocks, 2);
}
