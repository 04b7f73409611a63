/*
 * Lists a hotel's offers as rows, starts a booking from the selected one, and watches the booking
 * site's pages for a confirmation number to report. OnInitDialog lays out the columns, FillRooms
 * fills the list and m_RoomRows in step, and BookSelectedRoom uses the row's index to get back to
 * its offer. SetBooking stores the prefixes, markers and ids; page events and loading ticks then
 * lead through CheckBookingConfirmation and CheckPage to ConfirmationNumber and ReportPath. Until
 * a booking with a marker is set, those events report nothing.
 */
#include "shell/results/BookModel.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <memory>

#include "foundation/ConfFile.h"
#include "foundation/File.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "shell/results/Booking.h"
#include "shell/results/HotelRatesModel.h"

namespace {

constexpr char kTripGeniusDomain[] = "tripgenius.test";
constexpr char kExpediaDomain[] = "expedia.test";

// "%a %b %d" of the date `days` after the given one.
std::string NightCaption(const SYSTEMTIME& first, int days) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    t.tm_year = first.wYear - 1900;
    t.tm_mon = first.wMonth - 1;
    // The day may run past the end of the month: mktime normalises it and fills in the weekday, so
    // January 30 with 3 days added becomes February 2.
    t.tm_mday = first.wDay + days;
    // Noon keeps a clock change of an hour from moving the date, and -1 leaves it to the library
    // whether daylight saving applies.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    // The range checks guard the two name tables below; a date that cannot be converted gives an
    // empty caption.
    if (std::mktime(&t) == static_cast<std::time_t>(-1) || t.tm_wday < 0 || t.tm_wday > 6 || t.tm_mon < 0 ||
        t.tm_mon > 11)
        return std::string();
    std::string day = rf::FormatInt(t.tm_mday);
    if (day.size() < 2) day.insert(0, "0");
    return std::string(kDays[t.tm_wday]) + " " + kMonths[t.tm_mon] + " " + day;
}

bool InNumber(char c, bool comma, bool blank) {
    // isalnum is undefined for negative values, which a plain char of a non-ASCII page can have.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '@' || c == '-' || c == '.' || (comma && c == ',') || (blank && c == ' ');
}

bool ContainsSetting(std::string_view prefix, const char* setting, const char* builtIn) {
    const std::string domain = rf::Settings().Get(setting, builtIn);
    // An empty domain would be found in every prefix, so it counts as not contained.
    return !domain.empty() && prefix.find(domain) != std::string_view::npos;
}

}  // namespace

BookModel::BookModel(CRoomfinchDlg* pMainDlg) : BrowserPageModel(pMainDlg) {
    m_Rooms.m_bHighlightRows = true;
    m_Rooms.m_bBookMode = true;
    m_fnSendReport = [](const std::string& path) {
        auto request = std::make_unique<ServiceRequest>();
        request->path = path;
        request->kind = kServiceBookedFlag;
        StartServiceRequest(std::move(request));
    };
}

// ---- the room list ----

void BookModel::OnInitDialog() {
    m_ColumnTips.clear();
    while (m_Rooms.ColumnCount() > 0) m_Rooms.DeleteColumn(0);
    auto add = [this](int index, const std::string& caption, int format, int width, const std::string& tip) {
        m_Rooms.InsertColumn(index, caption, format, width, tip);
        m_ColumnTips.emplace_back(index, tip);
    };
    add(0, g_strBookButtonText, 0, 80, g_strBookButtonText);
    add(1, "Reward Points", 0, 90, "Roomfinch Reward Points for this booking");
    add(2, "Website", 0, 90, "Website");
    add(3, "Room Type", 0, 120, "Room Type");
    add(4, "Cancellation Fees", 0, 100, "Cancellation Fees");
    int nights = 0;
    SYSTEMTIME checkIn{};
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) {
        checkIn = m_pMainDlg->m_pRatesTab->m_stCheckInDate;
        // A check-out before the check-in counts as no nights, as does a missing rates tab; the
        // list then has no night columns.
        nights = std::max(0, rf::StayNights(checkIn, m_pMainDlg->m_pRatesTab->m_stCheckOutDate));
    }
    for (int j = 0; j < nights; ++j) {
        const std::string caption = NightCaption(checkIn, j);
        // Inserting at 4 and up pushes Cancellation Fees to the right. With two nights, the nights
        // take 4 and 5, Subtotal 6, Taxes & Fees 7 and Total 8, and Cancellation Fees ends at 9,
        // the nights + 7 that FillRooms writes to.
        add(4 + j, caption, 1, 70, caption);
    }
    add(nights + 4, "Subtotal", 1, 60, "Subtotal");
    add(nights + 5, "Taxes & Fees", 1, 80, "Taxes && Fees - note: some travel websites add additional fees not included here");
    add(nights + 6, "Total", 1, 60, "Total");
    ClearRooms();
}

