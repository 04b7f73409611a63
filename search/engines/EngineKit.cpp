#include "search/engines/EngineKit.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include "foundation/FoundationGlobals.h"
#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "platform/Heap.h"
#include "shell/Globals.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// TextBlock

namespace {

// How common a byte is in the markup and text of web pages: 0 for the rarest bytes, higher for the
// more common ones.
int ByteFrequency(unsigned char c) {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        // From the least to the most common.
        static const char common[] = "kvbyK0123456789VBYWGUMPHLICSNOFRADT-.,:;_\r\n\t\"=/<>pgwfmucdlhrsnioate ";
        for (std::size_t i = 0; common[i]; ++i)
            t[static_cast<unsigned char>(common[i])] = static_cast<std::uint8_t>(i + 1);
        return t;
    }();
    return table[c];
}

// memmem, except for short needles ("RD(", ">$", "szARL"): memmem skips little for those, and
// markup repeats their leading bytes every few bytes; a prefilter on the needle's two rarest bytes,
// tested 16 positions at a time, finds them several times faster. It falls back to memmem when it
// keeps meeting false candidates.
const char* FindBytes(const char* text, std::size_t size, const char* needle, std::size_t n) {
    if (n == 0 || n > size) return nullptr;
    if (n == 1) return static_cast<const char*>(std::memchr(text, needle[0], size));
#if defined(__SSE2__)
    constexpr std::size_t kShortNeedle = 6;
    if (n > kShortNeedle) return static_cast<const char*>(::memmem(text, size, needle, n));
    std::size_t i1 = 0, i2 = 1;  // the two rarest bytes (i1 < i2)
    {
        std::size_t a = 0, b = 1;
        if (ByteFrequency(needle[b]) < ByteFrequency(needle[a])) std::swap(a, b);
        for (std::size_t i = 2; i < n; ++i) {
            int f = ByteFrequency(needle[i]);
            if (f < ByteFrequency(needle[a])) {
                b = a;
                a = i;
            } else if (f < ByteFrequency(needle[b])) {
                b = i;
            }
        }
        i1 = std::min(a, b);
        i2 = std::max(a, b);
    }
    const __m128i first = _mm_set1_epi8(needle[i1]);
    const __m128i second = _mm_set1_epi8(needle[i2]);
    const char* p = text;
    const char* last = text + (size - n);  // the last place the needle can start
    std::size_t falseCandidates = 0;
    while (last - p >= 15) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i1));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i2));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        while (mask) {
            unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(p + k, needle, n) == 0) return p + k;
            ++falseCandidates;
            mask &= mask - 1;
        }
        p += 16;
        if (falseCandidates > 64 && falseCandidates > static_cast<std::size_t>(p - text) / 16) break;
    }
    return static_cast<const char*>(::memmem(p, static_cast<std::size_t>(last - p) + n, needle, n));
#else
    return static_cast<const char*>(::memmem(text, size, needle, n));
#endif
}

}  // namespace

