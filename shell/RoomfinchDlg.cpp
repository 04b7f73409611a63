#include "shell/RoomfinchDlg.h"

CRoomfinchDlg::CRoomfinchDlg(rf::MainView* pView) : m_pView(pView) { HotelMap.SetKeyField("HotelID"); }

CRoomfinchDlg::~CRoomfinchDlg() = default;

void CRoomfinchDlg::SetDefaultDates(std::time_t now) {
    const std::time_t checkIn = now + 1209600;  // 14 days
    m_CheckIn = rf::LocalDate(checkIn);
    m_CheckOut = rf::LocalDate(checkIn + 86400);
}
