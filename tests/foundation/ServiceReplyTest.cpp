/*
 * Checks how a plain-text service reply of key=value lines is read: splitting at separators,
 * finding one value, reading a date, and turning a numbered table into a list or map of records.
 * The table tests lean on the value search, since a row must hold what a search from the start of
 * the reply finds for its key. The date test fixes the time zone first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ServiceReply.h"
#include "tests/platform/TestHelper.h"

namespace {

// The loop ends only because NextToken uses up text. Empty text never enters it and so gives no
// tokens at all.
std::vector<std::string> Tokens(const std::string& text, char sep) {
    CTokenizer t(text);
    std::vector<std::string> out;
    while (t.HasMoreTokens()) out.push_back(t.NextToken(sep));
    return out;
}

// GoogleTest builds a fresh fixture for each test, so TZ is set before the body runs and the
// expected hour does not depend on the machine's own zone.
class LocalTime : public ::testing::Test {
protected:
    rf::test::ScopedEnv tz_{"TZ", "America/New_York"};
};

}  // namespace

TEST(Tokenizer, RunsOfSeparatorsCountAsOne) {
    EXPECT_EQ(Tokens("|a||b|", '|'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Tokens("a", '|'), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Tokens("||", '|'), (std::vector<std::string>{""}));
    EXPECT_TRUE(Tokens("", '|').empty());

    CTokenizer kv("k==v");
    EXPECT_EQ(kv.NextToken('='), "k");
    // Both = signs are already passed here. Rest also uses up the text, so nothing is left for the
    // two checks after it.
    EXPECT_EQ(kv.Rest(), "v");
    EXPECT_FALSE(kv.HasMoreTokens());
    EXPECT_EQ(kv.Rest(), "");

    CTokenizer s("ab,,cd");
    EXPECT_EQ(s.SpanToSeparator(','), 2);
    EXPECT_EQ(s.GetNextToken(','), "ab");
    // The token took indexes 0 and 1 and the commas 2 and 3, so c at 4 is next and SkipSeparators
    // has nothing to pass.
    EXPECT_EQ(s.GetPosition(), 4);
    s.SkipSeparators(',');
    EXPECT_EQ(s.SpanToSeparator(','), 2);
}

TEST(ReplyValue, UnanchoredSearchToCrLf) {
    const std::string reply = "HTTP/1.1 200 OK\r\n\r\nUserID=12\r\nID=5\r\nName=a b\r\nCount=3";
    EXPECT_EQ(GetReplyValue("Name", reply), "a b");
    EXPECT_EQ(GetReplyValue("Count", reply), "3");  // last line without CR LF
    EXPECT_EQ(GetReplyValue("ID", reply), "12");    // the tail of UserID= matches first
    EXPECT_EQ(GetReplyValue("Missing", reply), "");
    // A bare line feed does not end a value.
    EXPECT_EQ(GetReplyValue("A", "A=1\nB=2\r\n"), "1\nB=2");
}

TEST_F(LocalTime, ReplyDate) {
    auto d = ParseReplyDate("CurrentDate", "x\r\nCurrentDate=3/25/2009 10:00 AM\r\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetYear(), 2009);
    EXPECT_EQ(d->GetMonth(), 3);
    EXPECT_EQ(d->GetDay(), 25);
    EXPECT_EQ(d->GetHour(), 12);
    EXPECT_EQ(d->GetMinute(), 0);
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=3/25/2009"));  // no blank after the year
    // Where the text ends in x, the blank before it satisfies the year, so the refusal has another
    // cause: here it is day 0.
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=3/0/2009 x"));
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=3-25-2009 x"));
    EXPECT_FALSE(ParseReplyDate("Other", "CurrentDate=3/25/2009 x"));
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate"));
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=13/25/2009 x"));
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=3/25/99999999999 x"));
    // The year is taken as written: a two-digit year is no date we can hold.
    EXPECT_FALSE(ParseReplyDate("CurrentDate", "CurrentDate=3/25/09 x"));
}

TEST(ReplyTable, RowsPairColumnsWithFields) {
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"
        "HotelHeader=HotelID|Name|Zip|Latitude\r\n"
        "Hotels=3\r\n"
        "Hotel0=7|Grand||36.1\r\n"
        "Hotel1=8|Plaza|89109|36.2\r\n"
        "Hotel2=9|Inn\r\n";
    CNameValueList list;
    ParseReplyTableToList(&list, reply, "HotelHeader", "Hotels", "Hotel");
    ASSERT_EQ(list.GetCount(), 3u);
    CNameValue* first = list.GetHead();
    EXPECT_EQ(first->Get("hotelid"), "7");
    EXPECT_EQ(first->Get("name"), "Grand");
    EXPECT_EQ(first->Get("zip"), "");  // an empty field stays empty
    // The empty Zip keeps its place, so 36.1 lands under Latitude. Treating a run of separators as
    // one would shift it to Zip.
    EXPECT_EQ(first->Get("latitude"), "36.1");
    EXPECT_EQ(list.FindByInt("hotelid", 8)->Get("zip"), "89109");
    CNameValue* last = list.GetTail();
    EXPECT_EQ(last->Get("name"), "Inn");
    EXPECT_FALSE(last->Exists("zip"));

    CNameValueMap map;
    map.SetKeyField("HotelID");
    ParseReplyTableToMap(&map, reply, "HotelHeader", "Hotels", "Hotel");
    ASSERT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.FindByInt("HotelID", 9)->Get("name"), "Inn");
}

TEST(ReplyTable, CountAndRowEdgeCases) {
    struct Case {
        const char* name;
        std::string reply;
        std::size_t records;
    };
    // The huge count gives four records: three lines plus the empty piece after the last CR LF. A
    // counted row that is absent still gives a record.
    const Case cases[] = {
        {"count missing", "H=a|b\r\nR0=1|2\r\n", 0},
        {"count not a number", "H=a|b\r\nN=x\r\nR0=1|2\r\n", 0},
        {"negative count", "H=a|b\r\nN=-5\r\nR0=1|2\r\n", 0},
        {"count 2 with only row 0", "H=a|b\r\nN=2\r\nR0=1|2\r\n", 2},
        // A count far above the rows gives no more records than the reply has lines.
        {"huge count", "H=a|b\r\nN=2000000000\r\nR0=1|2\r\n", 4},
        {"no header", "N=1\r\nR0=1|2\r\n", 1},
        {"no table", "Other=1\r\n", 0},
    };
    for (const auto& c : cases) {
        CNameValueList list;
        ParseReplyTableToList(&list, c.reply, "H", "N", "R");
        EXPECT_EQ(list.GetCount(), c.records) << c.name;
    }
    CNameValueList list;
    ParseReplyTableToList(&list, "H=a|b\r\nN=2\r\nR0=1|2\r\n", "H", "N", "R");
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.GetTail()->IsEmpty());
}

TEST(ReplyTable, RowKeysMatchLikeSearchesFromTheStart) {
    // Rows out of order, a row repeated (the first one counts), a row key that is the tail of
    // another key, leading zeros (no row), and rows of a longer prefix.
    const std::string reply =
        "H=v\r\nN=13\r\nR1=one\r\nR0=zero\r\nR1=again\r\nXR2=tail\r\nR2=two\r\nR03=lead\r\n"
        "R10=ten\r\nRow11=other\r\nR11=eleven\r\n";
    CNameValueList list;
    ParseReplyTableToList(&list, reply, "H", "N", "R");
    ASSERT_EQ(list.GetCount(), 12u);  // 11 lines and the empty one after the last CR LF
    std::vector<std::string> got;
    for (CNameValue* r : list) got.push_back(r->Get("v"));
    // Record 2 is "tail" because XR2= ends in R2= and comes before the real R2. Records 3 to 9
    // have no row and stay empty.
    EXPECT_EQ(got, (std::vector<std::string>{"zero", "one", "tail", "", "", "", "", "", "", "", "ten", "eleven"}));
    // Holds the table reader to the plain search for every index, absent rows included, so a
    // faster row lookup must keep the same first-match rule.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], GetReplyValue("R" + std::to_string(i), reply)) << i;
}

TEST(ReplyTable, NullContainersAreIgnored) {
    ParseReplyTableToList(nullptr, "H=a\r\nN=1\r\nR0=1\r\n", "H", "N", "R");
    ParseReplyTableToMap(nullptr, "H=a\r\nN=1\r\nR0=1\r\n", "H", "N", "R");
}
