// The texts engines send, byte for byte: formats, value encodings, form bodies, XML requests and
// the stay's day texts, on the sites' own examples.
#include <gtest/gtest.h>

#include "search/engines/EngineKit.h"
#include "search/engines/RequestText.h"
#include "tests/platform/TestHelper.h"

using namespace rf;

namespace {

// Checks the shared text builders against complete expected strings, mostly as tables of input and
// wanted output. FormatText and FormatXml fill printf-like patterns from a list of mixed values,
// EncodeValue and ReplaceEach change characters, and FormBody joins encoded pairs into a query.
// DayText writes the days worked out from a context's stay, CopyAddress fills a record, and the
// marker types find blocks in a reply.
TEST(RequestText, FormatsFillAsPrintfDoes) {
    const std::string name = "Tom & Jerry";
    // In the width cases the sign counts as part of the width: -7 under "%03d" gives "-07", not
    // "-007".
    struct Case {
        std::string got, want;
    } cases[] = {
        {FormatText("date1=%d/%d/%d&name=%s", {3, 14, 2009, name}), "date1=3/14/2009&name=Tom & Jerry"},
        {FormatText("%02d/%02d/%02d", {3, 7, 9}), "03/07/09"},
        {FormatText("InDate=%02d-%02d-%d", {5, 3, 2009}), "InDate=05-03-2009"},
        {FormatText("arrival=%d-%02d-%02d", {2009, 3, 5}), "arrival=2009-03-05"},
        {FormatText("StartDate=%02d%s", {5, "MAR"}), "StartDate=05MAR"},
        {FormatText("Total=%.02lf|%.2f|%f", {12.5, 0.126, 1.0}), "Total=12.50|0.13|1.000000"},
        {FormatText("%5s|%-5s|%3d|%-3d|%+d|%03d|%x|%X", {"ab", "ab", 7, 7, 7, -7, 255, 255}),
         "   ab|ab   |  7|7  |+7|-07|ff|FF"},
        {FormatText("100%% of %s, %c", {"nights", 'x'}), "100% of nights, x"},
        {FormatText("%.3s|%s|%d|%d", {"abcdef"}), "abc||0|0"},         // missing values: empty and 0
        {FormatText("%d+%s|%s", {"12 EUR", 5, 2.5}), "12+5|2.500000"},  // a text as a number, a number as text
        {FormatText("50% off %q %", {}), "50% off %q %"},             // not fields: copied
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RequestText, XmlRequestsEscapeTheirValues) {
    // Only the filled-in values are escaped; the tags and quotes of the pattern itself go out as
    // written.
    EXPECT_EQ(FormatXml("\t\t<Location City=\"%s\" StateCode=\"%s\" CountryCode=\"%s\"/>\r\n",
                        {"Bed & \"Breakfast\" <Inn>", "NV", "US"}),
              "\t\t<Location City=\"Bed &amp; &quot;Breakfast&quot; &lt;Inn&gt;\" StateCode=\"NV\" "
              "CountryCode=\"US\"/>\r\n");
    EXPECT_EQ(FormatXml("<DateRange InDate=\"%d-%02d-%02d\"/><CityName>%s</CityName>", {2009, 3, 5, "O'Hare"}),
              "<DateRange InDate=\"2009-03-05\"/><CityName>O&apos;Hare</CityName>");
    EXPECT_EQ(XmlEscape("a<b>&'\""), "a&lt;b&gt;&amp;&apos;&quot;");
}

TEST(RequestText, ValueEncodingsOfTheSites) {
    // An encoding of one's own names how blanks are written and which characters are
    // percent-encoded; others pass. With this one "Las Vegas, NV" becomes "Las+Vegas%2C+NV".
    const ValueEncoding kCommas{ValueEncoding::Blank::kPlus, ","};
    // The period is not listed here, so "St." keeps it while the slash and the brackets are
    // encoded.
    const ValueEncoding kCityParts{ValueEncoding::Blank::kPlus, "/()"};
    struct Case {
        std::string_view value;
        ValueEncoding encoding;
        std::string_view want;
    } cases[] = {
        {"New York", kBlanksPercent20, "New%20York"},
        {"New York", kBlanksPlus, "New+York"},
        {"178276 Las Vegas", kAsWritten, "178276 Las Vegas"},
        {"a b&c", kUrlEncoded, "a+b%26c"},
        {"caf\xE9 \"x\"", kUrlEncoded, "caf\xE9+\"x\""},  // bytes above 127 and quotes pass
        {"#$%&+,/:;<=>?@[\\]^{|}~", kUrlEncoded,
         "%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%7B%7C%7D%7E"},
        {"Las Vegas, NV", kCommas, "Las+Vegas%2C+NV"},
        {"St. Paul (MN)/North", kCityParts, "St.+Paul+%28MN%29%2FNorth"},
        {"", kBlanksPlus, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeValue(c.value, c.encoding), c.want) << c.value;

    // Rules in order: each acts on what the earlier ones wrote.
    std::string link = "http://h.test/App/X?a=1&b=2";
    // The percent rule comes last on purpose: ":" first becomes "%3A" and then "%253A", so the
    // link is encoded twice. Put first, it would find no percent sign and the result would be
    // encoded once.
    ReplaceEach(link, {{":", "%3A"}, {"/", "%2F"}, {"&", "%26"}, {"%", "%25"}});
    EXPECT_EQ(link, "http%253A%252F%252Fh.test%252FApp%252FX?a=1%2526b=2");
    std::string name = "Joe's Inn";
    ReplaceEach(name, {{" ", "+"}, {"'", "#039;"}});
    EXPECT_EQ(name, "Joe#039;s+Inn");
    // A name's "&" first, then every blank of the whole body.
    std::string searchName = "Tom & Jerry Inn";
    // The "&" must be replaced before the name joins the body, or it could not be told from the
    // separators. The blank encoding then leaves "%26" and the separators alone.
    ReplaceAll(searchName, "&", "%26");
    EXPECT_EQ(EncodeValue("name=" + searchName + "&crom=1", kBlanksPercent20), "name=Tom%20%26%20Jerry%20Inn&crom=1");
}

TEST(RequestText, FormBodiesJoinTheirPairs) {
    FormBody b;
    // Without an encoding a value goes in raw, so the "&" in "Q&1" stays.
    b.Add("hwrq", "Q&1").Add("city", "Las Vegas", kBlanksPlus).Add("nights", 2).AddPadded("day", 5, 2);
    // The minus sign fills one of the two places, so -3 stays "-3". An empty fragment adds
    // nothing, not even a separator, while Text is appended as it stands and the next pair still
    // gets its "&".
    b.AddPadded("month", -3, 2).Add("empty", "").Fragment("cat_id=4&af_id=7").Fragment("").Text("&x=");
    b.Add("name", "a b", kBlanksPercent20);
    EXPECT_EQ(b.Str(), "hwrq=Q&1&city=Las+Vegas&nights=2&day=05&month=-3&empty=&cat_id=4&af_id=7&x=&name=a%20b");

    // After a start that ends with "?" or "&" no separator; after a value that ends with one, one.
    EXPECT_EQ(FormBody("/search.asp?").Add("a", 1).Add("b", "x&").Add("c", 3).Take(), "/search.asp?a=1&b=x&&c=3");
    // The added "&" already separates, so the next pair brings none of its own. The "&" and "="
    // inside the value are encoded and cannot start a new field.
    EXPECT_EQ(FormBody("http://l.test/b?aff=1").Text("&").Add("HotelID", "7&x=1 2", kUrlEncoded).Take(),
              "http://l.test/b?aff=1&HotelID=7%26x%3D1+2");
    EXPECT_TRUE(FormBody().Empty());
}

TEST(RequestText, DayTextsOfTheStay) {
    // In this zone 8 March 2009 has only 23 hours, and it lies inside the stay; the check-out must
    // still come out as Monday the 9th.
    test::ScopedEnv tz("TZ", "America/New_York");
    SiteSearchContext ctx;
    ctx.nYear = 2009;
    ctx.nMonth = 3;
    ctx.nDay = 7;  // a Saturday; clocks go forward on 8 March
    ctx.nNights = 2;
    const StayDay in = CheckInDay(ctx), out = CheckOutDay(ctx);
    // Weekdays count from Sunday as 0, so Saturday is 6 and Monday 1.
    EXPECT_EQ(in.weekday, 6);
    EXPECT_EQ(out.weekday, 1);
    // Nights count from 0 at check-in, so night 1 of a stay from the 7th is the 8th.
    EXPECT_EQ(StayNight(ctx, 1).day, 8);
    struct Case {
        // A reference, so both days must outlive the table, as they do here.
        const StayDay& day;
        std::string_view pattern, want;
    } cases[] = {
        {in, "m/d/yyyy", "3/7/2009"},      {in, "mm/dd/yyyy", "03/07/2009"},  {out, "mm/dd/yy", "03/09/09"},
        {in, "yyyy-mm-dd", "2009-03-07"},  {in, "dd-mm-yyyy", "07-03-2009"},  {in, "m/d/y", "3/7/2009"},
        {in, "mmm yyyy", "Mar 2009"},      {in, "mmmm", "March"},             {in, "ddMMM", "07MAR"},
        {out, "MMMM d", "MARCH 9"},        {in, "ddd, dddd", "Sat, Saturday"}, {out, "ddd", "Mon"},
        {in, "yyyy+mmmm", "2009+March"},   {in, "'day' d", "day 7"},          {in, "d''m", "7'3"},
        {in, "'open", "open"},
    };
    // Capital month letters give capital names. Quoted text is copied, a doubled quote writes one
    // quote, and an open quote runs to the end of the pattern.
    for (const Case& c : cases) EXPECT_EQ(DayText(c.day, c.pattern), c.want) << c.pattern;

    ctx.nMonth = 12;
    ctx.nDay = 31;
    // Two nights from 31 December carry over month and year.
    EXPECT_EQ(DayText(CheckOutDay(ctx), "mmm d, yyyy"), "Jan 2, 2010");
    // The fields are month, day, year and weekday. The two blanks at the end of the result are the
    // pattern's own, around two empty names.
    StayDay odd{13, 0, 5, 9};  // fields out of range write what they hold; names stay empty
    EXPECT_EQ(DayText(odd, "mm/dd/yyyy mmm ddd"), "13/00/0005  ");
}

TEST(RequestText, AddressIntoARecord) {
    SiteSearchContext ctx;
    ctx.szCountry = "USA";
    auto rec = NewRecord(ctx);
    Address a;
    a.street = "3570 Las Vegas Boulevard South";
    a.city = "Las Vegas";
    a.zip = "89109";
    // The address has no state, and the record shows "n/a" for it instead of an empty text.
    CopyAddress(a, *rec);
    EXPECT_EQ(rec->szStreet, a.street);
    EXPECT_EQ(rec->szState, "n/a");
    EXPECT_EQ(rec->szCountry, "USA");  // an address without a country leaves the context's
    a.country = "France";
    a.state = std::string(40, 'S');
    CopyAddress(a, *rec);
    EXPECT_EQ(rec->szCountry, "France");
    // The 40 characters are cut to the 31 that the field takes.
    EXPECT_EQ(rec->szState.size(), 31u);
}

TEST(RequestText, MarkerSetsNameTheirMarkersOnce) {
    constexpr std::string_view kHotel = "<H>", kRoom = "<R>", kPrice = ">$";
    constexpr MarkerSet kPage(kHotel, kRoom, kPrice);
    // The lookup by text is resolved by the compiler; the index is the marker's place in the list
    // above, counted from 0.
    static_assert(kPage.Id(kRoom).index == 1);
    const std::string page = "<H>a<R>x>$1<<R>y>$2<<H>b<R>z>$3<";
    MarkerIndex index(TextBlock(page), kPage);
    // The first room marker starts at 4, before the search position, so the one at 12 is found.
    EXPECT_EQ(index.Find(kPage.Id(kRoom), 5), 12u);
    // The price marker covers bytes 8 and 9 and so ends at 10: a limit of 9 shuts it out and a
    // limit of 10 lets it in.
    EXPECT_EQ(index.Find(kPage.Id(kPrice), 0, 9), TextBlock::npos);  // ends past the limit
    EXPECT_TRUE(index.Contains(kPage.Id(kPrice), 0, 10));
    BlockWalker hotels(index, {kPage.Id(kHotel)});
    ASSERT_TRUE(hotels.Next());
    // A block ends where the next hotel marker starts, here at 20.
    EXPECT_EQ(hotels.End(), 20u);
    ASSERT_TRUE(hotels.Next());
    EXPECT_EQ(hotels.End(), page.size() - 1);  // the last block leaves out the reply's last byte
    EXPECT_FALSE(hotels.Next());
    // With no next marker and a length of 0 the end stays 0 and does not wrap below zero.
    EXPECT_EQ(BlockEndAt(TextBlock::npos, 0), 0u);
    EXPECT_EQ(BlockEndAt(5, 9), 5u);
}

}  // namespace
