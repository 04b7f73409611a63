/*
 * Holds the program-wide variables and gives them their built-in values. ResetGlobals assigns
 * everything here except the two mutexes, and calls ApplySettingsToGlobals for the addresses that
 * derive from settings. A constant defined last runs it during static initialisation, so main
 * starts with the defaults in place. Most variables are plain, without locking, so threads that
 * share them need some other ordering between writes and reads.
 */
#include "foundation/Globals.h"

#include "foundation/NameValue.h"
#include "foundation/ImplementationSettings.h"

// ---- service and pages ----
std::string g_strServiceHost;
// Numbers and switches without an initialiser are zero until ResetGlobals runs. That zero is not
// the default (this one becomes 443), so static constructors in other source files must not rely
// on these values.
int g_nServicePort;
std::uint8_t g_bServiceSsl;
std::uint8_t g_bServiceHttp11;
std::string g_strMainURL;
std::string g_strTutorialURL;
std::string g_strHelpURL;
std::string g_strFeedbackURL;
std::string g_strLicenseURL;
std::string g_strCommercialLicenseURL;
std::string g_strFirstBrowserPage;
std::string g_strProgressURL;
std::string g_strHotelReviewURL;
std::string g_strHotelTravelBlogsURL;
std::string g_strHotelUsersURL;
std::string g_strShowMapURL;
std::string g_strRegisterURL;
std::string g_strHotelThumbnailsBaseURL;
std::string g_strExpediaURL;
std::string g_strTravelocityURL;

// ---- results page templates ----
std::string g_strResultsFirstPageURL;
std::string g_strResultsHeaderURL;
std::string g_strResultsBodyURL;
std::string g_strResultsFooterURL;
std::string g_strResultsHeaderHtml;
std::string g_strResultsBodyHtml;
std::string g_strResultsFooterHtml;

// ---- map ----
std::string g_strMapSource;
// Comes from the settings through ApplySettingsToGlobals, unlike the view state next to it, which
// a reset empties.
std::string g_strMapSiteFormAction;
std::string g_strMapSiteViewState;
std::string g_strMapFailureMessage;
std::string g_strMapFailureURL;
std::string g_strMapFailureLabel;
std::uint8_t g_bMapEnabled;
std::uint8_t g_bMapInitializing;
std::uint8_t g_bSkipMapCentreUpdate;

// ---- texts and no-rate codes ----
std::string g_strNoRoomsText;
std::string g_strNoMappingText;
std::string g_strNoHotelsText;
std::string g_strNoHotelsText2;
std::string g_strNoLocationText;
std::string g_strBookButtonText;
std::string g_strMapButtonText;
std::string g_strReviewButtonText;

// ---- Orbitz engine markers ----
std::string g_strOrbitzRateSearchText;
std::string g_strOrbitzNextHotel;
std::string g_strOrbitzStarRating;
std::string g_strOrbitzAddress;
std::string g_strOrbitzHotelDetails;
std::string g_strOrbitzHotelRateSummaryPage;
std::string g_strOrbitzRoomDescriptionSummaryPage;
std::string g_strOrbitzRoomDescriptionSummaryPageEnd;
std::string g_strOrbitzSaverImage;
std::string g_strOrbitzSaverRate;
std::string g_strOrbitzRegularRate;
std::string g_strOrbitzRoomDescriptionDetailsPage;
std::string g_strOrbitzRoomDescriptionDetailsPageEnd;
std::string g_strOrbitzNightlyRate;
std::string g_strOrbitzNightlyRateEnd;
std::string g_strOrbitzNextPage;

// ---- engine options of the login reply ----
std::uint8_t g_bHotelierPropertySearches;
std::uint8_t g_bCancelFirstLodgingSearch;
double g_dPTCExtraFees;
std::uint8_t g_bShowAmenitiesFilter;
std::uint8_t g_bLodgingComDrillDown;
std::uint8_t g_bOrbitzDrillDown;
std::uint8_t g_bUseExpediaLink;
std::uint8_t g_bUseTravelocityLink;
std::uint8_t g_bUseLodgingXmlForConsumers;
std::uint8_t g_bUseLodgingInch2;
// An object with a constructor of its own: it has to be defined above the constant that triggers
// ResetGlobals, since the reset calls RemoveAll on it.
CNameValue g_RMtoLC;

