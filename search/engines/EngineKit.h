// What every site engine shares: bounded text scanning, the record factory and the posting rules,
// money and taxes, the three forms of booking data, requests to the site, the stay dates, the
// debug logs and the heap trace log.
//
// How an engine reads a site (the pattern each engine follows):
//   1. Requests go through SiteRequest::Send, which tests bCancel first and passes the context's
//      proxy; a failed request ends the engine's page or hotel loop.
//   2. Replies are read as plain text through TextBlock (a bounded view: every search stays inside
//      it) and TextCursor (sequential reads that stop at the first missing marker). A marker that
//      is missing, or empty, means "not found": the step that needs it ends, nothing else happens.
//   3. Each offer is a NewRecord; RecordPoster posts it under the web or the machine rule, sends
//      the first-rate and page signals, and counts; a record it does not post is freed at once.
//   4. The engine's body runs inside RunEngine, which catches whatever escapes and returns the
//      count posted so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextUtil.h"
#include "search/SiteSearch.h"
#include "search/engines/RequestText.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// Bounded text scanning

struct NoCaseNeedle;

// A bounded view of a reply or of a block cut out of it. Positions are relative to the view and
// every search stays inside it.
class TextBlock {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    TextBlock() = default;
    TextBlock(std::string_view text) : text_(text) {}  // NOLINT: implicit on purpose

    std::string_view Text() const { return text_; }
    std::size_t Size() const { return text_.size(); }
    bool Empty() const { return text_.empty(); }
    // The byte at pos, or '\0' past the end.
    char At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }

    // Position of needle at or after `from`; npos when it does not occur, when `from` lies past the
    // end, or when needle is empty (an empty marker never matches).
    std::size_t Find(std::string_view needle, std::size_t from = 0) const;
    std::size_t FindNoCase(std::string_view needle, std::size_t from = 0) const;
    std::size_t FindNoCase(const NoCaseNeedle& needle, std::size_t from = 0) const;
    std::size_t FindChar(char c, std::size_t from = 0) const;
    // Start of the last occurrence of needle that begins before `before`; npos when none.
    std::size_t FindBack(std::string_view needle, std::size_t before) const;
    // The same without regard to case (the sites' "walk back one character at a time to where
    // "/servlet" begins" searches).
    std::size_t FindBackNoCase(std::string_view needle, std::size_t before) const;
    bool Contains(std::string_view needle, std::size_t from = 0) const { return Find(needle, from) != npos; }
    bool ContainsNoCase(std::string_view needle, std::size_t from = 0) const {
        return FindNoCase(needle, from) != npos;
    }

    // The text from `from` to `to`, both clamped to the view.
    std::string_view Slice(std::size_t from, std::size_t to = npos) const;
    TextBlock Sub(std::size_t from, std::size_t to = npos) const { return TextBlock(Slice(from, to)); }

    // The text from `from` up to the next `end` (excluded); nullopt when `end` does not follow.
    std::optional<std::string_view> UpTo(std::size_t from, std::string_view end) const;
    // The text after the first `start` at or after `from`, up to the next `end`; nullopt when
    // either is missing.
    std::optional<std::string_view> Between(std::string_view start, std::string_view end, std::size_t from = 0) const;
    // The text from `from` up to and including the next `end` (a site's form "up to and including
    // its </form>"); nullopt when `end` does not follow.
    std::optional<std::string_view> Through(std::size_t from, std::string_view end) const;

private:
    std::string_view text_;
};

// Where a needle next occurs, for a series of starting points that move forward: the answers of
// the whole series cost one pass over the text (a starting point that goes back is searched anew).
// Loops that look for a marker again from each item (a room's booking call, the next block) use it
// so that a marker that is missing does not make them scan the rest of the page once per item.
class ForwardFinder {
public:
    ForwardFinder(TextBlock text, std::string_view needle) : text_(text), needle_(needle) {}
    std::size_t Find(std::size_t from);

private:
    TextBlock text_;
    std::string_view needle_;
    bool searched_ = false;
    std::size_t searchedFrom_ = 0;
    std::size_t found_ = TextBlock::npos;
};

