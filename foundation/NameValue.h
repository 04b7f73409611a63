// The keyed record store: CNameValue (a record of named text values; names without regard to
// case), CNameValueList (an owning list of records) and CNameValueMap (owning, records indexed by
// the value of one of their fields), with their binary block form for the settings file.
//
// Block form, NameValueBlock (little-endian): a record is an int32 N (0..1,000,000 accepted on reading) followed
// by N bytes of lines key "=" stored-value "\n"; inside a value a line feed is written "_10". A
// list or map is an int32 count followed by that many record blocks. Records are written sorted by
// key and maps sorted by key text, so the same content always gives the same bytes.
// A record keeps its pairs in a hash map (records such as the alias lookup hold tens of
// thousands of keys and are read for every offer); walks over a record have no fixed order.
//
// Values are stored wrapped in one 0x08 byte on each side; Get gives the text without them.
//
// None of the classes locks: several threads may read a container only while none changes it.
//
// Revisions: a record's, a list's and a map's Revision() grow with every change (a list's and a
// map's also with every change of a record they hold), so that a reader that keeps something it
// derived from them (an index) can tell when to derive it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/File.h"

// A position in a walk over a record or container; false once the walk is over.
template <class It>
class RecordPosition {
public:
    RecordPosition() = default;
    explicit operator bool() const { return valid_; }

private:
    friend class CNameValue;
    friend class CNameValueList;
    friend class CNameValueMap;
    explicit RecordPosition(It it) : it_(it), valid_(true) {}
    It it_{};
    bool valid_ = false;
};

// Hashing of record keys that lets string_view keys be looked up without a copy.
struct RecordKeyHash {
    using is_transparent = void;
    // Not noexcept on purpose: the table then keeps each hash beside its node, so walking a bucket
    // never hashes a stored key again.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

class CNameValue {
public:
    // Lower-cased key -> stored text (0x08 + value + 0x08; pairs read by Load as read).
    using Pairs = std::unordered_map<std::string, std::string, RecordKeyHash, std::equal_to<>>;
    using POSITION = RecordPosition<Pairs::const_iterator>;

    CNameValue() = default;
    CNameValue(const CNameValue&) = delete;
    CNameValue& operator=(const CNameValue&) = delete;

    // Stores 0x08 + value + 0x08 under the lower-cased key. Always 1.
    int Set(std::string_view key, std::string_view value);
    // The stored text less its first and last byte; "" when absent (or shorter than two bytes).
    std::string Get(std::string_view key) const;
    int SetInt(std::string_view key, int value);        // "%d"
    int GetInt(std::string_view key) const;             // leading integer of Get; 0 when none
    int SetDouble(std::string_view key, double value);  // "%lf" (six decimals)
    double GetDouble(std::string_view key) const;       // leading number of Get; 0.0 when none
    int SetBool(std::string_view key, int value);       // "TRUE" for exactly 1, else "FALSE"
    bool GetBool(std::string_view key) const;           // Get equals "TRUE" ignoring case
    bool RemoveKey(std::string_view key);               // false when absent
    bool Exists(std::string_view key) const;
    void RemoveAll();

    // A new record holding every pair with its stored text (wrapping kept) under the lower-cased key.
    std::unique_ptr<CNameValue> Clone() const;

    // Cuts text into tokens at runs of sep; each token's key runs to its first run of "=", the
    // value is the rest; Set of each pair. A token without "=" sets its text as key, value "".
    int ParseAssignments(std::string_view text, char sep);
    // Pairs the n-th name with the n-th value, splitting both at every sep, so an empty field
    // stays empty and later fields keep their names. Names beyond the last value stay unset,
    // values beyond the last name are ignored, empty names are skipped; an empty values text sets
    // nothing.
    int ParseParallel(std::string_view names, std::string_view values, char sep);

    // Writes the record as one block at the file's position; false when the write fails.
    bool Save(CFile* file) const;
    // Reads one block into the record (pairs already present stay unless replaced). False on a
    // short read or a length outside 0..1,000,000.
    bool Load(CFile* file);

    std::size_t GetCount() const { return pairs_.size(); }
    bool IsEmpty() const { return pairs_.empty(); }
    std::uint64_t Revision() const { return revision_; }

    // Walk in the record's own order. The next position is taken before the current pair is returned, so the
    // current pair may be removed during the walk. value is the text as Get gives it.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& pos, std::string& key, std::string& value) const;

    // The stored pairs sorted by key (for output that must not depend on the hash order).
    std::vector<const Pairs::value_type*> SortedPairs() const;
    // The stored pairs, keys lower-cased, values wrapped (for range-for walks).
    const Pairs& StoredPairs() const { return pairs_; }
    Pairs::const_iterator begin() const { return pairs_.begin(); }
    Pairs::const_iterator end() const { return pairs_.end(); }
    // The text of a stored value without its first and last byte ("" when shorter than two).
    static std::string Unwrap(std::string_view stored);
    // A stored value read as GetInt reads it.
    static int UnwrapInt(std::string_view stored);

private:
    friend struct NameValueLoader;
    friend class CNameValueMap;
    friend class CNameValueList;
    enum class LoadResult { ok, badBlock, endOfFile };
    LoadResult LoadBlock(CFile* file);
    void Changed() {
        ++revision_;
        if (holder_) ++*holder_;
    }

