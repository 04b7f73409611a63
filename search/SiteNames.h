// The site-list names of the sites whose names are written like web domains. The dispatcher,
// the stand-in and the exports take them from here, so all three spell them alike; the service's
// site list uses the same names.
#pragma once

inline constexpr char kSiteNameLodgingCom[] = "LodgingCom";
inline constexpr char kSiteNamePlacesToStay[] = "PlacesToStay";
inline constexpr char kSiteNameJazzNetHotels[] = "JazzNetHotels";
inline constexpr char kSiteName1800NYHotels[] = "1800NYHotels";
inline constexpr char kSiteNameTravelweb[] = "Travelweb";
// The name the exports give the HotelDiscounts site.
inline constexpr char kSiteNameHotelsCom[] = "HotelsCom";
