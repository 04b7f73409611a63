// The filters that decide which hotels of the result table are shown. They are members of the
// main dialog (CRoomfinchDlg derives from this record, so they are reached by their own names);
// the pages keep copies of the record. Older names of the same values: m_nRatingFilter (the five
// star flags and m_bShowUnrated), m_nAmenitiesFilter (m_nAmenityMode), m_strNameFilter
// (m_strNameKeywords), m_dDistanceFilter (m_dDistanceMax), m_dPriceLow and m_dPriceHigh
// (m_dPriceMin, m_dPriceMax), m_bPriceFilter (m_bHideOutOfRange).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ResultFilters {
    // A hotel with that many stars (1..5) is shown when the flag is not 0.
    std::int32_t m_bShowStars1 = 1;
    std::int32_t m_bShowStars2 = 1;
    std::int32_t m_bShowStars3 = 1;
    std::int32_t m_bShowStars4 = 1;
    std::int32_t m_bShowStars5 = 1;
    // A hotel without stars is shown when not 0.
    std::int32_t m_bShowUnrated = 1;
    // 1: a hotel needs any one of the selected amenities; 0: all of them.
    std::int32_t m_nAmenityMode = 0;
    // A hotel's name must contain one of the non-empty keywords (ignoring case).
    std::array<std::string, 4> m_strNameKeywords;
    // Miles; 0 = off. Reset at the start of every search.
    double m_dDistanceMax = 0;
    // Price range: m_dPriceMax 0 = off; it hides hotels only while m_bHideOutOfRange is set.
    double m_dPriceMax = 0;
    double m_dPriceMin = 0;
    std::uint8_t m_bHideOutOfRange = 1;
};
