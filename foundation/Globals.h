// The program-wide settings: service and page addresses, scraping markers, no-rate codes, texts,
// the command-line switches and the run-time values shared with the engine threads.
//
// Every global carries its built-in value from the moment the process starts (ResetGlobals runs
// during static initialisation of Globals.cpp; no code reads a global during static
// initialisation). The start-up applies roomfinch.conf (LoadImplementationSettings, the values
// whose built-in form is a setting: hosts and the server part of the service's pages), then the
// command line, then the login reply replaces most of the rest. Every write happens on the main
// thread before site threads start, so the engine threads read them without a lock while a
// search runs. The few values that a later search may change while threads of a stopped search
// still run (g_nSearchID, g_bTaxIncluded) are atomics.
//
// The foundation's three globals (g_bStartupTrace, g_nSessionLogId, g_strProgramFolder) are
// declared in foundation/FoundationGlobals.h, included here.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/FoundationGlobals.h"

class CNameValue;
class CNameValueMap;

// ---- service and pages (built-in server parts are settings: shell/ImplementationSettings.h) ----
extern std::string g_strServiceHost;             // host of every service request; "-server"
extern int g_nServicePort;                       // 443; "-port"
extern std::uint8_t g_bServiceSsl;               // 1; "-usessl" / "-nossl"
extern std::uint8_t g_bServiceHttp11;            // 1; "-usehttp11"
extern std::string g_strMainURL;                 // banner page; login
extern std::string g_strTutorialURL;             // login
extern std::string g_strHelpURL;                 // login
extern std::string g_strFeedbackURL;             // login
extern std::string g_strLicenseURL;              // login
extern std::string g_strCommercialLicenseURL;    // login
extern std::string g_strFirstBrowserPage;        // service page "/Help_Support.asp"; login
extern std::string g_strProgressURL;             // service page "/Roomfinch/ProgressWindow.html"; login
extern std::string g_strHotelReviewURL;          // service page "/MyAccount_ReviewHotel_Application.asp"
extern std::string g_strHotelTravelBlogsURL;     // the same page as g_strHotelReviewURL
extern std::string g_strHotelUsersURL;           // the same page as g_strHotelReviewURL
extern std::string g_strShowMapURL;              // service page "/ShowMap.asp"
extern std::string g_strRegisterURL;             // service page "/MyAccount_Register.asp"
extern std::string g_strHotelThumbnailsBaseURL;  // service folder "/Images/Hotels/Thumbnails/"
extern std::string g_strExpediaURL;              // empty; login
extern std::string g_strTravelocityURL;          // empty; login

// ---- results page templates (login) ----
extern std::string g_strResultsFirstPageURL;
extern std::string g_strResultsHeaderURL;
extern std::string g_strResultsBodyURL;
extern std::string g_strResultsFooterURL;
extern std::string g_strResultsHeaderHtml;  // fetched text; empty when the fetch fails
extern std::string g_strResultsBodyHtml;
extern std::string g_strResultsFooterHtml;

// ---- map ----
extern std::string g_strMapSource;           // "Google", "Yahoo" or "MSN"; login
extern std::string g_strMapSiteFormAction;   // map site's home page "/home.aspx"; map site
extern std::string g_strMapSiteViewState;    // empty; map site
extern std::string g_strMapFailureMessage;   // text shown when the map start-up times out
extern std::string g_strMapFailureURL;       // service page "/Help_FAQ.asp"
extern std::string g_strMapFailureLabel;     // "Roomfinch FAQ"
extern std::uint8_t g_bMapEnabled;           // 1; "-nomap", "-nm", a non-empty "-queue"
extern std::uint8_t g_bMapInitializing;      // 0; the map start-up runs
extern std::uint8_t g_bSkipMapCentreUpdate;  // 0; the next map-centre reading leaves distances alone

