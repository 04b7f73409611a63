/*
 * Pins down a case-folding text record and the list and keyed map that own such records. Values
 * that are set get wrapped in two \x08 bytes, which Get takes off, while loaded values stay as
 * read; tests look at StoredPairs to tell the two apart. Le32 and Block build the saved form by
 * hand, so Save and Load are checked against fixed bytes as well as against each other. A list or
 * map writes a record count first, then one block for each record.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/NameValue.h"

using namespace std::string_literals;

namespace {

// Shifting puts the lowest byte first whatever the machine's own byte order: Le32(10) is 0A 00 00
// 00.
std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The length counts the text only, not its own four bytes: "a=b\n" gives a length of 4 and a block
// of 8 bytes.
std::string Block(const std::string& text) { return Le32(static_cast<std::uint32_t>(text.size())) + text; }

// The record comes back even when Load fails; a caller that passes no flag cannot tell the
// difference.
std::unique_ptr<CNameValue> LoadOne(const std::string& bytes, bool* ok = nullptr) {
    CMemFile f(bytes);
    auto rec = std::make_unique<CNameValue>();
    bool r = rec->Load(&f);
    if (ok) *ok = r;
    return rec;
}

}  // namespace

TEST(NameValue, KeysIgnoreCaseAndValuesAreWrapped) {
    CNameValue r;
    EXPECT_EQ(r.Set("Price", "12"), 1);
    EXPECT_EQ(r.Get("PRICE"), "12");
    ASSERT_EQ(r.StoredPairs().count("price"), 1u);
    // The literal is split because a \x escape takes every hex digit after it, so "\x0812" would
    // not be three characters.
    EXPECT_EQ(r.StoredPairs().at("price"), "\x08"s + "12\x08");
    EXPECT_TRUE(r.Exists("pRiCe"));
    // Get answers the same for a missing key and an empty value; Exists is what tells them apart.
    EXPECT_EQ(r.Get("missing"), "");
    // Windows-1252 capitals fold with their small letters.
    r.Set("\xC9t\xC9", "x");
    // Bytes C9 and E9 are the capital and small e with an acute accent, so both spellings fold to
    // E9 74 E9.
    EXPECT_EQ(r.Get("\xE9T\xE9"), "x");
    EXPECT_TRUE(r.RemoveKey("PRICE"));
    EXPECT_FALSE(r.RemoveKey("price"));
    r.RemoveAll();
    EXPECT_TRUE(r.IsEmpty());
}

TEST(NameValue, TypedValues) {
    CNameValue r;
    r.SetInt("n", -42);
    EXPECT_EQ(r.Get("n"), "-42");
    EXPECT_EQ(r.GetInt("N"), -42);
    r.Set("mixed", "12abc");
    // Parsing stops at the first character that is no digit; text without digits, like the "-"
    // below, gives 0.
    EXPECT_EQ(r.GetInt("mixed"), 12);
    r.Set("blank", "  7 ");
    EXPECT_EQ(r.GetInt("blank"), 7);
    r.Set("dash", "-");
    EXPECT_EQ(r.GetInt("dash"), 0);
    r.Set("huge", "99999999999999");
    // A number too large for 32 bits is held at the maximum, 2147483647, instead of wrapping
    // round.
    EXPECT_EQ(r.GetInt("huge"), INT32_MAX);
    EXPECT_EQ(r.GetInt("absent"), 0);

    r.SetDouble("d", 12.5);
    EXPECT_EQ(r.Get("d"), "12.500000");
    EXPECT_DOUBLE_EQ(r.GetDouble("d"), 12.5);
    r.Set("d2", "3.25USD");
    EXPECT_DOUBLE_EQ(r.GetDouble("d2"), 3.25);
    r.Set("inf", "inf");
    // strtod reads this text as infinity, so GetDouble has to turn a non-finite result into 0.
    EXPECT_EQ(r.GetDouble("inf"), 0.0);
    EXPECT_EQ(r.GetDouble("absent"), 0.0);

    r.SetBool("b", 1);
    EXPECT_EQ(r.Get("b"), "TRUE");
    // The argument is not treated as a C++ truth value: 1 is stored as TRUE, but 2 becomes FALSE.
    r.SetBool("b2", 2);
    EXPECT_EQ(r.Get("b2"), "FALSE");
    EXPECT_TRUE(r.GetBool("b"));
    EXPECT_FALSE(r.GetBool("b2"));
    r.Set("b3", "true");
    EXPECT_TRUE(r.GetBool("B3"));
    EXPECT_FALSE(r.GetBool("absent"));
}

TEST(NameValue, CloneKeepsStoredTextUnderLowerCasedKeys) {
    CNameValue r;
    r.Set("A", "x");
    CMemFile f(Block("Mixed=raw\nBoth=\x08loaded\x08\n"));
    ASSERT_TRUE(r.Load(&f));
    // The loaded key is "Both", so this Set does not replace it; the record now holds "Both" and
    // "both" side by side.
    r.Set("both", "set");
    EXPECT_EQ(r.Get("Mixed"), "");  // stored under "Mixed" as read: a lookup folds to "mixed"
    auto c = r.Clone();
    // The stored text goes over as it is (no wrapping added); the key is lower-cased.
    const CNameValue::Pairs expected{{"a", "\x08x\x08"}, {"mixed", "raw"}, {"both", "\x08set\x08"}};
    // In the clone those two keys fold into one, and the value from Set is the one that remains.
    EXPECT_EQ(c->StoredPairs(), expected);
    // Get drops the first and last character without checking that they are \x08, so the unwrapped
    // "raw" comes out as "a".
    EXPECT_EQ(c->Get("MIXED"), "a");
    EXPECT_EQ(c->Get("a"), "x");
}

TEST(NameValue, ParseAssignments) {
    CNameValue r;
    // A run of = counts as one separator and a leading one is dropped: "b==2" gives b the value 2,
    // and "=c=3" gives c the value 3. A piece without = becomes a key with an empty value.
    r.ParseAssignments("|A=1||b==2|flag|=c=3|A=4|", '|');
    EXPECT_EQ(r.Get("a"), "4");  // a later pair replaces the earlier one
    EXPECT_EQ(r.Get("b"), "2");
    EXPECT_TRUE(r.Exists("flag"));
    EXPECT_EQ(r.Get("flag"), "");
    EXPECT_EQ(r.Get("c"), "3");
}

TEST(NameValue, ParseParallelKeepsEmptyFields) {
    CNameValue r;
    // Names and values pair up by position, so the empty middle field must keep its place;
    // otherwise 3 would go to Tax.
    r.ParseParallel("Rate|Tax|Fee", "1||3", '|');
    EXPECT_EQ(r.Get("rate"), "1");
    EXPECT_TRUE(r.Exists("tax"));
    EXPECT_EQ(r.Get("tax"), "");
    EXPECT_EQ(r.Get("fee"), "3");

    CNameValue shortRow;
    // A name beyond the end of the row is not set at all, unlike one whose field is there but
    // empty.
    shortRow.ParseParallel("A|B|C", "1|2", '|');
    EXPECT_EQ(shortRow.Get("b"), "2");
    EXPECT_FALSE(shortRow.Exists("c"));

    CNameValue longRow;
    longRow.ParseParallel("A", "1|2|3", '|');
    EXPECT_EQ(longRow.GetCount(), 1u);

    CNameValue empty;
    // An empty row sets nothing, although it could be read as one empty field for A.
    empty.ParseParallel("A|B", "", '|');
    EXPECT_TRUE(empty.IsEmpty());

    CNameValue emptyName;
    // The empty name still uses up its position: 2 is dropped with it and C gets 3.
    emptyName.ParseParallel("A||C", "1|2|3", '|');
    EXPECT_EQ(emptyName.GetCount(), 2u);
    EXPECT_EQ(emptyName.Get("c"), "3");
}

TEST(NameValue, SaveGoldenBytes) {
    CNameValue r;
    r.Set("Price", "12");
    r.Set("Name", "a\nb");
    r.Set("Zip", "");
    CMemFile f;
    ASSERT_TRUE(r.Save(&f));
    // Keys come out sorted, the newline is written as _10 so that it cannot end the line, and an
    // empty value keeps its two \x08 bytes. The lines take 13, 11 and 7 bytes, so the length in
    // front is 31.
    const std::string text = "name=\x08"s + "a_10b\x08\nprice=\x08" + "12\x08\nzip=\x08\x08\n";
    EXPECT_EQ(f.Data(), Block(text));

    CMemFile e;
    CNameValue empty;
    ASSERT_TRUE(empty.Save(&e));
    // An empty record still writes its zero length; a list relies on that to keep one block for
    // each record.
    EXPECT_EQ(e.Data(), Le32(0));
}

TEST(NameValue, SaveLoadRoundTrip) {
    CNameValue r;
    r.Set("a", "line1\nline2");
    r.Set("b", "\xE9\xFF");
    r.SetDouble("c", -0.5);
    CMemFile f;
    ASSERT_TRUE(r.Save(&f));
    // Save leaves the position at the end of the data, so Load would find nothing without this.
    f.Seek(0);
    CNameValue back;
    ASSERT_TRUE(back.Load(&f));
    EXPECT_EQ(back.StoredPairs(), r.StoredPairs());
    EXPECT_EQ(back.Get("a"), "line1\nline2");
    // Load must stop exactly at the end of its block, because in a list the next record starts
    // there.
    EXPECT_EQ(f.GetPosition(), f.Data().size());
}

TEST(NameValue, LoadLines) {
    bool ok = false;
    // Empty lines add nothing and a bare "k" becomes a key with an empty value, which leaves k,
    // k2, k3, Mixed and t.
    auto r = LoadOne(Block("k\n\n\n=k2=v2\nk3==v3\nMixed=\x08x\x08\nt=a_10b\n"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(r->Exists("k"));
    EXPECT_EQ(r->Get("k"), "");
    EXPECT_EQ(r->StoredPairs().at("k2"), "v2");
    EXPECT_EQ(r->StoredPairs().at("k3"), "v3");
    // Keys read from a file are stored as read (not lower-cased).
    EXPECT_EQ(r->StoredPairs().count("Mixed"), 1u);
    // Exists folds its argument as well, so neither spelling would find the key stored as "Mixed".
    EXPECT_FALSE(r->Exists("mixed"));
    EXPECT_EQ(r->StoredPairs().at("t"), "a\nb");
    EXPECT_EQ(r->GetCount(), 5u);
}

TEST(NameValue, LoadKeepsPairsNotReplaced) {
    CNameValue r;
    r.Set("keep", "1");
    r.Set("k", "old");
    // Load merges into what is there. The file's key is already in lower case and so meets the one
    // that was set; "K" would be stored beside it.
    CMemFile f(Block("k=\x08new\x08\n"));
    ASSERT_TRUE(r.Load(&f));
    EXPECT_EQ(r.Get("keep"), "1");
    EXPECT_EQ(r.Get("k"), "new");
}

TEST(NameValue, MalformedBlocks) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t posAfter;  // where the failed or good read leaves the file
    };
    // A negative length or one above 1000000 is refused before any text is read, leaving the
    // position at 4. An accepted length that runs past the data uses up what is left: with 10
    // announced and 3 bytes there, the position ends at 4 + 3 = 7.
    const Case cases[] = {
        {"empty file", "", false, 0},
        {"short length", "\x05\x00"s, false, 2},
        {"zero length", Le32(0), true, 4},
        {"length 1000000 but short", Le32(1000000) + "a=b\n", false, 8},
        {"length over the limit", Le32(1000001) + "a=b\n", false, 4},
        {"negative length", Le32(0xFFFFFFFFu) + "a=b\n", false, 4},
        {"most negative length", Le32(0x80000000u), false, 4},
        {"truncated text", Le32(10) + "a=b", false, 7},
        {"exact", Block("a=b\n"), true, 8},
    };
    for (const auto& c : cases) {
        CMemFile f(c.bytes);
        CNameValue r;
        EXPECT_EQ(r.Load(&f), c.ok) << c.name;
        EXPECT_EQ(f.GetPosition(), c.posAfter) << c.name;
    }
}

TEST(NameValueList, FindAddRemove) {
    CNameValueList list;
    for (int i = 0; i < 3; ++i) {
        auto r = std::make_unique<CNameValue>();
        r->SetInt("ID", i);
        r->Set("Name", i == 1 ? "Hilton" : "Other");
        list.Add(std::move(r));
    }
    // A null record is refused, and the position returned for it tests as false.
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.GetCount(), 3u);
    CNameValue* one = list.FindByInt("id", 1);
    ASSERT_NE(one, nullptr);
    // The search ignores case in the value as well as in the field name.
    EXPECT_EQ(list.FindByString("NAME", "hILTON"), one);
    EXPECT_EQ(list.FindByInt("id", 7), nullptr);
    EXPECT_EQ(list.FindByString("name", "none"), nullptr);

    CNameValue stranger;
    // This record lives on the stack, so deleting it without first finding it in the list would be
    // undefined behaviour.
    list.RemoveAndDelete(&stranger);  // not in the list: nothing happens
    EXPECT_EQ(list.GetCount(), 3u);

    // The current record may be removed during a walk.
    int seen = 0;
    for (auto pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on before it returns, which is why deleting the returned record leaves
        // the walk intact.
        CNameValue* r = list.GetNext(pos);
        ++seen;
        if (r->GetInt("id") == 1) list.RemoveAndDelete(r);
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(list.GetCount(), 2u);
    int ids = 0;
    // The ids are strung together as digits, so both content and order are checked; with record 1
    // still there the result would be 12.
    for (CNameValue* r : list) ids = ids * 10 + r->GetInt("id");
    EXPECT_EQ(ids, 2);  // 0 then 2
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(NameValueList, RevisionGrowsWithTheListAndTheRecordsItHolds) {
    CNameValueList list;
    std::uint64_t seen = list.Revision();
    // Each call also moves the mark forward, so a check covers just the steps since the previous
    // one.
    auto changed = [&] {
        const bool grew = list.Revision() > seen;
        seen = list.Revision();
        return grew;
    };
    CNameValue* rec = list.GetAt(list.Add(std::make_unique<CNameValue>()));
    EXPECT_TRUE(changed());
    // The record is changed through a plain pointer, not through the list, yet the list's revision
    // must grow.
    rec->Set("Name", "Inn");
    EXPECT_TRUE(changed());
    std::unique_ptr<CNameValue> out = list.Detach(rec);
    EXPECT_TRUE(changed());
    out->Set("Name", "Lodge");  // no longer held: the list stays as it was
    EXPECT_FALSE(changed());
    list.Add(std::move(out));
    list.DeleteAll();
    EXPECT_TRUE(changed());
}

TEST(NameValueList, SaveGoldenBytesAndLoad) {
    CNameValueList list;
    auto a = std::make_unique<CNameValue>();
    a->Set("K", "1");
    list.Add(std::move(a));
    list.Add(std::make_unique<CNameValue>());
    CMemFile f;
    ASSERT_TRUE(list.Save(&f));
    EXPECT_EQ(f.Data(), Le32(2) +
                            Block("k=\x08"
                                  "1\x08\n") +
                            Le32(0));

    f.Seek(0);
    CNameValueList back;
    ASSERT_TRUE(back.Load(&f));
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetHead()->Get("k"), "1");
    EXPECT_TRUE(back.GetTail()->IsEmpty());
}

TEST(NameValueList, LoadBadInput) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t records;
    };
    // The result depends on the count alone: once a count that is not negative was read, Load
    // succeeds even if records are lost. In the skipped case the length 2000000 costs only its own
    // four bytes, so the block of b=2 comes next and 2 of the 3 records arrive.
    const Case cases[] = {
        {"no count", "", false, 0},
        {"short count", "\x01"s, false, 0},
        {"negative count", Le32(0xFFFFFFFEu), false, 0},
        {"zero", Le32(0), true, 0},
        // A bad record is skipped and the next block is read where the bad one left the file.
        {"bad record skipped", Le32(3) + Block("a=1\n") + Le32(2000000) + Block("b=2\n"), true, 2},
        // A count far above what the file holds ends at the end of the file.
        {"huge count", Le32(0x7FFFFFFFu) + Block("a=1\n"), true, 1},
        {"truncated record", Le32(2) + Block("a=1\n") + Le32(50) + "xy", true, 1},
    };
    for (const auto& c : cases) {
        CMemFile f(c.bytes);
        CNameValueList list;
        EXPECT_EQ(list.Load(&f), c.ok) << c.name;
        EXPECT_EQ(list.GetCount(), c.records) << c.name;
    }
}

TEST(NameValueMap, KeyFieldDisplaceAndRemove) {
    CNameValueMap map;
    map.SetKeyField("HotelID");
    auto a = std::make_unique<CNameValue>();
    a->SetInt("HotelID", 7);
    CNameValue* pa = a.get();
    EXPECT_EQ(map.Add(std::move(a)), nullptr);
    auto z = std::make_unique<CNameValue>();
    // Keys are compared as text, so "07" and "7" are two records, and FindByInt with 7 looks for
    // "7".
    z->Set("HotelID", "07");
    map.Add(std::move(z));

    EXPECT_EQ(map.FindByInt("ignored", 7), pa);
    EXPECT_EQ(map.Lookup("07")->Get("hotelid"), "07");
    EXPECT_EQ(map.FindByInt("HotelID", 8), nullptr);

    // A second record under the same key displaces the first without destroying it.
    auto b = std::make_unique<CNameValue>();
    b->SetInt("hotelid", 7);
    CNameValue* pb = b.get();
    // Add hands the displaced record back as an owning pointer; keeping it here keeps pa valid for
    // the Remove call below.
    std::unique_ptr<CNameValue> displaced = map.Add(std::move(b));
    EXPECT_EQ(displaced.get(), pa);
    EXPECT_EQ(map.FindByInt("", 7), pb);

    // Remove only acts on this very record under its current key.
    EXPECT_EQ(map.Remove(pa, true), nullptr);
    EXPECT_EQ(map.GetCount(), 2u);
    pb->SetInt("HotelID", 9);  // the key stays the one it was added under
    // Remove looks under the record's present field value, 9, and finds nothing there, so the
    // entry under 7 stays.
    EXPECT_EQ(map.Remove(pb, true), nullptr);
    EXPECT_EQ(map.FindByInt("", 7), pb);
    pb->SetInt("HotelID", 7);
    // With false the map gives up ownership and returns the record instead of destroying it.
    std::unique_ptr<CNameValue> back = map.Remove(pb, false);
    EXPECT_EQ(back.get(), pb);
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(NameValueMap, WalkRemoveSaveLoad) {
    CNameValueMap map;
    map.SetKeyField("id");
    for (int id : {3, 1, 2}) {
        auto r = std::make_unique<CNameValue>();
        r->SetInt("ID", id);
        map.Add(std::move(r));
    }
    CMemFile f;
    ASSERT_TRUE(map.Save(&f));
    // Records go out in key order.
    EXPECT_EQ(f.Data(), Le32(3) +
                            Block("id=\x08"
                                  "1\x08\n") +
                            Block("id=\x08"
                                  "2\x08\n") +
                            Block("id=\x08"
                                  "3\x08\n"));

    for (auto pos = map.GetStartPosition(); pos;) {
        CNameValue* r = map.GetNext(pos);
        if (r->GetInt("id") != 2) map.Remove(r, true);
    }
    EXPECT_EQ(map.GetCount(), 1u);

    // The file was saved before the walk, so it still holds all three records although the map now
    // has one.
    f.Seek(0);
    CNameValueMap back;
    // The saved bytes do not name the key field, so it must be set before Load can file the
    // records.
    back.SetKeyField("id");
    ASSERT_TRUE(back.Load(&f));
    EXPECT_EQ(back.GetCount(), 3u);
    EXPECT_NE(back.FindByInt("", 3), nullptr);

    CMemFile bad(Le32(0x80000000u));
    CNameValueMap none;
    EXPECT_FALSE(none.Load(&bad));
}
