// The logic of the Book page (CBookTab, shell/results/ui/BookTab.h) without its widgets: the room
// list of one hotel (a row per offer of every site, in book mode: the Book button in column 0,
// the cheapest rows highlighted), booking a room from it, the booking site's pages in the browser,
// and the watch for the site's confirmation page, whose number is reported to the service. Made
// by the first booking of a search (CRoomfinchDlg::ShowBookPage), removed when a search starts.
// The page owns the model and draws it; the main dialog reaches it as m_pBookTab. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "results/ListModel.h"
#include "shell/results/BrowserPageView.h"

struct HotelResult;
struct SiteRate;

// Beside each row of the room list: the offer it shows.
struct BookRoomRow {
    std::uint8_t bCheapest = 0;  // the row's total is the hotel's lowest (within 0.01)
    int nSlot = 0;               // the site slot the offer came from
    const SiteRate* pRate = nullptr;
};

// The settings of roomfinch.conf naming the two sites whose confirmation numbers hold a ',' (the
// TripGenius site) or a blank (the Expedia site): each a domain that the confirmation page's
// address prefix contains.
inline constexpr char kTripGeniusDomainSetting[] = "Booking.TripGeniusDomain";
inline constexpr char kExpediaDomainSetting[] = "Booking.ExpediaDomain";

class BookModel : public rf::BrowserPageModel {
public:
    explicit BookModel(CRoomfinchDlg* pMainDlg);

    // The room list and the offer of each row (row i, m_RoomRows[i]).
    ListModel m_Rooms;
    std::vector<BookRoomRow> m_RoomRows;
    // Header tooltips in the order the columns were added: each over the column's place then.
    std::vector<std::pair<int, std::string>> m_ColumnTips;
    const HotelResult* m_pHotelResult = nullptr;

    // The booking handed over last: its confirmation pages' prefixes and markers, and what the
    // report of a confirmation sends.
    std::string m_strBookingURL, m_strReservationString, m_strBookingURL2, m_strReservationString2;
    int m_nUserID = 0, m_nBookingID = 0, m_nRewardPoints = 0;
    // Sends a report's service path (by default on a service-request thread; tests record it).
    std::function<void(const std::string& path)> m_fnSendReport;

    // Initialisation: the room list's columns for the side-by-side page's nights.
    void OnInitDialog();
    // A booking: keeps its confirmation texts and numbers and loads the address ("about:blank"
    // first) when it is not empty.
    void SetBooking(const std::string& url, const std::string& caption, const std::string& bookingURL,
                    const std::string& reservationString, const std::string& bookingURL2,
                    const std::string& reservationString2, int userId, int bookingId, int rewardPoints);
    // Rebuilds the room list from the hotel's offers; ClearRooms empties it.
    void FillRooms(const HotelResult* result);
    void ClearRooms();
    // Books the selected row's offer (nothing without one, its hotel, or a booking text of more
    // than 10 characters); the room list stays as it is.
    void BookSelectedRoom();
    // A click of the room list whose Book press the list has cancelled (the column it gave).
    void OnRoomListClick(int pressedColumn);

    // The browser's events.
    void OnDocumentComplete(const std::string& url);
    void OnDownloadComplete() { CheckBookingConfirmation(); }
    void OnLoadingTick(int dots);
    // Looks for the site's confirmation page: the address against the two prefixes, the marker in
    // the page's body, the number after it; each find reports it.
    void CheckBookingConfirmation();

    // A marker with each two-character "\r" and "\n" made a carriage return and a line feed.
    static std::string ExpandMarker(std::string_view marker);
    // The confirmation number after the first `marker` of the html (nothing when the marker is
    // not there): blanks skipped, then letters, digits, '@', '-' and '.', with ',' when the prefix
    // holds the TripGenius domain and ' ' when it holds the Expedia domain; "AON...." loses its
    // final '.'.
    static std::optional<std::string> ConfirmationNumber(std::string_view html, std::string_view marker,
                                                         std::string_view prefix);
    // The report's service path.
    static std::string ReportPath(int userId, int bookingId, const std::string& number, int rewardPoints);

private:
    void CheckPage(const std::string& address, const std::string& prefix, const std::string& marker,
                   const std::string& html, int userId, int bookingId, int rewardPoints);
};