std::size_t TextBlock::Find(std::string_view needle, std::size_t from) const {
    if (needle.empty() || from >= text_.size()) return npos;
    const char* hit = FindBytes(text_.data() + from, text_.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(hit - text_.data()) : npos;
}

std::size_t TextBlock::FindNoCase(std::string_view needle, std::size_t from) const {
    if (needle.empty() || from >= text_.size()) return npos;
    return rf::FindNoCase(text_, needle, from);
}

std::size_t TextBlock::FindChar(char c, std::size_t from) const {
    if (from >= text_.size()) return npos;
    return text_.find(c, from);
}

std::size_t TextBlock::FindBack(std::string_view needle, std::size_t before) const {
    if (needle.empty() || before == 0 || text_.empty()) return npos;
    return text_.rfind(needle, std::min(before, text_.size()) - 1);
}

std::string_view TextBlock::Slice(std::size_t from, std::size_t to) const {
    if (from >= text_.size() || to <= from) return {};
    return text_.substr(from, std::min(to, text_.size()) - from);
}

std::optional<std::string_view> TextBlock::UpTo(std::size_t from, std::string_view end) const {
    if (from > text_.size()) return std::nullopt;
    std::size_t e = Find(end, from);
    if (e == npos) return std::nullopt;
    return text_.substr(from, e - from);
}

std::optional<std::string_view> TextBlock::Between(std::string_view start, std::string_view end,
                                                   std::size_t from) const {
    std::size_t s = Find(start, from);
    if (s == npos) return std::nullopt;
    return UpTo(s + start.size(), end);
}

std::size_t ForwardFinder::Find(std::size_t from) {
    if (searched_ && from >= searchedFrom_ && (found_ == TextBlock::npos || from <= found_)) return found_;
    searched_ = true;
    searchedFrom_ = from;
    found_ = text_.Find(needle_, from);
    return found_;
}

MarkerHit FindFirstOf(const TextBlock& text, std::initializer_list<std::string_view> markers, std::size_t from) {
    MarkerHit best;
    int i = 0;
    for (std::string_view m : markers) {
        std::size_t p = text.Find(m, from);
        if (p != TextBlock::npos && (!best.Found() || p < best.pos)) best = {p, m.size(), i};
        ++i;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// TextCursor

TextCursor::TextCursor(TextBlock text, std::size_t pos) : text_(text), pos_(pos), ok_(pos <= text.Size()) {}

TextCursor& TextCursor::MoveTo(std::string_view marker, bool past) {
    if (!ok_) return *this;
    std::size_t p = text_.Find(marker, pos_);
    if (p == TextBlock::npos) {
        ok_ = false;
    } else {
        pos_ = past ? p + marker.size() : p;
    }
    return *this;
}

TextCursor& TextCursor::Advance(std::size_t n) {
    if (!ok_) return *this;
    if (n > text_.Size() - pos_) {
        ok_ = false;
    } else {
        pos_ += n;
    }
    return *this;
}

TextCursor& TextCursor::SkipWhitespace() {
    if (!ok_) return *this;
    while (pos_ < text_.Size()) {
        char c = text_.At(pos_);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        ++pos_;
    }
    return *this;
}

std::string_view TextCursor::ReadUpTo(std::string_view end) {
    if (!ok_) return {};
    std::size_t e = text_.Find(end, pos_);
    if (e == TextBlock::npos) {
        ok_ = false;
        return {};
    }
    std::string_view out = text_.Slice(pos_, e);
    pos_ = e;
    return out;
}

// ---------------------------------------------------------------------------------------------
// BlockWalker

BlockWalker::BlockWalker(TextBlock text, std::initializer_list<std::string_view> markers)
    : text_(text), markers_(markers) {
    for (std::string_view m : markers_) finders_.emplace_back(text_, m);
}

MarkerHit BlockWalker::FindFrom(std::size_t from) {
    MarkerHit best;
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        std::size_t p = finders_[i].Find(from);
        if (p != TextBlock::npos && (!best.Found() || p < best.pos))
            best = {p, markers_[i].size(), static_cast<int>(i)};
    }
    return best;
}

bool BlockWalker::Next() {
    if (!started_) {
        started_ = true;
        hit_ = FindFrom(0);
    } else {
        if (!hit_.Found()) return false;
        // From the current block's last byte, but always beyond its start, so the walk moves on.
        std::size_t from = std::max(end_ > 0 ? end_ - 1 : 0, hit_.pos + 1);
        hit_ = FindFrom(from);
    }
    if (!hit_.Found()) return false;
    MarkerHit next = FindFrom(hit_.pos + 1);
    end_ = next.Found() ? next.pos : (text_.Size() > 0 ? text_.Size() - 1 : 0);
    if (end_ < hit_.pos) end_ = hit_.pos;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text fixes

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string_view TrimTextRight(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view SkipWhitespace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimText(std::string_view text) { return TrimTextRight(SkipWhitespace(text)); }

std::string RemoveChars(std::string_view text, std::string_view chars) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

std::string DecodeNameEntities(std::string_view text) {
    std::string out(text);
    ReplaceAll(out, "&#38;", "&");
    ReplaceAll(out, "&amp;", "&");
    return out;
}

std::string FixStreetText(std::string_view text) {
    std::string out(text);
    ReplaceAll(out, " & ", " and ");
    ReplaceAll(out, "&amp;", "and");
    ReplaceAll(out, "&#38;", "and");
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    AppendEscapedHtml(out, text);
    return out;
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    while (!text.empty()) {
        std::size_t special = text.find_first_of("&<>\"'");
        out.append(text.substr(0, special));
        if (special == std::string_view::npos) break;
        switch (text[special]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += "&#39;";
                break;
        }
        text.remove_prefix(special + 1);
    }
}

double ParseAmount(std::string_view text) {
    double v = LeadingDouble(RemoveChars(text, ","));
    return std::isfinite(v) ? v : 0.0;
}

std::optional<double> ReadPriceUpTo(const TextBlock& text, std::size_t from, char end) {
    std::size_t e = text.FindChar(end, from);
    if (e == TextBlock::npos) return std::nullopt;
    std::string_view price = text.Slice(from, e);
    if (std::none_of(price.begin(), price.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return ParseAmount(price);
}

int DigitValue(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    return text[0] - '0';
}

// ---------------------------------------------------------------------------------------------
// Records and posting

std::unique_ptr<HOTEL_ROOM_INFO> NewRecord(const SiteSearchContext& ctx) {
    auto rec = std::make_unique<HOTEL_ROOM_INFO>();
    rec->nTravelSiteID = ctx.nTravelSiteID;
    rec->nNights = std::max(ctx.nNights, 0);
    rec->pNightlyRates.assign(static_cast<std::size_t>(rec->nNights), 0.0);
    rec->szState = "n/a";
    rec->szCountry = ctx.szCountry.str();
    return rec;
}

double SumNightlyRates(const HOTEL_ROOM_INFO& rec) {
    double sum = 0.0;
    for (double r : rec.pNightlyRates) sum += r;
    return sum;
}

bool AllNightsAbove5(const HOTEL_ROOM_INFO& rec) {
    return std::all_of(rec.pNightlyRates.begin(), rec.pNightlyRates.end(), [](double r) { return r > 5.0; });
}

bool PassesWebRule(const HOTEL_ROOM_INFO& rec) { return rec.dSubtotal > 0 && AllNightsAbove5(rec); }

bool PassesMachineRule(const HOTEL_ROOM_INFO& rec) { return rec.dSubtotal > 0; }

void ApplyDefaultTaxes(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx) {
    rec.dTaxes = ctx.dTaxRate * rec.dSubtotal;
    rec.dTotal = rec.dSubtotal + rec.dTaxes;
}

double ToUsd(double amount, std::string_view currencyCode, const SiteSearchContext& ctx) {
    if (currencyCode.empty() || EqualsNoCase(currencyCode, "USD")) return amount;
    return amount * ctx.dCurrencyExchangeRate;
}

bool RefusedDiscountRoom(std::string_view lower, const SiteSearchContext& ctx, bool americanAutoAssoc) {
    auto has = [&](std::string_view word) { return lower.find(word) != std::string_view::npos; };
    if ((has("senior") || has("aarp")) && !ctx.bSeniorRate) return true;
    if ((has("aaa") || (americanAutoAssoc && has("american auto assoc"))) && !ctx.bAAARate) return true;
    if (has("amex") && !ctx.bAmexRate) return true;
    if ((has("corporate") || has("business")) && !ctx.bCorporateRate) return true;
    return false;
}

RecordPoster::RecordPoster(const SiteSearchContext& ctx, FirstRateSignal signal) : ctx_(ctx), signal_(signal) {}

bool RecordPoster::Post(std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    if (!rec || Cancelled()) return false;  // the record is freed here
    if (count_ == 0 && signal_ == FirstRateSignal::kBeforeFirstPost) FirstRate();
    PostHotelRate(ctx_, std::move(rec));
    ++count_;
    if (count_ == 1 && signal_ == FirstRateSignal::kAfterFirstPost) FirstRate();
    return true;
}

void RecordPoster::PageDone() const {
    if (!Cancelled()) PostSiteMessage(ctx_, WM_SITE_PAGE_DONE, static_cast<std::uintptr_t>(ctx_.nTravelSiteID));
}

void RecordPoster::FirstRate() const {
    if (!Cancelled()) PostSiteMessage(ctx_, WM_SITE_FIRST_RATE, static_cast<std::uintptr_t>(ctx_.nTravelSiteID));
}

int RunEngine(const std::function<int()>& body, const std::function<int()>& fallback) {
    try {
        return body();
    } catch (...) {
        return fallback();
    }
}

// ---------------------------------------------------------------------------------------------
// Booking data

namespace {
constexpr std::string_view kWaitingStart = "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>";
constexpr std::string_view kWaitingMiddle = "</u></b> website to complete your reservation.<BR><BR>Please wait...";
}  // namespace

std::string HiddenInput(std::string_view name, std::string_view value) {
    std::string out;
    AppendHiddenInput(out, name, value);
    return out;
}

void AppendHiddenInput(std::string& page, std::string_view name, std::string_view value) {
    page += "<INPUT TYPE=HIDDEN NAME=";
    page += name;
    page += " VALUE=\"";
    AppendEscapedHtml(page, value);
    page += "\">\r\n";
}

std::string WaitingTextFormPage(std::string_view displayName) {
    std::string out(kWaitingStart);
    out += EscapeHtml(displayName);
    out += kWaitingMiddle;
    out += "</font></CENTER>\n</BODY>\n</HTML>";
    return out;
}

std::string WaitingTextRefreshPage(std::string_view displayName) {
    std::string out(kWaitingStart);
    out += EscapeHtml(displayName);
    out += kWaitingMiddle;
    out += "</font><br><br>\r\n";
    return out;
}

std::string FormBookingPage(std::string_view head, std::string_view formHtml, std::string_view displayName) {
    std::string out(head);
    out += formHtml;
    out += WaitingTextFormPage(displayName);
    return out;
}

std::string RefreshBookingPage(std::string_view url, int seconds, std::string_view displayName) {
    std::string u = EscapeHtml(url);
    std::string out = "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"";
    out += FormatInt(seconds);
    out += "; URL='";
    out += u;
    out += "'\">\r\n</head>\r\n<body>\r\n";
    out += WaitingTextRefreshPage(displayName);
    out += "If the reservation page doesn't load within 30 seconds, <a href=\"";
    out += u;
    out += "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>";
    return out;
}

void SetBookingUrl(HOTEL_ROOM_INFO& rec, std::string url) {
    rec.pszBooking = std::move(url);
    rec.BookingKind = 0;
}

void SetBookingPage(HOTEL_ROOM_INFO& rec, std::string page) {
    rec.pszBooking = std::move(page);
    rec.BookingKind = 1;
}

// ---------------------------------------------------------------------------------------------
// Requests

bool SiteRequest::Send(const SiteSearchContext& ctx, std::string_view verb, std::string_view path,
                       std::string_view body, std::string& reply) const {
    if (ctx.bCancel.load()) return false;
    std::string verbText(verb), pathText(path), bodyText(body);
    int rc = HttpRequest(host.c_str(), port, verbText.c_str(), pathText.c_str(), user.c_str(), password.c_str(),
                         bodyText.c_str(), &reply, http11, ctx.bUseProxy != 0, ctx.szProxyHost.c_str(), ctx.nProxyPort,
                         extraHeaders.empty() ? nullptr : extraHeaders.c_str(), secure, attempts, noCookies, xml,
                         xmlUtf8, appXml);
    return rc == 0;
}

// ---------------------------------------------------------------------------------------------
// Stay dates

std::time_t CheckInTime(const SiteSearchContext& ctx) {
    std::tm tm{};
    tm.tm_year = ctx.nYear - 1900;
    tm.tm_mon = ctx.nMonth - 1;
    tm.tm_mday = ctx.nDay;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

StayDay CheckOutDay(const SiteSearchContext& ctx) {
    std::time_t out = CheckInTime(ctx) + static_cast<std::time_t>(ctx.nNights) * 86400;
    std::tm tm{};
    localtime_r(&out, &tm);
    return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
}

// ---------------------------------------------------------------------------------------------
// Debug logs

bool AppendToFile(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

EngineDebugLog::EngineDebugLog(bool enabled, std::string word) : enabled_(enabled), word_(std::move(word)) {
    if (enabled_) path_ = g_strProgramFolder + word_ + "Debug-" + FormatInt(g_nSearchID) + ".dbg";
}

EngineDebugLog EngineDebugLog::AtPath(bool enabled, std::string path, std::string word) {
    EngineDebugLog log(false, std::move(word));
    log.enabled_ = enabled;
    log.path_ = std::move(path);
    return log;
}

void EngineDebugLog::Mask(std::string secret) {
    if (!secret.empty()) secrets_.push_back(std::move(secret));
}

std::string EngineDebugLog::Separator(std::string_view word, std::string_view detail) {
    std::string out = "\r\n\r\n<!-- ";
    out += word;
    out += " Debug ";
    if (!detail.empty()) {
        out += detail;
        out += ' ';
    }
    out += "Separator for Roomfinch -->\r\n\r\n";
    return out;
}

void EngineDebugLog::Entry(std::string_view text, std::string_view detail) const {
    if (!enabled_) return;
    std::string all = Separator(word_, detail);
    all += text;
    Append(all);
}

void EngineDebugLog::Append(std::string_view text) const {
    if (!enabled_ || path_.empty()) return;
    if (secrets_.empty()) {
        AppendToFile(path_, text);
        return;
    }
    std::string masked(text);
    for (const std::string& s : secrets_) ReplaceAll(masked, s, "********");
    AppendToFile(path_, masked);
}

}  // namespace rf

void WriteTraceLog(bool enabled, const std::string& site, const std::string& text) {
    if (!enabled) return;
    std::string line = "DEBUG: " + text + " (";
    switch (rf::CheckHeap()) {
        case rf::HeapState::kFine:
            line += "OK - heap is fine)";
            break;
        case rf::HeapState::kEmpty:
            line += "OK - heap is empty)";
            break;
        case rf::HeapState::kBadBegin:
            line += "ERROR - bad start of heap)";
            break;
        case rf::HeapState::kBadNode:
            line += "ERROR - bad node in heap)";
            break;
        case rf::HeapState::kUnknown:
            break;
    }
    line += "\r\n";
    std::lock_guard<std::mutex> lock(g_hGalileoMutex2);
    rf::AppendToFile(g_strProgramFolder + site + "Debug.dbg", line);
}