// ---- search behaviour ----
std::atomic<std::uint8_t> g_bTaxIncluded;
std::uint8_t g_bEstimateTotals;
std::uint8_t g_bIncludeNearbyCities;
std::uint8_t g_bUseLodgingXml;
std::uint8_t g_bEditHotels;
std::uint8_t g_bEditAliases;
std::uint8_t g_bLogHotels;
std::uint8_t g_bDownloadImages;
std::uint8_t g_bSetImageURL;
std::uint8_t g_bTimeSearches;
std::uint8_t g_bMatchTop10;

// ---- run-time values ----
std::atomic<int> g_nSearchID;
// Plain pointers that own nothing here: a reset makes them null without deleting their targets.
// Whoever allocated the objects has to free them, and readers have to expect null until they are
// set.
CNameValue* g_pAliasLookup;
CNameValueMap* g_pHotelMap;
// ResetGlobals leaves both mutexes alone; a std::mutex cannot be assigned, and a thread holding
// one keeps it across a reset.
std::mutex g_hGalileoMutex1;
std::mutex g_hGalileoMutex2;

// ---- debug logs ----
std::uint8_t g_bDebugExpedia;
std::uint8_t g_bDebugLodging;
std::uint8_t g_bDebugTravelSwitch;
std::uint8_t g_bDebugTravelocity;
std::uint8_t g_bDebugOrbitz;
std::uint8_t g_bDebugGalileo;
std::uint8_t g_bDebugHeap;
std::uint8_t g_bDebugOctopusTravel;
std::uint8_t g_bDebugOneTravel;
std::uint8_t g_bDebugBookings;
std::uint8_t g_bDebugJazzNetHotels;
std::uint8_t g_bDebugIhg;
std::uint8_t g_bDebugHotelClub;
std::uint8_t g_bDebugSkoosh;
std::uint8_t g_bDebugHotelDiscounts;
std::uint8_t g_bDebugTripRes;
std::uint8_t g_bDebugAResTravel;
std::uint8_t g_bDebugHermes;
std::uint8_t g_bDebugNrb;
std::uint8_t g_bDebugStaybadger;

// ---- automatic login, automation and batch runs ----
std::string g_strCmdEmail;
std::string g_strCmdPassword;
std::string g_strQueueName;
std::string g_strExcelOutput;
std::string g_strWebOutput;
std::string g_strTextOutput;
std::string g_strTextInput;
std::string g_strOmhStartDate;
int g_nOmhNights;
int g_nOmhLos;
int g_nTimeout;
int g_nOutputFormat;
int g_nThreads;
int g_nOrbitzProperties;
std::uint8_t g_bCloseWhenDone;
std::uint8_t g_bOrbitzErrorCodes;
std::uint8_t g_bAppendOutput;
std::uint8_t g_bLoadNextOMH;
std::uint8_t g_bLoadNextTravelweb;
std::uint8_t g_bLaunchAnother;

// ---- command-line overrides ----
int g_nCmdOrbitzDepth;
int g_nCmdAAA;
int g_nCmdCUX;
int g_nCmdTHR;
int g_nCmdWEBHTL;
int g_nCmdRD;
int g_nCmdSR;
int g_nCmdCS;
int g_nCmdTravelweb;
int g_nCmdInc;

// Copies the settings into globals, so a setting changed later has no effect here until this runs
// again. It can be repeated at any time on its own: it overwrites just the derived addresses and
// leaves the other globals, such as the switches, untouched.
void ApplySettingsToGlobals() {
    using rf::ServicePage;
    g_strServiceHost = rf::ShellSetting(rf::setting::kServiceHost);
    g_strFirstBrowserPage = ServicePage("/Help_Support.asp");
    g_strProgressURL = ServicePage("/Roomfinch/ProgressWindow.html");
    g_strMapFailureURL = ServicePage("/Help_FAQ.asp");
    g_strHotelReviewURL = ServicePage("/MyAccount_ReviewHotel_Application.asp");
    // The review, blog and user addresses are the same page. The review address must be assigned
    // first, because the other two take their value from it.
    g_strHotelTravelBlogsURL = g_strHotelReviewURL;
    g_strHotelUsersURL = g_strHotelReviewURL;
    g_strShowMapURL = ServicePage("/ShowMap.asp");
    g_strRegisterURL = ServicePage("/MyAccount_Register.asp");
    g_strHotelThumbnailsBaseURL = ServicePage("/Images/Hotels/Thumbnails/");
    // The path is appended as it stands, so the setting should not end with a slash: one that did
    // would give "//home.aspx".
    g_strMapSiteFormAction = rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx";
}

