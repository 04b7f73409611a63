// Test set-ups shared by the maintenance tests against the stand-in, headless and under Xvfb.
#pragma once

#include <memory>

#include "foundation/NameValue.h"
#include "shell/RoomfinchDlg.h"
#include "tools/standin/service/HotelDatabase.h"

namespace rf::test {

// The main dialog of the stand-in's demo administrator before a search: the demo city is the
// current location and the only one of the list, its version 1.0.
inline void SetUpDemoAdministrator(CRoomfinchDlg& dlg) {
    dlg.UserInfo.SetInt("Admin", 1);
    dlg.UserInfo.SetInt("UserID", 2004);
    auto location = std::make_unique<CNameValue>();
    location->ParseAssignments("LocationID=1|Name=Las Vegas|State=NV|Country=USA|Version=1.000000", '|');
    dlg.LocationList.Add(std::move(location));
    dlg.m_nLocationID = 1;
}

// Keeps the first n hotels of the demo city in the stand-in's database, each without its latitude.
inline void KeepDemoHotelsWithoutLatitude(standin::HotelDatabase& db, int n) {
    int kept = 0;
    for (const standin::StoredHotel& h : db.HotelsOf(1)) {
        if (++kept > n) db.Delete(h.hotel.hotelId);
        db.Modify(h.hotel.hotelId, [](standin::StoredHotel& s) { s.hotel.latitude = 0; });
    }
}

}  // namespace rf::test
