// The main dialog's entry points of the hotel-database maintenance.
#include <string>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "maintenance/EditHotelsModel.h"
#include "maintenance/HotelMaintenanceModel.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

namespace {

// Hotel Maintenance over the main dialog's session, modal. While it runs, the Travelweb partner
// (27) and the Orbitz partner interface (11) serve the current location, so that the dialog shows
// their alias rows: two records of the site map of their own, removed again by who they are (the
// site map may list those sites itself).
void RunHotelMaintenance(CRoomfinchDlg& d, bool automatic, bool alsoLoad) {
    // Plain pointers to the added records, kept for the removal at the end; the records themselves
    // belong to SiteLocationMap once Add has taken them.
    std::vector<CNameValue*> added;
    // A current location that is not in the list gets no extra records, but the dialog still
    // opens.
    if (d.LocationList.FindByInt("LocationID", d.m_nLocationID)) {
        for (int siteId : {rf::hotelmaint::kTravelwebPartnerSiteID, rf::hotelmaint::kOrbitzInternalSiteID}) {
            auto entry = std::make_unique<CNameValue>();
            // For location 12 and partner 27 the key reads "12-27".
            entry->Set("LocationID-TravelSiteID", rf::FormatInt(d.m_nLocationID) + "-" + rf::FormatInt(siteId));
            entry->Set("SearchKey", "");
            entry->SetInt("Supported", 1);
            // The pointer has to be taken before the move, which leaves entry empty.
            added.push_back(entry.get());
            d.SiteLocationMap.Add(std::move(entry));
        }
    }
    HotelMaintenanceContext context;
    context.LocationID = d.m_nLocationID;
    context.LocationList = &d.LocationList;
    context.HotelMap = &d.HotelMap;
    context.UnknownHotelList = &d.UnknownHotelList;
    context.TravelSites = &d.TravelSites;
    context.SiteLocationMap = &d.SiteLocationMap;
    context.AliasMap = &d.AliasMap;
    context.UserInfo = &d.UserInfo;
    context.AliasLookup = &d.AliasLookup;
    context.HotelLookupLock = &d.HotelLookupLock;
    context.PostedVersions = &d.PostedLocationVersions;
    context.automatic = automatic ? 1 : 0;
    context.alsoLoad = alsoLoad ? 1 : 0;
    // The callbacks hold the main dialog by reference, which works because the model that receives
    // them ends inside this function.
    context.currentRate = [&d](int hotelId, int siteId) { return d.CurrentRate(hotelId, siteId); };
    context.currentRateText = [&d](int hotelId, int siteId) { return d.CurrentRateText(hotelId, siteId); };
    context.knowsSiteHotel = [&d](std::string_view name, int siteId, int locationId) {
        return d.FindHotelBySiteName(name, siteId, locationId) != nullptr;
    };
    {
        // The inner block ends the model, with the pointers and callbacks it was given, before the
        // added records are deleted from the map it reads.
        HotelMaintenanceModel dialog(std::move(context));
        rf::RunDialog(dialog);
    }
    for (CNameValue* entry : added) d.SiteLocationMap.RemoveAndDelete(entry);
}

}  // namespace

void CRoomfinchDlg::OnEditHotelAliases() {
    // Needs both the global switch and an Admin value of exactly 1; otherwise the command does
    // nothing.
    if (!g_bEditAliases || UserInfo.GetInt("Admin") != 1) return;
    RunHotelMaintenance(*this, false, false);
}

void CRoomfinchDlg::RunEditAliases(bool alsoLoadPartnerLists) {
    if (!g_bEditAliases || UserInfo.GetInt("Admin") != 1) return;
    // The status line is set first because the dialog is modal: RunHotelMaintenance returns only
    // after it has closed.
    m_strStatusText = rf::StatusTextFor(UserInfo.GetInt("Hotelier") == 1);
    if (m_pView) m_pView->SetStatusLine(m_strStatusText);
    RunHotelMaintenance(*this, m_bAutomationRun != 0, alsoLoadPartnerLists);
}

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
    // Worked out when the model asks, not when the context is built, so it follows the search as
    // it goes on.
    context.siteThreadsRunning = [this] { return m_nOutstandingSites > 0 && m_nNextSite > 0; };
    // Captures nothing, so the fetch itself works on no member of the dialog; storing the reply is
    // left to applyLocationBody, which does capture it.
    context.fetchLocation = [](int locationId, std::string* reply) {
        return ServiceCall(ServiceScriptPath(FormatServiceText("RF_GetLocation.asp?LocationID=%d", locationId)), reply);
    };
    context.applyLocationBody = [this](int locationId, double version, std::string_view reply) {
        return ApplyLocationBody(locationId, version, reply);
    };
    EditHotelsModel dialog(std::move(context));
    // Without a runner the model is built and dropped with no window shown.
    if (m_fnRunEditHotels) m_fnRunEditHotels(dialog);
}
