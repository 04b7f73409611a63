// The readers of the Expedia engine on their own: addresses by country, cancellation policies, the
// rate-detail calls, and cut or damaged input.
#include <gtest/gtest.h>

#include "foundation/TimeValue.h"
#include "search/engines/ExpediaParts.h"

using namespace rf;
using namespace rf::expedia;

namespace {
// Markup of the table cells that hold an address. ReadAddress takes one as its start marker
// together with the matching reader kind: kDetail goes with kRateDetail, kInfo with kHotelInfo.
constexpr std::string_view kDetail = "<TD><FONT SIZE=-1 CLASS=small>";
constexpr std::string_view kInfo = "<TD VALIGN=TOP WIDTH=\"300\">";
}  // namespace

// Every row builds the same street and city and adds its own tail after the comma, so only the
// country's rule for state and zip differs. In the canada row " BC V6B 1A1" splits into state BC
// and zip V6B1A1, with the inner space dropped. A part the rule does not find is "n/a", not empty.
TEST(ExpediaAddress, ByCountry) {
    struct Case {
        const char* country;
        const char* line;  // what follows the city's comma
        const char* state;
        // At most nine characters are kept, so the Japan row ends in "Tokyo 100", which is nine
        // with its space.
        const char* zip;
        // What the reader itself writes to the address's country. Only the United Kingdom and
        // France rows expect a value; in the others it must stay empty.
        const char* setCountry;
    } cases[] = {
        {"USA", " NV 89109<", "NV", "89109", ""},
        {"canada", " BC V6B 1A1<", "BC", "V6B1A1", ""},
        {"Italy", " RM 00184<", "n/a", "00184", ""},
        {"United Kingdom", " London SW1A 1AA<", "London", "SW1A1AA", "United Kingdom"},
        {"France", "   75008 Paris<", "n/a", "75008", "France"},
        {"Mexico", " Quintana Roo 77500<", "Quintana Roo", "77500", ""},
        {"Australia", " NSW<", "NSW", "n/a", ""},
        {"Spain", " Madrid 28013<", "n/a", "28013", ""},
        {"Spain", " Madrid<", "n/a", "n/a", ""},
        {"Japan", "  Tokyo 100-0005 <", "n/a", "Tokyo 100", ""},
    };
    for (const auto& c : cases) {
        std::string page = std::string(kDetail) + " 1 Main St <BR>Town," + c.line;
        Address a = ReadAddress(TextBlock(page), kDetail, AddressReader::kRateDetail, c.country);
        EXPECT_EQ(a.street, "1 Main St") << c.country;
        EXPECT_EQ(a.city, "Town") << c.country;
        EXPECT_EQ(a.state, c.state) << c.country;
        EXPECT_EQ(a.zip, c.zip) << c.country;
        EXPECT_EQ(a.country, c.setCountry) << c.country;
    }
}

