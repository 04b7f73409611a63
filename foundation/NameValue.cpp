/*
 * Holds each value as wrapped text: the typed setters format their value and pass it to Set, and
 * the typed getters parse the stored text again. Adding a record to a list or map points the
 * record at that container's revision counter, so a later change to the record raises both
 * counters; the pointer is cleared when a record is handed out again. Loading does not go through
 * Set, because the lines of a block already carry the wrapping bytes. Lists and maps share one
 * loader, which passes each record that loads to the container's own Add.
 */
#include "foundation/NameValue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"

namespace {

constexpr char kWrap = '\x08';
constexpr std::int32_t kMaxBlock = 1000000;
constexpr std::size_t kReadChunk = 64 * 1024;

// Reads a little-endian int32; false when fewer than 4 bytes were there.
bool ReadInt32(CFile* file, std::int32_t& out) {
    unsigned char b[4];
    if (file->Read(b, 4) != 4) return false;
    // The bytes are widened to unsigned before shifting, as a top byte of 0x80 or more would not
    // fit a signed int. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000; four FF bytes give
    // -1.
    out =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                  (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

bool WriteInt32(CFile* file, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return file->Write(b, 4);
}

void Trace(const std::string& line) {
    // The flag is tested only here, so callers build their line even when tracing is off.
    if (g_bStartupTrace) AppendStartupDebug(g_nSessionLogId, line);
}

// The fields of a text split at every separator; an empty text has none.
template <class Fn>
void ForEachField(std::string_view text, char sep, Fn&& fn) {
    if (text.empty()) return;
    std::size_t start = 0;
    while (true) {
        std::size_t hit = text.find(sep, start);
        // The rest after the last separator is a field even when empty: "a;" split at ';' gives
        // "a" and "". The fields are views into text and must not outlive it.
        if (hit == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, hit - start));
        start = hit + 1;
    }
}

// A key as the record stores it (lower case), for looking it up: short keys, which are nearly
// all of them, are folded on the stack, so a look-up allocates nothing.
class LookupKey {
public:
    explicit LookupKey(std::string_view key) {
        // A key of 48 bytes still fits the buffer; one of 49 goes to the string.
        if (key.size() <= sizeof buf_) {
            rf::CopyLower(key, buf_);
            view_ = std::string_view(buf_, key.size());
        } else {
            long_ = rf::ToLower(key);
            view_ = long_;
        }
    }
    // view_ may point into this object's own buffer, so a copy would be left looking at the
    // source's memory.
    LookupKey(const LookupKey&) = delete;
    LookupKey& operator=(const LookupKey&) = delete;
    operator std::string_view() const { return view_; }  // NOLINT

private:
    char buf_[48];
    std::string long_;
    std::string_view view_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CNameValue

int CNameValue::Set(std::string_view key, std::string_view value) {
    std::string stored;
    stored.reserve(value.size() + 2);
    stored += kWrap;
    stored.append(value);
    stored += kWrap;
    pairs_.insert_or_assign(rf::ToLower(key), std::move(stored));
    // Counts as a change even when the new text equals the old one.
    Changed();
    return 1;
}

std::string CNameValue::Unwrap(std::string_view stored) {
    // The two bytes cut off are not checked. A pair loaded as plain "abc", without wrapping,
    // therefore reads as "b".
    if (stored.size() < 2) return std::string();
    return std::string(stored.substr(1, stored.size() - 2));
}

std::string CNameValue::Get(std::string_view key) const {
    // The temporary LookupKey lives until the end of the full expression, so its view stays valid
    // throughout the find. Keeping just the view in a variable would leave it dangling.
    auto it = pairs_.find(std::string_view(LookupKey(key)));
    return it == pairs_.end() ? std::string() : Unwrap(it->second);
}

int CNameValue::SetInt(std::string_view key, int value) { return Set(key, rf::FormatInt(value)); }

namespace {
// The stored text without its wrapping, as a view.
std::string_view Unwrapped(std::string_view stored) {
    // Does the same cut as Unwrap without allocating, for the numeric getters. The view is good
    // only while the stored text is unchanged.
    return stored.size() < 2 ? std::string_view() : stored.substr(1, stored.size() - 2);
}
}  // namespace

int CNameValue::UnwrapInt(std::string_view stored) {
    const long long v = rf::LeadingInt(Unwrapped(stored));
    // Values outside int are clamped rather than wrapped: "3000000000" gives 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int CNameValue::GetInt(std::string_view key) const {
    auto it = pairs_.find(std::string_view(LookupKey(key)));
    return it == pairs_.end() ? 0 : UnwrapInt(it->second);
}

// Six decimals are all that is kept, so 0.1234567 reads back as 0.123457.
int CNameValue::SetDouble(std::string_view key, double value) { return Set(key, rf::FormatDouble(value, 6)); }

double CNameValue::GetDouble(std::string_view key) const {
    auto it = pairs_.find(std::string_view(LookupKey(key)));
    return it == pairs_.end() ? 0.0 : rf::LeadingDouble(Unwrapped(it->second));
}

int CNameValue::SetBool(std::string_view key, int value) { return Set(key, value == 1 ? "TRUE" : "FALSE"); }

// Only the word counts, so a field holding "1" reads as false.
bool CNameValue::GetBool(std::string_view key) const { return rf::EqualsNoCase(Get(key), "TRUE"); }

bool CNameValue::RemoveKey(std::string_view key) {
    auto it = pairs_.find(std::string_view(LookupKey(key)));
    if (it == pairs_.end()) return false;
    pairs_.erase(it);
    Changed();
    return true;
}

bool CNameValue::Exists(std::string_view key) const {
    return pairs_.find(std::string_view(LookupKey(key))) != pairs_.end();
}

void CNameValue::RemoveAll() {
    pairs_.clear();
    Changed();
}

std::unique_ptr<CNameValue> CNameValue::Clone() const {
    // The copy starts at revision 0 with no holder, so changing it does not touch the container
    // that holds the source.
    auto copy = std::make_unique<CNameValue>();
    copy->pairs_.reserve(pairs_.size());
    // Stored texts go over unchanged; keys are lower-cased, so a pair that Load stored under a
    // mixed-case key can be found in the copy. Where two keys fold to one, the pair that was
    // already lower-case wins.
    for (const auto& [key, stored] : pairs_) {
        std::string lower = rf::ToLower(key);
        // The walk has no fixed order. Overwriting for a lower-case key and yielding for a folded
        // one lets the lower-case pair win whichever comes first; between two mixed-case spellings
        // the first one met stays.
        if (lower == key)
            copy->pairs_.insert_or_assign(std::move(lower), stored);
        else
            copy->pairs_.try_emplace(std::move(lower), stored);
    }
    return copy;
}

int CNameValue::ParseAssignments(std::string_view text, char sep) {
    CTokenizer tokens(text);
    while (tokens.HasMoreTokens()) {
        std::string token = tokens.NextToken(sep);
        CTokenizer pair(token);
        std::string key = pair.NextToken('=');
        // Going through Set means a repeated key keeps its last value. With ';' as separator,
        // "a=1;b=x=y" gives a the value "1" and b the value "x=y".
        Set(key, pair.Rest());
    }
    return 1;
}

int CNameValue::ParseParallel(std::string_view names, std::string_view values, char sep) {
    std::vector<std::string_view> fields;
    ForEachField(values, sep, [&](std::string_view field) { fields.push_back(field); });
    std::size_t n = 0;
    ForEachField(names, sep, [&](std::string_view name) {
        if (n < fields.size() && !name.empty()) Set(name, fields[n]);
        // Counts skipped names too, which keeps the two texts in step: names "id,,name" with
        // values "7,8,Bob" set id to 7 and name to Bob, and the 8 is dropped.
        ++n;
    });
    return 1;
}

std::vector<const CNameValue::Pairs::value_type*> CNameValue::SortedPairs() const {
    std::vector<const Pairs::value_type*> sorted;
    sorted.reserve(pairs_.size());
    // These point at the map's own elements. They survive a rehash but not the removal of their
    // pair or the end of the record.
    for (const auto& pair : pairs_) sorted.push_back(&pair);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    return sorted;
}

bool CNameValue::Save(CFile* file) const {
    // Sorted by key, so the same record always gives the same bytes.
    const auto sorted = SortedPairs();
    std::size_t need = 0;
    // The 2 stands for "=" and the line feed. Key "id" with value "7" takes 2 + 3 + 2 = 7 bytes,
    // the 3 being the wrapped value. Line feeds written as "_10" are not counted; the string then
    // simply grows.
    for (const auto* pair : sorted) need += pair->first.size() + pair->second.size() + 2;
    std::string text;
    text.reserve(need);
    for (const auto* pair : sorted) {
        const std::string& key = pair->first;
        const std::string& stored = pair->second;
        text += key;
        text += '=';
        for (char c : stored) {
            // A raw line feed would end the line early and split the value on loading.
            if (c == '\n')
                text += "_10";
            else
                text += c;
        }
        text += '\n';
    }
    // Checked before the first write, so a record too long for its length field leaves the file
    // untouched.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    if (!WriteInt32(file, static_cast<std::int32_t>(text.size()))) return false;
    // An empty record is just a length of 0, with no second write.
    return text.empty() || file->Write(text.data(), text.size());
}

CNameValue::LoadResult CNameValue::LoadBlock(CFile* file) {
    std::int32_t n = 0;
    if (!ReadInt32(file, n)) return LoadResult::endOfFile;
    Trace("\tCNameValue::Load(): Loading " + rf::FormatInt(n) + " bytes\r\n");
    if (n < 0 || n > kMaxBlock) return LoadResult::badBlock;
    if (n == 0) return LoadResult::ok;

    // The buffer grows with the bytes that actually arrive.
    std::string text;
    std::size_t want = static_cast<std::size_t>(n);
    char chunk[kReadChunk];
    while (text.size() < want) {
        std::size_t part = want - text.size();
        // A block of 100000 bytes is read as 65536 and then 34464.
        if (part > kReadChunk) part = kReadChunk;
        std::size_t got = file->Read(chunk, part);
        text.append(chunk, got);
        // No pair has been touched yet, so a block cut short leaves the record as it was.
        if (got < part) return LoadResult::endOfFile;
    }

    // Called once for the whole block rather than for each line.
    Changed();
    CTokenizer lines(text);
    while (lines.HasMoreTokens()) {
        std::string line = lines.NextToken('\n');
        CTokenizer pair(line);
        std::string key = pair.NextToken('=');
        std::string value = pair.Rest();
        // Must come after the split into lines, or the restored line feeds would be taken for line
        // ends.
        rf::ReplaceAll(value, "_10", "\n");
        // Stores key and value just as read. Set would wrap the value a second time, since the
        // wrapping bytes are already part of it.
        pairs_.insert_or_assign(std::move(key), std::move(value));
    }
    return LoadResult::ok;
}

bool CNameValue::Load(CFile* file) { return LoadBlock(file) == LoadResult::ok; }

CNameValue::POSITION CNameValue::GetStartPosition() const {
    return pairs_.empty() ? POSITION() : POSITION(pairs_.begin());
}

void CNameValue::GetNextAssoc(POSITION& pos, std::string& key, std::string& value) const {
    // A finished position leaves key and value unchanged, so a loop has to test pos and not the
    // strings.
    if (!pos) return;
    auto it = pos.it_;
    auto next = std::next(it);
    pos = next == pairs_.end() ? POSITION() : POSITION(next);
    key = it->first;
    value = Unwrap(it->second);
}

// ---------------------------------------------------------------------------------------------
// Loading containers

// Reads the count and the records; each record that loads goes to `add`. A bad record is
// skipped; the walk ends once the file is exhausted.
struct NameValueLoader {
    // Works on LoadBlock rather than Load because a bool could not tell a block to skip from the
    // end of the file.
    template <class Add>
    static bool LoadRecords(CFile* file, const char* traceName, Add&& add) {
        std::int32_t count = 0;
        if (!ReadInt32(file, count)) return false;
        Trace(std::string(traceName) + "::Load(): Loading " + rf::FormatInt(count) + " objects\r\n");
        if (count < 0) return false;
        for (std::int32_t i = 0; i < count; ++i) {
            auto rec = std::make_unique<CNameValue>();
            auto result = rec->LoadBlock(file);
            if (result == CNameValue::LoadResult::ok) add(std::move(rec));
            // Still a success: with a count of 3 and a file that ends inside the second record,
            // one record is added and the result is true.
            if (result == CNameValue::LoadResult::endOfFile) break;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// CNameValueList

CNameValueList::POSITION CNameValueList::Add(std::unique_ptr<CNameValue> rec) {
    if (!rec) return POSITION();
    // The record keeps the address of this list's counter, so the list has to stay in place while
    // it holds records.
    rec->holder_ = &revision_;
    items_.push_back(std::move(rec));
    ++revision_;
    return POSITION(std::prev(items_.end()));
}

std::unique_ptr<CNameValue> CNameValueList::Detach(CNameValue* rec) {
    if (!rec) return nullptr;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        // rec is only compared here, never followed, so a pointer to a record outside the list
        // just gives null.
        if (it->get() == rec) {
            // Ownership moves out first, as erasing the node would otherwise destroy the record.
            std::unique_ptr<CNameValue> out = std::move(*it);
            items_.erase(it);
            // Without this, a later change to the record would still count in this list, or write
            // to a counter that is gone.
            out->holder_ = nullptr;
            ++revision_;
            return out;
        }
    }
    return nullptr;
}

// The pointer that Detach hands back is dropped at once, which destroys the record.
void CNameValueList::RemoveAndDelete(CNameValue* rec) { Detach(rec); }

CNameValue* CNameValueList::FindByInt(std::string_view key, int value) const {
    for (const auto& rec : items_)
        if (rec->GetInt(key) == value) return rec.get();
    return nullptr;
}

CNameValue* CNameValueList::FindByString(std::string_view key, std::string_view value) const {
    for (const auto& rec : items_)
        if (rf::EqualsNoCase(rec->Get(key), value)) return rec.get();
    return nullptr;
}

CNameValueList::POSITION CNameValueList::GetHeadPosition() const {
    return items_.empty() ? POSITION() : POSITION(items_.begin());
}

CNameValue* CNameValueList::GetNext(POSITION& pos) const {
    if (!pos) return nullptr;
    auto it = pos.it_;
    auto next = std::next(it);
    pos = next == items_.end() ? POSITION() : POSITION(next);
    return it->get();
}

bool CNameValueList::Save(CFile* file) const {
    if (items_.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    bool ok = WriteInt32(file, static_cast<std::int32_t>(items_.size()));
    // After the first failure no further record is written, though the count and earlier records
    // may already be in the file.
    for (const auto& rec : items_) ok = ok && rec->Save(file);
    return ok;
}

bool CNameValueList::Load(CFile* file) {
    return NameValueLoader::LoadRecords(file, "CNameValueList",
                                        [this](std::unique_ptr<CNameValue> rec) { Add(std::move(rec)); });
}

// ---------------------------------------------------------------------------------------------
// CNameValueMap

std::unique_ptr<CNameValue> CNameValueMap::Add(std::unique_ptr<CNameValue> rec) {
    if (!rec) return nullptr;
    // The key is taken once, here; changing the field later does not move the record. A record
    // without the field goes under "".
    std::string key = rec->Get(m_strKeyField);
    // Makes an empty slot when the key is new, filled further down, so the tree is searched only
    // once.
    auto [it, inserted] = items_.try_emplace(std::move(key));
    std::unique_ptr<CNameValue> displaced;
    if (!inserted) {
        if (it->second.get() == rec.get()) {
            // rec and the map both own this one object; letting rec destroy it would leave the map
            // with a dangling pointer.
            rec.release();  // the very record already stored there
            return nullptr;
        }
        displaced = std::move(it->second);
        // The displaced record now belongs to the caller and must no longer count its changes
        // here.
        displaced->holder_ = nullptr;
    }
    rec->holder_ = &revision_;
    it->second = std::move(rec);
    ++revision_;
    return displaced;
}

std::unique_ptr<CNameValue> CNameValueMap::Remove(CNameValue* rec, bool bDelete) {
    if (!rec) return nullptr;
    // Looks under the record's present field value. If it was added under "7" and the field now
    // says "8", it is not found, and null comes back with the map unchanged.
    auto it = items_.find(rec->Get(m_strKeyField));
    if (it == items_.end() || it->second.get() != rec) return nullptr;
    std::unique_ptr<CNameValue> out = std::move(it->second);
    items_.erase(it);
    out->holder_ = nullptr;
    ++revision_;
    if (bDelete) out.reset();
    return out;
}

// Compares text, unlike the list's search: 7 finds the key "7" but not "07".
CNameValue* CNameValueMap::FindByInt(std::string_view /*fieldName*/, int id) const { return Lookup(rf::FormatInt(id)); }

CNameValue* CNameValueMap::Lookup(std::string_view key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second.get();
}

CNameValueMap::POSITION CNameValueMap::GetStartPosition() const {
    return items_.empty() ? POSITION() : POSITION(items_.begin());
}

CNameValue* CNameValueMap::GetNext(POSITION& pos) const {
    if (!pos) return nullptr;
    auto it = pos.it_;
    auto next = std::next(it);
    pos = next == items_.end() ? POSITION() : POSITION(next);
    return it->second.get();
}

bool CNameValueMap::Save(CFile* file) const {
    if (items_.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    bool ok = WriteInt32(file, static_cast<std::int32_t>(items_.size()));
    // The keys themselves are not written; loading takes them from the records again, so the same
    // key field has to be set by then.
    for (const auto& [key, rec] : items_) ok = ok && rec->Save(file);
    return ok;
}

bool CNameValueMap::Load(CFile* file) {
    // The record that Add displaces is dropped here, so of two records with the same key the later
    // one in the file stays.
    return NameValueLoader::LoadRecords(file, "CNameValueMap",
                                        [this](std::unique_ptr<CNameValue> rec) { Add(std::move(rec)); });
}
