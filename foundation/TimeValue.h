// A point in time in whole seconds, read in local time (the class library's time value).
#pragma once

#include <compare>
#include <ctime>
#include <optional>

class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t t) : t_(t) {}

    // The local date and time; daylight saving decided by the system. Nothing when a field is out
    // of its range (year 1900..9999, month 1..12, day 1..31, hour 0..23, minute and second 0..59)
    // or the time cannot be represented. A day past the month's end runs on into the next month.
    static std::optional<CTime> FromLocal(int year, int month, int day, int hour, int minute = 0, int second = 0);
    static CTime GetCurrentTime();

    std::time_t GetTime() const { return t_; }
    int GetYear() const;
    int GetMonth() const;  // 1..12
    int GetDay() const;    // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    std::tm LocalParts() const;

    CTime operator+(long long seconds) const { return CTime(t_ + static_cast<std::time_t>(seconds)); }
    CTime operator-(long long seconds) const { return CTime(t_ - static_cast<std::time_t>(seconds)); }
    long long operator-(const CTime& other) const { return static_cast<long long>(t_ - other.t_); }
    auto operator<=>(const CTime&) const = default;

private:
    std::time_t t_ = 0;
};
