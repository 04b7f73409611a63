/*
 * Turns the dialog's settings into a little-endian binary record and back, and does the same for
 * the small auto-login record. Saving builds the whole record in memory and then replaces the
 * file; loading walks the file field by field in the same order, so a change on one side needs its
 * twin on the other. The version text at the start decides which appended fields the loader looks
 * for. Saved hotel and site values go into lists keyed by id, apart from the loaded records.
 * Passwords travel through the secret store, and their fields in the files are written as zeros.
 */
#include "shell/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "foundation/File.h"
#include "foundation/FileUtil.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/SecretStore.h"
#include "foundation/Globals.h"
#include "search/SearchRun.h"
#include "shell/RoomfinchDlg.h"

std::string SettingsFilePath(const std::string& folder) { return folder + "Roomfinch.dat"; }
std::string AutoLoginFilePath(const std::string& folder) { return folder + "RoomfinchAutoLogin.dat"; }

bool IsValidSettingsDate(int year, int month, int day) {
    // The month must be checked before it is used as an index into kDays.
    if (year < 2009 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gains a day in leap years: 29 February 2012 passes because 2012 divides by 4 and
    // not by 100, while in 2011 the limit stays 28.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The filters are the ResultFilters members of the dialog: the file's lower price, price filter
// flag, rating filter, distance filter, name filters and upper price (m_dPriceLow, m_bPriceFilter,
// m_nRatingFilter[0..5], m_dDistanceFilter, m_strNameFilter, m_dPriceHigh elsewhere) are
// m_dPriceMin, m_bHideOutOfRange, m_bShowStars1..5 with m_bShowUnrated, m_dDistanceMax,
// m_strNameKeywords and m_dPriceMax.

namespace {

// The bytes of a file being written, little-endian.
class Image {
public:
    void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void I32(std::int32_t v) { Put(static_cast<std::uint32_t>(v), 4); }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Put(bits, 8);
    }
    // char[n]: the text cut to n - 1 bytes, then zero bytes up to n.
    void Chars(std::string_view text, std::size_t n) {
        std::string field = rf::CutToField(text, n);
        // The cut field has at most n - 1 bytes, so at least one zero byte always follows and the
        // subtraction below cannot wrap. The version "2.75" in a field of 100 becomes 4 bytes of
        // text and 96 zeros.
        bytes_ += field;
        bytes_.append(n - field.size(), '\0');
    }
    void Raw(const std::string& bytes) { bytes_ += bytes; }
    const std::string& Bytes() const { return bytes_; }

private:
    void Put(std::uint64_t v, int n) {
        // Shifting puts the low byte first on any machine: the year 2009 is 0x07D9 and is written
        // as D9 07.
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string bytes_;
};

// Reads the fields of a file, each with its exact size; false on a short read (the bytes that
// were there are consumed, so every later read is short too).
class Fields {
public:
    explicit Fields(CFile& file) : file_(file) {}
    bool U8(std::uint8_t& v) { return Read(&v, 1); }
    // As in the other numeric readers, a short read leaves v untouched, so a caller can keep its
    // old value or choose a default.
    bool U16(std::uint16_t& v) {
        std::uint64_t x;
        if (!Get(x, 2)) return false;
        v = static_cast<std::uint16_t>(x);
        return true;
    }
    bool I32(int& v) {
        std::uint64_t x;
        if (!Get(x, 4)) return false;
        // The step through 32 unsigned bits brings the sign back: FF FF FF FF becomes -1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
        return true;
    }
    bool F64(double& v) {
        std::uint64_t x;
        if (!Get(x, 8)) return false;
        std::memcpy(&v, &x, sizeof v);
        return true;
    }
    // char[n]: the text up to its first zero byte, or all n bytes without one.
    bool Chars(std::size_t n, std::string& text) {
        std::string field(n, '\0');
        if (!Read(field.data(), n)) return false;
        text.assign(field.c_str(), ::strnlen(field.c_str(), n));
        return true;
    }
    // Counts only the bytes taken through Read. A Load called on File() moves the file without
    // moving this offset, so it gives the true position only before the first such call.
    long long Offset() const { return offset_; }
    CFile& File() { return file_; }

private:
    bool Read(void* p, std::size_t n) {
        std::size_t got = file_.Read(p, n);
        offset_ += static_cast<long long>(got);
        return got == n;
    }
    bool Get(std::uint64_t& v, int n) {
        unsigned char b[8];
        if (!Read(b, static_cast<std::size_t>(n))) return false;
        v = 0;
        // Works from the last byte down, so D9 07 gives 0x07 and then 0x07D9, which is 2009. The
        // buffer limits n to 8.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
        return true;
    }
    CFile& file_;
    long long offset_ = 0;
};

// Part of the layout of both files: another length would shift the fields that follow the
// password.
constexpr std::size_t kPasswordField = 64;

// The last step in the log shows how far a load came before it stopped.
void Trace(const char* step) {
    if (!g_bStartupTrace) return;
    AppendStartupDebug(g_nSessionLogId, std::string("CRoomfinchDlg::LoadSettings(): ") + step + "\r\n");
}

// Going through the number gives the same key text as the FormatInt keys that ReadBody stores, so
// lookups by HotelID match.
std::string IdText(const CNameValue& rec, std::string_view key) { return rf::FormatInt(rec.GetInt(key)); }

// Rewrites the file with the password field at `offset` turned to zero bytes (an older version
// kept the password there in clear).
void ErasePasswordField(const std::string& path, long long offset) {
    // Replaces the whole file with a changed copy, so the caller must have closed its own handle
    // first. A file that cannot be read within 64 MiB, or that ends before the field does, is left
    // as it is.
    std::string bytes;
    if (!ReadFileBytes(path, bytes, 64u << 20)) return;
    if (offset < 0 || static_cast<std::size_t>(offset) + kPasswordField > bytes.size()) return;
    std::memset(bytes.data() + offset, 0, kPasswordField);
    ReplaceFileContents(path, bytes);
}

std::string FolderOf(const CRoomfinchDlg& dlg) {
    return dlg.m_strFolder.empty() ? g_strProgramFolder : dlg.m_strFolder;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void CRoomfinchDlg::KeepHotelUseFlags() {
    for (CNameValue* hotel : HotelMap)
        SavedUseHotel.SetInt(IdText(*hotel, "HotelID"), hotel->GetBool("UseHotel") ? 1 : 0);
}

// The counterpart of KeepHotelUseFlags: LoadSettings fills SavedUseHotel, and this copies the
// flags onto the hotels now in HotelMap. A hotel without a saved flag is switched on.
void CRoomfinchDlg::ApplyHotelUseFlags() {
    for (CNameValue* hotel : HotelMap) {
        std::string key = IdText(*hotel, "HotelID");
        int use = SavedUseHotel.Exists(key) ? SavedUseHotel.GetInt(key) : 1;
        hotel->SetBool("UseHotel", use != 0 ? 1 : 0);
    }
}

bool CRoomfinchDlg::SaveSettings() {
    // The view's current values must reach the members first, or the file would receive those of
    // an earlier moment.
    if (m_pView) m_pView->StoreSettingsValues();
    const std::string folder = FolderOf(*this);

    // The remembered password lives in the secret store only.
    const std::string email = UserInfo.Get("Email");
    if (!email.empty()) {
        // Any value other than 1 also removes a password stored earlier for this address. Without
        // an address the store is not touched.
        if (m_bRememberPassword == 1)
            rf::RememberPassword(email, UserInfo.Get("Password"));
        else
            rf::ForgetPassword(email);
    }

    // Hotels not loaded now keep the flags saved for them (the start-up save runs before any
    // location is loaded).
    KeepHotelUseFlags();

    Image f;
    // Fixed head.
    f.Chars(kSettingsVersion, 100);
    f.F64(m_dPriceMin);
    // Each date is written as month, day, year, so 15 March 2012 becomes 3, 15, 2012; ReadHead
    // picks them apart by these positions.
    for (const SYSTEMTIME* date : {&m_CheckIn, &m_CheckOut})
        for (std::uint16_t v : {date->wMonth, date->wDay, date->wYear}) f.U16(v);
    for (int v : {m_nAdultsIndex, m_nChildrenIndex, m_nBedsIndex, 1 /* rooms */, m_nLocationID}) f.I32(v);
    const rf::WindowPlacement& p = m_Placement;
    for (int v : {p.left, p.top, p.right, p.bottom, p.minX, p.minY, p.maxX, p.maxY, p.showCmd}) f.I32(v);
    // Body.
    f.U8(m_bHideOutOfRange);
    f.I32(m_nSortColumn);
    f.U8(m_bSortAscending);
    // The widths of columns 8, 6, 1, 2 and 3 follow among the appended fields. Adding one here
    // would move every later field.
    for (int c : {0, 4, 5, 7}) f.I32(m_nColumnWidth[c]);
    // This count also governs the website flags further down, which have no count of their own;
    // both loops must therefore run over the same sites.
    f.I32(static_cast<std::int32_t>(TravelSites.GetCount()));
    for (CNameValue* site : TravelSites) {
        f.I32(site->GetInt("TravelSiteID"));
        f.I32(site->GetInt("ColumnWidth"));
    }
    // ReadBody takes these four into columns 8 to 11. Column 8 then gets its real width from the
    // first appended field.
    for (int w : {40, 105, 80, 55}) f.I32(w);
    f.U8(m_bUseProxy);
    f.Chars(m_strProxyHost, 128);
    f.I32(m_nProxyPort);
    f.Chars(email, 256);
    // The zero bytes hold the field's place, and the empty text makes ReadBody ask the secret
    // store instead.
    f.Chars("", kPasswordField);
    f.U8(m_bRememberPassword);
    for (int i = 0; i < 4; ++i) f.I32(0);  // empty list, map, record and list
    f.I32(static_cast<std::int32_t>(SavedUseHotel.GetCount()));
    for (const auto* pair : SavedUseHotel.SortedPairs()) {
        f.I32(static_cast<std::int32_t>(rf::LeadingInt(pair->first)));
        f.I32(static_cast<std::int32_t>(rf::LeadingInt(CNameValue::Unwrap(pair->second))));
    }
    f.I32(m_nMaxSiteThreads);
    // Fields appended by later versions.
    f.I32(m_nColumnWidth[8]);
    f.U8(m_bShowProgress);
    f.I32(m_nTipIndex);
    f.I32(m_bShowTips);
    f.I32(0);  // reserved
    f.I32(m_bShellIconsRefreshed);
    // The message list writes itself to a CFile, so it goes through a memory file. No length is
    // put before it; its own Load has to find the end.
    CMemFile messages;
    ShownMessages.Save(&messages);
    f.Raw(messages.Data());
    for (int v : {m_bShowUnrated, m_bShowStars1, m_bShowStars2, m_bShowStars3, m_bShowStars4, m_bShowStars5}) f.I32(v);
    f.I32(m_nColumnWidth[6]);
    f.F64(m_dDistanceMax);
    for (const std::string& name : m_strNameKeywords) f.Chars(name, 64);
    for (CNameValue* site : TravelSites) {
        f.I32(site->GetInt("TravelSiteID"));
        f.I32(rf::UsesWebsite(*site) ? 1 : 0);
    }
    f.Chars(UserInfo.Get("CurrencyName"), 32);
    // Four bytes leave room for three characters, such as "EUR", and the closing zero.
    f.Chars(UserInfo.Get("CurrencyCode"), 4);
    f.F64(UserInfo.GetDouble("CurrencyRate"));
    for (std::uint8_t v :
         {m_bGalileoRD, m_bGalileoAAA, m_bGalileoCUX, m_bGalileoTHR, m_bGalileoWEBHTL, m_bGalileoOption6})
        f.U8(v);
    f.I32(m_nOrbitzDepth);
    f.I32(m_nGalileoConcurrent);
    f.I32(m_nGalileoRadius);
    f.I32(m_nColumnWidth[1]);
    f.I32(m_nColumnWidth[2]);
    f.U8(m_bTravelwebOption1);
    f.U8(m_bTravelwebOption2);
    f.I32(m_nColumnWidth[3]);
    f.F64(m_dPriceMax);
    f.U8(m_bResultsView);

    // The lock is needed only for the replacement, as the record is already complete in memory.
    SemaphoreLock lock(folder);
    return ReplaceFileContents(SettingsFilePath(folder), f.Bytes());
}

namespace {

// The head of the settings file; false when it ends inside the head. Fields read keep their
// values either way.
bool ReadHead(CRoomfinchDlg& d, Fields& in, double& version, std::time_t now) {
    std::string text;
    if (!in.Chars(100, text)) return false;
    version = rf::LeadingDouble(text);
    if (!in.F64(d.m_dPriceMin)) return false;
    std::uint16_t date[6];
    for (std::uint16_t& v : date)
        if (!in.U16(v)) return false;
    // A stay date is kept when it is a real date of 2009..2099; otherwise the start-up default.
    bool inOk = IsValidSettingsDate(date[2], date[0], date[1]);
    bool outOk = IsValidSettingsDate(date[5], date[3], date[4]);
    // The defaults go in first and valid dates then overwrite them, so one bad date does not cost
    // the other. A check-in in 2008 falls back to the default while a valid check-out is kept.
    if (!inOk || !outOk) d.SetDefaultDates(now);
    // The third value is the day of the week, which the file does not hold; it stays 0.
    if (inOk) d.m_CheckIn = SYSTEMTIME{date[2], date[0], 0, date[1]};
    if (outOk) d.m_CheckOut = SYSTEMTIME{date[5], date[3], 0, date[4]};
    if (!in.I32(d.m_nAdultsIndex) || !in.I32(d.m_nChildrenIndex) || !in.I32(d.m_nBedsIndex) || !in.I32(d.m_nRooms) ||
        !in.I32(d.m_nLocationID))
        return false;
    rf::WindowPlacement& p = d.m_Placement;
    for (std::int32_t* v : {&p.left, &p.top, &p.right, &p.bottom, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.showCmd})
        if (!in.I32(*v)) return false;
    return true;
}

// A column width of the file; 0 or below takes `fallback`.
int Width(int v, int fallback) { return v > 0 ? v : fallback; }

// Everything after the head. Returns at a stop. passwordAt is set to the offset of a password
// field that held a password in clear.
void ReadBody(CRoomfinchDlg& d, Fields& in, double version, long long& passwordAt) {
    // The bound is inclusive: a file of version 2.2 passes the gates up to 2.19 and is refused by
    // the one at 2.22.
    auto gate = [version](double from) { return version >= from; };
    std::uint8_t b;
    int v;
    if (!in.U8(d.m_bHideOutOfRange) || !in.I32(d.m_nSortColumn) || !in.U8(d.m_bSortAscending)) return;
    for (int c : {0, 4, 5, 7}) {
        if (!in.I32(v)) return;
        d.m_nColumnWidth[c] = c == 5 ? Width(v, 50) : v;
    }
    int sites;
    if (!in.I32(sites)) return;
    // Kept because the website flags after the name filters come in the same number but without a
    // count.
    d.m_nSavedSiteCount = sites;
    Trace("2");
    for (int i = 0; i < sites; ++i) {
        int id, width;
        if (!in.I32(id) || !in.I32(width)) return;
        d.SavedColumnWidths.SetInt(rf::FormatInt(id), width);
    }
    Trace("3");
    for (int c = 8; c < 12; ++c)
        if (!in.I32(d.m_nColumnWidth[c])) return;
    if (!in.U8(d.m_bUseProxy) || !in.Chars(128, d.m_strProxyHost) || !in.I32(d.m_nProxyPort) ||
        !in.Chars(256, d.m_strEmail))
        return;
    // Taken before the field is read and before any Load, while the offset still matches the file
    // position. With two sites it is 607 + 2 * 8 = 623.
    long long fieldAt = in.Offset();
    std::string password;
    if (!in.Chars(kPasswordField, password)) return;
    // Set before the next read can end the load, so LoadSettings clears the field even when the
    // file stops right after it.
    if (!password.empty()) passwordAt = fieldAt;
    if (!in.U8(d.m_bRememberPassword)) return;
    if (!password.empty()) {
        // A file of an older version kept the password in clear: it moves to the secret store.
        d.m_strPassword = password;
        // The password serves this run in either case, but enters the store only when it is to be
        // remembered.
        if (d.m_bRememberPassword == 1) rf::RememberPassword(d.m_strEmail, password);
    } else {
        d.m_strPassword = d.m_bRememberPassword == 1 ? rf::RecallPassword(d.m_strEmail) : std::string();
    }
    {
        // These four are loaded only to move past them: their length is not fixed, so the hotel
        // count can be found in no other way. The contents are dropped.
        CNameValueList list1, list2;
        CNameValueMap map;
        CNameValue record;
        if (!list1.Load(&in.File())) return;
        Trace("3.1");
        if (!map.Load(&in.File())) return;
        Trace("3.2");
        if (!record.Load(&in.File())) return;
        Trace("3.3");
        if (!list2.Load(&in.File())) return;
        Trace("3.4");
    }
    int hotels;
    if (!in.I32(hotels)) return;
    Trace("3.5");
    for (int i = 0; i < hotels; ++i) {
        int id, use;
        if (!in.I32(id) || !in.I32(use)) return;
        d.SavedUseHotel.SetInt(rf::FormatInt(id), use);
    }
    Trace("4");
    if (!in.I32(d.m_nMaxSiteThreads)) return;
    Trace("5");

    // Fields appended by later versions: a short read either goes on with the next field
    // (which then is short too) or stops, as each field's rule says.
    if (gate(1.48)) d.m_nColumnWidth[8] = in.I32(v) ? v : d.m_nColumnWidth[7];
    if (gate(1.49)) d.m_bShowProgress = in.U8(b) ? b : 1;
    if (gate(1.52)) d.m_nTipIndex = in.I32(v) ? v : 0;
    if (gate(1.52)) d.m_bShowTips = in.I32(v) ? v : 1;
    if (gate(1.8)) in.I32(v);  // reserved
    if (gate(1.84)) d.m_bShellIconsRefreshed = in.I32(v) ? v : 0;
    // The list has no fixed length, so after a failed load the place of the next field is unknown
    // and reading stops.
    if (gate(1.9) && !d.ShownMessages.Load(&in.File())) return;
    if (gate(1.96)) {
        // A missing flag becomes 1, so a file that ends early hides no star class.
        for (std::int32_t* r : {&d.m_bShowUnrated, &d.m_bShowStars1, &d.m_bShowStars2, &d.m_bShowStars3,
                                &d.m_bShowStars4, &d.m_bShowStars5})
            *r = in.I32(v) ? v : 1;
    }
    if (gate(1.99)) {
        if (!in.I32(v)) return;
        d.m_nColumnWidth[6] = Width(v, 45);
    }
    Trace("6");
    if (gate(2.18)) {
        double distance;
        if (!in.F64(distance)) {
            d.m_dDistanceMax = 0;
            return;
        }
        d.m_dDistanceMax = distance;
        for (std::string& name : d.m_strNameKeywords)
            if (!in.Chars(64, name)) return;
        Trace("7");
        // Relies on the count of the first site list; a different number would read the currency
        // fields as site pairs.
        for (int i = 0; i < d.m_nSavedSiteCount; ++i) {
            int id, use;
            if (!in.I32(id) || !in.I32(use)) return;
            d.SavedUseWebsite.SetInt(rf::FormatInt(id), use);
        }
        Trace("8");
    }
    if (gate(2.19)) {
        std::string name, code;
        double rate;
        if (!in.Chars(32, name)) return;
        d.UserInfo.Set("CurrencyName", name);
        if (!in.Chars(4, code)) return;
        d.UserInfo.Set("CurrencyCode", code);
        if (!in.F64(rate)) return;
        d.UserInfo.SetDouble("CurrencyRate", rate);
    }
    // These defaults must stand before the gates at 2.22 and 2.35, because a file below those
    // versions leaves them in force.
    d.m_bGalileoRD = d.m_bGalileoAAA = d.m_bGalileoCUX = d.m_bGalileoTHR = d.m_bGalileoWEBHTL = 0;
    d.m_bGalileoOption6 = 1;
    d.m_nGalileoConcurrent = 5;
    d.m_nGalileoRadius = 25;
    Trace("9");
    if (gate(2.22)) {
        for (std::uint8_t* g : {&d.m_bGalileoRD, &d.m_bGalileoAAA, &d.m_bGalileoCUX, &d.m_bGalileoTHR,
                                &d.m_bGalileoWEBHTL, &d.m_bGalileoOption6}) {
            if (!in.U8(*g)) {
                *g = 0;
                return;
            }
        }
        if (!in.I32(d.m_nOrbitzDepth)) {
            d.m_nOrbitzDepth = 0;
            return;
        }
    }
    if (gate(2.35)) {
        if (!in.I32(d.m_nGalileoConcurrent)) {
            d.m_nGalileoConcurrent = 5;
            return;
        }
        if (!in.I32(d.m_nGalileoRadius)) {
            d.m_nGalileoRadius = 25;
            return;
        }
    }
    if (gate(2.36)) {
        for (int c : {1, 2}) {
            if (!in.I32(v)) return;
            d.m_nColumnWidth[c] = Width(v, 50);
        }
    }
    if (gate(2.38)) {
        for (std::uint8_t* t : {&d.m_bTravelwebOption1, &d.m_bTravelwebOption2}) {
            if (!in.U8(*t)) {
                *t = 0;
                return;
            }
        }
    }
    if (gate(2.47)) {
        if (!in.I32(v)) return;
        d.m_nColumnWidth[3] = Width(v, 50);
    }
    // Read into a local and assigned only on success, so an older or shorter file leaves the upper
    // price as it was.
    double high;
    if (gate(2.57) && in.F64(high)) d.m_dPriceMax = high;
    if (gate(2.61) && in.U8(b)) d.m_bResultsView = b;
}

}  // namespace

// Returns whether the save worked; the message is an extra, shown only when the caller allows it
// and a view exists.
bool CRoomfinchDlg::SaveSettingsOrTell(bool mayTell) {
    if (SaveSettings()) return true;
    if (!mayTell || m_bSettingsSaveFailureTold || !m_pView) return false;
    // Set before the message opens, so another failing save during that time does not open a
    // second one. Nothing here resets it, not even a later successful save.
    m_bSettingsSaveFailureTold = 1;
    m_pView->ShowMessage("Roomfinch could not save your settings to \"" + SettingsFilePath(FolderOf(*this)) +
                             "\" (the disk may be full, or the folder may not be writable). Your changes since the "
                             "last successful save will not be kept.",
                         std::string(), rf::MessageButtons::Ok, rf::MessageIcon::Warning);
    return false;
}

bool CRoomfinchDlg::LoadSettings() {
    Trace("Start");
    // The file holds neither length nor flags of the placement, so they are filled in here.
    m_Placement.length = sizeof(rf::WindowPlacement);
    m_Placement.flags = 0;
    const std::string folder = FolderOf(*this);
    const std::string path = SettingsFilePath(folder);
    const std::time_t now = m_pView ? m_pView->Timers().Now() : std::time(nullptr);

    // Held to the end of the function, so reading the file and clearing an old password field form
    // one step for others that take this lock.
    SemaphoreLock lock(folder);
    long long passwordAt = -1;
    {
        // The inner block closes the file before ErasePasswordField replaces it.
        CDiskFile file(path, CDiskFile::modeRead);
        if (!file.IsOpen()) {
            Trace("End false");
            return false;
        }
        Trace("1");
        Fields in(file);
        double version = 0;
        if (!ReadHead(*this, in, version, now)) {
            Trace("End false");
            return false;
        }
        // How far the body was read is not reported: once the head is complete, the load counts as
        // a success.
        ReadBody(*this, in, version, passwordAt);
    }
    if (passwordAt >= 0) ErasePasswordField(path, passwordAt);
    Trace("End true");
    return true;
}

bool CRoomfinchDlg::SaveAutoLogin() {
    // The password goes to the updated program through the one-shot entry of the secret store.
    if (!m_strEmail.empty() && !m_strPassword.empty())
        rf::Secrets().Store(rf::SecretKind::HandOff, m_strEmail, m_strPassword);
    Image f;
    // The record is 256 + 64 + 1 = 321 bytes, which is kAutoLoginSize.
    f.Chars(m_strEmail, 256);
    f.Chars("", kPasswordField);
    f.U8(m_bRememberPassword);
    return ReplaceFileContents(AutoLoginFilePath(FolderOf(*this)), f.Bytes());
}

// Returns true only when all three fields were read, though a shorter file may already have
// changed the address or password. Once opened, the file is deleted in either case, so it serves a
// single start.
bool CRoomfinchDlg::LoadAutoLogin() {
    const std::string path = AutoLoginFilePath(FolderOf(*this));
    bool whole = false;
    {
        CDiskFile file(path, CDiskFile::modeRead);
        if (!file.IsOpen()) return false;
        Fields in(file);
        std::string email, password;
        std::uint8_t remember;
        if (in.Chars(256, email)) {
            // Must be set before the password is fetched, because the hand-off entry is looked up
            // by this address.
            m_strEmail = email;
            if (in.Chars(kPasswordField, password)) {
                // An older version kept the password here in clear; now it waits in the store.
                m_strPassword = !password.empty() ? password : rf::TakeHandedOffPassword(m_strEmail, -1);
                if (in.U8(remember)) {
                    m_bRememberPassword = remember;
                    whole = true;
                }
            }
        }
    }
    ::unlink(path.c_str());
    return whole;
}