void BookModel::ClearRooms() {
    // Both are emptied together, since a row number is also the index into m_RoomRows.
    m_Rooms.DeleteAllRows();
    m_RoomRows.clear();
}

void BookModel::FillRooms(const HotelResult* result) {
    ClearRooms();
    // Set before the early return, so a null result also makes BookSelectedRoom do nothing.
    m_pHotelResult = result;
    if (!result || !m_pMainDlg) return;
    const CRoomfinchDlg& dlg = *m_pMainDlg;
    const std::string& symbol = dlg.CurrencySymbol();
    const double currencyRate = dlg.UserInfo.GetDouble("CurrencyRate");
    auto price = [&symbol](double v) { return symbol + rf::FormatDouble(v, 2); };
    const int siteColumns = dlg.m_pRatesTab ? dlg.m_pRatesTab->m_nSiteColumns : 0;
    int cheapestRow = -1;
    for (int k = 0; k < siteColumns; ++k) {
        const SiteRate* head = result->Slot(k);
        // A first offer without a positive total drops the whole slot, later offers included; in
        // the inner loop such a total skips just that offer.
        if (!head || head->dTotal <= 0) continue;
        for (const SiteRate* rate = head; rate; rate = rate->pNext.get()) {
            if (rate->dTotal <= 0) continue;
            BookRoomRow data;
            // The totals are compared with a tolerance because they are doubles: with a lowest
            // price of 200.00, a total of 200.004 is marked and 200.02 is not. Several rows can be
            // marked.
            data.bCheapest = std::fabs(rate->dTotal - result->dLowestPrice) < 0.01 ? 1 : 0;
            data.nSlot = k;
            data.pRate = rate;
            const int row = m_Rooms.AppendRow(g_strBookButtonText, data.bCheapest);
            m_RoomRows.push_back(data);
            // An offer of a site missing from TravelSites keeps its row, with the points and
            // website cells left blank.
            if (const CNameValue* site = dlg.TravelSites.FindByInt("TravelSiteID", rate->nTravelSiteID)) {
                m_Rooms.SetCellText(row, 1, rf::FormatInt(rf::RewardPoints(*site, currencyRate, rate->dSubtotal)));
                m_Rooms.SetCellText(row, 2, site->Get("DisplayName"));
            }
            m_Rooms.SetCellText(row, 3, rate->pszRoomType);
            // The column places follow the offer's own night count, so they match the headers when
            // it equals the stay that OnInitDialog used.
            const int n = rate->nNights;
            // Bounded by the vector too, as it may hold fewer prices than nNights says.
            for (int j = 0; j < n && j < static_cast<int>(rate->pNightlyRates.size()); ++j) {
                const double night = rate->pNightlyRates[static_cast<std::size_t>(j)];
                // A night priced at 1.0 or less stays blank instead of showing as a price.
                if (night > 1.0) m_Rooms.SetCellText(row, j + 4, price(night));
            }
            m_Rooms.SetCellText(row, n + 4, price(rate->dSubtotal));
            m_Rooms.SetCellText(row, n + 5, price(rate->dTaxes));
            m_Rooms.SetCellText(row, n + 6, price(rate->dTotal));
            m_Rooms.SetCellText(row, n + 7, rate->pszCancellation);
            // Keeps the first of several cheapest rows, so the earliest site slot wins.
            if (data.bCheapest && cheapestRow < 0) cheapestRow = row;
        }
        // Checked after each site, but once the cheapest row is selected the later rounds change
        // nothing.
        if (cheapestRow >= 0 && m_Rooms.SelectedRow() != cheapestRow) {
            m_Rooms.SetSelectedRow(cheapestRow);
            m_Rooms.EnsureRowVisible(cheapestRow);
        }
    }
}