    Pairs pairs_;
    std::uint64_t revision_ = 0;
    std::uint64_t* holder_ = nullptr;  // the revision of the list or map that holds the record, if any
};

// Walks owning containers as CNameValue pointers.
template <class It, class Get>
class RecordIterator {
public:
    using value_type = CNameValue*;
    using difference_type = std::ptrdiff_t;
    RecordIterator() = default;
    explicit RecordIterator(It it) : it_(it) {}
    CNameValue* operator*() const { return Get()(*it_); }
    RecordIterator& operator++() {
        ++it_;
        return *this;
    }
    RecordIterator operator++(int) {
        RecordIterator old = *this;
        ++it_;
        return old;
    }
    friend bool operator==(const RecordIterator& a, const RecordIterator& b) { return a.it_ == b.it_; }

private:
    It it_{};
};

class CNameValueList {
    struct GetPtr {
        CNameValue* operator()(const std::unique_ptr<CNameValue>& p) const { return p.get(); }
    };
    using Items = std::list<std::unique_ptr<CNameValue>>;

public:
    using POSITION = RecordPosition<Items::const_iterator>;
    using iterator = RecordIterator<Items::const_iterator, GetPtr>;

    CNameValueList() = default;
    CNameValueList(const CNameValueList&) = delete;
    CNameValueList& operator=(const CNameValueList&) = delete;

    // Appends; the list owns the record. A null record is not added (the position is then false).
    POSITION Add(std::unique_ptr<CNameValue> rec);
    // When this very record is in the list: unlinks and deletes it; otherwise nothing happens.
    void RemoveAndDelete(CNameValue* rec);
    // When this very record is in the list: unlinks it and hands it back; otherwise null.
    std::unique_ptr<CNameValue> Detach(CNameValue* rec);
    // First record, head to tail, whose GetInt(key) equals value; null when none.
    CNameValue* FindByInt(std::string_view key, int value) const;
    // First record whose Get(key) equals value ignoring case; null when none.
    CNameValue* FindByString(std::string_view key, std::string_view value) const;
    void DeleteAll() {
        items_.clear();
        ++revision_;
    }
    // Deletes every record for which pred(const CNameValue&) holds, in one pass; the number deleted.
    template <class Pred>
    std::size_t RemoveAndDeleteIf(Pred pred) {
        const std::size_t before = items_.size();
        items_.remove_if([&pred](const std::unique_ptr<CNameValue>& r) { return pred(static_cast<const CNameValue&>(*r)); });
        if (items_.size() != before) ++revision_;
        return before - items_.size();
    }

    std::size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    std::uint64_t Revision() const { return revision_; }
    CNameValue* GetHead() const { return items_.empty() ? nullptr : items_.front().get(); }
    CNameValue* GetTail() const { return items_.empty() ? nullptr : items_.back().get(); }

    // Walk head to tail; the next position is taken before the current record is returned, so
    // the current record may be removed.
    POSITION GetHeadPosition() const;
    CNameValue* GetNext(POSITION& pos) const;
    CNameValue* GetAt(POSITION pos) const { return pos ? pos.it_->get() : nullptr; }

    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }

    // int32 count, then each record's block. False when a write fails.
    bool Save(CFile* file) const;
    // Reads that form, appending the records that load; a bad record is skipped. False only for a
    // missing or negative count. Stops once the file is exhausted.
    bool Load(CFile* file);

private:
    Items items_;
    std::uint64_t revision_ = 0;
};

class CNameValueMap {
    struct GetPtr {
        CNameValue* operator()(const std::pair<const std::string, std::unique_ptr<CNameValue>>& p) const {
            return p.second.get();
        }
    };
    using Items = std::map<std::string, std::unique_ptr<CNameValue>, std::less<>>;

public:
    using POSITION = RecordPosition<Items::const_iterator>;
    using iterator = RecordIterator<Items::const_iterator, GetPtr>;

    CNameValueMap() = default;
    CNameValueMap(const CNameValueMap&) = delete;
    CNameValueMap& operator=(const CNameValueMap&) = delete;

    // The field whose value keys each record; set before Add and Load.
    void SetKeyField(std::string_view fieldName) { m_strKeyField = fieldName; }
    const std::string& GetKeyField() const { return m_strKeyField; }

    // Stores the record under Get(key field) (exact text). A record already under that key is
    // displaced, not destroyed: it is handed back to the caller (null when there was none).
    std::unique_ptr<CNameValue> Add(std::unique_ptr<CNameValue> rec);
    // Only when the map holds this very record under its current key: removes it. With bDelete
    // the record is destroyed (null is returned), else it is handed back. Otherwise null.
    std::unique_ptr<CNameValue> Remove(CNameValue* rec, bool bDelete);
    // The record under the key "%d" of id; fieldName is not consulted.
    CNameValue* FindByInt(std::string_view fieldName, int id) const;
    // The record under the exact key text; null when none.
    CNameValue* Lookup(std::string_view key) const;
    void DeleteAll() {
        items_.clear();
        ++revision_;
    }

    std::size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    std::uint64_t Revision() const { return revision_; }

    // Walk in key order; the next position is taken before the current record is returned, so
    // the current record may be removed.
    POSITION GetStartPosition() const;
    CNameValue* GetNext(POSITION& pos) const;

    iterator begin() const { return iterator(items_.begin()); }
    iterator end() const { return iterator(items_.end()); }

    bool Save(CFile* file) const;
    // Like the list's; each record that loads is added by the current key field.
    bool Load(CFile* file);

private:
    std::string m_strKeyField;
    Items items_;
    std::uint64_t revision_ = 0;
};