// A needle prepared for repeated searches without regard to case (TextBlock::FindNoCase): which two
// of its plain ASCII bytes a fast prefilter tests, chosen once.
struct NoCaseNeedle {
    explicit NoCaseNeedle(std::string_view needle);
    std::string_view text;
    std::size_t first = std::string_view::npos, second = std::string_view::npos;  // npos: no prefilter
    char firstMask = 0, firstByte = 0, secondMask = 0, secondByte = 0;  // a byte | mask == byte matches
};

// Where a needle last begins, without regard to case, before each of a series of points that move
// forward (the sites' "walk back one character at a time from the hotel's marker to where
// "/images/ratings/" begins", once per block): the answers of the whole series cost one forward pass
// over the text, however far back the needle stands or whether it is there at all; a point that goes
// back is searched anew, backwards.
class BackwardFinderNoCase {
public:
    BackwardFinderNoCase(TextBlock text, std::string_view needle) : text_(text), needle_(needle) {}
    // Start of the last occurrence that begins before `before` (as TextBlock::FindBackNoCase); npos
    // when none.
    std::size_t FindBefore(std::size_t before);

private:
    TextBlock text_;
    NoCaseNeedle needle_;
    bool started_ = false;
    std::size_t point_ = 0;                 // the latest point asked for
    std::size_t last_ = TextBlock::npos;    // the last occurrence that begins before point_
    std::size_t next_ = TextBlock::npos;    // the first occurrence at or after point_
};

// Every occurrence of a few markers in a reply, found in one forward pass over it, so that an
// engine that looks for several markers in every block (and again from every item of a block) no
// longer scans the same bytes once per marker and block. Afterwards each search is a lookup:
//   MarkerIndex index(page, {kHotelMarker, kRoomMarker});
//   index.Find(1, blockStart, blockEnd)  // == page.Sub(0, blockEnd).Find(kRoomMarker, blockStart)
// Find gives the first occurrence of the marker that starts at or after `from` and ends at or
// before `to` (the end of the block it stands for), npos when there is none; an empty marker is
// never found. Positions are those of the indexed text; the markers' texts (constants, as a rule)
// must outlive the index. Searches that move forward cost a step each; one index serves one thread.
// The markers of one kind of page, each named by its own text constant and listed once, so the
// numbering an index uses follows from the list and cannot drift from it:
//   constexpr std::string_view kHotel = "<FONT CLASS=HotNm>", kRoom = "<FONT SIZE=-2 CLASS=small>";
//   constexpr MarkerSet kPage(kHotel, kRoom);
//   MarkerIndex index(page, kPage);
//   index.Find(kPage.Id(kRoom), blockStart, blockEnd);
// Id is evaluated when the program is compiled: a text that is not in the set does not compile.
struct MarkerId {
    std::size_t index = 0;
};
template <std::size_t N>
class MarkerSet {
public:
    template <class... T>
    constexpr explicit MarkerSet(T... texts) : texts_{std::string_view(texts)...} {}
    consteval MarkerId Id(std::string_view text) const {
        std::size_t found = N;
        for (std::size_t i = 0; i < N; ++i) {
            if (texts_[i] != text) continue;
            if (found != N) throw "a marker is listed twice";
            found = i;
        }
        if (found == N) throw "the marker is not in the set";
        return MarkerId{found};
    }
    constexpr const std::array<std::string_view, N>& Texts() const { return texts_; }

private:
    std::array<std::string_view, N> texts_;
};
template <class... T>
MarkerSet(T...) -> MarkerSet<sizeof...(T)>;

class MarkerIndex {
public:
    static constexpr std::size_t npos = TextBlock::npos;

    MarkerIndex(TextBlock text, std::initializer_list<std::string_view> markers)
        : MarkerIndex(text, markers.begin(), markers.size()) {}
    template <std::size_t N>
    MarkerIndex(TextBlock text, const MarkerSet<N>& markers) : MarkerIndex(text, markers.Texts().data(), N) {}