void BookModel::BookSelectedRoom() {
    if (!m_pMainDlg || m_pMainDlg->UserInfo.IsEmpty() || !m_pHotelResult) return;
    CRoomfinchDlg& dlg = *m_pMainDlg;
    const int row = m_Rooms.SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_RoomRows.size())) return;
    const BookRoomRow& data = m_RoomRows[static_cast<std::size_t>(row)];
    // The offer must still be one of the hotel's: the rows point into the search's results.
    const HotelResult* result = dlg.ResultTable.Find(m_pHotelResult->nHotelID);
    if (result != m_pHotelResult) return;
    // Walks the slot's chain looking for the row's pointer. The stored pointer is compared, not
    // followed; the offer is read through the node found in the chain.
    const SiteRate* rate = result->Slot(data.nSlot);
    while (rate && rate != data.pRate) rate = rate->pNext.get();
    if (!rate) return;
    const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", result->nHotelID);
    if (!hotel || rate->pszBooking.size() <= 10) return;
    rf::BookOffer(dlg, *hotel, *rate, rate->nTravelSiteID);
}

void BookModel::OnRoomListClick(int pressedColumn) {
    if (pressedColumn == 0) BookSelectedRoom();
}

// ---- the booking's pages ----

void BookModel::SetBooking(const std::string& url, const std::string&, const std::string& bookingURL,
                           const std::string& reservationString, const std::string& bookingURL2,
                           const std::string& reservationString2, int userId, int bookingId, int rewardPoints) {
    // Everything is stored before the navigation, so the new page's events already see this
    // booking's texts and ids. They are kept even when there is no address to load.
    m_strBookingURL = bookingURL;
    m_strReservationString = reservationString;
    m_strBookingURL2 = bookingURL2;
    m_strReservationString2 = reservationString2;
    m_nUserID = userId;
    m_nBookingID = bookingId;
    m_nRewardPoints = rewardPoints;
    if (url.empty() || !m_pView) return;
    m_pView->NavigateTwoStep(url);
    m_pView->FocusBrowser();
}

void BookModel::OnDocumentComplete(const std::string& url) {
    if (m_pView) {
        m_pView->ShowLock(rf::StartsWithNoCase(url, "https"));
        // An address such as "about:blank" shows as empty text.
        m_pView->SetAddressText(rf::StartsWithNoCase(url, "http") ? url : std::string());
    }
    CheckBookingConfirmation();
}

void BookModel::OnLoadingTick(int dots) {
    // Ticks 0, 10, 20 and so on look again, so a confirmation can be found while the page is still
    // loading.
    if (dots % 10 == 0) CheckBookingConfirmation();
}

void BookModel::CheckBookingConfirmation() {
    if (!m_pView) return;
    const std::string address = m_pView->LocationURL();
    // A pair whose marker is empty is never used: its empty marker would be found in every page.
    std::string prefix, marker;
    bool found = false;
    // The first matching pair ends the loop; the second counts only when the first has no marker
    // or another prefix.
    for (const auto& [p, m] : {std::pair<const std::string&, const std::string&>(m_strBookingURL, m_strReservationString),
                               std::pair<const std::string&, const std::string&>(m_strBookingURL2, m_strReservationString2)}) {
        if (m.empty() || !rf::StartsWithNoCase(address, p)) continue;
        prefix = p;
        marker = m;
        found = true;
        break;
    }
    // Copied for the callback, which must report the booking the page was checked for even if
    // SetBooking has replaced the members by then.
    const int userId = m_nUserID, bookingId = m_nBookingID, points = m_nRewardPoints;
    if (!found) {
        // With an empty marker CheckPage writes its debug entry and stops, so nothing is reported
        // from here.
        if (g_bDebugBookings) CheckPage(address, prefix, marker, std::string(), userId, bookingId, points);
        return;
    }
    m_pView->GetBodyHtml([this, address, prefix, marker, userId, bookingId, points](bool ok, const std::string& html) {
        if (ok) CheckPage(address, prefix, marker, html, userId, bookingId, points);
    });
}

