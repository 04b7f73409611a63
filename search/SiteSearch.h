// The records of a site search and the messages its threads post.
//
// A rate search runs one worker thread per travel site. Each thread gets one SiteSearchContext
// (what to search, where to report), runs the site's engine and reports to the context's
// hWndNotify: one HOTEL_ROOM_INFO per offer (WM_HOTEL_RATE), a first-rate signal
// (WM_SITE_FIRST_RATE), a page signal (WM_SITE_PAGE_DONE) and its end (WM_SITE_SEARCH_DONE).
//
// Ownership:
// - The search owns its contexts (shared_ptr, held by its slot table or by a batch dialog); a site
//   thread holds a reference while it runs and never frees one. Only bCancel and bFinishedEarly are
//   written from outside while a thread runs; szCurrentHotelName is written by the dispatcher
//   between engine calls; the Galileo counters by the Galileo threads under their own lock.
// - A HOTEL_ROOM_INFO belongs to its engine until it is posted, then to the receiver, which takes it
//   out of the message with Message::Take<HOTEL_ROOM_INFO>(). A post to a target that is gone frees
//   it; so does a message that nobody takes.
// - Every site message carries the search's generation and the context's id in Message::generation
//   and Message::contextId, beside wParam and lParam (which keep their values).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "search/FixedText.h"

// Messages of the site threads and engines.
constexpr unsigned WM_SITE_SEARCH_DONE = rf::WM_USER + 1;  // wParam nTravelSiteID, lParam count << 16
constexpr unsigned WM_HOTEL_RATE = rf::WM_USER + 2;        // payload: the HOTEL_ROOM_INFO (receiver owns it)
constexpr unsigned WM_SITE_PAGE_DONE = rf::WM_USER + 3;    // wParam nTravelSiteID
constexpr unsigned WM_SITE_FIRST_RATE = rf::WM_USER + 10;  // wParam nTravelSiteID

// The request handed to one site's engine. Made with std::make_shared; every field starts zero.
struct SiteSearchContext {
    SiteSearchContext();
    SiteSearchContext(const SiteSearchContext&) = delete;
    SiteSearchContext& operator=(const SiteSearchContext&) = delete;

    int nMonth = 0;   // check-in month 1..12
    int nDay = 0;     // check-in day of month
    int nYear = 0;    // check-in year, four digits
    int nNights = 0;  // nights of the stay
    int nAdults = 0;
    int nChildren = 0;
    int nBeds = 0;
    int nRooms = 0;
    rf::MessageTarget hWndNotify;          // receives the four messages
    std::atomic<std::uint8_t> bCancel{0};  // set by the owner, polled by engines; only goes 0 -> 1
    int nTravelSiteID = 0;
    rf::FixedText<128> szSiteName;  // the dispatcher's key
    std::uint8_t bUseProxy = 0;
    rf::FixedText<259> szProxyHost;
    int nProxyPort = 0;
    rf::FixedText<132> szSearchKey;  // the site's search key for the location
    double dTaxRate = 0.0;           // the location's tax rate, a fraction
    int nLocationID = 0;
    std::uint8_t bEnabled = 0;    // batch contexts: the batch thread runs the engine when set
    std::uint8_t bHotelList = 0;  // batch contexts: hotel-list flag (always 0)
    int nDistributionPartnerID = 0;
    rf::FixedText<128> szCurrentHotelName;  // name of the current pass of a per-hotel loop
    int nPartnerTag = 0;                    // 0 none, 1 partner-role search, >= 2 a batch row id
    std::uint8_t bQuickSearch = 0;          // engines skip detail pages when set
    double dCurrencyExchangeRate = 0.0;     // one unit of the location's currency in US dollars
    std::uint8_t bAliasMode = 0;            // also report hotels that cannot be priced
    std::uint8_t bAAARate = 0;
    std::uint8_t bSeniorRate = 0;
    std::uint8_t bAmexRate = 0;
    std::uint8_t bCorporateRate = 0;
    int nTopHotelCount = 0;                // batch top-hotel searches: how many hotels to list
    rf::FixedText<256> szSearchSeparator;  // hotel-block marker of the site map (used from 2 bytes)
    rf::FixedText<64> szCountry;
    std::atomic<std::uint8_t> bFinishedEarly{0};  // set with bCancel when the merge needs no more
    std::uint8_t bFullMarketSearch = 0;
    std::vector<std::string> ppHotelNames;        // watch-list names on this site (or one batch alias)
    std::vector<std::string> ppDirectKeys;        // site 22: "Hotel" of each HotelWebsites record
    std::vector<std::string> ppDirectSearchKeys;  // site 22: their "SearchKey", same order
    std::string pszPartnerKey;                    // the site's distribution-partner key; empty for none
    std::uint8_t bCendantUser = 0;
    std::uint8_t bAdmin = 0;
    std::uint8_t bGalileoRoomDescriptions = 0;
    std::uint8_t bGalileoCUX = 0;
    std::uint8_t bGalileoAAA = 0;
    std::uint8_t bGalileoTHR = 0;
    std::uint8_t bGalileoWEBHTL = 0;
    int nOrbitzDepth = 0;
    rf::FixedText<132> szOrbitzHost;
    int nGalileoWorkers = 0;  // running Galileo property workers
    int nGalileoConcurrency = 0;
    int nGalileoSearchRadius = 0;
    int nGalileoCount = 0;
    std::uint8_t bGetCancelPolicy = 0;
    std::uint8_t bGetRoomType = 0;
    std::uint8_t bConsumer = 0;  // an ordinary consumer search
    // Set by the engine, on its own thread, when the site has answered for good without offers (a
    // location the site does not offer): the thread makes no further attempt and reports the count.
    std::uint8_t bNoRetry = 0;

