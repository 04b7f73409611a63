// The dates and times the exports write, from fixed English tables: the same bytes whatever the
// user's locale (month first, AM/PM, English day and month names).
#pragma once

#include <ctime>
#include <string>

#include "platform/SystemTime.h"

namespace rf {

// "MM/dd/yyyy": 03/07/2026.
std::string FormatDatePadded(const SYSTEMTIME& t);
// "M/d/yyyy": 3/7/2026.
std::string FormatDateShort(const SYSTEMTIME& t);
// "h:mm tt": 9:05 AM, 12:30 PM.
std::string FormatTime12(const SYSTEMTIME& t);

// The nights of a stay: night i is the check-in date at 11:00 local time plus i x 86,400 seconds.
struct ExportNight {
    SYSTEMTIME date;    // local date and time of that moment
    std::string title;  // "%a %b %d": "Sat Mar 07"
};
ExportNight NightOf(const SYSTEMTIME& checkIn, int night);

}  // namespace rf
