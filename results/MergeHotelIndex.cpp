#include "results/MergeHotelIndex.h"

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

namespace {

// The hash of an alias key, eight bytes at a time: its low bits pick the slot, its high 32 bits
// are the slot's tag.
std::uint64_t KeyHash(std::string_view key) {
    constexpr std::uint64_t kMultiplier = 0xbf58476d1ce4e5b9ULL;
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    const auto mix = [&](std::uint64_t word) {
        h = (h ^ word) * kMultiplier;
        h ^= h >> 31;
    };
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        mix(word);
    }
    if (i < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + i, key.size() - i);
        mix(word);
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// Where the fields of a result that every merge reads and writes lie in it (the others wait).
const std::vector<std::size_t>& MergedResultFields() {
    static const std::vector<std::size_t> offsets = [] {
        static const HotelResult probe;
        const auto at = [](const void* field) {
            return static_cast<std::size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&probe));
        };
        // Less than a line apart from nStars to pSiteRates, so every line in between is asked for.
        return std::vector<std::size_t>{
            at(&probe.nStars),         at(&probe.dHighestPrice),     at(&probe.nExpediaRank),
            at(&probe.nWorldResStars), at(&probe.nTravelocityStars), at(&probe.pSiteRates),
            at(&probe.tUpdated)};
    }();
    return offsets;
}

}  // namespace

void MergeHotelIndex::Refresh(const CNameValue& aliasLookup, const CNameValueMap& hotelMap) {
    if (!slots_.empty() && aliasLookup_ == &aliasLookup && hotelMap_ == &hotelMap &&
        aliasRevision_ == aliasLookup.Revision() && mapRevision_ == hotelMap.Revision())
        return;
    Build(aliasLookup, hotelMap);
}

void MergeHotelIndex::Build(const CNameValue& aliasLookup, const CNameValueMap& hotelMap) {
    aliasLookup_ = &aliasLookup;
    hotelMap_ = &hotelMap;
    aliasRevision_ = aliasLookup.Revision();
    mapRevision_ = hotelMap.Revision();
    // At most half full, so that a key is nearly always in the slot it hashes to (one line read).
    std::size_t capacity = 16;
    while (capacity < 2 * aliasLookup.GetCount()) capacity *= 2;
    slots_.assign(capacity, Slot());
    keys_.clear();
    hotels_.clear();
    std::unordered_map<int, std::uint32_t> byId;  // HotelID -> hotels_ index + 1, 0 when not in the map
    for (const auto& [key, stored] : aliasLookup) {
        const int hotelId = CNameValue::UnwrapInt(stored);
        if (hotelId == 0 || key.size() > UINT32_MAX || keys_.size() > UINT32_MAX - key.size()) continue;
        auto [it, added] = byId.try_emplace(hotelId, 0);
        if (added) {
            if (const CNameValue* record = hotelMap.FindByInt("HotelID", hotelId)) {
                Hotel hotel;
                hotel.record = record;
                hotel.hotelId = record->GetInt("HotelID");
                hotel.locationId = record->GetInt("LocationID");
                hotel.enabled = record->GetInt("Enabled");
                hotel.hotelClass = record->GetInt("Class");
                hotels_.push_back(hotel);
                it->second = static_cast<std::uint32_t>(hotels_.size());
            }
        }
        if (it->second == 0) continue;  // an alias of a hotel that is not loaded finds nothing
        const std::uint64_t hash = KeyHash(key);
        std::size_t i = static_cast<std::size_t>(hash) & (capacity - 1);
        while (slots_[i].hotel != 0) i = (i + 1) & (capacity - 1);
        Slot& slot = slots_[i];
        slot.tag = static_cast<std::uint32_t>(hash >> 32);
        slot.hotel = it->second;
        slot.keyLength = static_cast<std::uint32_t>(key.size());
        if (key.size() <= kInlineKey) {
            std::memcpy(slot.key, key.data(), key.size());
        } else {
            const auto offset = static_cast<std::uint32_t>(keys_.size());
            std::memcpy(slot.key, &offset, sizeof offset);
            keys_ += key;
        }
    }
}

std::string_view MergeHotelIndex::KeyOf(const Slot& slot) const {
    if (slot.keyLength <= kInlineKey) return std::string_view(slot.key, slot.keyLength);
    std::uint32_t offset = 0;
    std::memcpy(&offset, slot.key, sizeof offset);
    return std::string_view(keys_).substr(offset, slot.keyLength);
}

HotelResult* MergeHotelIndex::ResultOf(Hotel& hotel, HotelResultTable& table) {
    // A result found stays while results are only added; "none" holds only while none is.
    const auto current = [&] { return hotel.result ? table.RemovedRevision() : table.Revision(); };
    if (hotel.resultRevision != current()) {
        hotel.result = table.Find(hotel.hotelId);
        hotel.resultRevision = current();
        hotel.slots = hotel.result ? hotel.result->pSiteRates.data() : nullptr;
    }
    return hotel.result;
}

void MergeHotelIndex::Prefetch(const Hotel& hotel, int k) {
    // Addresses only: a result freed since is never read, and a prefetch does not fault.
    const auto lines = [](std::uintptr_t from, std::size_t size) {
        for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(reinterpret_cast<const void*>(from + at));
    };
    if (hotel.result) {
        const auto base = reinterpret_cast<std::uintptr_t>(hotel.result);
        for (std::size_t offset : MergedResultFields())
            __builtin_prefetch(reinterpret_cast<const void*>(base + offset));
    }
    if (hotel.slots && k >= 0)
        lines(reinterpret_cast<std::uintptr_t>(hotel.slots) + static_cast<std::size_t>(k) * sizeof(SiteRate),
              sizeof(SiteRate));
}

int MergeHotelIndex::RowOf(Hotel& hotel, const ListModel& grid) {
    // A row found stays while rows are only appended; "none" holds only while none is.
    const auto current = [&] { return hotel.row >= 0 ? grid.RowsMovedRevision() : grid.RowsRevision(); };
    if (hotel.rowsRevision != current()) {
        hotel.row = grid.FindRowByItemData(hotel.hotelId);
        hotel.rowsRevision = current();
    }
    return hotel.row;
}

MergeHotelIndex::Query MergeHotelIndex::Prepare(const CNameValue& aliasLookup, const CNameValueMap& hotelMap,
                                                std::string_view siteHotelName, int travelSiteId, int locationId) {
    Refresh(aliasLookup, hotelMap);
    // The key as the alias lookup stores it: lower case.
    char prefix[32];
    char* end = std::to_chars(prefix, prefix + 12, travelSiteId).ptr;
    *end++ = '-';
    end = std::to_chars(end, end + 12, locationId).ptr;
    *end++ = '-';
    const auto prefixLength = static_cast<std::size_t>(end - prefix);
    query_.resize(prefixLength + siteHotelName.size());
    std::memcpy(query_.data(), prefix, prefixLength);
    rf::CopyLower(siteHotelName, query_.data() + prefixLength);
    Query query;
    query.hash = KeyHash(query_);
    __builtin_prefetch(&slots_[static_cast<std::size_t>(query.hash) & (slots_.size() - 1)]);
    return query;
}

MergeHotelIndex::Hotel* MergeHotelIndex::Find(const Query& query) {
    const std::uint64_t hash = query.hash;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask; slots_[i].hotel != 0; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.tag != tag || s.keyLength != query_.size()) continue;
        __builtin_prefetch(&hotels_[s.hotel - 1]);  // asked for while the key is compared
        if (KeyOf(s) == query_) return &hotels_[s.hotel - 1];
    }
    return nullptr;
}