// ---- texts and no-rate codes (login) ----
extern std::string g_strNoRoomsText;       // "n/r"
extern std::string g_strNoMappingText;     // "n/m"
extern std::string g_strNoHotelsText;      // "n/h"
extern std::string g_strNoHotelsText2;     // "m/l"
extern std::string g_strNoLocationText;    // "n/l"
extern std::string g_strBookButtonText;    // "Book It!"
extern std::string g_strMapButtonText;     // "Map"
extern std::string g_strReviewButtonText;  // "Review"

// ---- Orbitz engine markers (login) ----
extern std::string g_strOrbitzRateSearchText;
extern std::string g_strOrbitzNextHotel;
extern std::string g_strOrbitzStarRating;
extern std::string g_strOrbitzAddress;
extern std::string g_strOrbitzHotelDetails;
extern std::string g_strOrbitzHotelRateSummaryPage;
extern std::string g_strOrbitzRoomDescriptionSummaryPage;
extern std::string g_strOrbitzRoomDescriptionSummaryPageEnd;
extern std::string g_strOrbitzSaverImage;
extern std::string g_strOrbitzSaverRate;
extern std::string g_strOrbitzRegularRate;
extern std::string g_strOrbitzRoomDescriptionDetailsPage;
extern std::string g_strOrbitzRoomDescriptionDetailsPageEnd;
extern std::string g_strOrbitzNightlyRate;
extern std::string g_strOrbitzNightlyRateEnd;
extern std::string g_strOrbitzNextPage;

// ---- engine options of the login reply ----
extern std::uint8_t g_bHotelierPropertySearches;   // 1
extern std::uint8_t g_bCancelFirstLodgingSearch;   // 1
extern double g_dPTCExtraFees;                     // 0.055
extern std::uint8_t g_bShowAmenitiesFilter;        // 0
extern std::uint8_t g_bLodgingComDrillDown;        // 0
extern std::uint8_t g_bOrbitzDrillDown;            // 0
extern std::uint8_t g_bUseExpediaLink;             // 0
extern std::uint8_t g_bUseTravelocityLink;         // 0
extern std::uint8_t g_bUseLodgingXmlForConsumers;  // 0
extern std::uint8_t g_bUseLodgingInch2;            // 0
extern CNameValue g_RMtoLC;                        // empty; RoomMasterID -> property (CendantUser)

// ---- search behaviour ----
extern std::atomic<std::uint8_t> g_bTaxIncluded;  // 1; "-notaxes", Orbitz options, automation items
extern std::uint8_t g_bEstimateTotals;            // 1; "-estimatetotals", the Search button, automation
extern std::uint8_t g_bIncludeNearbyCities;       // 1; "-includenearbycities", "-inc"
extern std::uint8_t g_bUseLodgingXml;             // 0; "-uselodgingxml"
extern std::uint8_t g_bEditHotels;                // 0; "-edithotels"
extern std::uint8_t g_bEditAliases;               // 0; "-editaliases"
extern std::uint8_t g_bLogHotels;                 // 0; "-loghotels"
extern std::uint8_t g_bDownloadImages;            // 0; "-DownloadImages"
extern std::uint8_t g_bSetImageURL;               // 0; "-SetImageURL"
extern std::uint8_t g_bTimeSearches;              // 0; "-timesearches"
extern std::uint8_t g_bMatchTop10;                // 0; "-MatchTop10"
inline constexpr int g_nCendantIdleSeconds = 60;  // idle limit of a CendantUser search; fixed

// ---- run-time values ----
extern std::atomic<int> g_nSearchID;  // 0; SearchID of the current search (engine debug file names)
extern CNameValue* g_pAliasLookup;    // null; the main dialog's AliasLookup once it starts
extern CNameValueMap* g_pHotelMap;    // null; the main dialog's HotelMap once it starts
extern std::mutex g_hGalileoMutex1;   // the Galileo threads' counters and shared record
extern std::mutex g_hGalileoMutex2;   // the heap trace log

