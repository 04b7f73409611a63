/*
 * Takes one booking from a chosen rate to the Book page. BookOffer looks up the site record, has
 * SiteTextsOfBooking work out its texts and points, then lets LogBooking contact the service.
 * LogBooking leaves its result in the dialog's m_nBookingID, which ShowBookPage is handed later,
 * so the log has to come first. When the page file can't be written, the log has already been
 * attempted and m_nBookingID keeps its result.
 */
#include "shell/results/Booking.h"

#include <cmath>

#include "foundation/File.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "results/ResultTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "shell/results/HotelRatesModel.h"

namespace rf {

int RewardPoints(const CNameValue& site, double currencyRate, double subtotal) {
    // The fraction is dropped before multiplying, and the division by 10 drops one again. With
    // PointsConstant 100, PointsMultiplier 15, rate 1.0 and subtotal 249.99: 249 x 15 = 3735, / 10
    // = 373, plus 100 gives 473.
    const long long amount = static_cast<long long>(std::trunc(currencyRate * subtotal));
    return static_cast<int>(site.GetInt("PointsConstant") + amount * site.GetInt("PointsMultiplier") / 10);
}

BookingSiteTexts SiteTextsOfBooking(const CNameValue* site, const std::string& hotelName, double currencyRate,
                                    double subtotal) {
    BookingSiteTexts t;
    if (!site) return t;
    t.bookingURL = site->Get("BookingURL");
    t.reservationString = site->Get("ReservationString");
    t.bookingURL2 = site->Get("BookingURL2");
    t.reservationString2 = site->Get("ReservationString2");
    // The match is exact and includes the leading blank; a name without it takes the "through"
    // texts.
    if (site->Get("Name") == " Direct") {
        t.caption = "Book " + hotelName + " direct";
        t.tip = "Book " + hotelName + " direct here";
    } else {
        const std::string through = "Book " + hotelName + " through " + site->Get("DisplayName");
        t.caption = through;
        t.tip = through + " here";
    }
    t.rewardPoints = RewardPoints(*site, currencyRate, subtotal);
    return t;
}

std::string BookingLogPath(int userId, int searchId, int travelSiteId, int hotelId, double cost, int sessionId) {
    return ServiceScriptPath(FormatServiceText(
        "RF_AddBookingLog.asp?UserID=%d&SearchID=%d&TravelSiteID=%d&HotelID=%d&Cost=%.2lf&SessionID=%d", userId,
        searchId, travelSiteId, hotelId, cost, sessionId));
}

namespace {

// The booking log, when the search has a SearchID. The BookingID is that log's or 0: a booking
// whose log was skipped or failed never reports under an earlier booking's id.
void LogBooking(CRoomfinchDlg& dlg, int travelSiteId, int hotelId, double cost) {
    dlg.m_nBookingID = 0;
    if (dlg.m_nSearchID <= 0) return;
    const std::string path = BookingLogPath(dlg.UserInfo.GetInt("UserID"), dlg.m_nSearchID, travelSiteId, hotelId,
                                            cost, dlg.UserInfo.GetInt("SessionID"));
    std::string reply;
    if (ServiceCall(path, &reply, std::string(), nullptr, dlg.m_bUseProxy != 0, dlg.m_strProxyHost,
                    dlg.m_nProxyPort) != 0)
        return;
    dlg.m_nBookingID = static_cast<int>(LeadingInt(GetReplyValue("BookingID", reply)));
}

}  // namespace

bool BookOffer(CRoomfinchDlg& dlg, const CNameValue& hotel, const SiteRate& rate, int travelSiteId) {
    const CNameValue* site = dlg.TravelSites.FindByInt("TravelSiteID", travelSiteId);
    const BookingSiteTexts t =
        SiteTextsOfBooking(site, hotel.Get("Name"), dlg.UserInfo.GetDouble("CurrencyRate"), rate.dSubtotal);
    LogBooking(dlg, travelSiteId, hotel.GetInt("HotelID"), rate.dSubtotal);

    std::string address = rate.pszBooking;
    // With BookingKind 0, pszBooking is itself the address to open; otherwise it holds the page's
    // content.
    if (rate.BookingKind != 0) {
        // The offer is a whole page: it is shown from a file of the run's private folder.
        if (dlg.m_strTempFolder.empty()) return false;
        // The name is appended without a separator, so m_strTempFolder has to end in one.
        const std::string path = dlg.m_strTempFolder + "booking.html";
        CDiskFile file(path, CDiskFile::modeWrite, 0600);
        if (!file.IsOpen() || !file.Write(rate.pszBooking)) return false;
        // Closed before the address is handed on, so the file is no longer open for writing when
        // the browser loads it.
        file.Close();
        address = "file://" + path;
    }
    dlg.ShowBookPage(address, t.caption, t.tip, t.bookingURL, t.reservationString, t.bookingURL2,
                     t.reservationString2, dlg.UserInfo.GetInt("UserID"), dlg.m_nBookingID, t.rewardPoints);

    if (rate.BookingKind == 0 && travelSiteId == kStaybadgerSiteID && dlg.m_pRatesTab) {
        // The count goes up before View() is tested, so a second booking made without a view still
        // uses up the notice: the third compares 3 with 2.
        if (++dlg.m_pRatesTab->m_nStaybadgerBookings == 2 && dlg.View())
            dlg.View()->ShowMessage(kStaybadgerText, kStaybadgerTitle, MessageButtons::Ok, MessageIcon::None);
    }
    return true;
}

}  // namespace rf