    std::size_t Find(std::size_t marker, std::size_t from = 0, std::size_t to = npos) const;
    std::size_t Find(MarkerId marker, std::size_t from = 0, std::size_t to = npos) const {
        return Find(marker.index, from, to);
    }
    bool Contains(std::size_t marker, std::size_t from = 0, std::size_t to = npos) const {
        return Find(marker, from, to) != npos;
    }
    bool Contains(MarkerId marker, std::size_t from = 0, std::size_t to = npos) const {
        return Find(marker, from, to) != npos;
    }
    std::string_view Marker(std::size_t marker) const { return markers_[marker]; }
    TextBlock Text() const { return text_; }
    // The pieces a marker cuts [from, to) into, for the reads of one item that must never reach the
    // next (a hotel's rooms): piece(start, end) for each occurrence, `end` the next occurrence or
    // `to`. The walk stops when piece returns false.
    template <class Piece>
    void ForEachPiece(MarkerId marker, std::size_t from, std::size_t to, Piece piece) const {
        for (std::size_t at = Find(marker, from, to); at != npos;) {
            const std::size_t next = Find(marker, at + 1, to);
            if (!piece(at, next == npos ? to : next)) return;
            at = next;
        }
    }

private:
    MarkerIndex(TextBlock text, const std::string_view* markers, std::size_t count);

    TextBlock text_;
    std::vector<std::string_view> markers_;
    std::vector<std::vector<std::uint32_t>> hits_;  // ascending starts, per marker
    mutable std::vector<std::size_t> cursors_;      // per marker, where its last search ended
    bool direct_ = false;                           // a text too large for the index: plain searches
};

// A block of an indexed page (a hotel's part of it): the page's markers searched inside the block
// through the index, at positions relative to the block, as TextBlock searches them.
//   IndexedBlock hotel(index, walker.Start(), walker.End());
//   std::size_t rates = hotel.Find(kPage.Id(kRatesStart), name);  // == hotel.Text().Find(kRatesStart, name)
class IndexedBlock {
public:
    static constexpr std::size_t npos = TextBlock::npos;

    IndexedBlock(const MarkerIndex& index, std::size_t start, std::size_t end)
        : index_(index), start_(start), text_(index.Text().Sub(start, end)) {}

    const TextBlock& Text() const { return text_; }
    std::size_t Find(MarkerId marker, std::size_t from = 0) const {
        if (from >= text_.Size()) return npos;
        const std::size_t p = index_.Find(marker, start_ + from, start_ + text_.Size());
        return p == npos ? npos : p - start_;
    }
    bool Contains(MarkerId marker, std::size_t from = 0) const { return Find(marker, from) != npos; }

private:
    const MarkerIndex& index_;
    std::size_t start_;
    TextBlock text_;
};

// Tests: the widest scan a MarkerIndex may use (2: 64 bytes at a time, 1: 32, 0: a search per
// marker), to try each on a machine that has them all. Returns the previous limit.
int SetMarkerScanLimit(int widest);

// The earliest occurrence of any of several markers.
struct MarkerHit {
    std::size_t pos = TextBlock::npos;
    std::size_t length = 0;  // length of the marker that matched
    int index = -1;          // which marker matched
    bool Found() const { return pos != TextBlock::npos; }
    std::size_t End() const { return pos + length; }
};
MarkerHit FindFirstOf(const TextBlock& text, std::initializer_list<std::string_view> markers, std::size_t from = 0);

// Sequential reads, each from where the previous one ended. The first read that misses its marker
// fails the cursor: every later read then fails too and gives an empty text, so a chain of reads
// ends at the first gap and the caller tests the cursor once.
class TextCursor {
public:
    explicit TextCursor(TextBlock text, std::size_t pos = 0);

    explicit operator bool() const { return ok_; }
    bool Ok() const { return ok_; }
    std::size_t Pos() const { return pos_; }
    char Peek() const { return ok_ ? text_.At(pos_) : '\0'; }

    // Moves just past the next `marker`.
    TextCursor& SkipPast(std::string_view marker) { return MoveTo(marker, true); }
    // Moves to the start of the next `marker`.
    TextCursor& SkipTo(std::string_view marker) { return MoveTo(marker, false); }
    // Moves n bytes on; fails past the end of the text.
    TextCursor& Advance(std::size_t n);
    // Moves past blanks, tabs, CR and LF.
    TextCursor& SkipWhitespace();
    // The text from here up to the next `end` (excluded); the cursor then stands on `end`.
    std::string_view ReadUpTo(std::string_view end);
    void Fail() { ok_ = false; }

private:
    TextCursor& MoveTo(std::string_view marker, bool past);