    // Stamped on every site message (see the top of this file).
    std::uint64_t nSearchGeneration = 0;  // set by the builder: the search's generation
    const int nContextId;                 // unique in the process, given at construction

    int nHotelNames() const { return static_cast<int>(ppHotelNames.size()); }
    int nDirectSites() const { return static_cast<int>(std::min(ppDirectKeys.size(), ppDirectSearchKeys.size())); }
};

// One offer (one hotel, or one room of a hotel) of one site. Amounts are US dollars.
struct HOTEL_ROOM_INFO {
    rf::FixedText<64> szHotelName;  // as the site spells it: the merge's alias key
    rf::FixedText<64> szStreet;
    rf::FixedText<64> szCity;
    rf::FixedText<32> szState;  // "n/a" when the site gives none
    rf::FixedText<32> szZip;
    int nTravelSiteID = 0;
    int nNights = 0;                    // number of nightly rates
    std::vector<double> pNightlyRates;  // nNights rates
    double dTaxes = 0.0;
    double dSubtotal = 0.0;          // sum of the nightly rates
    double dTotal = 0.0;             // dSubtotal + dTaxes as a rule
    double dOrbitzSaverTotal = 0.0;  // Orbitz batch: saver total or a negative result code
    double dOrbitzRegularTotal = 0.0;
    double dOrbitzSaverExtras = 0.0;
    double dOrbitzRegularExtras = 0.0;
    double dOrbitzHighestRegularTotal = 0.0;
    double dOrbitzSaverAverage = 0.0;
    double dOrbitzRegularAverage = 0.0;
    std::string pszBooking;        // a booking URL or a whole HTML page; empty for none
    std::uint8_t BookingKind = 0;  // 1: pszBooking is an HTML page; 0: a URL
    int nPartnerTag = 0;
    std::uint8_t bExpediaSpecialRate = 0;
    rf::FixedText<128> szRoomType;
    rf::FixedText<128> szRatePlan;
    int nExpediaRank = 0;
    int nOrbitzRank = 0;
    int nExpediaStars = 0;
    int nHotelsComRank = 0;
    int nTravelocityRank = 0;
    double dStars = 0.0;
    rf::FixedText<64> szCountry;
    rf::FixedText<64> szMealPlan;
    std::uint8_t bRateSourceLDC = 0;
    std::uint8_t bRateSourceLDP = 0;
    std::uint8_t bRateSourceGTA = 0;
    double dRating = 0.0;
    int nWorldResStars = 0;
    int nOneTravelStars = 0;
    int nOrbitzStars = 0;
    int nHotelClubStars = 0;
    double dSkooshRating = 0.0;
    double dHermesRating = 0.0;
    double dNrbRating = 0.0;
    int nTripResStars = 0;
    std::uint8_t bOrbitzDetailFailed = 0;
    int nTravelocityStars = 0;
    int nTravelocityDiamonds = 0;
    int nOctopusTravelStars = 0;
    std::uint8_t bExpediaPromotion = 0;
    std::uint8_t bOrbitzPromotion = 0;
    std::uint8_t bA1Promotion = 0;
    std::uint8_t bTravelocitySpecialRate = 0;
    rf::FixedText<10> szChainCode;
    rf::FixedText<20> szPropertyCode;
    rf::FixedText<10> szRoomMasterID;
    double dCUXTotal = 0.0, dCUXTotalWithTax = 0.0;
    double dAAATotal = 0.0, dAAATotalWithTax = 0.0;
    double dTHRTotal = 0.0, dTHRTotalWithTax = 0.0;
    double dWEBHTLTotal = 0.0, dWEBHTLTotalWithTax = 0.0;
    rf::FixedText<128> szAAARateDescription;
    rf::FixedText<128> szCUXRateDescription;
    rf::FixedText<128> szTHRRateDescription;
    rf::FixedText<128> szWEBHTLRateDescription;
    rf::FixedText<128> szLowestRateDescription;
    rf::FixedText<128> szHighestRateDescription;
    rf::FixedText<8> szRateSource;
    double dHighestTotal = 0.0, dHighestTotalWithTax = 0.0;
    rf::FixedText<128> szOrbitzSaverDescription;
    rf::FixedText<128> szOrbitzRegularDescription;
    rf::FixedText<128> szCancellationPolicy;
    int nNexresStars = 0;
    rf::FixedText<132> szThumbnailURL;
};