TEST(ExpediaAddress, ExitLinesTagsAndMissingCells) {
    // The line between street and city names a motorway exit and has to be passed over, so that
    // the city comes from the line after it.
    std::string exit = std::string(kDetail) + "100 Desert Rd<BR>I-15 Exit 36<BR>Jean, NV 89019<";
    Address a = ReadAddress(TextBlock(exit), kDetail, AddressReader::kRateDetail, "USA");
    EXPECT_EQ(a.city, "Jean");
    EXPECT_EQ(a.state, "NV");
    EXPECT_EQ(a.zip, "89019");
    // This exit line has no "I-" in it: the word Exit alone is enough to have it skipped.
    std::string exit2 = std::string(kDetail) + "100 Desert Rd<BR>Near Exit 7<BR>Primm, NV 89019<";
    EXPECT_EQ(ReadAddress(TextBlock(exit2), kDetail, AddressReader::kRateDetail, "USA").city, "Primm");

    // The line break and spaces before the street are dropped, the coded ampersand becomes "and",
    // and the font tag ahead of the city does not end up in its name.
    std::string info = std::string(kInfo) + "\r\n  5 Elm &#38; Oak<BR>\r\n<FONT SIZE=-1>Reno, NV 89501</FONT>";
    Address b = ReadAddress(TextBlock(info), kInfo, AddressReader::kHotelInfo, "USA");
    EXPECT_EQ(b.street, "5 Elm and Oak");
    EXPECT_EQ(b.city, "Reno");
    EXPECT_EQ(b.zip, "89501");

    // Without the marker nothing is read. The state is then "n/a", while the other fields stay
    // empty.
    Address none = ReadAddress(TextBlock("<HTML>no address here</HTML>"), kInfo, AddressReader::kHotelInfo, "USA");
    EXPECT_TRUE(none.street.empty());
    EXPECT_TRUE(none.city.empty());
    EXPECT_TRUE(none.zip.empty());
    EXPECT_EQ(none.state, "n/a");
    // Cut off after the street, and a city line without its comma.
    Address cut = ReadAddress(TextBlock(std::string(kInfo) + "5 Elm"), kInfo, AddressReader::kHotelInfo, "USA");
    // A street counts only once the BR tag that ends it has been seen.
    EXPECT_TRUE(cut.street.empty());
    Address noComma =
        ReadAddress(TextBlock(std::string(kInfo) + "5 Elm<BR>Reno NV"), kInfo, AddressReader::kHotelInfo, "USA");
    // Here the street has its end and is kept; it is the city and state that cannot be told apart
    // without the comma.
    EXPECT_EQ(noComma.street, "5 Elm");
    EXPECT_TRUE(noComma.city.empty());
    EXPECT_EQ(noComma.state, "n/a");
    // Only exit lines: nothing is taken for the city.
    Address exits =
        ReadAddress(TextBlock(std::string(kDetail) + "X<BR>I-1, I-2, I-3"), kDetail, AddressReader::kRateDetail, "USA");
    // The line has commas as a city line does, but its pieces start with "I-", so none of them may
    // pass for a town.
    EXPECT_TRUE(exits.city.empty());
    // A US address that ends right after the city.
    Address shortUs =
        ReadAddress(TextBlock(std::string(kDetail) + "X<BR>Reno, N"), kDetail, AddressReader::kRateDetail, "USA");
    EXPECT_EQ(shortUs.city, "Reno");
    // The state takes the one letter left before the page ends, and the zip is empty here, not
    // "n/a".
    EXPECT_EQ(shortUs.state, "N");
    EXPECT_TRUE(shortUs.zip.empty());
}

TEST(ExpediaCancellationPolicy, FeeAndWindow) {
    // The check-in below is built from local time, so the zone has to be in force before FromLocal
    // runs.
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    std::time_t checkIn = CTime::FromLocal(2009, 3, 14, 12)->GetTime();
    // The deadline, 6 PM on 13 March, lies 18 hours before the noon check-in, yet the window reads
    // 24 hours: it is not the plain difference of the two times. The cents of $25.00 are dropped.
    EXPECT_EQ(
        ReadCancellationPolicy(TextBlock("Cancellations or changes made before 6 PM on 03/13/2009 cost $25.00 each."
                                         " Cancellations or changes made after 6 PM on 03/13/2009 forfeit."),
                               checkIn),
        "Standard $25 fee/24 hours cancellation window");
    // The "no penalty" wording stands for a fee of $0. The window is the text of the first list
    // item up to the next one, with its line breaks reduced to single spaces.
    EXPECT_EQ(ReadCancellationPolicy(
                  TextBlock("There is no penalty for cancellations and changes made before the deadline."
                            " Cancellations and changes:<UL><LI>\r\n Within 72 hours of\r\n arrival: one night<LI>"),
                  checkIn),
              "$0 cancellation fee before window/Within 72 hours of arrival: one night");
    // A deadline that is not a date: the window stays empty, the fee stands.
    EXPECT_EQ(ReadCancellationPolicy(TextBlock("Cancellations or changes made before noon cost $10.00."
                                               " Cancellations or changes made after noon on Friday are charged."),
                                     checkIn),
              "Standard $10 fee/");
    // Text without the policy wording, and below it a policy that breaks off at the amount, both
    // give an empty string and not half a sentence.
    EXPECT_EQ(ReadCancellationPolicy(TextBlock("nothing"), checkIn), "");
    EXPECT_EQ(ReadCancellationPolicy(TextBlock("Cancellations or changes made before $25"), checkIn), "");
}

