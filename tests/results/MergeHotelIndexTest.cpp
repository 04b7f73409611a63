#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "results/HotelLookup.h"
#include "results/ListModel.h"
#include "results/MergeHotelIndex.h"
#include "results/ResultTable.h"
#include "tests/results/ResultsFixture.h"

namespace {

// The answer of FindHotelBySiteName for the same containers: AliasLookup, then HotelMap.
const CNameValue* LookUp(const CNameValue& aliases, const CNameValueMap& hotels, const std::string& name, int site,
                         int location) {
    const int id = aliases.GetInt(AliasLookupKey(site, location, name));
    return id == 0 ? nullptr : hotels.FindByInt("HotelID", id);
}

const CNameValue* IndexRecord(MergeHotelIndex& index, const CNameValue& aliases, const CNameValueMap& hotels,
                              const std::string& name, int site, int location) {
    const MergeHotelIndex::Hotel* h = index.Find(aliases, hotels, name, site, location);
    return h ? h->record : nullptr;
}

std::unique_ptr<CNameValue> NewHotel(int id, int location, int enabled, int hotelClass) {
    auto rec = std::make_unique<CNameValue>();
    rec->SetInt("HotelID", id);
    rec->SetInt("LocationID", location);
    rec->SetInt("Enabled", enabled);
    rec->SetInt("Class", hotelClass);
    return rec;
}

}  // namespace

// Many aliases (long and short names, names that differ in case or by a blank, values that are no
// hotel, hotels that are not loaded), looked up in every spelling: the index answers as the alias
// lookup and the hotel map do, with the record's fields, and again after each kind of change.
TEST(MergeHotelIndex, FindsWhatTheAliasLookupFinds) {
    std::mt19937 rng(3);
    CNameValue aliases;
    CNameValueMap hotels;
    hotels.SetKeyField("HotelID");
    for (int h = 1; h <= 300; ++h) hotels.Add(NewHotel(h, 7, h % 5 != 0, h % 6));
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "Hotel " + std::to_string(i);
        if (i % 7 == 0) name += " with a name far longer than one slot of the index can hold inline";
        if (i % 11 == 0) name += " \xC9t\xE9";  // Windows-1252 letters fold too
        names.push_back(name);
        const int value = i % 13 == 0 ? 0 : (i % 17 == 0 ? 9999 : 1 + static_cast<int>(rng() % 300));
        if (i % 19 == 0)
            aliases.Set(AliasLookupKey(100 + i % 40, 7, name), "x");  // not a number
        else
            aliases.SetInt(AliasLookupKey(100 + i % 40, 7, name), value);
    }
    MergeHotelIndex index;
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 3000; i += 3) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            const int site = 100 + i % 40;
            for (const std::string& spelled : {name, rf::ToUpper(name), name + " ", std::string(" ") + name}) {
                ASSERT_EQ(IndexRecord(index, aliases, hotels, spelled, site, 7),
                          LookUp(aliases, hotels, spelled, site, 7))
                    << spelled;
            }
            ASSERT_EQ(IndexRecord(index, aliases, hotels, name, site + 1, 7),
                      LookUp(aliases, hotels, name, site + 1, 7));
            ASSERT_EQ(IndexRecord(index, aliases, hotels, name, site, 8), nullptr);
            if (const MergeHotelIndex::Hotel* h = index.Find(aliases, hotels, name, site, 7)) {
                ASSERT_EQ(h->hotelId, h->record->GetInt("HotelID"));
                ASSERT_EQ(h->locationId, h->record->GetInt("LocationID"));
                ASSERT_EQ(h->enabled, h->record->GetInt("Enabled"));
                ASSERT_EQ(h->hotelClass, h->record->GetInt("Class"));
            }
        }
    };
    check("as built");
    aliases.SetInt(AliasLookupKey(100, 7, "A New Alias"), 42);  // an alias added by the maintenance
    EXPECT_EQ(IndexRecord(index, aliases, hotels, "a new alias", 100, 7), hotels.FindByInt("HotelID", 42));
    hotels.FindByInt("HotelID", 42)->SetInt("Enabled", 0);  // a record changed in place
    EXPECT_EQ(index.Find(aliases, hotels, "A NEW ALIAS", 100, 7)->enabled, 0);
    hotels.Remove(hotels.FindByInt("HotelID", 42), true);  // a hotel taken out
    EXPECT_EQ(IndexRecord(index, aliases, hotels, "A New Alias", 100, 7), nullptr);
    check("after the changes");
    aliases.RemoveAll();
    check("without aliases");
}