// Brings the globals back to their built-in values, both before main and on any later call. As the
// first call happens during static initialisation, the settings functions it reaches must already
// work at that point. It takes no lock, so no other thread should be using the plain globals
// meanwhile.
void ResetGlobals() {
    // Service and pages.
    g_nServicePort = 443;
    // Belongs with port 443, the usual port of HTTPS; changing only one of the two would leave a
    // mismatched pair.
    g_bServiceSsl = 1;
    g_bServiceHttp11 = 1;
    // On the first run these strings are empty anyway; clearing them matters when the reset is
    // repeated after they were filled.
    g_strMainURL.clear();
    g_strTutorialURL.clear();
    g_strHelpURL.clear();
    g_strFeedbackURL.clear();
    g_strLicenseURL.clear();
    g_strCommercialLicenseURL.clear();
    g_strExpediaURL.clear();
    g_strTravelocityURL.clear();
    // Sets the service addresses that the clears above leave out. It also assigns the map's form
    // action and failure address, which is why the map block further down does not mention them.
    ApplySettingsToGlobals();

    // Results page templates.
    g_strResultsFirstPageURL.clear();
    g_strResultsHeaderURL.clear();
    g_strResultsBodyURL.clear();
    g_strResultsFooterURL.clear();
    // Page texts are dropped together with their addresses, so no template loaded earlier survives
    // beside an empty address.
    g_strResultsHeaderHtml.clear();
    g_strResultsBodyHtml.clear();
    g_strResultsFooterHtml.clear();

    // Map.
    g_strMapSource = "Google";
    g_strMapSiteViewState.clear();
    g_strMapFailureMessage =
        "The map service could not be initialized.  You may continue using Roomfinch, however maps and distance "
        "calculations will not function.  For more informtion about this, please see the FAQ.";
    g_strMapFailureLabel = "Roomfinch FAQ";
    g_bMapEnabled = 1;
    g_bMapInitializing = 0;
    g_bSkipMapCentreUpdate = 0;

    // Texts and no-rate codes.
    g_strNoRoomsText = "n/r";
    g_strNoMappingText = "n/m";
    g_strNoHotelsText = "n/h";
    // Differs from the first no-hotels text, so the two cases can be told apart where they are
    // shown.
    g_strNoHotelsText2 = "m/l";
    g_strNoLocationText = "n/l";
    g_strBookButtonText = "Book It!";
    g_strMapButtonText = "Map";
    g_strReviewButtonText = "Review";

    // Orbitz engine markers.
    g_strOrbitzRateSearchText = "/App/PrepareDetailedRateInfo";
    g_strOrbitzNextHotel = "<td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>";
    g_strOrbitzStarRating = "/img/hotel/results/star";
    g_strOrbitzAddress = "<p class=\"l15 colLast\"><!--Insert Promo Strip-->";
    g_strOrbitzHotelDetails = "/App/ViewHotelDetails";
    g_strOrbitzHotelRateSummaryPage = "<nobr><b>";
    // Not interchangeable with the comment inside g_strOrbitzAddress: case and wording differ, and
    // neither text contains the other.
    g_strOrbitzRoomDescriptionSummaryPage = "<!--INSERT PROMO Strip HERE-->";
    // A very common tag, so it marks an end only when looked for after the matching start text.
    // The nightly-rate end uses the same one.
    g_strOrbitzRoomDescriptionSummaryPageEnd = "</div>";
    g_strOrbitzSaverImage = "/img/buttons/bookIt-OrbitzSaver.gif";
    g_strOrbitzSaverRate = "<td valign=\"top\"><div class=\"col\"><b>";
    // A copy of the text at this moment: it must follow the assignment of g_strOrbitzSaverRate,
    // and a later change to that one does not carry over.
    g_strOrbitzRegularRate = g_strOrbitzSaverRate;
    g_strOrbitzRoomDescriptionDetailsPage = "<!--BEGIN PROMO tease-->";
    g_strOrbitzRoomDescriptionDetailsPageEnd = "<!--BEGIN DAILY RATES-->";
    g_strOrbitzNightlyRate = "<br />";
    g_strOrbitzNightlyRateEnd = "</div>";
    g_strOrbitzNextPage = "/App/PerformHotelSort";

    // Engine options of the login reply.
    g_bHotelierPropertySearches = 1;
    g_bCancelFirstLodgingSearch = 1;
    g_dPTCExtraFees = 0.055;
    g_bShowAmenitiesFilter = 0;
    g_bLodgingComDrillDown = 0;
    g_bOrbitzDrillDown = 0;
    g_bUseExpediaLink = 0;
    g_bUseTravelocityLink = 0;
    g_bUseLodgingXmlForConsumers = 0;
    g_bUseLodgingInch2 = 0;
    // Empties the table but keeps the object, so pointers to it stay valid while its entries go.
    g_RMtoLC.RemoveAll();

    // Search behaviour.
    g_bTaxIncluded = 1;
    g_bEstimateTotals = 1;
    g_bIncludeNearbyCities = 1;
    g_bUseLodgingXml = 0;
    g_bEditHotels = 0;
    g_bEditAliases = 0;
    g_bLogHotels = 0;
    g_bDownloadImages = 0;
    g_bSetImageURL = 0;
    g_bTimeSearches = 0;
    g_bMatchTop10 = 0;

    // Run-time values.
    g_nSearchID = 0;
    g_pAliasLookup = nullptr;
    g_pHotelMap = nullptr;

    // Debug logs.
    for (std::uint8_t* flag : {&g_bDebugExpedia,     &g_bDebugLodging,       &g_bDebugTravelSwitch,
                               &g_bDebugTravelocity, &g_bDebugOrbitz,        &g_bDebugGalileo,
                               &g_bDebugHeap,        &g_bDebugOctopusTravel, &g_bDebugOneTravel,
                               &g_bDebugBookings,    &g_bDebugJazzNetHotels, &g_bDebugIhg,
                               &g_bDebugHotelClub,   &g_bDebugSkoosh,        &g_bDebugHotelDiscounts,
                               &g_bDebugTripRes,     &g_bDebugAResTravel,    &g_bDebugHermes,
                               &g_bDebugNrb,         &g_bDebugStaybadger})
        *flag = 0;

    // Automatic login, automation and batch runs.
    g_strCmdEmail.clear();
    g_strCmdPassword.clear();
    g_strQueueName.clear();
    g_strExcelOutput.clear();
    g_strWebOutput.clear();
    g_strTextOutput.clear();
    g_strTextInput.clear();
    g_strOmhStartDate.clear();
    // Both counts start at 1 and not 0, so a run that gives no number still covers one.
    g_nOmhNights = 1;
    g_nOmhLos = 1;
    g_nTimeout = 0;
    g_nOutputFormat = 3;
    g_nThreads = 5;
    g_nOrbitzProperties = 250;
    // This switch and the five after it are off unless something sets them after the reset.
    g_bCloseWhenDone = 0;
    g_bOrbitzErrorCodes = 0;
    g_bAppendOutput = 0;
    g_bLoadNextOMH = 0;
    g_bLoadNextTravelweb = 0;
    g_bLaunchAnother = 0;

    // Command-line overrides: not given.
    for (int* value : {&g_nCmdOrbitzDepth, &g_nCmdAAA, &g_nCmdCUX, &g_nCmdTHR, &g_nCmdWEBHTL, &g_nCmdRD, &g_nCmdSR,
                       &g_nCmdCS, &g_nCmdTravelweb, &g_nCmdInc})
        *value = -1;
}

namespace {
// Gives every global its built-in value before main runs (defined after all of them, so they
// are constructed first).
const bool g_bGlobalsReady = (ResetGlobals(), true);
}  // namespace
