// The results of a search: one HotelResult per priced hotel, each with one SiteRate slot per
// searched site (the site's cheapest offer at the head, its further offers behind it in ascending
// order of total), and the filters that decide which hotels are shown.
//
// Only the main thread reads or changes the table. Grid rows refer to a result by its HotelID,
// never by address, so freeing the table can leave no row pointing into it.
//
// The results, their slot arrays, the offers of the chains and their nightly rates live in the pool of
// platform/LargePages.h: a merge reads them at random, one hotel after another, and on huge pages
// that costs no page-table walk per read once the table is large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/LargePages.h"
#include "results/ResultFilters.h"

// Field sizes of the records (texts keep at most size - 1 bytes).
namespace rf::field {
constexpr std::size_t kHotelName = 64;
constexpr std::size_t kCity = 64;
constexpr std::size_t kCouponSource = 128;
constexpr std::size_t kCouponURL = 256;
constexpr std::size_t kRateSource = 5;
constexpr std::size_t kChainCode = 10;
constexpr std::size_t kPropertyCode = 20;
constexpr std::size_t kRoomMasterID = 10;
constexpr std::size_t kRateDescription = 128;
}  // namespace rf::field

// The nightly rates of an offer in the table (in the pool, as the offers are).
using NightlyRates = std::vector<double, rf::PooledAllocator<double>>;

// One offer of one site for one hotel. The head of a slot lives in the hotel's slot array; the
// site's further offers hang behind it through pNext, dearer ones later.
struct SiteRate {
    int nNights = 0;
    NightlyRates pNightlyRates;
    double dTaxes = 0;
    double dTotal = 0;  // <= 0: the slot holds no offer
    double dSubtotal = 0;
    std::string pszBooking;  // empty when none
    std::uint8_t BookingKind = 0;
    std::uint8_t bExpediaSpecialRate = 0;
    std::uint8_t bRateSourceLDC = 0;
    std::uint8_t bRateSourceLDP = 0;
    std::uint8_t bRateSourceGTA = 0;
    std::uint8_t bExpediaPromotion = 0;
    std::uint8_t bOrbitzPromotion = 0;
    std::uint8_t bA1Promotion = 0;
    std::uint8_t bTravelocitySpecialRate = 0;
    std::string szRateSource;
    std::string pszRoomType;
    std::string pszCancellation;
    int nTravelSiteID = 0;
    std::unique_ptr<SiteRate> pNext;

    SiteRate() = default;
    ~SiteRate();
    SiteRate(SiteRate&&) noexcept = default;
    SiteRate& operator=(SiteRate&&) noexcept;
    SiteRate(const SiteRate&) = delete;
    SiteRate& operator=(const SiteRate&) = delete;

    // Number of offers behind the head.
    std::size_t ChainLength() const;

    static void* operator new(std::size_t size) { return rf::AllocatePooled(size); }
    static void operator delete(void* p, std::size_t size) noexcept { rf::FreePooled(p, size); }
};

struct HotelResult {
    int nSiteSlots = 0;
    int nHotelID = 0;
    std::string szName;
    std::string szCity;
    std::string szCouponSource;
    std::string szCouponURL;
    int nStars = 0;
    double dLowestPrice = 0;
    double dHighestPrice = 0;
    double dOrbitzRegularTotal = 0;
    double dOrbitzRegularExtras = 0;
    double dOrbitzHighestRegularTotal = 0;
    double dOrbitzSaverTotal = 0;
    double dOrbitzSaverExtras = 0;
    double dOrbitzRegularAverage = 0;
    double dOrbitzSaverAverage = 0;
    int nExpediaRank = 0;
    int nExpediaStars = 0;
    int nHotelsComRank = 0;
    int nOrbitzRank = 0;
    int nTravelocityRank = 0;
    double dStars = 0;
    double dRating = 0;
    int nWorldResStars = 0;
    int nOneTravelStars = 0;
    int nOrbitzStars = 0;
    int nHotelClubStars = 0;
    double dSkooshRating = 0;
    double dHermesRating = 0;
    double dNrbRating = 0;
    int nTripResStars = 0;
    int nNights = 0;
    double dDistance = 0;
    std::uint8_t bOrbitzDetailFailed = 0;
    int nTravelocityStars = 0;
    int nTravelocityDiamonds = 0;
    int nOctopusTravelStars = 0;
    std::vector<SiteRate, rf::PooledAllocator<SiteRate>> pSiteRates;  // nSiteSlots heads
    std::string szChainCode;
    std::string szPropertyCode;
    std::string szRoomMasterID;
    double dCUXTotal = 0, dCUXTotalWithTax = 0;
    double dAAATotal = 0, dAAATotalWithTax = 0;
    double dTHRTotal = 0, dTHRTotalWithTax = 0;
    double dWEBHTLTotal = 0, dWEBHTLTotalWithTax = 0;
    std::string szAAARateDescription;
    std::string szCUXRateDescription;
    std::string szTHRRateDescription;
    std::string szWEBHTLRateDescription;
    std::string szLowestRateDescription;
    std::string szHighestRateDescription;
    double dHighestTotal = 0, dHighestTotalWithTax = 0;
    std::string szOrbitzSaverDescription;
    std::string szOrbitzRegularDescription;
    std::int32_t tUpdated = 0;
    int nNexresStars = 0;

    // A new result with `slots` empty heads, each with a nightly array of `nights` zeros.
    static std::unique_ptr<HotelResult> Make(int hotelId, int slots, int nights);

    // The head of slot k, or null when k is not a slot of this result.
    SiteRate* Slot(int k);
    const SiteRate* Slot(int k) const;
    // Head total of slot k; 0 when k is not a slot.
    double SlotTotal(int k) const;

    static void* operator new(std::size_t size) { return rf::AllocatePooled(size); }
    static void operator delete(void* p, std::size_t size) noexcept { rf::FreePooled(p, size); }
};

// The table of results, keyed by HotelID. It owns its records; iteration follows insertion.
class HotelResultTable {
public:
    HotelResult* Find(int hotelId);
    const HotelResult* Find(int hotelId) const;
    // Adds a result; one already under its HotelID is replaced.
    HotelResult& Add(std::unique_ptr<HotelResult> result);
    // Frees every result.
    void RemoveAll();
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    // Grows whenever a result is added, replaced or freed (for readers that keep what Find gave).
    std::uint64_t Revision() const { return revision_; }
    // The same but for results added under a new HotelID, which leave every other result as it
    // was: a result that was found stays valid while this is unchanged.
    std::uint64_t RemovedRevision() const { return removedRevision_; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<HotelResult>> items_;
    std::unordered_map<int, std::size_t> index_;
    // Unique among all tables of the process (see ListModel's rows revision).
    static std::uint64_t NewRevision();
    std::uint64_t revision_ = NewRevision();
    std::uint64_t removedRevision_ = revision_;
};

// What the shown test reads besides the result and the filters.
struct ShownTestInput {
    bool watchList = false;                           // m_bWatchList
    bool inWatchList = false;                         // the hotel's HotelID is in the watch list
    bool useHotel = false;                            // the hotel record's "UseHotel"
    std::string_view hotelName;                       // the name the name filter reads
    bool amenitiesFilter = false;                     // g_bShowAmenitiesFilter
    std::string_view hotelAmenities;                  // the hotel record's "Amenities"
    std::vector<std::string_view> selectedAmenities;  // "Amenity" of each selected record, in list order
};

// The shown test, in its order: watch list or UseHotel, stars, name, price, distance, amenities.
bool IsResultShown(const HotelResult& result, const ResultFilters& filters, const ShownTestInput& in);
