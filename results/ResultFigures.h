// Small figures of the results that several parts of the program share: the great-circle distance,
// the star rating shown for a hotel and the currency prefix of every price.
#pragma once

#include <string>
#include <string_view>

struct HotelResult;

// Distance in miles between two points in decimal degrees (haversine on a sphere of 3956 miles),
// or -1.0 when either point is missing (see IsPointMissing).
double GreatCircleMiles(double lat1, double lon1, double lat2, double lon2);

// A point is missing when its latitude is 0, or its longitude is 0 while its latitude is above 0.
bool IsPointMissing(double lat, double lon);

// The rounded mean of hotelClass (when above 0) and the result's stored ratings that lie in 1..5,
// clamped to 0..5; hotelClass itself (clamped) when there is nothing to average.
int AverageStarRatingOf(const HotelResult& result, int hotelClass);

// The price prefix of a currency code (compared without regard to case): Windows-1252 signs for
// EUR, GBP and JPY, short prefixes for the dollar currencies, "$" for anything else.
std::string CurrencySymbolFor(std::string_view currencyCode);
