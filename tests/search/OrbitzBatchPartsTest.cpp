/*
 * Checks the parsing and pricing helpers of the batch Orbitz engine one at a time, on short pieces
 * of markup held in memory. Most tests walk a table of cases, so a new rule is usually a new row.
 * SaverBox and RegularBox build the rate boxes, and BatchRun supplies the context with the tax and
 * currency rates that the expected prices rest on. The rate parsers leave a nightly price in a
 * record's totals, and ApplyOrbitzPrices then turns these into prices for the stay, which is why
 * parsing and pricing are tested apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Globals.h"
#include "search/engines/EngineKit.h"
#include "search/engines/OrbitzBatchParts.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;
using namespace rf::orbitzbatch;

namespace {

// The rates are chosen to show in the results: at 1.5 a price of 50.00 without '$' comes out as
// 75, and at 10% two nights of 120 come to 264. The partner tag matters too, since StayPrices
// expects other saver taxes for tag 1 than for tag 2.
struct BatchRun : test::EngineRun {
    BatchRun() : test::EngineRun("Orbitz", 30) {
        ctx.nPartnerTag = 2;
        ctx.dTaxRate = 0.10;
        ctx.dCurrencyExchangeRate = 1.5;
    }
};

// A saver box and regular boxes with the login's default markers.
std::string SaverBox(const std::string& price, const std::string& after = "") {
    // The link is of the same kind as in a regular box, so the button image is what marks the
    // saver. The text in `after` follows the price because the source mark and the description are
    // read from there.
    return "<a href=\"/App/PrepareDetailedRateInfo?r=S\"><img src=\"/img/buttons/bookIt-OrbitzSaver.gif\"></a>"
           "<td valign=\"top\"><div class=\"col\"><b>" +
           price + "</b></div>" + after;
}
std::string RegularBox(const std::string& price, const std::string& description,
                       const std::string& image = "/img/buttons/bookIt.gif") {
    // The description has to stand between the two comment marks to be found. A case can pass the
    // saver's button as `image` to check that the box is then passed over.
    return "<a href=\"/App/PrepareDetailedRateInfo?r=R\"><img src=\"" + image +
           "\"></a><td valign=\"top\"><div class=\"col\"><b>" + price +
           "</b></div><!--BEGIN PROMO tease-->" + description + "<!--BEGIN DAILY RATES-->";
}

}  // namespace

// A bracketed number comes back negated, so "(Message 503)" gives -503, while the three known
// sentences have fixed codes. No value means that the page carries no message and can be read on
// for hotels, which is different from a code of 0.
TEST(OrbitzBatchParts, PageMessageCodes) {
    struct Case {
        std::string page;
        std::optional<double> code;
    } cases[] = {
        {"Sorry, we can't find the following destination: Xyz", -4},
        {"we don't currently list any hotels in your requested destination", -5},
        {"we couldn't find the exact hotels that matched your request", -3},
        // In that order when a page says more than one.
        {"we couldn't find the exact hotels that matched your request; we can't find the following destination", -4},
        {"An error occurred (Message 503) please try again", -503},
        {"(Message 7)", -7},
        {"(Message abc) and later (Message 12)", -12},  // only digits and ')' make a code
        {"(Message 503", std::nullopt},
        {"(Message )", std::nullopt},
        {"(Message -5)", std::nullopt},
        {"(message 503)", std::nullopt},
        {"<html>hotels</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PageMessageCode(PageMarkers(TextBlock(c.page))), c.code) << c.page;
}

TEST(OrbitzBatchParts, LocationChooser) {
    // The first two options differ only in the state, so a match on the city alone would pick
    // option 1 for "Las Vegas, NV". Option 2 is padded with blanks and in lower case to need both
    // the trimming and the comparison without case.
    const std::string form =
        "x<form method=\"POST\" action=\"/App/ValidateHotelLocation?z=1\"><OPTION value=\"1\">Las Vegas, NM</OPTION>"
        "<OPTION value=\"2\"> las vegas, NV </OPTION><OPTION value=\"3\">Las Vegas Area</OPTION></form>";
    struct Case {
        std::string page;
        std::string key;
        int option;
    } cases[] = {
        {form, "Las Vegas, NV", 2},  // trimmed, ignoring case
        {form, "Las Vegas Area", 3},
        {form, "Reno, NV", 0},
        {form, "", 0},
        // Each option is searched from the one before: a "1" after the "2" is not seen.
        {"<form method=\"POST\" action=\"/a\"><OPTION value=\"2\">B</OPTION><OPTION value=\"1\">A</OPTION>", "B", 0},
        {"<form method=\"POST\" action=\"/a\"><OPTION value=\"1\">A", "A", 0},  // an unterminated list
    };
    for (const Case& c : cases) {
        const TextBlock page(c.page);
        // The chooser is read from the position of its form, so the caller has to find "<form"
        // first. Option 0 means that no entry matched the key.
        const Chooser chooser = ReadChooser(page, page.Find("<form"), c.key);
        EXPECT_EQ(chooser.option, c.option) << c.key;
    }
    const TextBlock page(form);
    // The action is filled in even when no option matches, because a search without a row still
    // posts the form. An action that is cut off gives an empty one.
    EXPECT_EQ(ReadChooser(page, page.Find("<form"), "x").action, "/App/ValidateHotelLocation?z=1");
    EXPECT_EQ(ReadChooser(TextBlock("<form method=\"POST\" action="), 0, "x").action, "");
}

// An address from a refresh or a script is relative and gets "/App/" put before it, while the
// result set link already has its full path and is used as it is. An empty path means there is
// nowhere to go. The resultSet flag tells how the address was found, not where it leads: a refresh
// to ViewHotelResultSet leaves it false.
TEST(OrbitzBatchParts, WhereTheNextRequestGoes) {
    struct Case {
        std::string page;
        std::string path;
        bool resultSet;
    } cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"0;url=ViewHotelResultSet?a=1\">", "/App/ViewHotelResultSet?a=1", false},
        {"<script>window.location.replace(\"Step2?b=2\")</script>", "/App/Step2?b=2", false},
        {"content=\"0;url=A\" window.location.replace(\"B\")", "/App/B", false},  // the replace wins
        {"content=\"0;url=A\" <a href=\"/App/ViewHotelResultSet?x=9\">", "/App/ViewHotelResultSet?x=9", true},
        {"<a href=\"/App/ViewHotelResultSet", "", false},  // no end quote
        {"content=\"0;url=unterminated", "", false},
        {"<html>hotels</html>", "", false},
    };
    for (const Case& c : cases) {
        const NextRequest next = ReadNextRequest(PageMarkers(TextBlock(c.page)));
        EXPECT_EQ(next.path, c.path) << c.page;
        EXPECT_EQ(next.resultSet, c.resultSet) << c.page;
    }
}

// The search for the link runs backwards from fifty bytes before ">Next</a>". In the second case
// that text stands at byte 130, so the search starts at byte 80, misses the near link at byte 99
// and takes the one at byte 0. With only the short link on the page there are not even fifty bytes
// to go back, and the path is empty.
TEST(OrbitzBatchParts, NextPageLinkStartsFiftyBytesBeforeNext) {
    test::GlobalsReset reset;
    const std::string link = "<a href=\"/app/performhotelsort?page=2&amp;tok=W20090314N2&amp;sort=rank\">";
    struct Case {
        std::string page;
        std::string path;
    } cases[] = {
        {link + "Next</a>", "/app/performhotelsort?page=2&amp;tok=W20090314N2&amp;sort=rank"},  // ignoring case
        // A link too close to the ">Next</a>" is not it; an earlier one is.
        {"<a href=\"/App/PerformHotelSort?page=1\">" + std::string(60, ' ') + "<a href=\"/App/PerformHotelSort\">Next</a>",
         "/App/PerformHotelSort?page=1"},
        {"<a href=\"/App/PerformHotelSort\">Next</a>", ""},
        {link + "Previous</a>", ""},
        {std::string(60, ' ') + ">Next</a>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NextPagePath(PageMarkers(TextBlock(c.page))), c.path) << c.page;
}

TEST(OrbitzBatchParts, HotelBlockHead) {
    // The test replaces g_strOrbitzNextHotel further down, so this object has to live until the
    // end of the test.
    test::GlobalsReset reset;
    const std::string marker = g_strOrbitzNextHotel;
    const std::string address =
        "<p class=\"l15 colLast\"><!--Insert Promo Strip-->\n  12 Main St &amp; Pine Ave,\n  Reno, NV USA\n  "
        "89501</p>";
    const std::string block = marker + " The Inn &#38; Spa &amp; Co </b><img src=\"/img/hotel/results/star3.gif\">" +
                              address + "<img src=\"promo_smstrip_ex.gif\">rest";
    // The second argument is the position just behind the hotel marker, which the caller has
    // already found.
    HotelHead usa = ReadHotelHead(TextBlock(block), marker.size(), "USA");
    // The name is kept twice: linkName as the page writes it, entities included, for the booking
    // link, and name decoded for the record.
    EXPECT_EQ(usa.linkName, "The Inn &#38; Spa &amp; Co");
    EXPECT_EQ(usa.name, "The Inn & Spa & Co");
    EXPECT_EQ(usa.stars, 3);
    // The ampersand entity in a street is written out as "and", unlike the one in the name, which
    // becomes '&'.
    EXPECT_EQ(usa.address.street, "12 Main St and Pine Ave");
    EXPECT_EQ(usa.address.city, "Reno");
    EXPECT_EQ(usa.address.state, "NV");
    EXPECT_EQ(usa.address.zip, "89501");
    // The rates are searched from where the address ended, here the "</p>" behind the zip, so this
    // position must not run past the first rate box.
    EXPECT_EQ(block.substr(usa.ratesFrom, 4), "</p>");

    HotelHead other = ReadHotelHead(TextBlock(block), marker.size(), "");  // no state outside the USA
    EXPECT_EQ(other.address.state, "n/a");
    EXPECT_EQ(other.address.zip, "89501");

    // A marker that does not end its tag: the name starts after the next '>'.
    g_strOrbitzNextHotel = "<td class=\"hotel\"";
    const std::string loose = "<td class=\"hotel\" id=7><b>Loose Inn</b>";
    HotelHead h = ReadHotelHead(TextBlock(loose), g_strOrbitzNextHotel.size(), "USA");
    EXPECT_EQ(h.name, "");  // the text after the tag's '>' runs to "<b>": empty
    // 17 is the length of the marker without its closing '>', so the reading starts on that '>'
    // and the name begins right behind it.
    EXPECT_EQ(ReadHotelHead(TextBlock("<td class=\"hotel\">Tight Inn</td>"), 17, "USA").name, "Tight Inn");

    // Addresses cut short read what is there; the rates are read from where the reading stopped.
    struct Cut {
        // Each field needs its own end mark. Without a comma there is no street, and without "USA"
        // behind the state the zip stays empty although the street and city were read.
        std::string text;
        std::string street, city, zip;
    } cuts[] = {
        {marker + "A</b><p class=\"l15 colLast\"><!--Insert Promo Strip--> no comma here", "", "", ""},
        {marker + "A</b><p class=\"l15 colLast\"><!--Insert Promo Strip-->1 St,", "1 St", "", ""},
        {marker + "A</b><p class=\"l15 colLast\"><!--Insert Promo Strip-->1 St,\nCity, NV", "1 St", "City", ""},
        {marker + "A</b><p class=\"l15 colLast\"><!--Insert Promo Strip-->1 St,\nCity, NV USA\n" +
             std::string(40, '9') + "<",
         "1 St", "City", "999999999"},  // a postal code of nine bytes at most
    };
    for (const Cut& c : cuts) {
        HotelHead cut = ReadHotelHead(TextBlock(c.text), marker.size(), "USA");
        EXPECT_EQ(cut.address.street, c.street);
        EXPECT_EQ(cut.address.city, c.city);
        EXPECT_EQ(cut.address.zip, c.zip);
        // The caller goes on searching from ratesFrom, so even for text that breaks off it may be
        // at most the length of the text.
        EXPECT_LE(cut.ratesFrom, c.text.size());
    }
}

// Two kinds of failure are kept apart: markup that is missing or not closed gives no price at all,
// while a closed tag whose text is not a number gives 0. The "no rate" figure has to match
// exactly, which is why 999.98 and 1000.00 are tested beside it. The last argument is the exchange
// rate, so 89.00 without '$' becomes 133.5.
TEST(OrbitzBatchParts, BoxPrices) {
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"<b>$129.00</b>", 129.0},
        {"<b>$1,129.50</b>", 1129.5},
        {"<b>89.00</b>", 133.5},      // no '$': the location's currency
        {"<b>89.00 USD</b>", 89.0},  // unless it says USD
        {"<b>$999.99</b>", kNoRate},  // the site's "no rate"
        {"<b>$999.98</b>", 999.98},
        {"<b>$1000.00</b>", 1000.0},
        {"<b>$abc</b>", 0.0},
        {"<b>$129.00", std::nullopt},  // no end
        {"<i>$129.00</i>", std::nullopt},
        {"<nobr><b>$75.00</b>", 75.0},  // the fallback marker
    };
    for (const Case& c : cases) {
        auto price = ReadBoxPrice(TextBlock(c.text), 0, "<b>", "<nobr><b>", 1.5);
        if (!c.value) {
            EXPECT_FALSE(price) << c.text;
            continue;
        }
        // This has to stop the test, since the next line dereferences the price.
        ASSERT_TRUE(price) << c.text;
        EXPECT_DOUBLE_EQ(price->value, *c.value) << c.text;
    }
    // The preferred marker wins wherever the fallback stands.
    EXPECT_DOUBLE_EQ(ReadBoxPrice(TextBlock("<nobr><b>$1.00</b> <b>$2.00</b>"), 0, "<b>$2", "<nobr><b>", 1)->value, 0.0);
}

// The second character of the ORT mark picks the source: B gives PEGS, C gives OMH, M gives HDS,
// and Z leaves it empty. The description comes from a title attribute or from the promo text,
// where the "Buy now and save!" slogan is dropped and the text ends at the link.
TEST(OrbitzBatchParts, SaverRate) {
    BatchRun run;
    struct Case {
        std::string text;
        double total;
        std::string source, description;
    } cases[] = {
        {SaverBox("$100.00", "<!-- ORT 0B --><td colspan=\"2\" class=\"descriptions\"><span title=\"King, saver\">K"),
         100, "PEGS", "King, saver"},
        {SaverBox("$100.00", "<!-- ORT xC --><td colspan=\"2\" class=\"descriptions\"><span title=\"unterminated"), 100,
         "OMH", ""},
        {SaverBox("$100.00", "<!-- ORT 0M --><!--BEGIN PROMO tease-->OrbitzSaver - Buy now and save!<br /> Pool "
                             "view <a href=x>more</a></div>"),
         100, "HDS", "Pool view"},
        {SaverBox("$100.00", "<!-- ORT 0Z --><!--BEGIN PROMO tease-->no end"), 100, "", ""},
        {SaverBox("$999.99"), kNoRate, "", ""},
        {SaverBox("50.00"), 75, "", ""},  // in the location's currency
        {"<a href=\"/App/PrepareDetailedRateInfo\"><img src=\"/img/buttons/bookIt.gif\"><b>$10</b>", kNoRate, "", ""},
        {"<img src=\"/img/buttons/bookIt-OrbitzSaver.gif\"> no price", kNoRate, "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new record, so a description or source set by one case cannot make the
        // next one pass.
        auto rec = NewRecord(run.ctx);
        ParseOrbitzSaverRate(TextBlock(c.text), 0, run.ctx, *rec);
        // At this stage the total and the average both hold the price of one night, and the extras
        // wait at kNoRate. ApplyOrbitzPrices later multiplies the total and keeps the average.
        EXPECT_DOUBLE_EQ(rec->dOrbitzSaverTotal, c.total) << c.text;
        EXPECT_DOUBLE_EQ(rec->dOrbitzSaverAverage, c.total) << c.text;
        EXPECT_DOUBLE_EQ(rec->dOrbitzSaverExtras, kNoRate) << c.text;
        EXPECT_EQ(rec->szRateSource, c.source) << c.text;
        EXPECT_EQ(rec->szOrbitzSaverDescription, c.description) << c.text;
        // The saver also sets the room type, which an accepted regular box read after it may
        // overwrite.
        EXPECT_EQ(rec->szRoomType, c.description) << c.text;
    }
}

TEST(OrbitzBatchParts, RegularRateAndItsDiscountFilters) {
    BatchRun run;
    struct Case {
        std::string text;
        double total, highest;
        std::string description;
    } cases[] = {
        // The saver's box is passed over (its button compared ignoring case).
        {SaverBox("$70.00") + RegularBox("$80.00", "Standard"), 80, 80, "Standard"},
        {RegularBox("$70.00", "x", "/img/BUTTONS/BOOKIT-ORBITZSAVER.GIF") + RegularBox("$80.00", "Standard"), 80, 80,
         "Standard"},
        // Discounts the search did not ask for are refused; "corp rate" in any case too.
        {RegularBox("$60.00", "Senior rate") + RegularBox("$61.00", "AARP members") + RegularBox("$62.00", "AAA") +
             RegularBox("$63.00", "Amex card") + RegularBox("$64.00", "Corporate") +
             RegularBox("$65.00", "Weekday CORP RATE") + RegularBox("$66.00", "Business king") +
             RegularBox("$90.00", "Standard"),
         90, 90, "Standard"},
        // The first accepted box gives the rate; each accepted box gives its description and may
        // raise the highest (in dollars: 60.00 of the location's currency is 90.00).
        {RegularBox("$80.00", "Standard") + RegularBox("60.00", "Deluxe") + RegularBox("$85.00", "Suite"), 80, 90,
         "Suite"},
        {RegularBox("$80.00", "<p>Two <br />queens\r\n\t") + RegularBox("$70.00", "<b><span title=\" Cheap \"room\">"), 80,
         80, "Cheap"},
        {RegularBox("$80.00", "Senior rate"), kNoRate, kNoRate, ""},  // none accepted
        {"<a href=\"/App/PrepareDetailedRateInfo\"><img src=\"/img/x.gif\"> no price" + RegularBox("$80.00", "Std"),
         kNoRate, kNoRate, ""},  // a box without a price ends the boxes
        {"nothing here", kNoRate, kNoRate, ""},
    };
    for (const Case& c : cases) {
        auto rec = NewRecord(run.ctx);
        // These values are planted to prove that the parser sets the subtotal and the nightly
        // rates to zero, even when it finds no box at all.
        rec->dSubtotal = 5;
        rec->pNightlyRates.assign(2, 3.0);
        ParseOrbitzRateDescription(TextBlock(c.text), 0, run.ctx, *rec);
        EXPECT_DOUBLE_EQ(rec->dOrbitzRegularTotal, c.total) << c.text;
        EXPECT_DOUBLE_EQ(rec->dOrbitzRegularAverage, c.total) << c.text;
        EXPECT_DOUBLE_EQ(rec->dOrbitzHighestRegularTotal, c.highest) << c.text;
        EXPECT_DOUBLE_EQ(rec->dOrbitzRegularExtras, kNoRate) << c.text;
        EXPECT_EQ(rec->szOrbitzRegularDescription, c.description) << c.text;
        EXPECT_DOUBLE_EQ(rec->dSubtotal, 0.0);
        EXPECT_EQ(rec->pNightlyRates, std::vector<double>(2, 0.0));
    }
    // A search that asks for a discount takes its box.
    run.ctx.bCorporateRate = 1;
    auto rec = NewRecord(run.ctx);
    ParseOrbitzRateDescription(TextBlock(RegularBox("$65.00", "Weekday corp rate")), 0, run.ctx, *rec);
    EXPECT_DOUBLE_EQ(rec->dOrbitzRegularTotal, 65.0);
}

// Two nights at 100 make 200. The saver's taxes are 5.00 a night plus 10% on three quarters of the
// price: 10 + 0.75 x 0.10 x 200 = 25. A regular rate is taxed in full, so three nights at 80 give
// 240 + 24 = 264. The highest regular price is taxed even with taxes switched off, which is why it
// is 264 in both rows of 80.
TEST(OrbitzBatchParts, StayPrices) {
    BatchRun run;
    struct Case {
        int partnerTag, nights;
        bool taxes;
        double saver, regular, highest;
        // Afterwards:
        double subtotal, tax, total, saverTotal, saverExtras, regularTotal, regularExtras, highestAfter, night;
    } cases[] = {
        // A saver of 100.00 for two nights at 10%: 10.00 + 15.00 taxes.
        {2, 2, true, 100, kNoRate, kNoRate, 200, 25, 225, 225, 25, kNoRate, kNoRate, kNoRate, 100},
        {1, 2, true, 100, kNoRate, kNoRate, 200, 27, 227, 227, 27, kNoRate, kNoRate, kNoRate, 100},  // partner role
        {2, 2, false, 100, kNoRate, kNoRate, 200, 0, 200, 200, kNoRate, kNoRate, kNoRate, kNoRate, 100},
        // Only a regular rate of 80.00 for three nights.
        {2, 3, true, kNoRate, 80, 80, 240, 24, 264, kNoRate, kNoRate, 264, 24, 264, 80},
        {2, 3, false, kNoRate, 80, 80, 240, 0, 240, kNoRate, kNoRate, 240, kNoRate, 264, 80},
        // Both: the nightly rates are the saver's; the regular keeps its own stay.
        {2, 2, true, 100, 120, 150, 200, 25, 225, 225, 25, 264, 24, 330, 100},
        // Codes stay codes.
        {2, 2, true, kNoRooms, kNoRooms, kNoRooms, 0, 0, 0, kNoRooms, kNoRooms, kNoRooms, kNoRooms, kNoRooms, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saver + c.regular + c.partnerTag);
        run.ctx.nPartnerTag = c.partnerTag;
        run.ctx.nNights = c.nights;
        auto rec = NewRecord(run.ctx);
        // A result code goes into the saver and regular fields together, and the highest price is
        // set by hand beside them. The pricing must not multiply or tax a code.
        if (c.saver == kNoRooms) {
            SetResultCode(*rec, kNoRooms);
            rec->dOrbitzHighestRegularTotal = kNoRooms;
        } else {
            // This is the state in which the two rate parsers leave a record: the nightly price in
            // both total and average, and no extras yet.
            rec->dOrbitzSaverTotal = rec->dOrbitzSaverAverage = c.saver;
            rec->dOrbitzSaverExtras = kNoRate;
            rec->dOrbitzRegularTotal = rec->dOrbitzRegularAverage = c.regular;
            rec->dOrbitzRegularExtras = kNoRate;
            rec->dOrbitzHighestRegularTotal = c.highest;
        }
        ApplyOrbitzPrices(*rec, run.ctx, c.taxes);
        EXPECT_DOUBLE_EQ(rec->dSubtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(rec->dTaxes, c.tax);
        EXPECT_DOUBLE_EQ(rec->dTotal, c.total);
        EXPECT_DOUBLE_EQ(rec->dOrbitzSaverTotal, c.saverTotal);
        EXPECT_DOUBLE_EQ(rec->dOrbitzSaverExtras, c.saverExtras);
        EXPECT_DOUBLE_EQ(rec->dOrbitzRegularTotal, c.regularTotal);
        EXPECT_DOUBLE_EQ(rec->dOrbitzRegularExtras, c.regularExtras);
        // A tolerance is needed because a factor such as 1.1 has no exact binary form, so the
        // order of the multiplications can change the last digits.
        EXPECT_NEAR(rec->dOrbitzHighestRegularTotal, c.highestAfter, 1e-9);
        // The nightly rates follow the saver when there is one and the regular rate otherwise. A
        // record with a code has zeros here.
        for (double night : rec->pNightlyRates) EXPECT_DOUBLE_EQ(night, c.night);
        if (c.saver > 0) {
            EXPECT_DOUBLE_EQ(rec->dOrbitzSaverAverage, c.saver);  // the averages keep the nightly rates
        }
        if (c.regular > 0) {
            EXPECT_DOUBLE_EQ(rec->dOrbitzRegularAverage, c.regular);
        }
    }
}

TEST(OrbitzBatchParts, MonthTextsAndTheBookingLink) {
    // The year is added only when it differs from the current year given as the second argument,
    // whether it lies before or after it.
    EXPECT_EQ(MonthText(StayDay{3, 14, 2009, 6}, 2009), "Mar");
    EXPECT_EQ(MonthText(StayDay{1, 2, 2010, 6}, 2009), "Jan 2010");
    EXPECT_EQ(MonthText(StayDay{12, 31, 2008, 3}, 2009), "Dec 2008");

    BatchRun run;
    run.ctx.szSearchKey = "Las Vegas, NV";
    run.ctx.szSearchSeparator = "-";
    run.ctx.nAdults = 2;
    run.ctx.nChildren = 1;
    BookingStay stay{"Mar", "Apr 2010", 14, 2};
    // The separator is a single byte here, so the link is built from the host and the site number.
    // In the name '&', '#' and '=' are percent-coded, as they would otherwise split the query, and
    // blanks become '+'. Adults and children are added up: 2 + 1 gives adults=3.
    EXPECT_EQ(BookingLink(run.ctx, "Bed & Breakfast #1 = best", stay, "www.orbitz.test", "12345"),
              "http://www.orbitz.test/App/OffsiteHotelSearch?siteID=12345&placementID=1&pageID=12&city=Las+Vegas,+NV"
              "&nameContainsPIB=Bed+%26+Breakfast+%231+%3D+best&inMonth=Mar&inDay=14&outMonth=Apr+2010&outDay=2"
              "&adults=3");
    run.ctx.szSearchSeparator = "http://partner.test/go?x=1";  // a separator of two bytes or more is the base
    // The base already has a query, so the search fields are appended with '&'. The host and the
    // site number passed in do not appear in this form.
    EXPECT_EQ(BookingLink(run.ctx, "A", stay, "www.orbitz.test", "12345"),
              "http://partner.test/go?x=1&city=Las+Vegas,+NV&nameContainsPIB=A&inMonth=Mar&inDay=14&outMonth=Apr+2010"
              "&outDay=2&adults=3");
}