TEST(ExpediaRdCall, ResultAndInfoForms) {
    // The second argument is the position to search from; the call itself may stand further on,
    // here after "xx ".
    auto rd = ReadRoomRdCall(TextBlock("xx RD(77,'HA','OLD R',RF,IH,SM,0)"), 0);
    ASSERT_TRUE(rd);
    EXPECT_EQ(rd->htid, "77");
    EXPECT_EQ(rd->hart, "HA");
    EXPECT_EQ(rd->oldr, "OLD R");
    EXPECT_EQ(rd->rfrr, "RF");
    EXPECT_EQ(rd->ihtl, "IH");
    EXPECT_EQ(rd->smgt, "SM");
    // Cut anywhere: no booking data, never a read past the end.
    const std::string full = "RD(77,'HA','OLD R',RF,IH,SM,0)";
    // The longest cut tried ends at "SM", without the comma behind the sixth value. That comma
    // completes the call; the seventh value and the parenthesis are not needed.
    for (std::size_t n = 0; n + 2 < full.size(); ++n) EXPECT_FALSE(ReadRoomRdCall(TextBlock(full.substr(0, n)), 0));
    auto info = ReadInfoRdCall(TextBlock("RD( 5, 'HB','OB',RB)"), 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->htid, "5");
    EXPECT_EQ(info->hart, "HB");
    EXPECT_EQ(info->oldr, "OB");
    EXPECT_EQ(info->rfrr, "RB");
    // The information page's form has four values and, unlike the longer one, does need its
    // closing parenthesis.
    EXPECT_FALSE(ReadInfoRdCall(TextBlock("RD( 5, 'HB','OB',RB"), 0));
}

TEST(ExpediaPrices, LayoutsAndDamagedPrices) {
    const std::string cell = "<TD BGCOLOR=#EEEEEE ALIGN=CENTER WIDTH=7% NOWRAP>";
    HOTEL_ROOM_INFO rec;
    // One slot per night has to exist before the call, since the prices are written into place.
    rec.pNightlyRates.assign(3, 0);
    // The first cell holds two prices. The struck-through $9 is passed over and only sets the
    // promotion flag; the $100 after it is the night's rate.
    std::string room = cell +
                       "<FONT SIZE=-2 CLASS=SMALL STYLE=\"text-decoration:line-through\">$9</FONT>"
                       "<FONT X><B>$100</B></FONT>" +
                       cell + "<FONT X>$2,000.50</FONT>" + cell + "<FONT X>$</FONT>";
    EXPECT_EQ(ReadPerNightPrices(TextBlock(room), 0, rec), 2);  // the third price has no digits
    EXPECT_EQ(rec.pNightlyRates, (std::vector<double>{100, 2000.5, 0}));
    // Two priced nights out of three form no subtotal: it stays 0 and does not become 2100.50.
    EXPECT_DOUBLE_EQ(rec.dSubtotal, 0);
    EXPECT_EQ(rec.bExpediaPromotion, 1);

    HOTEL_ROOM_INFO cut;
    cut.pNightlyRates.assign(2, 0);
    EXPECT_EQ(ReadPerNightPrices(TextBlock(cell + "<FONT X>$100</FONT>" + cell + "<FONT X"), 0, cut), 1);
    EXPECT_DOUBLE_EQ(cut.dSubtotal, 0);

    EXPECT_DOUBLE_EQ(ReadSinglePrice(TextBlock("<B>$1,234.56</B>")).value(), 1234.56);
    EXPECT_FALSE(ReadSinglePrice(TextBlock("<B>$abc</B>")));
    // The price must be followed by a tag, because digits at the end of a cut page may be only the
    // front of a longer number.
    EXPECT_FALSE(ReadSinglePrice(TextBlock("<B>$12")));
    EXPECT_FALSE(ReadSinglePrice(TextBlock("no price")));
    EXPECT_DOUBLE_EQ(ReadSiteTotal(TextBlock("<B>Total:</B> <B>$264.00</B>")).value(), 264);
    EXPECT_FALSE(ReadSiteTotal(TextBlock("<B>Total:</B> <B>$n/a</B>")));
    // The word and an amount are not enough: without the bold tags around them the text is not
    // taken for the site's total.
    EXPECT_FALSE(ReadSiteTotal(TextBlock("Total: 264")));
}