// A record tells the map that holds it of its changes; one the map let go no longer does.
TEST(MergeHotelIndex, RevisionsFollowEveryChange) {
    CNameValueMap hotels;
    hotels.SetKeyField("HotelID");
    hotels.Add(NewHotel(1, 7, 1, 3));
    CNameValue* rec = hotels.FindByInt("HotelID", 1);
    ASSERT_NE(rec, nullptr);
    std::uint64_t last = hotels.Revision();
    auto changed = [&] {
        const bool grew = hotels.Revision() != last;
        last = hotels.Revision();
        return grew;
    };
    rec->Set("Name", "Inn");
    EXPECT_TRUE(changed());
    rec->RemoveKey("Name");
    EXPECT_TRUE(changed());
    EXPECT_FALSE(rec->RemoveKey("Name"));
    EXPECT_FALSE(changed());
    std::unique_ptr<CNameValue> displaced = hotels.Add(NewHotel(1, 7, 0, 3));  // displaces rec
    EXPECT_TRUE(changed());
    ASSERT_EQ(displaced.get(), rec);
    rec->Set("Name", "Gone");  // no longer in the map
    EXPECT_FALSE(changed());
    std::unique_ptr<CNameValue> removed = hotels.Remove(hotels.FindByInt("HotelID", 1), false);
    EXPECT_TRUE(changed());
    removed->RemoveAll();
    EXPECT_FALSE(changed());
    hotels.DeleteAll();
    EXPECT_TRUE(changed());
}

// The result and the grid row the index keeps for a hotel follow the table and the grid.
TEST(MergeHotelIndex, KeptResultAndRowFollowTheTableAndTheGrid) {
    MergeHotelIndex::Hotel hotel;
    hotel.hotelId = 5;
    HotelResultTable table;
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), nullptr);
    HotelResult& added = table.Add(HotelResult::Make(5, 2, 1));
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), &added);
    table.RemoveAll();
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), nullptr);
    HotelResultTable other;
    HotelResult& there = other.Add(HotelResult::Make(5, 2, 1));
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, other), &there);

    ListModel grid;
    grid.InsertColumn(0, "name");
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), -1);
    grid.AppendRow("a", 4);
    grid.AppendRow("b", 5);
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 1);
    grid.InsertRow(0, "c", 6);
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 2);
    grid.SortByItemData([](std::int64_t a, std::int64_t b) { return static_cast<int>(a - b); });
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 1);
    grid.SetItemData(1, 7);
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), -1);
    grid.DeleteRow(0);
    grid.DeleteAllRows();
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), -1);
    // A grid made afresh, even where another was, is never taken for the old one.
    for (int i = 0; i < 3; ++i) {
        auto fresh = std::make_unique<ListModel>();
        fresh->InsertColumn(0, "name");
        fresh->AppendRow("x", i == 1 ? 5 : 9);
        EXPECT_EQ(MergeHotelIndex::RowOf(hotel, *fresh), i == 1 ? 0 : -1);
    }
}

// What was found is kept while other hotels' results and rows are only added, and found again as
// soon as the hotel's own result is replaced or a row moves.
TEST(MergeHotelIndex, KeptResultAndRowSurviveOnlyAdditionsOfOthers) {
    MergeHotelIndex::Hotel hotel;
    hotel.hotelId = 5;
    HotelResultTable table;
    HotelResult* found = &table.Add(HotelResult::Make(5, 2, 1));
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), found);
    table.Add(HotelResult::Make(6, 2, 1));
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), found);
    HotelResult* replaced = &table.Add(HotelResult::Make(5, 2, 1));
    EXPECT_EQ(MergeHotelIndex::ResultOf(hotel, table), replaced);

    ListModel grid;
    grid.InsertColumn(0, "name");
    grid.AppendRow("a", 5);
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 0);
    grid.AppendRow("b", 6);
    grid.AppendRow("c", 5);  // a second row of the hotel: the first still counts
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 0);
    grid.DeleteRow(0);
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 1);
    grid.SortByItemData([](std::int64_t a, std::int64_t b) { return static_cast<int>(a - b); });
    EXPECT_EQ(MergeHotelIndex::RowOf(hotel, grid), 0);
}

// The merge follows what changes between offers: a hotel disabled, an alias added, a hotel taken
// out of the map.
TEST_F(ResultsFixture, MergeFollowsChangedHotelData) {
    Merge(17, "Grand Plaza Hotel", 200);
    ASSERT_NE(Result(101), nullptr);
    dlg.HotelMap.FindByInt("HotelID", 102)->SetInt("Enabled", 0);
    Merge(17, "Riverside Inn & Suites", 150);
    EXPECT_EQ(Result(102), nullptr);
    dlg.AliasLookup.SetInt(AliasLookupKey(2, 7, "River Side"), 102);
    dlg.HotelMap.FindByInt("HotelID", 102)->SetInt("Enabled", 1);
    Merge(2, "RIVER SIDE", 140);
    EXPECT_EQ(Slot(102, 1), "140.00|");
    dlg.HotelMap.Remove(dlg.HotelMap.FindByInt("HotelID", 101), true);
    Merge(2, "GRAND PLAZA", 180);
    EXPECT_EQ(Slot(101, 1), "0.00|");  // the offer of a hotel that is gone is dropped
}