// ---- debug logs (switches; all 0) ----
extern std::uint8_t g_bDebugExpedia;
extern std::uint8_t g_bDebugLodging;
extern std::uint8_t g_bDebugTravelSwitch;
extern std::uint8_t g_bDebugTravelocity;
extern std::uint8_t g_bDebugOrbitz;
extern std::uint8_t g_bDebugGalileo;
extern std::uint8_t g_bDebugHeap;
extern std::uint8_t g_bDebugOctopusTravel;
extern std::uint8_t g_bDebugOneTravel;
extern std::uint8_t g_bDebugBookings;
extern std::uint8_t g_bDebugJazzNetHotels;
extern std::uint8_t g_bDebugIhg;
extern std::uint8_t g_bDebugHotelClub;
extern std::uint8_t g_bDebugSkoosh;
extern std::uint8_t g_bDebugHotelDiscounts;
extern std::uint8_t g_bDebugTripRes;
extern std::uint8_t g_bDebugAResTravel;
extern std::uint8_t g_bDebugHermes;
extern std::uint8_t g_bDebugNrb;
extern std::uint8_t g_bDebugStaybadger;

// ---- automatic login, automation and batch runs (command line) ----
extern std::string g_strCmdEmail;          // "-email", "-e"
extern std::string g_strCmdPassword;       // "-password", "-p"
extern std::string g_strQueueName;         // "-queue", "-q"
extern std::string g_strExcelOutput;       // "-exceloutput"
extern std::string g_strWebOutput;         // "-weboutput"
extern std::string g_strTextOutput;        // "-textoutput"
extern std::string g_strTextInput;         // "-textinput"
extern std::string g_strOmhStartDate;      // "-omhstartdate"
extern int g_nOmhNights;                   // 1; "-omhnights"
extern int g_nOmhLos;                      // 1; "-omhlos"
extern int g_nTimeout;                     // 0 minutes (-1 = 15 seconds, 0 = none); "-timeout"
extern int g_nOutputFormat;                // 3 (the list index of export layout 6); "-format"
extern int g_nThreads;                     // 5 (1..15); "-threads"
extern int g_nOrbitzProperties;            // 250 (5..5000); "-OrbitzProperties"
extern std::uint8_t g_bCloseWhenDone;      // 0; "-close", "-c"
extern std::uint8_t g_bOrbitzErrorCodes;   // 0; "-OrbitzErrorCodes"
extern std::uint8_t g_bAppendOutput;       // 0; "-appendoutput"
extern std::uint8_t g_bLoadNextOMH;        // 0; "-LoadNextOMH"
extern std::uint8_t g_bLoadNextTravelweb;  // 0; "-LoadNextTravelweb"
extern std::uint8_t g_bLaunchAnother;      // 0; "-LaunchAnother"

// ---- command-line overrides of saved options: -1 = not given ----
extern int g_nCmdOrbitzDepth;  // "-OrbitzDepth" 0/1
extern int g_nCmdAAA;          // "-AAA" 0/1
extern int g_nCmdCUX;          // "-CUX" 0/1
extern int g_nCmdTHR;          // "-THR" 0/1
extern int g_nCmdWEBHTL;       // "-WEBHTL" 0/1
extern int g_nCmdRD;           // "-RD" 0/1
extern int g_nCmdSR;           // "-SR" 5..25
extern int g_nCmdCS;           // "-CS" 1..10
extern int g_nCmdTravelweb;    // "-Travelweb", "-tw" 0/1
extern int g_nCmdInc;          // "-inc" 0/1

// Sets every global above (not the foundation's three) to its built-in value, the addresses from
// the current settings (rf::Settings()). Main thread only, while no worker thread runs: tests call
// it to start from the defaults.
void ResetGlobals();

// Sets the globals whose built-in value comes from a setting (the service host and the addresses
// on the service's web site and the map site) from rf::Settings(). Called once roomfinch.conf is
// loaded, before the command line is read.
void ApplySettingsToGlobals();
