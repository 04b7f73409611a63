/*
 * Computes three independent figures from their arguments alone: a distance between two points, a
 * star rating averaged over many sources, and a currency prefix. Nothing is kept between calls.
 */
#include "results/ResultFigures.h"

#include <algorithm>
#include <cmath>

#include "foundation/TextUtil.h"
#include "results/ResultTable.h"

// With a longitude of 0, latitude 40 counts as missing while latitude -40 does not.
bool IsPointMissing(double lat, double lon) { return lat == 0.0 || (lon == 0.0 && lat > 0.0); }

double GreatCircleMiles(double lat1, double lon1, double lat2, double lon2) {
    // The check comes before the conversion to radians. A computed distance is never below 0, so
    // -1.0 cannot be mistaken for one.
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

namespace {

struct RatingSum {
    double sum = 0;
    int count = 0;
    // A value outside 1..5 changes neither sum nor count, so an absent rating of 0 does not pull
    // the mean down.
    void Whole(int v) {
        if (v >= 1 && v <= 5) {
            sum += v;
            ++count;
        }
    }
    void Decimal(double v) {
        if (v >= 1.0 && v <= 5.0) {
            sum += v;
            ++count;
        }
    }
};

}  // namespace

int AverageStarRatingOf(const HotelResult& r, int hotelClass) {
    RatingSum s;
    // Unlike the ratings, hotelClass has no upper limit here; a class of 7 enters the mean as 7,
    // and only the final clamp bounds the result.
    if (hotelClass > 0) {
        s.sum = hotelClass;
        s.count = 1;
    }
    s.Whole(r.nExpediaStars);
    s.Whole(r.nWorldResStars);
    s.Whole(r.nOneTravelStars);
    s.Whole(r.nOrbitzStars);
    s.Whole(r.nHotelClubStars);
    s.Whole(r.nTripResStars);
    s.Whole(r.nTravelocityStars);
    s.Whole(r.nTravelocityDiamonds);
    s.Whole(r.nOctopusTravelStars);
    s.Whole(r.nNexresStars);
    s.Decimal(r.dStars);
    s.Decimal(r.dRating);
    s.Decimal(r.dSkooshRating);
    s.Decimal(r.dHermesRating);
    s.Decimal(r.dNrbRating);
    // Class 3 with ratings 4 and 4.5 sums to 11.5 over 3, about 3.83; adding 0.5 and truncating
    // gives 4.
    int result = hotelClass;
    // The mean is at least 1 here, so truncation is its floor.
    if (s.sum >= 1 && s.count > 0) result = static_cast<int>(s.sum / s.count + 0.5);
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
    // "USD" has no entry, so it ends at the same "$" as an empty or unknown code.
    for (const Entry& e : kTable) {
        if (rf::EqualsNoCase(code, e.code)) return e.prefix;
    }
    return "$";
}
