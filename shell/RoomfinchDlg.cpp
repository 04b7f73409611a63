#include "shell/RoomfinchDlg.h"

#include <ctime>

#include "search/SiteHosts.h"

CRoomfinchDlg::CRoomfinchDlg(rf::MainView* pView) : m_pView(pView) {
    HotelMap.SetKeyField("HotelID");
    m_strOrbitzHost = rf::SiteHost("Orbitz", "SearchHost");
    m_SearchRunHooks.RunEditAliases = [this](int option) { RunEditAliases(option != 0); };
}

CRoomfinchDlg::~CRoomfinchDlg() = default;

void CRoomfinchDlg::SetDefaultDates(std::time_t now) {
    const std::time_t checkIn = now + 1209600;  // 14 days
    m_CheckIn = rf::LocalDate(checkIn);
    // One night: a day after check-in at 12:00, since a day of a change of clocks has 23 or 25
    // hours and a day after any other moment could fall on the same date or skip one.
    std::tm noon{};
    ::localtime_r(&checkIn, &noon);
    noon.tm_hour = 12;
    noon.tm_min = 0;
    noon.tm_sec = 0;
    noon.tm_isdst = -1;
    m_CheckOut = rf::LocalDate(std::mktime(&noon) + 86400);
}
