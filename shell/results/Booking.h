// What a booking of one offer does, whichever page starts it (the side-by-side page's Book cell
// and the results page's Book link through HotelRatesModel::BookHotel, the Book page's own room
// list through BookModel::BookSelectedRoom): the booking site's texts and reward points, the
// booking log, the booking page file of an offer that is a whole page, the Book page, and the
// Staybadger notice. Main thread only.
#pragma once

#include <string>

class CNameValue;
class CRoomfinchDlg;
struct SiteRate;

namespace rf {

// TravelSiteID of the site whose URL bookings get the notice at their second time.
inline constexpr int kStaybadgerSiteID = 6;
inline constexpr char kStaybadgerTitle[] = "Staybadger Booking Page Information";
inline constexpr char kStaybadgerText[] =
    "If the hotel you selected doesn't match the booking page at Staybadger's website,\n"
    "simply right mouse click somewhere in a blank part of the web page and select Refresh or Reload.";

// The reward points of a booking through the site: PointsConstant + (trunc(currencyRate x
// subtotal) x PointsMultiplier) / 10, in whole numbers.
int RewardPoints(const CNameValue& site, double currencyRate, double subtotal);

// The booking site's part of a booking: the Book tab's caption and tip, the confirmation pages'
// prefixes and markers, and the reward points (all empty and 0 without a site record).
struct BookingSiteTexts {
    std::string caption, tip;
    std::string bookingURL, reservationString, bookingURL2, reservationString2;
    int rewardPoints = 0;
};
BookingSiteTexts SiteTextsOfBooking(const CNameValue* site, const std::string& hotelName, double currencyRate,
                                    double subtotal);

// The booking log's service path (every blank as "%20").
std::string BookingLogPath(int userId, int searchId, int travelSiteId, int hotelId, double cost, int sessionId);

// Books the offer of the hotel through the site: the booking log when the search has a SearchID
// (its BookingID, 0 when the log was skipped or failed), the booking page written to
// "booking.html" of the temporary folder for an offer that is a page, then the Book page with the
// address and the site's texts, and the Staybadger notice at the second URL booking through that
// site. False, with the Book page left alone, when the page could not be written.
bool BookOffer(CRoomfinchDlg& dlg, const CNameValue& hotel, const SiteRate& rate, int travelSiteId);

}  // namespace rf
