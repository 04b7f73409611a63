#include "shell/RoomfinchDlg.h"

#include "search/SiteHosts.h"

CRoomfinchDlg::CRoomfinchDlg(rf::MainView* pView) : m_pView(pView) {
    HotelMap.SetKeyField("HotelID");
    m_strOrbitzHost = rf::SiteHost("Orbitz", "SearchHost");
}

CRoomfinchDlg::~CRoomfinchDlg() = default;

void CRoomfinchDlg::SetDefaultDates(std::time_t now) {
    const std::time_t checkIn = now + 1209600;  // 14 days
    m_CheckIn = rf::LocalDate(checkIn);
    m_CheckOut = rf::LocalDate(checkIn + 86400);
}
