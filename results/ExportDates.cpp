/*
 * Turns SYSTEMTIME values into the date and time texts of the exports and works out the calendar
 * date of each night of a stay. The functions keep no state.
 */
#include "results/ExportDates.h"

#include <cstdio>

namespace rf {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string FormatDatePadded(const SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%u", unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wYear});
    return buf;
}

std::string FormatDateShort(const SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u/%u/%u", unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wYear});
    return buf;
}

std::string FormatTime12(const SYSTEMTIME& t) {
    // Hours 0 and 12 both read as 12: 0:05 becomes 12:05 AM, 12:30 stays 12:30 PM and 13:00
    // becomes 1:00 PM.
    const unsigned hour = t.wHour % 12 == 0 ? 12u : t.wHour % 12u;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u:%02u %s", hour, unsigned{t.wMinute} % 100u, t.wHour < 12 ? "AM" : "PM");
    return buf;
}

ExportNight NightOf(const SYSTEMTIME& checkIn, int night) {
    std::tm tm{};
    tm.tm_year = checkIn.wYear - 1900;
    tm.tm_mon = checkIn.wMonth - 1;
    tm.tm_mday = checkIn.wDay;
    // Late morning leaves room for clock changes: a one-hour shift during the stay moves the
    // result to 10:00 or 12:00, still on the right date. Starting at midnight, it could fall on
    // the day before.
    tm.tm_hour = 11;
    // Lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm) + static_cast<std::time_t>(night) * 86400;
    ExportNight out{LocalTime(t), {}};
    const SYSTEMTIME& d = out.date;
    char buf[64];
    // Months count from 1, so March gives (3 + 11) % 12 = 2, the index of "Mar". The remainders
    // keep both lookups inside their tables.
    std::snprintf(buf, sizeof buf, "%s %s %02u", kDays[d.wDayOfWeek % 7], kMonths[(d.wMonth + 11) % 12],
                  unsigned{d.wDay});
    out.title = buf;
    return out;
}

}  // namespace rf
