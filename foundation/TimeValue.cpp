/*
 * Converts between seconds since the epoch and local calendar fields, with mktime one way and
 * localtime_r the other, and hides the offsets of std::tm (years from 1900, months and weekdays
 * from 0). Each getter runs its own conversion, so a caller needing several fields does better
 * with one LocalParts call.
 */
#include "foundation/TimeValue.h"

std::optional<CTime> CTime::FromLocal(int year, int month, int day, int hour, int minute, int second) {
    // Checked here because mktime would not refuse a month of 13; it would normalise it into the
    // next year.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        // -1 is also one second before the epoch: tell it from a failure by the fields.
        if (!(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) return std::nullopt;
    }
    return CTime(t);
}

CTime CTime::GetCurrentTime() { return CTime(std::time(nullptr)); }

std::tm CTime::LocalParts() const {
    std::tm tm{};
    localtime_r(&t_, &tm);
    return tm;
}

int CTime::GetYear() const { return LocalParts().tm_year + 1900; }
int CTime::GetMonth() const { return LocalParts().tm_mon + 1; }
int CTime::GetDay() const { return LocalParts().tm_mday; }
int CTime::GetHour() const { return LocalParts().tm_hour; }
int CTime::GetMinute() const { return LocalParts().tm_min; }
int CTime::GetSecond() const { return LocalParts().tm_sec; }
int CTime::GetDayOfWeek() const { return LocalParts().tm_wday + 1; }