// Posts a site message to the context's window, stamped with its generation and id. Never waits;
// false when the window is gone (the message and its payload are then freed).
bool PostSiteMessage(const SiteSearchContext& ctx, rf::Message msg);
bool PostSiteMessage(const SiteSearchContext& ctx, unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Posts WM_HOTEL_RATE with the record as its payload; the record belongs to the receiver from here.
bool PostHotelRate(const SiteSearchContext& ctx, std::unique_ptr<HOTEL_ROOM_INFO> record);

// Pauses the calling site thread for `pause`, waking early once the context's bCancel is set (a
// cancelled engine returns quickly anyway). Every pause of the site threads and engines goes
// through here, so tests can replace it with SetSitePauseHook.
void SitePause(const SiteSearchContext& ctx, std::chrono::milliseconds pause);
using SitePauseHook = std::function<void(const SiteSearchContext&, std::chrono::milliseconds)>;
// Tests only: replaces the real pause (an empty hook restores it). Set before threads start.
void SetSitePauseHook(SitePauseHook hook);

// Whether the hotel data knows a site's spelling of a hotel, asked from a site thread by the engines
// that read more of the hotels the alias list does not know yet. The main dialog installs its
// lookup (FindHotelBySiteNameFromThread, under HotelLookupLock) when it publishes its maps; tests
// install their own. Without one no hotel is known.
using SiteHotelLookup = bool (*)(const char* siteHotelName, int travelSiteId, int locationId);
void SetSiteHotelLookup(SiteHotelLookup lookup);
bool SiteHotelKnown(const std::string& siteHotelName, int travelSiteId, int locationId);

// The count field of WM_SITE_SEARCH_DONE: the count as a 16-bit value in the high half of lParam,
// 0xFFFF for -1 (a fatal failure of the site). Counts above 65534 are sent as 65534, so that a busy
// site is never read as failed or as empty.
std::intptr_t SiteDoneLParam(int count);
// The receiver's reading: 0xFFFF is -1, any other value a count of 0..65534.
int SiteDoneCount(std::intptr_t lParam);

// The search's published slot table: slot k holds the context of site slot k while it may run.
// The main thread replaces and writes it, each site thread clears its own slot at its end; one
// lock guards the slots and their count. Held through a shared_ptr, so a thread that outlives its
// search never touches freed memory.
class SiteSlotTable {
public:
    int Count() const;
    std::shared_ptr<SiteSearchContext> Get(int k) const;      // null when empty or out of range
    void Set(int k, std::shared_ptr<SiteSearchContext> ctx);  // ignored out of range
    void Replace(std::vector<std::shared_ptr<SiteSearchContext>> slots);
    // Empties the slot that holds ctx, if any (a slot that holds another context stays); true when
    // one was cleared.
    bool ClearSlotOf(const SiteSearchContext* ctx);
    // Runs fn(slots) with the lock held, for the owner's compound steps (cancel all, free unstarted).
    template <class Fn>
    void WithLock(Fn&& fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        fn(slots_);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SiteSearchContext>> slots_;
};
