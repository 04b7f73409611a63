/*
 * Checks general helpers that turn loosely written text into fixed forms: month names, dates,
 * state names and codes, street numbers, encoded query text and values cut out of XML. Most tests
 * are tables or single calls with literal input, and many expectations record how odd input is
 * read. Several helpers rewrite their argument in place, so those tests work on a local copy.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/Utilities.h"
#include "tests/platform/TestHelper.h"

namespace {

class NewYorkTime : public ::testing::Test {
protected:
    rf::test::ScopedEnv tz_{"TZ", "America/New_York"};
};

// Turns a date into one comparable string. A missing date becomes "null", so the table can expect
// failure in the same column and an empty optional is not dereferenced.
std::string Ymdh(const std::optional<CTime>& t) {
    if (!t) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t->GetYear(), t->GetMonth(), t->GetDay(), t->GetHour(),
                  t->GetMinute());
    return buf;
}

}  // namespace

TEST(Months, NamesAndAbbreviations) {
    EXPECT_EQ(MonthFromName("January"), 1);
    EXPECT_EQ(MonthFromName("jan"), 1);
    EXPECT_EQ(MonthFromName("MAY"), 5);
    // Only the full name or the three-letter form counts, in any case; 0 means no month.
    EXPECT_EQ(MonthFromName("Sept"), 0);
    EXPECT_EQ(MonthFromName("dec"), 12);
    EXPECT_EQ(MonthFromName("December "), 0);
    EXPECT_EQ(MonthFromName(""), 0);
}

TEST_F(NewYorkTime, ParseDateForms) {
    struct Case {
        const char* text;
        int hour;
        const char* want;
    };
    // The hour comes from the caller, so the 10:00 AM in the text is ignored and 12 gives 12:00.
    // Short years are placed in a century: 09 becomes 2009 and 97 becomes 1997. For 1899 the sum
    // is 1900 + 1899 = 3799. A month, day or hour out of range gives no date.
    const Case cases[] = {
        {"2009-03-25", 11, "2009-03-25 11:00"},
        {"3/25/09", 12, "2009-03-25 12:00"},
        {"3/25/97", 12, "1997-03-25 12:00"},
        {"3/25/2009 10:00 AM", 12, "2009-03-25 12:00"},
        {"3/25/0", 12, "2000-03-25 12:00"},
        {"03/25/", 12, "2000-03-25 12:00"},     // an empty year reads 0
        {"11/5/1899", 12, "3799-11-05 12:00"},  // below 1900: 1900 added, as written
        {"7/4/2009", 12, "2009-07-04 12:00"},   // daylight saving time: still 12:00 local
        {"3/0/2009", 12, "null"},
        {"3/25", 12, "null"},
        {"0/25/2009", 12, "null"},
        {"13/25/2009", 12, "null"},
        {"2009-03", 12, "null"},
        {"abcdef", 12, "null"},
        {"03/2/1", 12, "2001-03-02 12:00"},
        {"3/2/", 12, "null"},  // shorter than 6 characters
        {"3/25/2009", 24, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ymdh(ParseDate(c.text, c.hour)), c.want) << c.text;
}

TEST(States, NameToCodeInRuleOrder) {
    struct Case {
        const char* name;
        int location;
        const char* code;
    };
    // The number settles names that are ambiguous alone: "New" is NH with 15 and NJ with 23, but
    // empty with 5. Names such as "Puerto" or "Rhode" need only their first word. An unmatched
    // name is emptied, and the trailing blank in "Nevada " is enough to miss.
    const Case cases[] = {
        {"washington", 15, "DC"}, {"Washington", 3, "WA"}, {"D.C.", 1, "DC"},
        {"dc", 1, "DC"},          {"New", 77, "NY"},       {"New", 13, "NY"},
        {"New", 5, ""},           {"New", 15, "NH"},       {"New", 23, "NJ"},
        {"New", 75, "NM"},        {"new york", 1, "NY"},   {"New Mexico", 1, "NM"},
        {"TEXAS", 1, "TX"},       {"Puerto", 1, "PR"},     {"Rhode", 1, "RI"},
        {"West", 1, "WV"},        {"Quebec", 1, "PQ"},     {"British Columbia", 1, "BC"},
        {"Manitoba", 1, ""},      {"Nevada ", 1, ""},      {"Yukon", 1, "YT"},
        {"alabama", 1, "AL"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        StateNameToCode(name, c.location);
        EXPECT_EQ(name, c.code) << c.name << " " << c.location;
    }
}

TEST(States, CodeToName) {
    EXPECT_EQ(StateCodeToName("tx"), "Texas");
    EXPECT_EQ(StateCodeToName("DC"), "District of Columbia");
    EXPECT_EQ(StateCodeToName("pq"), "Quebec");
    EXPECT_EQ(StateCodeToName("PR"), "Puerto Rico");
    EXPECT_EQ(StateCodeToName("q. roo"), "Quintana Roo");
    // An unknown code comes back as given, whereas StateNameToCode empties an unknown name.
    EXPECT_EQ(StateCodeToName("XX"), "XX");
    EXPECT_EQ(StateCodeToName("MB"), "MB");
}

TEST(TextForms, TitleCaseNumberWordsPrefix) {
    std::string t = "hotel DU (PARIS)";
    TitleCase(t);
    // Only the start of the text and a blank lead to a capital, so the p behind the bracket is
    // lowered.
    EXPECT_EQ(t, "Hotel Du (paris)");
    std::string accented = "\xC9TOILE \xE9T\xC9";
    TitleCase(accented);
    EXPECT_EQ(accented, "\xC9toile \xC9t\xE9");
    std::string empty;
    TitleCase(empty);
    EXPECT_EQ(empty, "");

    std::string a = "One Main Street";
    NumberWordToDigits(a);
    EXPECT_EQ(a, "1 Main Street");
    std::string b = "Eleven Main Street";
    NumberWordToDigits(b);
    EXPECT_EQ(b, "Eleven Main Street");
    std::string c = "TEN Downing";
    NumberWordToDigits(c);
    EXPECT_EQ(c, "10 Downing");
    std::string d = "one";  // the blank belongs to the word
    NumberWordToDigits(d);
    EXPECT_EQ(d, "one");

    EXPECT_EQ(CommonPrefixLength("Hilton", "Hiltin"), 4);
    EXPECT_EQ(CommonPrefixLength("Hilton", ""), 0);
    EXPECT_EQ(CommonPrefixLength("Hilton", "hilton"), 0);
    EXPECT_EQ(CommonPrefixLength("Hil", "Hilton"), 3);
}

TEST(TextForms, OrdinalNumber) {
    EXPECT_EQ(OrdinalNumber("First Avenue"), 1);
    EXPECT_EQ(OrdinalNumber("3570 Las Vegas Blvd. South"), 3570);
    // The "-" does not end the number, so 12 and 14 join to 1214. The slash below acts the same
    // way, while the comma in "5, 200" stops the reading at 5.
    EXPECT_EQ(OrdinalNumber("12-14 Main Street"), 1214);
    // The blank after 14 is passed over like the "-", so the 1 of "1st" joins the number.
    EXPECT_EQ(OrdinalNumber("12-14 First Street"), 12141);
    EXPECT_EQ(OrdinalNumber("1/2 Elm"), 12);
    EXPECT_EQ(OrdinalNumber("Suite 5, 200 Main"), 5);
    EXPECT_EQ(OrdinalNumber("Twelveth Street"), 12);
    EXPECT_EQ(OrdinalNumber("Ninth Street"), 0);  // only "nineth" is read as an ordinal
    EXPECT_EQ(OrdinalNumber("Main Street"), 0);
    EXPECT_EQ(OrdinalNumber("99999999999999 Long Road"), INT32_MAX);
}

TEST(TextForms, StripTagsCsvQuoteUrlEncode) {
    EXPECT_EQ(StripTags("a<b>c</b>d"), "acd");
    EXPECT_EQ(StripTags("a>b"), "a>b");
    // A second "<" inside a tag is dropped with the rest of it, and the first ">" closes the tag.
    // A tag left open drops everything up to the end.
    EXPECT_EQ(StripTags("a<b<c>d"), "ad");
    EXPECT_EQ(StripTags("a<b"), "a");

    EXPECT_EQ(CsvQuote("Smith, Jones"), "\"Smith, Jones\"");
    EXPECT_EQ(CsvQuote("Smith"), "Smith");
    EXPECT_EQ(CsvQuote("The \"Inn\", Reno"), "\"The \"Inn\", Reno\"");

    std::string u = "a b&c";
    UrlEncode(u);
    EXPECT_EQ(u, "a+b%26c");
    std::string all = "#$%&+,/:;<=>?@[\\]^{|}~";
    UrlEncode(all);
    EXPECT_EQ(all, "%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%7B%7C%7D%7E");
    // These bytes pass through unchanged. The NUL is added as a char because building a string
    // from a literal stops at the first NUL.
    std::string kept = std::string("\xE9\"'\t!*()-._") + '\0';
    std::string kept2 = kept;
    UrlEncode(kept2);
    EXPECT_EQ(kept2, kept);
}

// Unlike UrlEncode, this leaves blanks, colons, commas and slashes alone, but it escapes control
// bytes and those from 0x7F up, which UrlEncode was seen to keep for tab, NUL and 0xE9.
TEST(TextForms, QueryEncodeKeepsAllButTheQuerysOwnBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"HI:58093", "HI:58093"},
        {"A&B", "A%26B"},
        {"a=b+c#d%e", "a%3Db%2Bc%23d%25e"},
        {"New York, NY/(1)", "New York, NY/(1)"},  // a blank stays: the callers write it "+"
        {std::string("\x01\x1F\x7F\x80\xE9", 5), "%01%1F%7F%80%E9"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QueryEncode(c.in), c.out) << c.in;
}

TEST(TextForms, XmlReaders) {
    const std::string xml = "<a><Hotel id='7' name=\"Grand\" x><Hotel id='8'></a>";
    EXPECT_EQ(GetXmlAttribute(xml, 0, "Hotel", "id", '\''), "7");
    EXPECT_EQ(GetXmlAttribute(xml, 0, "Hotel", "name", '"'), "Grand");
    // The first Hotel tag opens at index 3, so a search from 5 misses it and finds the second.
    EXPECT_EQ(GetXmlAttribute(xml, 5, "Hotel", "id", '\''), "8");
    EXPECT_EQ(GetXmlAttribute(xml, 0, "Hotel", "zip", '\''), "");
    // The double quote behind the tag must not count: the value has to close before the ">".
    EXPECT_EQ(GetXmlAttribute("<T a='1'>\"", 0, "T", "a", '"'), "");  // no endChar inside the tag
    EXPECT_EQ(GetXmlAttribute(xml, 0, "Room", "id", '\''), "");
    EXPECT_EQ(GetXmlAttribute("<T a='1", 0, "T", "a", '\''), "");
    EXPECT_EQ(GetXmlAttribute("<T a='1'", 0, "T", "a", '\''), "1");  // no ">": the rest of the text
    EXPECT_EQ(GetXmlAttribute(xml, 1000, "Hotel", "id", '\''), "");

    EXPECT_EQ(GetXmlElementText("<r><Name><![CDATA[A & B]]></Name></r>", 0, "Name"), "A & B");
    EXPECT_EQ(GetXmlElementText("<r><Name x=1>Plain</Name>", 0, "Name"), "Plain");
    EXPECT_EQ(GetXmlElementText("<Name>open<b>", 0, "Name"), "open");  // no closing tag: up to "<"
    EXPECT_EQ(GetXmlElementText("<Name>open", 0, "Name"), "");
    EXPECT_EQ(GetXmlElementText("<NameX>long</NameX>", 0, "Name"), "long");  // a longer tag matches
    EXPECT_EQ(GetXmlElementText("<Name", 0, "Name"), "");
    // Index 3 is the text 1, already behind the first opening tag, so the second element is read.
    EXPECT_EQ(GetXmlElementText("<a>1</a><a>2</a>", 3, "a"), "2");
}

TEST(TextForms, NewCharCopy) {
    // The returned pointer owns the copy. Empty text still gives an array holding the NUL, not a
    // null pointer.
    auto p = NewCharCopy("abc");
    EXPECT_STREQ(p.get(), "abc");
    auto e = NewCharCopy("");
    EXPECT_EQ(e[0], '\0');
}
