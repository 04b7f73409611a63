// A calendar date and time of day in separate fields, as the settings file, the search criteria
// and the date dialogs keep it (the layout of the Windows record of the same name: eight 16-bit
// fields). Dates without a time keep the time fields and the weekday at 0.
#pragma once

#include <cstdint>
#include <ctime>

struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;      // 1..12
    std::uint16_t wDayOfWeek = 0;  // 0 = Sunday .. 6 = Saturday
    std::uint16_t wDay = 0;        // 1..31
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

namespace rf {

// The local date and time of a point in time, every field set.
inline SYSTEMTIME LocalTime(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    st.wDay = static_cast<std::uint16_t>(tm.tm_mday);
    st.wHour = static_cast<std::uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<std::uint16_t>(tm.tm_min);
    st.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
    return st;
}

// The local calendar date of a point in time: year, month and day; time of day and weekday 0.
inline SYSTEMTIME LocalDate(std::time_t t) {
    const SYSTEMTIME full = LocalTime(t);
    SYSTEMTIME st;
    st.wYear = full.wYear;
    st.wMonth = full.wMonth;
    st.wDay = full.wDay;
    return st;
}

}  // namespace rf
