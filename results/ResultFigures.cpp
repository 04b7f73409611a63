#include "results/ResultFigures.h"

#include <algorithm>
#include <cmath>

#include "foundation/TextUtil.h"
#include "results/ResultTable.h"

bool IsPointMissing(double lat, double lon) { return lat == 0.0 || (lon == 0.0 && lat > 0.0); }

double GreatCircleMiles(double lat1, double lon1, double lat2, double lon2) {
    if (IsPointMissing(lat2, lon2) || IsPointMissing(lat1, lon1)) return -1.0;
    constexpr double kRadians = 0.017453293;
    constexpr double kEarthMiles = 3956.0;
    lat1 *= kRadians;
    lon1 *= kRadians;
    lat2 *= kRadians;
    lon2 *= kRadians;
    const double dlat = lat1 - lat2;
    const double dlon = lon1 - lon2;
    double h = std::pow(std::sin(dlat / 2), 2) + std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dlon / 2), 2);
    h = std::clamp(h, 0.0, 1.0);  // rounding must not take the root of a negative
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthMiles;
}

int AverageStarRatingOf(const HotelResult& r, int hotelClass) {
    double sum = 0;
    int count = 0;
    if (hotelClass > 0) {
        sum = hotelClass;
        count = 1;
    }
    const int whole[] = {r.nExpediaStars,       r.nWorldResStars, r.nOneTravelStars,   r.nOrbitzStars,
                         r.nHotelClubStars,     r.nTripResStars,  r.nTravelocityStars, r.nTravelocityDiamonds,
                         r.nOctopusTravelStars, r.nNexresStars};
    const double decimal[] = {r.dStars, r.dRating, r.dSkooshRating, r.dHermesRating, r.dNrbRating};
    for (int v : whole) {
        if (v >= 1 && v <= 5) {
            sum += v;
            ++count;
        }
    }
    for (double v : decimal) {
        if (v >= 1.0 && v <= 5.0) {
            sum += v;
            ++count;
        }
    }
    int result = hotelClass;
    if (sum >= 1 && count > 0) result = static_cast<int>(std::floor(sum / count + 0.5));
    return std::clamp(result, 0, 5);
}

std::string CurrencySymbolFor(std::string_view code) {
    struct Entry {
        const char* code;
        const char* prefix;
    };
    static const Entry kTable[] = {
        {"EUR", "\x80"}, {"GBP", "\xA3"}, {"JPY", "\xA5"}, {"AUD", "$A"},  {"HKD", "$HK"},
        {"CAD", "$C"},   {"NZD", "$NZ"},  {"SGD", "$SG"},  {"CHF", "$SF"},
    };
    for (const Entry& e : kTable) {
        if (rf::EqualsNoCase(code, e.code)) return e.prefix;
    }
    return "$";
}