    TextBlock text_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Where a block that runs to the next marker ends: at `next`, or, when no marker follows (npos), at
// the text's last byte, which the block leaves out (0 for an empty text). The sites' readers cut
// their blocks so, and every engine that cuts blocks uses this.
inline std::size_t BlockEndAt(std::size_t next, std::size_t textSize) {
    return next != TextBlock::npos ? next : (textSize > 0 ? textSize - 1 : 0);
}

// Cuts a reply into blocks that each start at a marker and run to the nearer next marker, searched
// from one byte after this one's start, or, when none follows, to the reply's last byte (excluded).
// The walk over the whole reply is one pass.
//   BlockWalker hotels(page, {kMarkerA, kMarkerB});
//   while (hotels.Next()) { TextBlock block = hotels.Block(); ... }
class BlockWalker {
public:
    BlockWalker(TextBlock text, std::initializer_list<std::string_view> markers);
    // The same walk over the markers `markers` of an index (the index's text), without a scan of
    // its own.
    BlockWalker(const MarkerIndex& index, std::initializer_list<std::size_t> markers);
    BlockWalker(const MarkerIndex& index, std::initializer_list<MarkerId> markers);
    // Moves to the next block; false when there is none. The next block's marker is searched from
    // the last byte of the current block.
    bool Next();
    // For the sites whose block ends at the next marker after the block's first item (its name): the
    // current block now runs to the next marker at or after `pos` (or to the text's last byte,
    // excluded), and the walk goes on from there.
    void EndAfter(std::size_t pos);
    TextBlock Block() const { return text_.Sub(hit_.pos, end_); }
    std::size_t Start() const { return hit_.pos; }  // position of the block in the reply
    std::size_t End() const { return end_; }
    const MarkerHit& Marker() const { return hit_; }

private:
    TextBlock text_;
    std::vector<std::string_view> markers_;
    std::vector<ForwardFinder> finders_;
    const MarkerIndex* index_ = nullptr;
    std::vector<std::size_t> indexMarkers_;
    MarkerHit hit_;
    std::size_t end_ = 0;
    bool started_ = false;
    MarkerHit FindFrom(std::size_t from);
};

// The hotel-block marker of a site whose site-map entry may name its own: the context's
// szSearchSeparator when it holds at least 2 bytes, else the engine's built-in marker.
std::string_view HotelMarkerOf(const SiteSearchContext& ctx, std::string_view builtIn);

// Keeps a page loop from following a site that links a page to one it has already sent: Sent
// records a request (its verb, path and body) and tells whether this loop sent the same one before.
//   if (guard.Sent("GET", nextPath, "")) break;  // the site repeats itself: the search ends
class PageRepeatGuard {
public:
    bool Sent(std::string_view verb, std::string_view path, std::string_view body);

private:
    std::vector<std::string> sent_;
};

// ---------------------------------------------------------------------------------------------
// Element texts of XML replies

// The text of the first element `tag` at or after `from`, read as GetXmlElementText reads it
// (foundation/Utilities.h), but inside the block: "<tag" (a longer name with the same beginning
// matches too), past the ">" that closes it, up to the next "</tag>" or, when none follows, the
// next "<"; every "<![CDATA[" and "]]>" removed. "" when any of them is missing.
//   ElementText(reply, "MoreInd")  // "Y" of "<MoreInd>Y</MoreInd>"
std::string ElementText(const TextBlock& text, std::string_view tag, std::size_t from = 0);
// The same on an index whose markers `open` and `close` are "<tag" and "</tag>", inside [from, to)
// (a block of the indexed text), so that a reply read element by element is scanned once:
//   constexpr std::string_view kName = "<PropsName", kNameEnd = "</PropsName>";
//   ElementText(index, kPage.Id(kName), kPage.Id(kNameEnd), block.Start(), block.End())
std::string ElementText(const MarkerIndex& index, MarkerId open, MarkerId close, std::size_t from = 0,
                        std::size_t to = MarkerIndex::npos);
// The same with only the start tag indexed: the end tag `close` ("</tag>") is searched from the
// element's text on, inside the block. For replies of many elements, whose end tags would take the
// index past the markers it finds in one pass; an end tag follows its text, so the search is short.
std::string ElementText(const MarkerIndex& index, MarkerId open, std::string_view close, std::size_t from = 0,
                        std::size_t to = MarkerIndex::npos);

// ---------------------------------------------------------------------------------------------
// Text fixes

// TrimText, TrimTextRight and SkipWhitespace: foundation/TextUtil.h.
std::string RemoveChars(std::string_view text, std::string_view chars);
// A hotel name as sites write it: "&#38;" and "&amp;" become "&".
std::string DecodeNameEntities(std::string_view text);
// A street as sites write it: " & " becomes " and ", then "&amp;" and "&#38;" become "and".
std::string FixStreetText(std::string_view text);
// ReplaceAll (foundation/TextUtil.h) for the texts of a page: the same replacements, found by the
// kit's search; the text is copied only when `from` occurs.
void ReplaceInPage(std::string& text, std::string_view from, std::string_view to);
// A name cut before the first `c` ("Lady Luck (Downtown)" at '('), trailing blanks trimmed; the whole
// name, trimmed at its end, when it holds no `c`.
std::string_view CutAtChar(std::string_view text, char c);
// Values put into a generated page: EscapeHtml and AppendEscapedHtml, foundation/TextUtil.h.

// A number read the way sites' figures are read: thousands commas removed, then atof's reading
// (LeadingDouble); 0 when it is not finite.
double ParseAmount(std::string_view text);
// A price: the text after `$` (the caller has found it) up to the next '<'. nullopt when the text
// has no '<' or holds no digit before it.
std::optional<double> ReadPriceUpTo(const TextBlock& text, std::size_t from, char end = '<');
// The single digit at text[0] as an integer; 0 for anything else.
int DigitValue(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Records and posting

// A new offer of the context's site: nTravelSiteID, nNights and nNights zero rates, szState "n/a",
// szCountry from the context. Everything else is zero or empty.
std::unique_ptr<HOTEL_ROOM_INFO> NewRecord(const SiteSearchContext& ctx);
// dSubtotal = the sum of the nightly rates.
double SumNightlyRates(const HOTEL_ROOM_INFO& rec);
// Every nightly rate above 5.0 (a night of exactly 5.0 fails).
bool AllNightsAbove5(const HOTEL_ROOM_INFO& rec);
// The posting rule of the engines that read web pages: dSubtotal > 0 and every night above 5.0.
bool PassesWebRule(const HOTEL_ROOM_INFO& rec);
// The posting rule of the engines that read a machine interface: dSubtotal > 0.
bool PassesMachineRule(const HOTEL_ROOM_INFO& rec);

// A hotel's address as a site gives it. The state is "n/a" when the site gives none; the country is
// set only by the sites that name one.
struct Address {
    std::string street, city, state = "n/a", zip;
    std::string country;
};
// Street, city, state and postal code into the record, and the country when the address names one;
// each cut to its field.
void CopyAddress(const Address& address, HOTEL_ROOM_INFO& rec);

// Taxes by the default rule: dTaxes = dTaxRate x dSubtotal, dTotal = dSubtotal + dTaxes.
void ApplyDefaultTaxes(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx);
// The same plus a hotel's own surcharge: dTaxes = dTaxRate x dSubtotal + surchargeRate x dSubtotal.
void ApplyDefaultTaxes(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx, double surchargeRate);
// A surcharge of a few hotels that a site names exactly (its resort fees, as a fraction of the
// subtotal):
//   RateOfName(name, {{"Four Queens", 0.02}, {"Lady Luck Casino  Hotel", 0.01}})
// The rate of the first row whose name equals `name` (ignoring case when asked), 0 when none does.
struct NameRate {
    std::string_view name;
    double rate = 0.0;
};
double RateOfName(std::string_view name, std::initializer_list<NameRate> table, bool ignoreCase = false);
// A site amount in US dollars: an amount the site marks with a currency code other than "USD"
// (ignoring case) is multiplied by dCurrencyExchangeRate; no code means dollars.
double ToUsd(double amount, std::string_view currencyCode, const SiteSearchContext& ctx);

// The discount-rate filters of the sites that list member and corporate rates beside the public
// ones: a room whose lower-cased text names a discount the search did not ask for ("senior" or
// "aarp", "aaa" or, with americanAutoAssoc, "american auto assoc", "amex", "corporate" or
// "business" or, with corpRate, "corp rate") is refused.
bool RefusedDiscountRoom(std::string_view lowerRoomText, const SiteSearchContext& ctx, bool americanAutoAssoc,
                         bool corpRate = false);

enum class FirstRateSignal {
    kAfterFirstPost,   // WM_SITE_FIRST_RATE right after the first WM_HOTEL_RATE (the rule)
    kBeforeFirstPost,  // just before it (a few engines)
    kNone,             // the engine sends it itself
};

// Posts an engine's records and its signals, and counts the posts of this engine call.
class RecordPoster {
public:
    explicit RecordPoster(const SiteSearchContext& ctx, FirstRateSignal signal = FirstRateSignal::kAfterFirstPost);

    // Posts the record (WM_HOTEL_RATE) unless bCancel is set; true when posted. Either way the
    // record is gone afterwards: posted records belong to the receiver, the others are freed.
    bool Post(std::unique_ptr<HOTEL_ROOM_INFO> rec);
    // Posts under a rule (PassesWebRule, PassesMachineRule, or the engine's own test). The record is
    // taken by reference, so the rule may read it in the same call: PostIf(PassesWebRule(*rec),
    // std::move(rec)) (a record taken by value could be moved out before the rule reads it).
    bool PostIf(bool passes, std::unique_ptr<HOTEL_ROOM_INFO>&& rec) {
        std::unique_ptr<HOTEL_ROOM_INFO> taken = std::move(rec);
        return passes ? Post(std::move(taken)) : false;
    }
    // WM_SITE_FIRST_RATE, then the record, under one test of bCancel (for the engines that signal
    // before records of their own choosing).
    bool PostWithFirstRate(std::unique_ptr<HOTEL_ROOM_INFO> rec);
    // WM_SITE_PAGE_DONE after a result page (or a hotel), unless bCancel is set.
    void PageDone() const;
    // WM_SITE_FIRST_RATE now (for engines with their own rule), unless bCancel is set.
    void FirstRate() const;

    int Count() const { return count_; }
    bool Cancelled() const { return ctx_.bCancel.load() != 0; }

private:
    const SiteSearchContext& ctx_;
    FirstRateSignal signal_;
    int count_ = 0;
};

// Runs an engine's body; whatever escapes it ends the run, and the result is then `fallback()`
// (the count posted so far).
int RunEngine(const std::function<int()>& body, const std::function<int()>& fallback);

// ---------------------------------------------------------------------------------------------
// Booking data

// Heads of the auto-submitting form page.
inline constexpr std::string_view kFormPageHead = "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n";
inline constexpr std::string_view kFormPageHeadCrLf = "<HTML>\r\n<BODY OnLoad=\"document.forms[0].submit()\">\r\n\r\n";
inline constexpr std::string_view kFormPageHeadLowerCrLf =
    "<html>\r\n<body OnLoad=\"document.forms[0].submit()\">\r\n\r\n";

// The end of the form pages that name no site (the waiting text and the page's end).
inline constexpr std::string_view kContactingWaitText =
    "\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n</BODY>\n</HTML>";

// "<INPUT TYPE=HIDDEN NAME=name VALUE=\"value\">\r\n", the value HTML-escaped.
std::string HiddenInput(std::string_view name, std::string_view value);
void AppendHiddenInput(std::string& page, std::string_view name, std::string_view value);
// The waiting text that names the site (its display name, escaped): the form page's variant ends
// the page ("...Please wait...</font></CENTER>\n</BODY>\n</HTML>"), the refresh page's does not
// ("...Please wait...</font><br><br>\r\n").
std::string WaitingTextFormPage(std::string_view displayName);
std::string WaitingTextRefreshPage(std::string_view displayName);
// The form page's variant of the pages whose lines end in CR LF: it starts at "<CENTER>" and ends
// "...Please wait...</font></CENTER>\r\n</BODY>\r\n</HTML>".
std::string WaitingTextFormPageCrLf(std::string_view displayName);
// A form page: head, the site's booking form (HTML that stays as it is), the waiting text.
std::string FormBookingPage(std::string_view head, std::string_view formHtml, std::string_view displayName);
// A booking page made of a site's own form: `head`, the form's HTML as the site wrote it and `tail`
// (a waiting text), then the edits applied in order over the whole page, each replacing every
// occurrence (the form's relative actions made absolute, the site's buttons and layout tags removed):
//   SiteFormPage(kFormPageHead, form, kContactingWaitText,
//                {{"check_outcc.asp?", SiteUrl(host, "/check_outcc.asp?")}, {" target=\"main\"", ""}})
std::string SiteFormPage(std::string_view head, std::string_view formHtml, std::string_view tail,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> edits = {});
// "http://<host><path>", the absolute address of a site's relative path on its host.
std::string SiteUrl(std::string_view host, std::string_view path);
// A refresh page that loads the booking URL after `seconds` (1 or 2), with a link for the user.
std::string RefreshBookingPage(std::string_view url, int seconds, std::string_view displayName);
// Refresh pages whose links differ in one value only (the hotel of each offer of a page): the
// link's fixed parts escaped once, the value per offer. Fill(value) is exactly
// RefreshBookingPage(head + value + tail, seconds, displayName).
class RefreshTemplate {
public:
    RefreshTemplate(std::string_view linkHead, std::string_view linkTail, int seconds, std::string_view displayName);
    std::string Fill(std::string_view linkValue) const;

private:
    std::string start_, head_, tail_, middle_, end_;
};
// A form page whose fixed parts (the head, the form tag, the hidden inputs whose values are the
// same for every offer of a page) are put together once, and whose other inputs are filled in per
// offer. Fill gives exactly what FormBookingPage-style appending of the same inputs would give.
//   FormTemplate t;
//   t.Text(head); t.Text(formTag); t.Input("hwrq", hwrq); t.Hole("htid"); t.Text("</FORM>\r\n");
//   std::string page = t.Fill({htid});
class FormTemplate {
public:
    void Clear() { segments_.assign(1, std::string()); }
    // Text that stays as it is.
    void Text(std::string_view text);
    // A hidden input with a fixed value.
    void Input(std::string_view name, std::string_view value) { AppendHiddenInput(segments_.back(), name, value); }
    // A hidden input whose value Fill supplies (in the order of the holes).
    void Hole(std::string_view name);
    bool Empty() const { return segments_.size() == 1 && segments_[0].empty(); }
    // The page with these values (escaped) in the holes; missing values are empty.
    std::string Fill(std::initializer_list<std::string_view> values) const;

private:
    std::vector<std::string> segments_{std::string()};
};

// Whether a URL a site gave for the user's browser is a web address: "http://" or "https://" at its
// start, in any case (never javascript:, file: or data:).
bool HasWebScheme(std::string_view url);

// Booking by URL (BookingKind 0) or by a whole page (BookingKind 1).
void SetBookingUrl(HOTEL_ROOM_INFO& rec, std::string url);
void SetBookingPage(HOTEL_ROOM_INFO& rec, std::string page);

// ---------------------------------------------------------------------------------------------
// Requests

// How an engine talks to its site: the fixed arguments of its requests.
struct SiteRequest {
    std::string host;
    int port = 80;
    bool secure = false;
    bool http11 = true;
    std::string extraHeaders;  // CR LF separated, without a trailing CR LF
    int attempts = 3;
    bool noCookies = false;
    bool noProxy = false;  // the site is reached directly, whatever the context's proxy settings
    bool xml = false, xmlUtf8 = false, appXml = false;
    std::string user, password;

    // Sends one request with the context's proxy settings (none with noProxy); false when bCancel
    // is set (nothing is sent) or the request failed. On success `reply` holds the header block, an
    // empty line and the body.
    bool Send(const SiteSearchContext& ctx, std::string_view verb, std::string_view path, std::string_view body,
              std::string& reply) const;
};

// ---------------------------------------------------------------------------------------------
// Stay dates

// A day of the stay.
struct StayDay {
    int month = 0, day = 0, year = 0;
    int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};
// The check-in time: nYear-nMonth-nDay at 12:00 local time.
std::time_t CheckInTime(const SiteSearchContext& ctx);
// The time now, as the engines that choose by how far ahead the stay is read it; tests set their own
// clock with SetEngineClock (null: the system's clock again).
std::time_t EngineNow();
void SetEngineClock(std::function<std::time_t()> clock);
// The check-in day: the context's nMonth, nDay and nYear as they stand, and their weekday.
StayDay CheckInDay(const SiteSearchContext& ctx);
// The check-out day: the check-in time plus nNights x 86,400 seconds, read as a local date.
StayDay CheckOutDay(const SiteSearchContext& ctx);
// The date of night i: the check-in time plus i x 86,400 seconds, read as a local date.
StayDay StayNight(const SiteSearchContext& ctx, int night);

// A day written by a pattern whose letters stand for its parts, everything else copied:
//   d 14, dd 14 (two digits), ddd Sat, dddd Saturday;
//   m 3, mm 03, mmm Mar, mmmm March; MMM MAR, MMMM MARCH (upper case);
//   y 2009, yy 09, yyyy 2009;  text between single quotes is copied ('' is a quote).
// English names, whatever the locale:
//   DayText(CheckOutDay(ctx), "mm/dd/yy")   // "03/16/09"
//   DayText(CheckInDay(ctx), "mmm yyyy")    // "Mar 2009"
std::string DayText(const StayDay& day, std::string_view pattern);

// ---------------------------------------------------------------------------------------------
// Debug logs

// One engine's debug log, "<program folder><word>Debug-<search id>.dbg", written only while
// `enabled` (the engine's debug switch). The file is created when missing (mode 0600), never
// truncated, and every write goes to its end; a file that cannot be opened is skipped silently.
// Values registered with Mask, and the value of every cookie in the header lines of the text
// (Set-Cookie, Cookie), are written as "********".
class EngineDebugLog {
public:
    EngineDebugLog(bool enabled, std::string word);
    // A log under an explicit file name (the heap trace and the like).
    static EngineDebugLog AtPath(bool enabled, std::string path, std::string word);

    bool Enabled() const { return enabled_; }
    const std::string& Path() const { return path_; }
    void Mask(std::string secret);
    // Masks the current value of every secret setting the engine registered (search/SiteRegistry.h).
    void MaskSettingsOf(std::string_view engine);

    // The separator "\r\n\r\n<!-- <word> Debug Separator for Roomfinch -->\r\n\r\n", with `detail`
    // after "Debug" when given ("Booking Form (name)"), followed by the text.
    void Entry(std::string_view text, std::string_view detail = {}) const;
    static std::string Separator(std::string_view word, std::string_view detail = {});
    // The separator with `tag` right after "Roomfinch", as some engines write it
    // ("<!-- Orbitz Debug Separator for Roomfinch [HotelDetails] -->", tag " [HotelDetails]"),
    // followed by the text.
    void TaggedEntry(std::string_view text, std::string_view tag) const;
    static std::string TaggedSeparator(std::string_view word, std::string_view tag);
    // Text appended as it is (after masking).
    void Append(std::string_view text) const;
    // Every write then holds `lock` too: for a log that shares its file with WriteTraceLog, whose
    // lock is g_hGalileoMutex2, so that entries and trace lines of several threads never mix.
    void SerializeWith(std::mutex& lock) { lock_ = &lock; }

private:
    std::mutex* lock_ = nullptr;
    bool enabled_ = false;
    std::string word_;
    std::string path_;
    std::vector<std::string> secrets_;
};

// Appends text to the end of a file (created with mode 0600 when missing); false when it cannot be
// opened or written.
bool AppendToFile(const std::string& path, std::string_view text);

}  // namespace rf

// The heap trace of the Galileo threads and the batch Orbitz engine (switched by g_bDebugHeap,
// which callers pass as enabled): "DEBUG: <text> (<heap state>\r\n" appended to
// "<program folder><site>Debug.dbg" under g_hGalileoMutex2.
void WriteTraceLog(bool enabled, const std::string& site, const std::string& text);
