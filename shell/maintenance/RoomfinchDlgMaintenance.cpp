// The main dialog's entry points of the hotel-database maintenance.
#include <string>

#include "foundation/Globals.h"
#include "maintenance/EditHotelsModel.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

void CRoomfinchDlg::OnEditHotels() {
    if (!g_bEditHotels || UserInfo.GetInt("Admin") != 1) return;
    EditHotelsContext context;
    context.LocationID = m_nLocationID;
    context.LocationList = &LocationList;
    context.HotelMap = &HotelMap;
    context.AliasMap = &AliasMap;
    context.TravelSites = &TravelSites;
    context.UserInfo = &UserInfo;
    context.HotelLookupLock = &HotelLookupLock;
    context.PostedVersions = &PostedLocationVersions;
    context.automatic = m_bAutomationRun;
    context.siteThreadsRunning = [this] { return m_nOutstandingSites > 0 && m_nNextSite > 0; };
    context.fetchLocation = [](int locationId, std::string* reply) {
        return ServiceCall(ServiceScriptPath(FormatServiceText("RF_GetLocation.asp?LocationID=%d", locationId)), reply);
    };
    context.applyLocationBody = [this](int locationId, double version, std::string_view reply) {
        return ApplyLocationBody(locationId, version, reply);
    };
    EditHotelsModel dialog(std::move(context));
    if (m_fnRunEditHotels) m_fnRunEditHotels(dialog);
}
