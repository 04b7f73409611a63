// The merge's way from a posted offer to its hotel.
//
// An offer names its hotel as its site writes it; FindHotelBySiteName finds the hotel through the
// alias lookup ("%d-%d-%s" of TravelSiteID, LocationID and the name, without regard to case) and
// the hotel map, and the merge then reads a few fields of the hotel's record. With tens of
// thousands of aliases that walk touches the hash nodes of three containers per offer. This index
// gives the same hotel, and the fields the merge reads, from two compact tables derived from the
// alias lookup and the hotel map: one slot per alias key (with the key's bytes in one block), and
// one entry per hotel. It is derived again whenever either container or any hotel record has
// changed (their revisions), so it never gives an answer the two containers would not. It serves
// the dialog that owns it, with that dialog's alias lookup and hotel map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LargePages.h"

class CNameValue;
class CNameValueMap;
class HotelResultTable;
class ListModel;
struct HotelResult;

class MergeHotelIndex {
public:
    // A hotel of the hotel map with the fields of its record that the merge reads: one cache line.
    struct alignas(64) Hotel {
        const CNameValue* record = nullptr;
        int hotelId = 0;     // GetInt("HotelID")
        int locationId = 0;  // GetInt("LocationID")
        int enabled = 0;     // GetInt("Enabled")
        int hotelClass = 0;  // GetInt("Class")

        // The hotel's result and grid row as the last merge found them, kept while the table (the
        // grid's rows) did not change, or only grew by other hotels' results (rows) when one was
        // found. The revisions of tables and grids are unique in the process, so a revision also
        // tells which table (grid) it was.
        int row = -1;
        HotelResult* result = nullptr;
        std::uint64_t resultRevision = 0;
        const void* slots = nullptr;  // where the result's slots were (a hint for Prefetch only)
        std::uint64_t rowsRevision = 0;
    };

    // The hotel FindHotelBySiteName gives for this name, site and location; null when none.
    Hotel* Find(const CNameValue& aliasLookup, const CNameValueMap& hotelMap, std::string_view siteHotelName,
                int travelSiteId, int locationId) {
        return Find(Prepare(aliasLookup, hotelMap, siteHotelName, travelSiteId, locationId));
    }
    // The same in two steps, so that the caller can do other work while the memory of the key's
    // slot arrives: Prepare makes the key and asks for its slot, Find(query) looks it up. Find
    // takes the query of the last Prepare.
    struct Query {
        std::uint64_t hash = 0;
    };
    Query Prepare(const CNameValue& aliasLookup, const CNameValueMap& hotelMap, std::string_view siteHotelName,
                  int travelSiteId, int locationId);
    Hotel* Find(const Query& query);
    // table.Find(hotel.hotelId), and the grid's FindRowByItemData(hotel.hotelId).
    static HotelResult* ResultOf(Hotel& hotel, HotelResultTable& table);
    static int RowOf(Hotel& hotel, const ListModel& grid);
    // Asks the processor for the hotel's result and its slot k as the last merge found them, so
    // that their memory arrives while the merge does other work (a hint: nothing is read).
    static void Prefetch(const Hotel& hotel, int k);
    // Derives the tables now unless they are current (after the alias lookup is built).
    void Refresh(const CNameValue& aliasLookup, const CNameValueMap& hotelMap);

private:
    // One cache line: a key that fits is kept in the slot itself, so a lookup reads one line; a
    // longer one is kept in keys_ (its offset in `key`).
    static constexpr std::size_t kInlineKey = 52;
    struct alignas(64) Slot {
        std::uint32_t tag = 0;    // high bits of the key's hash
        std::uint32_t hotel = 0;  // index into hotels_ + 1; 0 for an empty slot
        std::uint32_t keyLength = 0;
        char key[kInlineKey] = {};
    };
    std::string_view KeyOf(const Slot& slot) const;
    void Build(const CNameValue& aliasLookup, const CNameValueMap& hotelMap);

    std::vector<Slot, rf::LargePageAllocator<Slot>> slots_;  // open addressing, a power of two of them
    std::string keys_;         // the alias keys too long for their slot, one after the other
    std::vector<Hotel, rf::LargePageAllocator<Hotel>> hotels_;
    std::string query_;  // the key being looked up (kept for its buffer)
    const CNameValue* aliasLookup_ = nullptr;
    const CNameValueMap* hotelMap_ = nullptr;
    std::uint64_t aliasRevision_ = 0;
    std::uint64_t mapRevision_ = 0;
};