void BookModel::CheckPage(const std::string& address, const std::string& prefix, const std::string& marker,
                          const std::string& html, int userId, int bookingId, int rewardPoints) {
    if (g_bDebugBookings) {
        // The booking's pages hold the guest's details: the dump is the user's alone.
        CDiskFile dump(g_strProgramFolder + "BookingPageLog-" + rf::FormatInt(bookingId) + ".dbg",
                       CDiskFile::modeAppend, 0600);
        if (dump.IsOpen())
            dump.Write("\r\n\r\n<!-- Booking page for " + address + " [" + prefix + "] [" + marker + "] -->\r\n\r\n" +
                       html);
    }
    if (marker.empty()) return;
    const std::optional<std::string> number = ConfirmationNumber(html, ExpandMarker(marker), prefix);
    // No report without the booking log's id: it would land on another booking.
    if (!number || bookingId == 0 || !m_fnSendReport) return;
    // Nothing records that a number was sent, so a later check of the same page reports it again.
    m_fnSendReport(ReportPath(userId, bookingId, *number, rewardPoints));
}

// ---- rules ----

std::string BookModel::ExpandMarker(std::string_view marker) {
    std::string out;
    out.reserve(marker.size());
    for (std::size_t i = 0; i < marker.size(); ++i) {
        // The length test comes before the look at the next character, so a backslash at the very
        // end is copied as it is, like one before another letter. The six characters No\r\n become
        // four: N, o, carriage return, line feed.
        if (marker[i] == '\\' && i + 1 < marker.size() && (marker[i + 1] == 'r' || marker[i + 1] == 'n')) {
            out += marker[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            out += marker[i];
        }
    }
    return out;
}

std::optional<std::string> BookModel::ConfirmationNumber(std::string_view html, std::string_view marker,
                                                         std::string_view prefix) {
    const std::size_t at = html.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + marker.size();
    while (pos < html.size() && std::isspace(static_cast<unsigned char>(html[pos]))) ++pos;
    // The extra characters depend on the site because elsewhere a comma or a blank ends the
    // number.
    const bool comma = ContainsSetting(prefix, kTripGeniusDomainSetting, kTripGeniusDomain);
    const bool blank = ContainsSetting(prefix, kExpediaDomainSetting, kExpediaDomain);
    std::size_t end = pos;
    while (end < html.size() && InNumber(html[end], comma, blank)) ++end;
    std::string number(html.substr(pos, end - pos));
    // With the marker "Number:", the text "Number: AON123. Thanks" gives "AON123." when blanks are
    // not allowed, and the full stop of the sentence is dropped to leave "AON123".
    if (number.size() > 3 && number.compare(0, 3, "AON") == 0 && number.back() == '.') number.pop_back();
    // Empty when the marker is there but no allowed character follows it, which differs from the
    // nullopt of a missing marker.
    return number;
}

std::string BookModel::ReportPath(int userId, int bookingId, const std::string& number, int rewardPoints) {
    // User 5, booking 9, number A1 and 120 points give
    // "UserID=5&BookingID=9&ConfirmationNumber=A1&RewardPoints=120" after the script's name.
    return ServiceScriptPath("RF_SetBookedFlagEx.asp?UserID=" + rf::FormatInt(userId) + "&BookingID=" +
                             rf::FormatInt(bookingId) + "&ConfirmationNumber=" + number +
                             "&RewardPoints=" + rf::FormatInt(rewardPoints));
}
