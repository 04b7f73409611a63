/*
 * Turns request texts into a stay, prices it and picks the hotels a page shows, with nothing
 * remembered between requests. A stay is built from dates, month and day pairs or a token; a
 * failed reading gives an empty stay that the validity test rejects, so callers check once, after
 * building. Prices depend only on the data set, the site's name, the hotel and the night, so
 * repeating a request gives the same amounts. Hotel lists hold pointers into the data set, which
 * must outlive them unchanged.
 */
#include "tools/standin/SiteKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf::standin {

std::string Html(std::string_view text) { return EscapeHtml(text); }

// Rounds the absolute value, because the cast cuts toward zero, and puts the sign back afterwards:
// -0.125 becomes 12.5 cents, plus 0.5 gives 13, so the result is -0.13.
double RoundCents(double amount) {
    const double cents = static_cast<double>(static_cast<long long>(std::fabs(amount) * 100 + 0.5));
    return std::copysign(cents / 100, amount);
}

std::string PlainAmount(double amount) { return FormatDouble(amount, 2); }

std::string AmountText(double amount) {
    const std::string digits = PlainAmount(amount);
    // Skips the minus sign when grouping; without it "-123456.00" would get a comma right after
    // the sign.
    const std::size_t start = digits[0] == '-' ? 1 : 0;
    const std::size_t whole = digits.find('.');
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left up to the point are a multiple of
        // three: in "1234.50" the point is at 4, so index 1 gets one, giving "1,234.50".
        if (i > start && i < whole && (whole - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Dollars(double amount) { return "$" + AmountText(amount); }

// ---- Stay ----

namespace {

// Noon keeps a clock change of an hour from moving the result to another date. tm_isdst = -1 lets
// mktime work out whether summer time applies; it returns -1 for a time it cannot represent.
std::time_t Noon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// A default Stay has 0 nights and so fails here, which is how the From functions report unreadable
// input.
bool Stay::Valid() const { return nights > 0 && nights <= 60 && checkIn != static_cast<std::time_t>(-1); }

std::tm Stay::Night(int i) const {
    // Steps of exactly 24 hours from noon land at 11:00 or 13:00 after a one-hour clock change,
    // still on the intended date.
    std::time_t t = checkIn + static_cast<std::time_t>(i) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Stay::Token() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "W%04d%02d%02dN%d", year, month, day, nights);
    return buf;
}

Stay Stay::FromCheckIn(int year, int month, int day, int nights) {
    Stay s;
    s.year = year;
    s.month = month;
    s.day = day;
    s.nights = nights;
    s.checkIn = Noon(year, month, day);
    return s;
}

Stay Stay::FromDays(int year, int month, int day, int outYear, int outMonth, int outDay) {
    Stay s = FromCheckIn(year, month, day, 0);
    // The extra hour absorbs the clock change in spring: two nights may last 47 hours, and 48 / 24
    // gives 2 where 47 would give 1. In autumn 49 + 1 = 50 hours still gives 2. A check-out on the
    // check-in day gives 0 nights, which is not valid.
    s.nights = static_cast<int>((Noon(outYear, outMonth, outDay) - (s.checkIn - 3600)) / 86400);
    return s;
}

Stay Stay::FromTexts(std::string_view checkIn, std::string_view checkOut, std::string_view pattern) {
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    if (!ParseDay(checkIn, pattern, y1, m1, d1) || !ParseDay(checkOut, pattern, y2, m2, d2)) return Stay();
    return FromDays(y1, m1, d1, y2, m2, d2);
}

Stay Stay::FromMonthDays(int month, int day, int outMonth, int outDay, std::time_t now) {
    const int year = YearOf(month, day, now);
    // For 30 December to 2 January the check-out falls in the next year. Equal days also move a
    // year on, and the long stay that results fails Valid.
    const int outYear = (outMonth < month || (outMonth == month && outDay <= day)) ? year + 1 : year;
    return FromDays(year, month, day, outYear, outMonth, outDay);
}

Stay Stay::FromToken(std::string_view token) {
    int ymd = 0, nights = 0;
    // "W20250704N3" reads as 20250704 and 3; the divisions below split the first number into 2025,
    // 7 and 4.
    if (std::sscanf(std::string(token).c_str(), "W%8dN%d", &ymd, &nights) != 2) return Stay();
    return FromCheckIn(ymd / 10000, ymd / 100 % 100, ymd % 100, nights);
}

int Stay::YearOf(int month, int day, std::time_t now) {
    std::tm today{};
    localtime_r(&now, &today);
    const int year = today.tm_year + 1900;
    // On 15 December 2025, 5 January 2025 lies more than 31 days back and so means 2026, while 1
    // December stays in 2025.
    return Noon(year, month, day) < now - 31 * 86400 ? year + 1 : year;
}

// Walks the pattern in runs of equal characters while `t` marks how far the text has been read.
// The outputs are reset first and filled along the way, so after a false return they may hold
// partial values. A pattern without "y" leaves the year 0.
bool ParseDay(std::string_view text, std::string_view pattern, int& year, int& month, int& day) {
    year = month = day = 0;
    std::size_t t = 0;
    // Takes as many digits as it can up to the maximum, and leaves `t` and `out` alone when there
    // are too few. Thus "d" reads "7" or "17", but "dd" refuses "7".
    auto number = [&](std::size_t minDigits, std::size_t maxDigits, int& out) {
        std::size_t n = 0;
        int v = 0;
        while (n < maxDigits && t + n < text.size() && text[t + n] >= '0' && text[t + n] <= '9')
            v = v * 10 + (text[t + n++] - '0');
        if (n < minDigits) return false;
        t += n;
        out = v;
        return true;
    };
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both
    // cases.
    auto letters = [&] {
        std::size_t n = 0;
        while (t + n < text.size() && ((text[t + n] | 0x20) >= 'a' && (text[t + n] | 0x20) <= 'z')) ++n;
        std::string_view word = text.substr(t, n);
        t += n;
        return word;
    };
    for (std::size_t p = 0; p < pattern.size();) {
        const char c = pattern[p];
        std::size_t run = 1;
        while (p + run < pattern.size() && pattern[p + run] == c) ++run;
        if (c == 'd' && run <= 2) {
            if (!number(run, 2, day)) return false;
        } else if (c == 'd') {
            if (letters().empty()) return false;  // a weekday name
        } else if ((c == 'm' && run <= 2)) {
            if (!number(run, 2, month)) return false;
        } else if (c == 'm' || c == 'M') {
            month = MonthFromName(letters());
            if (month == 0) return false;
        } else if (c == 'y') {
            // A lone "y" takes one to four digits; longer runs take exactly as many digits as
            // there are letters.
            if (!number(run == 1 ? 1 : run, run == 1 ? 4 : run, year)) return false;
            if (run == 2) year += 2000;
        } else {
            for (std::size_t i = 0; i < run; ++i, ++t)
                if (t >= text.size() || text[t] != c) return false;
        }
        p += run;
    }
    // Text left over after the pattern is a mismatch, so "7/4/2025x" fails under "m/d/yyyy".
    return t == text.size() && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// ---- DemoPrices ----

DemoPrices DemoPrices::For(const DemoData& data, std::string_view site) {
    const DataTable& t = data.prices;
    int row = -1, fallback = -1;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        // The scan does not stop at a match, so the last row for a site wins, and the same holds
        // for "*".
        if (EqualsNoCase(t.Get(r, "Site"), site)) row = static_cast<int>(r);
        if (t.Get(r, "Site") == "*") fallback = static_cast<int>(r);
    }
    DemoPrices p;
    const bool own = row >= 0;
    if (!own) row = fallback;
    // With neither a site row nor a "*" row, the member defaults stand.
    if (row >= 0) {
        const auto r = static_cast<std::size_t>(row);
        p.base = LeadingDouble(t.Get(r, "Base"));
        p.perStar = LeadingDouble(t.Get(r, "PerStar"));
        p.perId = LeadingDouble(t.Get(r, "PerId"));
        p.weekend = LeadingDouble(t.Get(r, "Weekend"));
        p.fiveDollarHotel = static_cast<int>(LeadingInt(t.Get(r, "FiveDollarHotel")));
        p.thousandHotel = static_cast<int>(LeadingInt(t.Get(r, "ThousandHotel")));
    }
    if (!own) {
        int sum = 0;
        for (char c : site) sum += static_cast<unsigned char>(FoldLower(c));
        // The shift of 0 to 9 dollars comes from the name alone, so it is the same on each run:
        // "ab" sums to 97 + 98 = 195 and adds 5. Folding the letters keeps it independent of case,
        // like the row lookup.
        p.base += sum % 10;
    }
    return p;
}

double DemoPrices::Night(const DemoHotel& hotel, const Stay& stay, int night, double factor) const {
    // Returns before the weekend rate and the factor, so neither can change the 5.00.
    if (hotel.hotelId == fiveDollarHotel && night == 0) return 5.00;
    // With the default prices, hotel 10 with 3 stars costs 50 + 84 + 9 = 143; on a Friday that
    // becomes 164.45.
    double rate = base + perStar * hotel.stars + perId * (hotel.hotelId % 7);
    // Added before the multiplications, so the surcharge grows with the weekend rate and the
    // factor too.
    if (hotel.hotelId == thousandHotel) rate += 1000;
    std::tm tm = stay.Night(night);
    // tm_wday counts from Sunday as 0, so 5 and 6 are Friday and Saturday.
    if (tm.tm_wday == 5 || tm.tm_wday == 6) rate *= weekend;
    return RoundCents(rate * factor);
}

double DemoPrices::Total(const DemoHotel& hotel, const Stay& stay, double factor) const {
    // Adds nights that are already rounded, so the total agrees with the nightly prices a page
    // shows.
    double sum = 0;
    for (int i = 0; i < stay.nights; ++i) sum += Night(hotel, stay, i, factor);
    return sum;
}

// ---- the demo city ----

std::string CityAndState(const DemoData& data) { return data.location.name + ", " + data.location.state; }

std::vector<const DemoHotel*> ListedHotels(const DemoData& data, std::string_view site, std::string_view name) {
    std::vector<const DemoHotel*> hotels;
    for (const DemoHotel& h : data.hotels) {
        if (!h.enabled) continue;
        if (!name.empty() && FindNoCase(data.SpellingOf(site, h.hotelId).name, name) == std::string::npos) continue;
        hotels.push_back(&h);
    }
    return hotels;
}

std::size_t HotelsPerPage(const DemoData& data, std::size_t siteDefault) {
    return data.hotelsPerPage > 0 ? static_cast<std::size_t>(data.hotelsPerPage) : siteDefault;
}

// ---- requests ----

HotelPage PageOfHotels(const DemoData& data, int page, std::size_t perPage) {
    const std::vector<const DemoHotel*> all = ListedHotels(data);
    if (data.hotelsPerPage > 0) perPage = static_cast<std::size_t>(data.hotelsPerPage);
    // Guards the division below against a page size of 0.
    perPage = std::max<std::size_t>(perPage, 1);
    HotelPage out;
    // Rounds up: 25 hotels at 10 a page give (25 + 9) / 10 = 3 pages. An empty list still counts
    // as one page, which keeps the clamp's bounds in order.
    out.pages = std::max(1, static_cast<int>((all.size() + perPage - 1) / perPage));
    out.page = std::clamp(page, 1, out.pages);
    // Page 3 at 10 a page starts at index 20; the loop then stops at the end of the list, leaving
    // the last page short.
    const std::size_t first = static_cast<std::size_t>(out.page - 1) * perPage;
    for (std::size_t i = first; i < all.size() && i < first + perPage; ++i) out.hotels.push_back(all[i]);
    return out;
}

const DemoHotel* HotelOr404(const DemoData& data, long long hotelId, httplib::Response& res) {
    // The range is tested before the cast to int, since a larger id could otherwise wrap onto an
    // existing hotel: 4294967297 would become 1. On null the caller still has to return by itself.
    const DemoHotel* hotel =
        hotelId > 0 && hotelId <= 0x7FFFFFFF ? data.Hotel(static_cast<int>(hotelId)) : nullptr;
    if (!hotel) res.status = 404;
    return hotel;
}

// A missing parameter and one sent empty look the same to the caller.
std::string Param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

long long IntParam(const httplib::Request& req, const char* name) { return LeadingInt(Param(req, name)); }

}  // namespace rf::standin
