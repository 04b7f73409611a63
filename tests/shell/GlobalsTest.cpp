/*
 * Checks the start values of the program's global variables and the two functions that write many
 * of them at once: ResetGlobals, which puts the built-in values back, and ApplySettingsToGlobals,
 * which derives host and page addresses from the settings. Two tests walk tables of name, current
 * value and expected value; the other two change globals or settings, call one of the functions
 * and look at what moved and what stayed. Globals and settings are shared by the whole process, so
 * the fixture clears the settings and resets the globals on both sides of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"

namespace {

// The tests keep no state of their own here; the fixture exists for its two hooks, without which a
// value written by one test would be seen by the next, and the result would depend on the order of
// the tests.
class GlobalsTest : public ::testing::Test {
protected:
    // Gives a known start even when a test from another fixture in the same process has left
    // settings or globals changed.
    void SetUp() override {
        rf::Settings().Clear();
        ResetGlobals();
    }
    // Runs also after a failed check in the test body, so that the values written there do not
    // reach tests outside this fixture.
    void TearDown() override {
        rf::Settings().Clear();
        ResetGlobals();
    }
};

// One row of the text table. The row does not own the text it checks.
struct TextDefault {
    // Printed with a failure. The rows share one check in a loop, so the line number alone would
    // not tell which global is wrong.
    const char* name;
    // Refers to the global itself, so the loop compares the live text and no copy is made when the
    // table is built.
    const std::string& value;
    // Compared by content, since the other side is a std::string; the two pointers are never
    // compared.
    const char* expected;
};

// SetUp has just called ResetGlobals, so this checks the texts that the reset writes, not merely
// how the variables were initialised when the program started.
TEST_F(GlobalsTest, TextsHaveTheirBuiltInValues) {
    // Globals that start empty have rows too, so a default that appears by accident is reported.
    // The saver and the regular rate expect the same text, which means this table cannot show
    // whether they are two separate strings; the reset test below does that.
    const TextDefault table[] = {
        {"g_strServiceHost", g_strServiceHost, "service.roomfinch.test"},
        {"g_strMainURL", g_strMainURL, ""},
        {"g_strTutorialURL", g_strTutorialURL, ""},
        {"g_strHelpURL", g_strHelpURL, ""},
        {"g_strFeedbackURL", g_strFeedbackURL, ""},
        {"g_strLicenseURL", g_strLicenseURL, ""},
        {"g_strCommercialLicenseURL", g_strCommercialLicenseURL, ""},
        {"g_strMapSource", g_strMapSource, "Google"},
        {"g_strCmdEmail", g_strCmdEmail, ""},
        {"g_strCmdPassword", g_strCmdPassword, ""},
        {"g_strQueueName", g_strQueueName, ""},
        {"g_strExcelOutput", g_strExcelOutput, ""},
        {"g_strWebOutput", g_strWebOutput, ""},
        {"g_strTextOutput", g_strTextOutput, ""},
        {"g_strTextInput", g_strTextInput, ""},
        {"g_strOmhStartDate", g_strOmhStartDate, ""},
        {"g_strMapSiteFormAction", g_strMapSiteFormAction, "http://www.mapsite.test/home.aspx"},
        {"g_strFirstBrowserPage", g_strFirstBrowserPage, "http://www.roomfinch.test/Help_Support.asp"},
        {"g_strMapSiteViewState", g_strMapSiteViewState, ""},
        {"g_strNoRoomsText", g_strNoRoomsText, "n/r"},
        {"g_strNoMappingText", g_strNoMappingText, "n/m"},
        {"g_strNoHotelsText", g_strNoHotelsText, "n/h"},
        {"g_strNoHotelsText2", g_strNoHotelsText2, "m/l"},
        {"g_strNoLocationText", g_strNoLocationText, "n/l"},
        {"g_strBookButtonText", g_strBookButtonText, "Book It!"},
        {"g_strMapButtonText", g_strMapButtonText, "Map"},
        {"g_strReviewButtonText", g_strReviewButtonText, "Review"},
        {"g_strOrbitzRateSearchText", g_strOrbitzRateSearchText, "/App/PrepareDetailedRateInfo"},
        {"g_strOrbitzNextHotel", g_strOrbitzNextHotel, "<td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>"},
        {"g_strOrbitzStarRating", g_strOrbitzStarRating, "/img/hotel/results/star"},
        {"g_strOrbitzAddress", g_strOrbitzAddress, "<p class=\"l15 colLast\"><!--Insert Promo Strip-->"},
        {"g_strOrbitzHotelDetails", g_strOrbitzHotelDetails, "/App/ViewHotelDetails"},
        {"g_strOrbitzHotelRateSummaryPage", g_strOrbitzHotelRateSummaryPage, "<nobr><b>"},
        {"g_strOrbitzRoomDescriptionSummaryPage", g_strOrbitzRoomDescriptionSummaryPage,
         "<!--INSERT PROMO Strip HERE-->"},
        {"g_strOrbitzRoomDescriptionSummaryPageEnd", g_strOrbitzRoomDescriptionSummaryPageEnd, "</div>"},
        {"g_strOrbitzSaverImage", g_strOrbitzSaverImage, "/img/buttons/bookIt-OrbitzSaver.gif"},
        {"g_strOrbitzSaverRate", g_strOrbitzSaverRate, "<td valign=\"top\"><div class=\"col\"><b>"},
        {"g_strOrbitzRegularRate", g_strOrbitzRegularRate, "<td valign=\"top\"><div class=\"col\"><b>"},
        {"g_strOrbitzRoomDescriptionDetailsPage", g_strOrbitzRoomDescriptionDetailsPage, "<!--BEGIN PROMO tease-->"},
        {"g_strOrbitzRoomDescriptionDetailsPageEnd", g_strOrbitzRoomDescriptionDetailsPageEnd,
         "<!--BEGIN DAILY RATES-->"},
        {"g_strOrbitzNightlyRate", g_strOrbitzNightlyRate, "<br />"},
        {"g_strOrbitzNightlyRateEnd", g_strOrbitzNightlyRateEnd, "</div>"},
        {"g_strOrbitzNextPage", g_strOrbitzNextPage, "/App/PerformHotelSort"},
        {"g_strProgressURL", g_strProgressURL, "http://www.roomfinch.test/Roomfinch/ProgressWindow.html"},
        {"g_strMapFailureMessage", g_strMapFailureMessage,
         "The map service could not be initialized.  You may continue using Roomfinch, however maps and distance "
         "calculations will not function.  For more informtion about this, please see the FAQ."},
        {"g_strMapFailureURL", g_strMapFailureURL, "http://www.roomfinch.test/Help_FAQ.asp"},
        {"g_strMapFailureLabel", g_strMapFailureLabel, "Roomfinch FAQ"},
        {"g_strExpediaURL", g_strExpediaURL, ""},
        {"g_strTravelocityURL", g_strTravelocityURL, ""},
        {"g_strHotelReviewURL", g_strHotelReviewURL, "http://www.roomfinch.test/MyAccount_ReviewHotel_Application.asp"},
        {"g_strHotelTravelBlogsURL", g_strHotelTravelBlogsURL,
         "http://www.roomfinch.test/MyAccount_ReviewHotel_Application.asp"},
        {"g_strHotelUsersURL", g_strHotelUsersURL, "http://www.roomfinch.test/MyAccount_ReviewHotel_Application.asp"},
        {"g_strShowMapURL", g_strShowMapURL, "http://www.roomfinch.test/ShowMap.asp"},
        {"g_strRegisterURL", g_strRegisterURL, "http://www.roomfinch.test/MyAccount_Register.asp"},
        {"g_strResultsFirstPageURL", g_strResultsFirstPageURL, ""},
        {"g_strResultsHeaderURL", g_strResultsHeaderURL, ""},
        {"g_strResultsBodyURL", g_strResultsBodyURL, ""},
        {"g_strResultsFooterURL", g_strResultsFooterURL, ""},
        {"g_strResultsHeaderHtml", g_strResultsHeaderHtml, ""},
        {"g_strResultsBodyHtml", g_strResultsBodyHtml, ""},
        {"g_strResultsFooterHtml", g_strResultsFooterHtml, ""},
        {"g_strHotelThumbnailsBaseURL", g_strHotelThumbnailsBaseURL,
         "http://www.roomfinch.test/Images/Hotels/Thumbnails/"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong default
    // instead of the first one only.
    for (const TextDefault& d : table) EXPECT_EQ(d.value, d.expected) << d.name;
}

// One row of the number table. Flags, counts and the one fractional value share the type double,
// which holds whole numbers of this size exactly, so a single loop can compare them all.
struct NumberDefault {
    const char* name;
    // A copy taken when the table is built, unlike the reference in TextDefault. A write to the
    // global after that point would not be noticed by the loop.
    double value;
    double expected;
};

// As with the texts, the values checked are those left by the reset in SetUp.
TEST_F(GlobalsTest, FlagsAndNumbersHaveTheirBuiltInValues) {
    // The double(...) around the integer globals is needed: inside braces, C++ rejects an implicit
    // conversion from an integer variable to double as narrowing. The g_nCmd values start at -1
    // and not at 0, which keeps 0 distinct from the untouched state.
    const NumberDefault table[] = {
        // Options of the login reply.
        {"g_bHotelierPropertySearches", double(g_bHotelierPropertySearches), 1},
        {"g_bCancelFirstLodgingSearch", double(g_bCancelFirstLodgingSearch), 1},
        {"g_dPTCExtraFees", g_dPTCExtraFees, 0.055},
        {"g_bShowAmenitiesFilter", double(g_bShowAmenitiesFilter), 0},
        {"g_bLodgingComDrillDown", double(g_bLodgingComDrillDown), 0},
        {"g_bOrbitzDrillDown", double(g_bOrbitzDrillDown), 0},
        {"g_bUseExpediaLink", double(g_bUseExpediaLink), 0},
        {"g_bUseTravelocityLink", double(g_bUseTravelocityLink), 0},
        {"g_bUseLodgingXmlForConsumers", double(g_bUseLodgingXmlForConsumers), 0},
        {"g_bUseLodgingInch2", double(g_bUseLodgingInch2), 0},
        {"g_nCendantIdleSeconds", double(g_nCendantIdleSeconds), 60},
        // Run-time values.
        {"g_bMapInitializing", double(g_bMapInitializing), 0},
        {"g_nSearchID", double(g_nSearchID), 0},
        {"g_bSkipMapCentreUpdate", double(g_bSkipMapCentreUpdate), 0},
        // Service and switches.
        {"g_nServicePort", double(g_nServicePort), 443},
        {"g_bServiceSsl", double(g_bServiceSsl), 1},
        {"g_bServiceHttp11", double(g_bServiceHttp11), 1},
        {"g_bTaxIncluded", double(g_bTaxIncluded), 1},
        {"g_bEstimateTotals", double(g_bEstimateTotals), 1},
        {"g_bIncludeNearbyCities", double(g_bIncludeNearbyCities), 1},
        {"g_bMapEnabled", double(g_bMapEnabled), 1},
        {"g_bUseLodgingXml", double(g_bUseLodgingXml), 0},
        {"g_bEditHotels", double(g_bEditHotels), 0},
        {"g_bEditAliases", double(g_bEditAliases), 0},
        {"g_bLogHotels", double(g_bLogHotels), 0},
        {"g_bDownloadImages", double(g_bDownloadImages), 0},
        {"g_bSetImageURL", double(g_bSetImageURL), 0},
        {"g_bTimeSearches", double(g_bTimeSearches), 0},
        {"g_bMatchTop10", double(g_bMatchTop10), 0},
        {"g_nOmhNights", double(g_nOmhNights), 1},
        {"g_nOmhLos", double(g_nOmhLos), 1},
        {"g_nTimeout", double(g_nTimeout), 0},
        {"g_nOutputFormat", double(g_nOutputFormat), 3},
        {"g_nThreads", double(g_nThreads), 5},
        {"g_nOrbitzProperties", double(g_nOrbitzProperties), 250},
        {"g_bCloseWhenDone", double(g_bCloseWhenDone), 0},
        {"g_bOrbitzErrorCodes", double(g_bOrbitzErrorCodes), 0},
        {"g_bAppendOutput", double(g_bAppendOutput), 0},
        {"g_bLoadNextOMH", double(g_bLoadNextOMH), 0},
        {"g_bLoadNextTravelweb", double(g_bLoadNextTravelweb), 0},
        {"g_bLaunchAnother", double(g_bLaunchAnother), 0},
        {"g_nCmdOrbitzDepth", double(g_nCmdOrbitzDepth), -1},
        {"g_nCmdAAA", double(g_nCmdAAA), -1},
        {"g_nCmdCUX", double(g_nCmdCUX), -1},
        {"g_nCmdTHR", double(g_nCmdTHR), -1},
        {"g_nCmdWEBHTL", double(g_nCmdWEBHTL), -1},
        {"g_nCmdRD", double(g_nCmdRD), -1},
        {"g_nCmdSR", double(g_nCmdSR), -1},
        {"g_nCmdCS", double(g_nCmdCS), -1},
        {"g_nCmdTravelweb", double(g_nCmdTravelweb), -1},
        {"g_nCmdInc", double(g_nCmdInc), -1},
        // Debug logs.
        {"g_bDebugExpedia", double(g_bDebugExpedia), 0},
        {"g_bDebugLodging", double(g_bDebugLodging), 0},
        {"g_bDebugTravelSwitch", double(g_bDebugTravelSwitch), 0},
        {"g_bDebugTravelocity", double(g_bDebugTravelocity), 0},
        {"g_bDebugOrbitz", double(g_bDebugOrbitz), 0},
        {"g_bDebugGalileo", double(g_bDebugGalileo), 0},
        {"g_bDebugHeap", double(g_bDebugHeap), 0},
        {"g_bDebugOctopusTravel", double(g_bDebugOctopusTravel), 0},
        {"g_bDebugOneTravel", double(g_bDebugOneTravel), 0},
        {"g_bDebugBookings", double(g_bDebugBookings), 0},
        {"g_bDebugJazzNetHotels", double(g_bDebugJazzNetHotels), 0},
        {"g_bDebugIhg", double(g_bDebugIhg), 0},
        {"g_bDebugHotelClub", double(g_bDebugHotelClub), 0},
        {"g_bDebugSkoosh", double(g_bDebugSkoosh), 0},
        {"g_bDebugHotelDiscounts", double(g_bDebugHotelDiscounts), 0},
        {"g_bDebugTripRes", double(g_bDebugTripRes), 0},
        {"g_bDebugAResTravel", double(g_bDebugAResTravel), 0},
        {"g_bDebugHermes", double(g_bDebugHermes), 0},
        {"g_bDebugNrb", double(g_bDebugNrb), 0},
        {"g_bDebugStaybadger", double(g_bDebugStaybadger), 0},
    };
    // The comparison is exact, with no tolerance. For 0.055, which has no exact binary form, it
    // holds only if both sides are the very same double.
    for (const NumberDefault& d : table) EXPECT_EQ(d.value, d.expected) << d.name;
    // These three are a container and two pointers, so they do not fit the table of numbers and
    // are checked one by one.
    EXPECT_TRUE(g_RMtoLC.IsEmpty());
    EXPECT_EQ(g_pAliasLookup, nullptr);
    EXPECT_EQ(g_pHotelMap, nullptr);
}

// Writes globals of several kinds (texts, a container, a number, a flag) and expects one call to
// restore them all.
TEST_F(GlobalsTest, ResetUndoesEveryWriterAndKeepsSaverAndRegularRateApart) {
    // The two rates have equal built-in texts. Changing one and finding the other unchanged proves
    // that they are separate strings and not two names for one.
    g_strOrbitzSaverRate = "<b class=\"saver\">";
    EXPECT_EQ(g_strOrbitzRegularRate, "<td valign=\"top\"><div class=\"col\"><b>");
    g_strBookButtonText = "Book";
    // Gives the container an entry, so that finding it empty after the reset means something.
    g_RMtoLC.Set("1234", "5678");
    // Each number written here differs from its built-in value (20 against -1, 0 against 1, 7
    // against 0), so a global that the reset leaves out fails below.
    g_nCmdSR = 20;
    g_bTaxIncluded = 0;
    g_nSearchID = 7;
    ResetGlobals();
    // The regular rate was not written in this test, so it serves as the reference for the
    // restored text.
    EXPECT_EQ(g_strOrbitzSaverRate, g_strOrbitzRegularRate);
    EXPECT_EQ(g_strBookButtonText, "Book It!");
    EXPECT_TRUE(g_RMtoLC.IsEmpty());
    EXPECT_EQ(g_nCmdSR, -1);
    EXPECT_EQ(g_bTaxIncluded, 1);
    EXPECT_EQ(g_nSearchID, 0);
}

// The settings are filled first and then carried over to the globals by one call.
TEST_F(GlobalsTest, AddressesFollowTheSettings) {
    rf::Settings().Set("ServiceHost", "rf.example.org");
    // The key is in lower case and is still found, because settings are looked up without regard
    // to case. The page addresses below depend on it.
    rf::Settings().Set("servicewebsite", "https://web.example.org");
    rf::Settings().Set("MapSite", "http://maps.example.org");
    // The built-in value of this global is empty. With a text in it, an unwanted overwrite by the
    // next call becomes visible.
    g_strMainURL = "http://banner.example.org/";
    ApplySettingsToGlobals();
    EXPECT_EQ(g_strServiceHost, "rf.example.org");
    // One website setting is the base of several pages. It is given without a slash at its end,
    // and the expected address has exactly one slash between base and page.
    EXPECT_EQ(g_strFirstBrowserPage, "https://web.example.org/Help_Support.asp");
    EXPECT_EQ(g_strHotelUsersURL, "https://web.example.org/MyAccount_ReviewHotel_Application.asp");
    EXPECT_EQ(g_strHotelThumbnailsBaseURL, "https://web.example.org/Images/Hotels/Thumbnails/");
    // The map site has its own base, independent of the website setting.
    EXPECT_EQ(g_strMapSiteFormAction, "http://maps.example.org/home.aspx");
    EXPECT_EQ(g_strMainURL, "http://banner.example.org/");  // only the settings' globals change
}

}  // namespace
