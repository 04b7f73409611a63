/*
 * Owns search results in insertion order, finds them through a hash index from HotelID to
 * position, and tests which of them the filters show. A result has one head offer per site slot,
 * and further offers hang behind a head as a linked chain that is freed in a loop. The table
 * stamps its changes with revision numbers, by which a reader can tell whether a pointer it got
 * earlier is still valid.
 */
#include "results/ResultTable.h"

#include <atomic>

#include "foundation/TextUtil.h"

// The chain is freed node by node, so a long chain cannot exhaust the stack.
SiteRate::~SiteRate() {
    // Each step detaches the rest of the chain before its node is deleted, so the nested
    // destructor finds pNext null and goes no deeper.
    std::unique_ptr<SiteRate> next = std::move(pNext);
    while (next) next = std::move(next->pNext);
}

SiteRate& SiteRate::operator=(SiteRate&& other) noexcept {
    if (this == &other) return *this;
    // The old chain is dropped before other is read, so other must not be a node of this chain. To
    // promote the next offer, move it out of pNext first.
    std::unique_ptr<SiteRate> old = std::move(pNext);
    while (old) old = std::move(old->pNext);
    // Spelled out field by field: a field added to SiteRate must be added here too, or an assigned
    // record keeps its old value.
    nNights = other.nNights;
    pNightlyRates = std::move(other.pNightlyRates);
    dTaxes = other.dTaxes;
    dTotal = other.dTotal;
    dSubtotal = other.dSubtotal;
    pszBooking = std::move(other.pszBooking);
    BookingKind = other.BookingKind;
    bExpediaSpecialRate = other.bExpediaSpecialRate;
    bRateSourceLDC = other.bRateSourceLDC;
    bRateSourceLDP = other.bRateSourceLDP;
    bRateSourceGTA = other.bRateSourceGTA;
    bExpediaPromotion = other.bExpediaPromotion;
    bOrbitzPromotion = other.bOrbitzPromotion;
    bA1Promotion = other.bA1Promotion;
    bTravelocitySpecialRate = other.bTravelocitySpecialRate;
    szRateSource = std::move(other.szRateSource);
    pszRoomType = std::move(other.pszRoomType);
    pszCancellation = std::move(other.pszCancellation);
    nTravelSiteID = other.nTravelSiteID;
    pNext = std::move(other.pNext);
    return *this;
}

std::size_t SiteRate::ChainLength() const {
    std::size_t n = 0;
    for (const SiteRate* p = pNext.get(); p; p = p->pNext.get()) ++n;
    return n;
}

std::unique_ptr<HotelResult> HotelResult::Make(int hotelId, int slots, int nights) {
    auto r = std::make_unique<HotelResult>();
    r->nHotelID = hotelId;
    r->nSiteSlots = slots > 0 ? slots : 0;
    r->pSiteRates.resize(static_cast<std::size_t>(r->nSiteSlots));
    const std::size_t n = nights > 0 ? static_cast<std::size_t>(nights) : 0;
    // dTotal stays 0, so the slot still counts as holding no offer although its nights can be
    // indexed.
    for (SiteRate& head : r->pSiteRates) head.pNightlyRates.assign(n, 0.0);
    return r;
}

SiteRate* HotelResult::Slot(int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= pSiteRates.size()) return nullptr;
    return &pSiteRates[static_cast<std::size_t>(k)];
}

const SiteRate* HotelResult::Slot(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= pSiteRates.size()) return nullptr;
    return &pSiteRates[static_cast<std::size_t>(k)];
}

double HotelResult::SlotTotal(int k) const {
    const SiteRate* s = Slot(k);
    return s ? s->dTotal : 0.0;
}

std::uint64_t HotelResultTable::NewRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

HotelResult* HotelResultTable::Find(int hotelId) {
    auto it = index_.find(hotelId);
    return it == index_.end() ? nullptr : items_[it->second].get();
}

const HotelResult* HotelResultTable::Find(int hotelId) const {
    auto it = index_.find(hotelId);
    return it == index_.end() ? nullptr : items_[it->second].get();
}

HotelResult& HotelResultTable::Add(std::unique_ptr<HotelResult> result) {
    revision_ = NewRevision();
    const int id = result->nHotelID;
    auto it = index_.find(id);
    if (it != index_.end()) {
        // Replacing frees the old record, so pointers to it end here; a new HotelID leaves the
        // others valid and this number alone. The replacement takes over the old position, so
        // index_ needs no change.
        removedRevision_ = revision_;
        items_[it->second] = std::move(result);
        return *items_[it->second];
    }
    index_.emplace(id, items_.size());
    items_.push_back(std::move(result));
    return *items_.back();
}

void HotelResultTable::RemoveAll() {
    revision_ = removedRevision_ = NewRevision();
    index_.clear();
    items_.clear();
}

bool IsResultShown(const HotelResult& result, const ResultFilters& filters, const ShownTestInput& in) {
    // 1. Watch list, or the Hotel Filter's choice.
    if (in.watchList ? !in.inWatchList : !in.useHotel) return false;

    // 2. Stars; a value outside 0..5 passes.
    const int stars = result.nStars;
    const int flags[6] = {filters.m_bShowUnrated, filters.m_bShowStars1, filters.m_bShowStars2,
                          filters.m_bShowStars3,  filters.m_bShowStars4, filters.m_bShowStars5};
    if (stars >= 0 && stars <= 5 && flags[stars] == 0) return false;

    // 3. Name keywords, ignoring case.
    bool anyKeyword = false, keywordFound = false;
    for (const std::string& keyword : filters.m_strNameKeywords) {
        // Empty keywords do not count, so a list of nothing else hides no hotel.
        if (keyword.empty()) continue;
        anyKeyword = true;
        if (rf::FindNoCase(in.hotelName, keyword) != std::string_view::npos) {
            keywordFound = true;
            break;
        }
    }
    if (anyKeyword && !keywordFound) return false;

    // 4. Price range, only when it hides.
    if (filters.m_bHideOutOfRange && filters.m_dPriceMax > 0) {
        // One head in range is enough: with 80 to 200, totals of 0, 90 and 240 pass because of the
        // 90. Offers behind a head are not looked at.
        bool inRange = false;
        for (const SiteRate& head : result.pSiteRates) {
            if (head.dTotal > 0 && head.dTotal >= filters.m_dPriceMin && head.dTotal <= filters.m_dPriceMax) {
                inRange = true;
                break;
            }
        }
        if (!inRange) return false;
    }

    // 5. Distance; an unknown distance fails an active filter.
    if (filters.m_dDistanceMax > 0) {
        if (result.dDistance < 0 || result.dDistance > filters.m_dDistanceMax) return false;
    }

    // 6. Amenities.
    if (in.amenitiesFilter) {
        for (std::string_view amenity : in.selectedAmenities) {
            const bool found = in.hotelAmenities.find(amenity) != std::string_view::npos;
            if (filters.m_nAmenityMode == 1) {
                // Mode 1 asks for one match, any other mode for all. Returning here relies on
                // amenities being the last test; one placed after it would be skipped.
                if (found) return true;
            } else if (!found) {
                return false;
            }
        }
        if (filters.m_nAmenityMode == 1 && !in.selectedAmenities.empty()) return false;
    }
    return true;
}
